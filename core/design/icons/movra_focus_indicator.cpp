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
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
    }
};
} // namespace

MovraFocusIndicator::MovraFocusIndicator(QWidget* child, bool isInside, QObject* parent)
    : QObject(parent ? parent : child), child_(child), inside_(isInside)
{
    child_->installEventFilter(this);
    QWidget* host = inside_ ? child_.data() : child_->parentWidget();
    if (host == nullptr) {
        host = child_;
    }
    outline_ = new Outline(host);
    outline_->setObjectName(QStringLiteral("movra-focus-outline"));
    outline_->setAttribute(Qt::WA_TransparentForMouseEvents);
    outline_->setFocusPolicy(Qt::NoFocus);
    outline_->hide();
    FocusFrames::watch(this, [this] { place(); });
    place();
}

MovraFocusIndicator::~MovraFocusIndicator()
{
    if (child_) {
        child_->removeEventFilter(this);
    }
    delete outline_.data();
}

QWidget* MovraFocusIndicator::outlineWidget() const
{
    return outline_;
}

QRectF MovraFocusIndicator::outlineRect(const QRectF& g, bool isInside)
{
    return isInside ? g : g.adjusted(-2, -2, 2, 2);
}

void MovraFocusIndicator::setHasFocus(bool hasFocus)
{
    hasFocus_ = hasFocus;
    place();
}

void MovraFocusIndicator::followChildFocus()
{
    follow_ = true;
    setHasFocus(child_ && child_->hasFocus());
}

void MovraFocusIndicator::place()
{
    if (!child_ || !outline_) {
        return;
    }
    if (inside_) {
        outline_->setGeometry(child_->rect());
        outline_->raise();
    } else if (outline_->parentWidget() == child_->parentWidget()) {
        outline_->setGeometry(outlineRect(QRectF(child_->geometry()), false).toRect());
        outline_->stackUnder(child_);
    }
    outline_->setVisible(hasFocus_ && FocusFrames::shown() && child_->isVisible());
}

bool MovraFocusIndicator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == child_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (follow_) {
                setHasFocus(event->type() == QEvent::FocusIn);
            }
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace movra
