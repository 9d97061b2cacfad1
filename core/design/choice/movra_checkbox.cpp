/*
 * Draws a labelled check box and groups several of them in a form field. The outer widget holds
 * the value and the callback and takes mouse input, while an inner box takes keyboard focus and
 * paints itself from the owner's states and the theme. A toggle only reports the wanted value: the
 * owner must answer with a new value, or the picture stays as it was. In the group the field's
 * value is the whole option list, and new options are pushed down into the boxes.
 */
#include "core/design/choice/movra_checkbox.h"

#include "core/design/choice/choice_accessibility.h"

#include "core/design/form_field/flow_layout.h"
#include "core/design/text/movra_text.h"
#include "core/design/focus/focus_frames.h"
#include "core/design/theme/toolkit_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QPainterPath>

namespace movra {

// Fill, border and mark are chosen separately, so a checked and focused box keeps the primary fill
// and gains the 2-pixel focus border. For the border the order is disabled, focused, checked,
// hovered: a checked box under the pointer has none, because checked is tested before hovered.
CheckboxLook resolveCheckboxLook(const CheckboxStates& s, const MovraThemeData& theme)
{
    const MovraColor& c = theme.color;
    CheckboxLook look;
    look.fill = s.disabled ? c.disabled : s.checked ? c.primary : c.surface;
    if (s.disabled) {
        look.border = BorderSide{1, c.border};
    } else if (s.focused) {
        look.border = BorderSide{2, c.focus};
    } else if (s.checked) {
        look.border = std::nullopt;
    } else if (s.hovered) {
        look.border = BorderSide{1, c.primaryHovered};
    } else {
        look.border = BorderSide{1, controlOutline(c)};
    }
    look.checkMark = s.disabled ? c.textPlaceholder : c.white;
    return look;
}

// The compact box: 18 pixels inside a 24-pixel square, shifted 2 pixels to the left.
class CheckboxBox : public QWidget
{
public:
    explicit CheckboxBox(MovraCheckbox* owner) : QWidget(owner), m_owner(owner)
    {
        // The width is 24 - 2 = 22. Centring 18 in 24 leaves 3 on each side, so the shift puts the
        // painted square at x = 1, y = 3.
        setFixedSize(22, 24);
        // Without this attribute Qt sends no HoverEnter or HoverLeave, and the hovered flag would
        // never change.
        setAttribute(Qt::WA_Hover);
        setObjectName(QStringLiteral("MovraCheckbox"));
    }
    bool hovered = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const CheckboxLook look = resolveCheckboxLook(m_owner->states(), movraOf(this));
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(1, 3, 18, 18);
        QPainterPath path;
        path.addRoundedRect(box, 4, 4);
        p.fillPath(path, QColor::fromRgba(look.fill));
        if (look.border) {
            const double w = look.border->width;
            p.setPen(QPen(QColor::fromRgba(look.border->color), w));
            // A pen is centred on its path, so the path moves in by half the width to keep the
            // stroke within the fill. With width 2 the rectangle becomes (2, 4, 16, 16) with
            // radius 3, and the outer edge still meets the 18-pixel square with radius 4.
            p.drawRoundedRect(box.adjusted(w / 2, w / 2, -w / 2, -w / 2), 4 - w / 2, 4 - w / 2);
        }
        if (m_owner->value()) {
            QPen pen(QColor::fromRgba(look.checkMark), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            QPainterPath mark;
            mark.moveTo(box.left() + 4.5, box.top() + 9.5);
            mark.lineTo(box.left() + 7.5, box.top() + 12.5);
            mark.lineTo(box.left() + 13.5, box.top() + 5.5);
            p.drawPath(mark);
        }
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Select) && m_owner->isActive()) {
            m_owner->handleChanged();
            return;
        }
        QWidget::keyPressEvent(e);
    }
    bool event(QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::HoverEnter:
            hovered = true;
            update();
            break;
        case QEvent::HoverLeave:
            hovered = false;
            update();
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut: update(); break;
        default: break;
        }
        return QWidget::event(e);
    }

private:
    MovraCheckbox* m_owner;
};

MovraCheckbox::MovraCheckbox(const QString& label, bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent)
    , m_value(value)
    , m_onChanged(std::move(onChanged))
{
    installChoiceAccessibility();
    setAccessibleName(label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_box = new CheckboxBox(this);
    row->addWidget(m_box, 0, Qt::AlignVCenter);
    m_label = new MovraText(MovraTextDef::make(label, TextLevel::bodySmall, MovraTextOptions().withMaxLines(1)), this);
    // Presses on the label fall through to this widget. The box does not handle them either, so
    // they also arrive here, and one pair of handlers serves both.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    FocusFrames::watch(this, [this] {
        if (m_box->hasFocus()) {
            m_box->update();
        }
    });
    refresh();
}

CheckboxStates MovraCheckbox::states() const
{
    // The values follow the field order of CheckboxStates: disabled, focused, checked, hovered.
    // The cast relies on the constructor, which creates m_box as a CheckboxBox.
    return {!isActive(), FocusFrames::shownOn(m_box) || m_previewFocus, m_value,
            static_cast<const CheckboxBox*>(m_box)->hovered};
}

void MovraCheckbox::setPreviewFocus(bool focused)
{
    m_previewFocus = focused;
    m_box->update();
}

