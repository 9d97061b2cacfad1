// The real application library under the offscreen platform, against the seeded fake backend
// and the fake identity provider (both as separate programs on loopback): start-up, loading,
// sign-in with the browser flow, practice choice, and the signed-in area. A screenshot of each
// stage is kept under the build tree.
#include "tests/pelvora/app_under_test.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageAuthenticationCode>
#include <QSettings>
#include <QtEndian>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace movra::app_test;

class ApplicationEndToEnd : public AppUnderTest
{
};

TEST_F(ApplicationEndToEnd, StartsLoadsSignsInAndShowsTheSignedInArea)
{
    startApplication();
    if (HasFatalFailure()) {
        return;
    }
    QWidget& window = host.window;

    // 1. Start-up: the loading page inside the window bar.
    ASSERT_TRUE(find(window, "loadingScaffold"));
    ASSERT_TRUE(find(window, "windowTitleBar"));
    saveStage(window, "01_loading");

    // 2. The six lists load and the guard leads to the sign-in page; leaving "/" sizes the window.
    ASSERT_TRUE(processUntil([&] { return find(window, "signInPage") != nullptr; })) << backend->log().toStdString();
    ASSERT_TRUE(processUntil([&] { return host.calls.contains(QStringLiteral("movra/window_manager:maximize")); }));
    EXPECT_EQ(host.calls.mid(host.calls.indexOf(QStringLiteral("movra/window_manager:show")), 3),
              (QStringList{QStringLiteral("movra/window_manager:show"), QStringLiteral("movra/window_manager:focus"),
                           QStringLiteral("movra/window_manager:maximize")}));
    EXPECT_FALSE(button(window, QStringLiteral("Advanced functions"))) << "not a box PC";

    // 3. Sign in through the browser; the user belongs to several practices and picks one.
    ASSERT_TRUE(processUntil([&] { return button(window, QStringLiteral("Enter Movra account")) != nullptr; }));
    saveStage(window, "02_sign_in");
    button(window, QStringLiteral("Enter Movra account"))->click();
    ASSERT_TRUE(processUntil([&] {
        return comboIn(window, "branch-selection-tenant") != nullptr ||
               find(window, "authenticatedAreaPageScaffold") != nullptr;
    })) << identity->log().toStdString();
    EXPECT_EQ(browser.opened, 1);
    if (QComboBox* tenants = comboIn(window, "branch-selection-tenant")) {
        tenants->setFocus();
        QTest::keyClick(tenants, Qt::Key_Down); // the first practice, with two locations
        QComboBox* branches = comboIn(window, "branch-selection-branch");
        ASSERT_TRUE(branches);
        branches->setFocus();
        QTest::keyClick(branches, Qt::Key_Down);
        saveStage(window, "03_practice_choice");
        QTest::keyClick(branches, Qt::Key_Return);
    }
    // 4. The signed-in area on the patient manager.
    ASSERT_TRUE(processUntil([&] { return find(window, "patientManagerPage") != nullptr; }));
    ASSERT_TRUE(find(window, "authenticatedAreaPageScaffold"));
    EXPECT_TRUE(find(window, "navigationPatients"));
    EXPECT_TRUE(find(window, "navigationCustomers"));
    EXPECT_TRUE(find(window, "navigationSettings"));
    processUntil([] { return false; }, 200); // let the page paint
    saveStage(window, "04_signed_in");

    // The seeded user reads the application in German; a button by either of its texts.
    const auto either = [&](const char* english, const char* german) {
        QAbstractButton* found = button(window, QString::fromUtf8(english));
        return found ? found : button(window, QString::fromUtf8(german));
    };

    // A case opens its details page with the treatment record.
    ASSERT_TRUE(processUntil([&] { return either("Show treatment", "Behandlung anzeigen") != nullptr; }));
    either("Show treatment", "Behandlung anzeigen")->click();
    ASSERT_TRUE(processUntil([&] { return find(window, "medicalCaseDetailsPage") != nullptr; }));
    processUntil([] { return false; }, 500); // let the case and its treatments arrive
    saveStage(window, "04b_medical_case");

    // Navigation inside the shell keeps the scaffold.
    find<QAbstractButton>(window, "navigationCustomers")->click();
    ASSERT_TRUE(processUntil([&] { return find(window, "customersPage") != nullptr; }));
    processUntil([] { return false; }, 500); // let the customers arrive
    saveStage(window, "05_customers");

    // The customer dialog opens over the page and closes again.
    ASSERT_TRUE(processUntil([&] { return either("Add client", "Kunden hinzufügen") != nullptr; }));
    either("Add client", "Kunden hinzufügen")->click();
    // Escape goes to the dialog itself, which closes on it (not to whatever has the focus).
    const auto dialogFrame = [&]() -> QWidget* {
        for (QWidget* layer : window.findChildren<QWidget*>(QStringLiteral("movra-dialog-layer"))) {
            if (!layer->isVisible()) {
                continue;
            }
            for (QWidget* widget : layer->findChildren<QWidget*>()) {
                if (widget->inherits("movra::MovraBasicDialog") && widget->isVisible()) {
                    return widget;
                }
            }
        }
        return nullptr;
    };
    ASSERT_TRUE(processUntil([&] { return dialogFrame() != nullptr; }));
    saveStage(window, "05b_customer_dialog");
    QTest::keyClick(dialogFrame(), Qt::Key_Escape);
    ASSERT_TRUE(processUntil([&] { return dialogFrame() == nullptr; }));

    // The practice's administrator with reference-lab accounts gets every entry once the
    // settings have read the user.
    EXPECT_TRUE(processUntil([&] { return find(window, "navigationDeviceManager") != nullptr; }));
    EXPECT_TRUE(find(window, "navigationTestGuide"));

    // The device manager lists the practice's boxes.
    find<QAbstractButton>(window, "navigationDeviceManager")->click();
    ASSERT_TRUE(processUntil([&] { return find(window, "deviceManagerPage") != nullptr; }));
    processUntil([] { return false; }, 300); // let the boxes arrive
    saveStage(window, "06_device_manager");

    // Signing out from the settings page leads back to the sign-in page.
    find<QAbstractButton>(window, "navigationSettings")->click();
    ASSERT_TRUE(processUntil([&] { return find(window, "userManagerPage") != nullptr; }));
    const auto logout = [&] {
        QAbstractButton* found = button(window, QStringLiteral("Logout"));
        return found ? found : button(window, QStringLiteral("Abmelden"));
    };
    ASSERT_TRUE(processUntil([&] { return logout() != nullptr; }));
    processUntil([] { return false; }, 300); // let the page settle
    saveStage(window, "07_settings");
    logout()->click();
    ASSERT_TRUE(processUntil([&] { return find(window, "signInPage") != nullptr; }));
}

