#include "core/design/dialogs/movra_anchor_dialog.h"

#include "core/design/dialogs/movra_basic_dialog.h"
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
    for (QWidget* w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain()) {
        if (root->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(root)) {
            return w;
        }
        if (!root->isAncestorOf(w) && w->window() != root->window()) {
            break;
        }
    }
    return nullptr;
}

} // namespace

MovraAnchorSidebarEntry::MovraAnchorSidebarEntry(bool isSelected, const QString& title, QWidget* parent)
    : QWidget(parent), selected_(isSelected), barAnimation_(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* l = new QHBoxLayout(this);
    l->setSpacing(0);
    title_ = new MovraText(MovraTextDef::bodyLarge(title), this);
    l->addWidget(title_, 1);
    barAnimation_->setDuration(100);
    barAnimation_->setStartValue(0.0);
    barAnimation_->setEndValue(1.0);
    connect(barAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        barOpacity_ = v.toDouble();
        update();
    });
    // An entry that starts selected shows its bar at once.
    barOpacity_ = isSelected ? 1.0 : 0.0;
    setSelected(isSelected);
}

void MovraAnchorSidebarEntry::setSelected(bool selected)
{
    if (selected != selected_) {
        barAnimation_->stop();
        if (selected) {
            barOpacity_ = 0;
            barAnimation_->start();
        } else {
            barOpacity_ = 0;
        }
    }
    selected_ = selected;
    // Selected: bar (4) + 8 of space before the title; otherwise 12 from the left.
    layout()->setContentsMargins(selected ? 12 : 12, 8, 8, 8);
    title_->setDef(selected ? MovraTextDef::headlineSmall(title_->text())
                             : MovraTextDef::bodyLarge(title_->text(),
                                                        MovraTextOptions().withColor(TextColor::selectionOff)));
    update();
}

void MovraAnchorSidebarEntry::paintEvent(QPaintEvent*)
{
    if (!selected_ || barOpacity_ <= 0) {
        return;
    }
    // The selection mark sits at the left edge; the title keeps its place 8 right of it.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(barOpacity_);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(0, (height() - 20) / 2.0, 4, 20), 4, 4);
    p.fillPath(bar, QColor::fromRgba(movraOf(this).color.primary));
}

MovraAnchorNavigationListItem::MovraAnchorNavigationListItem(const NavigationEntry& entry, QWidget* parent)
    : MovraButton(ButtonType::anchorSideBar,
                  MovraButtonOptions().withOnPressed(entry.onTap).withExpanded().withSelected(entry.isSelected), parent)
{
    entry_ = new MovraAnchorSidebarEntry(entry.isSelected, entry.title);
    setChild(entry_);
    setAccessibleName(entry.title);
}

void MovraAnchorNavigationListItem::setEntrySelected(bool selected)
{
    setSelected(selected);
    entry_->setSelected(selected);
}

MovraAnchorNavigationList::MovraAnchorNavigationList(const QList<NavigationEntry>& entries,
                                                     std::optional<QString> title, QWidget* parent)
    : QWidget(parent)
{
    QList<QWidget*> widgets;
    for (const NavigationEntry& e : entries) {
        auto* item = new MovraAnchorNavigationListItem(e);
        items_.append(item);
        widgets.append(item);
    }
    auto* subtitle = title ? new MovraSidebarSubtitle(*title) : nullptr;
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new MovraSidebarSection(subtitle, widgets, this));
}

