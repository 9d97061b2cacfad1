// Every page, dialog and step of a stepper dialog of the real application against the seeded
// backend, in the light and the dark theme, in all five languages at 1280 × 720, in German also at
// 800 × 600 and 1920 × 1080, and in German and English in the small layouts at 480 × 800 and
// 700 × 900: one picture each in <build>/screens with an index page per language that shows them
// side by side. Each screen is built once per theme and language and then resized
// through its sizes. The same walk measures the contrast of every visible text against what it is
// drawn on, looks for texts that show a raw key or an internal identifier, for round badges
// that show nothing, for a vertical scroll bar inside an area that shows one and for texts given
// fewer lines than they need (at every size); the tests report
// on that one walk. MOVRA_SCREENS_LANGUAGES ("de,fr") limits
// the walk to some languages and MOVRA_SCREENS_SIZES ("480x800,700x900") to some sizes, so that
// several processes share the matrix.
#include "tests/pelvora/screen_checks.h"
#include "tests/pelvora/screen_routes.h"

#include "core/bloc/provider_scope.h"
#include "core/components/combo_box/movra_combo_box_view.h"
#include "core/components/settings/settings_cubit.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/dialogs/movra_stepper_dialog.h"
#include "core/design/icons/movra_icon.h"
#include "core/design/page_layouts/movra_tab_page_view.h"
#include "core/design/text/movra_text.h"
#include "core/design/text_fields/movra_text_field.h"
#include "kivo_localization/l10n.h"
#include "core/design/theme/theme_transition.h"
#include "core/repositories/user/domain/movra_user_repository.h"
#include "pelvora/router/quarro_router.h"
#include "testing/tulm_fake_store/seed_ids.h"

#include <QCoroTask>
#include <QAbstractButton>
#include <QBuffer>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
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
// Every size of the matrix, in the order of the index pages' rows.
const QList<QSize> kSizes{{480, 800}, {700, 900}, {800, 600}, {1280, 720}, {1920, 1080}};
// The small layouts: a window of half a practice screen, beside the practice-management program.
const QList<QSize> kSmallSizes{{480, 800}, {700, 900}};
// The size at which the texts are checked: the one most practices use.
const QSize kCheckedSize{1280, 720};
// The language photographed at every size.
const char* const kAllSizesLanguage = "de";
// The second language photographed in the small layouts, whose texts are longer than German's in
// other places.
const char* const kSmallSizesLanguage = "en";
const QList<const char*> kLanguages{"de", "en", "es", "fr", "nl"};

// The sizes of this process: MOVRA_SCREENS_SIZES ("480x800,700x900"), or all of them.
QList<QSize> walkedSizes()
{
    const QStringList asked = qEnvironmentVariable("MOVRA_SCREENS_SIZES").split(QLatin1Char(','), Qt::SkipEmptyParts);
    QList<QSize> sizes;
    for (const QSize& size : kSizes) {
        if (asked.isEmpty() || asked.contains(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()))) {
            sizes.append(size);
        }
    }
    return sizes;
}

struct Look
{
    movra::Brightness brightness;
    const char* language;
    QString name() const
    {
        return QString::fromLatin1(brightness == movra::Brightness::dark ? "dark" : "light") + QLatin1Char('_') +
               QString::fromLatin1(language);
    }
};
QList<QSize> sizesOf(const Look& look)
{
    QList<QSize> sizes{kCheckedSize};
    if (QLatin1String(look.language) == QLatin1String(kAllSizesLanguage)) {
        sizes = kSizes;
    } else if (QLatin1String(look.language) == QLatin1String(kSmallSizesLanguage)) {
        sizes = kSmallSizes + QList<QSize>{kCheckedSize};
    }
    const QList<QSize> walked = walkedSizes();
    sizes.removeIf([&walked](const QSize& size) { return !walked.contains(size); });
    return sizes;
}

// The languages of this process: MOVRA_SCREENS_LANGUAGES, or all of them.
QList<const char*> walkedLanguages()
{
    const QStringList asked =
        qEnvironmentVariable("MOVRA_SCREENS_LANGUAGES").split(QLatin1Char(','), Qt::SkipEmptyParts);
    QList<const char*> languages;
    for (const char* language : kLanguages) {
        if (asked.isEmpty() || asked.contains(QLatin1String(language))) {
            languages.append(language);
        }
    }
    return languages;
}

