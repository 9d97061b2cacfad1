#include "core/design/page_layouts/movra_master_detail_layout.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/dropdown/movra_dropdown_button.h"
#include "core/design/page_layouts/movra_nested_scroll_view.h"
#include "core/design/page_layouts/movra_tab_page_view.h"
#include "core/design/sidebar/movra_sidebar.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace movra {

namespace {

class Filled : public QWidget
{
public:
    Filled(bool surface, QWidget* parent = nullptr) : QWidget(parent), surface_(surface) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const MovraColor& c = movraOf(this).color;
        p.fillRect(rect(), QColor::fromRgba(surface_ ? c.surface : c.background));
    }

private:
    bool surface_;
};

// The action row under the master column: the first action as a full-width button, any
// further ones behind a more button.
QWidget* makeActionRow(const QList<MovraBottomButtonBarAction>& actions, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(8);
    const MovraBottomButtonBarAction& first = actions.first();
    MovraButtonOptions o;
    o.withLabel(first.requiredLabel()).withExpanded();
    o.onPressed = first.onPressed().function();
    if (first.iconData()) {
        o.withIcon(*first.iconData());
    }
    l->addWidget(MovraButton::secondary(o, row), 1);
    if (actions.size() > 1) {
        QList<MovraButtonAction> rest(actions.begin() + 1, actions.end());
        l->addWidget(new MovraMoreButton(MovraButtonActionMore<MovraButtonAction>(IconGlyph(0xE055), rest,
                                                                                  MoreButtonType::tertiary),
                                         row));
    }
    return row;
}

QWidget* inset(QWidget* child, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(16, 8, 16, 8);
    if (child) {
        l->addWidget(child);
    }
    return box;
}

} // namespace

MovraMasterDetailLayout::MovraMasterDetailLayout(MovraMasterDetailLayoutOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options))
{
    setObjectName(QStringLiteral("movra-master-detail-layout"));
    auto* stack = new QStackedLayout(this);

    // Medium and large: master column | divider | tabs.
    wide_ = new QWidget(this);
    auto* row = new QHBoxLayout(wide_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    master_ = new Filled(true, wide_);
    master_->setObjectName(QStringLiteral("master-column"));
    master_->setFixedWidth(360);
    auto* ml = new QVBoxLayout(master_);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->setSpacing(0);
    headlines_.append(new MovraSidebarHeadlineBar(options_.title, options_.onBack, master_));
    ml->addWidget(headlines_.last());
    auto* sidebarBox = new QWidget;
    auto* sl = new QVBoxLayout(sidebarBox);
    sl->setContentsMargins(16, 16, 16, 16);
    if (options_.sidebar) {
        sl->addWidget(options_.sidebar);
    }
    sl->addStretch(1);
    auto* scroll = new QScrollArea(master_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(sidebarBox);
    sidebarBox->setAutoFillBackground(false);
    scroll->setFocusPolicy(Qt::NoFocus);
    ml->addWidget(scroll, 1);
    if (!options_.actions.isEmpty()) {
        ml->addWidget(new MovraDivider(MovraDividerOptions{}, master_));
        actionRow_ = makeActionRow(options_.actions, master_);
        ml->addWidget(actionRow_);
    }
    row->addWidget(master_);
    row->addWidget(new MovraDivider(MovraDividerOptions{false, 1, 0, 0, std::nullopt}, wide_));
    tabsSlotWide_ = new QWidget(wide_);
    new QVBoxLayout(tabsSlotWide_);
    tabsSlotWide_->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(tabsSlotWide_, 1);
    stack->addWidget(wide_);

    // Small: headline, then the collapsing summary above the tabs.
    compactPage_ = new Filled(true, this);
    auto* cl = new QVBoxLayout(compactPage_);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(0);
    headlines_.append(new MovraSidebarHeadlineBar(options_.title, options_.onBack, compactPage_));
    cl->addWidget(headlines_.last());
    tabsSlotCompact_ = new Filled(false);
    new QVBoxLayout(tabsSlotCompact_);
    tabsSlotCompact_->layout()->setContentsMargins(0, 0, 0, 0);
    nested_ = new MovraNestedScrollView(inset(options_.collapsedHeader, nullptr), inset(options_.expandedHeader, nullptr),
                                        tabsSlotCompact_, compactPage_);
    cl->addWidget(nested_, 1);
    stack->addWidget(compactPage_);

    watcher_ = new DisplaySizeWatcher(this);
    connect(watcher_, &DisplaySizeWatcher::changed, this, [this](DisplaySize size) { arrange(size); });
    arrange(displaySizeOf(this));
}

void MovraMasterDetailLayout::setTitle(const QString& title)
{
    options_.title = title;
    for (MovraSidebarHeadlineBar* headline : headlines_) {
        headline->titleText()->setText(title);
    }
}

void MovraMasterDetailLayout::arrange(DisplaySize size)
{
    const bool compact = size == DisplaySize::small;
    if (arranged_ && compact == compact_) {
        return;
    }
    arranged_ = true;
    compact_ = compact;
    // The tabs are one widget: they move to the form that is shown.
    QWidget* slot = compact ? tabsSlotCompact_ : tabsSlotWide_;
    if (options_.tabs) {
        slot->layout()->addWidget(options_.tabs);
        options_.tabs->show();
    }
    static_cast<QStackedLayout*>(layout())->setCurrentWidget(compact ? compactPage_ : wide_);
}

void MovraMasterDetailLayout::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(movraOf(this).color.background));
}

} // namespace movra
