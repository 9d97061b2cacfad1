/*
 * Puts up a short, self-dismissing message as a child widget of the anchor's window. The static
 * show() removes earlier messages, then creates, places, shows and raises the new one, starts its
 * single-shot timer and announces it to accessibility clients. The timer's timeout hides the
 * widget and schedules its deletion, so callers do not own the pointer they get. An event filter
 * on the window places the message again on each resize.
 */
#include "core/design/alerts/movra_snackbar.h"

#include "core/design/text/movra_text_style.h"
#include "core/design/theme/toolkit_theme.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace movra {
namespace {

const QString kObjectName = QStringLiteral("movraSnackbar");
constexpr int kPaddingH = 16;
constexpr int kPaddingV = 12;
constexpr int kMargin = 24;
constexpr int kMaxWidth = 560;

QFont snackbarFont(const QWidget* widget)
{
    return typographyStyle(movraOf(widget).typography, TextLevel::bodyMedium).font();
}

} // namespace

MovraSnackbar::MovraSnackbar(QWidget* window, QString text)
    : QWidget(window)
    , m_text(std::move(text))
    , m_timer(new QTimer(this))
{
    setObjectName(kObjectName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(m_text);
    m_timer->setSingleShot(true);
    // The timer is a child of the snackbar, so a message deleted early takes its pending timeout
    // with it.
    connect(m_timer, &QTimer::timeout, this, [this] {
        hide();
        deleteLater();
    });
    window->installEventFilter(this);
}

MovraSnackbar* MovraSnackbar::shownOver(const QWidget* anchor)
{
    if (anchor == nullptr) {
        return nullptr;
    }
    // Replaced or timed-out messages stay children of the window until their deferred deletion
    // runs, so hidden ones have to be skipped here.
    for (MovraSnackbar* shown :
         anchor->window()->findChildren<MovraSnackbar*>(kObjectName, Qt::FindDirectChildrenOnly)) {
        if (shown->isVisible()) {
            return shown;
        }
    }
    return nullptr;
}

MovraSnackbar* MovraSnackbar::show(QWidget* anchor, const QString& text)
{
    if (anchor == nullptr || text.isEmpty()) {
        return nullptr;
    }
    QWidget* window = anchor->window();
    for (MovraSnackbar* earlier : window->findChildren<MovraSnackbar*>(kObjectName, Qt::FindDirectChildrenOnly)) {
        earlier->hide();
        earlier->deleteLater();
    }
    auto* snackbar = new MovraSnackbar(window, text);
    // Placed before it is shown, so it does not appear first at a default position.
    snackbar->place();
    // The qualified call is needed because the static show(anchor, text) hides QWidget::show() in
    // this class.
    snackbar->QWidget::show();
    snackbar->raise();
    snackbar->m_timer->start(kShownFor);
    QAccessibleEvent announced(snackbar, QAccessible::Alert);
    QAccessible::updateAccessibility(&announced);
    return snackbar;
}

QSize MovraSnackbar::sizeHint() const
{
    const QFontMetrics metrics(snackbarFont(this));
    const int available = parentWidget() ? parentWidget()->width() - 2 * kMargin : kMaxWidth;
    // In a window 400 wide, 352 is available: a text 300 wide gives 300 + 32 + 1 = 333, while one
    // 500 wide is held to 352 and wraps within 320. The inner max keeps the upper bound from going
    // below zero in a window narrower than both margins.
    const int width = std::clamp(metrics.horizontalAdvance(m_text) + 2 * kPaddingH + 1, 0,
                                 std::max(0, std::min(kMaxWidth, available)));
    const QRect text =
        metrics.boundingRect(QRect(0, 0, std::max(1, width - 2 * kPaddingH), 10000), Qt::TextWordWrap, m_text);
    return {width, text.height() + 2 * kPaddingV};
}

void MovraSnackbar::place()
{
    if (QWidget* window = parentWidget()) {
        const QSize size = sizeHint();
        // Centred across, kMargin above the bottom edge: a 333 x 40 message in an 800 x 600 window
        // lands at x 233, y 536.
        setGeometry((window->width() - size.width()) / 2, window->height() - kMargin - size.height(), size.width(),
                    size.height());
    }
}

bool MovraSnackbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void MovraSnackbar::paintEvent(QPaintEvent*)
{
    // The text colour as the fill and the surface as the text: it reads as well as all text does,
    // in both brightnesses, and stands apart from the page under it.
    const MovraColor& c = movraOf(this).color;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(c.textPrimary));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    p.setFont(snackbarFont(this));
    p.setPen(QColor::fromRgba(c.surface));
    p.drawText(rect().adjusted(kPaddingH, kPaddingV, -kPaddingH, -kPaddingV),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, m_text);
}

} // namespace movra
