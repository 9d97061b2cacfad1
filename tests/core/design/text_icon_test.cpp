#include "core/design/brand/brand_assets.h"
#include "core/design/icons/movra_focus_indicator.h"
#include "core/design/icons/movra_icon.h"
#include "core/design/theme/kivo_theme.h"
#include "core/design/layout/layout_utilities.h"
#include "core/design/text/movra_text.h"
#include "core/design/text/paragraph_layout.h"
#include "core/design/text/shown_language.h"
#include "core/design/theme/design_resources.h"
#include "kivo_localization/l10n.h"
#include "core/design/theme/toolkit_theme.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolTip>
#include <QApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWindow>

#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

using namespace movra;

namespace {

std::shared_ptr<const ToolkitTheme> themeFor(Brightness b)
{
    return std::make_shared<const ToolkitTheme>(QuarroThemeData().forBrightness(b));
}

// Counts pixels close to a colour in a rendered widget.
int pixelsOf(QWidget& w, QRgb color)
{
    const QImage img = w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qAbs(qRed(p) - qRed(color)) < 8 && qAbs(qGreen(p) - qGreen(color)) < 8 &&
                qAbs(qBlue(p) - qBlue(color)) < 8) {
                ++n;
            }
        }
    }
    return n;
}

// A headline that reads its text from the catalogue and again for a new language, counting what
// it hears.
class Headline : public MovraText
{
public:
    explicit Headline(QWidget* parent)
        : MovraText(L10n::current().settings_page_sidebar_title(), TextLevel::bodyLarge, parent)
    {
    }
    int heard = 0;
    int readAgain = 0;

protected:
    void changeEvent(QEvent* event) override
    {
        MovraText::changeEvent(event);
        if (event->type() != QEvent::LanguageChange) {
            return;
        }
        ++heard;
        if (m_language.update()) {
            ++readAgain;
            setText(L10n::current().settings_page_sidebar_title());
        }
    }

private:
    ShownLanguage m_language;
};

// Counts the paints a widget gets.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

// A new language reaches every window at once, and each widget once, also when Qt has posted its
// own notice for its translations; a widget reads its texts again only for a language it does
// not show yet.
TEST(ShownLanguage, EachWidgetHearsOfANewLanguageOnceAndAtOnce)
{
    L10n::load(u"en");
    QWidget window;
    auto* headline = new Headline(&window);
    window.resize(300, 100);
    window.show();
    settle();
    ASSERT_EQ(headline->text(), QStringLiteral("Settings"));

    // As Qt posts it when its own translations change.
    QCoreApplication::postEvent(window.windowHandle(), new QEvent(QEvent::LanguageChange));
    L10n::load(u"de");
    announceLanguageChange();
    EXPECT_EQ(headline->text(), QStringLiteral("Einstellungen")) << "before the event loop turns";
    settle();
    EXPECT_EQ(headline->heard, 1);

    // Qt's notice of its own translations alone: nothing to read again.
    QCoreApplication::postEvent(window.windowHandle(), new QEvent(QEvent::LanguageChange));
    settle();
    EXPECT_EQ(headline->heard, 2);
    EXPECT_EQ(headline->readAgain, 1);
    L10n::load(u"en");
}

// What the caller changes after the announcement, in the same event (a section shown again with
// a longer text once its save is done), is laid out and painted in the one frame that shows the new
// language: no frame shows the new texts in the old layout, and no second frame follows.
TEST(ShownLanguage, WhatChangesRightAfterTheAnnouncementIsInTheSameFrameLaidOut)
{
    L10n::load(u"en");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* headline = new Headline(&window);
    layout->addWidget(headline);
    auto* section = new QWidget;
    auto* sectionLayout = new QVBoxLayout(section);
    auto* text = new MovraText(QStringLiteral("Short"), TextLevel::bodyLarge);
    sectionLayout->addWidget(text, 0, Qt::AlignLeft);
    layout->addWidget(section);
    layout->addStretch();
    window.resize(400, 200);
    window.show();
    settle();
    section->hide();
    settle();

    struct Frames : QObject
    {
        int frames = 0;
        QList<int> paintedWidths; // the text's width in each of its paints
        QWidget* text = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::UpdateRequest) {
                ++frames;
            } else if (event->type() == QEvent::Paint && watched == text) {
                paintedWidths.append(text->width());
            }
            return false;
        }
    } frames;
    frames.text = text;
    window.installEventFilter(&frames);
    text->installEventFilter(&frames);
    // Inside one posted event, as an answer of the backend is handled.
    QMetaObject::invokeMethod(
        &window,
        [&] {
            L10n::load(u"de");
            announceLanguageChange();
            text->setText(QStringLiteral("A much longer text than before"));
            section->show();
        },
        Qt::QueuedConnection);
    settle();
    EXPECT_EQ(headline->text(), QStringLiteral("Einstellungen"));
    EXPECT_EQ(frames.frames, 1);
    ASSERT_EQ(frames.paintedWidths.size(), 1);
    EXPECT_EQ(frames.paintedWidths.first(), text->sizeHint().width()) << "painted in its final layout";
    L10n::load(u"en");
}

