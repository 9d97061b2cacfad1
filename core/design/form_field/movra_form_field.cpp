#include "core/design/form_field/movra_form_field.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/focus/focus_frames.h"
#include "core/design/layout/layout_utilities.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace movra {

namespace {

constexpr int kMinBoxHeight = 48;
// A trailing suffix (a combo box's arrow) stands this far from the right border, as the suffix row
// of a text field does, so the arrows of stacked fields line up.
constexpr int kSuffixInset = 4;

// The bordered box of a field with a label line.
class FrameBox : public QWidget
{
public:
    explicit FrameBox(MovraFormField* field) : QWidget(field), field_(field) { setMinimumHeight(kMinBoxHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!field_->hasLabel()) {
            return;
        }
        const MovraThemeData& t = movraOf(this);
        const bool focus = field_->showsFocusFrame();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(path, QColor::fromRgba(field_->isFieldEnabled() ? t.color.surface : t.color.disabled));
        const BorderSide side{focus ? 2.0 : 1.0, focus ? t.color.focus : t.color.border};
        std::optional<QRgb> band;
        if (field_->displayedMessage()) {
            band = field_->stateColor();
        }
        field::MovraBorder::all(side, band).paint(p, QRectF(rect()), 4);
    }

private:
    MovraFormField* field_;
};

QWidget* padded(QWidget* child, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(12, 6, 12, 6);
    l->addWidget(child);
    return box;
}

bool isInside(const QWidget* w, const QWidget* ancestor)
{
    return w != nullptr && (w == ancestor || ancestor->isAncestorOf(w));
}

} // namespace

std::optional<QRgb> validationStateColor(const std::optional<FormValidationResult>& result, const MovraThemeData& theme)
{
    if (!result) {
        return std::nullopt;
    }
    switch (result->state) {
    case ValidationState::error:
        return theme.color.systemCritical.value();
    case ValidationState::warning:
        return theme.color.systemCaution.value();
    case ValidationState::success:
        return theme.color.systemSuccess.value();
    }
    return std::nullopt;
}

