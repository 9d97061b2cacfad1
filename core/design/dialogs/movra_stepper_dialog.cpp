/*
 * Runs a sequence of steps in one dialog, with one page per step and several views of the
 * progress. The options and the current index are the only source: stepperEntries() turns them
 * into entries, and refresh() hands these to the sidebar list, the horizontal strip, the page
 * badges and the overlay list if it is open. Every change of step goes through moveTo(), whether
 * it comes from the button bar or from a tapped step. The primary button first waits for the
 * step's check, which may be asynchronous, so its continuation looks again at whether the dialog
 * still exists and is shown.
 */
#include "core/design/dialogs/movra_stepper_dialog.h"

#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/dialog_texts.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/focus/screen_order.h"
#include "core/design/layout/movra_bottom_button_bar.h"
#include "core/design/sidebar/movra_sidebar.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace movra {

namespace {

// A piece of the vertical step line (2 wide, `surfaceVariant`).
class StepLine : public QWidget
{
public:
    // The orientation is not stored; it only sets the size. A vertical piece is 24 wide and free
    // in height, a horizontal one is fixed at 12 by 2.
    explicit StepLine(Qt::Orientation orientation, QWidget* parent = nullptr) : QWidget(parent)
    {
        if (orientation == Qt::Vertical) {
            setFixedWidth(24);
            setMinimumHeight(4);
        } else {
            setFixedSize(12, 2);
        }
        // Clicks pass through to the step button the line lies in.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // An undrawn line keeps its place in the layout, so the badge of the first step lines up with
    // the others.
    void setDrawn(bool drawn)
    {
        m_drawn = drawn;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_drawn) {
            return;
        }
        QPainter p(this);
        const QColor c = QColor::fromRgba(movraOf(this).color.surfaceVariant);
        // The exact size tells a horizontal piece from a vertical one, which is always 24 wide.
        // For the vertical one the bar starts at 24 / 2 - 1 = 11 and covers columns 11 and 12, the
        // middle of the widget.
        if (width() == 12 && height() == 2) {
            p.fillRect(rect(), c);
        } else {
            p.fillRect(QRect(width() / 2 - 1, 0, 2, height()), c);
        }
    }

private:
    bool m_drawn = true;
};

} // namespace

MovraStepAvatar::MovraStepAvatar(int number, MovraStepperState state, AvatarSize size, QWidget* parent)
    : QWidget(parent)
    , m_number(number)
    , m_size(size)
    , m_style(styleFor(state))
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_avatar = MovraCircularAvatar::text(QString::number(m_number), m_size, m_style, this);
    l->addWidget(m_avatar);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Inactive steps leave the switch and share the final return, so a value outside the enum also
// gets the tertiary style.
AvatarStyle MovraStepAvatar::styleFor(MovraStepperState state)
{
    switch (state) {
    case MovraStepperState::active: return AvatarStyle::primary;
    case MovraStepperState::success: return AvatarStyle::success;
    case MovraStepperState::inactive: break;
    }
    return AvatarStyle::tertiary;
}

void MovraStepAvatar::setState(MovraStepperState state)
{
    const AvatarStyle style = styleFor(state);
    // An unchanged style keeps the avatar, so the frequent refreshes do not rebuild every badge.
    if (style == m_style) {
        return;
    }
    m_style = style;
    // The text colour of an avatar follows its style, so a new style is a new avatar.
    delete m_avatar;
    m_avatar = MovraCircularAvatar::text(QString::number(m_number), m_size, m_style, this);
    // Deleting the old avatar also took it out of the layout, so the new one is again the only
    // item.
    layout()->addWidget(m_avatar);
}

// Being active wins over being completed: a finished step that is shown again looks active, and
// gets its success badge back once another step is shown.
MovraStepperState StepperEntry::state() const
{
    if (isActive) {
        return MovraStepperState::active;
    }
    return isCompleted ? MovraStepperState::success : MovraStepperState::inactive;
}

