// Tab in screen order, the place of a focused control across rebuilds, the focus going back
// to the control that opened a dialog, and focus frames drawn for the keyboard only.
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/focus/focus_frames.h"
#include "core/design/focus/focus_path.h"
#include "core/design/focus/screen_order.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/icons/movra_focus_indicator.h"
#include "core/design/theme/toolkit_theme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace movra;

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

QPushButton* button(const QString& name, QWidget* parent = nullptr)
{
    auto* b = new QPushButton(name, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

QStringList names(const QList<QWidget*>& widgets)
{
    QStringList result;
    for (const QWidget* w : widgets) {
        result.append(w->objectName());
    }
    return result;
}

QString focusName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("<none>");
}

// A page built the way pages get built: the content column first, the headline and the sidebar
// after it, and the header put in front of the content later; the sidebar rebuilt on demand.
struct Page
{
    Page()
    {
        window.setAttribute(Qt::WA_DontShowOnScreen);
        auto* root = new QVBoxLayout(&window);
        top = button(QStringLiteral("top"));
        root->addWidget(top);
        page = new QWidget;
        page->setObjectName(QStringLiteral("page"));
        root->addWidget(page);
        auto* row = new QHBoxLayout(page);
        content = new QWidget(page);
        auto* contentColumn = new QVBoxLayout(content);
        contentColumn->addWidget(button(QStringLiteral("contentA")));
        contentColumn->addWidget(button(QStringLiteral("contentB")));
        master = new QWidget(page);
        auto* masterColumn = new QVBoxLayout(master);
        masterColumn->addWidget(button(QStringLiteral("back")));
        sidebar = new QWidget;
        sidebar->setObjectName(QStringLiteral("sidebar"));
        new QVBoxLayout(sidebar);
        masterColumn->addWidget(sidebar);
        row->addWidget(master);
        row->addWidget(content, 1);
        contentColumn->insertWidget(0, button(QStringLiteral("header")));
        buildSidebar();
        window.resize(500, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        settle();
    }

    // Two items, each a tile with an edit button; the old ones go as a rebuild lets them go.
    void buildSidebar()
    {
        if (sidebarContent) {
            sidebarContent->hide();
            sidebarContent->setParent(nullptr);
            sidebarContent->deleteLater();
        }
        sidebarContent = new QWidget;
        auto* column = new QVBoxLayout(sidebarContent);
        for (int i = 1; i <= 2; ++i) {
            auto* item = new QWidget;
            item->setObjectName(QStringLiteral("item"));
            auto* itemRow = new QHBoxLayout(item);
            itemRow->addWidget(button(QStringLiteral("tile%1").arg(i)));
            itemRow->addWidget(button(QStringLiteral("edit")));
            column->addWidget(item);
        }
        sidebar->layout()->addWidget(sidebarContent);
        sidebarContent->show();
        ++builds;
    }

    QWidget* find(const QString& name, int index = 0) const
    {
        QList<QWidget*> shown;
        for (QWidget* w : window.findChildren<QWidget*>(name)) {
            if (w->isVisible()) {
                shown.append(w);
            }
        }
        return index < shown.size() ? shown[index] : nullptr;
    }

    QWidget window;
    QWidget* top = nullptr;
    QWidget* page = nullptr;
    QWidget* content = nullptr;
    QWidget* master = nullptr;
    QWidget* sidebar = nullptr;
    QPointer<QWidget> sidebarContent;
    int builds = 0;
};

} // namespace

TEST(ScreenOrder, FollowsTheLayoutsNotTheOrderTheWidgetsWereMadeIn)
{
    Page p;
    EXPECT_EQ(names(tabStopsInScreenOrder(p.page)),
              (QStringList{"back", "tile1", "edit", "tile2", "edit", "header", "contentA", "contentB"}));
    // Qt's own chain has the sidebar last: it was made last.
    p.find(QStringLiteral("back"))->setFocus();
    QStringList chain;
    for (QWidget* w = QApplication::focusWidget()->nextInFocusChain(); w != p.find(QStringLiteral("back"));
         w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus && w->isVisible()) {
            chain.append(w->objectName());
        }
    }
    EXPECT_NE(chain.mid(0, 4), (QStringList{"tile1", "edit", "tile2", "edit"}));

    // A layout that runs backwards is read as shown; a grid by rows.
    QWidget reversed;
    reversed.setAttribute(Qt::WA_DontShowOnScreen);
    auto* box = new QBoxLayout(QBoxLayout::BottomToTop, &reversed);
    box->addWidget(button(QStringLiteral("shownLast")));
    box->addWidget(button(QStringLiteral("shownFirst")));
    auto* grid = new QGridLayout;
    grid->addWidget(button(QStringLiteral("r1c0")), 1, 0);
    grid->addWidget(button(QStringLiteral("r0c1")), 0, 1);
    grid->addWidget(button(QStringLiteral("r0c0")), 0, 0);
    box->addLayout(grid);
    reversed.show();
    EXPECT_EQ(names(tabStopsInScreenOrder(&reversed)),
              (QStringList{"r0c0", "r0c1", "r1c0", "shownFirst", "shownLast"}));
}

