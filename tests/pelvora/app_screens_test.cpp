// Every page and dialog of the real application against the seeded backend, in the light and the
// dark theme, in German and English, at 800 × 600, 1280 × 720 and 1920 × 1080: one picture each in
// <build>/screens with an index page that shows them side by side. Each screen is built once per
// theme and language and then resized through the three sizes. The same walk measures the
// contrast of every visible text against what it is drawn on and looks for texts that show a raw
// key or an internal identifier; the three tests report on that one walk.
#include "tests/pelvora/app_under_test.h"
#include "tests/pelvora/screen_checks.h"

#include "core/bloc/provider_scope.h"
#include "core/components/settings/settings_cubit.h"
#include "core/design/layouts/movra_tab_page_view.h"
#include "core/design/theme/theme_transition.h"
#include "core/repositories/user/domain/movra_user_repository.h"
#include "pelvora/router/quarro_router.h"
#include "testing/tulm_fake_store/seed_ids.h"

#include <QCoroTask>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMap>
#include <QSet>
#include <QTest>
#include <QTextStream>
#include <QThreadPool>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace movra::app_test;
namespace seed = movra::fake::seed;
using Query = QList<QPair<QString, QString>>;

const QList<QSize> kSizes{{800, 600}, {1280, 720}, {1920, 1080}};
// The size at which the texts are checked: the one most practices use.
const QSize kCheckedSize{1280, 720};

struct Look {
    movra::Brightness brightness;
    const char* language;
    QString name() const
    {
        return QString::fromLatin1(brightness == movra::Brightness::dark ? "dark" : "light") + QLatin1Char('_')
            + QString::fromLatin1(language);
    }
};
const QList<Look> kLooks{{movra::Brightness::light, "de"},
                         {movra::Brightness::light, "en"},
                         {movra::Brightness::dark, "en"},
                         {movra::Brightness::dark, "de"}};

QString id(const char* value)
{
    return QString::fromLatin1(value);
}

QString screensFolder()
{
    return QStringLiteral(MOVRA_SCREENS_DIR);
}

// What the one walk found, kept for the three tests of the suite.
struct WalkResults {
    bool walked = false;
    bool completed = false;
    QStringList screens;              // in walk order, each once
    QMap<QString, QString> pictures;  // "<screen>|<look>|<size>" → file name
    QMap<QString, QString> contrast;  // one entry per widget and text and look
    QMap<QString, QString> raw;       // one entry per widget and text
    QStringList walkProblems;
    qint64 milliseconds = 0;
};

WalkResults& results()
{
    static WalkResults r;
    return r;
}

class ApplicationScreens : public AppUnderTest {
protected:
    QWidget& window() { return host.window; }

    QWidget* root() { return window().findChild<QWidget*>(QStringLiteral("pelvora")); }

    movra::QuarroRouter* router() { return root() ? movra::findProvided<movra::QuarroRouter>(root()) : nullptr; }

    QList<QWidget*> openLayers()
    {
        QList<QWidget*> layers;
        for (QWidget* layer : window().findChildren<QWidget*>(QStringLiteral("movra-dialog-layer"))) {
            if (layer->isVisible()) {
                layers.append(layer);
            }
        }
        return layers;
    }

    void problem(const QString& text) { results().walkProblems.append(current_ + QStringLiteral(": ") + text); }