MovraFormField::MovraFormField(const Builder& builder, QVariant value, MovraFormFieldConfig config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)), value_(std::move(value))
{
    setObjectName(QStringLiteral("MovraFormField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    box_ = new FrameBox(this);
    box_->setObjectName(QStringLiteral("formFieldBox"));
    boxRow_ = new QHBoxLayout(box_);
    boxRow_->setSpacing(0);
    auto* content = new QVBoxLayout();
    content->setSpacing(0);
    content->setContentsMargins(0, 0, 0, 0);
    label_ = new MovraText(MovraTextDef::make({}, TextLevel::labelMedium, MovraTextOptions().withMaxLines(1)), box_);
    label_->setObjectName(QStringLiteral("formFieldLabel"));
    content->addWidget(label_);
    control_ = builder ? builder(this) : nullptr;
    if (control_) {
        control_->setParent(box_);
        content->addWidget(control_);
    }
    boxRow_->addLayout(content, 1);
    if (config_.buttonIcon) {
        MovraButtonOptions o;
        o.iconData = *config_.buttonIcon;
        o.tooltip = config_.buttonTooltip;
        button_ = MovraButton::link(o, box_);
        button_->setObjectName(QStringLiteral("formFieldButton"));
        boxRow_->addWidget(button_, 0, Qt::AlignVCenter);
    }
    if (config_.suffixIcon) {
        config_.suffixIcon->setParent(box_);
        boxRow_->addWidget(config_.suffixIcon, 0, Qt::AlignVCenter);
    }
    column->addWidget(box_);

    messageText_ = new MovraText(MovraTextDef::make({}, TextLevel::labelLarge));
    messageText_->setObjectName(QStringLiteral("formFieldMessage"));
    messageBox_ = padded(messageText_, this);
    column->addWidget(messageBox_);
    helper_ = new MovraText(MovraTextDef::make({}, TextLevel::labelMedium,
                                                MovraTextOptions().withColor(TextColor::secondary)));
    helper_->setObjectName(QStringLiteral("formFieldHelper"));
    helperBox_ = padded(helper_, this);
    column->addWidget(helperBox_);

    // Focus leaving anything inside the frame validates once the current events are done.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this,
                          [this](QWidget* old, QWidget* now) { onFocusChanged(old, now); });
    FocusFrames::watch(this, [this] {
        if (config_.hasFocus && !config_.isTextField) {
            box_->update();
        }
    });
    refresh();
}

bool MovraFormField::showsFocusFrame() const
{
    // A field typed in stays marked after a click; a choice is marked as keyboard focus is.
    return config_.hasFocus && (config_.isTextField || FocusFrames::shown());
}

MovraFormField::~MovraFormField()
{
    disconnect(focusWatch_);
}

void MovraFormField::onFocusChanged(QWidget* old, QWidget* now)
{
    // A field that was only passed through (the dialog's first field, Tab on the way elsewhere,
    // the focus Qt moves on when a picked choice hides its editor) was not touched: leaving it
    // says nothing yet.
    if (!isInside(old, this) || isInside(now, this) || !touched_) {
        return;
    }
    // Focus that goes nowhere because the window went to the background is not a leave.
    if (now == nullptr && QApplication::activeWindow() != window()) {
        return;
    }
    QTimer::singleShot(0, this, [this] { validate(); });
}

void MovraFormField::setValue(const QVariant& value)
{
    const bool changed = value != value_;
    value_ = value;
    if (!changed) {
        return;
    }
    touched_ = true;
    // A shown error follows the value at once: it goes as soon as the field is valid, instead
    // of waiting for the user to leave a field that is already right.
    if (lastResult_ && lastResult_->state == ValidationState::error) {
        validate();
    }
}

void MovraFormField::setValidator(std::optional<MovraFormValidator> validator)
{
    config_.validator = std::move(validator);
    refresh();
}

void MovraFormField::setHasFocus(bool hasFocus)
{
    const bool lost = config_.hasFocus && !hasFocus;
    config_.hasFocus = hasFocus;
    refresh();
    if (lost && touched_) {
        validate();
    }
}

void MovraFormField::setFieldEnabled(bool enabled)
{
    config_.enabled = enabled;
    refresh();
}

void MovraFormField::setHelperText(std::optional<QString> helperText)
{
    config_.helperText = std::move(helperText);
    refresh();
}

void MovraFormField::setLabel(const QString& label)
{
    config_.label = label;
    refresh();
}

bool MovraFormField::validate()
{
    std::optional<FormValidationResult> result;
    if (config_.validator) {
        result = (*config_.validator)(value_);
    }
    const bool changed = result != lastResult_;
    lastResult_ = result;
    message_ = result ? result->message : std::nullopt;
    // The same result again (a check after every frame of a list) shows nothing new: no layout,
    // no paint.
    if (changed) {
        refresh();
    }
    emit validated();
    return !(lastResult_ && lastResult_->state == ValidationState::error);
}

std::optional<QRgb> MovraFormField::stateColor() const
{
    return validationStateColor(lastResult_, movraOf(this));
}

bool MovraFormField::isRequired() const
{
    return config_.validator && config_.validator->hasRequired();
}

QString MovraFormField::labelOptionalOrRequired() const
{
    return isRequired() ? config_.label + QLatin1Char('*') : config_.label;
}

bool MovraFormField::hasLabel() const
{
    return !config_.label.isEmpty() || !config_.isTextField;
}

bool MovraFormField::event(QEvent* event)
{
    if (event->type() == themeChangeEventType()) {
        refresh();
    }
    return QWidget::event(event);
}

void MovraFormField::refresh()
{
    const bool framed = hasLabel();
    if (framed) {
        // The border is painted inside the box and takes no room of its own, so the content keeps
        // one inset whether the border is one pixel wide or two: it stays put when the field takes
        // the focus, and in line with the text fields, whose text stays put the same way.
        boxRow_->setContentsMargins(12, 5, config_.suffixIcon ? kSuffixInset : 12, 4);
        box_->setMinimumHeight(kMinBoxHeight);
    } else {
        boxRow_->setContentsMargins(0, 0, 0, 0);
        box_->setMinimumHeight(0);
    }
    const bool showLabel = framed && !config_.label.isEmpty();
    label_->setVisible(showLabel);
    label_->setDef(MovraTextDef::make(
        labelOptionalOrRequired(), TextLevel::labelMedium,
        MovraTextOptions().withMaxLines(1).withColor(config_.enabled ? TextColor::secondary : TextColor::placeholder)));
    if (button_) {
        std::function<void()> onPressed;
        if (config_.enabled && config_.buttonOnPressed) {
            onPressed = config_.buttonOnPressed;
        }
        button_->setOnPressed(onPressed);
        button_->setFocusPolicy(Qt::NoFocus);
        // A locked field offers nothing to press: no clear button that looks as if it worked.
        button_->setVisible(config_.enabled);
    }
    if (config_.suffixIcon) {
        // Buttons in the suffix (a list's toggle) are drawn as disabled with the field.
        config_.suffixIcon->setEnabled(config_.enabled);
    }
    if (message_) {
        MovraTextOptions o;
        if (const auto color = stateColor()) {
            o.withCustomColor(*color);
        }
        messageText_->setDef(MovraTextDef::make(*message_, TextLevel::labelLarge, o));
    }
    messageBox_->setVisible(message_.has_value());
    if (config_.helperText) {
        helper_->setText(*config_.helperText);
    }
    helperBox_->setVisible(!message_ && config_.helperText.has_value());
    box_->update();
    updateGeometry();
}

bool validateForm(QWidget* scope)
{
    if (scope == nullptr) {
        return false;
    }
    bool ok = true;
    QList<MovraFormField*> fields = scope->findChildren<MovraFormField*>();
    if (auto* self = qobject_cast<MovraFormField*>(scope)) {
        fields.prepend(self);
    }
    for (MovraFormField* f : fields) {
        ok = f->validate() && ok;
    }
    return ok;
}

} // namespace movra
