#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace movra {

// Values from the build's configuration. They are secrets of the deployment: never logged,
// never shown, never written into the repository.
struct OtaTranslationSettings
{
    QString distributionId; // 32 lower-case hexadecimal digits
    QString accessToken;    // 40 lower-case hexadecimal digits

    bool isValid() const noexcept;
};

// The client of the over-the-air translation service. The catalogue never reads a text from
// it; it only keeps the current release of the translations in its own storage.
class OtaTranslationClient
{
public:
    virtual ~OtaTranslationClient() = default;

    virtual void initialise(const QString& accessToken, const QString& distributionId) = 0;
    virtual void setPreRelease(bool preRelease) = 0;
    virtual void setApplicationVersion(const QString& version) = 0;
    virtual void setMetadata(const QMap<QString, QStringList>& metadata) = 0;
    // Asks the service for the current release. Completes with no value on success and with
    // the error text on failure (not configured, unreachable, refused); never throws.
    virtual QCoro::Task<std::optional<QString>> updateTranslations() = 0;
};

// The client of builds that have no translation service to talk to: every update fails.
class UnavailableOtaTranslationClient final : public OtaTranslationClient
{
public:
    void initialise(const QString& accessToken, const QString& distributionId) override;
    void setPreRelease(bool preRelease) override;
    void setApplicationVersion(const QString& version) override;
    void setMetadata(const QMap<QString, QStringList>& metadata) override;
    QCoro::Task<std::optional<QString>> updateTranslations() override;

private:
    bool m_initialised = false;
};

} // namespace movra