// A part let go of is repainted over once, when it is hidden; its deletion later paints nothing
// more (Qt repaints where a deleted child lay, shown or not).
TEST(DiscardLater, TheDeletionLaterPaintsNothingMore)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QPointer<QWidget> part = new QWidget;
    part->setMinimumSize(200, 80);
    layout->addWidget(part);
    window.show();
    settle();
    PaintCounter counter(&window);
    layout->removeWidget(part);
    discardLater(part);
    QCoreApplication::processEvents();
    const int paintsWhenHidden = counter.paints;
    EXPECT_GE(paintsWhenHidden, 1);
    settle();
    EXPECT_TRUE(part.isNull());
    EXPECT_EQ(counter.paints, paintsWhenHidden);
}

// A tooltip shows backend text as it is: markup in a name is shown, not rendered (no picture is
// loaded from it), and a plain text stays untouched.
TEST(PlainToolTip, MarkupInATextIsShownNotRendered)
{
    for (const char* raw : {"<b>Bello</b>", "<img src=\"file:///etc/passwd\">Rex", "M\xc3\xbcller & S\xc3\xb6hne",
                            "a < b > c", "Bello"}) {
        const QString text = QString::fromUtf8(raw);
        const QString shown = plainToolTip(text);
        QTextDocument document;
        if (Qt::mightBeRichText(shown)) {
            document.setHtml(shown);
        } else {
            document.setPlainText(shown);
        }
        EXPECT_EQ(document.toPlainText(), text) << raw;
        EXPECT_FALSE(document.toHtml().contains(QStringLiteral("<img"))) << raw;
    }
    EXPECT_EQ(plainToolTip(QStringLiteral("Bello")), QStringLiteral("Bello"));
}

TEST(TextColors, RolesInBothBrightnesses)
{
    struct Row
    {
        std::optional<TextColor> color;
        QRgb light;
        QRgb dark;
    };
    const Row rows[] = {
        {TextColor::primary, 0xFF000000, 0xFFFFFFFF},      {TextColor::secondary, 0xFF666666, 0xFFAEAEAE},
        {TextColor::selectionOff, 0xFF474747, 0xFFAEAEAE}, {TextColor::placeholder, 0xFF767676, 0xFF9B9B9B},
        {TextColor::white, 0xFFFFFFFF, 0xFFFFFFFF},        {TextColor::error, 0xFFDC586E, 0xFFDC586E},
        {TextColor::custom, 0xFF000000, 0xFFFFFFFF},       {std::nullopt, 0xFF000000, 0xFFFFFFFF},
    };
    const MovraColor light = MovraColor::quarro(Brightness::light);
    const MovraColor dark = MovraColor::quarro(Brightness::dark);
    for (const Row& r : rows) {
        EXPECT_EQ(movraTextColor(r.color, std::nullopt, light), r.light);
        EXPECT_EQ(movraTextColor(r.color, std::nullopt, dark), r.dark);
    }
    EXPECT_EQ(movraTextColor(TextColor::custom, 0xFF123456, light), 0xFF123456u);
}