TEST(ScreenOrder, TabWalksThePageAndLeavesItRoundTheWindow)
{
    Page p;
    p.find(QStringLiteral("back"))->setFocus();
    const QStringList forward{"tile1", "edit", "tile2", "edit", "header", "contentA", "contentB"};
    for (const QString& expected : forward) {
        ASSERT_TRUE(focusNextInScreenOrder(p.page, true)) << expected.toStdString();
        EXPECT_EQ(focusName(), expected);
    }
    // At the page's end: out of it, and round the window to its first stop.
    EXPECT_FALSE(focusNextInScreenOrder(p.page, true));
    focusOutOf(p.page, true);
    EXPECT_EQ(focusName(), QStringLiteral("top"));
    p.find(QStringLiteral("back"))->setFocus();
    EXPECT_FALSE(focusNextInScreenOrder(p.page, false));
    focusOutOf(p.page, false);
    EXPECT_EQ(focusName(), QStringLiteral("top"));
    // The chain follows too: from before the page, Qt's own Tab comes in at its first stop.
    chainInScreenOrder(p.page);
    p.top->setFocus();
    QStringList walked;
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked.append(focusName());
    }
    EXPECT_EQ(walked, (QStringList{"back", "tile1", "edit", "tile2", "edit", "header", "contentA", "contentB"}));
}

TEST(FocusPath, FindsTheControlARebuildPutInThePlaceOfTheFocusedOne)
{
    Page p;
    QWidget* secondEdit = p.find(QStringLiteral("edit"), 1);
    ASSERT_NE(secondEdit, nullptr);
    secondEdit->setFocus();
    const FocusPath path = FocusPath::ofFocus(&p.window);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(path.resolve(), secondEdit);
    {
        const KeepFocusAcrossRebuild keep(p.page);
        p.buildSidebar();
    }
    settle();
    QWidget* successor = p.find(QStringLiteral("edit"), 1);
    ASSERT_NE(successor, nullptr);
    EXPECT_NE(successor, secondEdit);
    EXPECT_EQ(QApplication::focusWidget(), successor);
    EXPECT_EQ(path.resolve(), successor);

    // A place that is gone leads to the first stop of what is left of it.
    QWidget* tile = p.find(QStringLiteral("tile2"));
    tile->setFocus();
    const FocusPath tilePath = FocusPath::ofFocus(&p.window);
    tile->setObjectName(QStringLiteral("renamed"));
    p.sidebarContent->findChildren<QWidget*>(QStringLiteral("item")).at(1)->setObjectName(QStringLiteral("renamed"));
    EXPECT_EQ(tilePath.resolve(), p.find(QStringLiteral("tile1")));
    // Outside the root there is no place.
    EXPECT_TRUE(FocusPath::of(p.top, p.page).isEmpty());
}