QList<Look> walkedLooks()
{
    QList<Look> looks;
    for (const char* language : walkedLanguages()) {
        looks.append({movra::Brightness::light, language});
        looks.append({movra::Brightness::dark, language});
    }
    return looks;
}

QString screensFolder()
{
    return QStringLiteral(MOVRA_SCREENS_DIR);
}

// What the one walk found, kept for the three tests of the suite.
struct WalkResults
{
    bool walked = false;
    bool completed = false;
    QStringList screens;                  // in walk order, each once
    QMap<QString, QString> pictures;      // "<screen>|<look>|<size>" → file name
    QMap<QString, QString> contrast;      // one entry per widget and text and look
    QMap<QString, QString> raw;           // one entry per widget and text
    QMap<QString, QString> emptyBadges;   // one entry per screen and avatar
    QMap<QString, QString> nestedScrolls; // one entry per screen, size and pair of areas
    QMap<QString, QString> cutTexts;      // one entry per screen, size and text
    QStringList walkProblems;
    qint64 milliseconds = 0;
};

WalkResults& results()
{
    static WalkResults r;
    return r;
}

// The screens of the sweeps, photographed: the walk signs in itself, once for the whole suite
// (it photographs the sign-in page on the way), and sizes the window for each picture.
class ApplicationScreens : public ScreenRoutes
{
protected:
    ApplicationScreens() : ScreenRoutes({.signIn = false, .windowSize = std::nullopt}) {}

    void problem(const QString& text) { results().walkProblems.append(m_current + QStringLiteral(": ") + text); }

