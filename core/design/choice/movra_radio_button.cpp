#include "core/design/choice/movra_radio_button.h"

#include "core/design/choice/choice_accessibility.h"

#include "core/design/form_field/flow_layout.h"
#include "core/design/shortcuts/movra_shortcuts.h"
#include "core/design/theme/toolkit_theme.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace movra {

RadioLook resolveRadioLook(bool disabled, bool selected, bool hovered, const MovraThemeData& theme)
{
    const MovraColor& c = theme.color;
    RadioLook look;
    look.ring = hovered ? c.primaryHovered : c.border;
    look.middle = disabled ? c.disabled : selected ? c.primary : c.surface;
    look.dot = disabled ? c.textPlaceholder : c.white;
    return look;
}

int wrappedIndex(int index, int step, int count)
{
    if (count <= 0) {
        return index;
    }
    return ((index + step) % count + count) % count;
}

namespace {

constexpr int kTarget = 20;
constexpr int kGap = 6;

QColor mix(QRgb a, QRgb b, double t)
{
    auto ch = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(ch(qRed(a), qRed(b)), ch(qGreen(a), qGreen(b)), ch(qBlue(a), qBlue(b)), ch(qAlpha(a), qAlpha(b)));
}

} // namespace

MovraRadioButton::MovraRadioButton(const QString& label, QVariant value, QVariant groupValue,
                                   std::function<void(const QVariant&)> onChanged, QWidget* parent)
    : QWidget(parent), label_(label), value_(std::move(value)), groupValue_(std::move(groupValue)),
      onChanged_(std::move(onChanged)), animation_(new QVariantAnimation(this)), progress_(isSelected() ? 1 : 0)
{
    installChoiceAccessibility();
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label_);
    animation_->setDuration(150);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toDouble();
        update();
    });
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

MovraRadioButton::~MovraRadioButton()
{
    animation_->stop();
}

void MovraRadioButton::setGroupValue(const QVariant& groupValue)
{
    const bool was = isSelected();
    groupValue_ = groupValue;
    if (was != isSelected()) {
        animation_->stop();
        animation_->setStartValue(progress_);
        animation_->setEndValue(isSelected() ? 1.0 : 0.0);
        animation_->start();
    }
    update();
}

void MovraRadioButton::setOnChanged(std::function<void(const QVariant&)> onChanged)
{
    onChanged_ = std::move(onChanged);
    setCursor(isActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QSize MovraRadioButton::sizeHint() const
{
    const TextStyle s = movraOf(this).typography.bodySmall;
    const QFontMetrics fm(s.font());
    const int textH = int(std::ceil(s.lineHeightPixels())) + 3;
    return {kTarget + kGap + fm.horizontalAdvance(label_) + 2, std::max(kTarget + 2, textH)};
}

void MovraRadioButton::paintEvent(QPaintEvent*)
{
    const MovraThemeData& t = movraOf(this);
    const bool disabled = !isActive();
    const RadioLook look = resolveRadioLook(disabled, isSelected(), hovered_ && !disabled, t);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(kTarget / 2.0, 2 + kTarget / 2.0);
    if (pressed_ && !disabled) {
        QColor reaction = QColor::fromRgba(t.color.primary);
        reaction.setAlpha(31);
        p.setPen(Qt::NoPen);
        p.setBrush(reaction);
        p.drawEllipse(c, kTarget / 2.0, kTarget / 2.0);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(look.ring));
    p.drawEllipse(c, 8, 8);
    p.setBrush(QColor::fromRgba(look.middle));
    p.drawEllipse(c, 7, 7);
    if (progress_ > 0) {
        p.setBrush(mix(look.middle, look.dot, progress_));
        p.drawEllipse(c, 2.5 * progress_, 2.5 * progress_);
    }
    const TextStyle s = t.typography.bodySmall;
    p.setFont(s.font());
    p.setPen(QColor::fromRgba(disabled ? t.color.textPlaceholder : t.color.textPrimary));
    p.drawText(QRectF(kTarget + kGap, 3, width() - kTarget - kGap, s.lineHeightPixels()),
               Qt::AlignLeft | Qt::AlignVCenter, label_);
}

void MovraRadioButton::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    update();
    event->accept();
}

void MovraRadioButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tapped = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    update();
    if (tapped && isActive() && !isSelected()) {
        const auto callback = onChanged_;
        callback(value_);
    }
}

