/*
 * Tests the form validators rule by rule, then MovraFormValidator, which combines several into one
 * answer. Most single-rule tests hand a table of inputs to expectCases, which turns each into a
 * QVariant and asks isValid; where state or message matters, the validator itself is called and
 * its whole FormValidationResult compared. Password scores, the current time and the comparison
 * value come from objects the test controls, so those results do not depend on the day of the run.
 * The combining tests use validators that fail or pass by construction and check which result
 * wins.
 */
#include "core/design/form_field/movra_form_field_option.h"
#include "core/design/validation/movra_form_validator.h"
#include "core/design/validation/validators.h"
#include "tests/core/design/forms/forms_test_support.h"

#include <QObject>
#include <QStringList>

#include <map>

using namespace movra;

namespace movra_forms_test {
// Q_ENUM_NS needs the meta-object that Q_NAMESPACE declares. Both stand in a .cpp file, so the moc
// output has to be included at its end; without that include the meta-object is declared but not
// defined.
Q_NAMESPACE
enum class Gender { unspecified, female, male };
// Registration makes the key names readable at run time, so code that holds just a QVariant can
// find out that a value is called "unspecified".
Q_ENUM_NS(Gender)
} // namespace movra_forms_test

namespace {

// Decodes as UTF-8, so an umlaut in a literal becomes one character and not two, which the length
// cases rely on.
QVariant text(const char* s)
{
    return QVariant(QString::fromUtf8(s));
}

struct Case
{
    const char* input; // nullptr: missing value
    bool valid;
};

// Keeps "missing" and "empty" apart: nullptr gives an invalid QVariant, "" gives a valid one that
// holds an empty string. Some rules are checked with both.
QVariant valueOf(const Case& c)
{
    return c.input ? text(c.input) : QVariant();
}

// The validator may be a temporary, as it lives until the call has ended. All cases share one
// source line, so the input is added to the failure message; EXPECT lets the remaining cases run
// after a failure.
void expectCases(const Validator& v, std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        EXPECT_EQ(v.isValid(valueOf(c)), c.valid) << (c.input ? c.input : "<missing>");
    }
}

// Answers from a table the test fills in, so the threshold tests do not depend on how a real
// estimator rates a password.
class FakeEstimator : public PasswordStrengthEstimator
{
public:
    std::map<QString, std::optional<int>> scores;
    std::optional<int> score(const QString& password) const override
    {
        // Tells two situations apart: a password not in the table scores 0, while one entered with
        // std::nullopt is handed on as "no score".
        auto it = scores.find(password);
        return it == scores.end() ? std::optional<int>(0) : it->second;
    }
};

// GoogleTest names the suite after the fixture class, so each of the two suites here has its own
// empty class on top of EnglishCatalogue. The expected messages are the English ones.
class Validators : public EnglishCatalogue
{
};

