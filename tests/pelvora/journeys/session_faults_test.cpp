// A signed-in session through the faults of what surrounds it: the backend goes away and comes
// back, answers slowly, the access token runs out, the identity provider is down at sign-in.
// The peers are commanded through their standard input (stop, start, delay, counts), so every
// fault starts and ends at a known step; the test waits for states, the only clock it watches
// is the token's lifetime.
#include "tests/pelvora/journeys/journey.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <iostream>

namespace movra::journey {
namespace {

constexpr char kCreateCustomer[] = "/PatientOwnerService/CreatePatientOwner";
constexpr char kCustomerTable[] = "PatientOwnerService.owners";
constexpr char kAnnaSchmidt[] = "0a1e0000-0000-4000-8000-000000000001";

int askNumber(Peer& peer, const QString& command)
{
    bool ok = false;
    const QString said = peer.ask(command);
    const int number = said.toInt(&ok);
    EXPECT_TRUE(ok) << command.toStdString() << " answered " << said.toStdString();
    return ok ? number : -1;
}

// Ticks every few milliseconds on the event loop and keeps the largest gap between two ticks
// that both found `waiting` true: how long the loop was held while the application had nothing
// to do but wait for the backend.
class Heartbeat
{
public:
    explicit Heartbeat(std::function<bool()> waiting) : m_waiting(std::move(waiting))
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_timer.start();
    }

    // The test's own work (a screenshot) is no wait of the application's: the gap across it is
    // not counted.
    void skipGap() { m_lastWaiting = false; }

    qint64 largestGapMs() const { return m_largestGap; }
    int waitingTicks() const { return m_waitingTicks; }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        const bool waiting = m_waiting();
        if (waiting && m_lastWaiting) {
            m_largestGap = std::max(m_largestGap, now - m_last);
            ++m_waitingTicks;
        }
        m_last = now;
        m_lastWaiting = waiting;
    }

    std::function<bool()> m_waiting;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    bool m_lastWaiting = false;
    qint64 m_largestGap = 0;
    int m_waitingTicks = 0;
};

// Stands in for the system browser one step at a time: it loads the authorize address (the
// provider consents at once) and keeps the redirect back to the application until `follow()`.
class SteppedBrowser : public QObject
{
    Q_OBJECT

public:
    QUrl redirect;

    void follow()
    {
        QNetworkReply* landing = m_network.get(QNetworkRequest(redirect));
        connect(landing, &QNetworkReply::finished, landing, &QObject::deleteLater);
        redirect.clear();
    }

public slots:
    void openUrl(const QUrl& url)
    {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = m_network.get(request);
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            reply->deleteLater();
            redirect = reply->url().resolved(reply->header(QNetworkRequest::LocationHeader).toUrl());
        });
    }

private:
    QNetworkAccessManager m_network;
};

class SessionFaults : public Journey
{
protected:
    // Both peers take commands.
    static void SetUpTestSuite()
    {
        backend = new Peer(QStringLiteral(MOVRA_SEEDED_BACKEND),
                           {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--control")},
                           QStringLiteral("listening on 127.0.0.1:(\\d+)"));
        startIdentityProvider(QStringLiteral("0"));
        library = dlopen(MOVRA_APP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    }

    static void startIdentityProvider(const QString& port)
    {
        identity = new Peer(QStringLiteral(MOVRA_IDENTITY_PROVIDER),
                            {QStringLiteral("--port"), port, QStringLiteral("--control")},
                            QStringLiteral("fake identity provider on (\\S+)"));
    }

    // Waits for a state without sleeping between looks (as QTest's wait does), so that the
    // event loop runs all the time and a gap in it is the application's own.
    bool settle(const std::function<bool()>& done, const char* what, int timeoutMs = 20000)
    {
        if (done()) {
            return true;
        }
        QEventLoop loop;
        QTimer look;
        look.setInterval(5);
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (done()) {
                loop.quit();
            }
        });
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        look.start();
        deadline.start(timeoutMs);
        loop.exec();
        return done() || waitFor(done, what, 1);
    }

    // Nothing on screen is still loading: no placeholder, no progress indicator. A journey ends
    // so, since the application shut down under a running call leaves its waiting frame behind.
    bool settled()
    {
        for (QWidget* widget : window().findChildren<QWidget*>()) {
            if ((widget->inherits("movra::ShimmerLoading") || widget->inherits("movra::ListTileShimmerLoading") ||
                 widget->inherits("movra::MovraProgressIndicator")) &&
                showing(widget)) {
                return false;
            }
        }
        return true;
    }
    void finishSettled()
    {
        EXPECT_TRUE(waitFor([&] { return settled(); }, "everything shown read"));
        finish();
    }

