/*
 * Fills gallery pages with sample widgets that show the design system's colours, text, icons,
 * buttons, surfaces, grids and borders in fixed states. pages() only pairs names with builder
 * functions and appends the form, display and dialog lists; widgets come into being when a builder
 * is called with a page. A builder first calls pageLayout(), then adds groups through section(),
 * and ends with a stretch that keeps them at the top. Qt parents own all samples, so the builders
 * keep no pointers for later cleanup. Theme values that a builder reads itself are taken once from
 * the page, while Swatch and BorderSample look the theme up again at each paint.
 */
#include "testing/design_gallery/gallery_pages.h"
#include "testing/design_gallery/forms/forms_gallery_pages.h"
#include "testing/design_gallery/display/display_gallery_pages.h"
#include "testing/design_gallery/dialogs/dialog_gallery_pages.h"

#include "core/design/brand/brand_assets.h"
#include "core/design/buttons/animated_rotation_icon.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dropdown/movra_dropdown_button.h"
#include "core/design/grid/grid.h"
#include "core/design/icons/movra_focus_indicator.h"
#include "core/design/icons/movra_icon.h"
#include "core/design/layout/layout_utilities.h"
#include "core/design/layout/movra_bottom_button_bar.h"
#include "core/design/theme/kivo_theme.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace movra::gallery {