    // Lets posted layouts, rebuilds after a size change and first paints run.
    void settleLayout()
    {
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // Waits (without failing) until nothing on the top layer has been loading for a moment; a busy
    // machine running every language at once may take seconds for a timeline, and a page may start
    // a second read (its treatment record) only after its first one has shown.
    void waitUntilLoaded(QWidget& scope)
    {
        auto loading = [&] {
            for (QWidget* w : scope.findChildren<QWidget*>()) {
                const QByteArray cls = w->metaObject()->className();
                if ((cls == "movra::MovraProgressIndicator" || cls == "movra::ListTileShimmerLoading") &&
                    w->isVisible()) {
                    return true;
                }
            }
            return false;
        };
        QElapsedTimer quiet;
        quiet.start();
        (void)QTest::qWaitFor(
            [&] {
                if (loading()) {
                    quiet.restart();
                }
                return quiet.elapsed() >= 300;
            },
            10000);
        settleLayout();
    }

    void reached(const char* step) override
    {
        if (QLatin1String(step) == QLatin1String("sign-in")) {
            settleLayout();
            // The sign-in page is shown before any language is chosen: one process takes it.
            if (walkedLanguages().contains(kAllSizesLanguage) && walkedSizes().contains(kCheckedSize)) {
                m_current = QStringLiteral("sign_in");
                shootAt(nullptr, {window().size()});
            }
        }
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
        const auto color = look.brightness == movra::Brightness::dark ? movra::SystemColor::dark
                                                                      : movra::SystemColor::light;
        const auto stored = QCoro::waitFor(users->updateCurrentUserSettings(color, language->reference));
        ASSERT_FALSE(stored.isFailure());
        QCoro::waitFor(settings->fetchCurrentUserSettings());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return settings->state().brightness == look.brightness &&
                       settings->state().appSystemLanguage.languageCode == QLatin1String(look.language);
            },
            10000));
        // The toolkit's colours blend into the new theme for a moment: the pictures show where it ends.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (QObject* object : root()->findChildren<QObject*>()) {
                    if (auto* transition = dynamic_cast<movra::ThemeTransition*>(object);
                        transition && transition->isRunning()) {
                        return false;
                    }
                }
                return true;
            },
            5000));
        m_look = look;
    }

    // One picture per size of what the window shows now; the texts of `scope` (the top dialog, or
    // the window) are checked at the checked size.
    void shoot(QWidget* scope) { shootAt(scope, sizesOf(m_look)); }

    void shootAt(QWidget* scope, const QList<QSize>& sizes)
    {
        WalkResults& r = results();
        if (!r.screens.contains(m_current)) {
            r.screens.append(m_current);
        }
        for (const QSize& size : sizes) {
            if (window().size() != size) {
                window().resize(size);
                settleLayout();
            }
            const QImage image = window().grab().toImage();
            const QString file =
                QStringLiteral("%1__%2__%3x%4.png").arg(m_current, m_look.name()).arg(size.width()).arg(size.height());
            r.pictures.insert(m_current + QLatin1Char('|') + m_look.name() + QLatin1Char('|') +
                                  QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                              file);
            const QString path = screensFolder() + QLatin1Char('/') + file;
            QThreadPool::globalInstance()->start([image, path] { (void)image.save(path, "PNG", 85); });
            // Every size: a bar inside another shows up where the window is small.
            const QString sizeName = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            for (const QString& pair : movra::screens::nestedVerticalScrollBars(scope != nullptr ? *scope : window())) {
                r.nestedScrolls.insert(m_current + QLatin1Char('|') + sizeName + QLatin1Char('|') + pair,
                                       QStringLiteral("%1 [%2, %3] %4").arg(m_current, m_look.name(), sizeName, pair));
            }
            for (const QString& cut : movra::screens::cutTexts(scope != nullptr ? *scope : window())) {
                r.cutTexts.insert(m_current + QLatin1Char('|') + sizeName + QLatin1Char('|') + cut,
                                  QStringLiteral("%1 [%2, %3] %4").arg(m_current, m_look.name(), sizeName, cut));
            }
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
            const QString key = m_current + QLatin1Char('|') +
                                QString::fromLatin1(m_look.brightness == movra::Brightness::dark ? "dark" : "light") +
                                QLatin1Char('|') + finding.widget;
            results().contrast.insert(key, QStringLiteral("%1 [%2] %3 \"%4\": %5:1, needs %6:1")
                                               .arg(m_current, m_look.name(), finding.widget, finding.text)
                                               .arg(finding.ratio, 0, 'f', 2)
                                               .arg(finding.required, 0, 'f', 1));
        }
        for (const auto& text : movra::screens::visibleTexts(scope)) {
            const QString why = movra::screens::rawTextProblem(text.text);
            if (!why.isEmpty()) {
                const QString widget = movra::screens::describe(text.widget, &scope);
                results().raw.insert(
                    m_current + QLatin1Char('|') + widget,
                    QStringLiteral("%1 [%2] %3 \"%4\" %5").arg(m_current, m_look.name(), widget, text.text, why));
            }
        }
        for (const auto* avatar : scope.findChildren<movra::MovraCircularAvatar*>()) {
            if (avatar->isVisibleTo(&scope) && showsNothing(*avatar)) {
                const QString widget = movra::screens::describe(avatar, &scope);
                results().emptyBadges.insert(
                    m_current + QLatin1Char('|') + widget,
                    QStringLiteral("%1 [%2] %3 shows an empty circle").arg(m_current, m_look.name(), widget));
            }
        }
    }

    // A round badge stands for someone or something: an icon, initials or a picture, never a bare disc.
    static bool showsNothing(const movra::MovraCircularAvatar& avatar)
    {
        if (avatar.options().style == movra::AvatarStyle::image || avatar.options().imageUrl) {
            return false;
        }
        const QWidget* content = avatar.content();
        if (content == nullptr) {
            return true;
        }
        if (const auto* icon = qobject_cast<const movra::MovraIcon*>(content)) {
            return icon->iconData() == 0 || movra::IconFont::source(icon->iconData()) == nullptr;
        }
        if (const auto* text = qobject_cast<const movra::MovraText*>(content)) {
            return text->text().trimmed().isEmpty();
        }
        return false;
    }

    void page(const char* objectName, const char* screen)
    {
        m_current = QString::fromLatin1(screen);
        if (!QTest::qWaitFor([&] { return find(window(), objectName) != nullptr; }, 10000)) {
            problem(QStringLiteral("the page %1 did not show").arg(QString::fromLatin1(objectName)));
            return;
        }
        waitUntilLoaded(window());
        shoot(nullptr);
    }

    // A click on the entry, as the practice moves between pages.
    void navigate(const char* entry)
    {
        if (auto* target = find<QAbstractButton>(window(), entry)) {
            QTest::mouseClick(target, Qt::LeftButton);
        } else {
            problem(QStringLiteral("no navigation entry %1").arg(QString::fromLatin1(entry)));
        }
    }

    // Opens a dialog route, photographs it, lets `inside` photograph more of it (each under a
    // screen name of its own), and closes it again.
    void dialog(const char* screen, const QString& route, const Query& query,
                const std::function<void(QWidget& layer)>& inside = {}, const QVariant& attached = {})
    {
        m_current = QString::fromLatin1(screen);
        const int before = int(openLayers().size());
        // Opened by a click, as from its page: the pictures show what a mouse user sees (focus
        // frames are the keyboard's).
        QTest::mouseClick(&window(), Qt::LeftButton, {}, QPoint(0, 0));
        (void)router()->push(route, query, attached);
        if (!QTest::qWaitFor([&] { return openLayers().size() > before; }, 5000)) {
            problem(QStringLiteral("did not open"));
            return;
        }
        QWidget* layer = openLayers().constLast();
        waitUntilLoaded(*layer);
        shoot(layer);
        if (inside) {
            inside(*layer);
            m_current = QString::fromLatin1(screen);
        }
        close(before);
    }

    // Every further step of a stepper dialog, shown as a jump from its step list does.
    void everyStep(QWidget& layer)
    {
        auto* stepper = layer.findChild<movra::MovraStepperDialog*>();
        if (stepper == nullptr) {
            problem(QStringLiteral("no stepper dialog"));
            return;
        }
        const QString base = m_current;
        const int steps = int(stepper->entries().size());
        for (int step = 1; step < steps; ++step) {
            stepper->jumpTo(step);
            m_current = QStringLiteral("%1_step%2").arg(base).arg(step + 1);
            waitUntilLoaded(layer);
            shoot(&layer);
        }
    }

    // The option list of the combo box labelled `label`, opened as the arrow key in its field does.
    void openList(QWidget& layer, const QString& label, const char* screen)
    {
        movra::MovraComboBoxViewBase* combo = nullptr;
        for (auto* candidate : layer.findChildren<movra::MovraComboBoxViewBase*>()) {
            if (candidate->isVisible() && candidate->viewConfig().label == label) {
                combo = candidate;
                break;
            }
        }
        QWidget* editor = combo != nullptr && combo->inlineTextField() != nullptr ? combo->inlineTextField()->editor()
                                                                                  : nullptr;
        if (editor == nullptr) {
            problem(QStringLiteral("no combo box \"%1\"").arg(label));
            return;
        }
        m_current = QString::fromLatin1(screen);
        QTest::mouseClick(editor, Qt::LeftButton);
        QTest::keyClick(editor, Qt::Key_Down);
        if (!QTest::qWaitFor([&] { return combo->overlayController().isShowing(); }, 3000)) {
            problem(QStringLiteral("the list did not open"));
            return;
        }
        waitUntilLoaded(layer);
        shoot(&layer);
        QTest::keyClick(editor, Qt::Key_Escape);
        (void)QTest::qWaitFor([&] { return !combo->overlayController().isShowing(); }, 3000);
    }

    static bool isShown(const QWidget* widget) { return widget != nullptr && widget->isVisible(); }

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
            (void)QTest::qWaitFor([&] { return openLayers().size() <= before || openLayers().constLast() != top; },
                                  1500);
        }
        if (!QTest::qWaitFor([&] { return openLayers().size() == before; }, 3000)) {
            problem(QStringLiteral("did not close"));
        }
    }

    // Opens the dialog route of `arguments` as `dialog` does.
    template<class Arguments>
    void dialog(const char* screen, const Arguments& arguments, const std::function<void(QWidget& layer)>& inside = {},
                const QVariant& attached = {})
    {
        dialog(screen, QString::fromLatin1(Arguments::kRouteName), arguments.query(), inside, attached);
    }

    void walkLook()
    {
        using namespace movra::routes;
        const Seeded seeded;

        router()->go(QStringLiteral("/patient_manager"));
        page("patientManagerPage", "patient_manager");
        dialog("new_medical_case", CreateEditMedicalCaseArguments{});
        dialog("lab_result_connect",
               LabResultConnectArguments{movra::MedicalTreatmentId(id(seed::kTreatmentUnassigned))});

        goTo(MedicalCaseDetailsArguments{seeded.checkUp, std::nullopt});
        page("medicalCaseDetailsPage", "medical_case");
        dialog("edit_medical_case", CreateEditMedicalCaseArguments{seeded.checkUp, false, std::nullopt});
        dialog("medical_treatment", MedicalTreatmentDialogArguments{seeded.chemistry});
        dialog("patient_history", PatientHistoryArguments{false, seeded.chemistry});
        dialog("patient_history_table", PatientHistoryArguments{true, seeded.chemistry});
        dialog("lab_result_email", LabResultEmailDispatchArguments{seeded.chemistry, seeded.anna, seeded.bello, false});
        dialog("create_lab_profile", LabProfileArguments{{seeded.checkUp, std::nullopt}});
        dialog("create_external_lab_profile", ExternalLabProfileArguments{{seeded.checkUp, std::nullopt}});
        dialog("external_lab_next_steps",
               ExternalLabNextStepsArguments{movra::MedicalTreatmentId(id(seed::kTreatmentBelloReferenceLab))});

        navigate("navigationCustomers");
        page("customersPage", "customers");
        dialog("new_customer", EditCustomerArguments{});
        goTo(CustomerDetailsArguments{seeded.anna, movra::UniqueId(id(seed::kAnimalBello))});
        page("customerDetailsPage", "customer_details");
        dialog("edit_customer", EditCustomerArguments{seeded.anna, true});
        dialog("edit_animal", EditAnimalArguments{seeded.anna, false, seeded.bello}, [&](QWidget& layer) {
            openList(layer, movra::L10n::current().create_animal_view_breed_field_label(), "edit_animal_breed");
        });
        dialog("new_animal", EditAnimalArguments{seeded.anna, false, std::nullopt});

        navigate("navigationTestGuide");
        page("testGuidePage", "test_guide");
        dialog("lab_order_info", LabOrderInfoArguments{movra::TestGuideId(id(seed::kTestGuideHaematology))});

        navigate("navigationDeviceManager");
        page("deviceManagerPage", "device_manager");
        dialog("create_box", CreateBoxArguments{seeded.practice}, [&](QWidget& layer) { everyStep(layer); });
        dialog("edit_box", EditBoxArguments{seeded.practice, seeded.lab});
        dialog("new_lab_device", AddLabDeviceArguments{seeded.lab, QStringLiteral("4.2.1"), false, std::nullopt});
        dialog("edit_lab_device", AddLabDeviceArguments{seeded.lab, QStringLiteral("4.2.1"), false,
                                                        movra::LabDeviceId(id(seed::kLabDeviceChemistry))});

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
                    m_current = QStringLiteral("settings_%1_%2")
                                    .arg(QString::fromLatin1(section).remove(QStringLiteral("SidebarItem")))
                                    .arg(index + 1);
                    waitUntilLoaded(window());
                    shoot(nullptr);
                }
            }
        }
        dialog("edit_user", EditUserArguments{});
        dialog("edit_team_member", EditUserArguments{movra::UserId(id(seed::kUserVeterinarian))});
        dialog("edit_tenant", EditTenantArguments{seeded.practice});
        dialog("invite_team_member", InviteTeamMemberArguments{seeded.practice});
        dialog("reset_password", ResetPasswordArguments{});
        dialog("image_upload", ImageUploadArguments{true, std::nullopt}, {}, QVariant(samplePicture()));
    }

    // A small photograph-like picture for the image editor to show.
    static QByteArray samplePicture()
    {
        QImage image(640, 480, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                image.setPixel(x, y, qRgb(80 + x * 120 / 640, 120 + y * 80 / 480, 160));
            }
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // One index page per process (its languages), and the page that leads to all of them.
    void writeIndex()
    {
        const WalkResults& r = results();
        QStringList languageNames;
        for (const char* language : walkedLanguages()) {
            languageNames.append(QString::fromLatin1(language));
        }
        const QString pageName =
            QStringLiteral("index_%1%2.html").arg(languageNames.join(QLatin1Char('_')), sizesSuffix());
        QFile file(screensFolder() + QLatin1Char('/') + pageName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            return;
        }
        const QList<Look> looks = walkedLooks();
        QTextStream out(&file);
        out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Movra Quarro screens</title><style>"
               "body{font-family:sans-serif;margin:16px}table{border-collapse:collapse}"
               "td,th{padding:4px;vertical-align:top;text-align:center;font-size:12px}"
               "img{width:300px;border:1px solid #999}h2{margin-top:32px}</style></head><body>\n"
               "<h1>Every page and dialog: "
            << languageNames.join(QStringLiteral(", "))
            << "</h1><p>Light and dark; click a picture for its full size. <a href=\"index.html\">All languages</a></p>\n";
        out << "<p>";
        for (const QString& screen : r.screens) {
            out << "<a href=\"#" << screen << "\">" << screen << "</a> ";
        }
        out << "</p>\n";
        for (const QString& screen : r.screens) {
            out << "<h2 id=\"" << screen << "\">" << screen << "</h2>\n<table><tr><th></th>";
            for (const Look& look : looks) {
                out << "<th>" << look.name() << "</th>";
            }
            out << "</tr>\n";
            for (const QSize& size : kSizes) {
                const QString sizeName = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
                QString row;
                bool any = false;
                for (const Look& look : looks) {
                    const QString picture =
                        r.pictures.value(screen + QLatin1Char('|') + look.name() + QLatin1Char('|') + sizeName);
                    if (picture.isEmpty()) {
                        row += QStringLiteral("<td>–</td>");
                    } else {
                        any = true;
                        row += QStringLiteral("<td><a href=\"%1\"><img loading=\"lazy\" src=\"%1\"></a></td>")
                                   .arg(picture);
                    }
                }
                if (any) {
                    out << "<tr><th>" << sizeName << "</th>" << row << "</tr>\n";
                }
            }
            out << "</table>\n";
        }
        out << "</body></html>\n";
        file.close();

        QFile all(screensFolder() + QStringLiteral("/index.html"));
        if (all.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            QTextStream links(&all);
            links << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Movra Quarro screens</title></head>"
                     "<body style=\"font-family:sans-serif\"><h1>Every page and dialog</h1><ul>\n";
            for (const char* language : kLanguages) {
                links << "<li><a href=\"index_" << language << ".html\">" << language << "</a></li>\n";
            }
            for (const char* language : {kAllSizesLanguage, kSmallSizesLanguage}) {
                links << "<li><a href=\"index_" << language << "_small.html\">" << language
                      << " in the small layouts (480 × 800, 700 × 900)</a></li>\n";
            }
            links << "<li><a href=\"index_de_en_es_fr_nl.html\">all languages on one page (one process)</a></li>\n";
            links << "</ul></body></html>\n";
        }
    }

    // "_small" for the process that photographs only the small layouts, whose index page stands
    // beside the one of the other sizes.
    static QString sizesSuffix() { return walkedSizes() == kSmallSizes ? QStringLiteral("_small") : QString(); }

    // Removes the pictures an earlier walk of the same languages and sizes left.
    static void removeOldPictures()
    {
        QDir folder(screensFolder());
        folder.mkpath(QStringLiteral("."));
        const QList<QSize> sizes = walkedSizes();
        for (const char* language : walkedLanguages()) {
            const QString suffix = QStringLiteral("_%1__").arg(QString::fromLatin1(language));
            for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
                const bool walkedSize = std::any_of(sizes.cbegin(), sizes.cend(), [&name](const QSize& size) {
                    return name.endsWith(QStringLiteral("__%1x%2.png").arg(size.width()).arg(size.height()));
                });
                if (name.contains(suffix) && walkedSize) {
                    folder.remove(name);
                }
            }
        }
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
        removeOldPictures();
        m_look = walkedLooks().constFirst();
        signIn();
        if (HasFatalFailure()) {
            return;
        }
        for (const Look& look : walkedLooks()) {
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

    Look m_look{movra::Brightness::light, "en"};
    QString m_current;
};

TEST_F(ApplicationScreens, PhotographsEveryPageDialogAndStepInBothThemes)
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
        const QString byColours = colours.hasMatch() ? colours.captured(1) + QLatin1Char('|') + colours.captured(2)
                                                     : QString();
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

// Two vertical bars side by side that move one page: the practice cannot tell which to use.
TEST_F(ApplicationScreens, NoVerticalScrollBarShowsInsideAnAreaThatShowsOne)
{
    walkOnce();
    ASSERT_TRUE(results().completed);
    for (const QString& finding : results().nestedScrolls) {
        ADD_FAILURE() << finding.toStdString();
    }
}

// A text given fewer lines than it needs loses its end without an ellipsis: the practice reads
// half an instruction as if it were whole.
TEST_F(ApplicationScreens, NoTextIsCutShorterThanItsLines)
{
    walkOnce();
    ASSERT_TRUE(results().completed);
    for (const QString& finding : results().cutTexts) {
        ADD_FAILURE() << finding.toStdString();
    }
}

TEST_F(ApplicationScreens, EveryRoundBadgeShowsAnIconInitialsOrAPicture)
{
    walkOnce();
    ASSERT_TRUE(results().completed);
    for (const QString& finding : results().emptyBadges) {
        ADD_FAILURE() << finding.toStdString();
    }
}

} // namespace