TEST_F(Validators, TextRulesAcceptAndRejectTheEdgeCases)
{
    // The hour may have one digit, the minutes need two: "7:05" passes, "12:5" does not. Missing
    // and empty pass, because demanding a value is the job of RequiredValidator.
    expectCases(TimeValidator({}, ValidationState::error), {{nullptr, true},
                                                            {"", true},
                                                            {"7:05", true},
                                                            {"07:05", true},
                                                            {"23:59", true},
                                                            {"0:00", true},
                                                            {"24:00", false},
                                                            {"12:60", false},
                                                            {"12:5", false},
                                                            {"12:05 ", false},
                                                            {"1205", false}});
    // Unlike the time rule this one rejects missing and empty input. Each of the four parts runs
    // from 0 to 255 without leading zeros, so "0" is fine but "01" is not.
    expectCases(IpValidator({}, ValidationState::error), {{nullptr, false},
                                                          {"", false},
                                                          {"192.168.0.1", true},
                                                          {"0.0.0.0", true},
                                                          {"255.255.255.255", true},
                                                          {"192.168.0.01", false},
                                                          {"256.1.1.1", false},
                                                          {"1.2.3.4.", false},
                                                          {"1.2.3", false},
                                                          {"1.2.3.4.5", false},
                                                          {"01.2.3.4", false},
                                                          {"1..2.3", false},
                                                          {" 1.2.3.4", false}});
    // Digits, slash, brackets and hyphen are accepted; a plus sign, a blank or a letter is not, so
    // an international number has to begin with 00.
    expectCases(DeprecatedPhoneValidator({}, ValidationState::error),
                {{nullptr, true}, {"", true}, {"0049/(30)-123", true}, {"+49 30", false}, {"12a", false}});
    // The limit is inclusive: seven characters fail, eight pass. The umlaut case has 8 characters
    // but 16 bytes in UTF-8, so it shows that characters are counted; four umlauts would pass if
    // bytes were. A missing value counts as too short.
    expectCases(LengthValidator(8, {}, ValidationState::error),
                {{nullptr, false}, {"", false}, {"1234567", false}, {"12345678", true}, {"äöüßäöüß", true}});
    // Whole numbers only, with blanks around them, a sign or a 0x prefix allowed. The last case
    // has twenty digits and exceeds even an unsigned 64-bit integer, so overflow has to count as
    // invalid and not wrap round.
    expectCases(NumberValidator({}, ValidationState::error), {{nullptr, true},
                                                              {"", true},
                                                              {"42", true},
                                                              {" -7 ", true},
                                                              {"+3", true},
                                                              {"0x1F", true},
                                                              {"1.5", false},
                                                              {"1e3", false},
                                                              {"abc", false},
                                                              {"-", false},
                                                              {"99999999999999999999", false}});
    // The barcode is printed: ten digits and nothing else (no sign, blank or hexadecimal form).
    expectCases(PrePrintedBarcodeValidator({}, ValidationState::error), {{nullptr, false},
                                                                         {"", false},
                                                                         {"0123456789", true},
                                                                         {"123456789", false},
                                                                         {"12345678901", false},
                                                                         {"123456789a", false},
                                                                         {" 123456789", false},
                                                                         {"+123456789", false},
                                                                         {"0x12345678", false}});
    // One side of the separator may be empty, as in ",5" and "12,", but not both. A point is
    // refused here because the separator passed in is a comma.
    expectCases(WeightValidator({}, ValidationState::error, QStringLiteral(",")), {{nullptr, true},
                                                                                   {"", true},
                                                                                   {"12", true},
                                                                                   {"12,5", true},
                                                                                   {",5", true},
                                                                                   {"12,", true},
                                                                                   {"12.5", false},
                                                                                   {"1,2,3", false},
                                                                                   {"kg", false},
                                                                                   {",", false}});
    // With the point as separator the verdicts on "12.5" and "12,5" swap, so the rule follows its
    // argument and not a fixed character.
    expectCases(WeightValidator({}, ValidationState::error, QStringLiteral(".")),
                {{"12.5", true}, {"12,5", false}, {"1a", false}});
}

// Every rule judges the whole text: "$" alone also matched before a final line break.
TEST_F(Validators, NoRuleAcceptsALineBreak)
{
    const DateTimeFormat german(u"dd.MM.yyyy");
    // Pairs each rule with a text it accepts. The shared base pointer lets rules of different
    // types stand in one table and go through the same loop.
    const struct
    {
        const char* name;
        std::shared_ptr<const Validator> validator;
        const char* valid;
    } rules[] = {
        {"ip", std::make_shared<IpValidator>(std::nullopt, ValidationState::error), "192.168.0.1"},
        {"time", std::make_shared<TimeValidator>(std::nullopt, ValidationState::error), "7:05"},
        {"barcode", std::make_shared<PrePrintedBarcodeValidator>(std::nullopt, ValidationState::error), "0123456789"},
        {"e-mail", std::make_shared<EmailValidator>(std::nullopt, ValidationState::error), "max@example.de"},
        {"phone", std::make_shared<DeprecatedPhoneValidator>(std::nullopt, ValidationState::error), "030/123456"},
        {"number", std::make_shared<NumberValidator>(std::nullopt, ValidationState::error), "42"},
        {"weight", std::make_shared<WeightValidator>(std::nullopt, ValidationState::error, QStringLiteral(",")),
         "12,5"},
        {"date", std::make_shared<DateValidator>(german, std::nullopt, ValidationState::error), "05.03.2024"},
    };
    for (const auto& rule : rules) {
        // The checks below share their lines across all the rules, so the trace is what names the
        // failing one.
        SCOPED_TRACE(rule.name);
        const QString valid = QString::fromUtf8(rule.valid);
        // Has to hold first: a rule that rejected its sample text anyway would pass the line break
        // checks without proving anything.
        EXPECT_TRUE(rule.validator->isValid(valid));
        // Each form of line break is tried after and before the text. The number rule is the
        // delicate one: it accepts the blanks in " -7 " and still has to refuse "42" followed by a
        // line break, so it cannot simply trim all white space.
        for (const char* breakText : {"\n", "\r\n", "\r"}) {
            const QString lineBreak = QString::fromLatin1(breakText);
            EXPECT_FALSE(rule.validator->isValid(valid + lineBreak)) << "after: " << breakText;
            EXPECT_FALSE(rule.validator->isValid(lineBreak + valid)) << "before: " << breakText;
        }
    }
}

