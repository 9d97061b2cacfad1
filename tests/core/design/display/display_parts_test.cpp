/*
 * Checks how tiles, alerts, cards, avatar titles and accordions lay out, react to input and change
 * between their states. Most cases place one widget in a themed window of a chosen width, because
 * that width decides whether actions wrap, texts are cut, or an accordion opens in place or in a
 * dialog. Clicks, keys and hand-made events drive the widgets, and callbacks count into local
 * integers that the checks read. Layout, deferred deletion and animation finish only when events
 * run, so many steps process events before they look at the outcome.
 */
#include "core/design/alerts/movra_alert.h"
#include "core/design/avatars/movra_avatar_accordion.h"
#include "core/design/layout/movra_bottom_button_bar.h"
#include "core/design/lab_result_table/display_texts.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/tiles/movra_list_tile.h"
#include "core/design/tiles/movra_tile_builder.h"
#include "tests/support/qt_wait.h"

#include <QCursor>
#include <QEnterEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace movra;

namespace {

// Hosts one widget under test in a window 700 pixels high. Adding the content to the layout makes
// it a child of the window, so a widget made with new is deleted together with this object and
// must not be deleted by the test. Counters that callbacks write to are declared before it, so
// that they outlive the widgets.
struct Window
{
    QWidget window;
    explicit Window(QWidget* content, int width)
    {
        // The theme is set before the content joins the window, so it can already be found during
        // the first layout.
        setWidgetTheme(&window, std::make_shared<const ToolkitTheme>(
                                    ToolkitTheme{Brightness::light, {}, {MovraThemeData::quarro(Brightness::light)}}));
        auto* l = new QVBoxLayout(&window);
        l->addWidget(content);
        // Has to come before show(). The window then counts as visible and is laid out without
        // appearing on the display, so isVisible() and geometry can be tested.
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(width, 700);
        window.show();
        // Runs the pending show and layout events, so a test can read sizes and positions right
        // after building the window.
        QApplication::processEvents();
    }
};

TEST(TileActions, VisibleCountByReservedWidth)
{
    // Two actions of 220 with a gap of 8 reserve 448. With 448 available both are visible; with
    // 447 only one is, though the reserved width stays 448. A NaN width counts as no limit, so
    // both show. One action stays visible even when only 100 of its 220 are available, and an
    // infinite action width, meaning a row-wide button, leaves room for one.
    struct Case
    {
        int maxVisible;
        double actionWidth, available;
        double reserved;
        int visible;
    } cases[] = {
        {2, 220, 448, 448, 2},
        {2, 220, 447, 448, 1},
        {2, 220, std::nan(""), 448, 2},
        {1, 220, 100, 220, 1},
        {2, std::numeric_limits<double>::infinity(), 5000, std::numeric_limits<double>::infinity(), 1},
    };
    for (const Case& c : cases) {
        const ListTileActionsPlan plan = planListTileActions(c.maxVisible, c.actionWidth, c.available);
        // Exact comparison works for the infinite row because infinity equals itself. A NaN never
        // does, so it may stand in available but not in reserved.
        EXPECT_EQ(plan.reservedWidth, c.reserved);
        EXPECT_EQ(plan.visible, c.visible) << c.available;
    }

    QList<MovraButtonAction> three{MovraButtonAction(QStringLiteral("Open"), [] {}),
                                   MovraButtonAction(QStringLiteral("Order"), [] {}),
                                   MovraButtonAction(QStringLiteral("Remove"), [] {})};
    // Three actions with at most two shown leave one over, which is why a more button must exist
    // here.
    auto* wide = new MovraListTileActions(2, three, 220);
    Window w(wide, 1440);
    ASSERT_EQ(wide->visibleCount(), 2);
    ASSERT_NE(wide->moreButton(), nullptr);
    // From the left: more button, the second action (tertiary), the first (primary) at the end.
    ASSERT_EQ(wide->slotWidgets().size(), 2);
    // The cast holds because three actions fill both slots. With a single action the first slot is
    // only a placeholder, as in the case below, and must not be cast.
    EXPECT_EQ(static_cast<MovraButton*>(wide->slotWidgets()[0])->type(), ButtonType::tertiary);
    EXPECT_EQ(static_cast<MovraButton*>(wide->slotWidgets()[1])->type(), ButtonType::primary);
    EXPECT_LT(wide->moreButton()->x(), wide->slotWidgets()[0]->x());

    auto* one = new MovraListTileActions(2, {three[0]}, 220);
    Window w2(one, 1440);
    ASSERT_EQ(one->slotWidgets().size(), 2);
    EXPECT_EQ(one->moreButton(), nullptr);
    EXPECT_EQ(one->slotWidgets()[0]->width(), 220); // the empty slot keeps the button in place
}

// A row-wide primary button whose label does not fit beside the more button goes to a line of
// its own and reads whole; the same button comes back beside the more button when there is room.
TEST(TileActions, RowWidePrimaryButtonWrapsBelowTheMoreButtonRatherThanCutItsLabel)
{
    const QString label = QStringLiteral("Ajouter un appareil de laboratoire");
    QList<MovraButtonAction> actions{MovraButtonAction(label, [] {}),
                                     MovraButtonAction(QStringLiteral("Accès à distance"), [] {})};
    // The infinite width asks for a button as wide as the row. Only one action may show, so the
    // second goes behind the more button.
    auto* row = new MovraListTileActions(1, actions, std::numeric_limits<double>::infinity());
    Window w(row, 1000);
    ASSERT_NE(row->moreButton(), nullptr);
    ASSERT_EQ(row->slotWidgets().size(), 1);
    auto* primary = static_cast<MovraButton*>(row->slotWidgets()[0]);
    // The narrowest row that holds the more button, a gap of 8 and the whole label. It is computed
    // from size hints, so the cases below follow the font in use instead of fixed pixel numbers.
    const int needed = row->moreButton()->sizeHint().width() + 8 + primary->sizeHint().width();

    // The widths are applied to one and the same row in this order. Exactly the needed width still
    // fits and one pixel less wraps; the last entry returns to the first width to show that
    // wrapping is undone.
    struct Case
    {
        int rowWidth;
        bool wrapped;
    } cases[] = {{needed + 40, false},
                 {needed, false},
                 {needed - 1, true},
                 {primary->sizeHint().width(), true},
                 {needed + 40, false}};
    for (const Case& c : cases) {
        // The layout takes its margin off both sides, so the window is made that much wider to
        // give the row exactly rowWidth. With a margin of 9, a row of 400 needs a window of 418.
        w.window.resize(c.rowWidth + 2 * w.window.layout()->contentsMargins().left(), 700);
        QApplication::processEvents();
        ASSERT_EQ(row->width(), c.rowWidth);
        EXPECT_EQ(row->isWrapped(), c.wrapped) << c.rowWidth;
        ASSERT_EQ(row->slotWidgets().value(0), primary) << "the button is moved, never rebuilt";
        EXPECT_EQ(primary->shownLabel().toStdString(), label.toStdString()) << c.rowWidth;
        const QRect more = row->moreButton()->geometry();
        // geometry() is relative to the direct parent, which need not be the row itself. Mapping
        // into the row makes the positions comparable wherever the button is placed.
        const QRect button(primary->mapTo(row, QPoint(0, 0)), primary->size());
        if (c.wrapped) {
            EXPECT_GE(button.top(), row->moreButton()->mapTo(row, QPoint(0, more.height())).y()) << c.rowWidth;
            EXPECT_EQ(button.width(), c.rowWidth);
            EXPECT_EQ(row->moreButton()->mapTo(row, QPoint(0, 0)).x(), 0);
            // The row has to ask for the height of both lines and the gap, or the button on the
            // second line would be cut off.
            EXPECT_GE(row->height(), more.height() + 8 + button.height());
        } else {
            EXPECT_EQ(button.top(), row->moreButton()->mapTo(row, QPoint(0, 0)).y()) << c.rowWidth;
            // QRect::right() is left + width - 1, so a button that touches the right edge of a
            // 400-pixel row has a right() of 399.
            EXPECT_EQ(button.right(), c.rowWidth - 1);
        }
    }
}

TEST(Alerts, ButtonsOnlyWithTheirParts)
{
    int pressed = 0;
    auto press = [&] { ++pressed; };
    // A label alone gives no button; a callback is needed too, and a small alert also needs an
    // icon. The last row has label and callback but no icon, so it stays without a button, while
    // the same parts in a large alert give one. The icon button's tooltip is the given one, or
    // else the label.
    struct Case
    {
        MovraAlertOptions options;
        bool hasButton;
        QString tooltip;
    } cases[] = {
        {{QStringLiteral("t"), {}, QStringLiteral("Retry"), {}, {}, {}, AlertSize::large, AlertStyle::info}, false, {}},
        {{QStringLiteral("t"), {}, QStringLiteral("Retry"), press, {}, {}, AlertSize::large, AlertStyle::info},
         true,
         {}},
        {{QStringLiteral("t"),
          {},
          QStringLiteral("Retry"),
          press,
          glyphs::settings,
          {},
          AlertSize::small,
          AlertStyle::error},
         true,
         QStringLiteral("Retry")},
        {{QStringLiteral("t"),
          {},
          QStringLiteral("Retry"),
          press,
          glyphs::settings,
          QStringLiteral("Settings"),
          AlertSize::small,
          AlertStyle::warning},
         true,
         QStringLiteral("Settings")},
        {{QStringLiteral("t"), {}, QStringLiteral("Retry"), press, {}, {}, AlertSize::small, AlertStyle::info},
         false,
         {}},
    };
    for (const Case& c : cases) {
        MovraAlert alert(c.options);
        EXPECT_EQ(alert.actionButton() != nullptr, c.hasButton);
        // An empty tooltip in the table means that the row makes no claim about it, not that the
        // button must have none.
        if (alert.actionButton() && !c.tooltip.isEmpty()) {
            EXPECT_EQ(alert.actionButton()->options().tooltip, c.tooltip);
        }
    }
    EXPECT_EQ(alertBackground(AlertStyle::error, MovraColor::quarro(Brightness::light)),
              MovraColor::quarro(Brightness::light).criticalBackground);
}

// A subtitle too long for its one line ends in an ellipsis; cut after a first wrapped line it
// would read as a shorter word ("chemistry-" of "chemistry-analyser").
TEST(AvatarTitle, ALongSubtitleShowsItIsCut)
{
    auto* title =
        new MovraAvatarTitle(MovraCircularAvatar::initials(QStringLiteral("A"), QStringLiteral("B"), AvatarSize::large),
                             QStringLiteral("Chemie"), QStringLiteral("chemistry-analyser"));
    Window window(title, 90);
    MovraText* subtitle = nullptr;
    // The subtitle is found by its full string. This works although it is cut, because text()
    // keeps the whole text and only the drawn line is shortened.
    for (auto* text : title->findChildren<MovraText*>()) {
        if (text->text() == QStringLiteral("chemistry-analyser")) {
            subtitle = text;
        }
    }
    ASSERT_TRUE(subtitle);
    // Both checks are needed: a text broken at its hyphen with the rest hidden could also count as
    // one line, and only the ellipsis tells the reader that something is missing.
    EXPECT_EQ(subtitle->lineCount(), 1);
    EXPECT_TRUE(subtitle->isElided());
}

// A dialog's title in the sidebar (268 pixels wide) takes a second line before it is cut.
TEST(AvatarTitle, ALongTitleWrapsOntoASecondLine)
{
    const QString name = QStringLiteral("Nuevos miembros del equipo");
    auto* title =
        new MovraAvatarTitle(MovraCircularAvatar::icon(glyphs::add, {}), name, std::nullopt, std::nullopt, true);
    Window window(title, 268);
    const MovraText* text = nullptr;
    for (auto* candidate : title->findChildren<MovraText*>()) {
        if (candidate->text() == name) {
            text = candidate;
        }
    }
    ASSERT_TRUE(text);
    // Two lines without an ellipsis mean that the whole 26-character name can be read.
    EXPECT_EQ(text->lineCount(), 2);
    EXPECT_FALSE(text->isElided());
}

TEST(InfoCard, LargeWithoutActionIsAsHighAsWithOne)
{
    // Builds two cards that differ only in the bottom action, so a difference in height could come
    // from nothing else.
    auto make = [](bool action) {
        auto* title = new MovraAvatarTitle(
            MovraCircularAvatar::initials(QStringLiteral("A"), QStringLiteral("B"), AvatarSize::large),
            QStringLiteral("Anna Berg"));
        std::optional<MovraButtonAction> bottom;
        if (action) {
            bottom = MovraButtonAction(QStringLiteral("Edit"), [] {});
        }
        return new MovraInfoCard(title, std::nullopt, bottom, {}, MovraInfoCardStyle::large);
    };
    auto* with = make(true);
    auto* without = make(false);
    Window a(with, 300);
    Window b(without, 300);
    EXPECT_EQ(with->sizeHint().height(), without->sizeHint().height());
    auto* error = new MovraInfoCard(new MovraAvatarTitle(MovraCircularAvatar::empty(), QStringLiteral("x")),
                                    std::nullopt, MovraButtonAction(QStringLiteral("Edit"), [] {}), {},
                                    MovraInfoCardStyle::error);
    // The error style changes the button's type as well as the card's look, so an action that is
    // otherwise the same must come out as tertiary.
    EXPECT_EQ(error->bottomButton()->type(), ButtonType::tertiary);
    // This card was never put into a window, so it has no parent that would delete it.
    delete error;
}

// The corner button sits beside the avatar, so a name under it keeps the card's whole width:
// a card reserving the button's width on both sides cut a 25-character name at 300 pixels. The
// button over the title still takes its own clicks.
TEST(InfoCard, TitleUsesTheWidthBesideTheCornerButton)
{
    const QString name = QStringLiteral("Dr. Annabel Vogel-Krueger");
    // Pins the length the case relies on. A shorter name might fit even in a card that reserved
    // the button's width on both sides.
    ASSERT_EQ(name.size(), 25);
    int edits = 0;
    auto* title =
        new MovraAvatarTitle(MovraCircularAvatar::initials(QStringLiteral("A"), QStringLiteral("V"), AvatarSize::large),
                             name, QStringLiteral("Veterinarian"));
    auto* card = new MovraInfoCard(title,
                                   MovraButtonActionIcon(
                                       IconGlyph{0xe3c9}, [&edits] { ++edits; }, QStringLiteral("Edit")),
                                   std::nullopt, {}, MovraInfoCardStyle::large);
    // The card is placed by hand rather than through the Window helper, whose layout margins would
    // take some of the 300 pixels the name has to fit into.
    QWidget window;
    setWidgetTheme(&window, std::make_shared<const ToolkitTheme>(
                                ToolkitTheme{Brightness::light, {}, {MovraThemeData::quarro(Brightness::light)}}));
    // Done before show(), so the card becomes visible together with its window. A child given a
    // parent after that would need its own show().
    card->setParent(&window);
    card->setGeometry(0, 0, 300, card->sizeHint().height());
    window.resize(300, 400);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    QApplication::processEvents();
    MovraText* nameText = nullptr;
    for (auto* text : title->findChildren<MovraText*>()) {
        if (text->text() == name) {
            nameText = text;
        }
    }
    ASSERT_TRUE(nameText);
    EXPECT_FALSE(nameText->isElided());
    EXPECT_EQ(nameText->lineCount(), 1);
    // The card has no bottom action, so the corner button must be the only button found.
    auto buttons = card->findChildren<MovraButton*>();
    ASSERT_EQ(buttons.size(), 1);
    MovraButton* corner = buttons.front();
    // The button ends at most one pixel left of the title's right edge, so the title really
    // reaches under it instead of stopping beside it.
    EXPECT_GE(corner->geometry().right(), title->geometry().right() - 1);
    const QPoint centre = corner->rect().center();
    // childAt() finds the topmost widget at that point, which may be a child of the button. If the
    // title covered the button, it would show up here; the mouseClick below is sent straight to
    // the button and would not notice.
    QWidget* hit = card->childAt(corner->mapTo(card, centre));
    EXPECT_TRUE(hit == corner || corner->isAncestorOf(hit));
    QTest::mouseClick(corner, Qt::LeftButton, {}, centre);
    EXPECT_EQ(edits, 1);
}

// Gives the accordion cases one full set of options, with three labelled actions, which each case
// then trims or changes. Avatar and information bars are functions that make new widgets on every
// call, so the content can be built more than once. The taps pointer is stored in the callback, so
// the integer must outlive the accordion.
MovraAvatarAccordionOptions accordionOptions(int* taps)
{
    MovraAvatarAccordionOptions o;
    o.avatar = [] { return MovraCircularAvatar::initials(QStringLiteral("Anna"), QStringLiteral("Berg")); };
    o.title = QStringLiteral("Anna Berg");
    o.dialogTitle = QStringLiteral("Customer");
    o.subtitle = QStringLiteral("Lindenstraße 4");
    o.onTap = [taps] { ++*taps; };
    o.infoBars = [] {
        return QList<QWidget*>{MovraInfoBar::sidebar(glyphs::info, QStringLiteral("a@b.c"), QStringLiteral("E-mail"))};
    };
    o.primaryAction = MovraButtonAction(QStringLiteral("Add animal"), [] {});
    o.secondaryAction = MovraButtonAction(QStringLiteral("Invite"), [] {});
    o.tertiaryAction = MovraButtonAction(QStringLiteral("Remove"), [] {});
    return o;
}

TEST(AvatarBar, PressableBarKeepsItsActionsPressable)
{
    int bar = 0;
    int action = 0;
    MovraAvatarBarOptions o;
    o.title = QStringLiteral("Anna Berg");
    o.onPressed = MovraButtonActionOnPressed([&] { ++bar; });
    o.primaryAction = MovraButtonActionIcon(
        glyphs::edit, [&] { ++action; }, QStringLiteral("Edit"));
    auto* widget = new MovraAvatarBar(o);
    Window w(widget, 800);
    // Clicking the action must not count as a press of the bar around it, so bar stays at 0.
    QTest::mouseClick(widget->actionButtons().first(), Qt::LeftButton);
    EXPECT_EQ(action, 1);
    EXPECT_EQ(bar, 0);
    QWidget* title = widget->texts();
    // This click goes to the native window, not to a widget, so Qt works out the receiver from the
    // position as it does for a real pointer. It shows that the texts lying over the bar do not
    // swallow the press.
    QTest::mouseClick(w.window.windowHandle(), Qt::LeftButton, {},
                      title->mapTo(&w.window, QPoint(5, title->height() / 2)));
    EXPECT_EQ(bar, 1);
    EXPECT_EQ(action, 1);
}

TEST(ExpansionTile, HeaderTogglesAndThePageRemembers)
{
    auto* page = new QWidget;
    // The tiles are never handed this storage, only a key. They have to reach it through the page
    // it is attached to.
    auto* storage = new PageStorage(page);
    auto* l = new QVBoxLayout(page);
    auto* tile = new MovraExpansionTile(MovraTileStatus::standard, new QWidget, new QWidget, {}, new QWidget, false, 1,
                                        QStringLiteral("haematology"));
    l->addWidget(tile);
    Window w(page, 1440);
    EXPECT_FALSE(tile->isExpanded());
    EXPECT_TRUE(tile->body()->isHidden());
    tile->toggle();
    EXPECT_TRUE(tile->isExpanded());
    EXPECT_EQ(storage->read(QStringLiteral("haematology")), true);

    // A new tile under the same key starts as the page left it, chevron turned a quarter.
    auto* again = new MovraExpansionTile(MovraTileStatus::standard, new QWidget, new QWidget, {}, new QWidget, false, 1,
                                         QStringLiteral("haematology"));
    l->addWidget(again);
    QApplication::processEvents();
    EXPECT_TRUE(again->isExpanded());
    EXPECT_DOUBLE_EQ(again->chevronTurns(), 0.25);
}

TEST(ExpansionTile, TheBodyOpensAndClosesToItsEndState)
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    auto* content = new QWidget;
    content->setMinimumHeight(120);
    auto* tile = new MovraExpansionTile(MovraTileStatus::standard, new QWidget, new QWidget, {}, content, false, 1,
                                        QStringLiteral("chemistry"));
    l->addWidget(tile);
    // Takes up the spare height of the 700-pixel window, so the tile is as high as its parts need
    // and is not stretched to fill the page.
    l->addStretch();
    Window w(page, 1440);

