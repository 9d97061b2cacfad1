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

double MovraLoadingIndicator::targetFraction(int currentStep, int maxStep)
{
    const int max = std::max(1, maxStep);
    return std::clamp(static_cast<double>(currentStep) / max, 0.0, 1.0);
}

MovraLoadingIndicator::MovraLoadingIndicator(int currentStep, int maxStep, QWidget* parent)
    : QWidget(parent), animation_(new QPropertyAnimation(this, "fraction", this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(8);
    animation_->setDuration(200);
    target_ = targetFraction(currentStep, maxStep);
    fraction_ = target_;
}

void MovraLoadingIndicator::setSteps(int currentStep, int maxStep)
{
    const double next = targetFraction(currentStep, maxStep);
    if (next == target_) {
        return;
    }
    target_ = next;
    animation_->stop();
    animation_->setStartValue(fraction_);
    animation_->setEndValue(target_);
    animation_->start();
}

void MovraLoadingIndicator::setFraction(double fraction)
{
    fraction_ = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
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
    explicit AnimationView(int side, QWidget* parent) : QWidget(parent), side_(side)
    {
        setFixedSize(side, side);
        timer_.setInterval(33);
        QObject::connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    }
    void load(const QString& name)
    {
        animation_ = std::make_unique<VectorAnimation>(coreAssetResource(progressAnimationAssetPath()), name);
        clock_.start();
        update();
    }
    const VectorAnimation* animation() const { return animation_.get(); }

protected:
    void showEvent(QShowEvent*) override { timer_.start(); }
    void hideEvent(QHideEvent*) override { timer_.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        if (!animation_ || !animation_->isValid()) {
            return;
        }
        const qreal dpr = devicePixelRatioF();
        QImage frame = animation_->render(static_cast<int>(clock_.elapsed()), qRound(side_ * dpr));
        frame.setDevicePixelRatio(dpr);
        QPainter p(this);
        p.drawImage(QPointF(0, 0), frame);
    }

private:
    int side_;
    std::unique_ptr<VectorAnimation> animation_;
    QTimer timer_;
    QElapsedTimer clock_;
};

MovraProgressIndicator::MovraProgressIndicator(bool isLarge, std::optional<QString> animationName,
                                               std::optional<QString> label, QWidget* parent)
    : QWidget(parent), isLarge_(isLarge), animationName_(std::move(animationName))
{
    ensureDesignResources();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    view_ = new AnimationView(animationSide(), this);
    column->addWidget(view_, 0, Qt::AlignHCenter);
    if (label) {
        column->addSpacing(12);
        column->addWidget(new MovraText(MovraTextDef::bodyLarge(*label, MovraTextOptions().withAlign(Qt::AlignHCenter))));
    }
    reload();
}

MovraProgressIndicator::~MovraProgressIndicator() = default;

QString MovraProgressIndicator::resolvedAnimationName() const
{
    const ToolkitThemePtr theme = toolkitThemeOf(this);
    const Brightness brightness = theme ? theme->brightness : Brightness::light;
    return progressAnimationName(animationName_, movraOf(this).information.appName, brightness);
}

bool MovraProgressIndicator::hasAnimation() const
{
    return view_->animation() && view_->animation()->isValid();
}

QImage MovraProgressIndicator::frameAt(int elapsedMs) const
{
    return view_->animation() ? view_->animation()->render(elapsedMs, animationSide()) : QImage();
}

void MovraProgressIndicator::reload()
{
    view_->load(resolvedAnimationName());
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
    layout->addWidget(new MovraProgressIndicator(true, QStringLiteral("Movra"), std::move(label)), 0,
                      Qt::AlignHCenter);
    layout->addStretch();
    if (parent) {
        // Covers its parent completely and follows its size.
        parent->installEventFilter(this);
        setGeometry(parent->rect());
        raise();
    }
}

bool MovraProgressIndicatorOverlay::eventFilter(QObject* watched, QEvent* event)
{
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
