/*
 * Draws a row of text tabs and shows the page that belongs to the selected one. The tab bar owns
 * the selection: clicks and arrow keys go through setCurrentIndex(), whose currentChanged signal
 * makes the page view switch its stack. Tab titles, stack holders and built pages share one index,
 * so their number and order stay fixed after construction. Pages are made by their builders only
 * when first asked for, and titles can be replaced without touching them.
 */
#include "core/design/page_layouts/movra_tab_page_view.h"

#include "core/design/icons/movra_focus_indicator.h"
#include "core/design/theme/toolkit_theme.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace movra {

namespace {

// The bar is one pixel higher than its tabs; the row at y = 47 holds the divider.
constexpr int kTabHeight = 47;
constexpr int kEndInset = 4;
constexpr int kLabelPadding = 12;

QFont tabFont(const QWidget* context)
{
    TextStyle style = movraOf(context).typography.bodyMedium;
    style.size = 14;
    style.weight = 600;
    style.height = 20.0 / 14.0;
    return style.font();
}

} // namespace

MovraTabBar::MovraTabBar(const QStringList& titles, QWidget* parent) : QWidget(parent), m_titles(titles)
{
    setObjectName(QStringLiteral("movra-tab-bar"));
    // With fewer than two tabs the bar is not a Tab stop. A click only switches the tab: the
    // bar takes the focus (and shows its frame) from the keyboard alone.
    setFocusPolicy(titles.size() < 2 ? Qt::NoFocus : Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Measured anew on each call, so a changed title or theme font needs no cache to be cleared.
QList<int> MovraTabBar::tabWidths() const
{
    const QFontMetrics fm(tabFont(this));
    QList<int> widths;
    for (const QString& t : m_titles) {
        widths.append(fm.horizontalAdvance(t) + 2 * kLabelPadding);
    }
    return widths;
}

// Painting and hit testing both rely on this rectangle. With labels 36 and 56 wide, the tabs are
// 60 and 80 wide and the second one starts at 4 + 60 = 64. An index outside the tabs gives a null
// rectangle, which contains no point.
QRect MovraTabBar::tabRect(int index) const
{
    const QList<int> widths = tabWidths();
    int x = kEndInset;
    for (int i = 0; i < index && i < widths.size(); ++i) {
        x += widths[i];
    }
    return index >= 0 && index < widths.size() ? QRect(x, 0, widths[index], kTabHeight) : QRect();
}

QSize MovraTabBar::sizeHint() const
{
    int w = 2 * kEndInset;
    for (int width : tabWidths()) {
        w += width;
    }
    return {w, kTabHeight + 1};
}

QSize MovraTabBar::minimumSizeHint() const
{
    // A width of 0 lets a layout make the bar narrower than its tabs instead of forcing the window
    // wider; tabs beyond the edge are then cut off.
    return {0, kTabHeight + 1};
}

void MovraTabBar::setTitles(const QStringList& titles)
{
    // A list of another length is ignored, since the selected index and the pages are tied to the
    // present number of tabs.
    if (titles.size() != m_titles.size() || titles == m_titles) {
        return;
    }
    m_titles = titles;
    updateGeometry();
    update();
}

void MovraTabBar::setCurrentIndex(int index)
{
    // Choosing the selected tab again emits nothing, so listeners hear only of real changes.
    if (index < 0 || index >= count() || index == m_current) {
        return;
    }
    // Stored before the signal, so that a slot asking for currentIndex() already gets the new tab.
    m_current = index;
    update();
    emit currentChanged(index);
}

void MovraTabBar::paintEvent(QPaintEvent*)
{
    const MovraColor& c = movraOf(this).color;
    QPainter p(this);
    p.fillRect(QRect(0, kTabHeight, width(), 1), QColor::fromRgba(c.divider));
    p.setFont(tabFont(this));
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        const QRect label = r.adjusted(kLabelPadding, 0, -kLabelPadding, 0);
        p.setPen(QColor::fromRgba(i == m_current ? c.textPrimary : c.textSecondary));
        p.drawText(label, Qt::AlignCenter, m_titles[i]);
        if (i == m_current) {
            // The indicator is as wide as the label.
            p.fillRect(QRect(label.left(), kTabHeight - 2, label.width(), 2), QColor::fromRgba(c.primary));
        }
    }
}

void MovraTabBar::keyPressEvent(QKeyEvent* event)
{
    // Arrow keys can carry the keypad modifier, which must not count as a held key here.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Without tabs the event is passed on before the modulo below could divide by zero.
    if (mods != Qt::NoModifier || count() == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Right: setCurrentIndex((m_current + 1) % count()); break;
    // Adding the count keeps the operand from going negative: from tab 0 of 3, (0 - 1 + 3) % 3
    // selects tab 2.
    case Qt::Key_Left: setCurrentIndex((m_current - 1 + count()) % count()); break;
    case Qt::Key_Up:
    case Qt::Key_Down: break; // taken, nothing happens
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

bool MovraTabBar::event(QEvent* event)
{
    // The arrow keys belong to the bar, not to the application's directional focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up ||
            key->key() == Qt::Key_Down) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void MovraTabBar::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < count(); ++i) {
        if (tabRect(i).contains(event->position().toPoint())) {
            setCurrentIndex(i);
            return;
        }
    }
}

MovraTabPageView::MovraTabPageView(const QList<MovraTabPageEntry>& entries, QMargins pagePadding, QWidget* parent)
    : QWidget(parent)
    , m_entries(entries)
{
    setObjectName(QStringLiteral("movra-tab-page-view"));
    QStringList titles;
    for (const MovraTabPageEntry& e : entries) {
        titles.append(e.title);
    }
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    m_tabBar = new MovraTabBar(titles, this);
    l->addWidget(m_tabBar);
    m_indicator = new MovraFocusIndicator(m_tabBar, true, this);
    m_indicator->followChildFocus();
    auto* pageArea = new QWidget(this);
    auto* pl = new QVBoxLayout(pageArea);
    pl->setContentsMargins(pagePadding);
    m_pages = new QStackedWidget(pageArea);
    pl->addWidget(m_pages);
    l->addWidget(pageArea, 1);
    for (int i = 0; i < entries.size(); ++i) {
        // An empty holder for each entry keeps the stack's indices equal to the entries' even
        // while no page is built, so pages can be built in any order.
        auto* holder = new QWidget(m_pages);
        auto* hl = new QVBoxLayout(holder);
        hl->setContentsMargins(16, 16, 16, 16);
        m_pages->addWidget(holder);
        m_built.append(nullptr);
    }
    connect(m_tabBar, &MovraTabBar::currentChanged, this, [this](int i) { showPage(i); });
    // The bar starts at index 0 without emitting currentChanged, so the first page has to be shown
    // explicitly.
    if (!entries.isEmpty()) {
        showPage(0);
    }
}

int MovraTabPageView::currentIndex() const
{
    return m_tabBar->currentIndex();
}

// Can also be called to build a page ahead of time, as it does not change the selection. A builder
// that returns null is asked again on the next call. The result is kept as a plain pointer, so a
// built page must live as long as the view.
QWidget* MovraTabPageView::page(int index)
{
    if (index < 0 || index >= m_built.size()) {
        return nullptr;
    }
    if (m_built[index] == nullptr && m_entries[index].builder) {
        QWidget* holder = m_pages->widget(index);
        m_built[index] = m_entries[index].builder(holder);
        if (m_built[index]) {
            holder->layout()->addWidget(m_built[index]);
        }
    }
    return m_built[index];
}

void MovraTabPageView::setTitles(const QStringList& titles)
{
    for (qsizetype i = 0; i < m_entries.size() && i < titles.size(); ++i) {
        m_entries[i].title = titles[i];
    }
    m_tabBar->setTitles(titles);
}

void MovraTabPageView::showPage(int index)
{
    // Built first, so the holder already has its content when the stack brings it to the front.
    page(index);
    m_pages->setCurrentIndex(index);
}

} // namespace movra