QList<StepperEntry> stepperEntries(const QList<MovraStepperDialogOption>& options, int currentIndex,
                                   const std::function<void(int)>& jump)
{
    QList<StepperEntry> entries;
    // True as long as all steps before the one in the loop are completed. With completed flags
    // true, false, true the first two steps can be tapped, but the third cannot, although it is
    // completed itself.
    bool earlierComplete = true;
    for (int i = 0; i < options.size(); ++i) {
        StepperEntry e;
        e.title = options[i].title;
        e.number = i + 1;
        e.isActive = i == currentIndex;
        e.isFirst = i == 0;
        e.isLast = i == options.size() - 1;
        e.isCompleted = options[i].isCompleted;
        e.summaryBuilder = options[i].summaryBuilder;
        if (earlierComplete && jump) {
            e.onTap = [jump, i] { jump(i); };
        }
        // Updated only after the step's own handler is set, so the first unfinished step can still
        // be reached and only those behind it are blocked.
        earlierComplete = earlierComplete && options[i].isCompleted;
        entries.append(e);
    }
    return entries;
}

MovraStepperNavigationListItem::MovraStepperNavigationListItem(const StepperEntry& entry, QWidget* parent)
    : MovraButton(ButtonType::stepperSideBar, MovraButtonOptions().withExpanded(), parent)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    auto* lineColumn = new QVBoxLayout;
    lineColumn->setSpacing(0);
    m_topLine = new StepLine(Qt::Vertical, content);
    // The upper piece is fixed at 4, while the lower one takes the remaining height, so the line
    // reaches the next item however tall the summary is.
    m_topLine->setFixedHeight(4);
    m_badge = new MovraStepAvatar(entry.number, entry.state(), AvatarSize::small, content);
    m_bottomLine = new StepLine(Qt::Vertical, content);
    lineColumn->addWidget(m_topLine, 0, Qt::AlignHCenter);
    lineColumn->addWidget(m_badge, 0, Qt::AlignHCenter);
    lineColumn->addWidget(m_bottomLine, 1, Qt::AlignHCenter);
    row->addLayout(lineColumn);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addSpacing(8);
    m_title = new MovraText(MovraTextDef::bodyLarge(entry.title), content);
    texts->addWidget(m_title);
    m_summaryBox = new QWidget(content);
    auto* sl = new QVBoxLayout(m_summaryBox);
    sl->setContentsMargins(0, 6, 0, 0);
    texts->addWidget(m_summaryBox);
    texts->addSpacing(6);
    row->addLayout(texts, 1);
    setChild(content);
    // Has to come last, since setEntry() writes to the badge, lines, title and summary box created
    // above.
    setEntry(entry);
}

