/*
 * Builds gallery pages for the display widgets: avatars, tiles, alerts, progress displays and lab
 * result tables, all with fixed sample data. Each page function starts with the column helper,
 * which loads the texts if needed and installs the vertical layout, and then adds captions and
 * samples from top to bottom. Small helpers arrange the samples, and others build the rows and the
 * picture for the lab table. States such as hovered, selected or open are set in code, so that
 * they can be seen without a user acting. displayPages hands out names and functions, and the
 * widgets are created when a function is called.
 */
#include "testing/design_gallery/display/display_gallery_pages.h"

#include "core/design/alerts/movra_alert.h"
#include "core/design/avatars/movra_avatar_accordion.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/form_field/flow_layout.h"
#include "core/design/lab_result_table/kivo_scrollable_table.h"
#include "core/design/lab_result_table/kivo_table.h"
#include "core/design/progress/movra_gauge.h"
#include "core/design/progress/movra_process_bar.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/design/tiles/movra_list_tile.h"
#include "core/design/tiles/movra_tile_builder.h"

#include "kivo_localization/l10n.h"

#include <QBuffer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace movra::gallery {

using namespace movra::kivo_table;

namespace {

// Leaves a language that is already loaded alone and falls back to English otherwise. Called from
// column, so the page functions need no call of their own.
void ensureCatalogue()
{
    if (!L10n::isLoaded()) {
        L10n::load(u"en");
    }
}

// Has to be the first call of a page function: it loads the texts before any widget is built and
// installs the layout that the rest of the page fills. A page can change the margins afterwards,
// as the two table pages do.
QVBoxLayout* column(QWidget* page)
{
    ensureCatalogue();
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(24, 24, 24, 24);
    l->setSpacing(16);
    return l;
}

QWidget* heading(const QString& text)
{
    return new MovraText(MovraTextDef::headlineMedium(text));
}

QWidget* caption(const QString& text)
{
    return new MovraText(MovraTextDef::bodySmall(text, MovraTextOptions().withColor(TextColor::secondary)));
}

// Puts a caption above a control. Because an alignment is passed, the control keeps its preferred
// width instead of being stretched to the column; avatars use the centred variant so that they
// stand in the middle under their names.
QWidget* labelled(const QString& name, QWidget* control, Qt::Alignment align = Qt::AlignLeft)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(caption(name));
    l->addWidget(control, 0, align);
    return w;
}

// Items side by side, wrapping onto the next line where the page is narrow.
QWidget* flow(const QList<QWidget*>& items)
{
    // Used where fixed-width items might not fit next to each other. The row helper, in contrast,
    // keeps its items on one line whatever the width.
    auto* w = new QWidget;
    auto* l = new FlowLayout(w, 16);
    for (QWidget* i : items) {
        l->addWidget(i);
    }
    return w;
}

QWidget* row(const QList<QWidget*>& items, int spacing = 16)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (QWidget* i : items) {
        // Top alignment keeps each item at its own height, so small and large avatars in one row
        // start on the same line and are not stretched.
        l->addWidget(i, 0, Qt::AlignTop);
    }
    // Collects the spare width at the right end, which keeps the items together at the left.
    l->addStretch();
    return w;
}

// Shortens the common case of options that differ from the defaults only in style and size.
MovraCircularAvatar::Options styled(AvatarStyle style, AvatarSize size = AvatarSize::medium)
{
    MovraCircularAvatar::Options o;
    o.style = style;
    o.size = size;
    return o;
}

// Creates an icon avatar frozen in a given interaction state, so that hover, press and focus can
// be seen side by side without a mouse or keyboard.
MovraCircularAvatar* clickable(AvatarStyle style, InteractionStates states, bool dotted = false, bool border = false)
{
    MovraCircularAvatar::Options o;
    o.style = style;
    // Makes the avatar a clickable one. It is set before the avatar is created, and the code below
    // uses a->button() without a check.
    o.onPressed = [] {};
    o.hasDottedBorder = dotted;
    o.hasBorder = border;
    auto* a = MovraCircularAvatar::icon(glyphs::info, o);
    // Imposes the state from outside; real pointer events could show only one avatar as hovered or
    // pressed at a time.
    a->button()->setPreviewStates(states);
    return a;
}