namespace {

// A wrapping row of small widgets.
class FlowBox : public QWidget
{
public:
    // The height depends on how many rows the items wrap into, so the size policy and
    // hasHeightForWidth() both report it. Without that a parent layout would not ask
    // heightForWidth(), and rows after the first could be cut off.
    FlowBox(int spacing, QWidget* parent = nullptr) : QWidget(parent), m_spacing(spacing)
    {
        QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
        p.setHeightForWidth(true);
        setSizePolicy(p);
    }
    // Takes ownership through the Qt parent and keeps the order of the calls. It does not place
    // the widget: that happens in the next resizeEvent(). Qt also hides a widget when its parent
    // changes, so add items before the box is shown, or show and place them yourself.
    void add(QWidget* w)
    {
        w->setParent(this);
        m_items.append(w);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    // The height is worked out for a width of at least 200 px, so a box still very narrow does not
    // ask for the height of one item per row. The width returned is the current one, without that
    // floor.
    QSize sizeHint() const override { return {width(), heightForWidth(qMax(200, width()))}; }

protected:
    // The only caller that moves the items; the size queries run the same pass without touching
    // them.
    void resizeEvent(QResizeEvent*) override { arrange(width(), true); }

private:
    // Places items from left to right and returns the total height. Measuring and placing share
    // this one pass, so the height reported matches the rows drawn. With width 300, spacing 12 and
    // three items of 132 x 64, the first two start at x 0 and 144; the third would end at 288 +
    // 132 = 420, so it wraps to y 76 and the result is 140. An empty box gives 0.
    int arrange(int width, bool apply) const
    {
        int x = 0, y = 0, line = 0;
        for (QWidget* w : m_items) {
            // A widget without a layout or its own sizeHint(), such as Swatch, reports an invalid
            // hint of -1 x -1. The minimum set by setFixedSize() then supplies the real size;
            // without it such items would collapse.
            const QSize s = w->sizeHint().expandedTo(w->minimumSize());
            // The test x > 0 keeps the first item of a row where it is. An item wider than the box
            // therefore gets a row of its own and runs over the edge, instead of leaving an empty
            // row above it.
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += line + m_spacing;
                line = 0;
            }
            if (apply) {
                w->setGeometry(x, y, s.width(), s.height());
            }
            x += s.width() + m_spacing;
            // The tallest item sets the row height; shorter ones stay aligned to the top of the
            // row.
            line = qMax(line, s.height());
        }
        // The last row is added without spacing, so no gap is left under the box.
        return y + line;
    }
    // Plain pointers in placing order, owned by the box as their Qt parent. Nothing takes an entry
    // out, so an item has to live as long as the box.
    QList<QWidget*> m_items;
    int m_spacing;
};

// Shows one colour as a chip with its name and hex value below. The fixed height of 64 px is the
// sum of the 36 px chip, a 2 px gap and two text lines of 13 px, so a change to one of these needs
// the others changed too.
class Swatch : public QWidget
{
public:
    Swatch(QString name, QRgb color) : m_name(std::move(name)), m_color(color) { setFixedSize(132, 64); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Looked up at each paint, so frame and text follow the theme in force then. The colour
        // shown is the one given at construction.
        const MovraThemeData& t = movraOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QRectF chip(0, 0, width(), 36);
        // The 8 px squares do not divide the chip evenly: the last row starts at y 32 and would
        // reach 40, into the name that begins at 38. The clip cuts it at 36.
        p.setClipRect(chip);
        // A checkerboard shows translucent roles.
        for (int x = 0; x < width(); x += 8) {
            for (int y = 0; y < 36; y += 8) {
                // x and y are multiples of 8, so their sum divided by 8 counts squares and its
                // parity alternates: (0, 0) gives 0 and white, (8, 0) gives 1 and grey, (8, 8)
                // gives 2 and white again.
                p.fillRect(x, y, 8, 8, ((x + y) / 8) % 2 ? QColor(200, 200, 200) : QColor(255, 255, 255));
            }
        }
        p.fillRect(chip, QColor::fromRgba(m_color));
        p.setPen(QColor::fromRgba(t.color.divider));
        // Moving each edge in by half a pixel centres the 1 px pen on whole pixels. The line stays
        // sharp under antialiasing and inside the clip.
        p.drawRect(chip.adjusted(0.5, 0.5, -0.5, -0.5));
        // Both text lines lie below the chip, so they would not be drawn while the clip is still
        // set.
        p.setClipping(false);
        p.setFont(t.typography.labelLarge.font());
        p.setPen(QColor::fromRgba(t.color.textPrimary));
        p.drawText(QRectF(0, 38, width(), 13), Qt::AlignLeft, m_name);
        p.setFont(t.typography.labelMedium.font());
        p.setPen(QColor::fromRgba(t.color.textSecondary));
        // Eight hex digits in the order alpha, red, green, blue. The zero padding keeps a low
        // alpha readable: 0x001A2B3C prints as 001A2B3C and not as 1A2B3C.
        p.drawText(QRectF(0, 51, width(), 13), Qt::AlignLeft,
                   QStringLiteral("%1").arg(m_color, 8, 16, QLatin1Char('0')).toUpper());
    }

private:
    QString m_name;
    QRgb m_color;
};

// Installs the page's layout with the common margins and spacing. A widget can hold only one
// layout, so call this once for a page that has none yet. The page owns the result.
QVBoxLayout* pageLayout(QWidget* page)
{
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(24, 24, 24, 24);
    l->setSpacing(16);
    return l;
}

// Adds a heading and, if given, the content below it. The layout is already installed on the page,
// so addWidget() makes the page the parent of both. Without content only the heading is added and
// the caller puts its widgets into the layout next, as surfacesPage() does for the dividers.
void section(QVBoxLayout* l, const QString& title, QWidget* content = nullptr)
{
    l->addWidget(new MovraText(MovraTextDef::headlineMedium(title)));
    if (content) {
        l->addWidget(content);
    }
}

// Small secondary text. The return type is QWidget, but the object is a MovraText, and gridPage()
// casts it back to change the text later. Keep that type if this function changes.
QWidget* caption(const QString& text)
{
    return new MovraText(MovraTextDef::bodySmall(text, MovraTextOptions().withColor(TextColor::secondary)));
}

void tokensPage(QWidget* page)
{
    auto* l = pageLayout(page);
    const MovraThemeData& t = movraOf(page);
    auto* roles = new FlowBox(12);
    // The swatches follow whatever namedRoles() returns, so the list of roles is not repeated
    // here.
    for (const auto& [name, value] : t.color.namedRoles()) {
        roles->add(new Swatch(QString::fromLatin1(name), value));
    }
    section(l, QStringLiteral("Colour roles"), roles);
    auto* types = new QWidget;
    auto* tl = new QVBoxLayout(types);
    tl->setContentsMargins(0, 0, 0, 0);
    // Written out by hand: a new TextLevel appears on the page only after it gets an entry here.
    const std::pair<const char*, TextLevel> levels[] = {
        {"labelMedium", TextLevel::labelMedium},     {"labelLarge", TextLevel::labelLarge},
        {"bodySmall", TextLevel::bodySmall},         {"bodyMedium", TextLevel::bodyMedium},
        {"bodyLarge", TextLevel::bodyLarge},         {"hyperlink", TextLevel::hyperlink},
        {"headlineSmall", TextLevel::headlineSmall}, {"headlineMedium", TextLevel::headlineMedium},
        {"headlineLarge", TextLevel::headlineLarge}};
    for (const auto& [name, level] : levels) {
        // The style is looked up only to print its size and weight. The widget itself is given the
        // level, so each line is drawn by the same route as other text and its label can be
        // checked against it.
        const TextStyle& s = typographyStyle(t.typography, level);
        tl->addWidget(new MovraText(MovraTextDef::make(QStringLiteral("%1 · %2 px · %3 · the patient's lab results")
                                                           .arg(QLatin1String(name))
                                                           .arg(s.size)
                                                           .arg(s.weight),
                                                       level)));
    }
    section(l, QStringLiteral("Type scale"), types);
    auto* shadows = new FlowBox(32);
    // Pointers into the theme avoid copying every shadow list into the table. The loop below
    // copies the value into the options, so no pointer is kept after this function.
    const std::pair<const char*, const BoxShadows*> levels2[] = {{"level0", &t.elevation.level0},
                                                                 {"level1", &t.elevation.level1},
                                                                 {"level2", &t.elevation.level2},
                                                                 {"level3", &t.elevation.level3},
                                                                 {"level4", &t.elevation.level4}};
    for (const auto& [name, shadow] : levels2) {
        MovraContainerOptions o;
        o.shadows = *shadow;
        o.insets = QMargins(16, 16, 16, 16);
        o.width = 140;
        o.height = 72;
        shadows->add(new MovraContainer(new MovraText(QString::fromLatin1(name), TextLevel::bodyMedium), o));
    }
    // A single row of boxes is 72 px high, so this minimum leaves free space beneath it.
    shadows->setMinimumHeight(130);
    section(l, QStringLiteral("Elevation"), shadows);
    l->addStretch();
}

// Shows the whole icon font first, then one glyph in several colours and sizes. The result of
// IconFont::source() is used without a null check, so each code point listed by mappedCodePoints()
// must have a source entry.
void iconsPage(QWidget* page)
{
    auto* l = pageLayout(page);
    auto* glyphs = new FlowBox(8);
    for (IconGlyph cp : IconFont::mappedCodePoints()) {
        auto* cell = new QWidget;
        auto* cl = new QVBoxLayout(cell);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->setSpacing(2);
        cl->addWidget(new MovraIcon(cp, IconColor::textPrimary, IconSize::l), 0, Qt::AlignHCenter);
        cl->addWidget(new MovraText(MovraTextDef::make(
                          QString::number(cp), TextLevel::labelMedium,
                          MovraTextOptions().withAlign(Qt::AlignHCenter).withColor(TextColor::secondary))),
                      0, Qt::AlignHCenter);
        // What the glyph stands for, so a drawing chosen for the wrong meaning shows here.
        auto* meaning = new QLabel(QString::fromUtf8(IconFont::source(cp)->meaning));
        meaning->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        meaning->setWordWrap(true);
        // A changed copy of the label's font, which has to be set back to take effect. Only the
        // pixel size differs, so the family stays that of the application.
        QFont small = meaning->font();
        small.setPixelSize(10);
        meaning->setFont(small);
        // The stretch gives the meaning all the height left under the glyph and its number.
        cl->addWidget(meaning, 1);
        // Equal cells make the wrapped rows line up as columns, whatever the length of the
        // meaning. Text that needs more than the space left is cut off.
        cell->setFixedSize(104, 84);
        glyphs->add(cell);
    }
    section(l, QStringLiteral("Icon font: every drawn code point (57344–57504) and its meaning"), glyphs);
    auto* variants = new QWidget;
    auto* vl = new QHBoxLayout(variants);
    vl->setContentsMargins(0, 0, 0, 0);
    // Three colours by three sizes give nine icons of the same glyph, grouped by colour.
    for (IconColor c : {IconColor::textPrimary, IconColor::textSecondary, IconColor::textSelectionOff}) {
        for (IconSize s : {IconSize::m, IconSize::l, IconSize::xl}) {
            vl->addWidget(new MovraIcon(57445, c, s));
        }
    }
    // The white icon gets a box in the primary colour behind it, since it would hardly show on a
    // light page.
    MovraContainerOptions dark;
    dark.color = movraOf(page).color.primary;
    dark.insets = QMargins(4, 4, 4, 4);
    vl->addWidget(new MovraContainer(new MovraIcon(57445, IconColor::textWhite, IconSize::xl), dark));
    vl->addStretch();
    section(l, QStringLiteral("Colours and sizes"), variants);
    l->addStretch();
}

// Each colour sample uses bodyLarge, so colour is the only thing that differs between the lines.
// The two samples of shortened text share one long string, so the cuts can be compared directly.
void textPage(QWidget* page)
{
    auto* l = pageLayout(page);
    auto* colors = new QWidget;
    auto* cl = new QVBoxLayout(colors);
    cl->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, TextColor> textColors[] = {{"primary", TextColor::primary},
                                                            {"secondary", TextColor::secondary},
                                                            {"selectionOff", TextColor::selectionOff},
                                                            {"placeholder", TextColor::placeholder},
                                                            {"error", TextColor::error}};
    for (const auto& [name, c] : textColors) {
        cl->addWidget(new MovraText(MovraTextDef::bodyLarge(QStringLiteral("Text colour %1").arg(QLatin1String(name)),
                                                            MovraTextOptions().withColor(c))));
    }
    section(l, QStringLiteral("Text colours"), colors);
    const QString longText = QStringLiteral(
        "Bello is a seven-year-old Labrador with a history of recurring ear infections; the last blood count was "
        "normal and the owner asked for a follow-up appointment in two weeks.");
    section(l, QStringLiteral("softWrap false: one line with an ellipsis"),
            new MovraText(MovraTextDef::bodyLarge(longText, MovraTextOptions().withSoftWrap(false))));
    section(l, QStringLiteral("maxLines 2: cut after two lines"),
            new MovraText(MovraTextDef::bodyLarge(longText, MovraTextOptions().withMaxLines(2))));
    section(l, QStringLiteral("Text with trailing text and tag"),
            new MovraTextWithTrailing(MovraTextDef::headlineSmall(QStringLiteral("Bello")),
                                      MovraTextDef::bodySmall(QStringLiteral("Dog, Labrador, 7 years"),
                                                              MovraTextOptions().withColor(TextColor::secondary)),
                                      QStringLiteral("Livestock"), 2));
    l->addStretch();
}

// Builds a matrix of button types by interaction states, then the variants that do not fit it:
// icon-only, navigation, sidebar, chevron and width samples. The click handlers are empty, so a
// click on a sample runs no action.
void buttonsPage(QWidget* page)
{
    auto* l = pageLayout(page);
    auto* grid = new QWidget;
    auto* gl = new QGridLayout(grid);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setHorizontalSpacing(12);
    gl->setVerticalSpacing(12);
    // The flags stand for hovered, pressed, focused and disabled, in that order. The pressed entry
    // sets hovered as well, because a mouse press happens with the pointer over the button.
    const std::pair<const char*, InteractionStates> states[] = {{"rest", {}},
                                                                {"hovered", {true, false, false, false}},
                                                                {"pressed", {true, true, false, false}},
                                                                {"focused", {false, false, true, false}},
                                                                {"disabled", {false, false, false, true}}};
    const std::pair<const char*, ButtonType> types[] = {{"primary", ButtonType::primary},
                                                        {"secondary", ButtonType::secondary},
                                                        {"tertiary", ButtonType::tertiary},
                                                        {"link", ButtonType::link}};
    // Column 0 and row 0 hold the captions, so the buttons start at 1 in both directions.
    int col = 1;
    for (const auto& [name, s] : states) {
        gl->addWidget(caption(QString::fromLatin1(name)), 0, col++);
    }
    int row = 1;
    for (const auto& [typeName, type] : types) {
        QWidget* typeCaption = caption(QString::fromLatin1(typeName));
        // Keeps the type name at its full width when the buttons compete for space in the grid.
        typeCaption->setMinimumWidth(typeCaption->sizeHint().width());
        gl->addWidget(typeCaption, row, 0);
        col = 1;
        for (const auto& [stateName, s] : states) {
            MovraButtonOptions o;
            o.label = QStringLiteral("Save");
            // Odd columns get an icon and even ones do not: rest (1), pressed (3) and disabled (5)
            // show one, while hovered (2) and focused (4) show the label alone. Both forms thus
            // appear for each type without a second table.
            o.iconData = col % 2 ? std::optional<IconGlyph>(glyphs::add) : std::nullopt;
            // The disabled samples get no handler, in line with the state set on them below.
            if (!s.disabled) {
                o.onPressed = [] {};
            }
            auto* b = new MovraButton(type, o);
            // Sets the state by hand, so the states can be seen side by side without a pointer or
            // keyboard focus.
            b->setPreviewStates(s);
            // Left alignment keeps the button at its own width; without an alignment the grid
            // would stretch it over the cell.
            gl->addWidget(b, row, col++, Qt::AlignLeft);
        }
        ++row;
    }
    // After the loops col is 6, one past the fifth state. That empty column takes the spare width,
    // so the samples stay together on the left.
    gl->setColumnStretch(col, 1);
    section(l, QStringLiteral("Buttons: type × state"), grid);

    auto* icons = new FlowBox(12);
    auto* il = icons;
    for (ButtonType t : {ButtonType::primary, ButtonType::secondary, ButtonType::tertiary, ButtonType::link}) {
        il->add(new MovraButton(
            t, MovraButtonOptions().withIcon(glyphs::edit).withOnPressed([] {}).withTooltip(QStringLiteral("Edit"))));
    }
    // The navigation buttons are shown on the primary colour as their background, one selected,
    // one at rest and one with the focus state.
    MovraContainerOptions navBg;
    navBg.color = movraOf(page).color.primary;
    navBg.insets = QMargins(8, 8, 8, 8);
    auto* nav = new QWidget;
    auto* nl = new QHBoxLayout(nav);
    nl->setContentsMargins(0, 0, 0, 0);
    nl->setSpacing(8);
    nl->addWidget(new MovraButton(ButtonType::navigationBar,
                                  MovraButtonOptions().withIcon(57395).withOnPressed([] {}).withSelected(true)));
    nl->addWidget(
        new MovraButton(ButtonType::navigationBar, MovraButtonOptions().withIcon(57463).withOnPressed([] {})));
    auto* focusedNav =
        new MovraButton(ButtonType::navigationBar, MovraButtonOptions().withIcon(57427).withOnPressed([] {}));
    focusedNav->setPreviewStates(InteractionStates{false, false, true, false});
    nl->addWidget(focusedNav);
    il->add(new MovraContainer(nav, navBg));
    auto* sidebar = new QWidget;
    auto* sl = new QVBoxLayout(sidebar);
    sl->setContentsMargins(0, 0, 0, 0);
    MovraContainerOptions sideBg;
    sideBg.insets = QMargins(8, 8, 8, 8);
    for (bool selected : {false, true}) {
        auto* side =
            new MovraButton(ButtonType::anchorSideBar,
                            MovraButtonOptions()
                                .withLabel(selected ? QStringLiteral("Selected section") : QStringLiteral("Section"))
                                .withOnPressed([] {})
                                .withSelected(selected)
                                .withLabelAlignment(Qt::AlignLeft));
        sl->addWidget(side);
    }
    il->add(new MovraContainer(sidebar, sideBg));
    il->add(AnimatedRotationIcon::forChevron(glyphs::chevronDown, false, [] {}));
    il->add(AnimatedRotationIcon::forChevron(
        glyphs::chevronDown, true, [] {}, std::nullopt, ButtonType::tertiary));
    section(l, QStringLiteral("Icon-only, navigation, sidebar and chevron buttons"), icons);

    auto* widths = new QWidget;
    auto* wl = new QVBoxLayout(widths);
    wl->setContentsMargins(0, 0, 0, 0);
    wl->addWidget(MovraButton::primary(
        MovraButtonOptions().withLabel(QStringLiteral("Expanded primary")).withOnPressed([] {}).withExpanded(true)));
    wl->addWidget(MovraButton::link(
        MovraButtonOptions().withLabel(QStringLiteral("Expanded link")).withOnPressed([] {}).withExpanded(true)));
    auto* narrow =
        MovraButton::secondary(MovraButtonOptions()
                                   .withLabel(QStringLiteral("A label far too long for the width it is given"))
                                   .withOnPressed([] {}));
    // Narrower than the label needs, which forces the cut this sample is there to show.
    narrow->setFixedWidth(180);
    wl->addWidget(narrow);
    section(l, QStringLiteral("Expanded buttons and a cut label"), widths);
    l->addStretch();
}

// Shows the bar with one, two and three actions. The actions are told apart by position, with the
// primary one first, so the order of the arguments matters.
void buttonBarPage(QWidget* page)
{
    auto* l = pageLayout(page);
    section(l, QStringLiteral("Primary only"),
            new MovraBottomButtonBar(MovraBottomButtonBarAction(QStringLiteral("Close"), [] {})));
    section(l, QStringLiteral("Primary and secondary"),
            new MovraBottomButtonBar(MovraBottomButtonBarAction(QStringLiteral("Save"), [] {}),
                                     MovraBottomButtonBarAction(QStringLiteral("Cancel"), [] {})));
    section(l, QStringLiteral("All three actions"),
            new MovraBottomButtonBar(MovraBottomButtonBarAction(QStringLiteral("Save"), [] {}),
                                     MovraBottomButtonBarAction(QStringLiteral("Delete"), [] {}),
                                     MovraBottomButtonBarAction(QStringLiteral("Save draft"), [] {})));
    l->addStretch();
}

void surfacesPage(QWidget* page)
{
    auto* l = pageLayout(page);
    const MovraColor& c = movraOf(page).color;
    // No content is passed, so the dividers go straight into the page layout and take its width.
    section(l, QStringLiteral("Dividers"));
    l->addWidget(new MovraDivider());
    // The first field chooses the direction: true here for a horizontal line, false for the
    // upright one further down. This one also names its colour, while the upright one passes
    // nullopt for it.
    l->addWidget(new MovraDivider(MovraDividerOptions{true, 2, 48, 48, c.primary}));
    auto* vertical = new QWidget;
    auto* vl = new QHBoxLayout(vertical);
    vl->addWidget(caption(QStringLiteral("left")));
    vl->addWidget(new MovraDivider(MovraDividerOptions{false, 2, 0, 0, std::nullopt}));
    vl->addWidget(caption(QStringLiteral("right")));
    vl->addStretch();
    // An upright divider gets its length from the row. Without this height the row would be only
    // as tall as the captions and their margins.
    vertical->setFixedHeight(40);
    l->addWidget(vertical);
    auto* tags = new FlowBox(8);
    for (const char* t : {"Livestock", "Urgent", "External lab", "New"}) {
        tags->add(new MovraTag(QString::fromLatin1(t)));
    }
    section(l, QStringLiteral("Tags"), tags);
    auto* boxes = new FlowBox(24);
    MovraContainerOptions plain;
    plain.insets = QMargins(16, 16, 16, 16);
    plain.width = 200;
    boxes->add(new MovraContainer(caption(QStringLiteral("Container (surface, radius 4)")), plain));
    // Copies the insets and the width of 200 from plain, so the two boxes differ only in border,
    // colour and radius. The shadow sample below starts from the same copy; a change to plain
    // changes all three.
    MovraContainerOptions bordered = plain;
    bordered.border = MovraContainerBorder{1, c.border};
    bordered.color = c.infoBackground;
    bordered.radius = 8;
    boxes->add(new MovraContainer(caption(QStringLiteral("Info, border, radius 8")), bordered));
    // Wraps the text in a widget with 16 px margins, the same inset the containers on this page
    // get from their options.
    auto padded = [](const QString& text) {
        auto* holder = new QWidget;
        auto* hl = new QVBoxLayout(holder);
        hl->setContentsMargins(16, 16, 16, 16);
        hl->addWidget(new MovraText(MovraTextDef::bodyLarge(text)));
        return holder;
    };
    auto* card = new MovraCard(padded(QStringLiteral("Bordered card")), true);
    // Matches the 200 px of the containers. setFixedWidth() also sets the minimum width, which
    // FlowBox takes into account when it places the card.
    card->setFixedWidth(200);
    boxes->add(card);
    auto* card2 = new MovraCard(padded(QStringLiteral("Card without border")), false);
    card2->setFixedWidth(200);
    boxes->add(card2);
    MovraContainerOptions shadow = plain;
    shadow.shadows = movraOf(page).elevation.level2;
    boxes->add(new MovraContainer(caption(QStringLiteral("Container with level2 shadow")), shadow));
    boxes->setMinimumHeight(80);
    section(l, QStringLiteral("Containers and cards"), boxes);
    l->addStretch();
}

// Shows the menu triggers side by side and opens the first one, so the overlay can be seen without
// a click.
void dropdownPage(QWidget* page)
{
    auto* l = pageLayout(page);
    auto* row = new QWidget;
    auto* rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(24);
    // One list serves the three triggers that have entries, so their menus can be compared. The
    // last trigger gets an empty list to show the case with nothing to offer.
    const QList<MovraButtonAction> subs = {MovraButtonAction(
                                               QStringLiteral("Edit case"), [] {}, glyphs::edit),
                                           MovraButtonAction(
                                               QStringLiteral("Remove case"), [] {}, glyphs::remove),
                                           MovraButtonAction(
                                               QStringLiteral("Lab order info"), [] {}, glyphs::info)};
    auto* open = new MovraMoreButton(MovraButtonActionMore<MovraButtonAction>(57363 - 6, subs, MoreButtonType::tertiary,
                                                                              {}, QStringLiteral("More")));
    rl->addWidget(caption(QStringLiteral("More button (open)")));
    rl->addWidget(open);
    rl->addSpacing(100);
    rl->addWidget(caption(QStringLiteral("Avatar trigger")));
    rl->addWidget(new MovraMoreButton(MovraButtonActionMore<MovraButtonAction>(57455, subs, MoreButtonType::avatar)));
    rl->addWidget(caption(QStringLiteral("Chevron trigger")));
    rl->addWidget(new MovraMoreButton(
        MovraButtonActionMore<MovraButtonAction>(glyphs::chevronDown, subs, MoreButtonType::tertiary)));
    rl->addWidget(caption(QStringLiteral("No entries")));
    rl->addWidget(
        new MovraMoreButton(MovraButtonActionMore<MovraButtonAction>(glyphs::add, {}, MoreButtonType::tertiary)));
    rl->addStretch();
    section(l, QStringLiteral("More and dropdown buttons"), row);
    // Room for the opened menu, which extends below the row of buttons.
    l->addSpacing(200);
    l->addStretch();
    // A zero timer runs once control is back in the event loop, after this builder has finished;
    // until then the button has no final position to open a menu from. The button is also the
    // timer's context object, so the call is dropped if it is destroyed first.
    QTimer::singleShot(0, open, [open] { open->controller().show(); });
}

// Makes a new coloured cell at each call, because a widget can sit in only one place. The colour
// makes the area a grid item takes visible.
QWidget* gridCell(const QString& text, QRgb color)
{
    MovraContainerOptions o;
    o.color = color;
    o.insets = QMargins(8, 8, 8, 8);
    return new MovraContainer(new MovraText(MovraTextDef::bodyMedium(text)), o);
}

// Shows the grid, then the row, the layouts that react to width and the box with width limits.
// Many cells carry their own settings as text, so the result on screen can be checked against
// them.
void gridPage(QWidget* page)
{
    auto* l = pageLayout(page);
    const MovraColor& c = movraOf(page).color;
    // Each label repeats the three spans of its item in order, with a dash for nullopt. The third
    // values fill whole rows of 12 columns: 6 + 6, 8 + 4 and 6 + 4 + 2. In the first position the
    // items with 12 take a full row each, and the last item has 0. Keep the label and the numbers
    // in step when editing.
    QList<GridItem*> items;
    items.append(new GridItem(12, 6, 6, gridCell(QStringLiteral("12 / 6 / 6"), c.infoBackground)));
    items.append(new GridItem(12, 6, 6, gridCell(QStringLiteral("12 / 6 / 6"), c.infoBackground)));
    items.append(new GridItem(12, 8, 8, gridCell(QStringLiteral("12 / 8 / 8"), c.successBackground)));
    items.append(new GridItem(12, 4, 4, gridCell(QStringLiteral("12 / 4 / 4"), c.cautionBackground)));
    items.append(new GridItem(12, std::nullopt, 6, gridCell(QStringLiteral("12 / – / 6"), c.criticalBackground)));
    items.append(new GridItem(12, 12, 4, gridCell(QStringLiteral("12 / 12 / 4"), c.surfaceVariant)));
    items.append(new GridItem(0, 0, 2, gridCell(QStringLiteral("0 / 0 / 2"), c.surfaceVariant)));
    auto* wrap = new GridWrap(items);
    auto* container = new GridContainer(wrap, GridPadding{true, true, true, true});
    MovraContainerOptions frame;
    frame.border = MovraContainerBorder{1, c.divider};
    section(l, QStringLiteral("12-column grid (GridWrap, padded container)"), new MovraContainer(container, frame));
    auto* config = caption(QString());
    // The line starts empty and shows the grid configuration once the container reports one. The
    // cast relies on caption() making a MovraText. With config as context object, the connection
    // ends when the label is destroyed.
    QObject::connect(container, &GridContainer::configChanged, config,
                     [config](const GridConfig& g) { static_cast<MovraText*>(config)->setText(g.toString()); });
    l->addWidget(config);
    // Three items of 3 use 9 of the 12 columns, which leaves 3 columns to be spread as space
    // between them.
    QList<GridItem*> rowItems = {
        new GridItem(3, std::nullopt, std::nullopt, gridCell(QStringLiteral("3"), c.infoBackground)),
        new GridItem(3, std::nullopt, std::nullopt, gridCell(QStringLiteral("3"), c.infoBackground)),
        new GridItem(3, std::nullopt, std::nullopt, gridCell(QStringLiteral("3"), c.infoBackground))};
    auto* gridRow = new GridRow(rowItems);
    gridRow->setMinimumHeight(40);
    section(l, QStringLiteral("GridRow (space-between)"), new GridContainer(gridRow));

    auto* responsive =
        new ResponsiveLayout(gridCell(QStringLiteral("ResponsiveLayout: large layout"), c.successBackground),
                             gridCell(QStringLiteral("ResponsiveLayout: small layout"), c.cautionBackground));
    responsive->setFixedHeight(40);
    section(l, QStringLiteral("Responsive layout (own width)"), responsive);

    auto* items2 = new ResponsiveItemsList(
        7,
        [&c](int i, QWidget* parent) {
            // The index starts at 0 and the label at 1, so the cells read Animal 1 to Animal 7.
            // The cell is handed to the given parent, which then owns it.
            auto* w = gridCell(QStringLiteral("Animal %1").arg(i + 1), c.surface);
            w->setParent(parent);
            return w;
        },
        140);
    items2->setMinimumHeight(40);
    section(l, QStringLiteral("Responsive items list (7 items of 140 px)"), items2);
    // By its label the box takes 30 % of the width within limits: 1000 px gives 300, 500 px would
    // give 150 and is raised to 200, and 1600 px would give 480 and is held at 400.
    auto* fraction = new FractionallyConstraintedBox(
        gridCell(QStringLiteral("30 % of the width, 200–400 px"), c.infoBackground), 0.3, 200, 400);
    fraction->setMinimumHeight(40);
    section(l, QStringLiteral("Fractionally constrained box"), fraction);
    l->addStretch();
}

// Draws a form field border on its own, without a field, so each combination can be shown without
// bringing a real control into that state.
class BorderSample : public QWidget
{
public:
    BorderSample(field::MovraBorder border, QString text) : m_border(border), m_text(std::move(text))
    {
        setFixedSize(220, 48);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const MovraThemeData& t = movraOf(this);
        // The background has to come before the border, or it would paint over the lines.
        p.fillRect(rect(), QColor::fromRgba(t.color.surface));
        m_border.paint(p, QRectF(rect()), 4);
        p.setFont(t.typography.bodyLarge.font());
        p.setPen(QColor::fromRgba(t.color.textSecondary));
        p.drawText(rect().adjusted(12, 0, 0, 0), Qt::AlignVCenter, m_text);
    }

private:
    field::MovraBorder m_border;
    QString m_text;
};

void focusPage(QWidget* page)
{
    auto* l = pageLayout(page);
    const MovraColor& c = movraOf(page).color;
    auto* row = new QWidget;
    auto* rl = new QHBoxLayout(row);
    // A child widget is clipped to its parent, so the outline around the outside sample needs this
    // margin to be seen. The indicators are children of the row and not of the box they mark,
    // which lets them reach past its edges.
    rl->setContentsMargins(8, 8, 8, 8);
    rl->setSpacing(24);
    MovraContainerOptions o;
    o.insets = QMargins(12, 8, 12, 8);
    o.width = 160;
    o.height = 40;
    auto* outside = new MovraContainer(caption(QStringLiteral("Outline outside")), o);
    auto* inside = new MovraContainer(caption(QStringLiteral("Outline inside")), o);
    auto* none = new MovraContainer(caption(QStringLiteral("No focus")), o);
    rl->addWidget(outside);
    rl->addWidget(inside);
    rl->addWidget(none);
    rl->addStretch();
    (new MovraFocusIndicator(outside, false, row))->setHasFocus(true);
    (new MovraFocusIndicator(inside, true, row))->setHasFocus(true);
    // This indicator is never told that it has focus, so it shows the resting case. The row owns
    // it, so no pointer is kept.
    new MovraFocusIndicator(none, false, row);
    section(l, QStringLiteral("Focus indicator"), row);

    auto* borders = new FlowBox(16);
    // The first argument is the width and colour of the border, the optional second one the colour
    // of the validation line. Focus changes the first and validation the second, which is why the
    // last sample can show both together.
    borders->add(new BorderSample(field::MovraBorder::all({1, c.border}), QStringLiteral("Rest")));
    borders->add(new BorderSample(field::MovraBorder::all({2, c.focus}), QStringLiteral("Focused")));
    borders->add(
        new BorderSample(field::MovraBorder::all({1, c.border}, c.systemCritical.value()), QStringLiteral("Error")));
    borders->add(
        new BorderSample(field::MovraBorder::all({1, c.border}, c.systemCaution.value()), QStringLiteral("Warning")));
    borders->add(
        new BorderSample(field::MovraBorder::all({1, c.border}, c.systemSuccess.value()), QStringLiteral("Success")));
    borders->add(new BorderSample(field::MovraBorder::all({2, c.focus}, c.systemCritical.value()),
                                  QStringLiteral("Error, focused")));
    section(l, QStringLiteral("Form field border with validation line"), borders);
    l->addStretch();
}

void brandPage(QWidget* page)
{
    auto* l = pageLayout(page);
    auto* logos = new QWidget;
    auto* ll = new QHBoxLayout(logos);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(24);
    ll->addWidget(new LoginLogo(page, std::nullopt, 80));
    ll->addWidget(new AppLogo(page, 32, 32));
    ll->addStretch();
    section(l, QStringLiteral("Sign-in logo and application logo"), logos);
    auto* backgrounds = new FlowBox(16);
    for (AppName e : {AppName::quarro, AppName::tavrin, AppName::tulm, AppName::vakri}) {
        auto* bg = new BackgroundAssetImage(e);
        // The fixed size gives FlowBox a size to place the image by, whatever the image itself
        // would ask for.
        bg->setFixedSize(240, 150);
        backgrounds->add(bg);
    }
    section(l, QStringLiteral("Backgrounds of the editions"), backgrounds);
    auto* dark = new QWidget;
    // The override is set on the parent before the text and the button are created below it, so
    // the dark setting is already there when they join.
    setThemeBrightnessOverride(dark, Brightness::dark);
    // A child widget does not paint its palette's background by default. Without this the page
    // would show through behind the text meant for a dark surface.
    dark->setAutoFillBackground(true);
    // The dark colours are named directly and not looked up from the page, so this panel keeps the
    // same background under another edition or brightness.
    dark->setPalette(paletteFor(MovraColor::quarro(Brightness::dark)));
    auto* dl = new QHBoxLayout(dark);
    dl->addWidget(new MovraText(MovraTextDef::bodyLarge(QStringLiteral("Always dark below the override"))));
    dl->addWidget(
        MovraButton::primary(MovraButtonOptions().withLabel(QStringLiteral("Continue")).withOnPressed([] {})));
    dl->addStretch();
    section(l, QStringLiteral("Brightness override"), dark);
    l->addStretch();
}

void olderThemePage(QWidget* page)
{
    auto* l = pageLayout(page);
    const KivoThemeExtension& k = ui::color(page);
    auto* palette = new FlowBox(12);
    // Colours and names are matched by index alone, so colors() and colorNames() must keep the
    // same order and both hold at least kColorCount entries.
    const auto colors = k.colors();
    for (int i = 0; i < KivoThemeExtension::kColorCount; ++i) {
        palette->add(new Swatch(QString::fromLatin1(KivoThemeExtension::colorNames()[i]), colors[i]));
    }
    section(l, QStringLiteral("Older palette (QuarroThemeData)"), palette);
    auto* chart = new FlowBox(12);
    const StandardChartTheme ct = ui::theme(page).controlTheme.chartTheme;
    // Reads the first five palette entries, so the chart palette must hold at least that many. The
    // labels count from 1.
    for (int i = 0; i < 5; ++i) {
        chart->add(new Swatch(QStringLiteral("series %1").arg(i + 1), ct.palette[i]));
    }
    chart->add(new Swatch(QStringLiteral("tooltip"), ct.tooltipBackground));
    chart->add(new Swatch(QStringLiteral("grid line"), ct.gridLineColor));
    section(l, QStringLiteral("Chart theme"), chart);
    l->addStretch();
}

} // namespace