TEST(DialogFocus, TheControlThatOpenedADialogHasTheFocusWhenItCloses)
{
    Page p;
    DialogNavigator* navigator = DialogNavigator::of(&p.window);
    ASSERT_NE(navigator, nullptr);
    const auto openFrom = [&](QWidget* opener) {
        opener->setFocus();
        return navigator->push([](QWidget* parent) {
            auto* dialog = new QWidget(parent);
            auto* layout = new QVBoxLayout(dialog);
            layout->addWidget(button(QStringLiteral("field")));
            layout->addWidget(button(QStringLiteral("save")));
            return dialog;
        });
    };

    // The opener is still there.
    DialogRoute* route = openFrom(p.find(QStringLiteral("edit"), 1));
    settle();
    ASSERT_EQ(focusName(), QStringLiteral("field"));
    QStringList focusedWhileClosing;
    const auto watch = QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
        focusedWhileClosing.append(now ? now->objectName() : QStringLiteral("<none>"));
    });
    route->pop();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), p.find(QStringLiteral("edit"), 1));
    // Straight back, without passing another control of the page on the way.
    EXPECT_EQ(focusedWhileClosing, QStringList{QStringLiteral("edit")});
    QObject::disconnect(watch);

    // The opener was built anew while the dialog was open (a save's change reloads the page).
    route = openFrom(p.find(QStringLiteral("edit"), 1));
    settle();
    p.buildSidebar();
    settle();
    route->pop();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), p.find(QStringLiteral("edit"), 1));

    // A dialog over a dialog gives the focus back to the control of the first one.
    DialogRoute* first = openFrom(p.find(QStringLiteral("tile1")));
    settle();
    QWidget* save = first->dialog()->findChild<QWidget*>(QStringLiteral("save"));
    DialogRoute* second = openFrom(save);
    settle();
    second->pop();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), save);
    first->pop();
    settle();
    EXPECT_EQ(focusName(), QStringLiteral("tile1"));
}

namespace {

bool framed(const MovraButton* b)
{
    return b->look().border == BorderSide{2, movraOf(b).color.focus};
}

} // namespace

// Frames mark the keyboard focus: whatever a key leads to is framed (also where the program moves
// the focus after the key, as a dialog does when it opens); after a click the focus stays where
// it goes, but unframed, until the next key brings the frame back on the spot.
TEST(FocusFrames, MarkTheFocusForTheKeyboardAndNotAfterAClick)
{
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    auto* row = new QHBoxLayout(&window);
    MovraButton* first = nullptr;
    // "Open" hands the focus on by itself, as a dialog that opens puts it on its first control.
    auto* open = MovraButton::secondary(
        MovraButtonOptions().withLabel(QStringLiteral("Open")).withOnPressed([&first] { first->setFocus(); }));
    first = MovraButton::tertiary(MovraButtonOptions().withLabel(QStringLiteral("First")).withOnPressed([] {}));
    auto* next = MovraButton::tertiary(MovraButtonOptions().withLabel(QStringLiteral("Next")).withOnPressed([] {}));
    for (QWidget* w : {static_cast<QWidget*>(open), static_cast<QWidget*>(first), static_cast<QWidget*>(next)}) {
        row->addWidget(w);
    }
    // A mark an owner sets (a list's current row) follows the same rule.
    MovraFocusIndicator mark(next, false);
    mark.setHasFocus(true);
    window.show();
    QApplication::setActiveWindow(&window);
    settle();

    // By keyboard: Tab frames where it lands, and Return that opens frames what got the focus.
    open->setFocus();
    QTest::keyClick(open, Qt::Key_Tab);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_TRUE(framed(first));
    EXPECT_TRUE(mark.outlineWidget()->isVisible());
    open->setFocus();
    QTest::keyClick(open, Qt::Key_Return);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_TRUE(framed(first));

    // By mouse: the click and what it opened keep the focus as before, without a frame.
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_FALSE(first->states().focused);
    EXPECT_FALSE(framed(first));
    EXPECT_FALSE(mark.outlineWidget()->isVisible());
    first->setOnPressed([] {});
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_FALSE(framed(first));

    // The next key frames the focus where it is, before anything moves, and says so.
    QSignalSpy states(first, &MovraButton::statesChanged);
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_TRUE(framed(first));
    EXPECT_EQ(states.count(), 1);
    EXPECT_TRUE(mark.outlineWidget()->isVisible());
    // A modifier alone (Shift held for a click) is no use of the keyboard.
    QTest::mouseClick(open, Qt::LeftButton);
    QTest::keyClick(first, Qt::Key_Shift);
    EXPECT_FALSE(framed(first));
}