// A small picture of a blood smear-like pattern, as a device would send it.
QByteArray resultImage()
{
    // Paints the picture in code and returns it as encoded PNG bytes, the form in which
    // TableField::image receives it. Nothing random is involved, so each run gives the same
    // picture.
    QImage image(220, 120, QImage::Format_ARGB32);
    image.fill(QColor(250, 244, 246));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor cells[] = {QColor(214, 96, 112), QColor(196, 80, 98), QColor(228, 130, 142)};
    for (int i = 0; i < 40; ++i) {
        // The multiplication with a remainder scatters the 40 circles without a random generator.
        // For i = 4, x is 212 % 210 = 2 and y is 148 % 110 = 38, which puts the centre at (8, 44).
        // As x stays below 210 and y below 110, all centres lie inside the 220 by 120 image.
        const int x = (i * 53) % 210;
        const int y = (i * 37) % 110;
        p.setBrush(cells[i % 3]);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(x + 6, y + 6), 7, 7);
        // The background colour at an opacity of 200 out of 255: the centre of the circle becomes
        // paler, but some of its colour still shows through.
        p.setBrush(QColor(250, 244, 246, 200));
        p.drawEllipse(QPointF(x + 6, y + 6), 3, 3);
    }
    // Drawn after the loop, so this larger dark cell lies on top of the circles it overlaps.
    p.setBrush(QColor(92, 70, 160));
    p.drawEllipse(QPointF(150, 60), 12, 11);
    // Ends the painting before the image is read by save below; the painter would otherwise stay
    // active on it until the function returns.
    p.end();
    QByteArray bytes;
    // The buffer writes straight into bytes, which therefore holds the complete PNG data once save
    // is done. It is declared after bytes and so destroyed before it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Goes through the avatar variants in order: styles, sizes, rings, interaction states, double
