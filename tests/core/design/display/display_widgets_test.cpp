#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/avatars/network_image_cache.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/lab_result_table/kivo_scrollable_table.h"
#include "core/design/lab_result_table/kivo_table.h"
#include "core/design/progress/movra_gauge.h"
#include "core/design/progress/movra_process_bar.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/tiles/movra_tile_builder.h"
#include "tests/support/event_loop_idle.h"

#include "core/design/icons/movra_icon.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QSemaphore>
#include <QThreadPool>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QHash>
#include <QImage>
#include <QHBoxLayout>
#include <QStyleHints>
#include <QVBoxLayout>
#include <QFontMetricsF>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace movra;
using namespace movra::kivo_table;

namespace {

const MovraColor& colors()
{
    static const MovraColor c = MovraColor::quarro(Brightness::light);
    return c;
}

TEST(Avatar, InitialsTakeWholeGraphemes)
{
    struct Case
    {
        QString first, second, initials;
    } cases[] = {
        {QStringLiteral("anna"), QString(), QStringLiteral("A")},
        {QString(), QString(), QString()},
        {QStringLiteral("Max"), QStringLiteral("muster"), QStringLiteral("MM")},
        {QStringLiteral("e\u0301mile"), QStringLiteral("zola"), QStringLiteral("E\u0301Z")},
        {QStringLiteral("\U0001F436dog"), QStringLiteral("x"), QStringLiteral("\U0001F436X")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(avatarInitials(c.first, c.second), c.initials);
    }
    // Someone without a name shows a person's icon, never a bare disc.
    std::unique_ptr<MovraCircularAvatar> nameless(MovraCircularAvatar::initials(QString(), QString()));
    const auto* icon = qobject_cast<MovraIcon*>(nameless->content());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->iconData(), glyphs::person);
    EXPECT_EQ(nameless->options().style, AvatarStyle::standard);
    // A name written as one text: its first and last word.
    for (const auto& [name, letters] : {std::pair{QStringLiteral("Anna Schmidt"), QStringLiteral("AS")},
                                        std::pair{QStringLiteral("Dr. Ben  Krüger"), QStringLiteral("BK")},
                                        std::pair{QStringLiteral("Prof. Dr. Weber"), QStringLiteral("W")},
                                        std::pair{QStringLiteral("bello"), QStringLiteral("B")}}) {
        std::unique_ptr<MovraCircularAvatar> avatar(MovraCircularAvatar::initialsOf(name));
        const auto* text = qobject_cast<MovraText*>(avatar->content());
        ASSERT_NE(text, nullptr) << name.toStdString();
        EXPECT_EQ(text->text(), letters);
    }
    std::unique_ptr<MovraCircularAvatar> blank(MovraCircularAvatar::initialsOf(QStringLiteral("  ")));
    EXPECT_NE(qobject_cast<MovraIcon*>(blank->content()), nullptr);
}

TEST(Avatar, LookFollowsStylesStatesAndRings)
{
    const InteractionStates rest, hover{true}, press{false, true}, focus{false, false, true};
    AvatarLookParams primary{AvatarStyle::primary, AvatarSize::medium, false, false, true};
    EXPECT_EQ(resolveAvatarLook(primary, hover, colors()).fill, colors().brandHovered);
    EXPECT_EQ(resolveAvatarLook(primary, press, colors()).fill, colors().brandPressed);

    AvatarLookParams image{AvatarStyle::image, AvatarSize::medium, false, false, true};
    EXPECT_DOUBLE_EQ(resolveAvatarLook(image, hover, colors()).darken, 0.3);
    EXPECT_DOUBLE_EQ(resolveAvatarLook(image, press, colors()).darken, 0.5);

    // Focus: a 2-pixel ring in `focus`, whatever hasBorder says.
    for (bool border : {false, true}) {
        primary.hasBorder = border;
        const auto look = resolveAvatarLook(primary, focus, colors());
        EXPECT_TRUE(look.solidRing);
        EXPECT_EQ(look.ringWidth, 2);
        EXPECT_EQ(look.ringColor, colors().focus);
    }

    // Large with dashes: the filled circle is 60 across inside the 64-pixel outline.
    AvatarLookParams dotted{AvatarStyle::standard, AvatarSize::large, false, true, false};
    EXPECT_EQ(resolveAvatarLook(dotted, rest, colors()).circleDiameter, 60);
    EXPECT_TRUE(resolveAvatarLook(dotted, rest, colors()).dottedRing);

    // Clickable transparent with dashes: none while resting, dashes and focus ring when focused.
    AvatarLookParams transparent{AvatarStyle::transparent, AvatarSize::medium, false, true, true};
    EXPECT_FALSE(resolveAvatarLook(transparent, rest, colors()).dottedRing);
    EXPECT_EQ(resolveAvatarLook(transparent, rest, colors()).circleDiameter, 32);
    const auto focused = resolveAvatarLook(transparent, focus, colors());
    EXPECT_TRUE(focused.dottedRing);
    EXPECT_EQ(focused.ringColor, colors().focus);
    // Plain transparent with dashes: drawn in the transparent fill, so only the smaller circle shows.
    transparent.clickable = false;
    const auto plain = resolveAvatarLook(transparent, rest, colors());
    EXPECT_TRUE(plain.dottedRing);
    EXPECT_EQ(plain.ringColor, colors().transparent);
    EXPECT_EQ(plain.circleDiameter, 28);
}

TEST(Avatar, BarLeadingPartAndSpacing)
{
    MovraAvatarBarOptions onlySecond;
    onlySecond.title = QStringLiteral("Bello");
    onlySecond.secondAvatar = MovraCircularAvatar::empty();
    MovraAvatarBar a(onlySecond);
    EXPECT_EQ(a.leading(), nullptr);
    EXPECT_EQ(a.leadingSpacing(), 8);

    MovraAvatarBarOptions none;
    none.title = QStringLiteral("Bello");
    MovraAvatarBar b(none);
    EXPECT_EQ(b.leadingSpacing(), 0);

    MovraAvatarBarOptions both = none;
    both.avatar = MovraCircularAvatar::initials(QStringLiteral("A"), QStringLiteral("B"));
    both.secondAvatar = MovraCircularAvatar::icon(glyphs::speciesFallback);
    MovraAvatarBar c(both);
    EXPECT_NE(qobject_cast<MovraDoubleAvatar*>(c.leading()), nullptr);
}

// In a disabled field (a locked customer and animal) the avatars still stand out from the
// field's fill: in the dark theme that fill is the neutral avatar's own colour.
TEST(Avatar, StaysInSightInADisabledField)
{
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        const MovraColor c = MovraColor::quarro(brightness);
        for (const bool enabled : {true, false}) {
            QWidget window;
            ToolkitTheme theme;
            theme.brightness = brightness;
            theme.extensions.emplace_back(MovraThemeData::quarro(brightness));
            setWidgetTheme(&window, std::make_shared<const ToolkitTheme>(theme));
            auto* l = new QVBoxLayout(&window);
            MovraCircularAvatar* avatar = nullptr;
            MovraFormFieldConfig config;
            config.label = QStringLiteral("Client and animal");
            config.enabled = enabled;
            auto* field = new MovraFormField(
                [&avatar](MovraFormField*) {
                    avatar = MovraCircularAvatar::empty();
                    return avatar;
                },
                {}, config);
            l->addWidget(field);
            window.resize(300, 100);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            const char* name = brightness == Brightness::dark ? "dark" : "light";
            const QRgb fieldFill = enabled ? c.surface : c.disabled;
            const QImage shot = field->box()->grab().toImage();
            const QPoint centre = avatar->mapTo(field->box(), avatar->rect().center());
            EXPECT_NE(shot.pixel(centre), fieldFill) << name << (enabled ? " enabled" : " disabled");
            // Where the fill does not clash, the avatar keeps its own colour.
            if (c.neutral != fieldFill) {
                EXPECT_EQ(avatar->look().fill, c.neutral) << name << (enabled ? " enabled" : " disabled");
            }
        }
    }
}

