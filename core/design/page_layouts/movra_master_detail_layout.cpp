/*
 * Shows the same content in two forms, both built in the constructor and held in a stacked layout.
 * The wide form puts the sidebar and actions in a fixed column beside the tabs; the compact form
 * puts collapsing headers above them. The tabs exist once, and arrange moves them into the slot of
 * the form on show, at construction and whenever the display size changes between small and
 * larger.
 */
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

// A plain widget that paints itself in the theme's surface or background colour. The colour is
// looked up at each paint, so a repaint is enough to pick up another theme.
class Filled : public QWidget
{
public:
    Filled(bool surface, QWidget* parent = nullptr) : QWidget(parent), m_surface(surface) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const MovraColor& c = movraOf(this).color;
        p.fillRect(rect(), QColor::fromRgba(m_surface ? c.surface : c.background));
    }

private:
    bool m_surface;
};

// The action row under the master column: the first action as a full-width button, any
// further ones behind a more button.
QWidget* makeActionRow(const QList<MovraBottomButtonBarAction>& actions, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(8);
    // The list must not be empty; the constructor checks that before calling. With three actions,
    // the first becomes the button and the other two go into the menu.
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
        l->addWidget(new MovraMoreButton(
            MovraButtonActionMore<MovraButtonAction>(IconGlyph(0xE055), rest, MoreButtonType::tertiary), row));
    }
    return row;
}

// A null child still yields a box, so the nested scroll view gets a widget for each header even
// when the options leave one out.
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
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("movra-master-detail-layout"));
    auto* stack = new QStackedLayout(this);

    // Medium and large: master column | divider | tabs.
    m_wide = new QWidget(this);
    auto* row = new QHBoxLayout(m_wide);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_master = new Filled(true, m_wide);
    m_master->setObjectName(QStringLiteral("master-column"));
    m_master->setFixedWidth(360);
    auto* ml = new QVBoxLayout(m_master);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->setSpacing(0);
    // Each form has its own headline bar; both are collected in m_headlines so that setTitle can
    // reach them.
    m_headlines.append(new MovraSidebarHeadlineBar(m_options.title, m_options.onBack, m_master));
    ml->addWidget(m_headlines.last());
    auto* sidebarBox = new QWidget;
    auto* sl = new QVBoxLayout(sidebarBox);
    sl->setContentsMargins(16, 16, 16, 16);
    if (m_options.sidebar) {
        sl->addWidget(m_options.sidebar);
    }
    // The stretch takes up spare height and keeps a short sidebar at the top.
    sl->addStretch(1);
    auto* scroll = new QScrollArea(m_master);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the content fills its background, so the column's surface colour
    // shows through.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(sidebarBox);
    // This has to follow setWidget, which turns automatic background filling on for the widget it
    // is given.
    sidebarBox->setAutoFillBackground(false);
    scroll->setFocusPolicy(Qt::NoFocus);
    ml->addWidget(scroll, 1);
    if (!m_options.actions.isEmpty()) {
        ml->addWidget(new MovraDivider(MovraDividerOptions{}, m_master));
        m_actionRow = makeActionRow(m_options.actions, m_master);
        ml->addWidget(m_actionRow);
    }
    row->addWidget(m_master);
    row->addWidget(new MovraDivider(MovraDividerOptions{false, 1, 0, 0, std::nullopt}, m_wide));
    m_tabsSlotWide = new QWidget(m_wide);
    // Constructed with the slot as its parent, the layout installs itself there; arrange relies on
    // it when it adds the tabs.
    new QVBoxLayout(m_tabsSlotWide);
    m_tabsSlotWide->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_tabsSlotWide, 1);
    stack->addWidget(m_wide);

    // Small: headline, then the collapsing summary above the tabs.
    m_compactPage = new Filled(true, this);
    auto* cl = new QVBoxLayout(m_compactPage);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(0);
    m_headlines.append(new MovraSidebarHeadlineBar(m_options.title, m_options.onBack, m_compactPage));
    cl->addWidget(m_headlines.last());
    // Created without a parent, since it is handed to the nested scroll view below as its body.
    m_tabsSlotCompact = new Filled(false);
    new QVBoxLayout(m_tabsSlotCompact);
    m_tabsSlotCompact->layout()->setContentsMargins(0, 0, 0, 0);
    m_nested = new MovraNestedScrollView(inset(m_options.collapsedHeader, nullptr),
                                         inset(m_options.expandedHeader, nullptr), m_tabsSlotCompact, m_compactPage);
    cl->addWidget(m_nested, 1);
    stack->addWidget(m_compactPage);

    m_watcher = new DisplaySizeWatcher(this);
    connect(m_watcher, &DisplaySizeWatcher::changed, this, [this](DisplaySize size) { arrange(size); });
    arrange(displaySizeOf(this));
}

// Both headline bars are updated, so the hidden form already has the right title when the display
// size brings it up.
void MovraMasterDetailLayout::setTitle(const QString& title)
{
    m_options.title = title;
    for (MovraSidebarHeadlineBar* headline : m_headlines) {
        headline->titleText()->setText(title);
    }
}

void MovraMasterDetailLayout::arrange(DisplaySize size)
{
    const bool compact = size == DisplaySize::small;
    // Medium and large share one form, so a change between them does nothing. m_arranged lets the
    // first call through even if m_compact already matches.
    if (m_arranged && compact == m_compact) {
        return;
    }
    m_arranged = true;
    m_compact = compact;
    // The tabs are one widget: they move to the form that is shown.
    QWidget* slot = compact ? m_tabsSlotCompact : m_tabsSlotWide;
    if (m_options.tabs) {
        // Adding the tabs to the other slot's layout gives them a new parent, and Qt hides a
        // widget whose parent changes, so they have to be shown again.
        slot->layout()->addWidget(m_options.tabs);
        m_options.tabs->show();
    }
    static_cast<QStackedLayout*>(layout())->setCurrentWidget(compact ? m_compactPage : m_wide);
}

void MovraMasterDetailLayout::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(movraOf(this).color.background));
}

} // namespace movra