    QString backendSays(const QString& command) { return backend->ask(command); }
    int storedCustomers() { return askNumber(*backend, QStringLiteral("count ") + QLatin1String(kCustomerTable)); }
    int createCalls() { return askNumber(*backend, QStringLiteral("calls ") + QLatin1String(kCreateCustomer)); }
    int refreshes() { return askNumber(*identity, QStringLiteral("refreshes")); }

    void stopBackend() { ASSERT_EQ(backendSays(QStringLiteral("stop")), QStringLiteral("stopped")); }
    void startBackend() { ASSERT_TRUE(backendSays(QStringLiteral("start")).startsWith(QLatin1String("started"))); }

    QWidget* customersPage() { return shown("customersPage"); }
    bool customersPageShows(const QString& text)
    {
        QWidget* page = customersPage();
        return page != nullptr && showsText(text, page);
    }
    bool alertShown() { return shown("disconnect-alert-box") != nullptr; }

    // Opens the customer dialog from the customers page and types a new customer into it.
    QWidget* openCustomerDialogAndType(const QString& firstName, const QString& lastName)
    {
        const int before = int(dialogs().size());
        clickButton(texts(&L10nInternal::customers_list_page_button_title), customersPage());
        QWidget* layer = nullptr;
        if (!settle([&] { return dialogs().size() > before && (layer = topDialog()) != nullptr; },
                    "the customer dialog")) {
            return nullptr;
        }
        QWidget* form = nullptr;
        if (!settle([&] { return (form = shown("customerPersonalDataForm", layer)) != nullptr; },
                    "the customer form")) {
            return nullptr;
        }
        clickNamed("radio-1", shown("salutationField", form));
        typeInto(editorIn(shown("firstNameField", form)), firstName, "the first name");
        typeInto(editorIn(shown("lastNameField", form)), lastName, "the last name");
        typeInto(editorIn(shown("streetAndNumberInputKey", layer)), QStringLiteral("Domstrasse 1"), "the street");
        typeInto(editorIn(shown("postalCodeInput", layer)), QStringLiteral("50667"), "the postal code");
        typeInto(editorIn(shown("cityInput", layer)), QStringLiteral("Koeln"), "the city");
        return layer;
    }

    QAbstractButton* saveAndClose(QWidget* layer)
    {
        return buttonLabelled(texts(&L10nInternal::box_add_labor_device_dialog_anchor_primary_action), layer);
    }

    // What the open customer form holds.
    QString typed(QWidget* layer, const char* field)
    {
        QWidget* form = shown("customerPersonalDataForm", layer);
        QLineEdit* editor = form ? editorIn(shown(field, form)) : nullptr;
        return editor ? editor->text() : QString();
    }

    // Closes the error box the last action opened.
    void closeErrorBox()
    {
        QWidget* box = errorBox();
        ASSERT_NE(box, nullptr);
        clickButton(texts(&L10nInternal::recovery_mode_script_page_close_button), box);
        ASSERT_TRUE(waitFor([&] { return errorBox() == nullptr; }, "the error box closed"));
    }

    static QString boxText(QWidget* box)
    {
        QStringList shownTexts;
        for (QWidget* widget : box->findChildren<QWidget*>()) {
            if (showing(widget) && !textOf(widget).isEmpty()) {
                shownTexts << textOf(widget);
            }
        }
        return shownTexts.join(QLatin1Char(' '));
    }
};

