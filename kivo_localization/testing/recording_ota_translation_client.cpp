#include "kivo_localization/testing/recording_ota_translation_client.h"

namespace movra {

void RecordingOtaTranslationClient::initialise(const QString& accessToken, const QString& distributionId)
{
    m_calls << QStringLiteral("initialise");
    m_accessToken = accessToken;
    m_distributionId = distributionId;
}

void RecordingOtaTranslationClient::setPreRelease(bool preRelease)
{
    m_calls << QStringLiteral("setPreRelease");
    m_preRelease = preRelease;
}

void RecordingOtaTranslationClient::setApplicationVersion(const QString& version)
{
    m_calls << QStringLiteral("setApplicationVersion");
    m_version = version;
}

void RecordingOtaTranslationClient::setMetadata(const QMap<QString, QStringList>& metadata)
{
    m_calls << QStringLiteral("setMetadata");
    m_metadata = metadata;
}

QCoro::Task<std::optional<QString>> RecordingOtaTranslationClient::updateTranslations()
{
    m_calls << QStringLiteral("updateTranslations");
    ++m_updates;
    // QCoro moves from an lvalue handed to co_return: hand it a copy so the next call sees the same.
    std::optional<QString> error = m_updateError;
    co_return error;
}

} // namespace movra
