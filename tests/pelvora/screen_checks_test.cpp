/*
 * Tests the screen checks on small inputs whose outcome is known. The functions that take plain
 * values, the contrast ratio and the raw-text check, run over tables of rows. The others run on
 * real widgets, which are built, shown and laid out before anything is measured, since they read
 * live geometry and visibility. Each widget test also holds a case that must not be reported, so a
 * check that flags too much fails as well.
 */
#include "tests/pelvora/screen_checks.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/theme/kivo_theme.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"
#include "kivo_localization/l10n_map.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace movra;
using namespace movra::screens;

namespace {

TEST(ScreenChecks, ContrastRatioFollowsTheWcagFormula)
{
    struct Row
    {
        QRgb a;
        QRgb b;
        double ratio;
    };
    // The first two rows swap their colours to show that the order does not matter. 0x767676 on
    // white comes to 1.05 / 0.231 = 4.54, just above the 4.5 that normal text needs. The expected
    // values have two decimals, hence the tolerance of 0.01.
    const Row rows[] = {
        {0xFF000000, 0xFFFFFFFF, 21.0}, {0xFFFFFFFF, 0xFF000000, 21.0}, {0xFF777777, 0xFF777777, 1.0},
        {0xFF767676, 0xFFFFFFFF, 4.54}, {0xFF666666, 0xFFF5F5F5, 5.27}, {0xFFFFFFFF, 0xFFE5E5E5, 1.26},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(contrastRatio(QColor::fromRgb(row.a), QColor::fromRgb(row.b)), row.ratio, 0.01)
            << std::hex << row.a << " on " << row.b;
    }
}

TEST(ScreenChecks, RawKeysAndIdentifiersAreFoundInsideTexts)
{
    // The accessors answer in the loaded language, so this has to come before the search for a
    // named key.
    L10n::load(QStringLiteral("en"));
    // A reference-data key with a name in the catalogue, and its name.
    QString named;
    QString name;
    // Takes the first suitable key from the catalogue, so the test does not depend on a particular
    // entry. Keys whose accessor returns the key itself or nothing are passed over, as they have
    // no name to compare with.
    for (const L10nMapEntry& entry : L10nMap::entries()) {
        if (entry.key.startsWith(QLatin1String("reference_data_")) && entry.accessor() != entry.key.toString() &&
            !entry.accessor().isEmpty()) {
            named = entry.key.toString();
            name = entry.accessor();
            break;
        }
    }
    // Must stop the test: with an empty key the row that expects it to be flagged would fail for
    // the wrong reason.
    ASSERT_FALSE(named.isEmpty());
    struct Row
    {
        QString text;
        bool flagged;
    };
    // The rows cover keys alone and inside a sentence, identifiers in both letter cases, and near
    // misses: a prefix in the middle of a word, and a serial number with digits and a dash.
    const Row rows[] = {
        {QStringLiteral("Bello"), false},
        {QStringLiteral("common_loading_label"), true},
        {QStringLiteral("Fehler: error_common_error_description"), true},
        {named, true},
        {QStringLiteral("Type ") + named + QStringLiteral(" here"), true},
        {name, false},
        // No name in the catalogue: still a key, never a name.
        {QStringLiteral("reference_data_9a7a0000_0000_4000_8000_000000000002 (CREA)"), true},
        {QStringLiteral("Box 0c0b0000-0000-4000-8000-000000000005"), true},
        {QStringLiteral("0C0B0000-0000-4000-8000-00000000000A"), true},
        {QStringLiteral("my_common_value and terror_x"), false},
        {QStringLiteral("Serial 4.2.1-2024"), false},
    };
    for (const Row& row : rows) {
        // Compares only whether a reason is given, not its wording.
        EXPECT_EQ(!rawTextProblem(row.text).isEmpty(), row.flagged) << row.text.toStdString();
    }
}

// A small page: a readable text, a faint one on the same background, a button, and a field drawn
// as disabled whose faint label is exempt from the rule.
TEST(ScreenChecks, ContrastFindingsNameTheFaintTextsAndTheirWidgets)
{
    auto theme = std::make_shared<const ToolkitTheme>(QuarroThemeData().forBrightness(Brightness::light));
    QWidget page;
    page.resize(400, 200);
    setWidgetTheme(&page, theme);
    page.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&page);
    auto* readable = new MovraText(MovraTextDef::bodyLarge(QStringLiteral("Readable")));
    readable->setObjectName(QStringLiteral("readable"));
    // 0xC7C7C7 reaches a ratio of only about 1.7 even on white, far below the required 4.5.
    auto* faint =
        new MovraText(MovraTextDef::bodyLarge(QStringLiteral("Faint"), MovraTextOptions().withCustomColor(0xFFC7C7C7)));
    faint->setObjectName(QStringLiteral("faint"));
    auto* button = MovraButton::primary(MovraButtonOptions().withLabel(QStringLiteral("Go")).withOnPressed([] {}));
    button->setObjectName(QStringLiteral("go"));
    auto* hidden = new MovraText(
        MovraTextDef::bodyLarge(QStringLiteral("Hidden"), MovraTextOptions().withColor(TextColor::placeholder)));
    MovraFormFieldConfig disabled;
    disabled.label = QStringLiteral("Locked");
    disabled.enabled = false;
    // The content uses the same faint colour as the text above, so it would be a second finding if
    // the disabled field were not exempt.
    auto* field = new MovraFormField(
        [](MovraFormField* f) -> QWidget* {
            return new MovraText(
                MovraTextDef::bodyLarge(QStringLiteral("Kept"), MovraTextOptions().withCustomColor(0xFFC7C7C7)), f);
        },
        {}, disabled);
    layout->addWidget(readable);
    layout->addWidget(faint);
    layout->addWidget(button);
    layout->addWidget(hidden);
    layout->addWidget(field);
    // An explicitly hidden child stays hidden when its parent is shown, so this text must be
    // missing from the list.
    hidden->hide();
    page.show();
    // The picture is thrown away; grabbing makes Qt finish the pending layout, so the rectangles
    // read next are final.
    page.grab();