    tile->toggle();
    EXPECT_TRUE(tile->body()->isVisible()) << "the body shows at once and grows";
    // The motion needs a running event loop to advance, so this polls while handling events
    // instead of checking once.
    QTRY_VERIFY(!tile->isBodyMoving());
    EXPECT_TRUE(tile->body()->isVisible());
    // A height limit left over from the motion would cut content that grows later. At rest the
    // maximum must be back at Qt's value for no limit, both when open and, further down, when
    // closed.
    EXPECT_EQ(tile->body()->maximumHeight(), QWIDGETSIZE_MAX);
    QTRY_VERIFY(content->height() >= 120);

    tile->toggle();
    QTRY_VERIFY(!tile->isBodyMoving());
    EXPECT_TRUE(tile->body()->isHidden());
    EXPECT_EQ(tile->body()->maximumHeight(), QWIDGETSIZE_MAX);

    // Opened and closed again before the motion ends: it ends closed.
    tile->toggle();
    // No events run between these two calls, so the closing starts before the opening has
    // advanced. The end of the opening must not bring the body back afterwards.
    tile->toggle();
    QTRY_VERIFY(!tile->isBodyMoving());
    EXPECT_FALSE(tile->isExpanded());
    EXPECT_TRUE(tile->body()->isHidden());
}