// avatars, titles and bars. The captions name the samples in the order of the row below them, so a
// change to a row needs the same change in its caption.
void avatarsPage(QWidget* page)
{
    QVBoxLayout* l = column(page);
    l->addWidget(heading(QStringLiteral("Avatars")));
    QList<QWidget*> styles;
    // The styles are listed by hand together with their labels; a style added to the enum appears
    // here only after it gets its own pair.
    const std::pair<AvatarStyle, const char*> all[] = {{AvatarStyle::standard, "standard"},
                                                       {AvatarStyle::primary, "primary"},
                                                       {AvatarStyle::warning, "warning"},
                                                       {AvatarStyle::error, "error"},
                                                       {AvatarStyle::info, "info"},
                                                       {AvatarStyle::success, "success"},
                                                       {AvatarStyle::transparent, "transparent"},
                                                       {AvatarStyle::tertiary, "tertiary"}};
    for (const auto& [style, name] : all) {
        MovraCircularAvatar::Options o;
        o.style = style;
        styles << labelled(QString::fromLatin1(name), MovraCircularAvatar::icon(glyphs::speciesFallback, o),
                           Qt::AlignHCenter);
    }
    l->addWidget(caption(QStringLiteral("Styles (icon)")));
    l->addWidget(row(styles));

    l->addWidget(caption(QStringLiteral("Sizes: initials large, medium, small; text; tertiary; empty")));
    // The names are chosen to cover the forming of initials: lower case with an accented first
    // letter, two ordinary names, and a first name with no last name. A free text, a tertiary one
    // and the empty avatar follow.
    l->addWidget(
        row({MovraCircularAvatar::initials(QStringLiteral("émile"), QStringLiteral("zola"), AvatarSize::large,
                                           AvatarStyle::primary),
             MovraCircularAvatar::initials(QStringLiteral("Anna"), QStringLiteral("Berg")),
             MovraCircularAvatar::initials(QStringLiteral("tom"), QString(), AvatarSize::small, AvatarStyle::info),
             MovraCircularAvatar::text(QStringLiteral("+3"), AvatarSize::medium, AvatarStyle::success),
             MovraCircularAvatar::text(QStringLiteral("KB"), AvatarSize::large, AvatarStyle::tertiary),
             MovraCircularAvatar::empty()}));

    l->addWidget(caption(QStringLiteral("Rings: border, dashed (large, medium), dashed transparent")));
    // Starts from default options and sets only what the sample is about. The size is changed for
    // one of the four alone, which shows the dashed ring on a large avatar next to the default
    // size.
    MovraCircularAvatar::Options bordered;
    bordered.hasBorder = true;
    bordered.style = AvatarStyle::tertiary;
    MovraCircularAvatar::Options dashedLarge;
    dashedLarge.hasDottedBorder = true;
    dashedLarge.size = AvatarSize::large;
    dashedLarge.style = AvatarStyle::warning;
    MovraCircularAvatar::Options dashed;
    dashed.hasDottedBorder = true;
    dashed.style = AvatarStyle::success;
    MovraCircularAvatar::Options dashedTransparent;
    dashedTransparent.hasDottedBorder = true;
    dashedTransparent.style = AvatarStyle::transparent;
    l->addWidget(row(
        {MovraCircularAvatar::icon(glyphs::info, bordered), MovraCircularAvatar::icon(glyphs::clock, dashedLarge),
         MovraCircularAvatar::icon(glyphs::add, dashed), MovraCircularAvatar::icon(glyphs::add, dashedTransparent)}));

    l->addWidget(
        caption(QStringLiteral("Clickable: resting, hovered, pressed, focused (primary, transparent dashed, border)")));
    // Filled by position: hovered, pressed, focused. Members that are left out keep their
    // defaults, so {false, true} means pressed only. A change in the order of the members would
    // silently swap these samples.
    const InteractionStates rest, hover{true}, press{false, true}, focus{false, false, true};
    QList<QWidget*> states;
    // Two styles in four states give eight avatars, and only the transparent ones get the dashed
    // ring. The two bordered ones added below bring the row to ten.
    for (AvatarStyle style : {AvatarStyle::primary, AvatarStyle::transparent}) {
        for (const InteractionStates& s : {rest, hover, press, focus}) {
            states << clickable(style, s, style == AvatarStyle::transparent);
        }
    }
    states << clickable(AvatarStyle::standard, rest, false, true)
           << clickable(AvatarStyle::standard, focus, false, true);
    l->addWidget(row(states));

    l->addWidget(caption(QStringLiteral("Double avatars: standard, process")));
    // One sample for each of the two types. Both avatars are built in place, because the double
    // avatar needs two separate widgets.
    l->addWidget(
        row({new MovraDoubleAvatar(MovraCircularAvatar::initials(QStringLiteral("Anna"), QStringLiteral("Berg")),
                                   MovraCircularAvatar::icon(glyphs::speciesFallback, styled(AvatarStyle::primary)),
                                   MovraDoubleAvatarType::standard),
             new MovraDoubleAvatar(MovraCircularAvatar::icon(glyphs::clock, styled(AvatarStyle::success)),
                                   MovraCircularAvatar::icon(glyphs::info, styled(AvatarStyle::warning)),
                                   MovraDoubleAvatarType::process)}));

    l->addWidget(caption(QStringLiteral("Avatar title")));
    // The second title leaves out the last two arguments and so shows the short form with two
    // texts. The wider spacing of 48 keeps the two text blocks apart.
    l->addWidget(row(
        {new MovraAvatarTitle(MovraCircularAvatar::initials(QStringLiteral("Lea"), QStringLiteral("Novak"),
                                                            AvatarSize::large, AvatarStyle::primary),
                              QStringLiteral("Dr. Lea Novak"), QStringLiteral("Veterinarian"),
                              QStringLiteral("lea.novak@example.org"), true),
         new MovraAvatarTitle(MovraCircularAvatar::icon(glyphs::settings, styled(AvatarStyle::info, AvatarSize::large)),
                              QStringLiteral("Analyser 2"), QStringLiteral("Online"))},
        48));

    l->addWidget(caption(QStringLiteral("Avatar bars: with tag and actions, double avatar, no avatar")));
    // The three bars go from full to bare: this one has a tag, a second subtitle and two actions,
    // the next has two avatars and no actions, and the last has texts alone.
    MovraAvatarBarOptions a;
    a.title = QStringLiteral("Bello (Labrador Retriever)");
    a.tag = QStringLiteral("VIP");
    a.subtitle = QStringLiteral("Dog, 4 years, 31.5 kg, male");
    a.secondSubtitle = QStringLiteral("Chip 276098106543210");
    a.avatar = MovraCircularAvatar::icon(glyphs::speciesFallback, styled(AvatarStyle::primary));
    a.primaryAction = MovraButtonActionIcon(
        glyphs::edit, [] {}, QStringLiteral("Edit"));
    a.secondaryAction = MovraButtonActionIcon(
        glyphs::remove, [] {}, QStringLiteral("Remove"));
    l->addWidget(new MovraAvatarBar(a));
    MovraAvatarBarOptions b;
    b.title = QStringLiteral("Anna Berg");
    b.subtitle = QStringLiteral("Bello (Dog, Labrador Retriever, 4 years, 31.5 kg, male)");
    b.avatar = MovraCircularAvatar::initials(QStringLiteral("Anna"), QStringLiteral("Berg"));
    b.secondAvatar = MovraCircularAvatar::icon(glyphs::speciesFallback, styled(AvatarStyle::primary));
    // Limits the texts to one line, tried on the longest subtitle of the three bars.
    b.maxLines = 1;
    l->addWidget(new MovraAvatarBar(b));
    MovraAvatarBarOptions c;
    c.title = QStringLiteral("No avatar: the texts start at the left edge");
    c.subtitle = QStringLiteral("Second line");
    l->addWidget(new MovraAvatarBar(c));
    l->addStretch();
}