    QStringList texts;
    for (const VisibleText& text : visibleTexts(page)) {
        texts.append(text.text);
    }
    // The disabled field's texts are still there for the raw-key check.
    EXPECT_TRUE(texts.contains(QStringLiteral("Locked*")) || texts.contains(QStringLiteral("Locked")))
        << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Kept")));
    // The field's texts were checked above and are taken out, which leaves a list that can be
    // compared exactly, in the order the widgets were added to the page.
    texts.removeIf(
        [](const QString& t) { return t.startsWith(QLatin1String("Locked")) || t == QLatin1String("Kept"); });
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Readable"), QStringLiteral("Faint"), QStringLiteral("Go")}));

    const QList<ContrastFinding> findings = contrastFindings(page, page.grab().toImage());
    // Stops here on any other count, since the lines below read findings[0].
    ASSERT_EQ(findings.size(), 1);
    EXPECT_TRUE(findings[0].widget.contains(QLatin1String("movra::MovraText#faint")))
        << findings[0].widget.toStdString();
    EXPECT_EQ(findings[0].text, QStringLiteral("Faint"));
    EXPECT_LT(findings[0].ratio, 2.0);
    EXPECT_DOUBLE_EQ(findings[0].required, 4.5);
}

} // namespace

namespace {

// A page that scrolls vertically and holds a tall list of its own; `policy` is the page's bar.
struct NestedScrollFixture
{
    QWidget window;
    // The window owns the page. The other two areas start without a parent and are handed to the
    // page's content in the constructor, so everything goes when the window does.
    QScrollArea* page = new QScrollArea(&window);
    QScrollArea* list = new QScrollArea;
    QScrollArea* sideways = new QScrollArea;

    NestedScrollFixture(Qt::ScrollBarPolicy pagePolicy, int pageContentHeight)
    {
        window.resize(400, 300);
        page->setGeometry(0, 0, 400, 300);
        page->setVerticalScrollBarPolicy(pagePolicy);
        auto* content = new QWidget;
        // The height decides whether the page needs a bar in its 300 px: 900 does, 280 does not.
        // The width of 360 leaves room for the bar, so no horizontal one takes height away.
        content->setFixedSize(360, pageContentHeight);
        list->setParent(content);
        list->setGeometry(0, 0, 300, 200);
        auto* rows = new QWidget;
        // Rows 1000 high in a list of 200 make the list show its own bar in every case.
        rows->setFixedSize(280, 1000);
        list->setWidget(rows);
        // An area beside the list that scrolls only sideways does not count.
        sideways->setParent(content);
        sideways->setGeometry(0, 210, 300, 60);
        sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* wide = new QWidget;
        wide->setFixedSize(1000, 40);
        sideways->setWidget(wide);
        page->setWidget(content);
        window.show();
        // Scroll bars appear while the layout and show events are handled, and the check reads
        // their actual visibility.
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(ScreenChecks, AScrollBarInsideAnAreaThatShowsOneIsFoundOnlyWhenBothShow)
{
    struct Row
    {
        const char* name;
        Qt::ScrollBarPolicy pagePolicy;
        int pageContentHeight;
        bool found;
    };
    // In the last row the content is too tall but the page shows no bar, so the list's bar stands
    // alone and nothing is reported.
    const Row rows[] = {
        {"page taller than the window", Qt::ScrollBarAsNeeded, 900, true},
        {"page that fits", Qt::ScrollBarAsNeeded, 280, false},
        {"page whose bar is off", Qt::ScrollBarAlwaysOff, 900, false},
    };
    for (const Row& row : rows) {
        NestedScrollFixture fixture(row.pagePolicy, row.pageContentHeight);
        const QStringList found = nestedVerticalScrollBars(fixture.window);
        // Expecting exactly one entry also proves that the sideways area, which lies in the same
        // page, adds none.
        EXPECT_EQ(found.size(), row.found ? 1 : 0) << row.name << ": " << found.join(QLatin1Char('\n')).toStdString();
    }
}
