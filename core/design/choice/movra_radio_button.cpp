/*
 * Paints radio buttons and turns taps and arrow keys into reported choices, for single buttons,
 * for a loose group and for a row inside a form field. A button never selects itself: a tap goes
 * through choose() to the callback, and the dot moves once the owner hands back a new value
 * through setGroupValue(). An empty callback is the disabled state throughout. The group filters
 * its buttons' key events and moves the focus between them, while the form field holds the focus
 * itself. A callback may destroy the object that called it, so members are touched afterwards only
 * behind a QPointer check.
 */
#include "core/design/choice/movra_radio_button.h"

#include "core/design/choice/choice_accessibility.h"

#include "core/design/focus/focus_frames.h"
#include "core/design/form_field/flow_layout.h"
#include "core/design/shortcuts/movra_shortcuts.h"
#include "core/design/theme/toolkit_theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace movra {

// Hover outranks disabled for the ring, so paintEvent() passes hovered as false while the button
// is disabled.
RadioLook resolveRadioLook(bool disabled, bool selected, bool hovered, const MovraThemeData& theme)
{
    const MovraColor& c = theme.color;
    RadioLook look;
    look.ring = hovered ? c.primaryHovered : disabled ? c.border : controlOutline(c);
    look.middle = disabled ? c.disabled : selected ? c.primary : c.surface;
    look.dot = disabled ? c.textPlaceholder : c.white;
    return look;
}

// In C++ the remainder keeps the sign of the dividend, so count is added before the second modulo:
// index 0, step -1, count 3 gives -1, then 2. Index -1 with step 1 gives 0, the first option.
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

// Blends each channel, alpha included, rounding to nearest: 0 to 255 at t = 0.5 gives 128.
QColor mix(QRgb a, QRgb b, double t)
{
    auto ch = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(ch(qRed(a), qRed(b)), ch(qGreen(a), qGreen(b)), ch(qBlue(a), qBlue(b)), ch(qAlpha(a), qAlpha(b)));
}

} // namespace

// m_progress starts at its end state, so a button created selected shows its dot without
// animating. Its initialiser calls isSelected(), so m_value and m_groupValue must stay declared
// before it.
MovraRadioButton::MovraRadioButton(const QString& label, QVariant value, QVariant groupValue,
                                   std::function<void(const QVariant&)> onChanged, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_value(std::move(value))
    , m_groupValue(std::move(groupValue))
    , m_onChanged(std::move(onChanged))
    , m_animation(new QVariantAnimation(this))
    , m_progress(isSelected() ? 1 : 0)
{
    installChoiceAccessibility();
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_label);
    m_animation->setDuration(150);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toDouble();
        update();
    });
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    FocusFrames::watch(this, [this] { update(); });
}

MovraRadioButton::~MovraRadioButton()
{
    // The animation is a child, deleted only after the members here are gone; once stopped, it
    // cannot tick in between.
    m_animation->stop();
}

// The animation starts from m_progress, so a change halfway continues from the size shown:
// reversed at 0.4, the dot shrinks from 0.4 to 0. A value that leaves this button's selection as
// it was starts nothing.
void MovraRadioButton::setGroupValue(const QVariant& groupValue)
{
    const bool was = isSelected();
    m_groupValue = groupValue;
    if (was != isSelected()) {
        m_animation->stop();
        m_animation->setStartValue(m_progress);
        m_animation->setEndValue(isSelected() ? 1.0 : 0.0);
        m_animation->start();
    }
    update();
}

