/*
 * Fetches the update feed, keeps the release found in it and answers questions about that release.
 * The checker reads the feed once through the source it was given, parses the bytes and then
 * signals; until then its answers are those for no release. Each decision is computed anew from
 * the release, the installed version and the stored ignored version, so ignoring a release shows
 * in the next answer. The source and the record store may both be null.
 */
#include "pelvora/update_check/update_checker.h"

#include "core/common/logging/log.h"
#include "kivo_localization/l10n.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QCoreApplication>
#include <QSettings>

#include <qcoro/qcorosignal.h>

namespace movra {

namespace {

// Changing this key would lose the version a user has already ignored.
const QString kIgnoredVersionKey = QStringLiteral("update_check/ignored_version");

} // namespace

NetworkUpdateFeedSource::NetworkUpdateFeedSource(QNetworkAccessManager* network) : m_network(network) {}

bool NetworkUpdateFeedSource::isAllowedFeedAddress(const QUrl& address)
{
    if (!address.isValid() || address.host().isEmpty()) {
        return false;
    }
    if (address.scheme() == QLatin1String("https")) {
        return true;
    }
    return address.scheme() == QLatin1String("http") && QHostAddress(address.host()).isLoopback();
}

// The address is taken by value so that the coroutine has its own copy while suspended.
QCoro::Task<std::optional<QByteArray>> NetworkUpdateFeedSource::read(QUrl address)
{
    if (m_network == nullptr || !isAllowedFeedAddress(address)) {
        co_return std::nullopt;
    }
    QNetworkRequest request(address);
    // A redirect isn't followed; its 3xx status fails the test for 200 below, so only the address
    // checked above is read.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(kTimeoutMs);
    // The reply can be destroyed during the wait, for example together with its network manager.
    QPointer<QNetworkReply> reply = m_network->get(request);
    // Stops an oversized transfer while it runs. Aborting also emits finished, which ends the wait
    // below with an error.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaximumBytes && reply) {
            reply->abort();
        }
    });
    co_await qCoro(reply.data(), &QNetworkReply::finished);
    if (!reply) {
        co_return std::nullopt;
    }
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        logWarning(QStringLiteral("The update feed could not be read: ") + reply->errorString(),
                   QStringLiteral("UpdateChecker"));
        co_return std::nullopt;
    }
    // One byte more than the limit is requested: a body of exactly kMaximumBytes passes, and a
    // longer one shows itself by the extra byte.
    const QByteArray body = reply->read(kMaximumBytes + 1);
    if (body.size() > kMaximumBytes) {
        co_return std::nullopt;
    }
    co_return body;
}

std::optional<QString> SettingsUpdateRecordStore::ignoredVersion() const
{
    const QSettings settings;
    const QVariant value = settings.value(kIgnoredVersionKey);
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.toString();
}

bool SettingsUpdateRecordStore::setIgnoredVersion(const QString& version)
{
    QSettings settings;
    settings.setValue(kIgnoredVersionKey, version);
    // Writes at once, so that the status below tells whether saving worked.
    settings.sync();
    return settings.status() == QSettings::NoError && !QCoreApplication::organizationName().isEmpty();
}

UpdateChecker::UpdateChecker(QUrl feedAddress, QString installedVersion, std::shared_ptr<UpdateFeedSource> feed,
                             std::shared_ptr<UpdateRecordStore> record, Opener opener, QObject* parent)
    : QObject(parent)
    , m_feedAddress(std::move(feedAddress))
    , m_installedVersion(std::move(installedVersion))
    , m_feed(std::move(feed))
    , m_record(std::move(record))
    , m_opener(std::move(opener))
{
}

QCoro::Task<> UpdateChecker::start()
{
    if (m_started || !m_feed) {
        co_return;
    }
    // Set before the first suspension, so a second call during the wait returns without another
    // read.
    m_started = true;
    QPointer<UpdateChecker> self(this);
    // This copy keeps the source alive until the read ends, even if the checker is destroyed
    // meanwhile.
    auto feed = m_feed;
    std::optional<QByteArray> document;
    try {
        document = co_await feed->read(m_feedAddress);
    } catch (...) {
        document.reset();
    }
    if (!self) {
        co_return;
    }
    m_release = document ? appcast::newestRelease(*document) : std::nullopt;
    // Emitted even when no release was found, so listeners have to check for one.
    emit releaseChanged();
}

UpdateDecision UpdateChecker::decision() const
{
    // Without a record store no version counts as ignored.
    return decideUpdate(m_release, m_installedVersion, m_record ? m_record->ignoredVersion() : std::nullopt);
}

QString UpdateChecker::body() const
{
    return updateCheckBody(m_release ? m_release->releaseNotes : QString(), m_release ? m_release->version : QString());
}

bool UpdateChecker::openDownload() const
{
    // Stricter than the rule for the feed address: plain http is refused here even for loopback.
    if (!m_release || m_release->downloadUrl.scheme() != QLatin1String("https") ||
        m_release->downloadUrl.host().isEmpty() || !m_opener) {
        return false;
    }
    return m_opener(m_release->downloadUrl);
}

void UpdateChecker::ignoreRelease()
{
    // A failed save is only logged; the caller isn't told.
    if (m_release && m_record && !m_record->setIgnoredVersion(m_release->version)) {
        logWarning(QStringLiteral("The ignored version could not be kept in the settings"),
                   QStringLiteral("UpdateChecker"));
    }
}

// Version and notes fall back separately, first to the catalogue and then to English. With
// "2.1.0", no notes and no catalogue, the text opens with "2.1.0 is available now" and ends with
// the general bullet.
QString updateCheckBody(const QString& releaseNotes, const QString& version)
{
    const L10nInternal* texts = L10n::currentOrNull();
    const QString shownVersion = !version.isEmpty() ? version
                                 : texts != nullptr ? texts->update_check_prompt()
                                                    : QStringLiteral("A new version");
    const QString notes = !releaseNotes.isEmpty() ? releaseNotes
                          : texts != nullptr      ? texts->update_check_release_notes_empty()
                                                  : QStringLiteral("• General feature improvements");
    if (texts != nullptr) {
        return texts->update_check_body(notes, shownVersion);
    }
    return shownVersion +
           QStringLiteral(" is available now. Update now to use all new functions straight away. What we have "
                          "improved for you:\n") +
           notes;
}

} // namespace movra