    // Lets posted layouts, rebuilds after a size change and first paints run.
    void settleLayout()
    {
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // Waits (without failing) until nothing on the top layer is still loading.
    void waitUntilLoaded(QWidget& scope)
    {
        (void)QTest::qWaitFor(
            [&] {
                for (QWidget* w : scope.findChildren<QWidget*>()) {
                    const QByteArray cls = w->metaObject()->className();
                    if ((cls == "movra::MovraProgressIndicator" || cls == "movra::ListTileShimmerLoading")
                        && w->isVisible()) {
                        return false;
                    }
                }
                return true;
            },
            4000);
        settleLayout();
    }

    void reached(const char* step) override
    {
        if (QLatin1String(step) == QLatin1String("sign-in")) {
            settleLayout();
            current_ = QStringLiteral("sign_in");
            shoot(nullptr, {window().size()});
        }
    }

    void signIn()
    {
        signInToFirstPractice();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(router(), nullptr);
    }

    // Stores the theme and the language as the user's own settings, the way the settings page
    // does, and has the application read them back.
    void applyLook(const Look& look)
    {
        auto* settings = movra::findProvided<movra::SettingsCubit>(root());
        auto* users = movra::findProvided<movra::MovraUserRepository>(root());
        ASSERT_TRUE(settings && users);
        const auto& languages = settings->state().systemLanguageReferences;
        const auto language = std::find_if(languages.cbegin(), languages.cend(), [&](const movra::SystemLanguage& l) {
            return l.languageCode == QLatin1String(look.language);
        });
        ASSERT_NE(language, languages.cend()) << look.language;
        const auto color = look.brightness == movra::Brightness::dark ? movra::SystemColor::dark : movra::SystemColor::light;
        const auto stored = QCoro::waitFor(users->updateCurrentUserSettings(color, language->reference));
        ASSERT_FALSE(stored.isFailure());
        QCoro::waitFor(settings->fetchCurrentUserSettings());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return settings->state().brightness == look.brightness
                    && settings->state().appSystemLanguage.languageCode == QLatin1String(look.language);
            },
            10000));
        // The toolkit's colours blend into the new theme for a moment: the pictures show where it ends.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (QObject* object : root()->findChildren<QObject*>()) {
                    if (auto* transition = dynamic_cast<movra::ThemeTransition*>(object); transition && transition->isRunning()) {
                        return false;
                    }
                }
                return true;
            },
            5000));
        look_ = look;
    }

    // One picture per size of what the window shows now; the texts of `scope` (the top dialog, or
    // the window) are checked at the checked size.
    void shoot(QWidget* scope, const QList<QSize>& sizes = kSizes)
    {
        WalkResults& r = results();
        if (!r.screens.contains(current_)) {
            r.screens.append(current_);
        }
        for (const QSize& size : sizes) {
            if (window().size() != size) {
                window().resize(size);
                settleLayout();
            }
            const QImage image = window().grab().toImage();
            const QString file = QStringLiteral("%1__%2__%3x%4.png")
                                     .arg(current_, look_.name())
                                     .arg(size.width())
                                     .arg(size.height());
            r.pictures.insert(current_ + QLatin1Char('|') + look_.name() + QLatin1Char('|')
                                  + QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                              file);
            const QString path = screensFolder() + QLatin1Char('/') + file;
            QThreadPool::globalInstance()->start([image, path] { (void)image.save(path, "PNG", 85); });
            if (size == kCheckedSize || sizes.size() == 1) {
                check(scope != nullptr ? *scope : window(), image);
            }
        }
    }

    void check(QWidget& scope, const QImage& windowImage)
    {
        const QPoint origin = scope.mapTo(&window(), QPoint(0, 0));
        const QImage image = windowImage.copy(QRect(origin, scope.size()));
        for (const auto& finding : movra::screens::contrastFindings(scope, image)) {
            const QString key = current_ + QLatin1Char('|')
                + QString::fromLatin1(look_.brightness == movra::Brightness::dark ? "dark" : "light") + QLatin1Char('|')
                + finding.widget;
            results().contrast.insert(key, QStringLiteral("%1 [%2] %3 \"%4\": %5:1, needs %6:1")
                                               .arg(current_, look_.name(), finding.widget, finding.text)
                                               .arg(finding.ratio, 0, 'f', 2)
                                               .arg(finding.required, 0, 'f', 1));
        }
        for (const auto& text : movra::screens::visibleTexts(scope)) {
            const QString why = movra::screens::rawTextProblem(text.text);
            if (!why.isEmpty()) {
                const QString widget = movra::screens::describe(text.widget, &scope);
                results().raw.insert(current_ + QLatin1Char('|') + widget,
                                     QStringLiteral("%1 [%2] %3 \"%4\" %5").arg(current_, look_.name(), widget, text.text, why));
            }
        }
    }

    void page(const char* objectName, const char* screen)
    {
        current_ = QString::fromLatin1(screen);
        if (!QTest::qWaitFor([&] { return find(window(), objectName) != nullptr; }, 10000)) {
            problem(QStringLiteral("the page %1 did not show").arg(QString::fromLatin1(objectName)));
            return;
        }
        waitUntilLoaded(window());
        shoot(nullptr);
    }

    void navigate(const char* entry)
    {
        if (auto* target = find<QAbstractButton>(window(), entry)) {
            target->click();
        } else {
            problem(QStringLiteral("no navigation entry %1").arg(QString::fromLatin1(entry)));
        }
    }

    void dialog(const char* screen, const QString& route, const Query& query)
    {
        current_ = QString::fromLatin1(screen);
        const int before = int(openLayers().size());
        (void)router()->push(route, query);
        if (!QTest::qWaitFor([&] { return openLayers().size() > before; }, 5000)) {
            problem(QStringLiteral("did not open"));
            return;
        }
        QWidget* layer = openLayers().constLast();
        waitUntilLoaded(*layer);
        shoot(layer);
        close(before);
    }

    void close(int before)
    {
        for (QWidget* box : window().findChildren<QWidget*>(QStringLiteral("movra-message-box"))) {
            auto* ok = box->findChild<QAbstractButton*>(QStringLiteral("primaryButton"));
            if (box->isVisible() && ok != nullptr) {
                ok->click();
            }
        }
        for (int attempt = 0; attempt < 4 && openLayers().size() > before; ++attempt) {
            QWidget* top = openLayers().constLast();
            auto* closeButton = top->findChild<QAbstractButton*>(QStringLiteral("close-button-dialog-headline-bar"));
            if (closeButton != nullptr && closeButton->isVisible()) {
                closeButton->click();
            } else {
                QTest::keyClick(top, Qt::Key_Escape);
            }
            (void)QTest::qWaitFor([&] { return openLayers().size() <= before || openLayers().constLast() != top; }, 1500);
        }
        if (!QTest::qWaitFor([&] { return openLayers().size() == before; }, 3000)) {
            problem(QStringLiteral("did not close"));
        }
    }

    void walkLook()
    {
        const QString practice = id(seed::kPracticeStadtpark);
        const QString f = QStringLiteral("false");
        const Query labCase{{QStringLiteral("medicalCaseIdQueryParam"), id(seed::kCaseBelloCheckUp)}};

        router()->go(QStringLiteral("/patient_manager"));
        page("patientManagerPage", "patient_manager");
        dialog("new_medical_case", QStringLiteral("createEditMedicalCase"), {{QStringLiteral("readOnlyMode"), f}});
        dialog("lab_result_connect", QStringLiteral("labResultConnect"),
               {{QStringLiteral("medicalTreatmentIdQueryParam"), id(seed::kTreatmentUnassigned)}});

        router()->goNamed(QStringLiteral("medicalCaseDetailsPage"),
                          {{QStringLiteral("medicalCaseId"), id(seed::kCaseBelloCheckUp)}});
        page("medicalCaseDetailsPage", "medical_case");
        dialog("edit_medical_case", QStringLiteral("createEditMedicalCase"),
               {{QStringLiteral("medicalCaseId"), id(seed::kCaseBelloCheckUp)}, {QStringLiteral("readOnlyMode"), f}});
        dialog("medical_treatment", QStringLiteral("medicalTreatmentDialogPage"),
               {{QStringLiteral("medicalTreatmentId"), id(seed::kTreatmentBelloChemistry)}});
        dialog("patient_history", QStringLiteral("patientHistory"),
               {{QStringLiteral("isTableTab"), f}, {QStringLiteral("medicalTreatmentId"), id(seed::kTreatmentBelloChemistry)}});
        dialog("patient_history_table", QStringLiteral("patientHistory"),
               {{QStringLiteral("isTableTab"), QStringLiteral("true")},
                {QStringLiteral("medicalTreatmentId"), id(seed::kTreatmentBelloChemistry)}});
        dialog("lab_result_email", QStringLiteral("labResultEmailDispatch"),
               {{QStringLiteral("medicalTreatmentIdQueryParam"), id(seed::kTreatmentBelloChemistry)},
                {QStringLiteral("patientOwnerIdQueryParam"), id(seed::kOwnerAnnaSchmidt)},
                {QStringLiteral("patientIdQueryParam"), id(seed::kAnimalBello)},
                {QStringLiteral("patientIdQueryParamIsLivestock"), f},
                {QStringLiteral("isExternalPmsQueryParam"), f}});
        dialog("create_lab_profile", QStringLiteral("createLabProfile"), labCase);
        dialog("create_external_lab_profile", QStringLiteral("createExternalLabProfile"), labCase);
        dialog("external_lab_next_steps", QStringLiteral("externalLabNextSteps"),
               {{QStringLiteral("treatmentIdQueryParam"), id(seed::kTreatmentBelloReferenceLab)}});

        navigate("navigationCustomers");
        page("customersPage", "customers");
        dialog("new_customer", QStringLiteral("editCustomer"), {});
        router()->goNamed(QStringLiteral("customerDetailsPage"),
                          {{QStringLiteral("patientOwnerId"), id(seed::kOwnerAnnaSchmidt)}},
                          {{QStringLiteral("activeId"), id(seed::kAnimalBello)}});
        page("customerDetailsPage", "customer_details");
        dialog("edit_customer", QStringLiteral("editCustomer"),
               {{QStringLiteral("patientOwnerId"), id(seed::kOwnerAnnaSchmidt)}});
        dialog("edit_animal", QStringLiteral("editAnimal"),
               {{QStringLiteral("patientOwnerId"), id(seed::kOwnerAnnaSchmidt)}, {QStringLiteral("shouldAddWeight"), f},
                {QStringLiteral("animalId"), id(seed::kAnimalBello)}, {QStringLiteral("animalIdIsLivestock"), f}});
        dialog("new_animal", QStringLiteral("editAnimal"),
               {{QStringLiteral("patientOwnerId"), id(seed::kOwnerAnnaSchmidt)}, {QStringLiteral("shouldAddWeight"), f}});

        navigate("navigationTestGuide");
        page("testGuidePage", "test_guide");
        dialog("lab_order_info", QStringLiteral("labOrderInfo"),
               {{QStringLiteral("testGuideIdQueryParam"), id(seed::kTestGuideHaematology)}});

        navigate("navigationDeviceManager");
        page("deviceManagerPage", "device_manager");
        dialog("create_box", QStringLiteral("createBox"), {{QStringLiteral("tenantId"), practice}});
        dialog("edit_box", QStringLiteral("editBox"),
               {{QStringLiteral("tenantId"), practice}, {QStringLiteral("boxSerialNumber"), id(seed::kBoxStadtparkLab)}});
        const Query box{{QStringLiteral("boxSerialNumber"), id(seed::kBoxStadtparkLab)},
                        {QStringLiteral("boxVersion"), QStringLiteral("4.2.1")},
                        {QStringLiteral("isUpdatePossible"), f}};
        dialog("new_lab_device", QStringLiteral("AddLaboratoryDeviceDialog"), box);
        Query existing = box;
        existing.append({QStringLiteral("labDeviceId"), id(seed::kLabDeviceChemistry)});
        dialog("edit_lab_device", QStringLiteral("AddLaboratoryDeviceDialog"), existing);

        navigate("navigationSettings");
        page("userManagerPage", "settings");
        (void)QTest::qWaitFor([&] { return find(window(), "tenantSettingsLoaded") != nullptr; }, 10000);
        for (const char* section : {"veterinarianSidebarItem", "tenantSidebarItem", "quarroSidebarItem"}) {
            QWidget* item = find(window(), section);
            if (item == nullptr) {
                problem(QStringLiteral("no settings section %1").arg(QString::fromLatin1(section)));
                continue;
            }
            QWidget* tile = item;
            for (QWidget* child : item->findChildren<QWidget*>()) {
                if (QLatin1String(child->metaObject()->className()) == QLatin1String("movra::MovraTileBuilder")) {
                    tile = child;
                    break;
                }
            }
            QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
            settleLayout();
            for (auto* tabs : window().findChildren<movra::MovraTabBar*>()) {
                if (!tabs->isVisible()) {
                    continue;
                }
                for (int index = 0; index < tabs->count(); ++index) {
                    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
                    current_ = QStringLiteral("settings_%1_%2")
                                   .arg(QString::fromLatin1(section).remove(QStringLiteral("SidebarItem")))
                                   .arg(index + 1);
                    waitUntilLoaded(window());
                    shoot(nullptr);
                }
            }
        }
        dialog("edit_user", QStringLiteral("editUser"), {});
        dialog("edit_team_member", QStringLiteral("editUser"), {{QStringLiteral("userIdQueryParam"), id(seed::kUserVeterinarian)}});
        dialog("edit_tenant", QStringLiteral("editTenant"), {{QStringLiteral("tenantIdQueryParam"), practice}});
        dialog("invite_team_member", QStringLiteral("inviteTeamMember"), {{QStringLiteral("tenantId"), practice}});
        dialog("reset_password", QStringLiteral("resetPassword"), {});
    }

    void writeIndex()
    {
        const WalkResults& r = results();
        QFile file(screensFolder() + QStringLiteral("/index.html"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            return;
        }
        QTextStream out(&file);
        out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Movra Quarro screens</title><style>"
               "body{font-family:sans-serif;margin:16px}table{border-collapse:collapse}"
               "td,th{padding:4px;vertical-align:top;text-align:center;font-size:12px}"
               "img{width:300px;border:1px solid #999}h2{margin-top:32px}</style></head><body>\n"
               "<h1>Every page and dialog</h1><p>Light and dark, German and English, at three window sizes. "
               "Click a picture for its full size.</p>\n";
        out << "<p>";
        for (const QString& screen : r.screens) {
            out << "<a href=\"#" << screen << "\">" << screen << "</a> ";
        }
        out << "</p>\n";
        for (const QString& screen : r.screens) {
            out << "<h2 id=\"" << screen << "\">" << screen << "</h2>\n<table><tr><th></th>";
            for (const Look& look : kLooks) {
                out << "<th>" << look.name() << "</th>";
            }
            out << "</tr>\n";
            for (const QSize& size : kSizes) {
                const QString sizeName = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
                out << "<tr><th>" << sizeName << "</th>";
                for (const Look& look : kLooks) {
                    const QString picture = r.pictures.value(screen + QLatin1Char('|') + look.name() + QLatin1Char('|') + sizeName);
                    if (picture.isEmpty()) {
                        out << "<td>–</td>";
                    } else {
                        out << "<td><a href=\"" << picture << "\"><img loading=\"lazy\" src=\"" << picture
                            << "\"></a></td>";
                    }
                }
                out << "</tr>\n";
            }
            out << "</table>\n";
        }
        out << "</body></html>\n";
    }

    void walkOnce()
    {
        WalkResults& r = results();
        if (r.walked) {
            return;
        }
        r.walked = true;
        QElapsedTimer clock;
        clock.start();
        QDir(screensFolder()).removeRecursively();
        QDir().mkpath(screensFolder());
        look_ = Look{movra::Brightness::light, "en"};
        signIn();
        if (HasFatalFailure()) {
            return;
        }
        for (const Look& look : kLooks) {
            applyLook(look);
            if (HasFatalFailure()) {
                return;
            }
            walkLook();
        }
        QThreadPool::globalInstance()->waitForDone();
        writeIndex();
        r.completed = true;
        r.milliseconds = clock.elapsed();
    }

    Look look_{movra::Brightness::light, "en"};
    QString current_;
};