// Shows tiles, expansion tiles, accordions, alerts, info bars and cards. Local lambdas build the
// samples that occur more than once, so that the variants differ only in the arguments passed to
// them.
void tilesAlertsPage(QWidget* page)
{
    QVBoxLayout* l = column(page);
    l->addWidget(heading(QStringLiteral("Tiles")));
    // Puts the text into a box with margins of its own, so that it does not touch the tile's edge.
    auto tileText = [](const QString& t) {
        auto* box = new QWidget;
        auto* bl = new QVBoxLayout(box);
        bl->setContentsMargins(16, 12, 16, 12);
        bl->addWidget(new MovraText(MovraTextDef::bodyMedium(t)));
        return box;
    };
    // Selection and focus are plain constructor arguments, the third and the fourth. This lets the
    // three states stand next to each other although no tile really has the focus.
    auto* resting = new MovraTileBuilder(tileText(QStringLiteral("Resting")));
    auto* selected = new MovraTileBuilder(tileText(QStringLiteral("Selected")), {}, true);
    auto* focused = new MovraTileBuilder(tileText(QStringLiteral("Focused (2 px)")), {}, false, true);
    l->addWidget(row({resting, selected, focused}));

    // Shared by both list tiles. The first gets all three entries with a limit of two visible
    // ones, the second only the first entry, so just the first has something to hide.
    QList<MovraButtonAction> actions{MovraButtonAction(QStringLiteral("Open case"), [] {}),
                                     MovraButtonAction(QStringLiteral("Lab order"), [] {}),
                                     MovraButtonAction(QStringLiteral("Remove"), [] {})};
    MovraAvatarBarOptions bar;
    bar.title = QStringLiteral("Anna Berg");
    bar.subtitle = QStringLiteral("Lindenstraße 4, 10115 Berlin");
    bar.avatar = MovraCircularAvatar::initials(QStringLiteral("Anna"), QStringLiteral("Berg"));
    l->addWidget(caption(
        QStringLiteral("List tiles: standard status with three actions (two visible), warning status with one")));
    l->addWidget(new MovraListTile(MovraTileStatus::standard, nullptr, new MovraAvatarBar(bar),
                                   new MovraListTileActions(2, actions, 220), [] {}));
    // Copies the options of the first bar and then replaces title, subtitle and avatar.
    MovraAvatarBarOptions bar2 = bar;
    bar2.title = QStringLiteral("Bello");
    bar2.subtitle = QStringLiteral("Result outstanding");
    // The avatar must be replaced and not just kept from the copy: the copied member points to the
    // widget already given to the first bar, and a widget can have only one parent.
    bar2.avatar = MovraCircularAvatar::icon(glyphs::speciesFallback, styled(AvatarStyle::warning));
    l->addWidget(new MovraListTile(
        MovraTileStatus::warning, nullptr, new MovraAvatarBar(bar2), new MovraListTileActions(2, {actions[0]}, 220),
        [] {}, true));

    l->addWidget(caption(QStringLiteral("Expansion tiles: closed and open")));
    // The first tile is built closed and has a short caption as its content; the second is built
    // open, which makes its body text visible at once.
    l->addWidget(new MovraExpansionTile(MovraTileStatus::none,
                                        new MovraText(MovraTextDef::bodyMedium(QStringLiteral("Haematology"))),
                                        caption(QStringLiteral("12 parameters")), {},
                                        caption(QStringLiteral("content")), false, 1, QStringLiteral("g1")));
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 8, 16, 8);
    bodyLayout->addWidget(
        new MovraText(MovraTextDef::bodySmall(QStringLiteral("Leukocytes, erythrocytes, haemoglobin, haematocrit"))));
    l->addWidget(new MovraExpansionTile(
        MovraTileStatus::standard, new MovraText(MovraTextDef::bodyMedium(QStringLiteral("Clinical chemistry"))),
        caption(QStringLiteral("18 parameters")), {}, body, true, 1, QStringLiteral("g2")));

    l->addWidget(caption(QStringLiteral(
        "Avatar accordion: an inactive entry and the active one (open in place; on small displays with \"Show details\")")));
    // Builds an accordion entry for the given name. All entries share the same address, actions
    // and info bars; only the name and the active flag differ.
    auto accordion = [](bool active, const QString& first, const QString& last) {
        MovraAvatarAccordionOptions o;
        // A function and not a finished widget, so a new avatar can be made for each place that
        // needs one, for example in place and in a dialog. The names are captured by value because
        // the function outlives this call.
        o.avatar = [first, last] { return MovraCircularAvatar::initials(first, last); };
        o.title = first + QStringLiteral(" ") + last;
        o.dialogTitle = QStringLiteral("Customer");
        o.subtitle = QStringLiteral("Lindenstraße 4, 10115 Berlin");
        o.onEdit = [] {};
        // Returns new info bars on each call, for the same reason as the avatar.
        o.infoBars = [] {
            return QList<QWidget*>{
                MovraInfoBar::sidebar(glyphs::info, QStringLiteral("anna.berg@example.org"), QStringLiteral("E-mail")),
                MovraInfoBar::sidebar(glyphs::clock, QStringLiteral("+49 30 1234567"), QStringLiteral("Phone"))};
        };
        o.primaryAction = MovraButtonAction(QStringLiteral("Add animal"), [] {});
        o.secondaryAction = MovraButtonAction(QStringLiteral("Send invitation"), [] {});
        o.tertiaryAction = MovraButtonAction(QStringLiteral("Remove customer"), [] {});
        o.isActive = active;
        auto* a = new MovraAvatarAccordion(o);
        // With a fixed width the flow layout can place the two entries side by side once the page
        // offers 680 pixels plus the gap, and one below the other on narrower pages.
        a->setFixedWidth(340);
        return a;
    };
    l->addWidget(flow({accordion(false, QStringLiteral("Olaf"), QStringLiteral("Lind")),
                       accordion(true, QStringLiteral("Anna"), QStringLiteral("Berg"))}));

    l->addWidget(heading(QStringLiteral("Alerts")));
    // One small alert per style, differing only in title and style, so the colours can be compared
    // directly. The large alert after the loop goes without title and icon.
    const std::pair<AlertStyle, const char*> styles[] = {{AlertStyle::warning, "Device offline"},
                                                         {AlertStyle::error, "Results not loaded"},
                                                         {AlertStyle::info, "No lab devices yet"}};
    for (const auto& [style, text] : styles) {
        l->addWidget(
            new MovraAlert({QStringLiteral("Check the connection of the box and try again."), QString::fromUtf8(text),
                            QStringLiteral("Retry"), [] {}, glyphs::settings, std::nullopt, AlertSize::small, style}));
    }
    l->addWidget(new MovraAlert({QStringLiteral("No customers found for \"Berg\"."), std::nullopt,
                                 QStringLiteral("Add customer"), [] {}, std::nullopt, std::nullopt, AlertSize::large,
                                 AlertStyle::info}));

    l->addWidget(heading(QStringLiteral("Info bars and cards")));
    l->addWidget(MovraInfoBar::sidebar(glyphs::info, QStringLiteral("anna.berg@example.org"), QStringLiteral("E-mail"),
                                       MovraButtonActionIcon(
                                           glyphs::edit, [] {}, QStringLiteral("Edit"))));
    l->addWidget(MovraInfoBar::sidebar(glyphs::clock, QStringLiteral("+49 30 1234567"), QStringLiteral("Phone")));
    // Builds a member card in which the button at the bottom is optional. The three calls below
    // cover large with button, large without, and error with button.
    auto card = [](MovraInfoCardStyle style, bool action, const QString& name) {
        auto* title = new MovraAvatarTitle(
            MovraCircularAvatar::initials(name, QStringLiteral("Muster"), AvatarSize::large, AvatarStyle::primary),
            name + QStringLiteral(" Muster"), QStringLiteral("Assistant"));
        // Stays empty when no action is wanted, which tells the card to leave the button out; an
        // action with an empty text would not be the same.
        std::optional<MovraButtonAction> bottom;
        if (action) {
            bottom = MovraButtonAction(QStringLiteral("Edit member"), [] {});
        }
        auto* c = new MovraInfoCard(title,
                                    MovraButtonActionIcon(
                                        glyphs::remove, [] {}, QStringLiteral("Remove")),
                                    bottom, {caption(QStringLiteral("Since 2021"))}, style);
        c->setFixedWidth(260);
        return c;
    };
    l->addWidget(flow({card(MovraInfoCardStyle::large, true, QStringLiteral("Jana")),
                       card(MovraInfoCardStyle::large, false, QStringLiteral("Olaf")),
                       card(MovraInfoCardStyle::error, true, QStringLiteral("Paul"))}));
    l->addStretch();
}