void MovraStepperNavigationListItem::setEntry(const StepperEntry& entry)
{
    // Compared before m_entry is overwritten. An empty summary box counts as changed too, so the
    // constructor's first call always gets through; an unchanged entry with a summary keeps its
    // widget.
    const bool summaryChanged = !(m_entry == entry) || !m_summaryBox->layout()->count();
    m_entry = entry;
    setOnPressed(entry.onTap);
    setSelected(entry.isActive);
    m_badge->setState(entry.state());
    // The first step has no line above it and the last none below, so a single step shows no line
    // at all.
    static_cast<StepLine*>(m_topLine)->setDrawn(!entry.isFirst);
    static_cast<StepLine*>(m_bottomLine)->setDrawn(!entry.isLast);
    m_title->setDef(entry.isActive
                        ? MovraTextDef::headlineSmall(entry.title)
                        : MovraTextDef::bodyLarge(entry.title, MovraTextOptions().withColor(TextColor::secondary)));
    if (summaryChanged) {
        // takeAt() gives the item to the caller and leaves its widget alive, so both are deleted
        // here.
        while (QLayoutItem* item = m_summaryBox->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // The builder runs only for completed steps and may return null. The box is then hidden,
        // so that its top margin of 6 takes no space.
        QWidget* summary = entry.isCompleted && entry.summaryBuilder ? entry.summaryBuilder(m_summaryBox) : nullptr;
        if (summary) {
            m_summaryBox->layout()->addWidget(summary);
        }
        m_summaryBox->setVisible(summary != nullptr);
    }
}

MovraStepperNavigationList::MovraStepperNavigationList(const QList<StepperEntry>& entries, std::optional<QString> title,
                                                       QWidget* parent)
    : QWidget(parent)
{
    // The same items are kept twice: typed in m_items for later updates, and as plain widgets for
    // the section.
    QList<QWidget*> widgets;
    for (const StepperEntry& e : entries) {
        auto* item = new MovraStepperNavigationListItem(e);
        m_items.append(item);
        widgets.append(item);
    }
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto* section = new MovraSidebarSection(title ? new MovraSidebarSubtitle(*title) : nullptr, widgets, this);
    // The step lines of consecutive items join.
    section->layout()->setSpacing(0);
    l->addWidget(section);
    l->addStretch(1);
}

// Updates the existing items in place, so a focused item keeps its focus. Items are matched by
// position and none are added or removed; a longer list of entries is cut off.
void MovraStepperNavigationList::setEntries(const QList<StepperEntry>& entries)
{
    for (int i = 0; i < m_items.size() && i < entries.size(); ++i) {
        m_items[i]->setEntry(entries[i]);
    }
}

MovraStepperHorizontal::MovraStepperHorizontal(const QList<StepperEntry>& entries, std::function<void()> onShowSteps,
                                               QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(40);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(0);
    auto* strip = new QWidget;
    auto* sl = new QHBoxLayout(strip);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(4);
    for (int i = 0; i < entries.size(); ++i) {
        // A line goes before every step but the first, so three steps get two lines.
        if (i > 0) {
            sl->addWidget(new StepLine(Qt::Horizontal, strip), 0, Qt::AlignVCenter);
        }
        auto* button = MovraButton::link(MovraButtonOptions(), strip);
        auto* badge = new MovraStepAvatar(entries[i].number, entries[i].state(), AvatarSize::medium);
        button->setChild(badge);
        button->setObjectName(QStringLiteral("stepper-step-%1").arg(i + 1));
        m_buttons.append(button);
        m_badges.append(badge);
        sl->addWidget(button, 0, Qt::AlignVCenter);
    }
    sl->addStretch(1);
    // With both scroll bars off, the scroll area lets the strip be wider than the dialog without
    // forcing the dialog to grow.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(strip);
    // setWidget() turns the background filling of its widget on, so it has to be switched off
    // after that call and not before.
    strip->setAutoFillBackground(false);
    // The scroll area is no tab stop; the step buttons inside it are.
    scroll->setFocusPolicy(Qt::NoFocus);
    row->addWidget(scroll, 1);
    m_showSteps = MovraButton::link(MovraButtonOptions()
                                        .withIcon(0xE025)
                                        .withTooltip(dialog_texts::showSteps())
                                        .withOnPressed(std::move(onShowSteps)),
                                    this);
    m_showSteps->setObjectName(QStringLiteral("stepper-show-steps"));
    row->addWidget(m_showSteps);
    // The loop above sets only the badges; the press handlers are connected here.
    setEntries(entries);
}

void MovraStepperHorizontal::setEntries(const QList<StepperEntry>& entries)
{
    for (int i = 0; i < m_buttons.size() && i < entries.size(); ++i) {
        m_buttons[i]->setOnPressed(entries[i].onTap);
        m_badges[i]->setState(entries[i].state());
    }
}

MovraStepperDialog::MovraStepperDialog(MovraStepperDialogOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("movra-stepper-dialog"));
    // One set of entries serves the sidebar list, the strip and the page badges, so they start in
    // the same state.
    const QList<StepperEntry> initial = entries();
    m_list = new MovraStepperNavigationList(initial, m_options.optionGroup.title);
    auto* listScroll = new QScrollArea;
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setWidgetResizable(true);
    listScroll->viewport()->setAutoFillBackground(false);
    listScroll->setWidget(m_list);
    // Switched off after setWidget(), which turns it on.
    m_list->setAutoFillBackground(false);
    listScroll->setFocusPolicy(Qt::NoFocus);
    auto* sidebar = new MovraDialogSideBar(m_options.icon, m_options.title, nullptr, listScroll);
    m_horizontal = new MovraStepperHorizontal(initial, [this] { showStepList(); });

    // One page per step: the numbered badge and the title above the step's element.
    m_pages = new QStackedWidget;
    for (int i = 0; i < m_options.optionGroup.options.size(); ++i) {
        const MovraStepperDialogOption& option = m_options.optionGroup.options[i];
        auto* page = new QWidget(m_pages);
        auto* pl = new QVBoxLayout(page);
        pl->setContentsMargins(0, 0, 0, 0);
        pl->setSpacing(8);
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        // The badge is a direct child of the page and is created before the step's element, so the
        // findChild() in refresh() meets it first, even if the element contains badges of its own.
        head->addWidget(new MovraStepAvatar(i + 1, initial[i].state(), AvatarSize::small, page));
        head->addWidget(new MovraText(MovraTextDef::headlineSmall(option.title), page), 1);
        pl->addLayout(head);
        // Without a builder the stretch keeps the badge and title at the top of the page.
        if (option.builder) {
            if (QWidget* element = option.builder(page)) {
                pl->addWidget(element, 1);
            }
        } else {
            pl->addStretch(1);
        }
        m_pages->addWidget(page);
    }

    MovraBasicDialogOptions o;
    o.contentStyle = MovraDialogContentStyle::expanded;
    o.constraints = MovraDialogConstraints::maxWidthOf(1280);
    const QString title = m_options.title;
    o.headlineBuilder = [title](QWidget* p) {
        return new MovraDialogHeadlineBar(
            title,
            [p] {
                if (auto* d = MovraBasicDialog::of(p)) {
                    d->requestClose();
                }
            },
            std::nullopt, p);
    };
    o.horizontalStepper = m_horizontal;
    o.sidebar = sidebar;
    o.content = m_pages;
    o.hasDataChanged = m_options.hasDataChanged;
    o.primaryAction = primaryButtonAction();
    o.secondaryAction = backButtonAction();
    // Created after the list, the strip and the pages, because the options it takes over carry
    // pointers to them.
    m_dialog = new MovraBasicDialog(std::move(o), this);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_dialog);
}