TEST_F(Validators, EmailIsCheckedCaseInsensitively)
{
    // Letter case plays no part in either half of the address. The domain needs a dot, so
    // "john@localhost" fails, unless it is an IP address in square brackets. A dot may not end the
    // part before the @ nor be doubled in the domain.
    expectCases(EmailValidator({}, ValidationState::error),
                {{nullptr, true},
                 {"", true},
                 {"john.doe@example.com", true},
                 {"John.Doe@Example.COM", true},
                 {"\"john!doe\"@example.com", true},
                 {"\"john doe\"@example.com", false}, // the quoted form admits no blank
                 {"a@[192.168.0.1]", true},
                 {"john@localhost", false},
                 {"john.@example.com", false},
                 {"john@example..com", false},
                 {"@example.com", false},
                 {"john doe@example.com", false}});
}

TEST_F(Validators, RequiredRejectsBlankFalseEmptyAndUnspecifiedButNotZero)
{
    const RequiredValidator v;
    // Built without arguments, the rule brings its own message and the error state.
    EXPECT_EQ(v.message(), QStringLiteral("Required"));
    EXPECT_EQ(v.failState(), ValidationState::error);
    EXPECT_FALSE(v.isValid(QVariant()));
    // Text is judged without its surrounding blanks: spaces and tabs alone count as nothing
    // entered, " x " counts as x.
    EXPECT_FALSE(v.isValid(text("   \t ")));
    EXPECT_TRUE(v.isValid(text(" x ")));
    // For a bool, false is the unfilled state, as with a box that must be ticked.
    EXPECT_FALSE(v.isValid(false));
    EXPECT_TRUE(v.isValid(true));
    // Lists are judged by whether they hold anything. The three list types are separate QVariant
    // types, so each is checked by itself.
    EXPECT_FALSE(v.isValid(QVariantList()));
    EXPECT_TRUE(v.isValid(QVariantList{1}));
    EXPECT_FALSE(v.isValid(QStringList()));
    EXPECT_FALSE(v.isValid(QVariant::fromValue(MovraFormFieldOptions())));
    // The enumerator unspecified has the value 0, yet the plain numbers 0 and 0.0 below are
    // accepted. The rule therefore cannot go by the numeric value alone; a change that treats
    // every zero as blank, or none, breaks one of the two.
    EXPECT_FALSE(v.isValid(QVariant::fromValue(movra_forms_test::Gender::unspecified)));
    EXPECT_TRUE(v.isValid(QVariant::fromValue(movra_forms_test::Gender::female)));
    EXPECT_TRUE(v.isValid(0));
    EXPECT_TRUE(v.isValid(0.0));
    EXPECT_EQ(RequiredValidator(QStringLiteral("Please enter your current password.")).message(),
              QStringLiteral("Please enter your current password."));
}

