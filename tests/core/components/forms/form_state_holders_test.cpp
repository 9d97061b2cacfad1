/*
 * Checks the logic behind the address and login forms: when the state layout applies, how a chosen
 * country or state is found again among the listed entities, and what the password fields accept.
 * Most tests call cubits and free functions directly; the last one builds a real password field
 * and reads its line edit. The password rules get a fixed strength score, so their results depend
 * on the text and the score in the table and not on a real estimator. Tests that compare messages
 * or labels load the English texts first.
 */
#include "core/components/forms/address/address_form_cubit.h"
#include "core/components/forms/login_data/login_data_cubit.h"
#include "core/components/forms/login_data/login_data_password_field.h"
#include "core/design/text_fields/movra_text_field.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "kivo_localization/l10n.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace movra {
namespace {

// Gives the same score for whatever text it gets, so a test can pair a text with a score that a
// real estimator might not give it.
class FixedScore final : public PasswordStrengthEstimator
{
public:
    explicit FixedScore(int score) : m_score(score) {}
    std::optional<int> score(const QString&) const override { return m_score; }

private:
    int m_score;
};

TEST(AddressFormCubit, OnlyTheCountryChosenInTheFormSwitchesTheLayout)
{
    // The last value is hasStates, the one thing the rule passed to the cubit looks at.
    const LocalizedCountry usa{QStringLiteral("us"), QStringLiteral("USA"), true};
    const LocalizedCountry austria{QStringLiteral("at"), QStringLiteral("Austria"), false};
    const auto hasStates = [](const LocalizedCountry& c) { return c.hasStates; };

    AddressFormCubit cubit(usa, hasStates);
    EXPECT_TRUE(cubit.state().shouldDisplayCountryStateSelection);
    // The layout follows the latest choice in both directions, and no choice at all counts as a
    // country without states.
    cubit.updateCountry(austria);
    EXPECT_FALSE(cubit.state().shouldDisplayCountryStateSelection);
    cubit.updateCountry(usa);
    EXPECT_TRUE(cubit.state().shouldDisplayCountryStateSelection);
    cubit.updateCountry(std::nullopt);
    EXPECT_FALSE(cubit.state().shouldDisplayCountryStateSelection);

    // The first layout comes from the constructor's country, before an update is made.
    EXPECT_FALSE(AddressFormCubit(austria, hasStates).state().shouldDisplayCountryStateSelection);
}

TEST(LocalizedCountry, HasStatesOnlyWithANonEmptyStateList)
{
    // Three steps: a list that was not set, one that is set but empty, and one with a single
    // entry. The second shows that the presence of a list is not enough.
    CountryEntity country;
    EXPECT_FALSE(LocalizedCountry::from(country).hasStates);
    country.countryStateReferences = QList<CountryStateReference>{};
    EXPECT_FALSE(LocalizedCountry::from(country).hasStates);
    country.countryStateReferences = QList<CountryStateReference>{CountryStateReference(QStringLiteral("x"))};
    EXPECT_TRUE(LocalizedCountry::from(country).hasStates);
}

TEST(LocalizedCountry, AChoiceOfTheFormIsFoundAmongTheListedCountriesAndStates)
{
    CountryEntity austria;
    austria.reference = CountryReference(QStringLiteral("at"));
    CountryEntity usa;
    usa.reference = CountryReference(QStringLiteral("us"));
    const CountryStateReference texas(QStringLiteral("tx"));
    usa.countryStateReferences = QList<CountryStateReference>{CountryStateReference(QStringLiteral("ca")), texas};
    // The country searched for stands second and differs from the current one, so neither the
    // first entry nor the fallback would give "us" by accident.
    const QList<CountryEntity> countries{austria, usa};
    const auto idOf = [](const CountryEntity& country) { return country.reference.id().value(); };

    EXPECT_EQ(idOf(chosenCountry(LocalizedCountry::from(usa), countries, austria)), QStringLiteral("us"));
    // No choice, or one that names no listed country, keeps the current country.
    EXPECT_EQ(idOf(chosenCountry(std::nullopt, countries, austria)), QStringLiteral("at"));
    // "xx" matches no entry, so the third argument is returned. It is usa here and austria above,
    // which shows that the fallback is the current country and not a fixed place in the list.
    EXPECT_EQ(idOf(chosenCountry(LocalizedCountry{QStringLiteral("xx"), QString(), false}, countries, usa)),
              QStringLiteral("us"));

    // The state is looked up in the list of the country passed in. Texas is found for usa, where
    // it stands second, but not for austria, which has no states; there the result is empty and no
    // other state is put in its place.
    const std::optional<CountryStateReference> chosen = chosenCountryState(LocalizedCountryState::from(texas), usa);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->id().value(), QStringLiteral("tx"));
    EXPECT_FALSE(chosenCountryState(std::nullopt, usa).has_value());
    EXPECT_FALSE(chosenCountryState(LocalizedCountryState::from(texas), austria).has_value());

    EXPECT_EQ(localizedStates(usa).size(), 2);
    EXPECT_TRUE(localizedStates(austria).isEmpty());
}

