#pragma once

#include "core/components/forms/login_data/login_data_cubit.h"
#include "core/design/validation/movra_form_validator.h"
#include "core/design/validation/password_strength.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

class MovraTextFormField;

// The checks of a password field by role. The new password always yields a message: the length
// error below 8 characters, else a warning below strength 3, else the success message.
// `repeated` is read when the repetition is validated.
MovraFormValidator passwordFieldValidator(
    PasswordFieldType type, std::function<QString()> repeated,
    std::shared_ptr<const PasswordStrengthEstimator> estimator = defaultPasswordStrengthEstimator());

QString passwordFieldLabel(PasswordFieldType type);

// One password input in one of its three roles, hidden until its eye action shows it.
class LoginDataPasswordField : public QWidget
{
    Q_OBJECT
public:
    LoginDataPasswordField(
        PasswordFieldType type, std::optional<QString> text, std::optional<QString> textToRepeat,
        std::function<void(const QString&)> onChanged, QWidget* parent = nullptr,
        std::shared_ptr<const PasswordStrengthEstimator> estimator = defaultPasswordStrengthEstimator());

    // The dialog's new values.
    void setText(const std::optional<QString>& text);
    void setTextToRepeat(const std::optional<QString>& textToRepeat);

    bool isShowingClearText() const { return m_showClearText; }
    void toggleClearText();
    MovraTextFormField* field() const { return m_field; }

private:
    void applyObscured();

    PasswordFieldType m_type;
    std::shared_ptr<QString> m_textToRepeat;
    bool m_showClearText = false;
    MovraTextFormField* m_field = nullptr;
};

} // namespace movra