TEST(TextDefs, ConstructorsStylesAndCustomLevel)
{
    const MovraThemeData theme = MovraThemeData::quarro(Brightness::light);
    // A custom colour turns the text colour into `custom`.
    const MovraTextDef colored = MovraTextDef::bodyLarge("x", MovraTextOptions().withCustomColor(0xFF00FF00));
    EXPECT_EQ(colored.textColor, TextColor::custom);
    EXPECT_EQ(colored.coloredStyle(theme).color, 0xFF00FF00u);
    EXPECT_EQ(MovraTextDef::headlineLarge("x").coloredStyle(theme).size, 20);

    // The custom level uses its style unchanged; the custom colour is ignored.
    TextStyle red = theme.typography.bodySmall.withColor(0xFFFF0000);
    const MovraTextDef custom = MovraTextDef::forTextStyle("x", red, MovraTextOptions().withCustomColor(0xFF0000FF));
    EXPECT_EQ(custom.level, TextLevel::custom);
    EXPECT_EQ(custom.coloredStyle(theme), red);

    try {
        MovraTextDef::dynamic("x", TextColor::primary, TextLevel::custom);
        FAIL() << "expected an argument error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Use MovraText.forTextStyle for custom text styles");
    }
    const TextStyle link = MovraTextDef::dynamic("x", std::nullopt, TextLevel::hyperlink).coloredStyle(theme);
    EXPECT_TRUE(link.underline);
    EXPECT_EQ(link.size, 14);
    EXPECT_EQ(link.color, 0xFF000000u);
}

TEST(MovraTextWidget, WrappingLineLimitsAndEllipsis)
{
    QWidget root;
    setWidgetTheme(&root, themeFor(Brightness::light));
    root.show();
    const QString longText = QStringLiteral("The quick brown fox jumps over the lazy dog again and again and again");

    auto* noWrap = new MovraText(MovraTextDef::bodyLarge(longText, MovraTextOptions().withSoftWrap(false)), &root);
    noWrap->resize(120, noWrap->heightForWidth(120));
    EXPECT_EQ(noWrap->lineCount(), 1);
    EXPECT_TRUE(noWrap->isElided());

    auto* twoLines = new MovraText(MovraTextDef::bodyLarge(longText, MovraTextOptions().withMaxLines(2)), &root);
    twoLines->resize(120, twoLines->heightForWidth(120));
    EXPECT_EQ(twoLines->lineCount(), 2);
    EXPECT_TRUE(twoLines->isElided());
    auto* free = new MovraText(MovraTextDef::bodyLarge(longText), &root);
    free->resize(120, free->heightForWidth(120));
    EXPECT_GT(free->lineCount(), 2);
    EXPECT_FALSE(free->isElided());
    // A cut text shows whole in its tooltip; one shown whole needs none.
    for (QWidget* text :
         {static_cast<QWidget*>(noWrap), static_cast<QWidget*>(twoLines), static_cast<QWidget*>(free)}) {
        text->show();
    }
    EXPECT_EQ(noWrap->toolTip(), longText);
    EXPECT_EQ(twoLines->toolTip(), longText);
    EXPECT_TRUE(free->toolTip().isEmpty());
    twoLines->resize(2000, twoLines->heightForWidth(2000));
    EXPECT_FALSE(twoLines->isElided());
    EXPECT_TRUE(twoLines->toolTip().isEmpty());
    // Two 20-pixel line boxes: the second line starts exactly 20 pixels below the first.
    const int oneLine = MovraText(MovraTextDef::bodyLarge("x"), &root).heightForWidth(500);
    EXPECT_EQ(twoLines->heightForWidth(120) - oneLine, 20);
}

