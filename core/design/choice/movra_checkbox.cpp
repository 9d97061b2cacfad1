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
        look.border = BorderSide{1, c.border};
    }
    look.checkMark = s.disabled ? c.textPlaceholder : c.white;
    return look;
}

// The compact box: 18 pixels inside a 24-pixel square, shifted 2 pixels to the left.
class CheckboxBox : public QWidget
{
public:
    explicit CheckboxBox(MovraCheckbox* owner) : QWidget(owner), owner_(owner)
    {
        setFixedSize(22, 24);
        setAttribute(Qt::WA_Hover);
        setObjectName(QStringLiteral("MovraCheckbox"));
    }
    bool hovered = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const CheckboxLook look = resolveCheckboxLook(owner_->states(), movraOf(this));
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(1, 3, 18, 18);
        QPainterPath path;
        path.addRoundedRect(box, 4, 4);
        p.fillPath(path, QColor::fromRgba(look.fill));
        if (look.border) {
            const double w = look.border->width;
            p.setPen(QPen(QColor::fromRgba(look.border->color), w));
            p.drawRoundedRect(box.adjusted(w / 2, w / 2, -w / 2, -w / 2), 4 - w / 2, 4 - w / 2);
        }
        if (owner_->value()) {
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
        if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Select) && owner_->isActive()) {
            owner_->handleChanged();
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
        case QEvent::FocusOut:
            update();
            break;
        default:
            break;
        }
        return QWidget::event(e);
    }

private:
    MovraCheckbox* owner_;
};

MovraCheckbox::MovraCheckbox(const QString& label, bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent), value_(value), onChanged_(std::move(onChanged))
{
    installChoiceAccessibility();
    setAccessibleName(label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    box_ = new CheckboxBox(this);
    row->addWidget(box_, 0, Qt::AlignVCenter);
    label_ = new MovraText(MovraTextDef::make(label, TextLevel::bodySmall, MovraTextOptions().withMaxLines(1)), this);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    FocusFrames::watch(this, [this] {
        if (box_->hasFocus()) {
            box_->update();
        }
    });
    refresh();
}

CheckboxStates MovraCheckbox::states() const
{
    return {!isActive(), FocusFrames::shownOn(box_) || previewFocus_, value_, static_cast<const CheckboxBox*>(box_)->hovered};
}

void MovraCheckbox::setPreviewFocus(bool focused)
{
    previewFocus_ = focused;
    box_->update();
}

void MovraCheckbox::setValue(bool value)
{
    if (value_ != value) {
        value_ = value;
        box_->update();
    }
}

void MovraCheckbox::setOnChanged(std::function<void(bool)> onChanged)
{
    onChanged_ = std::move(onChanged);
    refresh();
}

void MovraCheckbox::refresh()
{
    box_->setFocusPolicy(isActive() ? Qt::StrongFocus : Qt::NoFocus);
    MovraTextDef def = label_->def();
    def.textColor = isActive() ? TextColor::primary : TextColor::placeholder;
    label_->setDef(def);
    setCursor(isActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    box_->update();
}

void MovraCheckbox::handleChanged()
{
    if (!isActive()) {
        return;
    }
    const auto callback = onChanged_;
    const bool next = !value_;
    QPointer<MovraCheckbox> self(this);
    callback(next);
    if (self) {
        box_->setFocus(Qt::OtherFocusReason);
    }
}

void MovraCheckbox::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void MovraCheckbox::mouseReleaseEvent(QMouseEvent* event)
{
    if (pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        handleChanged();
    }
    pressed_ = false;
}

bool MovraCheckbox::event(QEvent* event)
{
    if (event->type() == themeChangeEventType()) {
        box_->update();
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------------------------

namespace {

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
    : MovraFormField([](MovraFormField* frame) -> QWidget* { return new QWidget(frame); },
                     QVariant::fromValue(options), checkboxFrame(options, label, enabled), parent),
      options_(std::move(options)), enabled_(enabled)
{
    new FlowLayout(control(), 16);
    rebuildBoxes();
}

void MovraCheckboxFormField::rebuildBoxes()
{
    QLayout* flow = control()->layout();
    const bool same = boxes_.size() == options_.size();
    if (!same) {
        qDeleteAll(boxes_);
        boxes_.clear();
    }
    for (int i = 0; i < options_.size(); ++i) {
        const MovraFormFieldOption& o = options_[i];
        std::function<void(bool)> cb;
        if (enabled_ && o.onChanged) {
            const OptionCallback callback = o.onChanged;
            cb = [callback](bool v) { callback(v); };
        }
        if (same) {
            MovraCheckbox* box = boxes_[i];
            box->setValue(o.value.toBool());
            box->setOnChanged(cb);
            MovraTextDef def = box->labelText()->def();
            def.text = o.label;
            box->labelText()->setDef(def);
            box->setAccessibleName(o.label);
            continue;
        }
        auto* box = new MovraCheckbox(o.label, o.value.toBool(), cb, control());
        box->setObjectName(QStringLiteral("checkbox-%1").arg(i));
        flow->addWidget(box);
        boxes_.append(box);
    }
    control()->updateGeometry();
}

void MovraCheckboxFormField::setOptions(MovraFormFieldOptions options)
{
    options_ = std::move(options);
    setValue(QVariant::fromValue(options_));
    ValidatorList all;
    for (const MovraFormFieldOption& o : options_) {
        all.append(o.validators);
    }
    setValidator(MovraFormValidator(all));
    rebuildBoxes();
}

void MovraCheckboxFormField::setGroupEnabled(bool enabled)
{
    enabled_ = enabled;
    setFieldEnabled(enabled);
    rebuildBoxes();
}

} // namespace movra
