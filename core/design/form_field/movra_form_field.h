#pragma once

#include "core/design/icons/icon_font.h"
#include "core/design/validation/movra_form_validator.h"

#include <QMetaObject>
#include <QPointer>
#include <QRgb>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;

namespace movra {

class MovraButton;
class MovraText;
struct MovraThemeData;

struct MovraFormFieldConfig
{
    QString label;
    std::optional<MovraFormValidator> validator;
    std::optional<IconGlyph> buttonIcon;
    std::function<void()> buttonOnPressed;
    std::optional<QString> buttonTooltip;
    bool enabled = true;
    bool hasFocus = false;
    std::optional<QString> helperText;
    bool isTextField = false;
    QWidget* suffixIcon = nullptr; // taken over by the field
};

// The state colour of a validation answer: systemCritical, systemCaution or systemSuccess.
std::optional<QRgb> validationStateColor(const std::optional<FormValidationResult>& result, const MovraThemeData& theme);

// The frame of every validated input: an optional bordered box with a label line around the
// control, then the validation message (in the colour of its state) or a helper text.
// The page owns the value: it passes it in with setValue and hears of changes through the
// control's own callbacks. The field validates when its form does, and once touched, when
// keyboard focus leaves it or the owner turns hasFocus from true to false; a shown error is
// checked again with every new value.
class MovraFormField : public QWidget
{
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(MovraFormField* field)>;

    MovraFormField(const Builder& builder, QVariant value, MovraFormFieldConfig config, QWidget* parent = nullptr);
    ~MovraFormField() override;

    // Rebuilds with new inputs. A new value validates only while an error is shown, so the
    // error goes as soon as the value is valid; otherwise a shown message stays until the next
    // validation.
    void setValue(const QVariant& value);
    void setValidator(std::optional<MovraFormValidator> validator);
    void setHasFocus(bool hasFocus);
    void setFieldEnabled(bool enabled);
    void setHelperText(std::optional<QString> helperText);
    void setLabel(const QString& label);

    const QVariant& value() const { return value_; }
    const MovraFormFieldConfig& config() const { return config_; }
    QWidget* control() const { return control_; }

    // Runs the checks on the current value and shows the answer; false only for `error`.
    // A save attempt calls it whether or not the field was touched.
    bool validate();
    // Touched once its value changed (the user edited it); leaving it validates only then, so a
    // required field that focus merely passed through stays quiet until a save attempt.
    bool isTouched() const { return touched_; }
    void markTouched() { touched_ = true; }
    const std::optional<FormValidationResult>& lastResult() const { return lastResult_; }
    const std::optional<QString>& displayedMessage() const { return message_; }
    std::optional<QRgb> stateColor() const;

    bool isRequired() const;
    QString labelOptionalOrRequired() const;
    bool hasLabel() const;
    bool isFieldEnabled() const { return config_.enabled; }
    // Whether the box is drawn with its 2-pixel focus border now.
    bool showsFocusFrame() const;

    // Parts, for tests and the gallery.
    QWidget* box() const { return box_; }
    MovraText* labelText() const { return label_; }
    MovraText* messageText() const { return messageText_; }
    MovraText* helperTextWidget() const { return helper_; }
    MovraButton* button() const { return button_; }

signals:
    // After every validation, with the new answer.
    void validated();

protected:
    bool event(QEvent* event) override;

private:
    void buildBox();
    void refresh();
    void onFocusChanged(QWidget* old, QWidget* now);

    MovraFormFieldConfig config_;
    QVariant value_;
    std::optional<FormValidationResult> lastResult_;
    std::optional<QString> message_;
    bool touched_ = false;
    QWidget* box_ = nullptr;
    QHBoxLayout* boxRow_ = nullptr;
    MovraText* label_ = nullptr;
    QWidget* control_ = nullptr;
    MovraButton* button_ = nullptr;
    QWidget* messageBox_ = nullptr;
    MovraText* messageText_ = nullptr;
    QWidget* helperBox_ = nullptr;
    MovraText* helper_ = nullptr;
    QMetaObject::Connection focusWatch_;
};

// Validates every field below `scope` (all of them, so each shows its message); true when no
// field answered `error`.
bool validateForm(QWidget* scope);

} // namespace movra