MovraAnchorDialog::MovraAnchorDialog(MovraAnchorDialogOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options))
{
    setObjectName(QStringLiteral("movra-anchor-dialog"));
    // The sidebar: one navigation list per group; options without a title keep their index.
    auto* navigation = new QWidget;
    auto* navLayout = new QVBoxLayout(navigation);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->setSpacing(16);
    for (int g = 0; g < options_.groups.size(); ++g) {
        const auto& group = options_.groups[g];
        QList<NavigationEntry> entries;
        QList<int> optionOfEntry;
        for (int o = 0; o < group.options.size(); ++o) {
            if (group.options[o].title.isEmpty()) {
                continue;
            }
            entries.append({group.options[o].title, Index(g, o) == focused_, [this, g, o] { goToSection({g, o}); }});
            optionOfEntry.append(o);
        }
        items_.append(QList<QPointer<MovraAnchorNavigationListItem>>(group.options.size()));
        auto* list = new MovraAnchorNavigationList(entries, group.title, navigation);
        for (int i = 0; i < list->items().size(); ++i) {
            items_[g][optionOfEntry[i]] = list->items()[i];
        }
        navLayout->addWidget(list);
    }
    navLayout->addStretch(1);
    auto* navScroll = plainScrollArea(navigation, nullptr);
    auto* sidebar = new MovraDialogSideBar(options_.icon, options_.title, options_.sidebarSection, navScroll);

    // The content: every section one below the other, 16 apart; group titles are not shown.
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(16);
    for (int g = 0; g < options_.groups.size(); ++g) {
        sections_.append(QList<QPointer<QWidget>>());
        for (int o = 0; o < options_.groups[g].options.size(); ++o) {
            const MovraDialogOption& option = options_.groups[g].options[o];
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
            sections_[g].append(sectionBox);
        }
    }
    contentLayout->addStretch(1);
    scroll_ = plainScrollArea(content, nullptr);

    MovraBasicDialogOptions o;
    o.contentStyle = MovraDialogContentStyle::expanded;
    o.constraints = MovraDialogConstraints::maxWidthOf(1280);
    const bool closeButton = options_.showCloseButton;
    const QString title = options_.title;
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
    o.content = scroll_;
    o.sidebar = sidebar;
    o.hasDataChanged = options_.hasDataChanged;
    o.primaryAction = options_.primaryAction;
    o.secondaryAction = options_.secondaryAction;
    o.tertiaryAction = options_.tertiaryAction;
    dialog_ = new MovraBasicDialog(std::move(o), this);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(dialog_);

    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr) {
            onFocusChanged(now);
        }
    });
}

MovraAnchorDialog::~MovraAnchorDialog()
{
    // The sections are deleted after this body, by the widget base; a focused one moves the focus as
    // it goes (possibly to a sibling), and that news must not reach the members destroyed here.
    disconnect(focusWatch_);
}

QWidget* MovraAnchorDialog::section(Index index) const
{
    if (index.first < 0 || index.first >= sections_.size() || index.second < 0 ||
        index.second >= sections_[index.first].size()) {
        return nullptr;
    }
    return sections_[index.first][index.second];
}

MovraAnchorNavigationListItem* MovraAnchorDialog::navigationItem(Index index) const
{
    if (index.first < 0 || index.first >= items_.size() || index.second < 0 ||
        index.second >= items_[index.first].size()) {
        return nullptr;
    }
    return items_[index.first][index.second];
}

void MovraAnchorDialog::goToSection(Index index)
{
    QWidget* sectionBox = section(index);
    if (sectionBox == nullptr) {
        return;
    }
    // A section without anything focusable only changes the selection.
    QPointer<QWidget> target = firstFocusableIn(sectionBox);
    QPointer<QScrollArea> scroll = scroll_;
    QTimer::singleShot(0, this, [target, scroll] {
        if (target) {
            target->setFocus(Qt::OtherFocusReason);
            if (scroll) {
                scroll->ensureWidgetVisible(target);
            }
        }
    });
    setFocused(index);
}

void MovraAnchorDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shownOnce_) {
        return;
    }
    shownOnce_ = true;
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
        const bool onFrame = now == nullptr || now->isAncestorOf(self) || (self->isAncestorOf(now) && !self->scroll_->isAncestorOf(now));
        if (!onFrame) {
            return;
        }
        if (QWidget* first = firstFocusableIn(self->scroll_->widget())) {
            first->setFocus(Qt::OtherFocusReason);
            self->scroll_->ensureWidgetVisible(first);
        }
    });
}

void MovraAnchorDialog::onFocusChanged(QWidget* now)
{
    if (now == nullptr || !scroll_->isAncestorOf(now)) {
        return;
    }
    for (int g = 0; g < sections_.size(); ++g) {
        for (int o = 0; o < sections_[g].size(); ++o) {
            if (sections_[g][o] && sections_[g][o]->isAncestorOf(now)) {
                scroll_->ensureWidgetVisible(now);
                setFocused({g, o});
                return;
            }
        }
    }
}

void MovraAnchorDialog::setFocused(Index index)
{
    if (index == focused_) {
        return;
    }
    if (auto* old = navigationItem(focused_)) {
        old->setEntrySelected(false);
    }
    focused_ = index;
    if (auto* item = navigationItem(index)) {
        item->setEntrySelected(true);
    }
    emit focusedIndexChanged(index.first, index.second);
}

} // namespace movra