TEST(AvatarAccordion, OpensInPlaceOnLargeDisplays)
{
    int taps = 0;
    auto* accordion = new MovraAvatarAccordion(accordionOptions(&taps));
    Window w(accordion, 1440);
    ASSERT_NE(accordion->tile(), nullptr);
    QTest::mouseClick(accordion->tile(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // The tap only reaches onTap, which counts. The test plays the owner's part here and makes the
    // entry active itself.
    accordion->setActive(true);
    QApplication::processEvents();
    EXPECT_TRUE(accordion->isOpen());
    // In the open state the expanded content takes the tile's place, so code that uses tile() must
    // expect null.
    EXPECT_EQ(accordion->tile(), nullptr);
}

// An open entry given its texts in another language says them on the widgets it shows: the
// subtitle, the information bar's label, the action's label and the edit tooltip. Where its actions
// sit behind the more button it is built anew, saying them as well.
TEST(AvatarAccordion, AnOpenEntryTakesNewTextsInPlaceWhereItsShapeAllows)
{
    struct Case
    {
        const char* name;
        int actions;
        bool inPlace;
    };
    for (const Case& c : {Case{"one action", 1, true}, Case{"actions behind the more button", 3, false}}) {
        int taps = 0;
        MovraAvatarAccordionOptions options = accordionOptions(&taps);
        options.onEdit = [] {};
        // Leaves a single action, so no more button is needed and the content can take new texts
        // without being rebuilt. With all three actions some sit behind that button.
        if (c.actions == 1) {
            options.secondaryAction.reset();
            options.tertiaryAction.reset();
        }
        options.isActive = true;
        auto* accordion = new MovraAvatarAccordion(options);
        Window w(accordion, 1440);
        ASSERT_TRUE(accordion->isOpen()) << c.name;
        // A QPointer becomes null when its widget is deleted. That is how the check below tells an
        // update in place from a rebuild; a plain pointer would be left dangling.
        const QPointer<QWidget> content = accordion->findChild<MovraAvatarAccordionExpandedContent*>();
        ASSERT_TRUE(content) << c.name;

        options.subtitle = QStringLiteral("Lindenstrasse 4");
        options.infoBars = [] {
            return QList<QWidget*>{
                MovraInfoBar::sidebar(glyphs::info, QStringLiteral("a@b.c"), QStringLiteral("Adresse e-mail"))};
        };
        options.primaryAction = MovraButtonAction(QStringLiteral("Ajouter un animal"), [] {});
        ASSERT_TRUE(accordion->setOptions(options)) << c.name;
        // Widgets given to deleteLater() live until this event is handled, so it is sent by hand.
        // Otherwise replaced content could still be alive, and the pointer check and the searches
        // below would find the old texts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_EQ(bool(content), c.inPlace) << c.name;
        QStringList texts;
        for (auto* text : accordion->findChildren<MovraText*>()) {
            texts << text->text();
        }
        QStringList labels;
        // A button with only an icon may have no label and then adds an empty string, which none
        // of the checks look for.
        for (auto* button : accordion->findChildren<MovraButton*>()) {
            labels << button->options().label.value_or(QString());
        }
        EXPECT_TRUE(texts.contains(QStringLiteral("Lindenstrasse 4"))) << c.name;
        EXPECT_FALSE(texts.contains(QStringLiteral("Lindenstraße 4"))) << c.name;
        EXPECT_TRUE(texts.contains(QStringLiteral("Adresse e-mail"))) << c.name;
        EXPECT_FALSE(texts.contains(QStringLiteral("E-mail"))) << c.name;
        EXPECT_TRUE(labels.contains(QStringLiteral("Ajouter un animal"))) << c.name;
        EXPECT_FALSE(labels.contains(QStringLiteral("Add animal"))) << c.name;
        EXPECT_EQ(accordion->findChildren<MovraInfoBar*>().size(), 1) << c.name << ": the new bars were not left over";
    }
}

// A click leaves no focus border behind; Return or Space on the focused tile keeps the focus
// there, where the keyboard goes on from.
TEST(AvatarAccordion, ChosenByKeyboardTheTileKeepsTheFocus)
{
    int taps = 0;
    auto* accordion = new MovraAvatarAccordion(accordionOptions(&taps));
    Window w(accordion, 1440);
    // A widget has the keyboard focus only while its window is the active one, so hasFocus() would
    // be false without this.
    QApplication::setActiveWindow(&w.window);
    QWidget* tile = accordion->tile();
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(tile->hasFocus());
    // The same tile pointer serves the whole loop. That works because onTap only counts and never
    // activates the entry, which would replace the tile.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        tile->setFocus();
        ASSERT_TRUE(tile->hasFocus());
        QTest::keyClick(tile, key);
        EXPECT_TRUE(tile->hasFocus()) << key;
    }
    // One tap from the mouse click and one each from Return and Space.
    EXPECT_EQ(taps, 3);
}

// The tile a rebuild replaced is deleted later; the end of a click it still receives is ignored
// instead of reaching the entry (whose tile is gone).
TEST(AvatarAccordion, AReplacedTileIgnoresALateClick)
{
    int taps = 0;
    auto* accordion = new MovraAvatarAccordion(accordionOptions(&taps));
    Window w(accordion, 1440);
    QPointer<QWidget> replaced = accordion->tile();
    ASSERT_TRUE(replaced);
    accordion->setActive(true);
    // The old tile is hidden at once, before any events run, though it is still alive.
    EXPECT_TRUE(replaced->isHidden());
    // Sent before the pending deletion is handled, while the old tile can still receive it. The
    // count must stay at 0.
    QTest::mouseClick(replaced, Qt::LeftButton);
    EXPECT_EQ(taps, 0);
    QApplication::processEvents();
    // Now the deletion goes through, and the cleared pointer shows that the replaced tile does not
    // linger.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(replaced);
}

TEST(AvatarAccordion, SmallDisplaysShowDetailsInADialogThatClosesWhenWidened)
{
    int taps = 0;
    auto options = accordionOptions(&taps);
    options.isActive = true;
    auto* accordion = new MovraAvatarAccordion(options);
    Window w(accordion, 600);
    // The entry is active, yet at 600 pixels it does not count as open: its details wait behind a
    // button instead of unfolding in place.
    EXPECT_FALSE(accordion->isOpen());
    ASSERT_NE(accordion->detailsButton(), nullptr);
    static_cast<MovraButton*>(accordion->detailsButton())->click();
    QApplication::processEvents();
    ASSERT_NE(accordion->dialog(), nullptr);
    EXPECT_TRUE(accordion->controller().isShowing());
    w.window.resize(1440, 700);
    QApplication::processEvents();
    // The second round gives events that were posted during the first one their turn, so the
    // dialog's closing and the opening in place are done before the checks.
    QApplication::processEvents();
    EXPECT_FALSE(accordion->controller().isShowing());
    EXPECT_TRUE(accordion->isOpen());
}

// An action chosen in the details dialog (the edit button or a bottom button) runs with the
// dialog closed and the keyboard back on "Show details", where the action's own dialog returns it.
TEST(AvatarAccordion, AnActionChosenInTheDetailsClosesThemWithTheFocusOnShowDetails)
{
    for (const bool edit : {true, false}) {
        int taps = 0;
        int edits = 0;
        int added = 0;
        auto options = accordionOptions(&taps);
        options.isActive = true;
        options.onEdit = [&edits] { ++edits; };
        options.primaryAction = MovraButtonAction(QStringLiteral("Add animal"), [&added] { ++added; });
        auto* accordion = new MovraAvatarAccordion(options);
        Window w(accordion, 600);
        QApplication::setActiveWindow(&w.window);
        // The focus check at the end uses this same pointer, so the case relies on the entry
        // keeping its button while the dialog opens and closes.
        auto* details = static_cast<MovraButton*>(accordion->detailsButton());
        ASSERT_NE(details, nullptr);
        details->click();
        QApplication::processEvents();
        MovraBasicDialog* dialog = accordion->dialog();
        ASSERT_NE(dialog, nullptr);
        MovraButton* chosen = nullptr;
        if (edit) {
            for (auto* button : dialog->findChildren<MovraButton*>()) {
                // The edit button is recognised by its tooltip or accessible name, so it is found
                // whichever of the two carries the text.
                if (button->toolTip() == editTooltip() || button->accessibleName() == editTooltip()) {
                    chosen = button;
                }
            }
        } else {
            // A dialog without a button bar gives null here, which the assertion below reports
            // instead of the test crashing.
            chosen = dialog->buttonBar() ? dialog->buttonBar()->primaryButton() : nullptr;
        }
        ASSERT_NE(chosen, nullptr) << (edit ? "the edit button" : "the bottom button");
        // Moves the focus into the dialog first. Finding it on the details button afterwards then
        // shows that it was handed back, not that it had never left.
        chosen->setFocus();
        QTest::mouseClick(chosen, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(edits, edit ? 1 : 0);
        EXPECT_EQ(added, edit ? 0 : 1);
        EXPECT_FALSE(accordion->controller().isShowing());
        // Either outcome counts as closed: the accordion may have let go of the dialog already, or
        // may still hold one that is hidden.
        EXPECT_TRUE(accordion->dialog() == nullptr || !accordion->dialog()->isVisible());
        EXPECT_TRUE(details->hasFocus()) << (edit ? "after the edit" : "after the bottom button");
    }
}

TEST(AvatarAccordion, ActionsNeedLabels)
{
    int taps = 0;
    auto options = accordionOptions(&taps);
    options.secondaryAction = MovraButtonAction(std::nullopt, [] {});
    // The braces matter: with round brackets this statement would declare a variable named options
    // instead of building an accordion from the options.
    EXPECT_THROW(MovraAvatarAccordion{options}, std::logic_error);
}

} // namespace

namespace movra {
namespace {

// A wheel turn scrolls a hovered tile away from a resting pointer: no leave event comes, yet the
// tile drops its hover frame ("Note" in a result's table kept it).
TEST(TileHover, AWheelTurnThatMovesTheTileAwayEndsItsHover)
{
    QWidget window;
    window.resize(300, 200);
    // The window is passed as parent, so it deletes the tile. No layout is used, which lets the
    // test move the tile freely.
    auto* tile = new MovraTileBuilder(
        new QWidget, [] {}, false, false, &window);
    tile->setGeometry(0, 0, 100, 40);
    window.show();
    QApplication::processEvents();
    // Places the real pointer over the tile too, so that its position agrees with the enter event
    // sent by hand.
    QCursor::setPos(window.mapToGlobal(QPoint(20, 20)));
    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(window.mapToGlobal(QPoint(20, 20))));
    QApplication::sendEvent(tile, &enter);
    // Makes sure the hover has begun, since its end could not be shown otherwise.
    ASSERT_TRUE(tile->states().hovered);
    // The content scrolled: the tile now lies above the pointer.
    tile->move(0, -100);
    // The pointer stays at (20, 20) while the tile, 40 pixels high, now spans -100 to -60 and no
    // longer contains it.
    const QPoint at = window.mapToGlobal(QPoint(20, 20));
    QWheelEvent wheel(QPointF(20, 20), QPointF(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // The wheel event goes to the window, not to the tile, which is no longer under the pointer.
    // The tile has to notice a turn that is not addressed to it.
    QApplication::sendEvent(&window, &wheel);
    // The hover may end some time after the wheel event was handled, so this waits up to two
    // seconds with events running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tile->states().hovered; }, 2000));
}

} // namespace
} // namespace movra