TEST_F(Validators, DateIsReadStrictlyInTheFieldsFormat)
{
    const DateValidator v(DateTimeFormat(u"dd.MM.yyyy"), QStringLiteral("m"), ValidationState::error);
    // Strict reading takes the calendar into account: 29 February passes for the leap year 2024
    // and fails for 2023. Text after the date or a missing year fails too, while missing and empty
    // input pass.
    expectCases(v, {{nullptr, true},
                    {"", true},
                    {"01.02.2024", true},
                    {"29.02.2024", true},
                    {"29.02.2023", false},
                    {"31.02.2024", false},
                    {"01.02.2024x", false},
                    {"01.13.2024", false},
                    {"1.2", false},
                    {"heute", false}});
    // The message shows a sample date written in the field's own pattern, so 7 March 2024 appears
    // as 07.03.2024.
    EXPECT_EQ(DateValidator::defaultMessage(DateTimeFormat(u"dd.MM.yyyy"), QDate(2024, 3, 7)),
              QStringLiteral("Please enter in the format \"07.03.2024\"."));
}

// A text in the right format whose day does not exist is told so; asking for the format it
// already has would leave the user puzzled.
TEST_F(Validators, ADayThatDoesNotExistIsNotAFormatFault)
{
    // Hides the outer Case inside this test; here the pattern varies and the expected message is
    // what tells the two kinds of fault apart.
    struct Case
    {
        const char16_t* pattern;
        const char* text;
        const char* message;
    };
    // What counts is the shape of the text. "31.02.2024" has three numbers with the right
    // separators, so the day is at fault; "31.02." lacks the year and "31-02-2024" has the wrong
    // separators, so the format is. The yMd pattern puts the month first: "2/30/2024" is 30
    // February.
    const Case cases[] = {
        {u"dd.MM.yyyy", "31.02.2024", "no such day"}, {u"dd.MM.yyyy", "29.02.2023", "no such day"},
        {u"dd.MM.yyyy", "01.13.2024", "no such day"}, {u"dd.MM.yyyy", "00.00.0000", "no such day"},
        {u"dd.MM.yyyy", "31.02.", "format"},          {u"dd.MM.yyyy", "31.02.2024x", "format"},
        {u"dd.MM.yyyy", "31-02-2024", "format"},      {u"dd.MM.yyyy", "heute", "format"},
        {u"yMd", "2/30/2024", "no such day"},         {u"yMd", "2/30", "format"},
        {u"d-M-y", "31-4-2024", "no such day"},
    };
    for (const Case& c : cases) {
        // The fourth argument is the message for a day that does not exist, the second the one for
        // a wrong format.
        const DateValidator v(DateTimeFormat(c.pattern), QStringLiteral("format"), ValidationState::error,
                              QStringLiteral("no such day"));
        // Compares the whole result: both faults are errors and differ in the message alone.
        EXPECT_EQ(v(text(c.text)), (FormValidationResult{ValidationState::error, QString::fromLatin1(c.message)}))
            << c.text;
    }
    // Without a message of its own the format message stands for both.
    const DateValidator plain(DateTimeFormat(u"dd.MM.yyyy"), QStringLiteral("format"), ValidationState::error);
    EXPECT_EQ(plain(text("31.02.2024")).message, QStringLiteral("format"));
    EXPECT_EQ(DateValidator::defaultImpossibleDateMessage(),
              QStringLiteral("This date does not exist. Please enter a valid date."));
}

TEST_F(Validators, PastDateAcceptsTodayAndTextThatIsNoDate)
{
    // Noon local time on 15 May 2024.
    auto clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 15), QTime(12, 0)).toUTC());
    // Rejects just those texts that can be read as a day after the clock's today; whatever cannot
    // be read passes, so a wrong format is not reported as a date in the future.
    const PastDateValidator v(DateTimeFormat(u"dd.MM.yyyy"), clock, QStringLiteral("future"), ValidationState::error);
    // "32.05.2024" becomes 1 June, which lies after 15 May and is refused. A year of five digits
    // is still a date and so lies in the future, whereas the nine-digit parts give no date and
    // pass.
    expectCases(v, {{nullptr, true},
                    {"", true},
                    {"15.05.2024", true},
                    {"14.05.2024", true},
                    {"16.05.2024", false},
                    {"01.01.2030", false},
                    {"no date", true},
                    // Lenient: the 32nd of May rolls over into June, trailing text is ignored.
                    {"32.05.2024", false},
                    {"15.05.2024 whatever", true},
                    // Beyond the calendar: no date, left to the format check.
                    {"999999999.999999999.999999999", true},
                    {"31.12.99999", false},
                    {"00.00.0000", true}});
    // February 2024 has 29 days, so the 31st runs two days over and becomes 2 March. DateValidator
    // refuses the same text, which is why the two ways of reading must stay separate.
    EXPECT_EQ(parseDateLeniently(DateTimeFormat(u"dd.MM.yyyy"), u"31.02.2024"), QDate(2024, 3, 2));
    EXPECT_EQ(parseDateLeniently(DateTimeFormat(u"yMd"), u"5/15/2024"), QDate(2024, 5, 15));
}

