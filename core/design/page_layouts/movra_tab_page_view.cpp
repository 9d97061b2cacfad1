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

MovraTabBar::MovraTabBar(const QStringList& titles, QWidget* parent) : QWidget(parent), titles_(titles)
{
    setObjectName(QStringLiteral("movra-tab-bar"));
    // With fewer than two tabs the bar is not a Tab stop. A click only switches the tab: the
    // bar takes the focus (and shows its frame) from the keyboard alone.
    setFocusPolicy(titles.size() < 2 ? Qt::NoFocus : Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QList<int> MovraTabBar::tabWidths() const
{
    const QFontMetrics fm(tabFont(this));
    QList<int> widths;
    for (const QString& t : titles_) {
        widths.append(fm.horizontalAdvance(t) + 2 * kLabelPadding);
    }
    return widths;
}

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
    return {0, kTabHeight + 1};
}

void MovraTabBar::setTitles(const QStringList& titles)
{
    if (titles.size() != titles_.size() || titles == titles_) {
        return;
    }
    titles_ = titles;
    updateGeometry();
    update();
}

void MovraTabBar::setCurrentIndex(int index)
{
    if (index < 0 || index >= count() || index == current_) {
        return;
    }
    current_ = index;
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
        p.setPen(QColor::fromRgba(i == current_ ? c.textPrimary : c.textSecondary));
        p.drawText(label, Qt::AlignCenter, titles_[i]);
        if (i == current_) {
            // The indicator is as wide as the label.
            p.fillRect(QRect(label.left(), kTabHeight - 2, label.width(), 2), QColor::fromRgba(c.primary));
        }
    }
}

void MovraTabBar::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier || count() == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Right:
        setCurrentIndex((current_ + 1) % count());
        break;
    case Qt::Key_Left:
        setCurrentIndex((current_ - 1 + count()) % count());
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        break; // taken, nothing happens
    default:
        QWidget::keyPressEvent(event);
        return;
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
    : QWidget(parent), entries_(entries)
{
    setObjectName(QStringLiteral("movra-tab-page-view"));
    QStringList titles;
    for (const MovraTabPageEntry& e : entries) {
        titles.append(e.title);
    }
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    tabBar_ = new MovraTabBar(titles, this);
    l->addWidget(tabBar_);
    indicator_ = new MovraFocusIndicator(tabBar_, true, this);
    indicator_->followChildFocus();
    auto* pageArea = new QWidget(this);
    auto* pl = new QVBoxLayout(pageArea);
    pl->setContentsMargins(pagePadding);
    pages_ = new QStackedWidget(pageArea);
    pl->addWidget(pages_);
    l->addWidget(pageArea, 1);
    for (int i = 0; i < entries.size(); ++i) {
        auto* holder = new QWidget(pages_);
        auto* hl = new QVBoxLayout(holder);
        hl->setContentsMargins(16, 16, 16, 16);
        pages_->addWidget(holder);
        built_.append(nullptr);
    }
    connect(tabBar_, &MovraTabBar::currentChanged, this, [this](int i) { showPage(i); });
    if (!entries.isEmpty()) {
        showPage(0);
    }
}

int MovraTabPageView::currentIndex() const
{
    return tabBar_->currentIndex();
}

QWidget* MovraTabPageView::page(int index)
{
    if (index < 0 || index >= built_.size()) {
        return nullptr;
    }
    if (built_[index] == nullptr && entries_[index].builder) {
        QWidget* holder = pages_->widget(index);
        built_[index] = entries_[index].builder(holder);
        if (built_[index]) {
            holder->layout()->addWidget(built_[index]);
        }
    }
    return built_[index];
}

void MovraTabPageView::setTitles(const QStringList& titles)
{
    for (qsizetype i = 0; i < entries_.size() && i < titles.size(); ++i) {
        entries_[i].title = titles[i];
    }
    tabBar_->setTitles(titles);
}

void MovraTabPageView::showPage(int index)
{
    page(index);
    pages_->setCurrentIndex(index);
}

} // namespace movra
