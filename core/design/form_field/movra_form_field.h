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
std::optional<QRgb> validationStateColor(const std::optional<FormValidationResult>& result,
                                         const MovraThemeData& theme);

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

    const QVariant& value() const { return m_value; }
    const MovraFormFieldConfig& config() const { return m_config; }
    QWidget* control() const { return m_control; }

    // Runs the checks on the current value and shows the answer; false only for `error`.
    // A save attempt calls it whether or not the field was touched.
    bool validate();
    // Touched once its value changed (the user edited it); leaving it validates only then, so a
    // required field that focus merely passed through stays quiet until a save attempt.
    bool isTouched() const { return m_touched; }
    void markTouched() { m_touched = true; }
    const std::optional<FormValidationResult>& lastResult() const { return m_lastResult; }
    const std::optional<QString>& displayedMessage() const { return m_message; }
    std::optional<QRgb> stateColor() const;

    bool isRequired() const;
    QString labelOptionalOrRequired() const;
    bool hasLabel() const;
    bool isFieldEnabled() const { return m_config.enabled; }
    // Whether the box is drawn with its 2-pixel focus border now.
    bool showsFocusFrame() const;

    // Parts, for tests and the gallery.
    QWidget* box() const { return m_box; }
    MovraText* labelText() const { return m_label; }
    MovraText* messageText() const { return m_messageText; }
    MovraText* helperTextWidget() const { return m_helper; }
    MovraButton* button() const { return m_button; }

signals:
    // After every validation, with the new answer.
    void validated();

protected:
    bool event(QEvent* event) override;

private:
    void buildBox();
    void refresh();
    void onFocusChanged(QWidget* old, QWidget* now);

    MovraFormFieldConfig m_config;
    QVariant m_value;
    std::optional<FormValidationResult> m_lastResult;
    std::optional<QString> m_message;
    bool m_touched = false;
    QWidget* m_box = nullptr;
    QHBoxLayout* m_boxRow = nullptr;
    MovraText* m_label = nullptr;
    QWidget* m_control = nullptr;
    MovraButton* m_button = nullptr;
    QWidget* m_messageBox = nullptr;
    MovraText* m_messageText = nullptr;
    QWidget* m_helperBox = nullptr;
    MovraText* m_helper = nullptr;
    QMetaObject::Connection m_focusWatch;
};

// Validates every field below `scope` (all of them, so each shows its message); true when no
// field answered `error`.
bool validateForm(QWidget* scope);

} // namespace movra
