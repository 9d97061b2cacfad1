// The real application library in this process under the offscreen platform, against the seeded
// fake backend and the fake identity provider (both as separate programs on loopback): the
// peers, the stand-in browser and host, and a fixture that starts the application.
#pragma once

#include "host/app_abi/movra_app_abi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>
#include <string>

namespace movra::app_test {


inline bool processUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A program of ours started for the test and ended with it.
class Peer
{
public:
    Peer(const QString& program, const QStringList& arguments, const QString& readyPattern)
    {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        const QRegularExpression pattern(readyPattern);
        processUntil(
            [&] {
                m_output += QString::fromUtf8(m_process.readAllStandardOutput());
                const auto found = pattern.match(m_output);
                if (found.hasMatch()) {
                    m_captured = found.captured(1);
                }
                return !m_captured.isEmpty() || m_process.state() == QProcess::NotRunning;
            },
            15000);
    }
    ~Peer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000)) {
                m_process.kill();
                m_process.waitForFinished(3000);
            }
        }
    }
    const QString& captured() const { return m_captured; }
    QString log() { return output() + QString::fromUtf8(m_process.readAllStandardError()); }
    // Everything the program has printed on its standard output so far.
    QString output()
    {
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_output;
    }
    // Writes a line to the program's standard input (the peers' control commands).
    void send(const QByteArray& line)
    {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten(5000);
    }

    // A control command and the program's answer line to it (empty, with a test failure, when
    // no answer comes).
    QString ask(const QString& command)
    {
        const QString tag = QStringLiteral("t%1").arg(++m_asked);
        send((tag + QLatin1Char(' ') + command).toUtf8());
        const QRegularExpression answer(QStringLiteral("(?:^|\\n)%1 ([^\\n]*)\\n").arg(tag));
        QString said;
        const bool answered = processUntil(
            [&] {
                const auto found = answer.match(output());
                if (found.hasMatch()) {
                    said = found.captured(1);
                }
                return found.hasMatch();
            },
            20000);
        EXPECT_TRUE(answered) << "no answer to " << command.toStdString() << ":\n" << log().toStdString();
        return said;
    }

private:
    QProcess m_process;
    QString m_output;
    QString m_captured;
    int m_asked = 0;
};

// Stands in for the system browser: loads the authorize address and follows its redirect to the
// application's loopback listener, as a browser does after the user has consented.
class Browser : public QObject
{
    Q_OBJECT

public:
    int opened = 0;

public slots:
    void openUrl(const QUrl& url)
    {
        ++opened;
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = m_network.get(request);
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            reply->deleteLater();
            const QUrl next = reply->url().resolved(reply->header(QNetworkRequest::LocationHeader).toUrl());
            if (next.isValid() && !next.isEmpty()) {
                QNetworkReply* landing = m_network.get(QNetworkRequest(next));
                connect(landing, &QNetworkReply::finished, landing, &QObject::deleteLater);
            }
        });
    }

private:
    QNetworkAccessManager m_network;
};

// The host side of the entry point: the view slot is a plain top-level widget; window calls are
// recorded and carried out on it.
struct TestHost
{
    QWidget window;
    QStringList calls;
    MovraAppHost abi{};

    TestHost()
    {
        window.resize(1280, 800);
        abi.abi_version = MOVRA_APP_ABI_VERSION;
        abi.struct_size = sizeof(MovraAppHost);
        abi.view_slot = &window;
        abi.host_data = this;
        abi.invoke_method = &TestHost::invoke;
        abi.set_event_handler = [](void*, const char*, MovraAppEventFn, void*) { return int(MOVRA_APP_OK); };
    }

    static int invoke(void* data, const char* channel, const char* method, const char*, MovraAppReplyFn reply,
                      void* user)
    {
        auto* host = static_cast<TestHost*>(data);
        const QString name = QString::fromUtf8(method);
        host->calls.append(QString::fromUtf8(channel) + QLatin1Char(':') + name);
        if (name == QLatin1String("show")) {
            host->window.show();
        } else if (name == QLatin1String("maximize")) {
            host->window.showMaximized();
        }
        if (reply != nullptr) {
            reply(user, MOVRA_APP_OK, "null", 4);
        }
        return MOVRA_APP_OK;
    }
};

