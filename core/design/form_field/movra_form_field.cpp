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
    explicit FrameBox(MovraFormField* field) : QWidget(field), m_field(field) { setMinimumHeight(kMinBoxHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_field->hasLabel()) {
            return;
        }
        const MovraThemeData& t = movraOf(this);
        const bool focus = m_field->showsFocusFrame();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(path, QColor::fromRgba(m_field->isFieldEnabled() ? t.color.surface : t.color.disabled));
        const BorderSide side{focus ? 2.0 : 1.0, focus ? t.color.focus : t.color.border};
        std::optional<QRgb> band;
        if (m_field->displayedMessage()) {
            band = m_field->stateColor();
        }
        field::MovraBorder::all(side, band).paint(p, QRectF(rect()), 4);
    }

private:
    MovraFormField* m_field;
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
    case ValidationState::error: return theme.color.systemCritical.value();
    case ValidationState::warning: return theme.color.systemCaution.value();
    case ValidationState::success: return theme.color.systemSuccess.value();
    }
    return std::nullopt;
}

MovraFormField::MovraFormField(const Builder& builder, QVariant value, MovraFormFieldConfig config, QWidget* parent)
    : QWidget(parent)
    , m_config(std::move(config))
    , m_value(std::move(value))
{
    setObjectName(QStringLiteral("MovraFormField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_box = new FrameBox(this);
    m_box->setObjectName(QStringLiteral("formFieldBox"));
    m_boxRow = new QHBoxLayout(m_box);
    m_boxRow->setSpacing(0);
    auto* content = new QVBoxLayout();
    content->setSpacing(0);
    content->setContentsMargins(0, 0, 0, 0);
    m_label = new MovraText(MovraTextDef::make({}, TextLevel::labelMedium, MovraTextOptions().withMaxLines(1)), m_box);
    m_label->setObjectName(QStringLiteral("formFieldLabel"));
    content->addWidget(m_label);
    m_control = builder ? builder(this) : nullptr;
    if (m_control) {
        m_control->setParent(m_box);
        content->addWidget(m_control);
    }
    m_boxRow->addLayout(content, 1);
    if (m_config.buttonIcon) {
        MovraButtonOptions o;
        o.iconData = *m_config.buttonIcon;
        o.tooltip = m_config.buttonTooltip;
        m_button = MovraButton::link(o, m_box);
        m_button->setObjectName(QStringLiteral("formFieldButton"));
        m_boxRow->addWidget(m_button, 0, Qt::AlignVCenter);
    }
    if (m_config.suffixIcon) {
        m_config.suffixIcon->setParent(m_box);
        m_boxRow->addWidget(m_config.suffixIcon, 0, Qt::AlignVCenter);
    }
    column->addWidget(m_box);

    m_messageText = new MovraText(MovraTextDef::make({}, TextLevel::labelLarge));
    m_messageText->setObjectName(QStringLiteral("formFieldMessage"));
    m_messageBox = padded(m_messageText, this);
    column->addWidget(m_messageBox);
    m_helper = new MovraText(
        MovraTextDef::make({}, TextLevel::labelMedium, MovraTextOptions().withColor(TextColor::secondary)));
    m_helper->setObjectName(QStringLiteral("formFieldHelper"));
    m_helperBox = padded(m_helper, this);
    column->addWidget(m_helperBox);

    // Focus leaving anything inside the frame validates once the current events are done.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget* old, QWidget* now) { onFocusChanged(old, now); });
    FocusFrames::watch(this, [this] {
        if (m_config.hasFocus && !m_config.isTextField) {
            m_box->update();
        }
    });
    refresh();
}

bool MovraFormField::showsFocusFrame() const
{
    // A field typed in stays marked after a click; a choice is marked as keyboard focus is.
    return m_config.hasFocus && (m_config.isTextField || FocusFrames::shown());
}

MovraFormField::~MovraFormField()
{
    disconnect(m_focusWatch);
}

void MovraFormField::onFocusChanged(QWidget* old, QWidget* now)
{
    // A field that was only passed through (the dialog's first field, Tab on the way elsewhere,
    // the focus Qt moves on when a picked choice hides its editor) was not touched: leaving it
    // says nothing yet.
    if (!isInside(old, this) || isInside(now, this) || !m_touched) {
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
    const bool changed = value != m_value;
    m_value = value;
    if (!changed) {
        return;
    }
    m_touched = true;
    // A shown error follows the value at once: it goes as soon as the field is valid, instead
    // of waiting for the user to leave a field that is already right.
    if (m_lastResult && m_lastResult->state == ValidationState::error) {
        validate();
    }
}

void MovraFormField::setValidator(std::optional<MovraFormValidator> validator)
{
    m_config.validator = std::move(validator);
    refresh();
}

void MovraFormField::setHasFocus(bool hasFocus)
{
    const bool lost = m_config.hasFocus && !hasFocus;
    m_config.hasFocus = hasFocus;
    refresh();
    if (lost && m_touched) {
        validate();
    }
}

void MovraFormField::setFieldEnabled(bool enabled)
{
    m_config.enabled = enabled;
    refresh();
}

void MovraFormField::setHelperText(std::optional<QString> helperText)
{
    m_config.helperText = std::move(helperText);
    refresh();
}

void MovraFormField::setLabel(const QString& label)
{
    m_config.label = label;
    refresh();
}

bool MovraFormField::validate()
{
    std::optional<FormValidationResult> result;
    if (m_config.validator) {
        result = (*m_config.validator)(m_value);
    }
    const bool changed = result != m_lastResult;
    m_lastResult = result;
    m_message = result ? result->message : std::nullopt;
    // The same result again (a check after every frame of a list) shows nothing new: no layout,
    // no paint.
    if (changed) {
        refresh();
    }
    emit validated();
    return !(m_lastResult && m_lastResult->state == ValidationState::error);
}

std::optional<QRgb> MovraFormField::stateColor() const
{
    return validationStateColor(m_lastResult, movraOf(this));
}

bool MovraFormField::isRequired() const
{
    return m_config.validator && m_config.validator->hasRequired();
}

QString MovraFormField::labelOptionalOrRequired() const
{
    return isRequired() ? m_config.label + QLatin1Char('*') : m_config.label;
}

bool MovraFormField::hasLabel() const
{
    return !m_config.label.isEmpty() || !m_config.isTextField;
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
        m_boxRow->setContentsMargins(12, 5, m_config.suffixIcon ? kSuffixInset : 12, 4);
        m_box->setMinimumHeight(kMinBoxHeight);
    } else {
        m_boxRow->setContentsMargins(0, 0, 0, 0);
        m_box->setMinimumHeight(0);
    }
    const bool showLabel = framed && !m_config.label.isEmpty();
    m_label->setVisible(showLabel);
    m_label->setDef(MovraTextDef::make(labelOptionalOrRequired(), TextLevel::labelMedium,
                                       MovraTextOptions().withMaxLines(1).withColor(
                                           m_config.enabled ? TextColor::secondary : TextColor::placeholder)));
    if (m_button) {
        std::function<void()> onPressed;
        if (m_config.enabled && m_config.buttonOnPressed) {
            onPressed = m_config.buttonOnPressed;
        }
        m_button->setOnPressed(onPressed);
        // The field's button (a chosen entry's clear button) is a Tab stop after the field; a click
        // on it leaves the focus where it is.
        m_button->setFocusPolicy(onPressed ? Qt::TabFocus : Qt::NoFocus);
        // A locked field offers nothing to press: no clear button that looks as if it worked.
        m_button->setVisible(m_config.enabled);
    }
    if (m_config.suffixIcon) {
        // Buttons in the suffix (a list's toggle) are drawn as disabled with the field.
        m_config.suffixIcon->setEnabled(m_config.enabled);
    }
    if (m_message) {
        MovraTextOptions o;
        if (const auto color = stateColor()) {
            o.withCustomColor(*color);
        }
        m_messageText->setDef(MovraTextDef::make(*m_message, TextLevel::labelLarge, o));
    }
    m_messageBox->setVisible(m_message.has_value());
    if (m_config.helperText) {
        m_helper->setText(*m_config.helperText);
    }
    m_helperBox->setVisible(!m_message && m_config.helperText.has_value());
    m_box->update();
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
