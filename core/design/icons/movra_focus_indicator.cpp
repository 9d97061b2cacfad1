/*
 * Keeps a separate outline widget in step with a child widget. Events filtered from the child, the
 * owner's flag and the FocusFrames callback all end in place(), which recomputes geometry,
 * stacking and visibility from current state, so the order in which they arrive does not matter.
 * The child and the outline are held by QPointer because other widgets may destroy them first.
 */
#include "core/design/icons/movra_focus_indicator.h"

#include "core/design/focus/focus_frames.h"
#include "core/design/theme/toolkit_theme.h"

#include <QEvent>
#include <QPainter>

namespace movra {

namespace {
class Outline : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgba(movraOf(this).color.focus), 2));
        p.setBrush(Qt::NoBrush);
        // The pen is centred on the path, so insetting by 1 keeps the 2-pixel stroke inside the
        // widget; radius 3 on the path gives 4 at the outer edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
    }
};
} // namespace

MovraFocusIndicator::MovraFocusIndicator(QWidget* child, bool isInside, QObject* parent)
    : QObject(parent ? parent : child)
    , m_child(child)
    , m_inside(isInside)
{
    m_child->installEventFilter(this);
    QWidget* host = m_inside ? m_child.data() : m_child->parentWidget();
    if (host == nullptr) {
        host = m_child;
    }
    m_outline = new Outline(host);
    m_outline->setObjectName(QStringLiteral("movra-focus-outline"));
    m_outline->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_outline->setFocusPolicy(Qt::NoFocus);
    m_outline->hide();
    FocusFrames::watch(this, [this] { place(); });
    place();
}

MovraFocusIndicator::~MovraFocusIndicator()
{
    if (m_child) {
        m_child->removeEventFilter(this);
    }
    // The host widget owns the outline too; if it has already deleted it, the QPointer is null and
    // this does nothing.
    delete m_outline.data();
}

QWidget* MovraFocusIndicator::outlineWidget() const
{
    return m_outline;
}

QRectF MovraFocusIndicator::outlineRect(const QRectF& g, bool isInside)
{
    return isInside ? g : g.adjusted(-2, -2, 2, 2);
}

void MovraFocusIndicator::setHasFocus(bool hasFocus)
{
    m_hasFocus = hasFocus;
    place();
}

void MovraFocusIndicator::followChildFocus()
{
    m_follow = true;
    // Takes the current state at once, since a child that is already focused sends no new FocusIn.
    setHasFocus(m_child && m_child->hasFocus());
}

void MovraFocusIndicator::place()
{
    if (!m_child || !m_outline) {
        return;
    }
    if (m_inside) {
        m_outline->setGeometry(m_child->rect());
        m_outline->raise();
    } else if (m_outline->parentWidget() == m_child->parentWidget()) {
        // These are coordinates of the shared parent, hence the parent check: a child at (10, 10)
        // sized 100×30 gets an outline at (8, 8) sized 104×34.
        m_outline->setGeometry(outlineRect(QRectF(m_child->geometry()), false).toRect());
        m_outline->stackUnder(m_child);
    }
    m_outline->setVisible(m_hasFocus && FocusFrames::shown() && m_child->isVisible());
}

bool MovraFocusIndicator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_child) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide: place(); break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (m_follow) {
                setHasFocus(event->type() == QEvent::FocusIn);
            }
            break;
        default: break;
        }
    }
    // Never consumes the event, so the child still handles it.
    return false;
}

} // namespace movra