TEST(NetworkImages, OnlyHttpsOrAllowedLoopback)
{
    NetworkImageCache cache;
    EXPECT_TRUE(cache.isAllowed(QUrl(QStringLiteral("https://example.org/a.png"))));
    EXPECT_FALSE(cache.isAllowed(QUrl(QStringLiteral("http://example.org/a.png"))));
    EXPECT_FALSE(cache.isAllowed(QUrl(QStringLiteral("http://127.0.0.1/a.png"))));
    EXPECT_FALSE(cache.isAllowed(QUrl(QStringLiteral("file:///etc/passwd"))));
    cache.setAllowLoopbackHttp(true);
    EXPECT_TRUE(cache.isAllowed(QUrl(QStringLiteral("http://127.0.0.1:8080/a.png"))));
    EXPECT_FALSE(cache.isAllowed(QUrl(QStringLiteral("http://10.0.0.1/a.png"))));
    bool called = false;
    cache.load(QStringLiteral("ftp://x/a.png"), &cache, [&](const QImage& image) {
        called = true;
        EXPECT_TRUE(image.isNull());
    });
    EXPECT_TRUE(called);
}

TEST(Tile, BorderByFirstMatchingState)
{
    struct Case
    {
        TileStates states;
        QRgb color;
        double width;
        int padding;
    } cases[] = {
        {{}, colors().divider, 1, 1},
        {{true}, colors().primaryHovered, 1, 1},
        {{true, false, false, true}, colors().primary, 1, 1},
        {{true, false, true, true}, colors().focus, 2, 0},
    };
    for (const Case& c : cases) {
        const TileBorder b = resolveTileBorder(c.states, colors());
        EXPECT_EQ(b.color, c.color);
        EXPECT_EQ(b.width, c.width);
        EXPECT_EQ(b.padding, c.padding);
    }
}

// Shows a widget in a themed window of the given width and lays it out.
struct Window
{
    QWidget window;
    explicit Window(QWidget* content, int width = 1440)
    {
        setWidgetTheme(&window, std::make_shared<const ToolkitTheme>(
                                    ToolkitTheme{Brightness::light, {}, {MovraThemeData::quarro(Brightness::light)}}));
        auto* l = new QVBoxLayout(&window);
        l->addWidget(content);
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(width, 800);
        window.show();
        QApplication::processEvents();
    }
};

bool geometryIsSane(const QWidget* root)
{
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        const QRect g = w->geometry();
        if (g.width() < 0 || g.height() < 0 || g.width() > 100000 || g.height() > 100000) {
            return false;
        }
    }
    return true;
}

// An owner's initials under the animal's avatar read whole: both letters are drawn in the part of
// the circle the animal's avatar leaves in sight, and nothing of them under the animal's avatar.
TEST(Avatar, InitialsUnderAnOverlappingAvatarStayInSight)
{
    auto* initials = MovraCircularAvatar::initials(QStringLiteral("Anna"), QStringLiteral("Schmidt"));
    auto* animal = MovraCircularAvatar::icon(glyphs::speciesFallback);
    auto* pair = new MovraDoubleAvatar(initials, animal, MovraDoubleAvatarType::standard);
    Window w(pair);
    const QRectF text = pair->firstTextRect();
    ASSERT_FALSE(text.isEmpty());
    const double visible = MovraDoubleAvatar::offsetFor(MovraDoubleAvatarType::standard) - 2;
    EXPECT_GE(text.left(), 2.0);
    EXPECT_LE(text.right(), visible - 2.0 + 0.01);
    EXPECT_GT(text.width(), 0.6 * initials->content()->width()); // smaller, still readable

    // Drawn: the letters' white lies in the part of the first circle left in sight.
    const QImage image = pair->grab().toImage();
    const int top = (pair->height() - initials->height()) / 2;
    int whiteInSight = 0;
    for (int y = top; y < top + initials->height(); ++y) {
        for (int x = 0; x < int(visible); ++x) {
            const QColor c = image.pixelColor(QPoint(x, y) * image.devicePixelRatio());
            whiteInSight += c.alpha() > 200 && c.lightness() > 230 ? 1 : 0;
        }
    }
    EXPECT_GT(whiteInSight, 10);

    // A first element that is no text avatar keeps its own look.
    MovraDoubleAvatar icons(MovraCircularAvatar::icon(glyphs::speciesFallback),
                            MovraCircularAvatar::icon(glyphs::speciesFallback), MovraDoubleAvatarType::standard);
    EXPECT_TRUE(icons.firstTextRect().isEmpty());
    MovraDoubleAvatar process(MovraCircularAvatar::text(QStringLiteral("3")),
                              MovraCircularAvatar::text(QStringLiteral("4")), MovraDoubleAvatarType::process);
    EXPECT_TRUE(process.firstTextRect().isEmpty());
}