// Returns the pages in display order: the ones built here, then forms, display elements and
// dialogs. No widget is created yet, so the call needs no page or theme.
std::vector<Page> pages()
{
    // A builder function has to be listed here to become part of the gallery.
    std::vector<Page> all{
        {QStringLiteral("tokens"), tokensPage},
        {QStringLiteral("icons"), iconsPage},
        {QStringLiteral("text"), textPage},
        {QStringLiteral("buttons"), buttonsPage},
        {QStringLiteral("button_bar"), buttonBarPage},
        {QStringLiteral("surfaces"), surfacesPage},
        {QStringLiteral("dropdown"), dropdownPage},
        {QStringLiteral("grid"), gridPage},
        {QStringLiteral("focus_and_borders"), focusPage},
        {QStringLiteral("brand"), brandPage},
        {QStringLiteral("older_theme"), olderThemePage},
    };
    // The returned vector is a temporary that lives until the loop ends, so its pages can be moved
    // out instead of copied. The reference must stay non-const, or the move would turn into a
    // copy.
    for (Page& p : formPages()) {
        all.push_back(std::move(p));
    }
    for (Page& p : displayPages()) {
        all.push_back(std::move(p));
    }
    for (Page& p : dialogPages()) {
        all.push_back(std::move(p));
    }
    return all;
}

} // namespace movra::gallery