TEST_F(ApplicationEndToEnd, TheArrowKeysMoveTheFocusBetweenTheControlsOfAPage)
{
    startApplication();
    if (HasFatalFailure()) {
        return;
    }
    QWidget& window = host.window;
    ASSERT_TRUE(processUntil([&] { return button(window, QStringLiteral("Enter Movra account")) != nullptr; }));
    QAbstractButton* learnMore = button(window, QStringLiteral("Learn more"));
    QAbstractButton* signIn = button(window, QStringLiteral("Enter Movra account"));
    ASSERT_TRUE(learnMore);
    // The bottom bar holds "Learn more" at its left and the sign-in at its right end. The
    // window's focus widget is checked: whether the window is active is not up to the test.
    learnMore->setFocus();
    ASSERT_EQ(window.focusWidget(), learnMore);
    QTest::keyClick(learnMore, Qt::Key_Right);
    EXPECT_EQ(window.focusWidget(), signIn);
    QTest::keyClick(signIn, Qt::Key_Left);
    EXPECT_EQ(window.focusWidget(), learnMore);
    // Nothing lies further left: the focus stays, and nothing was pressed on the way.
    QTest::keyClick(learnMore, Qt::Key_Left);
    EXPECT_EQ(window.focusWidget(), learnMore);
    EXPECT_EQ(browser.opened, 0);
}

