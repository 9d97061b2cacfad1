#pragma once

#include "core/authentication/platform/system_browser.h"

#include <QList>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace movra::testing {

// Stands in for the user's browser: records what it was asked to open and,
// when following, requests the address and follows one redirect, the way a
// browser lands on the application's loopback address after consent.
class TestBrowser : public QObject, public movra::auth::SystemBrowser
{
    Q_OBJECT

public:
    explicit TestBrowser(QObject* parent = nullptr);

    bool open(const QUrl& url) override;
    void raiseApplication() override { ++m_raised; }

    void setFollowRedirects(bool follow) { m_follow = follow; }
    void setFailToOpen(bool fail) { m_failToOpen = fail; }

    const QList<QUrl>& opened() const { return m_opened; }
    // Status of the last page the browser ended on (0 before any).
    int lastStatus() const { return m_lastStatus; }
    QByteArray lastBody() const { return m_lastBody; }
    int raised() const { return m_raised; }
    // Number of page loads that have finished.
    int finishedLoads() const { return m_finishedLoads; }

    // Loads an address like a user typing it (follows one redirect).
    void load(const QUrl& url);

private:
    void onFinished(QNetworkReply* reply, bool followRedirect);

    QNetworkAccessManager* m_network;
    QList<QUrl> m_opened;
    bool m_follow = true;
    bool m_failToOpen = false;
    int m_lastStatus = 0;
    QByteArray m_lastBody;
    int m_raised = 0;
    int m_finishedLoads = 0;
};

} // namespace movra::testing
