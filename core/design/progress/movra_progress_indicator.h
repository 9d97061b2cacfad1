#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

namespace movra {

class VectorAnimation;

// A bar of the current step over the maximum step; the fill animates over 200 ms.
class MovraLoadingIndicator : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double fraction READ fraction WRITE setFraction)
public:
    MovraLoadingIndicator(int currentStep, int maxStep, QWidget* parent = nullptr);

    void setSteps(int currentStep, int maxStep);
    // currentStep / maxStep limited to 0 ... 1; a maximum below 1 counts as 1.
    static double targetFraction(int currentStep, int maxStep);
    double target() const { return m_target; }
    double fraction() const { return m_fraction; }
    void setFraction(double fraction);
    // The width of the fill at the current (animated) fraction.
    double fillWidth() const { return width() * m_fraction; }

    QSize sizeHint() const override { return {200, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_target = 0;
    double m_fraction = 0;
    QPropertyAnimation* m_animation;
};

// The product's loading animation (a segment of the bundled vector animation, chosen by name)
// with an optional label below it.
class MovraProgressIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit MovraProgressIndicator(bool isLarge = false, std::optional<QString> animationName = {},
                                    std::optional<QString> label = {}, QWidget* parent = nullptr);
    ~MovraProgressIndicator() override;

    int animationSide() const { return m_isLarge ? 76 : 20; }
    // The segment played, resolved from the name or from the theme's edition and brightness.
    QString resolvedAnimationName() const;
    bool hasAnimation() const;
    // Renders the frame shown at `elapsedMs` (tests and the gallery use it for still pictures).
    QImage frameAt(int elapsedMs) const;

protected:
    bool event(QEvent* event) override;

private:
    class AnimationView;
    void reload();

    bool m_isLarge;
    std::optional<QString> m_animationName;
    AnimationView* m_view;
};

// A full-screen veil in `barrier` with a large progress indicator and the label in its centre.
class MovraProgressIndicatorOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit MovraProgressIndicatorOverlay(std::optional<QString> label = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace movra