// A name of thousands of characters without a space: a text with a line limit stays within its
// lines at any width, may shrink to nothing, ends in an ellipsis and shows whole in its tooltip;
// a tooltip the owner set stays.
TEST(MovraTextWidget, HugeWordStaysWithinItsLinesAndShowsWholeInTheTooltip)
{
    QWidget root;
    setWidgetTheme(&root, themeFor(Brightness::light));
    root.show();
    const QString huge(5000, QLatin1Char('W'));
    const int oneLine = MovraText(MovraTextDef::bodyLarge("x"), &root).heightForWidth(500);
    for (int lines : {1, 2}) {
        QWidget* shown[] = {
            new MovraText(MovraTextDef::bodyLarge(huge, MovraTextOptions().withMaxLines(lines)), &root),
            new MovraTextWithTrailing(MovraTextDef::bodyLarge(huge), MovraTextDef::bodySmall("(Dog)"), std::nullopt,
                                      lines, &root),
        };
        for (QWidget* text : shown) {
            EXPECT_EQ(text->minimumSizeHint().width(), 0) << lines;
            for (int width : {1, 80, 300, 1200}) {
                EXPECT_LE(text->heightForWidth(width), oneLine + (lines - 1) * 20) << lines << " at " << width;
            }
            text->resize(300, text->heightForWidth(300));
            text->show();
            EXPECT_TRUE(text->toolTip().startsWith(huge)) << lines;
        }
        EXPECT_TRUE(static_cast<MovraText*>(shown[0])->isElided());
    }
    auto* owned = new MovraText(MovraTextDef::bodyLarge(huge, MovraTextOptions().withMaxLines(1)), &root);
    owned->setToolTip(QStringLiteral("Surname"));
    owned->resize(200, owned->heightForWidth(200));
    owned->show();
    EXPECT_EQ(owned->toolTip(), QStringLiteral("Surname"));
}

TEST(MovraTextWidget, ALineBreakInTheTextStartsANewLine)
{
    QWidget root;
    setWidgetTheme(&root, themeFor(Brightness::light));
    for (bool softWrap : {true, false}) {
        auto* text = new MovraText(MovraTextDef::bodyLarge(QStringLiteral("Connect with this:\n\nID: 42\nPassword: x"),
                                                           MovraTextOptions().withSoftWrap(softWrap)),
                                   &root);
        text->resize(600, text->heightForWidth(600));
        EXPECT_EQ(text->lineCount(), 4) << softWrap;
        EXPECT_EQ(text->heightForWidth(600),
                  MovraText(MovraTextDef::bodyLarge("x"), &root).heightForWidth(600) + 3 * 20);
    }
}

TEST(MovraTextWidget, DrawsInTheRoleOfItsContext)
{
    for (Brightness b : {Brightness::light, Brightness::dark}) {
        QWidget root;
        setWidgetTheme(&root, themeFor(b));
        root.setAutoFillBackground(false);
        auto* text = new MovraText(MovraTextDef::headlineLarge("Movra"), &root);
        text->resize(text->sizeHint());
        EXPECT_EQ(text->resolvedStyle().color, b == Brightness::light ? 0xFF000000u : 0xFFFFFFFFu);
        auto* error =
            new MovraText(MovraTextDef::headlineLarge("Error", MovraTextOptions().withColor(TextColor::error)), &root);
        error->resize(error->sizeHint());
        EXPECT_GT(pixelsOf(*error, 0xFFDC586E), 5);
    }
}

TEST(MovraTextWithTrailing, OneParagraphWithFourPixelGaps)
{
    QWidget root;
    setWidgetTheme(&root, themeFor(Brightness::light));
    const MovraTextDef lead = MovraTextDef::bodyLarge("Bello");
    const MovraTextDef trail = MovraTextDef::bodySmall("(Dog)");
    MovraText a(lead, &root);
    MovraText b(trail, &root);
    MovraTextWithTrailing both(lead, trail, std::nullopt, std::nullopt, &root);
    EXPECT_NEAR(both.sizeHint().width(), a.sizeHint().width() + 4 + b.sizeHint().width(), 2);

    MovraTextWithTrailing withTag(lead, trail, QStringLiteral("new"), 2, &root);
    withTag.resize(40, withTag.heightForWidth(40));
    EXPECT_EQ(withTag.lineCount(), 2); // wraps as one paragraph, cut after maxLines
}

