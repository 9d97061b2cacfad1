/*
 * Builds a form dialog from groups of options: a sidebar of entries beside one scrolling column of
 * sections, both addressed by the same (group, option) index. A tapped entry runs goToSection,
 * which selects the entry and moves the focus on the next turn of the event loop. In the other
 * direction, the application's focusChanged signal reaches onFocusChanged, which finds the section
 * around the focused widget. Both paths end in setFocused, which ignores an unchanged index and so
 * keeps the two from chasing each other.
 */
#include "core/design/dialogs/movra_anchor_dialog.h"

#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/focus/screen_order.h"
#include "core/design/layout/layout_utilities.h"
#include "core/design/sidebar/movra_sidebar.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace movra {

namespace {

// Passing the content to setWidget gives it to the area, which deletes it along with itself. Being
// resizable, the area fits the content to its viewport's width, so hiding the horizontal bar suits
// content that can shrink that far.
QScrollArea* plainScrollArea(QWidget* content, QWidget* parent)
{
    auto* area = new GappedScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turns it on
    area->setFocusPolicy(Qt::NoFocus);
    return area;
}

QWidget* firstFocusableIn(QWidget* root)
{
    // The first control as the screen shows it, as Tab would reach it.
    for (QWidget* stop : tabStopsInScreenOrder(root)) {
        // isVisibleTo asks whether the widget would show if root did, so the search also works
        // while the dialog itself is still hidden. Controls hidden inside the section are passed
        // over.
        if (stop != root && stop->isVisibleTo(root)) {
            return stop;
        }
    }
    return nullptr;
}

} // namespace

MovraAnchorSidebarEntry::MovraAnchorSidebarEntry(bool isSelected, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_selected(isSelected)
    , m_barAnimation(new QVariantAnimation(this))
{
    // The label covers the button that holds it, so mouse events have to pass through it for the
    // button to be hovered and pressed.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* l = new QHBoxLayout(this);
    l->setSpacing(0);
    m_title = new MovraText(MovraTextDef::bodyLarge(title), this);
    l->addWidget(m_title, 1);
    m_barAnimation->setDuration(100);
    m_barAnimation->setStartValue(0.0);
    m_barAnimation->setEndValue(1.0);
    connect(m_barAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_barOpacity = v.toDouble();
        update();
    });
    // An entry that starts selected shows its bar at once.
    m_barOpacity = isSelected ? 1.0 : 0.0;
    // m_selected already equals isSelected here, so this call skips the fade and just applies the
    // margins and the title's style.
    setSelected(isSelected);
}

void MovraAnchorSidebarEntry::setSelected(bool selected)
{
    if (selected != m_selected) {
        // Stopped before the opacity is reset, otherwise a fade still running would go on writing
        // its own values and bring the bar back on an entry that was just deselected.
        m_barAnimation->stop();
        if (selected) {
            m_barOpacity = 0;
            m_barAnimation->start();
        } else {
            m_barOpacity = 0;
        }
    }
    m_selected = selected;
    // Selected: bar (4) + 8 of space before the title; otherwise 12 from the left.
    layout()->setContentsMargins(selected ? 12 : 12, 8, 8, 8);
    m_title->setDef(
        selected ? MovraTextDef::headlineSmall(m_title->text())
                 : MovraTextDef::bodyLarge(m_title->text(), MovraTextOptions().withColor(TextColor::selectionOff)));
    update();
}

void MovraAnchorSidebarEntry::paintEvent(QPaintEvent*)
{
    if (!m_selected || m_barOpacity <= 0) {
        return;
    }
    // The selection mark sits at the left edge; the title keeps its place 8 right of it.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_barOpacity);
    QPainterPath bar;
    // Centred vertically: in an entry 36 high the bar starts at (36 - 20) / 2 = 8 and ends at 28.
    bar.addRoundedRect(QRectF(0, (height() - 20) / 2.0, 4, 20), 4, 4);
    p.fillPath(bar, QColor::fromRgba(movraOf(this).color.primary));
}

MovraAnchorNavigationListItem::MovraAnchorNavigationListItem(const NavigationEntry& entry, QWidget* parent)
    : MovraButton(ButtonType::anchorSideBar,
                  MovraButtonOptions().withOnPressed(entry.onTap).withExpanded().withSelected(entry.isSelected), parent)
{
    m_entry = new MovraAnchorSidebarEntry(entry.isSelected, entry.title);
    setChild(m_entry);
    // The title is drawn by a child widget, so the button itself is given it as the name that
    // assistive tools read.
    setAccessibleName(entry.title);
}

// The button's own selected state and the label's bar and text style are stored separately, so
// both have to change together.
void MovraAnchorNavigationListItem::setEntrySelected(bool selected)
{
    setSelected(selected);
    m_entry->setSelected(selected);
}