TEST(Gauge, ZeroWidthRangeDrawsAFiniteMarker)
{
    auto* gauge = MovraGauge::normal(5, 5, 5);
    Window w(gauge, 400);
    ASSERT_TRUE(gauge->markerTip().has_value());
    EXPECT_TRUE(std::isfinite(gauge->markerTip()->x()));
    EXPECT_EQ(gauge->markerColor(), MovraThemeData::quarro(Brightness::light).color.systemSuccess.value());
    EXPECT_FALSE(gauge->grab().isNull());
    // At 25 %: a quarter of the usable width from the marker's half-width inset.
    auto* g2 = MovraGauge::small(4, 4, 8);
    Window w2(g2, 400);
    const double usable = g2->width() - g2->metrics().markerWidth;
    EXPECT_NEAR(g2->markerTip()->x(), g2->metrics().markerWidth / 2 + usable * 0.25, 0.01);
}

TableEntry labRow(const QString& name, double value, double min, double max,
                  const QString& unit = QStringLiteral("g/l"), std::optional<QString> flag = std::nullopt)
{
    const Range r{min, max, std::nullopt};
    const Value v{value, std::nullopt, unit, flag};
    return {{TableField::parameter(name, QStringLiteral("AB")), TableField::value(r, v), TableField::range(r),
             TableField::rangeGauge(r, v)}};
}

// The column headings stay on every display size, and a heading nothing can be done with is drawn
// without the outline of a field.
TEST(LabTable, FixedTableShowsItsHeaderRowOnEveryDisplaySizeWithoutOutlines)
{
    const TableEntry header{
        {TableField::header(QStringLiteral("Parameter")), TableField::header(QStringLiteral("Value"))}};
    for (int width : {1440, 1024, 600}) {
        auto* table = new KivoTable({TableGroup{QStringLiteral("Blood"), {labRow(QStringLiteral("ALT"), 5, 4, 8)}}},
                                    header, {}, TableInformation{QStringLiteral("Lab"), {}, {}, {}});
        Window w(table, width);
        ASSERT_NE(table->header()->headerRow(), nullptr) << width;
        EXPECT_EQ(table->body()->rowCount(), 1);
        EXPECT_TRUE(geometryIsSane(table));
        const auto tiles = table->header()->headerRow()->findChildren<MovraTileBuilder*>();
        ASSERT_FALSE(tiles.isEmpty());
        for (const MovraTileBuilder* tile : tiles) {
            EXPECT_FALSE(tile->paintsBorder()) << width;
        }
    }
}

TEST(LabTable, RowSpansAndWrapping)
{
    ConfigurationBuilder builder = [](int rowIndex, std::optional<bool>) -> std::optional<TableFieldConfiguration> {
        if (rowIndex == 0) {
            return TableFieldConfiguration{12, 4, 4};
        }
        if (rowIndex == 2) {
            return TableFieldConfiguration{0, std::nullopt, std::nullopt};
        }
        return std::nullopt;
    };
    auto* row = new KivoTableRow(labRow(QStringLiteral("ALT"), 5, 4, 8), nullptr, builder, {}, std::nullopt);
    Window w(row, 600);
    // Small: the fixed cell spans 12, so the strip wraps below it.
    EXPECT_GE(row->strip()->parentWidget()->y(), row->fixedCell()->height());
    // The range cell (position 2) is hidden by the builder on small displays.
    EXPECT_TRUE(row->stripCells()[1]->isHidden());
    EXPECT_FALSE(row->stripCells()[0]->isHidden());
}

TEST(LabTable, NarrowTableKeepsHeaderWordsRangesAndValuesOnOneLineAndItsColumnsAligned)
{
    // The spans a case's lab results use; the table gets the width it has beside the case's sidebar.
    ConfigurationBuilder builder = [](int rowIndex, std::optional<bool>) -> std::optional<TableFieldConfiguration> {
        switch (rowIndex) {
        case 0: return TableFieldConfiguration{12, 12, 5};
        case 1:
        case 2: return TableFieldConfiguration{4, 4, 2};
        case 3: return TableFieldConfiguration{4, 4, 3};
        default: return TableFieldConfiguration{0, std::nullopt, std::nullopt};
        }
    };
    const TableEntry header{{TableField::header(QStringLiteral("Parameter")),
                             TableField::header(QStringLiteral("Ergebnis")),
                             TableField::header(QStringLiteral("Referenzbereich")), TableField::header(QString())}};
    auto* table = new KivoTable({TableGroup{QStringLiteral("Clinical Chemistry"),
                                            {labRow(QStringLiteral("Individual Slide: NH3"), 142, 0, 98,
                                                    QStringLiteral("µmol/l"), QStringLiteral("H")),
                                             labRow(QStringLiteral("CREA"), 120, 44, 133, QStringLiteral("µmol/l"))}}},
                                header, builder, TableInformation{QStringLiteral("Lab"), {}, {}, {}});
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    table->setFixedWidth(430);
    row->addWidget(table);
    row->addStretch(1);
    Window w(holder, 1440);
    KivoTableRow* headerRow = table->header()->headerRow();
    ASSERT_NE(headerRow, nullptr);
    for (const MovraText* text : headerRow->findChildren<MovraText*>()) {
        EXPECT_EQ(text->lineCount(), 1) << text->text().toStdString();
    }
    ASSERT_EQ(table->body()->rowCount(), 2);
    for (int i = 0; i < 2; ++i) {
        KivoTableRow* line = table->body()->rowAt(i);
        const auto* range = qobject_cast<MovraText*>(line->stripCells().value(1));
        ASSERT_NE(range, nullptr);
        EXPECT_EQ(range->lineCount(), 1) << range->text().toStdString();
        EXPECT_FALSE(range->isElided());
        // A value and its unit read as one: never the number above and "µmol/l" below.
        const auto* value = line->stripCells().value(0)->findChild<MovraTextWithTrailing*>();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->lineCount(), 1) << value->text().toStdString();
        for (int column = 0; column < 3; ++column) {
            EXPECT_EQ(line->stripCells()[column]->x(), headerRow->stripCells()[column]->x()) << column;
            EXPECT_EQ(line->stripCells()[column]->width(), headerRow->stripCells()[column]->width()) << column;
        }
        // Nothing scrolls this table: its row still ends within its width.
        const QWidget* last = line->stripCells()[2];
        EXPECT_LE(last->mapTo(table, QPoint(last->width(), 0)).x(), table->width());
    }
}

QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// How many pictures of `groups` keep their bytes, in table order.
QList<bool> picturesKept(const QList<TableGroup>& groups)
{
    QList<bool> kept;
    for (const TableGroup& group : groups) {
        for (const TableEntry& entry : group.entries) {
            for (const TableField& field : entry.fields) {
                if (field.type() == TableFieldType::image) {
                    kept << field.imageBytes().has_value();
                }
            }
        }
    }
    return kept;
}

TEST(LabTable, PicturesBeyondATablesBudgetShowAsNone)
{
    const QByteArray small = pngOf(8, 8);
    const QByteArray large = pngOf(2048, 2048); // 4 Mpx: as large as one result picture may be
    const auto table = [](const QList<QByteArray>& pictures) {
        TableGroup group;
        for (const QByteArray& bytes : pictures) {
            group.entries << TableEntry{{TableField::parameter(QStringLiteral("Smear")), TableField::image(bytes)}};
        }
        return QList<TableGroup>{group};
    };
    const auto firstKept = [](int kept, int total) {
        QList<bool> out;
        for (int i = 0; i < total; ++i) {
            out << (i < kept);
        }
        return out;
    };
    const TablePictureBudget budget;
    EXPECT_EQ(picturesKept(withinPictureBudget(table(QList<QByteArray>(30, small)))), firstKept(24, 30)) << "by count";
    EXPECT_EQ(picturesKept(withinPictureBudget(table(QList<QByteArray>(5, large)))), firstKept(4, 5)) << "by pixels";
    // Once the budget is spent (or a picture cannot be measured), nothing after it is decoded.
    EXPECT_EQ(picturesKept(withinPictureBudget(table({large, large, large, large, large, small}))), firstKept(4, 6));
    EXPECT_EQ(picturesKept(withinPictureBudget(table({small, QByteArray("not a picture"), small}))), firstKept(1, 3));
    EXPECT_EQ(picturesKept(withinPictureBudget(table(QList<QByteArray>(24, small)), budget)), firstKept(24, 24));

    // The table itself applies it: of 30 pictures, 24 appear.
    auto* shown = new KivoTable(table(QList<QByteArray>(30, small)), TableEntry{}, {}, std::nullopt);
    Window w(shown, 1440);
    const auto pictures = [&] {
        int count = 0;
        for (const QLabel* label : shown->findChildren<QLabel*>()) {
            count += label->pixmap().isNull() ? 0 : 1;
        }
        return count;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictures() == 24; }, 20000)) << pictures();
    QApplication::processEvents();
    EXPECT_EQ(pictures(), 24);
}

// A result picture is decoded on a worker: while every worker is busy the cell shows no picture
// and the interface goes on; once decoded, the picture appears at its size and the row grows.
TEST(LabTable, APictureIsDecodedOffTheInterfaceThread)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    QSemaphore release;
    struct Restore
    {
        QThreadPool* pool;
        int threads;
        QSemaphore& release;
        ~Restore()
        {
            release.release();
            pool->waitForDone();
            pool->setMaxThreadCount(threads);
        }
    } restore{pool, threads, release};
    pool->setMaxThreadCount(1);
    pool->start([&release] { release.acquire(); });

    const TableEntry entry{{TableField::parameter(QStringLiteral("Smear")), TableField::image(pngOf(40, 120))}};
    auto* table = new KivoTable({TableGroup{std::nullopt, {entry}}}, TableEntry{}, {}, std::nullopt);
    Window w(table, 1440);
    const auto picture = [&]() -> QLabel* {
        for (QLabel* label : table->findChildren<QLabel*>()) {
            if (!label->pixmap().isNull()) {
                return label;
            }
        }
        return nullptr;
    };
    QApplication::processEvents();
    EXPECT_EQ(picture(), nullptr) << "decoded on the interface thread";
    auto* row = table->findChild<KivoTableRow*>();
    ASSERT_NE(row, nullptr);
    const auto rowHeight = [row] { return row->heightForWidth(row->width()); };
    const int heightBefore = rowHeight();

    release.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picture() != nullptr; }, 20000)) << "the decoded picture";
    EXPECT_EQ(picture()->pixmap().size(), QSize(40, 120));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowHeight() >= heightBefore + 120; }, 20000))
        << "the row grows to the picture: " << heightBefore << " -> " << rowHeight();
    EXPECT_TRUE(geometryIsSane(table));
}

TEST(LabTable, DegenerateInputsRenderWithoutCrashing)
{
    // A text table without header cells, an entry without row fields, empty images and texts,
    // and a gauge whose bounds are equal.
    const TableEntry odd{{TableField::description({TableTextElement::line(QStringLiteral("line")),
                                                   TableTextElement::paragraph(QStringLiteral("para")),
                                                   TableTextElement::table({}, {{QStringLiteral("a")}, {}})}),
                          TableField::image(QByteArray("not an image"))}};
    const TableEntry flat{{TableField::parameter(QStringLiteral("K")),
                           TableField::rangeGauge({3.0, 3.0, std::nullopt}, {3.0, {}, {}, {}}),
                           TableField::image(std::nullopt), TableField::description({})}};
    auto* table = new KivoTable({TableGroup{std::nullopt, {odd, flat}}}, TableEntry{}, {}, std::nullopt);
    Window w(table, 1440);
    EXPECT_TRUE(geometryIsSane(table));
    EXPECT_FALSE(table->grab().isNull());

    // A paged table without value columns offers no paging and ignores swipes.
    auto* paged = new KivoScrollableTable({TableGroup{std::nullopt, {labRow(QStringLiteral("ALT"), 5, 4, 8)}}},
                                          TableEntry{{TableField::header(QStringLiteral("Parameter"))}}, {});
    Window w2(paged, 1440);
    EXPECT_EQ(paged->linkedController()->itemCount(), 0);
    EXPECT_TRUE(paged->nextColumnButton()->isHidden());
    paged->handleHorizontalSwipe(-1000);
    paged->handleHorizontalSwipe(1000);
    EXPECT_EQ(paged->selectedIndex(), 0);
    EXPECT_TRUE(geometryIsSane(paged));

    auto* none = new KivoScrollableTable({}, TableEntry{}, {});
    Window w3(none, 600);
    EXPECT_TRUE(geometryIsSane(none));
}

