// What one user read is not shown to the next: the real application against the seeded backend
// and the identity provider, both taking commands. The administrator of the Stadtpark practice
// opens a customer and signs out; a veterinarian of the horse clinic (no access to Stadtpark)
// signs in on the same computer and is led to that customer. The application asks the backend,
// which refuses, instead of showing the customer from memory.
#include "tests/pelvora/app_under_test.h"

#include "core/bloc/provider_scope.h"
#include "kivo_localization/l10n.h"
#include "pelvora/app/pelvora.h"
#include "pelvora/router/quarro_router.h"
#include "testing/tulm_fake_store/seed_ids.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace movra::app_test;
namespace seed = movra::fake::seed;

class SessionData : public AppUnderTest
{
protected:
    static void SetUpTestSuite()
    {
        backend = new Peer(QStringLiteral(MOVRA_SEEDED_BACKEND),
                           {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--control")},
                           QStringLiteral("listening on 127.0.0.1:(\\d+)"));
        identity = new Peer(QStringLiteral(MOVRA_IDENTITY_PROVIDER),
                            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--control")},
                            QStringLiteral("fake identity provider on (\\S+)"));
        library = dlopen(MOVRA_APP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    }

    int customerReads()
    {
        bool ok = false;
        const int reads = backend->ask(QStringLiteral("calls /PatientOwnerService/ReadPatientOwner")).toInt(&ok);
        EXPECT_TRUE(ok);
        return reads;
    }

    QWidget& window() { return host.window; }

    movra::QuarroRouter* router()
    {
        auto* root = window().findChild<QWidget*>(QStringLiteral("pelvora"));
        return root ? movra::findProvided<movra::QuarroRouter>(root) : nullptr;
    }

    // A widget named `name` that is on screen.
    QWidget* shown(const char* name)
    {
        for (QWidget* widget : window().findChildren<QWidget*>(QString::fromLatin1(name))) {
            if (widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }

    // Whether some widget on screen below `root` shows `text` (the application's texts carry what
    // they show as their accessible name).
    static bool showsText(QWidget* root, const QString& text)
    {
        if (root == nullptr) {
            return false;
        }
        for (QWidget* widget : root->findChildren<QWidget*>()) {
            if (!widget->isVisible()) {
                continue;
            }
            const auto* label = qobject_cast<QLabel*>(widget);
            if (widget->accessibleName().contains(text) || (label && label->text().contains(text))) {
                return true;
            }
        }
        return false;
    }

    // The sign-in of a user who is no administrator: the same steps as signInToFirstPractice,
    // ending on the page named `landing`.
    void signInAsColleague(const char* landing = "patientManagerPage")
    {
        const auto signInButton = [&]() -> QAbstractButton* {
            QWidget* page = find(window(), "signInPage");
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
        QAbstractButton* signIn = signInButton();
        QTest::mouseClick(signIn, Qt::LeftButton, {}, signIn->rect().center());
        ASSERT_TRUE(waitUntil(
            [&] { return comboIn(window(), "branch-selection-tenant") != nullptr || visibleChild(window(), landing); },
            "the practice choice"));
        if (QComboBox* tenants = comboIn(window(), "branch-selection-tenant")) {
            tenants->setFocus();
            QTest::keyClick(tenants, Qt::Key_Down);
            QComboBox* branches = comboIn(window(), "branch-selection-branch");
            ASSERT_TRUE(branches) << "the location list";
            branches->setFocus();
            QTest::keyClick(branches, Qt::Key_Down);
            QTest::keyClick(branches, Qt::Key_Return);
        }
        ASSERT_TRUE(waitUntil([&] { return visibleChild(window(), landing); }, landing));
    }

    QString ask(const QString& command)
    {
        const QString answer = identity->ask(command);
        EXPECT_EQ(answer, command);
        return answer;
    }

    // Ends the session the way a refused token refresh does, on the customer list: answers the
    // page the sign-in carries to return to.
    QString endSessionOnCustomerList()
    {
        ask(QStringLiteral("refuse-refresh on"));
        router()->go(QStringLiteral("/customers"));
        const bool signedOut = waitUntil([&] { return shown("signInPage") != nullptr; }, "the sign-in page");
        ask(QStringLiteral("refuse-refresh off"));
        EXPECT_TRUE(signedOut);
        return router()->match() ? router()->match()->queryValue(QStringLiteral("redirect")).value_or(QString())
                                 : QString();
    }

    void openCustomer(const char* id)
    {
        ASSERT_NE(router(), nullptr);
        router()->go(QStringLiteral("/customers/details/") + QString::fromLatin1(id));
    }
};

TEST_F(SessionData, ACustomerReadByOneUserIsReadAgainForTheNextWhomTheBackendRefuses)
{
    ASSERT_NO_FATAL_FAILURE(signInToFirstPractice());
    const int readsBefore = customerReads();
    ASSERT_NO_FATAL_FAILURE(openCustomer(seed::kOwnerAnnaSchmidt));
    ASSERT_TRUE(waitUntil([&] { return showsText(shown("customerDetailsPage"), QStringLiteral("Schmidt")); },
                          "Anna Schmidt's details"));
    const int readsByAdministrator = customerReads();
    EXPECT_GT(readsByAdministrator, readsBefore);
    saveStage(window(), "session_data_01_administrator");

    // Signed out from the settings page.
    auto* settings = find<QAbstractButton>(window(), "navigationSettings");
    ASSERT_NE(settings, nullptr);
    settings->click();
    ASSERT_TRUE(waitUntil([&] { return shown("veterinarianSidebarItem") != nullptr; }, "the settings page"));
    QAbstractButton* logout = button(*shown("veterinarianSidebarItem"), movra::L10n::current().settings_page_logout());
    ASSERT_NE(logout, nullptr);
    logout->click();
    ASSERT_TRUE(waitUntil([&] { return shown("signInPage") != nullptr; }, "the sign-in page"));

    // A veterinarian of the horse clinic signs in on the same computer.
    ASSERT_EQ(identity->ask(QStringLiteral("user ") + QString::fromLatin1(seed::kUserHorseClinicVeterinarian)),
              QStringLiteral("user ") + QString::fromLatin1(seed::kUserHorseClinicVeterinarian));
    ASSERT_NO_FATAL_FAILURE(signInAsColleague());
    saveStage(window(), "session_data_02_colleague");

    // Led to the customer of the other practice: the backend is asked, and refuses.
    const int readsBeforeColleague = customerReads();
    ASSERT_NO_FATAL_FAILURE(openCustomer(seed::kOwnerAnnaSchmidt));
    EXPECT_TRUE(waitUntil([&] { return customerReads() > readsBeforeColleague; },
                          "the customer read from the backend, not from memory"));
    QTest::qWait(300); // the refusal arriving and being shown
    saveStage(window(), "session_data_03_refused");
    EXPECT_FALSE(showsText(window().findChild<QWidget*>(QStringLiteral("pelvora")), QStringLiteral("Schmidt")))
        << "the previous user's customer is not shown";
    identity->ask(QStringLiteral("user"));
}

// A customer's dialog open when the session ends (its refresh failed) closes with it, asks
// nothing and sends nothing afterwards, not even once the next user has signed in.
TEST_F(SessionData, ADialogOpenWhenTheSessionEndsClosesAndSendsNothingAfterwards)
{
    ASSERT_NO_FATAL_FAILURE(signInToFirstPractice());
    ASSERT_NE(router(), nullptr);
    (void)router()->push(QStringLiteral("editCustomer"),
                         {{QStringLiteral("patientOwnerId"), QString::fromLatin1(seed::kOwnerAnnaSchmidt)}});
    const auto dialogsShown = [&] {
        int shownLayers = 0;
        for (QWidget* layer : window().findChildren<QWidget*>(QStringLiteral("movra-dialog-layer"))) {
            shownLayers += layer->isVisible() ? 1 : 0;
        }
        return shownLayers;
    };
    ASSERT_TRUE(waitUntil([&] { return dialogsShown() == 1 && shown("customerPersonalDataForm") != nullptr; },
                          "the customer dialog"));
    const auto writes = [&] {
        return backend->ask(QStringLiteral("calls /PatientOwnerService/UpdatePatientOwner")).toInt() +
               backend->ask(QStringLiteral("calls /PatientOwnerService/CreatePatientOwner")).toInt();
    };
    const int writesBefore = writes();

    auto* root = window().findChild<movra::Pelvora*>(QStringLiteral("pelvora"));
    ASSERT_NE(root, nullptr);
    root->session().unauthorized();
    EXPECT_EQ(dialogsShown(), 0) << "the dialog closes with the session, without a question";
    ASSERT_TRUE(waitUntil([&] { return shown("signInPage") != nullptr; }, "the sign-in page"));
    EXPECT_EQ(dialogsShown(), 0);
    EXPECT_EQ(shown("customerPersonalDataForm"), nullptr);

    ASSERT_EQ(identity->ask(QStringLiteral("user ") + QString::fromLatin1(seed::kUserHorseClinicVeterinarian)),
              QStringLiteral("user ") + QString::fromLatin1(seed::kUserHorseClinicVeterinarian));
    ASSERT_NO_FATAL_FAILURE(signInAsColleague());
    EXPECT_EQ(dialogsShown(), 0);
    EXPECT_EQ(writes(), writesBefore) << "the closed dialog sent something";
    identity->ask(QStringLiteral("user"));
}

// A session that ends by itself (its token refresh refused) leaves the page it was on for the
// sign-in to return to: only the same user signing in again is led back there; another user
// starts on the patient manager.
TEST_F(SessionData, OnlyTheSameUserReturnsToThePageWhereTheSessionEnded)
{
    // Tokens that expire at once: every call renews them, so the refusal below ends the session.
    ask(QStringLiteral("expires-in 10"));
    ASSERT_NO_FATAL_FAILURE(signInToFirstPractice());
    ASSERT_NE(router(), nullptr);
    const QString administratorsPage = endSessionOnCustomerList();
    ASSERT_TRUE(administratorsPage.startsWith(QStringLiteral("/customers"))) << administratorsPage.toStdString();
    saveStage(window(), "session_data_04_session_ended");

    ask(QStringLiteral("user ") + QString::fromLatin1(seed::kUserHorseClinicVeterinarian));
    ASSERT_NO_FATAL_FAILURE(signInAsColleague("patientManagerPage"));
    EXPECT_EQ(router()->match().value_or(movra::router::RouteMatch{}).matchedLocation, movra::router::kInitialLocation)
        << "another user is not led to the previous user's page";
    EXPECT_EQ(shown("customersPage"), nullptr);

    const QString colleaguesPage = endSessionOnCustomerList();
    ASSERT_TRUE(colleaguesPage.startsWith(QStringLiteral("/customers"))) << colleaguesPage.toStdString();
    ASSERT_NO_FATAL_FAILURE(signInAsColleague("customersPage"));
    EXPECT_EQ(router()->match().value_or(movra::router::RouteMatch{}).matchedLocation, QStringLiteral("/customers"))
        << "the same user returns to the page where the session ended";
    saveStage(window(), "session_data_05_same_user_returned");
    ask(QStringLiteral("expires-in 3600"));
    identity->ask(QStringLiteral("user"));
}

} // namespace