TEST_F(Validators, PasswordStrengthThresholds)
{
    auto estimator = std::make_shared<FakeEstimator>();
    // The scores 2 and 3 lie on either side of the threshold; "unrated" stands for a password the
    // estimator gives no score.
    estimator->scores = {{"weak", 2}, {"good", 3}, {"best", 4}, {"unrated", std::nullopt}};
    const auto warning = PasswordValidator::warning(QStringLiteral("w"), estimator);
    const auto success = PasswordValidator::success(QStringLiteral("s"), estimator);
    // Missing, empty and unrated passwords are treated as weak, so the absence of a score does not
    // pass as strength.
    EXPECT_FALSE(warning->isValid(QVariant()));
    EXPECT_FALSE(warning->isValid(text("")));
    EXPECT_FALSE(warning->isValid(text("weak")));
    EXPECT_FALSE(warning->isValid(text("unrated")));
    EXPECT_TRUE(warning->isValid(text("good")));
    EXPECT_TRUE(warning->isValid(text("best")));
    EXPECT_EQ((*warning)(text("weak")), (FormValidationResult{ValidationState::warning, QStringLiteral("w")}));
    // The success validator never passes, so it always reports its message as a success.
    EXPECT_EQ((*success)(text("best")), (FormValidationResult{ValidationState::success, QStringLiteral("s")}));
}

TEST_F(Validators, ZxcvbnScoresAreBucketedByGuesses)
{
    // Bits are turned into guesses as a power of two: 9.9 bits are about 955 guesses and stay
    // below 1000, 10 bits are 1024 and reach the next score. 26 bits are about 67 million, 30 bits
    // about 1.07 billion, 40 bits about 1.1 trillion.
    EXPECT_EQ(ZxcvbnPasswordStrengthEstimator::scoreForEntropyBits(0), 0);
    EXPECT_EQ(ZxcvbnPasswordStrengthEstimator::scoreForEntropyBits(9.9), 0); // < 10^3 guesses
    EXPECT_EQ(ZxcvbnPasswordStrengthEstimator::scoreForEntropyBits(10.0), 1);
    EXPECT_EQ(ZxcvbnPasswordStrengthEstimator::scoreForEntropyBits(26.0), 2); // < 10^8
    EXPECT_EQ(ZxcvbnPasswordStrengthEstimator::scoreForEntropyBits(30.0), 3); // < 10^10
    EXPECT_EQ(ZxcvbnPasswordStrengthEstimator::scoreForEntropyBits(40.0), 4);
    const ZxcvbnPasswordStrengthEstimator real;
    // An empty optional compares as less than any number and would pass this check, so value_or(9)
    // turns a missing score into a failure.
    EXPECT_LE(real.score(QStringLiteral("password")).value_or(9), 1);
    EXPECT_EQ(real.score(QStringLiteral("c0rrect-h0rse-Battery-staple!91")), 4);
    // QStringLiteral keeps the embedded NUL, at which a C string would end. The text must get no
    // score rather than that of its first two characters.
    EXPECT_EQ(real.score(QStringLiteral("ab\u0000cdefghijkl")), std::nullopt);
}

TEST_F(Validators, EqualsComparesWithTheValueAtValidationTime)
{
    QString first = QStringLiteral("secret-1");
    // The lambda captures by reference and is asked at each check, so changing first below changes
    // the verdict without a new validator. The variable has to outlive the validator.
    const EqualsValidator v([&first] { return QVariant(first); }, QStringLiteral("repeat"), ValidationState::error);
    EXPECT_TRUE(v.isValid(text("secret-1")));
    first = QStringLiteral("secret-2");
    EXPECT_FALSE(v.isValid(text("secret-1")));
    EXPECT_FALSE(v.isValid(QVariant()));
}