TEST(LabTable, PagedTableSelectsTappedColumnAndScrollsEveryRow)
{
    TableEntry header{{TableField::header(QStringLiteral("Parameter"))}};
    TableEntry row{{TableField::parameter(QStringLiteral("ALT"))}};
    for (int i = 0; i < 6; ++i) {
        header.fields << TableField::header(QStringLiteral("0%1.03.2026").arg(i + 1));
        row.fields << TableField::scrollableValue({4.0 + i, {}, QStringLiteral("g/l"), {}}, {4.0, 8.0, {}});
    }
    ConfigurationBuilder builder = [](int rowIndex,
                                      std::optional<bool> selected) -> std::optional<TableFieldConfiguration> {
        if (rowIndex == 0) {
            return TableFieldConfiguration{4, 3, 3};
        }
        return selected.value_or(false) ? TableFieldConfiguration{4, 3, 3} : TableFieldConfiguration{2, 2, 2};
    };
    auto* table = new KivoScrollableTable({TableGroup{std::nullopt, {row, row}}}, header, builder);
    table->linkedController()->setAnimationsEnabled(false);
    Window w(table, 1024);
    EXPECT_EQ(table->linkedController()->itemCount(), 6);
    // The header row shows on a medium display too.
    ASSERT_NE(table->header()->headerRow(), nullptr);
    const double extent = table->linkedController()->itemExtent();
    EXPECT_GT(extent, 0);
    // Tapping the header cell of the fourth value column selects it.
    auto* headerCell = table->header()->headerRow()->stripCells()[3];
    QTest::mouseClick(headerCell, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_EQ(table->selectedIndex(), 3);
    EXPECT_DOUBLE_EQ(table->headerController()->offset(), 3 * extent);
    for (const auto& list : table->rowScrollControllers()) {
        for (const RowScrollController* c : list) {
            EXPECT_DOUBLE_EQ(c->offset(), 3 * extent);
        }
    }
    EXPECT_EQ(table->body()->rowAt(0)->strip()->x(), -qRound(3 * extent));
    table->handleHorizontalSwipe(301);
    EXPECT_EQ(table->selectedIndex(), 2);
    // A quick drag to the left over a row pages forward.
    QWidget* firstRow = table->body()->rowAt(0);
    const QPoint start = firstRow->mapTo(&w.window, QPoint(firstRow->width() / 2, firstRow->height() / 2));
    QTest::mousePress(w.window.windowHandle(), Qt::LeftButton, {}, start);
    QTest::mouseMove(w.window.windowHandle(), start - QPoint(200, 0), 20);
    QTest::mouseMove(w.window.windowHandle(), start - QPoint(400, 0), 20);
    QTest::mouseRelease(w.window.windowHandle(), Qt::LeftButton, {}, start - QPoint(400, 0), 5);
    EXPECT_EQ(table->selectedIndex(), 3);
    table->handleHorizontalSwipe(-300);
    EXPECT_EQ(table->selectedIndex(), 3);
}

// A patient's history at 1280 pixels: the value columns of one grid column each are narrower than
// a date. Each column takes the width its date needs, so no date breaks inside; and paging still
// brings the chosen column to the strip's left edge.
TEST(LabTable, PagedTableGivesEveryDateColumnTheWidthOfItsDate)
{
    const QStringList dates{QStringLiteral("05.03.2026 16:30"), QStringLiteral("05.02.2026 08:00"),
                            QStringLiteral("10.01.2026 09:20"), QStringLiteral("03.12.2025 11:45")};
    TableEntry header{{TableField::header(QStringLiteral("Parameter"))}};
    TableEntry row{{TableField::parameter(QStringLiteral("CREA"), QStringLiteral("CREA"))}};
    for (const QString& date : dates) {
        header.fields << TableField::header(date);
        row.fields << TableField::scrollableValue({120, {}, QStringLiteral("µmol/l"), {}}, {44, 133, {}});
    }
    ConfigurationBuilder builder = [](int rowIndex,
                                      std::optional<bool> selected) -> std::optional<TableFieldConfiguration> {
        if (rowIndex == 0) {
            return TableFieldConfiguration{12, 12, 3};
        }
        return selected.value_or(false) ? TableFieldConfiguration{6, 6, 4} : TableFieldConfiguration{3, 3, 1};
    };
    auto* table = new KivoScrollableTable({TableGroup{std::nullopt, {row}}}, header, builder);
    table->linkedController()->setAnimationsEnabled(false);
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    table->setFixedWidth(820);
    line->addWidget(table);
    line->addStretch(1);
    Window w(holder, 1300);
    KivoTableRow* headerRow = table->header()->headerRow();
    ASSERT_NE(headerRow, nullptr);
    ASSERT_EQ(headerRow->stripCells().size(), dates.size());
    for (int column = 1; column < dates.size(); ++column) {
        const QWidget* tile = headerRow->stripCells()[column];
        const auto* text = tile->findChild<MovraText*>();
        ASSERT_NE(text, nullptr);
        const QFontMetrics metrics(
            MovraTextDef::make(QString(), TextLevel::labelMedium).coloredStyle(movraOf(text)).font());
        // The date and the time each stand whole on a line of their own at most.
        EXPECT_GE(text->width(), metrics.horizontalAdvance(dates[column].section(QLatin1Char(' '), 0, 0))) << column;
        EXPECT_LE(text->lineCount(), 2) << column;
        EXPECT_EQ(table->body()->rowAt(0)->stripCells()[column]->width(), tile->width()) << column;
    }
    const double extent = table->linkedController()->itemExtent();
    EXPECT_EQ(qRound(extent), headerRow->stripCells()[2]->x() - headerRow->stripCells()[1]->x());
    table->linkedController()->animateToIndex(2);
    QApplication::processEvents();
    EXPECT_EQ(headerRow->strip()->x() + headerRow->stripCells()[2]->x(), 0);
    EXPECT_EQ(table->body()->rowAt(0)->strip()->x() + table->body()->rowAt(0)->stripCells()[2]->x(), 0);
}

TEST(LabTable, LongTablesBuildOnlyTheRowsInView)
{
    TableGroup group{QStringLiteral("Blood"), {}};
    for (int i = 0; i < 500; ++i) {
        group.entries << labRow(QStringLiteral("P%1").arg(i), i % 10, 4, 8);
    }
    auto* table = new KivoTable({group}, TableEntry{}, {}, std::nullopt);
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setWidget(table);
    Window w(area, 1440);
    QApplication::processEvents();
    KivoTableBody* body = table->body();
    EXPECT_EQ(body->rowCount(), 500);
    const auto built = body->rows().size();
    EXPECT_GT(built, 5);
    EXPECT_LT(built, 100);
    // The body is as high as all its rows, so the page scrolls over the whole table.
    EXPECT_GT(body->height(), 500 * 20);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_GT(body->rows().size(), built);
    EXPECT_EQ(body->rowAt(499)->isVisible(), true);
    EXPECT_EQ(body->rowAt(500), nullptr);
}

// A long table counts its rows not built yet at an estimate and measures only the rows and titles
// it has: wherever the page is scrolled to, and at another width, the height it reports is the
// height its rows are laid out in, and its rows lie one below the other without a gap or overlap.
TEST(LabTable, ALongTableReportsTheHeightItsRowsAreLaidOutIn)
{
    QList<TableGroup> groups;
    for (int g = 0; g < 8; ++g) {
        TableGroup group{QStringLiteral("Group %1").arg(g), {}};
        for (int i = 0; i < 60; ++i) {
            // Some names wrap in a narrow table: the built rows are not all one line high.
            const QString name = i % 7 == 0 ? QStringLiteral("Alkaline phosphatase of the serum %1").arg(i)
                                            : QStringLiteral("P%1").arg(i);
            group.entries << labRow(name, i % 10, 4, 8);
        }
        groups << group;
    }
    auto* table = new KivoTable(groups, TableEntry{}, {}, std::nullopt);
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setWidget(table);
    Window w(area, 1440);
    KivoTableBody* body = table->body();
    const auto settle = [] {
        for (int turn = 0; turn < 5; ++turn) {
            QApplication::processEvents();
        }
    };
    const auto check = [&](const char* where) {
        settle();
        EXPECT_EQ(body->heightForWidth(body->width()), body->height()) << where;
        EXPECT_EQ(body->sizeHint().height(), body->height()) << where;
        const QList<KivoTableRow*> rows = body->rows();
        ASSERT_FALSE(rows.isEmpty()) << where;
        for (qsizetype i = 1; i < rows.size(); ++i) {
            EXPECT_GE(rows[i]->y(), rows[i - 1]->geometry().bottom()) << where << " row " << i;
        }
        EXPECT_LE(rows.last()->geometry().bottom(), body->height()) << where;
    };
    check("at the top");
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 2);
    check("in the middle");
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    check("at the end");
    w.window.resize(700, 800);
    check("narrower");
    area->verticalScrollBar()->setValue(0);
    check("back at the top");
}