// The entries are computed anew on each call from the options and the current index. The cast is
// needed because the tap handlers change the step, while this method is const.
QList<StepperEntry> MovraStepperDialog::entries() const
{
    auto* self = const_cast<MovraStepperDialog*>(this);
    return stepperEntries(m_options.optionGroup.options, m_currentIndex, [self](int i) { self->jumpTo(i); });
}

void MovraStepperDialog::setOptions(const QList<MovraStepperDialogOption>& options)
{
    // The number of steps is fixed for the life of the dialog.
    if (options.size() != m_options.optionGroup.options.size()) {
        return;
    }
    // The pages and their elements stay as the constructor built them. New options reach the step
    // lists, the badges and the button bar, and pressPrimary() reads the check and callback from
    // here on the next press.
    m_options.optionGroup.options = options;
    refresh();
    applyActions();
}

std::optional<MovraBottomButtonBarAction> MovraStepperDialog::primaryButtonAction()
{
    if (m_options.optionGroup.options.isEmpty()) {
        return std::nullopt;
    }
    // Only the label comes from the step. A press runs pressPrimary(), which calls the step's own
    // callback once the check has passed.
    const auto& option = m_options.optionGroup.options[m_currentIndex];
    return MovraBottomButtonBarAction(option.primaryAction.label().value_or(QString()),
                                      ActionCallback([this] { pressPrimary(); }));
}

std::optional<MovraBottomButtonBarAction> MovraStepperDialog::backButtonAction()
{
    if (m_currentIndex == 0 || m_options.optionGroup.options.isEmpty()) {
        return std::nullopt;
    }
    const auto& option = m_options.optionGroup.options[m_currentIndex];
    // The step may rename the button, but pressing it runs pressBack() and not the callback of the
    // step's secondary action.
    const QString label = option.secondaryAction && option.secondaryAction->label() ? *option.secondaryAction->label()
                                                                                    : dialog_texts::stepperBack();
    return MovraBottomButtonBarAction(label, ActionCallback([this] { pressBack(); }));
}

