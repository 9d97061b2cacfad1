/*
 * Draws three kinds of progress: a step bar, a looping vector animation with an optional label,
 * and a veil that lays the large animation over a parent widget. The step bar turns steps into a
 * fraction and lets a property animation drive setFraction, which repaints. The animation's inner
 * view owns the loaded segment, a repaint timer and a clock, and each paint renders the frame for
 * the time elapsed. A theme or parent change resolves the segment name again and reloads only if
 * it differs.
 */
#include "core/design/progress/movra_progress_indicator.h"

#include "core/design/brand/brand_assets.h"
#include "core/design/progress/vector_animation.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/design_resources.h"
#include "core/design/theme/toolkit_theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace movra {

// 3 of 4 gives 0.75, 5 of 4 is held at 1, and a negative step gives 0. Raising the maximum to at
// least 1 also rules out a division by zero.
double MovraLoadingIndicator::targetFraction(int currentStep, int maxStep)
{
    const int max = std::max(1, maxStep);
    return std::clamp(static_cast<double>(currentStep) / max, 0.0, 1.0);
}

MovraLoadingIndicator::MovraLoadingIndicator(int currentStep, int maxStep, QWidget* parent)
    : QWidget(parent)
    , m_animation(new QPropertyAnimation(this, "fraction", this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(8);
    m_animation->setDuration(200);
    m_target = targetFraction(currentStep, maxStep);
    // Set directly, so a new bar appears at its value instead of growing from zero.
    m_fraction = m_target;
}

void MovraLoadingIndicator::setSteps(int currentStep, int maxStep)
{
    const double next = targetFraction(currentStep, maxStep);
    // Compares with the target, not the fraction shown, so repeating the same steps during a run
    // does not restart it. Going from 1 of 2 to 2 of 4 changes nothing either, as both give 0.5.
    if (next == m_target) {
        return;
    }
    m_target = next;
    m_animation->stop();
    // Starts from what is on screen: a run from 0.25 to 0.5 interrupted at 0.4 goes on from 0.4
    // without a jump.
    m_animation->setStartValue(m_fraction);
    m_animation->setEndValue(m_target);
    m_animation->start();
}

// The property animation calls this for every value on its way. NaN would pass through std::clamp
// unchanged, so non-finite values become 0 first.
void MovraLoadingIndicator::setFraction(double fraction)
{
    m_fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    update();
}

void MovraLoadingIndicator::paintEvent(QPaintEvent*)
{
    const MovraColor& c = movraOf(this).color;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(c.primaryPressed));
    p.drawRoundedRect(QRectF(0, 0, width(), 8), 6, 6);
    if (fillWidth() > 0) {
        p.setBrush(QColor::fromRgba(c.textPrimary));
        p.drawRoundedRect(QRectF(0, 0, fillWidth(), 8), 6, 6);
    }
}

class MovraProgressIndicator::AnimationView : public QWidget
{
public:
    explicit AnimationView(int side, QWidget* parent) : QWidget(parent), m_side(side)
    {
        setFixedSize(side, side);
        // About 30 repaints a second. The timer only asks for repaints; the clock decides which
        // frame is drawn, so late ticks skip frames rather than slow the animation.
        m_timer.setInterval(33);
        QObject::connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    }
    void load(const QString& name)
    {
        // A new parent or theme that names the same segment: the animation read is the one to
        // show (reading it again parses the whole file anew).
        if (m_animation && name == m_name) {
            return;
        }
        m_name = name;
        // The object is kept even if loading fails, so the same name is not tried again; painting
        // checks isValid() instead.
        m_animation = std::make_unique<VectorAnimation>(coreAssetResource(progressAnimationAssetPath()), name);
        m_clock.start();
        update();
    }
    const VectorAnimation* animation() const { return m_animation.get(); }

protected:
    // Repaints run only while the view is shown. The clock runs on while it is hidden, so the
    // animation resumes where the elapsed time puts it.
    void showEvent(QShowEvent*) override { m_timer.start(); }
    void hideEvent(QHideEvent*) override { m_timer.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        if (!m_animation || !m_animation->isValid()) {
            return;
        }
        const qreal dpr = devicePixelRatioF();
        // Rendered in device pixels to stay sharp: a side of 20 at a ratio of 1.5 gives a 30-pixel
        // image, which the ratio set below brings back to 20 on screen.
        QImage frame = m_animation->render(static_cast<int>(m_clock.elapsed()), qRound(m_side * dpr));
        frame.setDevicePixelRatio(dpr);
        QPainter p(this);
        p.drawImage(QPointF(0, 0), frame);
    }

private:
    int m_side;
    QString m_name;
    std::unique_ptr<VectorAnimation> m_animation;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

MovraProgressIndicator::MovraProgressIndicator(bool isLarge, std::optional<QString> animationName,
                                               std::optional<QString> label, QWidget* parent)
    : QWidget(parent)
    , m_isLarge(isLarge)
    , m_animationName(std::move(animationName))
{
    ensureDesignResources();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_view = new AnimationView(animationSide(), this);
    column->addWidget(m_view, 0, Qt::AlignHCenter);
    if (label) {
        column->addSpacing(12);
        column->addWidget(
            new MovraText(MovraTextDef::bodyLarge(*label, MovraTextOptions().withAlign(Qt::AlignHCenter))));
    }
    // Comes last because it needs m_view. The name is resolved with the theme found now; event()
    // repeats this once the widget gets another parent.
    reload();
}

MovraProgressIndicator::~MovraProgressIndicator() = default;

QString MovraProgressIndicator::resolvedAnimationName() const
{
    const ToolkitThemePtr theme = toolkitThemeOf(this);
    const Brightness brightness = theme ? theme->brightness : Brightness::light;
    return progressAnimationName(m_animationName, movraOf(this).information.appName, brightness);
}

bool MovraProgressIndicator::hasAnimation() const
{
    return m_view->animation() && m_view->animation()->isValid();
}

// Renders at the logical side, without the screen's pixel ratio, and leaves the view's clock
// alone, so a given time always asks for the same frame.
QImage MovraProgressIndicator::frameAt(int elapsedMs) const
{
    return m_view->animation() ? m_view->animation()->render(elapsedMs, animationSide()) : QImage();
}

void MovraProgressIndicator::reload()
{
    m_view->load(resolvedAnimationName());
}

bool MovraProgressIndicator::event(QEvent* e)
{
    if (e->type() == themeChangeEventType() || e->type() == QEvent::ParentChange) {
        reload();
    }
    return QWidget::event(e);
}

MovraProgressIndicatorOverlay::MovraProgressIndicatorOverlay(std::optional<QString> label, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(new MovraProgressIndicator(true, QStringLiteral("Movra"), std::move(label)), 0, Qt::AlignHCenter);
    layout->addStretch();
    // Without a parent the overlay keeps its own geometry. raise() acts once, so siblings created
    // later lie above the veil.
    if (parent) {
        // Covers its parent completely and follows its size.
        parent->installEventFilter(this);
        setGeometry(parent->rect());
        raise();
    }
}

bool MovraProgressIndicatorOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // The parent already has its new size when this event arrives. The parent check matters after
    // a reparent, since the filter stays on the first parent.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void MovraProgressIndicatorOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(movraOf(this).color.barrier));
}

} // namespace movra