inline void saveStage(QWidget& window, const char* name)
{
    const QString dir = QStringLiteral(MOVRA_ARTIFACT_DIR);
    QDir().mkpath(dir);
    EXPECT_TRUE(window.grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png")))
        << name;
}

template<class T = QWidget>
T* find(QWidget& root, const char* name)
{
    return root.findChild<T*>(QString::fromLatin1(name));
}

// A visible, enabled button by its accessible name (its label, else its tooltip).
inline QAbstractButton* button(QWidget& root, const QString& name)
{
    for (QAbstractButton* candidate : root.findChildren<QAbstractButton*>()) {
        if (candidate->accessibleName() == name && candidate->isVisible() && candidate->isEnabled()) {
            return candidate;
        }
    }
    return nullptr;
}

// The first combo box inside the widget named `name`.
inline QComboBox* comboIn(QWidget& root, const char* name)
{
    QWidget* box = find(root, name);
    return box ? box->findChild<QComboBox*>() : nullptr;
}

// A loopback port nobody listens on, for this process's sign-in redirect (several applications sign
// in at once, one per test process). It is taken from below the range the system hands out for
// outgoing connections, so no connection can take it between this probe and the sign-in; another
// test process picking the same one at the same moment makes the sign-in fail with a message that
// names the port (see signInToFirstPractice), never a hang.
inline quint16 freeRedirectPort()
{
    int firstEphemeral = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> bounds = range.readAll().simplified().split(' ');
        bool ok = false;
        const int first = bounds.value(0).toInt(&ok);
        if (ok && first > 1024) {
            firstEphemeral = first;
        }
    }
    const int low = 10000; // above the ports of the usual local services
    const int high = qMax(low + 1, firstEphemeral);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto candidate = quint16(low + QRandomGenerator::global()->bounded(high - low));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, candidate)) {
            return candidate;
        }
    }
    QTcpServer any;
    return any.listen(QHostAddress::LocalHost, 0) ? any.serverPort() : 0;
}

class AppUnderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { startPeers(); }
    // The peers, the seeded backend with `backendOptions` (its `--long-case N`, say).
    static void startPeers(const QStringList& backendOptions = {})
    {
        backend = new Peer(QStringLiteral(MOVRA_SEEDED_BACKEND),
                           QStringList{QStringLiteral("--port"), QStringLiteral("0")} + backendOptions,
                           QStringLiteral("listening on 127.0.0.1:(\\d+)"));
        identity = new Peer(QStringLiteral(MOVRA_IDENTITY_PROVIDER), {QStringLiteral("--port"), QStringLiteral("0")},
                            QStringLiteral("fake identity provider on (\\S+)"));
        library = dlopen(MOVRA_APP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    }
    static void TearDownTestSuite()
    {
        delete identity;
        delete backend;
        identity = nullptr;
        backend = nullptr;
    }

    // Starts the application in `host` with a fresh home folder; `registry` is the text of the
    // platform's registry file (empty: none).
    void startApplication(const QByteArray& registry = {})
    {
        ASSERT_FALSE(backend->captured().isEmpty()) << backend->log().toStdString();
        ASSERT_FALSE(identity->captured().isEmpty()) << identity->log().toStdString();
        ASSERT_NE(library, nullptr) << dlerror();
        ASSERT_TRUE(home.isValid());
        const QString config = home.filePath(QStringLiteral("config"));
        if (!registry.isEmpty()) {
            QDir().mkpath(config + QStringLiteral("/movra-quarro"));
            QFile file(config + QStringLiteral("/movra-quarro/registry.reg"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(registry);
        }
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        qputenv("MOVRA_TEST_BACKEND_TARGET", "127.0.0.1:" + backend->captured().toUtf8());
        qputenv("MOVRA_TEST_BACKEND_TLS", "true");
        qputenv("MOVRA_TEST_CA_FILE", MOVRA_TEST_CA_FILE);
        qputenv("MOVRA_TEST_IDP_SCHEME", "http");
        qputenv("MOVRA_TEST_IDP_HOST", identity->captured().toUtf8());
        if (redirectPort == 0) {
            redirectPort = freeRedirectPort(); // one per process: its applications sign in one at a time
        }
        ASSERT_NE(redirectPort, 0) << "no free loopback port for the sign-in's redirect";
        qputenv("MOVRA_TEST_REDIRECT_PORT", QByteArray::number(redirectPort));
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "openUrl");
        auto entry = reinterpret_cast<MovraAppMainFn>(dlsym(library, MOVRA_APP_ENTRY_SYMBOL));
        shutdown = reinterpret_cast<MovraAppShutdownFn>(dlsym(library, MOVRA_APP_SHUTDOWN_SYMBOL));
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(shutdown, nullptr);
        ASSERT_EQ(entry(&host.abi), MOVRA_APP_OK);
        host.window.show();
    }

    // Starts the application unless it runs, and from its sign-in page signs in through the
    // browser, picks the first practice with its first location and waits for the signed-in area
    // with the administrator's entries (they appear once the settings have read the user).
    void signInToFirstPractice()
    {
        if (shutdown == nullptr) {
            startApplication();
            ASSERT_FALSE(HasFatalFailure());
        }
        // The sign-in page's primary button, whichever language the application speaks.
        const auto signInButton = [&]() -> QAbstractButton* {
            QWidget* page = find(host.window, "signInPage");
            if (page == nullptr) {
                return nullptr;
            }
            for (auto* candidate : page->findChildren<QAbstractButton*>(QStringLiteral("primaryButton"))) {
                if (candidate->isVisible() && candidate->isEnabled()) {
                    return candidate;
                }
            }
            return nullptr;
        };
        ASSERT_TRUE(waitUntil([&] { return signInButton() != nullptr; }, "the sign-in page"));
        reached("sign-in");
        QAbstractButton* signIn = signInButton();
        ASSERT_NE(signIn, nullptr) << "the sign-in button went away";
        QTest::mouseClick(signIn, Qt::LeftButton, {}, signIn->rect().center());
        ASSERT_TRUE(waitUntil(
            [&] {
                return comboIn(host.window, "branch-selection-tenant") != nullptr ||
                       find(host.window, "patientManagerPage") != nullptr;
            },
            "the practice choice"))
            << (browser.opened == 0 ? "the browser was never opened: the sign-in could not listen on 127.0.0.1:" +
                                          std::to_string(redirectPort) + " (taken by another program?)"
                                    : std::string());
        if (QComboBox* tenants = comboIn(host.window, "branch-selection-tenant")) {
            reached("practice-choice");
            tenants->setFocus();
            QTest::keyClick(tenants, Qt::Key_Down);
            QComboBox* branches = comboIn(host.window, "branch-selection-branch");
            ASSERT_TRUE(branches) << "the location list";
            branches->setFocus();
            QTest::keyClick(branches, Qt::Key_Down);
            QTest::keyClick(branches, Qt::Key_Return);
        }
        ASSERT_TRUE(waitUntil([&] { return visibleChild(host.window, "patientManagerPage"); }, "the patient manager"));
        ASSERT_TRUE(waitUntil([&] { return visibleChild(host.window, "navigationDeviceManager"); },
                              "the administrator's entries"));
    }

    // Waits for a state and fails naming it on a time-out; a journey also leaves the widget tree
    // and a screenshot behind.
    virtual bool waitUntil(const std::function<bool()>& done, const char* what, int timeoutMs = 20000)
    {
        const bool met = QTest::qWaitFor(done, timeoutMs);
        EXPECT_TRUE(met) << "waited in vain for: " << what;
        return met;
    }

    // A step of a shared routine reached ("sign-in", "practice-choice"): a test may photograph it.
    virtual void reached(const char* /*step*/) {}

    static bool visibleChild(QWidget& root, const char* name)
    {
        for (QWidget* widget : root.findChildren<QWidget*>(QString::fromLatin1(name))) {
            if (widget->isVisible()) {
                return true;
            }
        }
        return false;
    }

    void TearDown() override
    {
        if (shutdown != nullptr) {
            shutdown();
        }
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    static inline Peer* backend = nullptr;
    static inline Peer* identity = nullptr;
    static inline void* library = nullptr;
    static inline quint16 redirectPort = 0;
    QTemporaryDir home;
    Browser browser;
    TestHost host; // outlives the application, which is shut down in TearDown
    MovraAppShutdownFn shutdown = nullptr;
};

} // namespace movra::app_test