// Counts the paint events every widget receives.
class PaintCounter : public QObject
{
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    QHash<QObject*, int> paints;
    long events = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        ++events;
        if (event->type() == QEvent::Paint) {
            ++paints[watched];
        }
        return false;
    }
};

TEST(LabTable, LongTablePaintsItsRowsOnceWhenShown)
{
    TableGroup group{QStringLiteral("Blood"), {}};
    for (int i = 0; i < 500; ++i) {
        group.entries << labRow(QStringLiteral("P%1").arg(i), i % 10, 4, 8);
    }
    QWidget window;
    setWidgetTheme(&window, std::make_shared<const ToolkitTheme>(
                                ToolkitTheme{Brightness::light, {}, {MovraThemeData::quarro(Brightness::light)}}));
    window.resize(1440, 800);
    auto* layout = new QVBoxLayout(&window);
    auto* table = new KivoTable({group}, TableEntry{}, {}, std::nullopt);
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setWidget(table);
    layout->addWidget(area);
    PaintCounter counter;
    window.show();
    // Until a whole turn of the event loop delivers nothing: the frame on screen is then final.
    for (int turn = 0; turn < 100; ++turn) {
        const long before = counter.events;
        QApplication::processEvents();
        if (counter.events == before) {
            break;
        }
    }
    const QList<KivoTableRow*> rows = table->body()->rows();
    ASSERT_GT(rows.size(), 5);
    int painted = 0;
    for (KivoTableRow* row : rows) {
        if (!row->visibleRegion().isEmpty()) {
            ++painted;
            // The rows that replace the estimated heights do not move the page after its first
            // frame, so nothing in view is painted twice.
            EXPECT_EQ(counter.paints.value(row), 1) << "row at " << row->y();
        }
    }
    EXPECT_GT(painted, 5);
    EXPECT_EQ(counter.paints.value(table->body()), 1);
}

TEST(Indicators, LoadingFractionAndAnimationFrames)
{
    EXPECT_DOUBLE_EQ(MovraLoadingIndicator::targetFraction(3, 6), 0.5);
    EXPECT_DOUBLE_EQ(MovraLoadingIndicator::targetFraction(4, 6), 4.0 / 6);
    EXPECT_DOUBLE_EQ(MovraLoadingIndicator::targetFraction(1, 0), 1.0);
    EXPECT_DOUBLE_EQ(MovraLoadingIndicator::targetFraction(-2, 6), 0.0);

    auto* progress = new MovraProgressIndicator(true, std::nullopt, QStringLiteral("Saving"));
    Window w(progress, 400);
    EXPECT_EQ(progress->resolvedAnimationName(), QStringLiteral("quarroLight"));
    ASSERT_TRUE(progress->hasAnimation());
    const QImage frame = progress->frameAt(500);
    ASSERT_EQ(frame.size(), QSize(76, 76));
    bool painted = false;
    for (int y = 0; y < frame.height() && !painted; ++y) {
        for (int x = 0; x < frame.width() && !painted; ++x) {
            painted = qAlpha(frame.pixel(x, y)) > 0;
        }
    }
    EXPECT_TRUE(painted);
}