// Heights are measured without breaking lines when a text plainly fits; at every width, also just
// around the one where the text starts to wrap, the height is that of the lines the text is
// painted in.
TEST(MovraTextWithTrailing, HeightsMatchThePaintedLinesAtEveryWidth)
{
    QWidget root;
    setWidgetTheme(&root, themeFor(Brightness::light));
    const int lineBox = 20;
    const int oneLine = MovraText(MovraTextDef::bodyLarge("x"), &root).heightForWidth(500);
    struct Case
    {
        const char* name;
        std::function<QWidget*()> make;
    };
    const QList<Case> cases{
        {"plain", [&] { return new MovraText(MovraTextDef::bodyLarge("Alkaline phosphatase total"), &root); }},
        {"trailing and tag",
         [&] {
             return new MovraTextWithTrailing(MovraTextDef::bodyLarge("Glucose 12.5"),
                                              MovraTextDef::bodySmall("mmol/l"), QStringLiteral(" GLU \u200B"),
                                              std::nullopt, &root);
         }},
        {"one word",
         [&] {
             return new MovraTextWithTrailing(MovraTextDef::headlineSmall("1234.56"), std::nullopt, std::nullopt,
                                              std::nullopt, &root);
         }},
    };
    for (const Case& c : cases) {
        QWidget* text = c.make();
        const int natural = text->sizeHint().width();
        for (int width = natural - 12; width <= natural + 12; ++width) {
            text->resize(width, 100);
            const int lines = qobject_cast<MovraText*>(text) ? static_cast<MovraText*>(text)->lineCount()
                                                             : static_cast<MovraTextWithTrailing*>(text)->lineCount();
            EXPECT_EQ(text->heightForWidth(width), oneLine + (lines - 1) * lineBox) << c.name << " at " << width;
        }
        text->resize(natural, 100);
        EXPECT_EQ(text->heightForWidth(natural), oneLine) << c.name << ": one line at its own width";
    }
}

TEST(ParagraphLayoutTest, TextsThatFitOnOneLineMeasureAsTheLineBreakerSetsThem)
{
    QWidget root;
    setWidgetTheme(&root, themeFor(Brightness::light));
    const TextStyle body = MovraText(MovraTextDef::bodyLarge("x"), &root).resolvedStyle();
    const TextStyle small = MovraText(MovraTextDef::bodySmall("x"), &root).resolvedStyle();
    using Span = ParagraphLayout::Span;
    struct Case
    {
        const char* name;
        QList<Span> spans;
        std::optional<int> maxLines;
    };
    const QList<Case> cases{
        {"plain", {Span{QStringLiteral("Alkaline phosphatase total"), body, std::nullopt, 0}}, std::nullopt},
        {"empty", {Span{QString(), body, std::nullopt, 0}}, std::nullopt},
        {"two lines given", {Span{QStringLiteral("Glucose\nmmol/l"), body, std::nullopt, 0}}, std::nullopt},
        {"spans with a gap and a line limit",
         {Span{QStringLiteral("Glucose 12.5"), body, std::nullopt, 0},
          Span{QStringLiteral("mmol/l"), small, std::nullopt, 4}},
         1},
    };
    for (const Case& c : cases) {
        const ParagraphLayout paragraph(c.spans, true, c.maxLines, Qt::AlignLeft);
        const std::optional<qreal> oneLine = paragraph.oneLineWidth();
        const int around = static_cast<int>(oneLine.value_or(40));
        for (int width = std::max(1, around - 6); width <= around + 6; ++width) {
            // Without the one-line width the text is always broken into lines.
            EXPECT_EQ(paragraph.size(width, oneLine), paragraph.size(width, std::nullopt)) << c.name << " at " << width;
            EXPECT_EQ(paragraph.size(width), paragraph.size(width, oneLine)) << c.name << " at " << width;
        }
    }
}

