/*
 * Checks the settings of the translation client, hands it a fixed configuration, and turns its
 * update into a plain success flag with an optional error callback. init comes first, since a
 * client that was never initialised can only report a failed update. The stand-alone client for
 * builds without a service is also here, and each of its updates ends in an error text.
 */
#include "kivo_localization/kivo_localization.h"


#include <chrono>
#include <exception>

#include <qcoro/qcorotimer.h>

namespace movra {

namespace {

// The length must match exactly, so an empty setting fails, and upper-case digits are refused.
bool isLowerHex(const QString& text, qsizetype length)
{
    if (text.size() != length) {
        return false;
    }
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) {
            return false;
        }
    }
    return true;
}

} // namespace

bool OtaTranslationSettings::isValid() const noexcept
{
    return isLowerHex(distributionId, 32) && isLowerHex(accessToken, 40);
}

// Only records the call, so that updateTranslations can tell a missing configuration from a
// missing service.
void UnavailableOtaTranslationClient::initialise(const QString&, const QString&)
{
    m_initialised = true;
}

void UnavailableOtaTranslationClient::setPreRelease(bool) {}

void UnavailableOtaTranslationClient::setApplicationVersion(const QString&) {}

void UnavailableOtaTranslationClient::setMetadata(const QMap<QString, QStringList>&) {}

QCoro::Task<std::optional<QString>> UnavailableOtaTranslationClient::updateTranslations()
{
    if (!m_initialised) {
        co_return QStringLiteral("The translation client is not configured");
    }
    co_return QStringLiteral("No translation service is available in this build");
}

QString KivoLocalization::applicationVersion()
{
    return QStringLiteral("1.0.0");
}

bool KivoLocalization::init(OtaTranslationClient& client, const OtaTranslationSettings& settings)
{
    if (!settings.isValid()) {
        return false;
    }
    // The token goes first here although the settings declare the distribution id first. Both are
    // QString, so the compiler would not notice a swap.
    client.initialise(settings.accessToken, settings.distributionId);
    client.setPreRelease(false);
    client.setApplicationVersion(applicationVersion());
    client.setMetadata({{QStringLiteral("ota_enabled"), {QStringLiteral("true")}}});
    return true;
}

// The callback is taken by value and so lives in the coroutine across its suspensions; the client
// is only referenced.
QCoro::Task<bool> KivoLocalization::updateTranslations(OtaTranslationClient& client,
                                                       std::function<void(const QString& error)> onError)
{
    // Let the caller go on first: the update starts in a later turn of the event loop.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    std::optional<QString> error;
    // Callers usually do not wait for the task, so an exception leaving it could go unnoticed. It
    // is turned into an error text and reported like an ordinary failure.
    try {
        error = co_await client.updateTranslations();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("Unknown error of the translation client");
    }
    if (error) {
        // Calling an empty std::function would throw, so a caller without a callback gets only the
        // false result.
        if (onError) {
            onError(*error);
        }
        co_return false;
    }
    co_return true;
}

} // namespace movra