// Builds n treatments for the process bar. The states repeat after five entries: with n = 6 the
// last one has index 5, and 5 % 5 = 0 gives success again. The first flag is true for index 1 only
// and the last flag for index 0 only, so a single treatment never has the first flag set. For n =
// 0 the list is empty.
QList<MovraProcessAction> steps(int n)
{
    const MovraProcessStateType states[] = {MovraProcessStateType::success, MovraProcessStateType::unknown,
                                            MovraProcessStateType::negative, MovraProcessStateType::progress,
                                            MovraProcessStateType::pending};
    QList<MovraProcessAction> out;
    for (int i = 0; i < n; ++i) {
        out << MovraProcessAction{glyphs::speciesFallback, [] {}, i == 1, states[i % 5], i == 0};
    }
    return out;
}

// Shows process bars, gauges and progress indicators. The values are picked at and beyond the
// limits, where such displays are most likely to differ.
void progressPage(QWidget* page)
{
    QVBoxLayout* l = column(page);
    l->addWidget(heading(QStringLiteral("Process bar")));
    const MovraButtonActionMore<MovraButtonAction> more(
        glyphs::add, {MovraButtonAction(QStringLiteral("Add treatment"), [] {})}, MoreButtonType::tertiary);
    // The start has a press handler and the end has none. Both are reused for all three bars, so
    // only the number of treatments changes between them.
    const MovraProcessAction start{glyphs::clock, [] {}, false, MovraProcessStateType::success, false};
    const MovraProcessAction end{glyphs::info, {}, true, MovraProcessStateType::pending, false};
    // One treatment is the smallest case here, and six is one more than the number of different
    // states, so the longest bar shows all five states and one repetition.
    for (int n : {1, 3, 6}) {
        l->addWidget(labelled(QStringLiteral("%1 treatment(s)").arg(n),
                              new MovraProcessBar({start}, steps(n), end, more, true)));
    }
    l->addWidget(heading(QStringLiteral("Gauges (range 4 to 8)")));
    auto* gauges = new QWidget;
    auto* grid = new QGridLayout(gauges);
    grid->setHorizontalSpacing(24);
    // Counts the grid columns. From here to the end of the function this name hides the column
    // helper, which was called above.
    int column = 0;
    // Below the range, on its lower limit, in the middle, on its upper limit and above it. Each
    // value gets one grid column with the caption, the normal gauge and the small gauge in rows 0
    // to 2.
    for (double v : {1.0, 4.0, 6.0, 8.0, 10.0}) {
        grid->addWidget(caption(QStringLiteral("value %1").arg(v)), 0, column);
        auto* normal = MovraGauge::normal(v, 4, 8);
        normal->setMinimumWidth(120);
        grid->addWidget(normal, 1, column);
        auto* small = MovraGauge::small(v, 4, 8);
        grid->addWidget(small, 2, column);
        ++column;
    }
    // After the loop the counter is 5, so this goes into the sixth column. It shows a range of
    // zero width, where a position worked out by dividing by max - min would mean a division by
    // zero.
    grid->addWidget(caption(QStringLiteral("min = max (5)")), 0, column);
    grid->addWidget(MovraGauge::normal(5, 5, 5), 1, column);
    // Takes the third row of the last column, which has no small gauge, and shows the normal gauge
    // with its text enlarged by half.
    auto* scaled = MovraGauge::normal(7, 4, 8);
    scaled->setTextScaleFactor(1.5);
    grid->addWidget(scaled, 2, column);
    l->addWidget(gauges);

    l->addWidget(heading(QStringLiteral("Loading and progress indicators")));
    // A partly filled indicator and a completely filled one, so that the end state can be seen as
    // well.
    l->addWidget(labelled(QStringLiteral("Step 3 of 6"), new MovraLoadingIndicator(3, 6)));
    l->addWidget(labelled(QStringLiteral("Step 6 of 6"), new MovraLoadingIndicator(6, 6)));
    auto* small = new MovraProgressIndicator(false);
    auto* large = new MovraProgressIndicator(true, std::nullopt, QStringLiteral("Saving lab order..."));
    l->addWidget(row({small, large}, 48));
    auto* overlayHost = new QWidget;
    overlayHost->setFixedHeight(200);
    auto* hostLayout = new QVBoxLayout(overlayHost);
    hostLayout->addWidget(new MovraText(MovraTextDef::bodyLarge(QStringLiteral("A dialog under the overlay"))));
    // Given only a parent and not added to the layout, which would put it in a row below the text
    // instead of over it. It is created after the text and therefore stacks above it. The parent
    // deletes it, so the pointer need not be kept.
    new MovraProgressIndicatorOverlay(QStringLiteral("Saving..."), overlayHost);
    l->addWidget(labelled(QStringLiteral("Overlay"), overlayHost));
    l->addStretch();
}