// A paragraph keeps its shaped text for every measure and paint: after it was measured on one
// line, at its natural width and broken into lines at other widths, it paints the very pixels a
// paragraph painting at once does, wrapped, cut by its line limit or aligned.
TEST(ParagraphLayoutTest, AMeasuredParagraphPaintsAsAFreshOne)
{
    QWidget root;
    setWidgetTheme(&root, themeFor(Brightness::light));
    const TextStyle body = MovraText(MovraTextDef::bodyLarge("x"), &root).resolvedStyle();
    const TextStyle small = MovraText(MovraTextDef::bodySmall("x"), &root).resolvedStyle();
    using Span = ParagraphLayout::Span;
    struct Case
    {
        const char* name;
        QList<Span> spans;
        std::optional<int> maxLines;
        Qt::Alignment alignment;
        int width;
    };
    const QList<Case> cases{
        {"one line",
         {Span{QStringLiteral("Alkaline phosphatase"), body, std::nullopt, 0}},
         std::nullopt,
         Qt::AlignLeft,
         300},
        {"wrapped and centred",
         {Span{QStringLiteral("Alkaline phosphatase total of the serum"), body, std::nullopt, 0}},
         std::nullopt,
         Qt::AlignHCenter,
         120},
        {"cut by its limit",
         {Span{QStringLiteral("Alkaline phosphatase total of the serum sample"), body, std::nullopt, 0}},
         2,
         Qt::AlignLeft,
         90},
        {"spans with a gap and a tag",
         {Span{QStringLiteral("Glucose 12.5"), body, std::nullopt, 0},
          Span{QStringLiteral("mmol/l"), small, std::nullopt, 4, true},
          Span{QStringLiteral(" GLU \u200B"), small, 0xFFE0E0E0u, 4}},
         std::nullopt,
         Qt::AlignLeft,
         110},
    };
    const auto painted = [](const ParagraphLayout& paragraph, int width) {
        QImage image(width, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        paragraph.paint(painter, QRectF(0, 0, width, 120));
        return image;
    };
    for (const Case& c : cases) {
        const ParagraphLayout fresh(c.spans, true, c.maxLines, c.alignment);
        const QImage expected = painted(fresh, c.width);
        QImage blank(expected.size(), expected.format());
        blank.fill(Qt::white);
        ASSERT_NE(expected, blank) << c.name;
        const ParagraphLayout measured(c.spans, true, c.maxLines, c.alignment);
        (void)measured.oneLineWidth();
        (void)measured.naturalWidth();
        for (int width : {40, c.width / 2, c.width * 3, c.width}) {
            (void)measured.size(width);
            (void)measured.isElided(width);
        }
        EXPECT_EQ(painted(measured, c.width), expected) << c.name;
        // Painted again, at another width and back.
        (void)painted(measured, c.width / 2 + 7);
        EXPECT_EQ(painted(measured, c.width), expected) << c.name << ", painted again";
    }
}

TEST(MovraIconWidget, SizesAndColours)
{
    for (Brightness b : {Brightness::light, Brightness::dark}) {
        QWidget root;
        setWidgetTheme(&root, themeFor(b));
        MovraIcon white(glyphs::add, IconColor::textWhite, IconSize::l, &root);
        EXPECT_EQ(white.size(), QSize(24, 24));
        EXPECT_EQ(white.resolvedColor(), 0xFFFFFFFFu);
        MovraIcon secondary(glyphs::edit, IconColor::textSecondary, IconSize::m, &root);
        EXPECT_EQ(secondary.size(), QSize(20, 20));
        EXPECT_EQ(secondary.resolvedColor(), b == Brightness::light ? 0xFF666666u : 0xFFAEAEAEu);
        EXPECT_EQ(MovraIcon(glyphs::add, IconColor::textPrimary, IconSize::xl, &root).size(), QSize(32, 32));
    }
}

// Every code point of the icon font that the application's own sources name, decimal
// (57445) or hexadecimal (0xE01C), read from the source tree so that a new one without a
// drawing fails here instead of showing an empty circle.
static QMap<IconGlyph, QString> codePointsUsedBySources()
{
    QMap<IconGlyph, QString> used;
    static const QRegularExpression literal(QStringLiteral(R"(\b(?:(57[345]\d\d)|0[xX]([eE]0[0-9a-fA-F]{2}))\b)"));
    for (const char* folder : {"core", "pelvora"}) {
        QDirIterator files(QStringLiteral(MOVRA_SOURCE_DIR "/") + QLatin1String(folder), {"*.cpp", "*.h"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.endsWith(QLatin1String("/icon_font.cpp"))) {
                continue; // holds the drawings' own font code points
            }
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            const QString text = QString::fromUtf8(file.readAll());
            for (auto it = literal.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const IconGlyph cp = m.captured(1).isEmpty() ? m.captured(2).toUInt(nullptr, 16)
                                                             : m.captured(1).toUInt();
                if (cp >= IconFont::kFirst && cp <= IconFont::kLast) {
                    used.insert(cp, path.mid(int(qstrlen(MOVRA_SOURCE_DIR)) + 1));
                }
            }
        }
    }
    return used;
}

TEST(IconFont, EveryCodePointTheCodeUsesHasADrawing)
{
    const QMap<IconGlyph, QString> used = codePointsUsedBySources();
    ASSERT_GT(used.size(), 50); // the scan found the sources
    const QList<IconGlyph> mappedList = IconFont::mappedCodePoints();
    const QSet<IconGlyph> mapped(mappedList.begin(), mappedList.end());
    for (auto it = used.begin(); it != used.end(); ++it) {
        const IconGlyph cp = it.key();
        SCOPED_TRACE(QStringLiteral("%1 (0x%2) in %3").arg(cp).arg(cp, 0, 16).arg(it.value()).toStdString());
        EXPECT_TRUE(mapped.contains(cp)) << "no drawing: it would show the empty-circle placeholder";
        const QImage img = IconFont::pixmap(cp, 24, Qt::black).toImage();
        int inked = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                inked += qAlpha(img.pixel(x, y)) > 128;
            }
        }
        EXPECT_GT(inked, 20);
        EXPECT_LT(inked, 24 * 24 - 20); // a glyph, not a filled square
    }
    EXPECT_NE(IconFont::source(57346), nullptr); // unnamed code points in range draw a placeholder
    EXPECT_EQ(IconFont::source(0x41), nullptr);
}

