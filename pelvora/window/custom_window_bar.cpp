/*
 * Draws the application's own title bar and passes its mouse input to one WindowControls object. A
 * click on a window button reaches it through a lambda, while presses on the bar, the logo or the
 * title reach it through an event filter. The page widget sits below the bar and takes the
 * remaining height. The WindowControls pointer may be null, in which case buttons and dragging do
 * nothing. It is not deleted here, so a non-null one must outlive these widgets.
 */
#include "pelvora/window/custom_window_bar.h"

#include "core/design/brand/brand_assets.h"
#include "core/design/text/movra_text.h"
#include "pelvora/platform/platform_services.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace movra {

WindowButton::WindowButton(Kind kind, QWidget* parent) : QAbstractButton(parent), m_kind(kind)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    // Indexed by the enum's value, so the order must stay that of Kind: close has the value 2 and
    // becomes windowButtonClose.
    static const char* names[] = {"windowButtonMinimize", "windowButtonMaximize", "windowButtonClose"};
    setObjectName(QString::fromLatin1(names[static_cast<int>(kind)]));
}

void WindowButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void WindowButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void WindowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A button that is held down is drawn as active even if the hover flag is off.
    const bool active = m_hovered || isDown();
    if (active) {
        painter.fillRect(rect(), QColor::fromRgba(CustomWindowBar::kButtonHover));
    }
    QPen pen(active ? QColor::fromRgba(CustomWindowBar::kIconHover) : QColor(Qt::white), 1.2);
    painter.setPen(pen);
    const QPointF c = QRectF(rect()).center();
    // The symbol reaches 5 pixels to each side of the centre: in a 46 by 32 button the centre is
    // (23, 16) and the minimise line runs from x 18 to 28.
    const qreal r = 5;
    switch (m_kind) {
    case Kind::minimize: painter.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y())); break;
    case Kind::maximize: painter.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r)); break;
    case Kind::close:
        painter.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
        painter.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() - r));
        break;
    }
}

WindowButtons::WindowButtons(WindowControls* window, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("windowButtons"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto kind : {WindowButton::Kind::minimize, WindowButton::Kind::maximize, WindowButton::Kind::close}) {
        auto* button = new WindowButton(kind, this);
        layout->addWidget(button);
        // Captures the pointer and the kind by value, since the lambda runs long after the loop
        // has ended.
        connect(button, &QAbstractButton::clicked, this, [window, kind] {
            if (window == nullptr) {
                return;
            }
            switch (kind) {
            case WindowButton::Kind::minimize: window->minimize(); break;
            case WindowButton::Kind::maximize: window->maximizeOrRestore(); break;
            case WindowButton::Kind::close: window->close(); break;
            }
        });
    }
}

CustomWindowBar::CustomWindowBar(QWidget* child, const QString& title, WindowControls* window, QWidget* parent)
    : QWidget(parent)
    , m_window(window)
    , m_titleBar(new QWidget(this))
    , m_child(child)
{
    setObjectName(QStringLiteral("customWindowBar"));
    setMinimumSize(kMinimumWindowSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_titleBar->setObjectName(QStringLiteral("windowTitleBar"));
    m_titleBar->setFixedHeight(kTitleBarHeight);
    m_titleBar->setAutoFillBackground(true);
    QPalette palette = m_titleBar->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(kBackground));
    m_titleBar->setPalette(palette);
    auto* row = new QHBoxLayout(m_titleBar);
    row->setContentsMargins(8, 0, 0, 0);
    row->setSpacing(8);
    auto* logo = new AppLogo(m_titleBar, std::nullopt, 20);
    MovraTextDef def;
    def.text = title;
    def.level = TextLevel::bodyLarge;
    def.textColor = TextColor::white;
    auto* titleText = new MovraText(def, m_titleBar);
    titleText->setObjectName(QStringLiteral("windowTitle"));
    row->addWidget(logo, 0, Qt::AlignVCenter);
    row->addWidget(titleText, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(new WindowButtons(window, m_titleBar), 0, Qt::AlignTop);
    // Logo and title cover parts of the bar and receive the presses made on them, so they need the
    // filter too. The window buttons are left out, otherwise a press on them would start a drag
    // instead of a click.
    for (QWidget* area : {m_titleBar, static_cast<QWidget*>(logo), static_cast<QWidget*>(titleText)}) {
        area->installEventFilter(this);
    }

    column->addWidget(m_titleBar);
    // Without a child only the bar is shown. The stretch of 1 gives the child all height beyond
    // the fixed 32 pixels of the bar.
    if (child != nullptr) {
        child->setParent(this);
        column->addWidget(child, 1);
    }
}

void CustomWindowBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The bar fills the host's window, whose layout (if any) does not pass our minimum on: the
    // window itself must not become smaller than the pages can lay out.
    QWidget* top = window();
    // expandedTo takes the larger value per dimension, so a stricter host limit survives: 800 by
    // 400 becomes 800 by 600. A bar that is itself the window already has its minimum from the
    // constructor.
    if (top != this) {
        top->setMinimumSize(top->minimumSize().expandedTo(kMinimumWindowSize));
    }
}

bool CustomWindowBar::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the event from the watched widget. Qt delivers a press before each
    // double click, so a double click on the bar first calls startDragging and then
    // maximizeOrRestore.
    if (m_window != nullptr) {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_window->startDragging();
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_window->maximizeOrRestore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace movra