void MovraStepperDialog::pressPrimary()
{
    // While a check is running, further presses are ignored, so one step cannot be confirmed
    // twice.
    if (m_checking || m_options.optionGroup.options.isEmpty()) {
        return;
    }
    // The index and the option are copied, so the continuation works with the step that was
    // pressed even if the options or the current step change during the check.
    const int index = m_currentIndex;
    const MovraStepperDialogOption option = m_options.optionGroup.options[index];
    QPointer<MovraStepperDialog> self(this);
    // Whether the dialog is still shown is judged by the route it was shown in when pressed.
    QPointer<DialogRoute> route = DialogRoute::of(this);
    // A null route later on could mean that it was destroyed or that there never was one. This
    // flag keeps the two apart, so a dialog embedded without a route can still proceed.
    const bool inRoute = route != nullptr;
    auto proceed = [self, route, inRoute, index, option](bool ok) {
        if (!self) {
            return; // closed while the check ran: nothing happens
        }
        // Reset before the tests below, so that a failed check leaves the button usable for
        // another try.
        self->m_checking = false;
        if (!ok || (inRoute && (!route || !route->isActive()))) {
            return;
        }
        if (const ActionCallback& callback = option.primaryAction.onPressed()) {
            // After the current frame, and only while the dialog is still shown.
            QTimer::singleShot(0, self, [callback] { callback(); });
        }
        // The move happens now, before the posted callback runs, so the callback already sees the
        // next step. On the last of three steps 2 + 1 < 3 is false, and only the callback runs.
        if (index + 1 < self->m_options.optionGroup.options.size()) {
            self->moveTo(index + 1, true, true);
        }
    };
    if (!option.validate) {
        proceed(true);
        return;
    }
    // Set before the check starts: a check that completes at once resets it in proceed(), and
    // setting it afterwards would block the button for good.
    m_checking = true;
    // The check may be a coroutine lambda: its captures live in the function object, which must
    // outlive the check, so the continuation keeps a copy of it.
    auto validate = std::make_shared<std::function<QCoro::Task<bool>()>>(option.validate);
    (*validate)().then([validate, proceed](bool ok) { proceed(ok); });
}

// Going back runs no check and does not call the step's callback.
void MovraStepperDialog::pressBack()
{
    if (m_currentIndex > 0) {
        moveTo(m_currentIndex - 1, true, true);
    }
}

// A jump from a step list changes the page without sliding. Which steps may be reached is decided
// in stepperEntries(), by giving a handler or not.
void MovraStepperDialog::jumpTo(int index)
{
    moveTo(index, false);
}

