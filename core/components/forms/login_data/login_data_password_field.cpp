/*
 * Builds a password field whose label and validation follow from its role, with a button that
 * switches between hidden and readable text. Typed text passes through the following text field to
 * the owner's callback. For the repeat role, the text to match lives in a string shared between
 * the widget and the validator, so it can change after the field is built.
 */
#include "core/components/forms/login_data/login_data_password_field.h"

#include "core/components/forms/form_grid.h"
#include "core/design/text_fields/movra_text_field.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/validation/validators.h"
#include "kivo_localization/l10n.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace movra {
namespace {

constexpr IconGlyph kShowPasswordGlyph = 0xE044;
constexpr int kMinimumPasswordLength = 8;

} // namespace

// Only the repeat role uses `repeated`, and only the main role uses `estimator`. The messages are
// fetched here, so a validator keeps the language that was current when it was made.
MovraFormValidator passwordFieldValidator(PasswordFieldType type, std::function<QString()> repeated,
                                          std::shared_ptr<const PasswordStrengthEstimator> estimator)
{
    const auto& texts = L10n::current();
    switch (type) {
    case PasswordFieldType::old:
        return MovraFormValidator::required(texts.settings_page_reset_password_old_password_required_error());
    case PasswordFieldType::repeat:
        // The text to match is handed over as a function, not a value, because it can change while
        // the field exists. Without a function the comparison is with an empty text.
        return MovraFormValidator(ValidatorList{std::make_shared<const EqualsValidator>(
            [repeated = std::move(repeated)] { return QVariant(repeated ? repeated() : QString()); },
            texts.tenant_onboardind_dialog_repeat_password_validator_message(), ValidationState::error)});
    case PasswordFieldType::main: break;
    }
    // Only the main role gets here. The success and warning validators share one estimator, so
    // both rate a password by the same measure, and the length validator adds the error state.
    ValidatorList validators;
    validators
        << PasswordValidator::success(texts.tenant_onboarding_dialog_password_validator_success_message(), estimator)
        << PasswordValidator::warning(texts.tenant_onboarding_dialog_password_validator_warning_message(), estimator)
        << std::make_shared<const LengthValidator>(kMinimumPasswordLength,
                                                   texts.tenant_onboarding_dialog_password_validator_error_message(),
                                                   ValidationState::error);
    return MovraFormValidator(std::move(validators));
}

QString passwordFieldLabel(PasswordFieldType type)
{
    const auto& texts = L10n::current();
    switch (type) {
    case PasswordFieldType::main: return texts.tenant_onboardind_dialog_password_label();
    case PasswordFieldType::repeat: return texts.tenant_onboardind_dialog_repeat_password_label();
    case PasswordFieldType::old: return texts.settings_page_reset_password_old_password_label();
    }
    // Reached only by a value outside the enum, which gets an empty label.
    return {};
}

LoginDataPasswordField::LoginDataPasswordField(PasswordFieldType type, std::optional<QString> text,
                                               std::optional<QString> textToRepeat,
                                               std::function<void(const QString&)> onChanged, QWidget* parent,
                                               std::shared_ptr<const PasswordStrengthEstimator> estimator)
    : QWidget(parent)
    , m_type(type)
    , m_textToRepeat(std::make_shared<QString>(textToRepeat.value_or(QString())))
{
    MovraTextFormFieldConfig config;
    config.label = passwordFieldLabel(type);
    config.value = std::move(text);
    config.onChanged = std::move(onChanged);
    config.obscure = true;
    config.maxLines = 1;
    // The validator holds the string weakly and does not capture the widget, so a validator that
    // outlives the widget compares with an empty text instead of reading a destroyed member.
    const std::weak_ptr<QString> repeatedText = m_textToRepeat;
    config.validator = passwordFieldValidator(
        type,
        [repeatedText] {
            const auto text = repeatedText.lock();
            return text ? *text : QString();
        },
        std::move(estimator));
    config.action = MovraTextFieldAction(kShowPasswordGlyph, [this] { toggleClearText(); });
    m_field = followingTextField(std::move(config), this);
    m_field->setObjectName(QStringLiteral("passwordField"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
}

void LoginDataPasswordField::setText(const std::optional<QString>& text)
{
    m_field->setTextValue(text);
}

// Writes into the existing string and does not replace the pointer: the validator's weak reference
// would expire with the old string. An absent text counts as empty. The new text takes effect when
// the validator next asks for it; nothing is validated here.
void LoginDataPasswordField::setTextToRepeat(const std::optional<QString>& textToRepeat)
{
    *m_textToRepeat = textToRepeat.value_or(QString());
}

void LoginDataPasswordField::toggleClearText()
{
    // Flipped first, because applyObscured() reads the flag to choose the echo mode.
    m_showClearText = !m_showClearText;
    applyObscured();
}

void LoginDataPasswordField::applyObscured()
{
    // Without a line edit the display stays as it is, although the flag has already changed. The
    // echo mode affects only how the text is drawn, so the field's value is the same either way.
    if (QLineEdit* edit = m_field->textField()->lineEdit()) {
        edit->setEchoMode(m_showClearText ? QLineEdit::Normal : QLineEdit::Password);
    }
}

} // namespace movra