TEST(Indicators, ProcessGroupHasFiveSlots)
{
    QList<MovraProcessAction> actions;
    for (int i = 0; i < 6; ++i) {
        actions << MovraProcessAction{glyphs::info, {}, false, MovraProcessStateType::success, i == 0};
    }
    auto* group = new MovraProcessGroup(
        actions, MovraButtonActionMore<MovraButtonAction>(glyphs::add, {}, MoreButtonType::tertiary));
    Window w(group, 600);
    ASSERT_EQ(group->slotBoxes().size(), 5);
    for (QWidget* slot : group->slotBoxes()) {
        EXPECT_EQ(slot->width(), 44);
    }
}

// However wide the row it is given, the bar keeps its parts at their own sizes, 6 pixels apart
// from the start of the row; the room left over stays after its last step.
TEST(Indicators, ProcessBarKeepsItsNaturalSizeInAWideRow)
{
    const MovraProcessAction step{glyphs::info, {}, false, MovraProcessStateType::success, false};
    for (const int width : {320, 500, 800, 1400}) {
        SCOPED_TRACE(width);
        auto* bar = new MovraProcessBar(
            {step}, {step, step}, step,
            MovraButtonActionMore<MovraButtonAction>(glyphs::add, {}, MoreButtonType::avatar), true);
        Window w(bar, width);
        const QList<QWidget*> parts = bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(parts.size(), 3);
        int x = 0;
        for (const QWidget* part : parts) {
            EXPECT_EQ(part->x(), x);
            EXPECT_EQ(part->width(), part->sizeHint().width());
            x += part->width() + 6;
        }
        EXPECT_EQ(parts[1]->width(), 232) << "the pill of the treatments";
    }
}

} // namespace

namespace {

// The spans the treatment's lab results use: parameter 5, result 2, range 2, gauge 3 (large).
std::optional<TableFieldConfiguration> treatmentSpans(int rowIndex, std::optional<bool>)
{
    switch (rowIndex) {
    case 0: return TableFieldConfiguration{12, 12, 5};
    case 1:
    case 2: return TableFieldConfiguration{4, 4, 2};
    case 3: return TableFieldConfiguration{4, 4, 3};
    default: return TableFieldConfiguration{0, std::nullopt, std::nullopt};
    }
}

QRect inTable(const QWidget* cell, const QWidget* table)
{
    return QRect(cell->mapTo(table, QPoint(0, 0)), cell->size());
}

} // namespace

TEST(LabTable, HeaderCellsLineUpWithTheirColumnsAndAWideTableUsesItsWidth)
{
    const TableEntry header{{TableField::header(QStringLiteral("Parameters")),
                             TableField::header(QStringLiteral("Result"), TableFieldConfiguration{0, 0, 2}),
                             TableField::header(QStringLiteral("Range")), TableField::header(QString())}};
    for (int width : {1440, 1600, 1920}) {
        auto* table = new KivoTable(
            {TableGroup{QStringLiteral("Blood"),
                        {labRow(QStringLiteral("ALT"), 0.5, 0, 98), labRow(QStringLiteral("AST"), 5, 4, 8)}}},
            header, treatmentSpans, std::nullopt);
        Window w(table, width);
        KivoTableRow* headerRow = table->header()->headerRow();
        ASSERT_TRUE(headerRow) << width;
        const QList<KivoTableRow*> rows = table->body()->rows();
        ASSERT_EQ(rows.size(), 2);
        for (KivoTableRow* row : rows) {
            EXPECT_EQ(inTable(headerRow->fixedCell(), table).left(), inTable(row->fixedCell(), table).left()) << width;
            EXPECT_EQ(headerRow->fixedCell()->width(), row->fixedCell()->width()) << width;
            for (int c = 0; c < 3; ++c) {
                const QRect h = inTable(headerRow->stripCells()[c], table);
                const QRect r = inTable(row->stripCells()[c], table);
                EXPECT_EQ(h.left(), r.left()) << width << " column " << c;
                EXPECT_EQ(h.width(), r.width()) << width << " column " << c;
            }
        }
        // The columns fill the table's width (less its padding of 16 on each side).
        const QRect last = inTable(rows[0]->stripCells()[2], table);
        EXPECT_NEAR(last.right() + 1, table->width() - 16, 2) << width;
        // "0.00  –  98" stands on one line.
        const QWidget* range = rows[0]->stripCells()[1];
        EXPECT_LE(range->height(), rows[1]->stripCells()[1]->height()) << width;
        EXPECT_LT(range->height(), 2 * QFontMetrics(range->font()).height()) << width;
        // A table given more height than it needs keeps its rows under the header: the extra
        // height stays below the table's content.
        EXPECT_LT(inTable(rows[0], table).top() - inTable(headerRow, table).bottom(), 80) << width;
    }
}

namespace {

// A result line as the treatment shows it: parameter, value, range, gauge, an image line without
// a picture and a remark with a paragraph and a small text table.
TableEntry treatmentLine(const QString& name, double value)
{
    const Range r{4.0, 8.0, std::nullopt};
    const Value v{value, std::nullopt, QStringLiteral("g/l"),
                  value > 8 ? std::optional(QStringLiteral("H")) : std::nullopt};
    const QString remark = QStringLiteral("Haemolytic sample, the value may read higher than it is. ").repeated(4);
    return {
        {TableField::parameter(name, QStringLiteral("AB")), TableField::value(r, v), TableField::range(r),
         TableField::rangeGauge(r, v), TableField::image(std::nullopt),
         TableField::description({TableTextElement::paragraph(remark),
                                  TableTextElement::table({QStringLiteral("Test"), QStringLiteral("Result")},
                                                          {{QStringLiteral("Smear"), QStringLiteral("normal")}})})}};
}

} // namespace