MovraAnchorNavigationList::MovraAnchorNavigationList(const QList<NavigationEntry>& entries,
                                                     std::optional<QString> title, QWidget* parent)
    : QWidget(parent)
{
    QList<QWidget*> widgets;
    for (const NavigationEntry& e : entries) {
        auto* item = new MovraAnchorNavigationListItem(e);
        // Kept in the order of the entries passed in; MovraAnchorDialog relies on that order to
        // map each item back to its option.
        m_items.append(item);
        widgets.append(item);
    }
    auto* subtitle = title ? new MovraSidebarSubtitle(*title) : nullptr;
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new MovraSidebarSection(subtitle, widgets, this));
}

MovraAnchorDialog::MovraAnchorDialog(MovraAnchorDialogOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("movra-anchor-dialog"));
    // The sidebar: one navigation list per group; options without a title keep their index.
    auto* navigation = new QWidget;
    auto* navLayout = new QVBoxLayout(navigation);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->setSpacing(16);
    for (int g = 0; g < m_options.groups.size(); ++g) {
        const auto& group = m_options.groups[g];
        QList<NavigationEntry> entries;
        // Maps the position of an entry to the index of its option, since untitled options get no
        // entry. Titles "A", "" and "B" give two entries and the map {0, 2}.
        QList<int> optionOfEntry;
        for (int o = 0; o < group.options.size(); ++o) {
            if (group.options[o].title.isEmpty()) {
                continue;
            }
            // m_focused is still (0, 0) here, so the first option of the first group starts out
            // selected. If that option has no title, no entry does.
            entries.append({group.options[o].title, Index(g, o) == m_focused, [this, g, o] { goToSection({g, o}); }});
            optionOfEntry.append(o);
        }
        // One slot per option, null until filled below, so that an index means the same option in
        // m_items and m_sections. With "A", "" and "B" the slots end up as A's item, null and B's
        // item.
        m_items.append(QList<QPointer<MovraAnchorNavigationListItem>>(group.options.size()));
        auto* list = new MovraAnchorNavigationList(entries, group.title, navigation);
        for (int i = 0; i < list->items().size(); ++i) {
            m_items[g][optionOfEntry[i]] = list->items()[i];
        }
        navLayout->addWidget(list);
    }
    navLayout->addStretch(1);
    auto* navScroll = plainScrollArea(navigation, nullptr);
    auto* sidebar = new MovraDialogSideBar(m_options.icon, m_options.title, m_options.sidebarSection, navScroll);

    // The content: every section one below the other, 16 apart; group titles are not shown.
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(16);
    for (int g = 0; g < m_options.groups.size(); ++g) {
        m_sections.append(QList<QPointer<QWidget>>());
        // Untitled options are not skipped here: each one gets a section, so m_sections needs no
        // mapping. A missing builder, or one that returns null, leaves a section with at most its
        // title.
        for (int o = 0; o < m_options.groups[g].options.size(); ++o) {
            const MovraDialogOption& option = m_options.groups[g].options[o];
            auto* sectionBox = new QWidget(content);
            sectionBox->setObjectName(QStringLiteral("anchor-section-%1-%2").arg(g).arg(o));
            auto* sl = new QVBoxLayout(sectionBox);
            sl->setContentsMargins(0, 0, 0, 0);
            sl->setSpacing(8);
            if (!option.title.isEmpty()) {
                sl->addWidget(new MovraText(MovraTextDef::headlineSmall(option.title), sectionBox));
            }
            if (option.builder) {
                if (QWidget* element = option.builder(sectionBox)) {
                    sl->addWidget(element);
                }
            }
            contentLayout->addWidget(sectionBox);
            m_sections[g].append(sectionBox);
        }
    }
    // Takes up the spare height when the sections are shorter than the viewport, so they stay
    // together at the top.
    contentLayout->addStretch(1);
    m_scroll = plainScrollArea(content, nullptr);

    MovraBasicDialogOptions o;
    o.contentStyle = MovraDialogContentStyle::expanded;
    o.constraints = MovraDialogConstraints::maxWidthOf(1280);
    const bool closeButton = m_options.showCloseButton;
    const QString title = m_options.title;
    // The title and the flag are captured by value, which leaves the builder independent of this
    // object and its options. The frame does not exist yet at this point, so the close handler
    // looks it up from the headline's parent when it is clicked. It goes through requestClose, as
    // a click on the barrier does.
    o.headlineBuilder = [title, closeButton](QWidget* p) {
        std::function<void()> onClose;
        if (closeButton) {
            onClose = [p] {
                if (auto* d = MovraBasicDialog::of(p)) {
                    d->requestClose();
                }
            };
        }
        return new MovraDialogHeadlineBar(title, onClose, std::nullopt, p);
    };
    o.content = m_scroll;
    o.sidebar = sidebar;
    o.hasDataChanged = m_options.hasDataChanged;
    o.primaryAction = m_options.primaryAction;
    o.secondaryAction = m_options.secondaryAction;
    o.tertiaryAction = m_options.tertiaryAction;
    m_dialog = new MovraBasicDialog(std::move(o), this);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_dialog);

    // The signal covers the whole application, so focus changes in other windows arrive here too
    // and onFocusChanged has to filter them. A null widget means that nothing has the focus now;
    // the selected entry then stays as it was.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr) {
            onFocusChanged(now);
        }
    });
}