bool MovraRadioButton::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        hovered_ = event->type() == QEvent::HoverEnter;
        update();
    } else if (event->type() == themeChangeEventType()) {
        updateGeometry();
        update();
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------------------------

MovraRadioButtonFormField::MovraRadioButtonFormField(MovraFormFieldOptions options,
                                                     std::function<void(const QVariant&)> onChanged,
                                                     const QString& label, ValidatorList validators, QVariant value,
                                                     QWidget* parent)
    : QWidget(parent), options_(std::move(options)), onChanged_(std::move(onChanged)), value_(std::move(value))
{
    setObjectName(QStringLiteral("MovraRadioButtonFormField"));
    for (int i = 0; i < options_.size(); ++i) {
        if (options_[i].value == value_) {
            activeIndex_ = i;
            break;
        }
    }
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    MovraFormFieldConfig config;
    config.label = label;
    config.validator = MovraFormValidator(std::move(validators));
    config.enabled = static_cast<bool>(onChanged_);
    field_ = new MovraFormField(
        [this](MovraFormField* frame) -> QWidget* {
            auto* row = new QWidget(frame);
            auto* flow = new FlowLayout(row, 16);
            for (int i = 0; i < options_.size(); ++i) {
                auto* b = new MovraRadioButton(options_[i].label, options_[i].value, value_, {}, row);
                b->setObjectName(QStringLiteral("radio-%1").arg(i));
                flow->addWidget(b);
                buttons_.append(b);
            }
            return row;
        },
        value_, config, this);
    l->addWidget(field_);
    new ActionDetector(this,
                       {{QKeyCombination(Qt::Key_Right), Intent::directionalFocusRight},
                        {QKeyCombination(Qt::Key_Down), Intent::directionalFocusDown},
                        {QKeyCombination(Qt::Key_Left), Intent::directionalFocusLeft},
                        {QKeyCombination(Qt::Key_Up), Intent::directionalFocusUp}},
                       {{Intent::directionalFocusRight, [this] { move(1); }},
                        {Intent::directionalFocusDown, [this] { move(1); }},
                        {Intent::directionalFocusLeft, [this] { move(-1); }},
                        {Intent::directionalFocusUp, [this] { move(-1); }}});
    refresh();
}

void MovraRadioButtonFormField::refresh()
{
    const bool enabled = static_cast<bool>(onChanged_);
    // One stop of the focus traversal, and none while disabled.
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    field_->setFieldEnabled(enabled);
    for (MovraRadioButton* b : buttons_) {
        std::function<void(const QVariant&)> cb;
        if (enabled) {
            cb = [this](const QVariant& v) { select(v); };
        }
        b->setOnChanged(cb);
        b->setGroupValue(value_);
    }
}

void MovraRadioButtonFormField::setValue(const QVariant& value)
{
    value_ = value;
    field_->setValue(value);
    for (MovraRadioButton* b : buttons_) {
        b->setGroupValue(value_);
    }
}

void MovraRadioButtonFormField::setOnChanged(std::function<void(const QVariant&)> onChanged)
{
    onChanged_ = std::move(onChanged);
    refresh();
}

void MovraRadioButtonFormField::select(const QVariant& value)
{
    for (int i = 0; i < options_.size(); ++i) {
        if (options_[i].value == value) {
            activeIndex_ = i;
            break;
        }
    }
    QPointer<MovraRadioButtonFormField> self(this);
    notifyChanged();
    if (self) {
        setFocus(Qt::MouseFocusReason);
    }
}

void MovraRadioButtonFormField::move(int step)
{
    if (!onChanged_ || options_.isEmpty()) {
        return;
    }
    activeIndex_ = wrappedIndex(activeIndex_, step, int(options_.size()));
    notifyChanged();
}

void MovraRadioButtonFormField::notifyChanged()
{
    if (onChanged_ && activeIndex_ >= 0 && activeIndex_ < options_.size()) {
        const auto callback = onChanged_;
        callback(options_[activeIndex_].value);
    }
}

void MovraRadioButtonFormField::focusInEvent(QFocusEvent* event)
{
    hasFocus_ = true;
    field_->setHasFocus(true);
    QWidget::focusInEvent(event);
}

void MovraRadioButtonFormField::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        hasFocus_ = false;
        field_->setHasFocus(false);
    }
    QWidget::focusOutEvent(event);
}

} // namespace movra
