/*
 * Makes the random PKCE verifier and derives from it the challenge that can be shown openly, since
 * the hash cannot be turned back into the verifier.
 */
#include "core/authentication/oauth/pkce.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace movra::auth::pkce {

QString generateCodeVerifier()
{
    // sizeof counts the terminating null, hence 67 - 1 = 66. The limit is then 3 * 66 = 198: byte
    // 197 maps to index 65, the last character, while 198 to 255 are dropped because they would
    // favour the first 58.
    constexpr quint32 alphabetSize = sizeof(kVerifierAlphabet) - 1;
    // Rejection sampling keeps every character equally likely.
    constexpr quint32 limit = (256 / alphabetSize) * alphabetSize;
    QString verifier;
    verifier.reserve(kVerifierLength);
    QRandomGenerator* random = QRandomGenerator::system();
    while (verifier.size() < kVerifierLength) {
        const quint32 value = random->generate();
        for (int shift = 0; shift < 32 && verifier.size() < kVerifierLength; shift += 8) {
            const quint32 byte = (value >> shift) & 0xFFu;
            if (byte < limit) {
                verifier.append(QLatin1Char(kVerifierAlphabet[byte % alphabetSize]));
            }
        }
    }
    return verifier;
}

QString codeChallengeS256(const QString& verifier)
{
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace movra::auth::pkce