MovraAnchorDialog::~MovraAnchorDialog()
{
    // The sections are deleted after this body, by the widget base; a focused one moves the focus as
    // it goes (possibly to a sibling), and that news must not reach the members destroyed here.
    disconnect(m_focusWatch);
}

// Null for an index out of range, and also for a section that has been deleted, because the list
// holds guarded pointers. Callers have to check the result.
QWidget* MovraAnchorDialog::section(Index index) const
{
    if (index.first < 0 || index.first >= m_sections.size() || index.second < 0 ||
        index.second >= m_sections[index.first].size()) {
        return nullptr;
    }
    return m_sections[index.first][index.second];
}

MovraAnchorNavigationListItem* MovraAnchorDialog::navigationItem(Index index) const
{
    if (index.first < 0 || index.first >= m_items.size() || index.second < 0 ||
        index.second >= m_items[index.first].size()) {
        return nullptr;
    }
    return m_items[index.first][index.second];
}

void MovraAnchorDialog::goToSection(Index index)
{
    QWidget* sectionBox = section(index);
    if (sectionBox == nullptr) {
        return;
    }
    // A section without anything focusable only changes the selection.
    QPointer<QWidget> target = firstFocusableIn(sectionBox);
    // The target is chosen now but focused later, so both pointers are guarded: a section rebuilt
    // in between turns them null and the timer does nothing.
    QPointer<QScrollArea> scroll = m_scroll;
    QTimer::singleShot(0, this, [target, scroll] {
        if (target) {
            target->setFocus(Qt::OtherFocusReason);
            if (scroll) {
                scroll->ensureWidgetVisible(target);
            }
        }
    });
    // The entry is selected at once, ahead of the focus. When the focus then lands in the section,
    // onFocusChanged calls setFocused with the same index, which returns early.
    setFocused(index);
}

void MovraAnchorDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shownOnce) {
        return;
    }
    // Set on the first show, so hiding the dialog and showing it again does not pull the focus
    // back to the first field.
    m_shownOnce = true;
    // A form dialog starts at its first field, not at the section list beside it: after the
    // first frame (the dialog stack gives its layer the focus first), unless the user is
    // already inside the content.
    QPointer<MovraAnchorDialog> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->isVisible()) {
            return;
        }
        // Only a focus on this dialog's own frame or section list moves; a field the user is
        // in, or anything outside the dialog (a box shown over it), keeps the focus.
        QWidget* now = QApplication::focusWidget();
        // True in three cases: nothing has the focus, a widget around the dialog has it (such as
        // the dialog layer), or a widget inside the dialog but outside the content has it. A
        // sidebar entry focused by DialogNavigator::push therefore gives way to the first field,
        // while a field inside m_scroll keeps the focus.
        const bool onFrame = now == nullptr || now->isAncestorOf(self) ||
                             (self->isAncestorOf(now) && !self->m_scroll->isAncestorOf(now));
        if (!onFrame) {
            return;
        }
        // Searches the whole content, not just the selected section. If section (0, 0) has no
        // control and (0, 1) does, the focus goes to (0, 1) and onFocusChanged moves the selection
        // there. Without any control in the content, the focus stays where it is.
        if (QWidget* first = firstFocusableIn(self->m_scroll->widget())) {
            first->setFocus(Qt::OtherFocusReason);
            self->m_scroll->ensureWidgetVisible(first);
        }
    });
}

void MovraAnchorDialog::onFocusChanged(QWidget* now)
{
    // Focus on the sidebar, the headline or the buttons is ignored, so the selection keeps showing
    // the section last visited.
    if (now == nullptr || !m_scroll->isAncestorOf(now)) {
        return;
    }
    for (int g = 0; g < m_sections.size(); ++g) {
        for (int o = 0; o < m_sections[g].size(); ++o) {
            // The sections are siblings, so at most one of them can contain the widget and the
            // search ends at the first match.
            if (m_sections[g][o] && m_sections[g][o]->isAncestorOf(now)) {
                m_scroll->ensureWidgetVisible(now);
                setFocused({g, o});
                return;
            }
        }
    }
}

// The old entry has to be deselected while m_focused still names it. The new index is stored
// before the signal goes out, so a slot that reads focusedIndex() gets the new value. An untitled
// option has no item to mark, yet the signal is still emitted for it.
void MovraAnchorDialog::setFocused(Index index)
{
    if (index == m_focused) {
        return;
    }
    if (auto* old = navigationItem(m_focused)) {
        old->setEntrySelected(false);
    }
    m_focused = index;
    if (auto* item = navigationItem(index)) {
        item->setEntrySelected(true);
    }
    emit focusedIndexChanged(index.first, index.second);
}

} // namespace movra