TEST_F(ApplicationScreens, PhotographsEveryPageAndDialogInBothThemesAndLanguagesAtThreeSizes)
{
    walkOnce();
    const WalkResults& r = results();
    ASSERT_TRUE(r.completed);
    for (const QString& problem : r.walkProblems) {
        ADD_FAILURE() << problem.toStdString();
    }
    EXPECT_TRUE(QFile::exists(screensFolder() + QStringLiteral("/index.html")));
    for (auto it = r.pictures.cbegin(); it != r.pictures.cend(); ++it) {
        EXPECT_TRUE(QFile::exists(screensFolder() + QLatin1Char('/') + it.value())) << it.value().toStdString();
    }
    std::cout << r.pictures.size() << " pictures of " << r.screens.size() << " screens in "
              << screensFolder().toStdString() << " (" << r.milliseconds << " ms)\n";
}

// The findings known and accepted, one "<check>\t<key>\t<reason>" a line: a new finding fails
// the test, a known one is only reported, so the list can only shrink.
QSet<QString> knownFindings(const char* check)
{
    QSet<QString> known;
    QFile file(QStringLiteral(MOVRA_KNOWN_FINDINGS));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return known;
    }
    const QString prefix = QString::fromLatin1(check) + QLatin1Char('\t');
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(prefix)) {
            known.insert(line.mid(prefix.size()).section(QLatin1Char('\t'), 0, 0));
        }
    }
    return known;
}