TEST_F(Validators, RecoveryCodeIsTheCodeOfTheMoment)
{
    const QByteArray key = QByteArrayLiteral("configured-key");
    // A quarter past the hour leaves room for both steps below: 30 minutes later is 10:45, still
    // the same hour, and 60 minutes later is 11:15, the next one.
    QDateTime now = QDateTime(QDate(2026, 1, 2), QTime(10, 15), Qt::UTC);
    const auto code = recoveryAccessCode(key, now);
    ASSERT_TRUE(code.has_value());
    // The code is a number from 0 to 99999999, so it has at most eight digits and may need leading
    // zeros when shown at full width.
    EXPECT_GE(*code, 0);
    EXPECT_LT(*code, 100000000);
    EXPECT_EQ(recoveryAccessCode(key, now.addSecs(30 * 60)), code); // same hour
    EXPECT_NE(recoveryAccessCode(key, now.addSecs(60 * 60)), code);
    // The key goes into the code as well as the hour: the same moment with another key must give
    // another code.
    EXPECT_NE(recoveryAccessCode(QByteArrayLiteral("other"), now), code);
    EXPECT_EQ(recoveryAccessCode(QByteArray(), now), std::nullopt);
}

// ---------------------------------------------------------------------------------------------

class FormValidatorCombining : public EnglishCatalogue
{
};

// Fails for any value, so a combining test decides state and message itself and can recognise by
// the message which validator answered.
ValidatorPtr failing(ValidationState state, const char* message)
{
    struct Failing : Validator
    {
        using Validator::Validator;
        bool isValid(const QVariant&) const override { return false; }
    };
    return std::make_shared<Failing>(QString::fromUtf8(message), state);
}

// A minimum length of 0 cannot be missed. Should it fail after all, the message "never" shows up
// in the result.
ValidatorPtr passing()
{
    return std::make_shared<LengthValidator>(0, QStringLiteral("never"), ValidationState::error);
}

TEST_F(FormValidatorCombining, AnswersTheFirstResultOfTheHighestSeverity)
{
    // No validators means no verdict at all, which differs from validators that all pass: those
    // give success without a message.
    EXPECT_EQ(MovraFormValidator()(text("x")), std::nullopt);
    EXPECT_EQ(MovraFormValidator({passing(), passing()})(text("x")),
              (FormValidationResult{ValidationState::success, std::nullopt}));
    // The error wins although the warning stands before it, and among equal errors the earlier one
    // wins: e1, not e2.
    EXPECT_EQ(MovraFormValidator({failing(ValidationState::warning, "w1"), failing(ValidationState::error, "e1"),
                                  failing(ValidationState::error, "e2")})(text("x")),
              (FormValidationResult{ValidationState::error, QStringLiteral("e1")}));
    EXPECT_EQ(MovraFormValidator({passing(), failing(ValidationState::warning, "w1"),
                                  failing(ValidationState::warning, "w2")})(text("x")),
              (FormValidationResult{ValidationState::warning, QStringLiteral("w1")}));
}

TEST_F(FormValidatorCombining, OptionListsUseOnlyTheOptionsValidators)
{
    // This validator fails on everything it is asked about, so any result other than its error
    // shows that it was not consulted for the option list.
    const MovraFormValidator fieldOwn({failing(ValidationState::error, "field")});
    MovraFormFieldOptions bare{{QStringLiteral("a"), {}, true, {}, {}}, {QStringLiteral("b"), {}, false, {}, {}}};
    // Neither option has validators, so there is no verdict, just as for an empty
    // MovraFormValidator.
    EXPECT_EQ(fieldOwn(QVariant::fromValue(bare)), std::nullopt);

    MovraFormFieldOptions checked = bare;
    checked[0].validators = {passing()};
    // Option b has the value false, which the required rule counts as blank, so its message
    // becomes the answer for the whole list.
    checked[1].validators = {std::make_shared<RequiredValidator>(QStringLiteral("accept the terms"))};
    EXPECT_EQ(fieldOwn(QVariant::fromValue(checked)),
              (FormValidationResult{ValidationState::error, QStringLiteral("accept the terms")}));
    checked[1].value = true;
    // The QVariant has to be built anew, since the earlier one held a copy of the list with the
    // old value.
    EXPECT_EQ(fieldOwn(QVariant::fromValue(checked))->state, ValidationState::success);
}