// The backend goes away while a customer is half typed and comes back after the disconnect alert
// has shown: the save during the outage fails with a message and keeps the typed customer, the
// change made meanwhile by someone else shows on the page behind the dialog once the stream is
// back, and the save afterwards creates the customer exactly once.
TEST_F(SessionFaults, ABackendOutageLosesNoTypedCustomerAndLeavesNoStaleCustomerOnThePage)
{
    begin("outage");
    ASSERT_NO_FATAL_FAILURE(signInToFirstPractice());
    ASSERT_NO_FATAL_FAILURE(navigate("navigationCustomers", "customersPage"));
    ASSERT_TRUE(waitFor([&] { return customersPageShows(QStringLiteral("Schmidt")); }, "Anna Schmidt listed"));
    const int customersBefore = storedCustomers();
    const int createsBefore = createCalls();
    shot("customers");

    QWidget* dialog = openCustomerDialogAndType(QStringLiteral("Mara"), QStringLiteral("Ausfall"));
    ASSERT_NE(dialog, nullptr);
    const QPointer<QWidget> layer(dialog);
    shot("typed");

    // The backend goes away; the save in this moment fails with a message and keeps the form.
    ASSERT_NO_FATAL_FAILURE(stopBackend());
    QAbstractButton* save = saveAndClose(layer);
    ASSERT_NE(save, nullptr);
    click(save, "Save and close during the outage");
    ASSERT_TRUE(waitFor([&] { return errorBox() != nullptr; }, "the error of the failed save"));
    shot("save-failed");
    const QString message = boxText(errorBox());
    EXPECT_TRUE(message.contains(texts(&L10nInternal::common_error).constFirst())) << message.toStdString();
    ASSERT_NO_FATAL_FAILURE(closeErrorBox());
    ASSERT_TRUE(layer) << "the dialog stays open";
    EXPECT_EQ(typed(layer, "firstNameField"), QStringLiteral("Mara"));
    EXPECT_EQ(typed(layer, "lastNameField"), QStringLiteral("Ausfall"));

    // Someone else renames a customer while this client cannot hear of it.
    ASSERT_EQ(backendSays(QStringLiteral("last-name %1 Sommerfeld").arg(QLatin1String(kAnnaSchmidt))),
              QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([&] { return alertShown(); }, "the disconnect alert", 60000));
    shot("disconnect-alert");
    EXPECT_TRUE(layer) << "the dialog stays open under the alert";

    ASSERT_NO_FATAL_FAILURE(startBackend());
    ASSERT_TRUE(waitFor([&] { return !alertShown(); }, "the alert gone once the stream is back", 90000));
    ASSERT_TRUE(waitFor([&] { return customersPageShows(QStringLiteral("Sommerfeld")); },
                        "the page behind the dialog showing the renamed customer"));
    EXPECT_FALSE(customersPageShows(QStringLiteral("Schmidt"))) << "the old name is gone";
    shot("reconnected");

    // The same form, saved again, goes through once.
    ASSERT_TRUE(layer);
    EXPECT_EQ(typed(layer, "lastNameField"), QStringLiteral("Ausfall"));
    save = saveAndClose(layer);
    ASSERT_NE(save, nullptr);
    click(save, "Save and close after the outage");
    ASSERT_TRUE(waitFor([&] { return !layer || !layer->isVisible(); }, "the dialog closed by the save"));
    EXPECT_EQ(errorBox(), nullptr);
    EXPECT_EQ(createCalls(), createsBefore + 1) << "one create reached the backend";
    EXPECT_EQ(storedCustomers(), customersBefore + 1) << "the customer exists once";
    EXPECT_TRUE(waitFor([&] { return customersPageShows(QStringLiteral("Ausfall")); }, "the new customer listed"));

    // Pages built afterwards read the renamed customer, not what was cached before the outage.
    ASSERT_NO_FATAL_FAILURE(navigate("navigationPatients", "patientManagerPage"));
    ASSERT_NO_FATAL_FAILURE(navigate("navigationCustomers", "customersPage"));
    ASSERT_TRUE(waitFor([&] { return customersPageShows(QStringLiteral("Sommerfeld")); }, "the renamed customer"));
    EXPECT_FALSE(customersPageShows(QStringLiteral("Schmidt")));
    std::cout << "[ faults   ] outage: 1 backend stop survived, 1 save refused and kept, 1 unannounced change "
                 "shown, creates "
              << createCalls() - createsBefore << ", customers +" << storedCustomers() - customersBefore << '\n';
    finishSettled();
}