void reportAgainstKnown(const char* check, const QMap<QString, QString>& findings)
{
    const QSet<QString> known = knownFindings(check);
    int stillKnown = 0;
    // A contrast finding is known by its theme and colour pair ("light|(#ffffff on #aeaeae)"): the
    // pairs come from the design tokens, so every widget drawn with a known pair is the same fault.
    static const QRegularExpression pair(QStringLiteral("^[^|]*\\|([a-z]+)\\|.*(\\(#[0-9a-f]{6} on #[0-9a-f]{6}\\))$"));
    for (auto it = findings.cbegin(); it != findings.cend(); ++it) {
        const QRegularExpressionMatch colours = pair.match(it.key());
        const QString byColours = colours.hasMatch() ? colours.captured(1) + QLatin1Char('|') + colours.captured(2) : QString();
        if (known.contains(it.key()) || (!byColours.isEmpty() && known.contains(byColours))) {
            ++stillKnown;
        } else {
            ADD_FAILURE() << it.value().toStdString() << "\n  key: " << check << '\t' << it.key().toStdString();
        }
    }
    std::cout << check << ": " << stillKnown << " findings covered by " << known.size() << " known entries\n";
}

TEST_F(ApplicationScreens, EveryVisibleTextStandsOutFromItsBackgroundInBothThemes)
{
    walkOnce();
    ASSERT_TRUE(results().completed);
    reportAgainstKnown("contrast", results().contrast);
}

// Every screen, without exceptions: the seed holds only values the catalogue names.
TEST_F(ApplicationScreens, NoVisibleTextIsARawKeyOrAnInternalIdentifier)
{
    walkOnce();
    ASSERT_TRUE(results().completed);
    for (const QString& finding : results().raw) {
        ADD_FAILURE() << finding.toStdString();
    }
}

} // namespace