// A button around content of its own (a pressable row of a list) draws its frame over that
// content while the keyboard is on it, and nothing over it before or after.
TEST(FocusFrames, AButtonWithContentIsFramedOverItOnlyWhileTheKeyboardIsOnIt)
{
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    auto* row = new QHBoxLayout(&window);
    auto* before = MovraButton::tertiary(MovraButtonOptions().withLabel(QStringLiteral("Before")).withOnPressed([] {}));
    auto* framedRow = new MovraButton(ButtonType::link, MovraButtonOptions().withOnPressed([] {}));
    auto* content = new QWidget;
    content->setFixedSize(120, 40);
    framedRow->setChild(content);
    row->addWidget(before);
    row->addWidget(framedRow);
    window.show();
    QApplication::setActiveWindow(&window);
    settle();
    const QRgb focus = QColor::fromRgba(movraOf(framedRow).color.focus).rgb();
    const auto edge = [framedRow] {
        return QColor(framedRow->grab().toImage().pixel(0, framedRow->height() / 2)).rgb();
    };
    const QRgb rest = edge();
    EXPECT_NE(rest, focus);

    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(framedRow->hasFocus());
    settle();
    EXPECT_EQ(edge(), focus);

    QTest::keyClick(framedRow, Qt::Key_Backtab);
    ASSERT_TRUE(before->hasFocus());
    settle();
    EXPECT_EQ(edge(), rest);
}

// A field being typed in stays marked after a click: there the frame shows where the letters go.
// A choice in a field frame (a radio group) is marked as keyboard focus is.
TEST(FocusFrames, AFieldTypedInStaysMarkedAfterAClick)
{
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    auto* column = new QVBoxLayout(&window);
    MovraFormFieldConfig text;
    text.label = QStringLiteral("Name");
    text.isTextField = true;
    MovraFormFieldConfig choice;
    choice.label = QStringLiteral("Sex");
    auto* textField = new MovraFormField({}, {}, text);
    auto* choiceField = new MovraFormField({}, {}, choice);
    column->addWidget(textField);
    column->addWidget(choiceField);
    window.show();
    settle();
    textField->setHasFocus(true);
    choiceField->setHasFocus(true);

    QTest::mouseClick(&window, Qt::LeftButton);
    EXPECT_TRUE(textField->showsFocusFrame());
    EXPECT_FALSE(choiceField->showsFocusFrame());
    QTest::keyClick(&window, Qt::Key_Down);
    EXPECT_TRUE(textField->showsFocusFrame());
    EXPECT_TRUE(choiceField->showsFocusFrame());
}