// Builds one table row with four cells: name, value, range and gauge. The order must match the
// four header cells in labTablePage. A result is given either as a number or as a text, with the
// other one left empty.
TableEntry param(const QString& name, const QString& abbreviation, std::optional<double> number,
                 std::optional<QString> text, const QString& unit, Range range, std::optional<QString> flag = {})
{
    // An empty unit becomes std::nullopt, so the table can tell "no unit" from a unit text. The
    // text and the flag are moved into the value here and must not be read from the parameters
    // afterwards.
    const Value v{number, std::move(text), unit.isEmpty() ? std::nullopt : std::optional<QString>(unit),
                  std::move(flag)};
    // The value cell and the gauge cell get the same value and range, so the two cannot contradict
    // each other.
    return {{TableField::parameter(name, abbreviation), TableField::value(range, v), TableField::range(range),
             TableField::rangeGauge(range, v)}};
}

// Supplies three groups that cover the kinds of results the table has to show: numbers inside,
// below and above their range, ranges open at one end, text results, an image and descriptions.
// The flags are given by hand and not worked out from the ranges, so a changed number needs a look
// at its flag: 4.91 lies below 5.5 and has L, 612 lies above 500 and has H.
QList<TableGroup> labGroups()
{
    TableGroup haematology{QStringLiteral("Haematology"), {}};
    haematology.entries << param(QStringLiteral("Leukocytes"), QStringLiteral("WBC"), 11.42, {},
                                 QStringLiteral("10^9/l"), {6.0, 17.0, {}})
                        << param(QStringLiteral("Erythrocytes"), QStringLiteral("RBC"), 4.91, {},
                                 QStringLiteral("10^12/l"), {5.5, 8.5, {}}, QStringLiteral("L"))
                        << param(QStringLiteral("Haemoglobin"), QStringLiteral("HGB"), 152, {}, QStringLiteral("g/l"),
                                 {120.0, 180.0, {}})
                        << param(QStringLiteral("Platelets"), QStringLiteral("PLT"), 612, {}, QStringLiteral("10^9/l"),
                                 {200.0, 500.0, {}}, QStringLiteral("H"));
    // A result without number, unit or limits; only its text is shown as the value.
    TableEntry smear = param(QStringLiteral("Blood smear"), QString(), {}, QStringLiteral("see image"), QString(), {});
    // Appended after the four regular cells, so this row has six fields while the header has four.
    // The image and the description are extra content without a header cell of their own.
    smear.fields << TableField::image(resultImage())
                 << TableField::description(
                        {TableTextElement::paragraph(QStringLiteral("Anisocytosis (+), a few target cells.")),
                         TableTextElement::line(QStringLiteral("Assessed by: L. Novak"))});
    haematology.entries << smear;
    // Has the strongly deviating results, with doubled flags: 1480 against an upper limit of 125,
    // and 2.1 against a lower limit of 4.11. Total protein has a lower limit only, so its range is
    // open at the top.
    TableGroup chemistry{QStringLiteral("Clinical chemistry"), {}};
    chemistry.entries << param(QStringLiteral("Alanine aminotransferase"), QStringLiteral("ALT"), 1480, {},
                               QStringLiteral("U/l"), {10.0, 125.0, {}}, QStringLiteral("HH"))
                      << param(QStringLiteral("Creatinine"), QStringLiteral("CREA"), 88, {}, QStringLiteral("µmol/l"),
                               {44.0, 159.0, {}})
                      << param(QStringLiteral("Glucose"), QStringLiteral("GLU"), 2.1, {}, QStringLiteral("mmol/l"),
                               {4.11, 7.95, {}}, QStringLiteral("LL"))
                      << param(QStringLiteral("Total protein"), QStringLiteral("TP"), 61, {}, QStringLiteral("g/l"),
                               {52.0, std::nullopt, {}});
    TableGroup serology{QStringLiteral("Serology"), {}};
    // The expected result is a text here, so both numeric limits are empty and the range carries
    // "negative" in their place.
    serology.entries << param(QStringLiteral("Leishmania antibodies"), QStringLiteral("LEISH"), {},
                              QStringLiteral("negative"), QString(),
                              {std::nullopt, std::nullopt, QStringLiteral("negative")});
    // The result differs from the expected text, and the flag is a sign instead of a letter.
    TableEntry titre = param(QStringLiteral("Anaplasma"), QString(), {}, QStringLiteral("positive"), QString(),
                             {std::nullopt, std::nullopt, QStringLiteral("negative")}, QStringLiteral("!"));
    // Puts a small table inside the description. Each of its rows needs as many cells as there are
    // headings, three in this case.
    titre.fields << TableField::description(
        {TableTextElement::paragraph(QStringLiteral("Titre course:")),
         TableTextElement::table(
             {QStringLiteral("Date"), QStringLiteral("Titre"), QStringLiteral("Rating")},
             {{QStringLiteral("02.02.2026"), QStringLiteral("1:80"), QStringLiteral("borderline")},
              {QStringLiteral("03.03.2026"), QStringLiteral("1:320"), QStringLiteral("positive")}})});
    serology.entries << titre;
    return {haematology, chemistry, serology};
}