TEST_F(ApplicationEndToEnd, ABoxPcRunsFullScreenAndOffersTheRecoveryMode)
{
    startApplication("[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Kivo GmbH\\MovraTavrin]\n");
    if (HasFatalFailure()) {
        return;
    }
    QWidget& window = host.window;
    ASSERT_TRUE(processUntil([&] { return find(window, "signInPage") != nullptr; }));
    ASSERT_TRUE(
        processUntil([&] { return host.calls.contains(QStringLiteral("movra/window_manager:setFullScreen")); }));
    EXPECT_FALSE(host.calls.contains(QStringLiteral("movra/window_manager:maximize")));
    ASSERT_TRUE(processUntil([&] { return button(window, QStringLiteral("Advanced functions")) != nullptr; }));
    button(window, QStringLiteral("Advanced functions"))->click();
    ASSERT_TRUE(processUntil([&] { return find(window, "recoveryModePage") != nullptr; }));
    saveStage(window, "06_recovery_mode");
}

// The application keeps its settings where the platform expects them, and a write there works.
TEST_F(ApplicationEndToEnd, TheSettingsAreWrittenWhereThePlatformKeepsThem)
{
    startApplication();
    if (HasFatalFailure()) {
        return;
    }
    QSettings settings;
    settings.setValue(QStringLiteral("test/probe"), 1);
    settings.sync();
    EXPECT_EQ(settings.status(), QSettings::NoError);
    EXPECT_EQ(settings.fileName(), home.filePath(QStringLiteral("config/Movra/Movra Quarro.conf")));
    EXPECT_TRUE(QFileInfo::exists(settings.fileName()));
}

// Five wrong codes lock the recovery mode; the lockout is written to the application's settings
// and holds after the application is started again: then even the right code is refused.
TEST_F(ApplicationEndToEnd, TheRecoveryLockoutHoldsAcrossARestart)
{
    const QByteArray key = "end-to-end-key";
    qputenv("MOVRA_RECOVERY_CODE_KEY", key);
    const QByteArray box = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Kivo GmbH\\MovraTavrin]\n";
    QWidget& window = host.window;
    const auto openRecovery = [&] {
        startApplication(box);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(processUntil([&] { return button(window, QStringLiteral("Advanced functions")) != nullptr; }));
        button(window, QStringLiteral("Advanced functions"))->click();
        ASSERT_TRUE(processUntil([&] { return find(window, "recovery-code-field") != nullptr; }));
    };
    const auto attempt = [&](const QString& code) {
        auto* field = find(window, "recovery-code-field");
        ASSERT_NE(field, nullptr);
        auto* editor = field->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        editor->selectAll();
        QTest::keyClicks(editor, code);
        QAbstractButton* activate = nullptr;
        for (auto* candidate :
             find(window, "recoveryModePage")->findChildren<QAbstractButton*>(QStringLiteral("primaryButton"))) {
            if (candidate->isVisible()) {
                activate = candidate;
            }
        }
        ASSERT_NE(activate, nullptr);
        activate->click();
        QCoreApplication::processEvents();
    };
    ASSERT_NO_FATAL_FAILURE(openRecovery());
    for (int i = 0; i < 5; ++i) {
        ASSERT_NO_FATAL_FAILURE(attempt(QString::number(10000000 + i)));
    }
    const QString file = home.filePath(QStringLiteral("config/Movra/Movra Quarro.conf"));
    EXPECT_TRUE(QSettings(file, QSettings::IniFormat).contains(QStringLiteral("recoveryMode/lockedUntil")))
        << file.toStdString();

    shutdown();
    shutdown = nullptr;
    ASSERT_NO_FATAL_FAILURE(openRecovery());
    // The code of the moment, as the service partner's tool derives it.
    const QByteArray mac = QMessageAuthenticationCode::hash(
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHH")).toUtf8(), key,
        QCryptographicHash::Sha256);
    const quint32 high = qFromBigEndian<quint32>(mac.constData());
    ASSERT_NO_FATAL_FAILURE(attempt(QString::number(high % 100000000U)));
    processUntil([] { return false; }, 200);
    EXPECT_EQ(find(window, "recovery-scripts"), nullptr) << "the right code unlocked during the lockout";
    EXPECT_NE(find(window, "recovery-code-field"), nullptr);
    qunsetenv("MOVRA_RECOVERY_CODE_KEY");
}

} // namespace