TEST(LoginDataCubit, StartsEmptyAndChangesOnlyCompletionAndFailure)
{
    LoginDataCubit cubit;
    // The key is copied so that it can be compared after a state change: a form is tied to the
    // cubit through it, and a new key would break that tie.
    const FormKey key = cubit.state().formKey;
    EXPECT_FALSE(cubit.state().isComplete);
    EXPECT_FALSE(cubit.state().hasDataChanged);
    EXPECT_TRUE(cubit.state().password.isEmpty());
    // Completion is set to true first, so that the false after validate() proves a reset and not
    // just the starting value.
    cubit.emitIsComplete(true);
    EXPECT_TRUE(cubit.state().isComplete);
    EXPECT_EQ(cubit.state().formKey, key);
    EXPECT_FALSE(QCoro::waitFor(cubit.validate())) << "no form carries its key";
    EXPECT_FALSE(cubit.state().isComplete);
}

// What each role of the password field says for a text, given the strength score.
TEST(PasswordFieldValidator, RolesAndThresholds)
{
    // The expected messages below are the English texts, compared word for word.
    L10n::load(u"en");
    struct Case
    {
        // Shown by SCOPED_TRACE when a check fails, to tell which row it was.
        const char* name;
        PasswordFieldType type;
        QString text;
        QString repeated;
        // Matters for the main role alone. The repeat and old rows use 0, and some of them still
        // succeed.
        int score;
        ValidationState state;
        QString message;
    };
    const QString tooShort = QStringLiteral("The password must contain at least 8 characters.");
    const QString weak = QStringLiteral(
        "Your password is not secure, but meets the minimum requirements (contains at least 8 characters).");
    const QString secure = QStringLiteral("Your password is secure.");
    const QString repeat = QStringLiteral("Please repeat your password exactly.");
    // The rows sit on both sides of each limit. Seven characters are an error even with score 4,
    // so length is checked before strength. Eight characters with score 2 give a warning, and
    // score 3 is the first that gives success. A repeat is compared exactly, so an empty repeat of
    // an empty password passes.
    const std::vector<Case> cases = {
        {"7 characters, strong", PasswordFieldType::main, "Ab1!xY9", "", 4, ValidationState::error, tooShort},
        {"empty", PasswordFieldType::main, "", "", 4, ValidationState::error, tooShort},
        {"8 characters, weak", PasswordFieldType::main, "aaaaaaaa", "", 2, ValidationState::warning, weak},
        {"8 characters, score 0", PasswordFieldType::main, "aaaaaaaa", "", 0, ValidationState::warning, weak},
        {"strong, score 3", PasswordFieldType::main, "correct horse", "", 3, ValidationState::success, secure},
        {"strong, score 4", PasswordFieldType::main, "correct horse", "", 4, ValidationState::success, secure},
        {"repeat matches", PasswordFieldType::repeat, "secret12", "secret12", 0, ValidationState::success, ""},
        {"repeat differs", PasswordFieldType::repeat, "secret13", "secret12", 0, ValidationState::error, repeat},
        {"repeat of nothing, empty", PasswordFieldType::repeat, "", "", 0, ValidationState::success, ""},
        {"repeat of nothing, text", PasswordFieldType::repeat, "x", "", 0, ValidationState::error, repeat},
        {"old empty", PasswordFieldType::old, "", "", 0, ValidationState::error, "Please enter your current password."},
        {"old given", PasswordFieldType::old, "old", "", 0, ValidationState::success, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString repeated = c.repeated;
        // The password to repeat is passed as a function, so the validator can ask for it at each
        // check and does not keep an old text. The lambda owns its copy of the string.
        const MovraFormValidator validator = passwordFieldValidator(
            c.type, [repeated] { return repeated; }, std::make_shared<FixedScore>(c.score));
        const auto result = validator(QVariant(c.text));
        // The validator gives a result for success too, so an empty optional is a failure here. It
        // ends the test, as the lines below read the result.
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->state, c.state);
        // A missing message and an empty one count as the same, which is why the success rows can
        // expect "".
        EXPECT_EQ(result->message.value_or(QString()), c.message);
    }
}

TEST(LoginDataPasswordField, LabelByRoleAndTheEyeActionTogglesClearText)
{
    L10n::load(u"en");
    EXPECT_EQ(passwordFieldLabel(PasswordFieldType::main), QStringLiteral("Password"));
    EXPECT_EQ(passwordFieldLabel(PasswordFieldType::repeat), QStringLiteral("Repeat password"));
    EXPECT_EQ(passwordFieldLabel(PasswordFieldType::old), QStringLiteral("Current password"));

    QString changed;
    LoginDataPasswordField field(PasswordFieldType::repeat, QStringLiteral("secret12"), QStringLiteral("secret12"),
                                 [&](const QString& text) { changed = text; });
    QLineEdit* edit = field.field()->textField()->lineEdit();
    ASSERT_NE(edit, nullptr);
    // The field starts hidden, and two toggles must bring it back to hidden.
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    field.toggleClearText();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    field.toggleClearText();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);

    EXPECT_TRUE(field.field()->validate());
    // The typed text stays "secret12"; just the text it is compared with changes. The second
    // validate() must therefore read the new value without an edit in the field.
    field.setTextToRepeat(QStringLiteral("other"));
    EXPECT_FALSE(field.field()->validate());
}

} // namespace
} // namespace movra