// A table nobody touches leaves the event loop at rest: laying its rows out must not post the
// request that lays them out again. The treatment's fixed table and a paged table, inside a
// scroll area as the pages hold them, on a large, a medium and a small display.
TEST(LabTable, AnUntouchedTableLeavesTheEventLoopAtRest)
{
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    const TableEntry header{{TableField::header(QStringLiteral("Parameters")),
                             TableField::header(QStringLiteral("Result"), TableFieldConfiguration{0, 0, 2}),
                             TableField::header(QStringLiteral("Range")), TableField::header(QString())}};
    TableEntry pagedHeader{{TableField::header(QStringLiteral("Parameter"))}};
    TableEntry pagedRow{{TableField::parameter(QStringLiteral("ALT"))}};
    for (int i = 0; i < 6; ++i) {
        pagedHeader.fields << TableField::header(QStringLiteral("0%1.03.2026").arg(i + 1));
        pagedRow.fields << TableField::scrollableValue({4.0 + i, {}, QStringLiteral("g/l"), {}}, {4.0, 8.0, {}});
    }
    ConfigurationBuilder pagedSpans = [](int rowIndex,
                                         std::optional<bool> selected) -> std::optional<TableFieldConfiguration> {
        if (rowIndex == 0) {
            return TableFieldConfiguration{4, 3, 3};
        }
        return selected.value_or(false) ? TableFieldConfiguration{4, 3, 3} : TableFieldConfiguration{2, 2, 2};
    };
    const std::function<QWidget*()> tables[] = {
        [&] {
            return new KivoTable(
                {TableGroup{QStringLiteral("Blood"),
                            {treatmentLine(QStringLiteral("ALT"), 5), treatmentLine(QStringLiteral("AST"), 9)}},
                 TableGroup{QStringLiteral("Urine"), {treatmentLine(QStringLiteral("pH"), 6)}}},
                header, treatmentSpans, TableInformation{QStringLiteral("Chemistry"), QStringLiteral("Box 1"), {}, {}});
        },
        [&] {
            return new KivoScrollableTable({TableGroup{std::nullopt, {pagedRow, pagedRow}}}, pagedHeader, pagedSpans);
        },
    };
    for (int kind = 0; kind < 2; ++kind) {
        for (int width : {1440, 1024, 700}) {
            SCOPED_TRACE(QStringLiteral("table %1 at %2").arg(kind).arg(width).toStdString());
            auto* area = new QScrollArea;
            area->setWidgetResizable(true);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            area->setWidget(tables[kind]());
            Window w(area, width);
            movra::testing::EventLoopActivity activity;
            const movra::testing::Settling settling = movra::testing::settleEventLoop(activity, 3000);
            EXPECT_TRUE(settling.settled) << "still busy after " << settling.milliseconds
                                          << " ms: " << activity.busiest().join(QStringLiteral("; ")).toStdString();
            EXPECT_EQ(settling.activeTurnsAfter, 0) << activity.busiest().join(QStringLiteral("; ")).toStdString();
        }
    }
}

namespace {

// Where a wrapping text of `width` pixels starts its lines after the first.
QList<int> lineStarts(const QString& text, qreal width)
{
    QTextLayout layout(text, QFont(QStringLiteral("Open Sans"), 12));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<int> starts;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (line.textStart() > 0) {
            starts << line.textStart();
        }
    }
    layout.endLayout();
    return starts;
}

} // namespace

// The headline's supplement breaks only after a separator: "Numéro de commande : 0A-32805" never
// starts on one line and ends on the next, and no line begins with the separator.
TEST(LabHeadline, SupplementBreaksOnlyBetweenItsPieces)
{
    const QString supplement =
        QStringLiteral(" | Lab box reception | Fuji FDC-NX 700 | Numéro de commande\u00A0: 0A-32805");
    const QString set = withWholePieces(supplement);
    // The same text to read: only the kind of blank and invisible joiners differ.
    EXPECT_EQ(QString(set).remove(QChar(0x2060)).replace(QChar(0x00A0), QLatin1Char(' ')),
              QString(supplement).replace(QChar(0x00A0), QLatin1Char(' ')));
    const QFontMetricsF fm(QFont(QStringLiteral("Open Sans"), 12));
    const qreal widestPiece = fm.horizontalAdvance(QStringLiteral("Numéro de commande : 0A-32805"));
    int broken = 0;
    for (qreal width = std::ceil(widestPiece) + 2; width < fm.horizontalAdvance(set); width += 7) {
        for (const int start : lineStarts(set, width)) {
            ++broken;
            EXPECT_TRUE(set.left(start).endsWith(QStringLiteral("| ")))
                << width << " breaks before: " << set.mid(start).toStdString();
        }
    }
    EXPECT_GT(broken, 0) << "the widths tried must make the supplement wrap";
}

// A row that grows while the page lays the table out again at the same width (its new height is
// applied by that resize before the row's own news reaches the table) still makes the table as
// high as its rows: the last row is never left cut off under what follows the table.
TEST(LabTable, ARowThatGrowsDuringAResizeStillGetsItsHeight)
{
    auto* table = new KivoTable(
        {TableGroup{QStringLiteral("Blood"),
                    {labRow(QStringLiteral("ALT"), 5, 4, 8), labRow(QStringLiteral("CREA"), 120, 44, 133)}}},
        TableEntry{}, {}, std::nullopt);
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(table);
    auto* below = new QWidget;
    below->setFixedHeight(100);
    column->addWidget(below);
    column->addStretch(1);
    Window w(holder, 900);
    KivoTableBody* body = table->body();
    KivoTableRow* first = body->rowAt(0);
    ASSERT_NE(first, nullptr);
    QApplication::processEvents();
    const int before = first->height();

    auto* label = qobject_cast<MovraTextWithTrailing*>(first->fixedCell());
    ASSERT_NE(label, nullptr);
    label->setText(QStringLiteral("Alanine aminotransferase, measured twice at the reception desk, "
                                  "once more before the animal went home and again the day after"));
    QEvent fontChange(QEvent::FontChange); // a parameter label keeps its height until then
    QCoreApplication::sendEvent(label, &fontChange);
    // The row learns its new height; before the table hears of it, the table is resized.
    QCoreApplication::sendPostedEvents(first, QEvent::LayoutRequest);
    body->resize(body->width(), body->height() + 1);
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
    below->setFixedHeight(101); // the page lays everything out again
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }

    ASSERT_GT(first->height(), before) << "the label must wrap onto more lines";
    ASSERT_EQ(body->rows().size(), 2);
    EXPECT_EQ(body->height(), body->heightForWidth(body->width()));
    EXPECT_LE(body->rows()[1]->geometry().bottom(), body->height() - 1);
    EXPECT_LE(table->mapTo(holder, QPoint(0, table->height())).y(), below->y());
}