// Every call takes two seconds: the page and the dialog show that they are loading, the event
// loop keeps turning meanwhile, and Save pressed twice sends one customer.
TEST_F(SessionFaults, ASlowBackendNeverHoldsTheInterfaceAndASecondSaveSendsNothing)
{
    begin("slow-backend");
    ASSERT_NO_FATAL_FAILURE(signInToFirstPractice());
    const int customersBefore = storedCustomers();
    const int createsBefore = createCalls();
    ASSERT_EQ(backendSays(QStringLiteral("delay 2000")), QStringLiteral("delay 2000"));

    const auto loading = [&] {
        return shown("customersLoadingView") != nullptr || shown("editCustomerProgress") != nullptr;
    };
    Heartbeat heartbeat(loading);
    clickNamed("navigationCustomers");
    ASSERT_TRUE(settle([&] { return shown("customersLoadingView") != nullptr; }, "the customers loading"));
    shot("customers-loading");
    heartbeat.skipGap();
    ASSERT_TRUE(settle([&] { return customersPageShows(QStringLiteral("Weber")); }, "the customers listed"));

    QWidget* dialog = openCustomerDialogAndType(QStringLiteral("Lina"), QStringLiteral("Langsam"));
    ASSERT_NE(dialog, nullptr);
    const QPointer<QWidget> layer(dialog);
    QAbstractButton* save = saveAndClose(layer);
    ASSERT_NE(save, nullptr);
    const QPointer<QAbstractButton> saveButton(save);
    shot("typed");
    click(save, "Save and close");
    // The second click comes before the application has turned its loop once.
    if (saveButton) {
        QTest::mouseClick(saveButton, Qt::LeftButton, {}, saveButton->rect().center());
    }
    ASSERT_TRUE(settle([&] { return shown("editCustomerProgress") != nullptr; }, "the dialog saving"));
    shot("saving");
    heartbeat.skipGap();
    ASSERT_TRUE(settle([&] { return !layer || !layer->isVisible(); }, "the dialog closed by the save"));
    EXPECT_EQ(errorBox(), nullptr);
    EXPECT_EQ(createCalls(), createsBefore + 1) << "Save pressed twice sent once";
    EXPECT_EQ(storedCustomers(), customersBefore + 1);
    ASSERT_TRUE(settle([&] { return customersPageShows(QStringLiteral("Langsam")); }, "the new customer listed"));

    EXPECT_GT(heartbeat.waitingTicks(), 20) << "the loop turned while the backend was slow";
    // A loop held by a call would stand still for the backend's whole two seconds; a loaded
    // machine (or a sanitizer build) still pauses it for tens of milliseconds between ticks.
    EXPECT_LT(heartbeat.largestGapMs(), 500) << "the event loop was held while waiting for the backend";
    std::cout << "[ faults   ] slow backend: largest gap while waiting " << heartbeat.largestGapMs() << " ms over "
              << heartbeat.waitingTicks() << " ticks\n";
    ASSERT_EQ(backendSays(QStringLiteral("delay 0")), QStringLiteral("delay 0"));
    finishSettled();
}

// The access token runs out in the middle of the session: the next call refreshes it once and
// goes through.
TEST_F(SessionFaults, AnExpiredAccessTokenIsRefreshedOnceAndTheCallGoesThrough)
{
    begin("token-expiry");
    // Tokens of 25 s, 10 s of which the application keeps as a margin: 15 s of use, enough for
    // the sign-in to finish on a busy machine.
    ASSERT_EQ(identity->ask(QStringLiteral("expires-in 25")), QStringLiteral("expires-in 25"));
    ASSERT_NO_FATAL_FAILURE(signInToFirstPractice());
    QElapsedTimer signedIn;
    signedIn.start();
    ASSERT_EQ(identity->ask(QStringLiteral("expires-in 3600")), QStringLiteral("expires-in 3600"));
    const int refreshesBefore = refreshes();
    // The token's lifetime is the one clock this step has to wait for.
    ASSERT_TRUE(waitFor([&] { return signedIn.elapsed() > 15500; }, "the access token expired", 30000));

    ASSERT_NO_FATAL_FAILURE(navigate("navigationCustomers", "customersPage"));
    ASSERT_TRUE(waitFor([&] { return customersPageShows(QStringLiteral("Weber")); }, "the customers read"));
    EXPECT_EQ(errorBox(), nullptr);
    EXPECT_EQ(shown("signInPage"), nullptr) << "still signed in";
    EXPECT_EQ(refreshes(), refreshesBefore + 1) << "one refresh for the calls after the expiry";
    shot("refreshed");
    finishSettled();
}

// The identity provider goes away between the browser's consent and the token exchange: the
// sign-in page says so and stays usable, and the next try, with the provider back, signs in.
TEST_F(SessionFaults, AnIdentityProviderDownAtSignInIsReportedAndARetrySucceeds)
{
    begin("identity-provider-down");
    ASSERT_NO_FATAL_FAILURE(startApplication());
    SteppedBrowser stepped;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &stepped, "openUrl");
    ASSERT_TRUE(waitFor([&] { return find(window(), "signInPage") != nullptr; }, "the sign-in page"));
    clickButton(texts(&L10nInternal::authentication_initial_login_button_label));
    ASSERT_TRUE(waitFor([&] { return stepped.redirect.isValid() && !stepped.redirect.isEmpty(); }, "the consent"));

    const QString address = identity->captured();
    delete identity;
    identity = nullptr;
    stepped.follow();
    ASSERT_TRUE(waitFor([&] { return errorBox() != nullptr; }, "the failed sign-in reported"));
    shot("sign-in-failed");
    EXPECT_FALSE(boxText(errorBox()).isEmpty());
    ASSERT_NO_FATAL_FAILURE(closeErrorBox());

    startIdentityProvider(address.section(QLatin1Char(':'), -1));
    ASSERT_EQ(identity->captured(), address) << identity->log().toStdString();
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "openUrl");
    ASSERT_NO_FATAL_FAILURE(signInToFirstPractice());
    shot("signed-in");
    finishSettled();
}

} // namespace
} // namespace movra::journey

#include "session_faults_test.moc"