namespace movra {
namespace {

// A card: its content column (a top line, and a row that wraps under it) beside a column of
// buttons. Wrapped, the row is read after the buttons; on one line with them, in its place.
TEST(ScreenOrder, ARowWrappedBelowTheColumnBesideItComesAfterThatColumn)
{
    QWidget card;
    card.setAttribute(Qt::WA_DontShowOnScreen);
    auto* row = new QHBoxLayout(&card);
    auto* content = new QWidget(&card);
    auto* column = new QBoxLayout(QBoxLayout::TopToBottom, content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(button(QStringLiteral("owner")));
    auto* icons = new QWidget(content);
    auto* iconRow = new QHBoxLayout(icons);
    iconRow->setContentsMargins(0, 0, 0, 0);
    iconRow->addWidget(button(QStringLiteral("treatment")));
    column->addWidget(icons);
    auto* actions = new QWidget(&card);
    auto* buttons = new QVBoxLayout(actions);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(button(QStringLiteral("editCase")));
    buttons->addWidget(button(QStringLiteral("showTreatment")));
    row->addWidget(content);
    row->addWidget(actions, 0, Qt::AlignTop);
    walkAfterWhenBelow(icons, actions);
    card.resize(600, 200);
    card.show();
    settle();
    ASSERT_GT(icons->mapTo(&card, QPoint()).y(), actions->mapTo(&card, QPoint(0, actions->height() / 2)).y());
    EXPECT_EQ(names(tabStopsInScreenOrder(&card)), (QStringList{"owner", "editCase", "showTreatment", "treatment"}));

    // The same parts on one line: left to right as laid out.
    column->setDirection(QBoxLayout::LeftToRight);
    settle();
    card.resize(900, 60);
    settle();
    ASSERT_LE(icons->mapTo(&card, QPoint()).y(), actions->mapTo(&card, QPoint(0, actions->height() / 2)).y());
    EXPECT_EQ(names(tabStopsInScreenOrder(&card)), (QStringList{"owner", "treatment", "editCase", "showTreatment"}));
}

// A page arriving while it loads holds the focus itself and hands it to its first control
// after the back arrow once that is shown; the place the keyboard left wins once it comes, and
// the placement ends when the user moves the focus.
TEST(FocusArrival, APageGetsItsFirstControlOnceBuiltAndThePlaceLeftThereWhenItComes)
{
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    auto* l = new QVBoxLayout(&window);
    auto* page = new QWidget(&window);
    auto* column = new QVBoxLayout(page);
    l->addWidget(page);
    window.show();
    QApplication::setActiveWindow(&window);
    settle();

    // The place the keyboard left on this page before: the second entry.
    auto* earlier = new QWidget(page);
    earlier->setObjectName(QStringLiteral("list"));
    auto* entries = new QVBoxLayout(earlier);
    QPushButton* first = button(QStringLiteral("entry"), earlier);
    QPushButton* second = button(QStringLiteral("entry"), earlier);
    entries->addWidget(first);
    entries->addWidget(second);
    column->addWidget(earlier);
    settle();
    const FocusPath place = FocusPath::of(second, &window);
    delete earlier;
    settle();

    focusOnArrival(page, place);
    EXPECT_EQ(QApplication::focusWidget(), page) << "the page holds the focus while it loads";
    QPushButton* back = button(QStringLiteral("back"), page);
    markAsBackControl(back);
    column->addWidget(back);
    back->show();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), page) << "not on the back arrow";
    QPushButton* search = button(QStringLiteral("search"), page);
    column->addWidget(search);
    search->show();
    settle();
    EXPECT_EQ(focusName(), QStringLiteral("search")) << "the first control after the back arrow";
    auto* list = new QWidget(page);
    list->setObjectName(QStringLiteral("list"));
    auto* rows = new QVBoxLayout(list);
    rows->addWidget(button(QStringLiteral("entry"), list));
    QPushButton* again = button(QStringLiteral("entry"), list);
    rows->addWidget(again);
    column->addWidget(list);
    list->show();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), again) << "the entry the keyboard left there";

    // Moved by the user: a later part does not pull the focus back.
    search->setFocus(Qt::TabFocusReason);
    auto* more = button(QStringLiteral("entry"), list);
    rows->addWidget(more);
    more->show();
    settle();
    EXPECT_EQ(focusName(), QStringLiteral("search"));
}

} // namespace
} // namespace movra
