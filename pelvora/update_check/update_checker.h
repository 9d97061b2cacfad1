#pragma once

#include "pelvora/loading/loading_cubit.h"
#include "pelvora/update_check/appcast.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace movra {

// Reads the feed document; nothing when it cannot be read.
class UpdateFeedSource
{
public:
    virtual ~UpdateFeedSource() = default;
    virtual QCoro::Task<std::optional<QByteArray>> read(QUrl address) = 0;
};

// The feed over HTTPS (plain HTTP only to this machine, for tests), no redirects, with a
// time-out and a size cap.
class NetworkUpdateFeedSource final : public UpdateFeedSource
{
public:
    static constexpr qint64 kMaximumBytes = 1024 * 1024;
    static constexpr int kTimeoutMs = 15000;
    explicit NetworkUpdateFeedSource(QNetworkAccessManager* network);
    QCoro::Task<std::optional<QByteArray>> read(QUrl address) override;
    static bool isAllowedFeedAddress(const QUrl& address);

private:
    QNetworkAccessManager* m_network;
};

// The checker's local record across runs: the version the user chose to ignore.
class UpdateRecordStore
{
public:
    virtual ~UpdateRecordStore() = default;
    virtual std::optional<QString> ignoredVersion() const = 0;
    // Whether the version was kept.
    [[nodiscard]] virtual bool setIgnoredVersion(const QString& version) = 0;
};

// Kept in the user's application settings.
class SettingsUpdateRecordStore final : public UpdateRecordStore
{
public:
    std::optional<QString> ignoredVersion() const override;
    bool setIgnoredVersion(const QString& version) override;
};

class InMemoryUpdateRecordStore final : public UpdateRecordStore
{
public:
    std::optional<QString> ignoredVersion() const override { return m_ignored; }
    bool setIgnoredVersion(const QString& version) override
    {
        m_ignored = version;
        return true;
    }

private:
    std::optional<QString> m_ignored;
};

// The application's update checker: reads the appcast feed once per run and answers the
// display rule from the release it found, the installed version and the ignored version.
class UpdateChecker final : public QObject, public UpdateDisplayRule
{
    Q_OBJECT

public:
    using Opener = std::function<bool(const QUrl&)>;

    UpdateChecker(QUrl feedAddress, QString installedVersion, std::shared_ptr<UpdateFeedSource> feed,
                  std::shared_ptr<UpdateRecordStore> record, Opener opener, QObject* parent = nullptr);

    // Reads the feed (once; later calls do nothing).
    QCoro::Task<> start();

    const std::optional<AppcastRelease>& release() const { return m_release; }
    const QString& installedVersion() const { return m_installedVersion; }
    UpdateDecision decision() const;
    bool shouldDisplayUpdate() const override { return decision().display; }
    bool isMandatory() const { return decision().mandatory; }

    // The dialog's text: the release notes and the offered version in the update text.
    QString body() const;

    // Opens the release's download address, https only. False when there is none to open.
    bool openDownload() const;
    // The user chose to ignore the offered version.
    void ignoreRelease();

signals:
    // The feed has been read (with or without a release).
    void releaseChanged();

private:
    QUrl m_feedAddress;
    QString m_installedVersion;
    std::shared_ptr<UpdateFeedSource> m_feed;
    std::shared_ptr<UpdateRecordStore> m_record;
    Opener m_opener;
    std::optional<AppcastRelease> m_release;
    bool m_started = false;
};

// The update text of the current language for release notes and version (empty parts take
// the "a new version" and "general improvements" texts).
QString updateCheckBody(const QString& releaseNotes, const QString& version);

} // namespace movra