// Returns a configuration for row index 0 and std::nullopt for all other rows, which leaves those
// to the table. The second argument is ignored, so a selection changes nothing.
ConfigurationBuilder fixedBuilder()
{
    return [](int rowIndex, std::optional<bool>) -> std::optional<TableFieldConfiguration> {
        if (rowIndex == 0) {
            return TableFieldConfiguration{12, 4, 3};
        }
        return std::nullopt;
    };
}

// Shows the complete lab result table with its title, two actions and all three groups.
void labTablePage(QWidget* page)
{
    QVBoxLayout* l = column(page);
    // Replaces the margins set by column: without the 24 pixels at the sides the table can use the
    // full page width.
    l->setContentsMargins(0, 8, 0, 8);
    const TableEntry header{
        {TableField::header(QStringLiteral("Parameter")), TableField::header(QStringLiteral("Result")),
         TableField::header(QStringLiteral("Reference range")), TableField::header(QStringLiteral("Rating"))}};
    TableInformation info{QStringLiteral("Lab results"),
                          QStringLiteral("Bello, blood panel of 03.03.2026"),
                          QStringLiteral("In-house analyser 2, order 2026-0413"),
                          {TableAction{QStringLiteral("Send by e-mail"), glyphs::edit, [] {}},
                           TableAction{QStringLiteral("Settings"), glyphs::settings, [] {}}}};
    auto* table = new KivoTable(labGroups(), header, fixedBuilder(), info);
    // A still picture of the whole table: every row is built now, not when scrolled to.
    for (int i = 0; i < table->body()->rowCount(); ++i) {
        // The returned row is not needed; the call is made for its effect of creating the row.
        table->body()->rowAt(i);
    }
    l->addWidget(table);
    l->addStretch();
}

