#pragma once

#include "kivo_localization/ota_translation_client.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace movra {

// Records what the application asks of the translation client; the result of the next
// updates is set by the test.
class RecordingOtaTranslationClient final : public OtaTranslationClient
{
public:
    void initialise(const QString& accessToken, const QString& distributionId) override;
    void setPreRelease(bool preRelease) override;
    void setApplicationVersion(const QString& version) override;
    void setMetadata(const QMap<QString, QStringList>& metadata) override;
    QCoro::Task<std::optional<QString>> updateTranslations() override;

    // No value: updates succeed; a text: updates fail with it.
    void setUpdateError(std::optional<QString> error) { m_updateError = std::move(error); }

    // Operation names in call order ("initialise", "setPreRelease", ...).
    const QStringList& calls() const noexcept { return m_calls; }
    const QString& accessToken() const noexcept { return m_accessToken; }
    const QString& distributionId() const noexcept { return m_distributionId; }
    std::optional<bool> preRelease() const noexcept { return m_preRelease; }
    const QString& applicationVersion() const noexcept { return m_version; }
    const QMap<QString, QStringList>& metadata() const noexcept { return m_metadata; }
    int updateCount() const noexcept { return m_updates; }

private:
    QStringList m_calls;
    QString m_accessToken;
    QString m_distributionId;
    std::optional<bool> m_preRelease;
    QString m_version;
    QMap<QString, QStringList> m_metadata;
    std::optional<QString> m_updateError;
    int m_updates = 0;
};

} // namespace movra