TEST_F(FormValidatorCombining, NewPasswordFieldOutcomes)
{
    auto estimator = std::make_shared<FakeEstimator>();
    // "short" has the top score but just five letters, so only its length can fail it. The others
    // have at least eight letters and differ by score alone.
    estimator->scores = {{"short", 4}, {"weakweak", 1}, {"strongpw", 3}, {"strongest", 4}};
    // The order here does not decide the outcome, as the three have different states. The success
    // validator fails every time, so its message is what remains once the warning and the length
    // rule are content.
    const MovraFormValidator field(
        {PasswordValidator::success(L10n::current().tenant_onboarding_dialog_password_validator_success_message(),
                                    estimator),
         PasswordValidator::warning(L10n::current().tenant_onboarding_dialog_password_validator_warning_message(),
                                    estimator),
         std::make_shared<LengthValidator>(
             8, L10n::current().tenant_onboarding_dialog_password_validator_error_message(), ValidationState::error)});
    const auto shortPw = field(text("short"));
    EXPECT_EQ(shortPw->state, ValidationState::error);
    EXPECT_EQ(shortPw->message, QStringLiteral("The password must contain at least 8 characters."));
    // Eight letters satisfy the length rule, but a score of 1 is below 3: the warning fails and
    // outranks the success message.
    const auto weak = field(text("weakweak"));
    EXPECT_EQ(weak->state, ValidationState::warning);
    EXPECT_TRUE(weak->message->startsWith(QStringLiteral("Your password is not secure")));
    for (const char* strong : {"strongpw", "strongest"}) {
        EXPECT_EQ(field(text(strong)),
                  (FormValidationResult{ValidationState::success, QStringLiteral("Your password is secure.")}));
    }
}

TEST_F(FormValidatorCombining, BuildersPutTheirOwnValidatorFirst)
{
    // Fails every time, so its message comes through exactly when the builder's own validator has
    // passed.
    const auto further = failing(ValidationState::error, "further");
    EXPECT_TRUE(MovraFormValidator::required().hasRequired());
    EXPECT_FALSE(MovraFormValidator::mail(QStringLiteral("m")).hasRequired());
    const auto date = MovraFormValidator::date(DateTimeFormat(u"dd.MM.yyyy"), QStringLiteral("format"), {further});
    ASSERT_EQ(date.validators().size(), 2);
    // The position matters and not just the presence: both validators report errors, and among
    // equal states the first one wins.
    EXPECT_NE(dynamic_cast<const DateValidator*>(date.validators()[0].get()), nullptr);
    // The builder was given a format message only, so the text for a day that does not exist is
    // the default one.
    EXPECT_EQ(date(text("31.02.2024"))->message,
              QStringLiteral("This date does not exist. Please enter a valid date."));
    EXPECT_EQ(date(text("31.02"))->message, QStringLiteral("format"));
    EXPECT_EQ(date(text("01.02.2024"))->message, QStringLiteral("further"));
    EXPECT_EQ(MovraFormValidator::weight(QStringLiteral("w"), {further}).validators().size(), 2);
    EXPECT_EQ(MovraFormValidator::deprecatedPhone(QStringLiteral("p"))(text("12a"))->message, QStringLiteral("p"));
    EXPECT_EQ((FormValidationResult{ValidationState::error, QStringLiteral("Required")}).toString(),
              QStringLiteral("FormValidationResult{state: ValidationState.error, message: Required}"));
    // A default result is a success, and a message that is absent is printed as null rather than
    // as empty text.
    EXPECT_EQ((FormValidationResult{}).toString(),
              QStringLiteral("FormValidationResult{state: ValidationState.success, message: null}"));
}

} // namespace

#include "validators_test.moc"