// Shows a history table with one column per date. The data is held in a plain array and turned
// into table rows in two nested loops, the outer one over the parameters and the inner one over
// their values.
void pagedTablePage(QWidget* page)
{
    QVBoxLayout* l = column(page);
    l->setContentsMargins(0, 8, 0, 8);
    // Starts with the parameter column; the loop adds the six dates. That makes seven header
    // cells, the same number as in each row: one name and six values.
    TableEntry header{{TableField::header(QStringLiteral("Parameter"))}};
    const QStringList dates{QStringLiteral("03.03.2026"), QStringLiteral("02.02.2026"), QStringLiteral("12.01.2026"),
                            QStringLiteral("05.11.2025"), QStringLiteral("20.08.2025"), QStringLiteral("01.06.2025")};
    for (const QString& d : dates) {
        header.fields << TableField::header(d);
    }
    // One parameter with its limits and one value per date, in the order of the dates list. An
    // initialiser with fewer than six values would compile and fill up with 0, which would then
    // appear as a measured result.
    struct P
    {
        const char* name;
        const char* abbreviation;
        const char* unit;
        double min, max;
        double values[6];
    } params[] = {{"Leukocytes", "WBC", "10^9/l", 6, 17, {11.4, 18.2, 16.9, 9.3, 5.1, 7.7}},
                  {"Alanine aminotransferase", "ALT", "U/l", 10, 125, {1480, 630, 210, 98, 77, 64}},
                  {"Glucose", "GLU", "mmol/l", 4.11, 7.95, {2.1, 4.4, 5.0, 6.1, 8.4, 5.5}},
                  {"Creatinine", "CREA", "µmol/l", 44, 159, {88, 92, 101, 95, 90, 87}}};
    TableGroup group{QStringLiteral("History of lab values"), {}};
    for (const P& p : params) {
        TableEntry e{{TableField::parameter(QString::fromUtf8(p.name), QString::fromUtf8(p.abbreviation))}};
        for (double v : p.values) {
            // All values of a row share its limits and unit. The unit has to be read as UTF-8,
            // because the micro sign takes two bytes there and would turn into two characters if
            // read as Latin-1.
            e.fields << TableField::scrollableValue({v, {}, QString::fromUtf8(p.unit), {}}, {p.min, p.max, {}});
        }
        group.entries << e;
    }
    // Chooses the configuration by row and selection. Index 0 gets {4, 3, 3} whether selected or
    // not; other rows get {5, 4, 3} when selected and {3, 2, 1} otherwise. A selection state that
    // is not given counts as not selected, by way of value_or(false).
    ConfigurationBuilder builder = [](int rowIndex,
                                      std::optional<bool> selected) -> std::optional<TableFieldConfiguration> {
        if (rowIndex == 0) {
            return TableFieldConfiguration{4, 3, 3};
        }
        return selected.value_or(false) ? TableFieldConfiguration{5, 4, 3} : TableFieldConfiguration{3, 2, 1};
    };
    auto* table = new KivoScrollableTable({group}, header, builder);
    // Lets changes take effect at once, so that a still picture does not catch the table in the
    // middle of a movement.
    table->linkedController()->setAnimationsEnabled(false);
    // Reserves room for the table, as the stretch added below it would otherwise compete for the
    // height of the page.
    table->setMinimumHeight(420);
    l->addWidget(table);
    l->addStretch();
}

} // namespace

// Pairs each page name with its function without calling it. A new page has to be added here to be
// part of the gallery.
std::vector<Page> displayPages()
{
    return {
        {QStringLiteral("display_avatars"), avatarsPage},
        {QStringLiteral("display_tiles_alerts"), tilesAlertsPage},
        {QStringLiteral("display_progress"), progressPage},
        {QStringLiteral("display_lab_table"), labTablePage},
        {QStringLiteral("display_paged_table"), pagedTablePage},
    };
}

} // namespace movra::gallery