TEST(IconFont, EveryDrawingExistsInTheBundledFontAndHasAMeaning)
{
    const QFontMetrics metrics{QFont(iconGlyphFamily())};
    for (IconGlyph cp : IconFont::mappedCodePoints()) {
        const IconFont::Source* source = IconFont::source(cp);
        SCOPED_TRACE(static_cast<int>(cp));
        ASSERT_NE(source, nullptr);
        EXPECT_GT(qstrlen(source->meaning), 0u);
        if (source->svg == nullptr) {
            EXPECT_TRUE(metrics.inFontUcs4(source->material)) << "glyph 0x" << std::hex << int(source->material);
        }
    }
}

TEST(FocusIndicator, OutlineGeometryAndVisibility)
{
    QWidget parent;
    parent.resize(300, 200);
    auto* child = new QWidget(&parent);
    child->setGeometry(50, 60, 100, 40);
    parent.show();

    MovraFocusIndicator outside(child, false);
    EXPECT_FALSE(outside.outlineWidget()->isVisible());
    QTest::keyClick(&parent, Qt::Key_Escape); // outlines mark the keyboard's focus: the keyboard is in use
    outside.setHasFocus(true);
    EXPECT_TRUE(outside.outlineWidget()->isVisible());
    EXPECT_EQ(outside.outlineWidget()->geometry(), QRect(48, 58, 104, 44));
    EXPECT_TRUE(outside.outlineWidget()->testAttribute(Qt::WA_TransparentForMouseEvents));

    MovraFocusIndicator inside(child, true);
    inside.setHasFocus(true);
    EXPECT_EQ(inside.outlineWidget()->geometry(), QRect(0, 0, 100, 40));
    child->setGeometry(10, 10, 120, 30);
    EXPECT_EQ(outside.outlineWidget()->geometry(), QRect(8, 8, 124, 34));
    outside.setHasFocus(false);
    EXPECT_FALSE(outside.outlineWidget()->isVisible());
}

