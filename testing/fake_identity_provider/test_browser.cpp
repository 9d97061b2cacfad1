/*
 * Plays the browser's part in a sign-in by fetching an address and, if the answer is a redirect,
 * the address it points to. Both steps end in onFinished(), whose flag says whether another hop is
 * allowed.
 */
#include "testing/fake_identity_provider/test_browser.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace movra::testing {

TestBrowser::TestBrowser(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

bool TestBrowser::open(const QUrl& url)
{
    // A refused open is neither recorded nor loaded.
    if (m_failToOpen) {
        return false;
    }
    m_opened.append(url);
    if (m_follow) {
        load(url);
    }
    return true;
}

void TestBrowser::load(const QUrl& url)
{
    QNetworkRequest request(url);
    // Qt would otherwise follow redirects by itself, and the limit of one hop could not be kept.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply, true); });
}

void TestBrowser::onFinished(QNetworkReply* reply, bool followRedirect)
{
    reply->deleteLater();
    m_lastStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_lastBody = reply->readAll();
    const QUrl location = reply->header(QNetworkRequest::LocationHeader).toUrl();
    if (followRedirect && m_lastStatus >= 300 && m_lastStatus < 400 && location.isValid()) {
        // Resolving against the current address makes relative locations work too.
        QNetworkRequest request(reply->url().resolved(location));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* next = m_network->get(request);
        // Passing false ends the chain here: a second redirect counts as the final page. The load
        // counter rises only then, so a redirected load counts once.
        connect(next, &QNetworkReply::finished, this, [this, next] { onFinished(next, false); });
        return;
    }
    ++m_finishedLoads;
}

} // namespace movra::testing
