#include "core/design/buttons/movra_button.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/text/movra_text.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/validation/validators.h"
#include "tests/core/design/forms/forms_test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace movra;

namespace {

class FormField : public EnglishCatalogue
{
};

ValidatorPtr warnShort()
{
    return std::make_shared<LengthValidator>(3, QStringLiteral("Rather short"), ValidationState::warning);
}

MovraFormFieldConfig labelled(const char* label)
{
    MovraFormFieldConfig c;
    c.label = QString::fromUtf8(label);
    return c;
}

// A frame around a plain line edit, as any control that a form validates.
MovraFormField* frameAround(QWidget* parent, QVariant value, MovraFormFieldConfig config)
{
    return new MovraFormField([](MovraFormField* f) -> QWidget* { return new QLineEdit(f); }, std::move(value),
                              std::move(config), parent);
}

TEST_F(FormField, WithoutValidatorItIsAcceptableAndSilent)
{
    QWidget page;
    auto* f = frameAround(&page, QString(), labelled("Notes"));
    EXPECT_TRUE(f->validate());
    EXPECT_FALSE(f->lastResult().has_value());
    EXPECT_FALSE(f->displayedMessage().has_value());
    EXPECT_FALSE(f->isRequired());
    EXPECT_EQ(f->labelOptionalOrRequired(), QStringLiteral("Notes"));
}

TEST_F(FormField, ALockedFieldShowsNoClearButtonAndDisablesItsSuffix)
{
    QWidget page;
    MovraFormFieldConfig config = labelled("Client");
    config.buttonIcon = glyphs::clear;
    config.buttonOnPressed = [] {};
    auto* suffix = new QWidget;
    auto* toggle = new QPushButton(suffix);
    config.suffixIcon = suffix;
    config.enabled = false;
    auto* f = frameAround(&page, QString(), config);
    page.show();
    auto* clear = f->findChild<QWidget*>(QStringLiteral("formFieldButton"));
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(clear->isVisible());
    EXPECT_FALSE(toggle->isEnabled());
    f->setFieldEnabled(true);
    EXPECT_TRUE(clear->isVisible());
    EXPECT_TRUE(toggle->isEnabled());
}

TEST_F(FormField, OnlyErrorsFailTheForm)
{
    QWidget page;
    auto* l = new QVBoxLayout(&page);
    MovraFormFieldConfig warn = labelled("Nick");
    warn.validator = MovraFormValidator({warnShort()});
    auto* warning = frameAround(&page, QStringLiteral("ab"), warn);
    MovraFormFieldConfig req = labelled("Name");
    req.validator = MovraFormValidator::required();
    auto* required = frameAround(&page, QStringLiteral("  "), req);
    l->addWidget(warning);
    l->addWidget(required);

    EXPECT_FALSE(validateForm(&page));
    EXPECT_EQ(warning->displayedMessage(), QStringLiteral("Rather short"));
    EXPECT_EQ(warning->stateColor(), movraOf(warning).color.systemCaution.value());
    EXPECT_EQ(warning->messageText()->def().customTextColor, movraOf(warning).color.systemCaution.value());
    EXPECT_EQ(required->displayedMessage(), QStringLiteral("Required"));
    EXPECT_EQ(required->labelOptionalOrRequired(), QStringLiteral("Name*"));

    required->setValue(QStringLiteral("Ada"));
    EXPECT_TRUE(validateForm(&page)); // the warning stays but lets the form pass
    EXPECT_EQ(warning->lastResult()->state, ValidationState::warning);
    EXPECT_FALSE(required->displayedMessage().has_value());
}

TEST_F(FormField, AMessageStaysUntilTheNextValidationAndHidesTheHelper)
{
    QWidget page;
    MovraFormFieldConfig c = labelled("Name");
    c.validator = MovraFormValidator::required();
    c.helperText = QStringLiteral("As on the invoice");
    auto* f = frameAround(&page, QString(), c);
    page.show();
    EXPECT_TRUE(f->helperTextWidget()->isVisibleTo(&page));
    EXPECT_FALSE(f->validate());
    EXPECT_FALSE(f->helperTextWidget()->isVisibleTo(&page));
    EXPECT_TRUE(f->messageText()->isVisibleTo(&page));
    // An error goes as soon as the value is valid, without waiting for the field to be left.
    f->setValue(QStringLiteral("Ada"));
    EXPECT_FALSE(f->displayedMessage().has_value());
    EXPECT_FALSE(f->messageText()->isVisibleTo(&page));
    EXPECT_TRUE(f->helperTextWidget()->isVisibleTo(&page));
    // Emptied again, it waits for the next validation (the field left, a save attempt): a new
    // value alone never shows an error.
    f->setValue(QString());
    EXPECT_FALSE(f->displayedMessage().has_value());
    EXPECT_FALSE(f->validate());
    EXPECT_EQ(f->displayedMessage(), QStringLiteral("Required"));
}

// A text field whose page keeps the value to itself (no value passed back while typing): the
// frame still checks what is on screen, and a shown error goes with the first letter typed.
TEST_F(FormField, ATypedLetterClearsTheRequiredMarkOfATextField)
{
    QWidget page;
    auto* l = new QVBoxLayout(&page);
    QString kept;
    MovraTextFormFieldConfig c;
    c.label = QStringLiteral("Reason");
    c.validator = MovraFormValidator::required();
    c.onChanged = [&kept](const QString& text) { kept = text; };
    auto* field = new MovraTextFormField(c, &page);
    l->addWidget(field);
    ASSERT_TRUE(showActive(page));
    EXPECT_FALSE(validateForm(&page));
    ASSERT_EQ(field->displayedMessage(), QStringLiteral("Required"));
    QLineEdit* edit = field->textField()->lineEdit();
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(edit, QStringLiteral("V"));
    EXPECT_EQ(kept, QStringLiteral("V"));
    EXPECT_FALSE(field->displayedMessage().has_value()) << "gone while the focus is still in the field";
    EXPECT_TRUE(validateForm(&page));
}

TEST_F(FormField, AWarningOrSuccessStaysUntilTheNextValidation)
{
    QWidget page;
    MovraFormFieldConfig c = labelled("Name");
    c.validator = MovraFormValidator({warnShort()});
    auto* f = frameAround(&page, QStringLiteral("Al"), c);
    EXPECT_TRUE(f->validate());
    EXPECT_EQ(f->displayedMessage(), QStringLiteral("Rather short"));
    f->setValue(QStringLiteral("Alma"));
    EXPECT_EQ(f->displayedMessage(), QStringLiteral("Rather short"));
}

TEST_F(FormField, FocusLeavingATouchedControlValidatesAfterwards)
{
    QWidget page;
    auto* l = new QVBoxLayout(&page);
    MovraFormFieldConfig c = labelled("Name");
    c.validator = MovraFormValidator::required();
    auto* f = frameAround(&page, QString(), c);
    auto* other = new QLineEdit(&page);
    l->addWidget(f);
    l->addWidget(other);
    ASSERT_TRUE(showActive(page));
    other->setFocus(); // the window gave focus to its first control
    f->control()->setFocus(Qt::MouseFocusReason);
    f->setValue(QStringLiteral("A")); // typed in and emptied again
    f->setValue(QString());
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(f->lastResult().has_value()); // not before the current events are done
    settle();
    ASSERT_TRUE(f->lastResult().has_value());
    EXPECT_EQ(f->lastResult()->state, ValidationState::error);
}

// A required message waits until the field was edited and left, or a save attempt: focus that
// only passed through the field does not show it.
TEST_F(FormField, ARequiredFieldStaysQuietUntilTouchedOrSaved)
{
    struct Case
    {
        const char* name;
        Qt::FocusReason enteredBy;
        bool valueChanged;
        bool showsRequired;
    };
    const Case cases[] = {
        {"focus given by the program", Qt::OtherFocusReason, false, false},
        {"focus given when the window came up", Qt::ActiveWindowFocusReason, false, false},
        // Passing through is no touch: Tab on the way elsewhere, the focus Qt moves on when a
        // picked choice hides its editor, a click into it and out again.
        {"entered with Tab", Qt::TabFocusReason, false, false},
        {"clicked into", Qt::MouseFocusReason, false, false},
        {"typed in and emptied again", Qt::OtherFocusReason, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QWidget page;
        auto* l = new QVBoxLayout(&page);
        MovraFormFieldConfig c = labelled("Name");
        c.validator = MovraFormValidator::required();
        auto* f = frameAround(&page, QString(), c);
        auto* other = new QLineEdit(&page);
        l->addWidget(f);
        l->addWidget(other);
        ASSERT_TRUE(showActive(page));
        other->setFocus(); // the window gave focus to its first control
        f->control()->setFocus(k.enteredBy);
        if (k.valueChanged) {
            f->setValue(QStringLiteral("A"));
            f->setValue(QString());
        }
        other->setFocus(Qt::MouseFocusReason);
        settle();
        EXPECT_EQ(f->displayedMessage().has_value(), k.showsRequired);
        EXPECT_EQ(f->messageText()->isVisibleTo(f), k.showsRequired);
        // A save attempt shows it in every case.
        EXPECT_FALSE(validateForm(&page));
        EXPECT_EQ(f->displayedMessage(), QStringLiteral("Required"));
        EXPECT_TRUE(f->messageText()->isVisibleTo(f));
    }
}

TEST_F(FormField, TurningHasFocusOffValidatesOnceTouched)
{
    QWidget page;
    MovraFormFieldConfig c = labelled("Kind");
    c.validator = MovraFormValidator::required();
    c.hasFocus = true;
    auto* f = frameAround(&page, QVariant(), c);
    f->setHasFocus(true);
    f->setHasFocus(false);
    EXPECT_FALSE(f->lastResult().has_value());
    f->markTouched();
    f->setHasFocus(true);
    EXPECT_FALSE(f->lastResult().has_value());
    f->setHasFocus(false);
    EXPECT_EQ(f->displayedMessage(), QStringLiteral("Required"));
}

TEST_F(FormField, FramedBoxesAndLabels)
{
    QWidget page;
    MovraFormFieldConfig noLabel;
    auto* control = frameAround(&page, QVariant(), noLabel);
    EXPECT_TRUE(control->hasLabel()); // a non-text control always gets the bordered box
    EXPECT_FALSE(control->labelText()->isVisibleTo(&page));
    EXPECT_GE(control->box()->minimumHeight(), 48);

    MovraTextFormFieldConfig text;
    text.label = QStringLiteral("Name");
    auto* textField = new MovraTextFormField(text, &page);
    EXPECT_FALSE(textField->hasLabel()); // the text field draws its own box
    EXPECT_EQ(textField->box()->minimumHeight(), 0);

    int pressed = 0;
    MovraFormFieldConfig withButton = labelled("Animal");
    withButton.buttonIcon = glyphs::edit;
    withButton.buttonOnPressed = [&pressed] { ++pressed; };
    auto* f = frameAround(&page, QVariant(), withButton);
    page.show();
    EXPECT_EQ(f->button()->focusPolicy(), Qt::TabFocus) << "the keyboard reaches the field's button";
    QTest::mouseClick(f->button(), Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
    f->setFieldEnabled(false);
    QTest::mouseClick(f->button(), Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(f->button()->focusPolicy(), Qt::NoFocus) << "a locked field offers nothing to press";
}

// Taking the focus thickens the border but moves nothing inside the box: the label and the
// control stay where they were, in line with the text fields beside them.
TEST_F(FormField, TheContentStaysPutWhenTheFieldTakesTheFocus)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* field = frameAround(&page, QVariant(), labelled("Salutation"));
    layout->addWidget(field);
    page.resize(400, 200);
    page.show();
    QApplication::processEvents();
    QWidget* control = field->findChild<QLineEdit*>();
    ASSERT_TRUE(control);
    const QPoint label = field->labelText()->mapTo(field, QPoint());
    const QPoint content = control->mapTo(field, QPoint());
    field->setHasFocus(true);
    QApplication::processEvents();
    EXPECT_EQ(field->labelText()->mapTo(field, QPoint()), label);
    EXPECT_EQ(control->mapTo(field, QPoint()), content);
}

TEST_F(FormField, PasswordFieldShowsItsStrengthMessages)
{
    struct Estimator : PasswordStrengthEstimator
    {
        std::optional<int> score(const QString& pw) const override { return pw.startsWith(u'S') ? 4 : 1; }
    };
    auto estimator = std::make_shared<Estimator>();
    const auto& l10n = L10n::current();
    MovraTextFormFieldConfig c;
    c.label = QStringLiteral("New password");
    c.obscure = true;
    c.validator = MovraFormValidator(
        {PasswordValidator::success(l10n.tenant_onboarding_dialog_password_validator_success_message(), estimator),
         PasswordValidator::warning(l10n.tenant_onboarding_dialog_password_validator_warning_message(), estimator),
         std::make_shared<LengthValidator>(8, l10n.tenant_onboarding_dialog_password_validator_error_message(),
                                           ValidationState::error)});
    QWidget page;
    auto* f = new MovraTextFormField(c, &page);
    const MovraColor& colors = movraOf(f).color;
    struct Case
    {
        const char* password;
        bool passes;
        QRgb color;
        const char* messageStart;
    };
    const Case cases[] = {
        {"short", false, colors.systemCritical.value(), "The password must contain"},
        {"weakpass", true, colors.systemCaution.value(), "Your password is not secure"},
        {"Strong-pass", true, colors.systemSuccess.value(), "Your password is secure."},
    };
    for (const Case& k : cases) {
        f->setTextValue(QString::fromLatin1(k.password));
        EXPECT_EQ(validateForm(&page), k.passes) << k.password;
        EXPECT_EQ(f->stateColor(), k.color) << k.password;
        EXPECT_TRUE(f->displayedMessage()->startsWith(QString::fromLatin1(k.messageStart))) << k.password;
        // The input draws its band in the same colour.
        EXPECT_EQ(f->textField()->stateColor(), k.color) << k.password;
    }
    EXPECT_EQ(f->textField()->lineEdit()->echoMode(), QLineEdit::Password);
}

} // namespace