void MovraStepperDialog::moveTo(int index, bool animated, bool byItsButtons)
{
    // An index outside the steps and the current index itself change nothing and emit no signal.
    if (index < 0 || index >= m_options.optionGroup.options.size() || index == m_currentIndex) {
        return;
    }
    const bool forward = index > m_currentIndex;
    // Where the focus is must be noted before the page changes, because Qt moves the focus away
    // from a widget that gets hidden, and new actions may replace the pressed button.
    QWidget* focus = QApplication::focusWidget();
    QWidget* left = m_pages->currentWidget();
    const bool focusInLeftPage = focus != nullptr && left != nullptr && left->isAncestorOf(focus);
    const bool focusOnPressedButton = byItsButtons && focus != nullptr && m_dialog->buttonBar() != nullptr &&
                                      m_dialog->buttonBar()->isAncestorOf(focus);
    const QList<QWidget*> stepList = stepButtonsHolding(focus);
    // Set before refresh() and applyActions(), which both read it.
    m_currentIndex = index;
    m_pages->setCurrentIndex(index);
    if (animated && m_pages->isVisible()) {
        QWidget* page = m_pages->currentWidget();
        auto* slide = new QPropertyAnimation(page, "pos", page);
        slide->setDuration(100);
        slide->setEasingCurve(QEasingCurve::Linear);
        // Going forward on pages 800 wide, the new page starts at x = 800 and slides to 0; going
        // back it starts at -800.
        slide->setStartValue(QPoint(forward ? m_pages->width() : -m_pages->width(), 0));
        slide->setEndValue(QPoint(0, 0));
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
    refresh();
    applyActions();
    // The focus does not stay behind on a step that is no longer shown: in the step list it
    // moves on to the current step's entry, from the page left (or from the Next or Back just
    // pressed) into the page shown.
    if (!stepList.isEmpty()) {
        focusCurrentStep(stepList);
    } else if (focusInLeftPage || focusOnPressedButton) {
        focusCurrentPage();
    }
    // Emitted last, so listeners find the page, badges, buttons and focus already updated.
    emit currentIndexChanged(index);
}

namespace {

// Returns the whole group and not just the button found, since the caller picks the new step's
// button from it by index. A null widget or one outside the group gives an empty list.
template<class Button>
QList<QWidget*> ifHolding(const QList<Button*>& buttons, const QWidget* widget)
{
    if (widget == nullptr || std::find(buttons.begin(), buttons.end(), widget) == buttons.end()) {
        return {};
    }
    return {buttons.begin(), buttons.end()};
}

} // namespace

QList<QWidget*> MovraStepperDialog::stepButtonsHolding(const QWidget* widget) const
{
    // Each view is searched on its own, so the focus moves on within the view it was in. The
    // overlay's list is null while no overlay exists.
    for (const MovraStepperNavigationList* list : {m_list, m_overlayList.data()}) {
        if (list != nullptr) {
            if (QList<QWidget*> buttons = ifHolding(list->items(), widget); !buttons.isEmpty()) {
                return buttons;
            }
        }
    }
    return ifHolding(m_horizontal->stepButtons(), widget);
}

void MovraStepperDialog::focusCurrentStep(const QList<QWidget*>& stepButtons)
{
    // value() gives null for an index outside the list. A null, disabled or hidden button cannot
    // take the focus, so it goes to the page instead.
    QWidget* current = stepButtons.value(m_currentIndex);
    if (current != nullptr && current->isEnabled() && current->isVisible()) {
        current->setFocus(Qt::OtherFocusReason);
    } else {
        focusCurrentPage();
    }
}

void MovraStepperDialog::focusCurrentPage()
{
    // The page's first control; its scroll area, a stop of its own, only when it holds none.
    const QList<QWidget*> stops = tabStopsInScreenOrder(m_pages->currentWidget());
    const auto control = std::find_if(stops.begin(), stops.end(), [](const QWidget* w) {
        return qobject_cast<const QAbstractScrollArea*>(w) == nullptr;
    });
    // On a page without any tab stop value(0) is null, and the focus stays where it is.
    if (QWidget* first = control != stops.end() ? *control : stops.value(0)) {
        first->setFocus(Qt::OtherFocusReason);
    }
}

// Brings every view of the steps to the current options and index. It leaves the button bar alone,
// so callers follow it with applyActions().
void MovraStepperDialog::refresh()
{
    const QList<StepperEntry> all = entries();
    m_list->setEntries(all);
    m_horizontal->setEntries(all);
    if (m_overlayList) {
        m_overlayList->setEntries(all);
    }
    for (int i = 0; i < m_pages->count() && i < all.size(); ++i) {
        if (auto* badge = m_pages->widget(i)->findChild<MovraStepAvatar*>()) {
            badge->setState(all[i].state());
        }
    }
}

void MovraStepperDialog::applyActions()
{
    // The label and the presence of the back button depend on the current step, so both actions
    // are made anew. The overlay has a button bar of its own, which gets the same pair.
    m_dialog->setActions(primaryButtonAction(), backButtonAction());
    if (m_overlay && m_overlay->isActive()) {
        if (auto* simple = qobject_cast<MovraBasicDialog*>(m_overlay->dialog())) {
            simple->setActions(primaryButtonAction(), backButtonAction());
        }
    }
}

// A closed route may exist a little longer than it is active, so a pointer that is not null does
// not yet mean an open overlay.
DialogRoute* MovraStepperDialog::stepListOverlay() const
{
    return m_overlay && m_overlay->isActive() ? m_overlay.data() : nullptr;
}

void MovraStepperDialog::showStepList()
{
    // One overlay at a time; asking again while it is open changes nothing.
    if (stepListOverlay()) {
        return;
    }
    QPointer<MovraStepperDialog> self(this);
    m_overlay = DialogNavigator::of(this)->push([self](QWidget* parent) -> QWidget* {
        if (!self) {
            return nullptr;
        }
        auto* list = new MovraStepperNavigationList(self->entries(), self->m_options.optionGroup.title);
        // Remembered so that refresh() can update the overlay while it is open. Tapping a step
        // there moves the dialog beneath, and nothing in moveTo() closes the overlay.
        self->m_overlayList = list;
        MovraSimpleDialogOptions o;
        o.title = self->m_options.title;
        o.content = list;
        o.contentStyle = MovraDialogContentStyle::expanded;
        o.primaryAction = self->primaryButtonAction();
        o.secondaryAction = self->backButtonAction();
        // Closes the overlay's route only, leaving the stepper open. The guard covers a stepper
        // destroyed in the meantime.
        o.onClose = [self] {
            if (self && self->m_overlay) {
                self->m_overlay->pop();
            }
        };
        return new MovraSimpleDialog(o, parent);
    });
}

} // namespace movra