TEST(BrandAssets, PathsByEditionAndBrightnessAllExist)
{
    EXPECT_EQ(loginLogoAssetPath(AppName::vakri, Brightness::light), "assets/images/login_logo_tulm.svg");
    EXPECT_EQ(loginLogoAssetPath(AppName::quarro, Brightness::dark), "assets/images/login_logo_quarro_dark.svg");
    EXPECT_EQ(appLogoAssetPath(AppName::movra), "assets/images/quarro_logo.svg");
    EXPECT_EQ(appLogoAssetPath(AppName::tavrin), "assets/images/tavrin_logo.svg");
    EXPECT_EQ(backgroundAssetPath(AppName::movra), "assets/images/background_tulm.png");
    EXPECT_EQ(backgroundAssetPath(AppName::vakri), "assets/images/background_vakri.png");
    EXPECT_EQ(progressAnimationName(std::nullopt, AppName::quarro, Brightness::dark), "quarroDark");
    EXPECT_EQ(progressAnimationName(std::nullopt, AppName::quarro, Brightness::light), "quarroLight");
    EXPECT_EQ(progressAnimationName(QStringLiteral("custom"), AppName::quarro, Brightness::light), "custom");

    QSet<QString> all;
    for (AppName e : {AppName::movra, AppName::tavrin, AppName::tulm, AppName::quarro, AppName::vakri}) {
        for (Brightness b : {Brightness::light, Brightness::dark}) {
            all.insert(loginLogoAssetPath(e, b));
        }
        all.insert(appLogoAssetPath(e));
        all.insert(backgroundAssetPath(e));
    }
    all.insert(progressAnimationAssetPath());
    for (const QString& path : all) {
        EXPECT_TRUE(QFile::exists(coreAssetResource(path))) << path.toStdString();
    }

    // The animation file plays one named segment per edition and brightness.
    QFile file(coreAssetResource(progressAnimationAssetPath()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject anim = QJsonDocument::fromJson(file.readAll()).object();
    QSet<QString> markers;
    for (const auto& m : anim.value("markers").toArray()) {
        markers.insert(m.toObject().value("cm").toString());
    }
    for (AppName e : {AppName::movra, AppName::tavrin, AppName::tulm, AppName::quarro, AppName::vakri}) {
        for (Brightness b : {Brightness::light, Brightness::dark}) {
            EXPECT_TRUE(markers.contains(progressAnimationName(std::nullopt, e, b)));
        }
    }
}

// Every edition's background picture is read and covers the widget: a widget left blank would
// keep one colour everywhere.
TEST(BrandAssets, EveryEditionPaintsItsBackgroundPicture)
{
    for (AppName e : {AppName::movra, AppName::tavrin, AppName::tulm, AppName::quarro, AppName::vakri}) {
        BackgroundAssetImage picture(e);
        picture.resize(240, 150);
        const QImage shot = picture.grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 5) {
            for (int x = 0; x < shot.width(); x += 5) {
                colours.insert(shot.pixel(x, y));
            }
        }
        EXPECT_GT(colours.size(), 4) << picture.assetPath().toStdString();
    }
}

TEST(BrandAssets, FontsAreBundled)
{
    ensureDesignResources();
    EXPECT_TRUE(QFontDatabase::families().contains(openSansFamily()));
    EXPECT_TRUE(QFile::exists(":/core/fonts/OpenSans-Semibold.ttf"));
    QWidget root;
    setWidgetTheme(&root, themeFor(Brightness::dark));
    LoginLogo logo(&root, 265);
    EXPECT_EQ(logo.width(), 265);
    EXPECT_EQ(logo.assetPath(), "assets/images/login_logo_quarro_dark.svg");
}

namespace movra {
namespace {

// A name typed with an emoji shows the emoji in colour, through the system's colour-emoji font,
// not an empty box in the text's own font.
TEST(TextFallback, AnEmojiInANameIsDrawnInColour)
{
    MovraText text(MovraTextDef::bodyLarge(QStringLiteral("Bello \U0001F436")));
    text.resize(text.sizeHint());
    const QImage image = text.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgb(image.pixel(x, y));
            if (c.hsvSaturation() > 80 && c.value() > 60) {
                ++coloured;
            }
        }
    }
    EXPECT_GT(coloured, 20) << "no colour-emoji font is used as fallback";
}

} // namespace
} // namespace movra

namespace movra {
namespace {

// A text cut short shows itself whole on hover; a text shown whole needs no tooltip.
TEST(TextTooltip, ACutTextShowsItselfWholeOnHover)
{
    const QString address = QStringLiteral("dr.ben.krueger@tierarztpraxis-am-stadtpark.example");
    auto def = MovraTextDef::bodySmall(address);
    def.softWrap = false;
    def.maxLines = 1;
    QWidget window;
    auto* text = new MovraText(def, &window);
    text->setGeometry(0, 0, 80, 20);
    window.resize(200, 40);
    window.show();
    ASSERT_TRUE(text->isElided());
    QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), text->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(text, &hover);
    EXPECT_EQ(QToolTip::text(), address);
    QToolTip::hideText();

    text->setGeometry(0, 0, 200, 20);
    text->setText(QStringLiteral("a@b.example"));
    ASSERT_FALSE(text->isElided());
    QHelpEvent again(QEvent::ToolTip, QPoint(5, 5), text->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(text, &again);
    EXPECT_NE(QToolTip::text(), QStringLiteral("a@b.example"));
}

} // namespace
} // namespace movra