void MovraRadioButton::setOnChanged(std::function<void(const QVariant&)> onChanged)
{
    m_onChanged = std::move(onChanged);
    setCursor(isActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

// Has to match the positions in paintEvent(): the largest circle spans y 2 to 22 and the text
// starts at y 3. A label 50 wide with a line height of 20 gives 78 by 23.
QSize MovraRadioButton::sizeHint() const
{
    const TextStyle s = movraOf(this).typography.bodySmall;
    const QFontMetrics fm(s.font());
    const int textH = int(std::ceil(s.lineHeightPixels())) + 3;
    return {kTarget + kGap + fm.horizontalAdvance(m_label) + 2, std::max(kTarget + 2, textH)};
}

// The discs lie on top of each other, so their order matters: the middle of radius 7 covers the
// ring disc of radius 8 and leaves a rim of 1. The focus circle, 2 wide on radius 9, fills 8 to 10
// around it.
void MovraRadioButton::paintEvent(QPaintEvent*)
{
    const MovraThemeData& t = movraOf(this);
    const bool disabled = !isActive();
    const RadioLook look = resolveRadioLook(disabled, isSelected(), m_hovered && !disabled, t);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(kTarget / 2.0, 2 + kTarget / 2.0);
    if (m_pressed && !disabled) {
        QColor reaction = QColor::fromRgba(t.color.primary);
        reaction.setAlpha(31);
        p.setPen(Qt::NoPen);
        p.setBrush(reaction);
        p.drawEllipse(c, kTarget / 2.0, kTarget / 2.0);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(look.ring));
    p.drawEllipse(c, 8, 8);
    if (FocusFrames::shownOn(this)) {
        p.setPen(QPen(QColor::fromRgba(t.color.focus), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 9, 9);
        p.setPen(Qt::NoPen);
    }
    p.setBrush(QColor::fromRgba(look.middle));
    p.drawEllipse(c, 7, 7);
    // Size and colour follow the animation together: at 0.5 the radius is 1.25 and the colour
    // halfway between middle and dot.
    if (m_progress > 0) {
        p.setBrush(mix(look.middle, look.dot, m_progress));
        p.drawEllipse(c, 2.5 * m_progress, 2.5 * m_progress);
    }
    const TextStyle s = t.typography.bodySmall;
    p.setFont(s.font());
    p.setPen(QColor::fromRgba(disabled ? t.color.textPlaceholder : t.color.textPrimary));
    p.drawText(QRectF(kTarget + kGap, 3, width() - kTarget - kGap, s.lineHeightPixels()),
               Qt::AlignLeft | Qt::AlignVCenter, m_label);
}

// Accepting the press makes Qt deliver the release here even when the pointer has left the button,
// which is why the release checks rect().
void MovraRadioButton::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    update();
    event->accept();
}

void MovraRadioButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tapped = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    update();
    // Comes last, because the callback may destroy this button.
    if (tapped) {
        choose();
    }
}

void MovraRadioButton::choose()
{
    if (isActive() && !isSelected()) {
        // Runs a copy, since the callback may replace m_onChanged or delete the button while the
        // function is still running.
        const auto callback = m_onChanged;
        callback(m_value);
    }
}

bool MovraRadioButton::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        m_hovered = event->type() == QEvent::HoverEnter;
        update();
    } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        update();
    } else if (event->type() == themeChangeEventType()) {
        updateGeometry();
        update();
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------------------------

MovraRadioGroup::MovraRadioGroup(const QList<MovraRadioButton*>& buttons, QObject* parent) : QObject(parent)
{
    for (MovraRadioButton* b : buttons) {
        m_buttons.append(b);
        b->setProperty("movraRadioGroup", QVariant::fromValue(static_cast<QObject*>(this)));
        b->installEventFilter(this);
    }
    refresh();
}

MovraRadioGroup* MovraRadioGroup::of(const QWidget* button)
{
    return button ? qobject_cast<MovraRadioGroup*>(button->property("movraRadioGroup").value<QObject*>()) : nullptr;
}

// A selected but inactive button is passed over: with A selected and disabled, and B and C active,
// the stop is B. Null when no button is active.
MovraRadioButton* MovraRadioGroup::stop() const
{
    MovraRadioButton* first = nullptr;
    for (const QPointer<MovraRadioButton>& b : m_buttons) {
        if (b && b->isActive()) {
            first = first ? first : b.data();
            if (b->isSelected()) {
                return b;
            }
        }
    }
    return first;
}

void MovraRadioGroup::refresh()
{
    MovraRadioButton* at = stop();
    for (const QPointer<MovraRadioButton>& b : m_buttons) {
        if (b) {
            b->setFocusPolicy(b == at ? Qt::StrongFocus : Qt::NoFocus);
        }
    }
}

bool MovraRadioGroup::eventFilter(QObject* watched, QEvent* event)
{
    // setGroupValue() does not tell the group about a new choice, so the stop is worked out again
    // when focus arrives.
    if (event->type() == QEvent::FocusIn) {
        refresh();
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Arrow keys from the keypad carry KeypadModifier and still count; with Shift or Ctrl held the
    // key goes on to the button.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down: step = 1; break;
    case Qt::Key_Left:
    case Qt::Key_Up: step = -1; break;
    default: return false;
    }
    // Hidden, inactive and deleted buttons are left out, so the step and the wrap skip them.
    QList<MovraRadioButton*> active;
    for (const QPointer<MovraRadioButton>& b : m_buttons) {
        if (b && b->isActive() && b->isVisible()) {
            active.append(b);
        }
    }
    const int at = int(active.indexOf(qobject_cast<MovraRadioButton*>(watched)));
    if (at < 0) {
        return false;
    }
    MovraRadioButton* next = active.at(wrappedIndex(at, step, int(active.size())));
    next->setFocusPolicy(Qt::StrongFocus);
    next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // The owner may build the buttons anew on the choice; it then gives the focus to the new ones.
    QPointer<MovraRadioGroup> self(this);
    next->choose();
    // setFocus() can run refresh() through FocusIn while the old choice still stands, which puts
    // the stop back on the old button. This call moves it once the owner has set the new group
    // value.
    if (self) {
        refresh();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

MovraRadioButtonFormField::MovraRadioButtonFormField(MovraFormFieldOptions options,
                                                     std::function<void(const QVariant&)> onChanged,
                                                     const QString& label, ValidatorList validators, QVariant value,
                                                     QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_onChanged(std::move(onChanged))
    , m_value(std::move(value))
{
    setObjectName(QStringLiteral("MovraRadioButtonFormField"));
    // The first option equal to the value gives the position; without a match m_activeIndex stays
    // -1.
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options[i].value == m_value) {
            m_activeIndex = i;
            break;
        }
    }
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    MovraFormFieldConfig config;
    config.label = label;
    config.validator = MovraFormValidator(std::move(validators));
    config.enabled = static_cast<bool>(m_onChanged);
    m_field = new MovraFormField(
        [this](MovraFormField* frame) -> QWidget* {
            auto* row = new QWidget(frame);
            auto* flow = new FlowLayout(row, 16);
            for (int i = 0; i < m_options.size(); ++i) {
                auto* b = new MovraRadioButton(m_options[i].label, m_options[i].value, m_value, {}, row);
                b->setObjectName(QStringLiteral("radio-%1").arg(i));
                flow->addWidget(b);
                m_buttons.append(b);
            }
            return row;
        },
        m_value, config, this);
    l->addWidget(m_field);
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

// Passes the enabled state and the value down to the frame and the buttons; an empty function
// makes a button inactive. It uses m_field, so the constructor calls it last.
void MovraRadioButtonFormField::refresh()
{
    const bool enabled = static_cast<bool>(m_onChanged);
    // One stop of the focus traversal, and none while disabled.
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    m_field->setFieldEnabled(enabled);
    for (MovraRadioButton* b : m_buttons) {
        std::function<void(const QVariant&)> cb;
        if (enabled) {
            cb = [this](const QVariant& v) { select(v); };
        }
        b->setOnChanged(cb);
        b->setGroupValue(m_value);
    }
}

// Leaves m_activeIndex alone: with four options, index 0 and the value set to option 2, Right goes
// to option 1, not 3.
void MovraRadioButtonFormField::setValue(const QVariant& value)
{
    m_value = value;
    m_field->setValue(value);
    for (MovraRadioButton* b : m_buttons) {
        b->setGroupValue(m_value);
    }
}

void MovraRadioButtonFormField::setOnChanged(std::function<void(const QVariant&)> onChanged)
{
    m_onChanged = std::move(onChanged);
    refresh();
}

// The value may be a reference into the tapped button, which the callback can destroy, so it is
// read only before notifyChanged(). The field then claims the focus, as its buttons take none.
void MovraRadioButtonFormField::select(const QVariant& value)
{
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options[i].value == value) {
            m_activeIndex = i;
            break;
        }
    }
    QPointer<MovraRadioButtonFormField> self(this);
    notifyChanged();
    if (self) {
        setFocus(Qt::MouseFocusReason);
    }
}

// The position moves before the owner answers, so repeated keys go on even if setValue() is not
// called. Unlike a tap, a key also reports a value that is already chosen, for instance with a
// single option.
void MovraRadioButtonFormField::move(int step)
{
    if (!m_onChanged || m_options.isEmpty()) {
        return;
    }
    m_activeIndex = wrappedIndex(m_activeIndex, step, int(m_options.size()));
    notifyChanged();
}

void MovraRadioButtonFormField::notifyChanged()
{
    if (m_onChanged && m_activeIndex >= 0 && m_activeIndex < m_options.size()) {
        const auto callback = m_onChanged;
        callback(m_options[m_activeIndex].value);
    }
}

void MovraRadioButtonFormField::focusInEvent(QFocusEvent* event)
{
    m_hasFocus = true;
    m_field->setHasFocus(true);
    QWidget::focusInEvent(event);
}

void MovraRadioButtonFormField::focusOutEvent(QFocusEvent* event)
{
    // When the window is deactivated or a popup opens, the field keeps its focused look.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        m_hasFocus = false;
        m_field->setHasFocus(false);
    }
    QWidget::focusOutEvent(event);
}

} // namespace movra