void MovraCheckbox::setValue(bool value)
{
    if (m_value != value) {
        m_value = value;
        m_box->update();
    }
}

void MovraCheckbox::setOnChanged(std::function<void(bool)> onChanged)
{
    m_onChanged = std::move(onChanged);
    refresh();
}

void MovraCheckbox::setLabel(const QString& label)
{
    setAccessibleName(label);
    m_label->setText(label);
}

// Brings focus policy, text colour and cursor in line with whether a callback is set. It must run
// after each change of m_onChanged, and needs both the box and the label to exist.
void MovraCheckbox::refresh()
{
    m_box->setFocusPolicy(isActive() ? Qt::StrongFocus : Qt::NoFocus);
    MovraTextDef def = m_label->def();
    def.textColor = isActive() ? TextColor::primary : TextColor::placeholder;
    m_label->setDef(def);
    setCursor(isActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_box->update();
}

// Reports the negated value without storing it: with m_value false the callback gets true, and
// m_value stays false until setValue(true) is called. The callback is copied first because it may
// lead to setOnChanged, which would replace the function while it runs. The guarded pointer keeps
// the focus step from touching a check box that the callback deleted.
void MovraCheckbox::handleChanged()
{
    if (!isActive()) {
        return;
    }
    const auto callback = m_onChanged;
    const bool next = !m_value;
    QPointer<MovraCheckbox> self(this);
    callback(next);
    if (self) {
        m_box->setFocus(Qt::OtherFocusReason);
    }
}

void MovraCheckbox::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void MovraCheckbox::mouseReleaseEvent(QMouseEvent* event)
{
    // A click counts only if the left button went down here and comes up inside the widget;
    // dragging out before release cancels it.
    if (m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        handleChanged();
    }
    m_pressed = false;
}

bool MovraCheckbox::event(QEvent* event)
{
    // Colours are looked up during painting, so a repaint is enough to adopt the new theme.
    if (event->type() == themeChangeEventType()) {
        m_box->update();
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Joins the validators of all options, in option order, into the single validator that the frame
// accepts.
MovraFormFieldConfig checkboxFrame(const MovraFormFieldOptions& options, const QString& label, bool enabled)
{
    ValidatorList all;
    for (const MovraFormFieldOption& o : options) {
        all.append(o.validators);
    }
    MovraFormFieldConfig c;
    c.label = label;
    c.validator = MovraFormValidator(all);
    c.enabled = enabled;
    return c;
}

} // namespace

MovraCheckboxFormField::MovraCheckboxFormField(MovraFormFieldOptions options, const QString& label, bool enabled,
                                               QWidget* parent)
    : MovraFormField([](MovraFormField* frame) -> QWidget* { return new QWidget(frame); }, QVariant::fromValue(options),
                     checkboxFrame(options, label, enabled), parent)
    , m_options(std::move(options))
    , m_enabled(enabled)
{
    // The layout must be in place before rebuildBoxes, which fetches it from the control to add
    // boxes.
    new FlowLayout(control(), 16);
    rebuildBoxes();
}

// With an unchanged number of options the boxes are updated in place, so they keep their focus and
// pointers to them stay valid. Going from 3 options to 4 deletes all three and creates four, and
// pointers taken earlier from checkboxes() then dangle.
void MovraCheckboxFormField::rebuildBoxes()
{
    QLayout* flow = control()->layout();
    const bool same = m_boxes.size() == m_options.size();
    if (!same) {
        qDeleteAll(m_boxes);
        m_boxes.clear();
    }
    for (int i = 0; i < m_options.size(); ++i) {
        const MovraFormFieldOption& o = m_options[i];
        std::function<void(bool)> cb;
        // An empty callback is what makes a box inactive, so a disabled group and an option
        // without a callback look the same.
        if (m_enabled && o.onChanged) {
            // The closure holds its own copy, since setOptions replaces the list that o refers to.
            const OptionCallback callback = o.onChanged;
            cb = [callback](bool v) { callback(v); };
        }
        if (same) {
            MovraCheckbox* box = m_boxes[i];
            box->setValue(o.value.toBool());
            box->setOnChanged(cb);
            box->setLabel(o.label);
            continue;
        }
        auto* box = new MovraCheckbox(o.label, o.value.toBool(), cb, control());
        box->setObjectName(QStringLiteral("checkbox-%1").arg(i));
        flow->addWidget(box);
        m_boxes.append(box);
    }
    control()->updateGeometry();
}

void MovraCheckboxFormField::setOptions(MovraFormFieldOptions options)
{
    // The list is stored first because the field value, the joined validator and the boxes are all
    // derived from it.
    m_options = std::move(options);
    setValue(QVariant::fromValue(m_options));
    ValidatorList all;
    for (const MovraFormFieldOption& o : m_options) {
        all.append(o.validators);
    }
    setValidator(MovraFormValidator(all));
    rebuildBoxes();
}

void MovraCheckboxFormField::setGroupEnabled(bool enabled)
{
    // Set before rebuildBoxes, which reads it to decide whether boxes get their callbacks; the
    // count is unchanged, so no box is recreated.
    m_enabled = enabled;
    setFieldEnabled(enabled);
    rebuildBoxes();
}

} // namespace movra
