/*
 * Holds the single checks that form fields are built from. An isValid here judges the value by its
 * meta type or as text and says only yes or no; the severity and the usual message come from the
 * base class. Several text checks let a missing or empty value pass, so that a field can be
 * optional and RequiredValidator alone decides whether it must be filled. The date code splits the
 * format's pattern into tokens and reads a text along them in two ways: strictly, to choose
 * between two failure messages, and leniently, to compare a date with the clock.
 */
#include "core/design/validation/validators.h"

#include "core/common/logging/log.h"
#include "core/design/form_field/movra_form_field_option.h"

#include "kivo_localization/l10n.h"

#include <QLocale>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QSequentialIterable>

#include <cctype>

namespace movra {

namespace {

const QString kLogName = QStringLiteral("Validator");

// Looks the value's number up in the meta object that declares the enumeration, so it needs a type
// known to Qt's meta-object system. None for other types and for a number that no enumerator has.
std::optional<QString> enumerationName(const QVariant& value)
{
    const QMetaType type = value.metaType();
    if (!(type.flags() & QMetaType::IsEnumeration)) {
        return std::nullopt;
    }
    const QMetaObject* meta = type.metaObject();
    if (meta == nullptr) {
        return std::nullopt;
    }
    QByteArray name = type.name();
    // The meta object lists enumerations by their bare name: "movra::Kind" has to become "Kind"
    // before the lookup.
    const qsizetype colon = name.lastIndexOf("::");
    if (colon >= 0) {
        name = name.mid(colon + 2);
    }
    const int index = meta->indexOfEnumerator(name.constData());
    if (index < 0) {
        return std::nullopt;
    }
    bool ok = false;
    const int raw = value.toInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    const char* key = meta->enumerator(index).valueToKey(raw);
    return key ? std::optional<QString>(QString::fromLatin1(key)) : std::nullopt;
}

// The whole text, to its very end: "$" alone also matches before a final line break, which
// let "192.168.0.1\n" through.
bool matchesWhole(const QRegularExpression& re, const QString& text)
{
    const QRegularExpressionMatch match = re.match(text);
    return match.hasMatch() && match.capturedStart() == 0 && match.capturedLength() == text.size();
}

// A pattern's parts: a run of one field letter, or a literal.
struct PatternToken
{
    // Null for a literal, whose text is then in `literal` while `count` stays 0.
    QChar field;
    int count = 0;
    QString literal;
};

// Goes through the pattern once: a run of one letter is a field, a quoted stretch is one literal,
// any other character is a literal of its own. "dd.MM.yyyy" gives d with count 2, ".", M with
// count 2, ".", y with count 4.
std::vector<PatternToken> tokenize(const QString& pattern)
{
    std::vector<PatternToken> tokens;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            qsizetype j = i + 1;
            QString lit;
            while (j < pattern.size()) {
                if (pattern.at(j) == u'\'') {
                    // Within quotes, a doubled quote stands for one quote character and does not
                    // end the stretch.
                    if (j + 1 < pattern.size() && pattern.at(j + 1) == u'\'') {
                        lit += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                lit += pattern.at(j++);
            }
            // Two quotes with nothing between them leave j at i + 1 and mean a quote character. A
            // stretch that is not closed runs to the end of the pattern, and the next i then lies
            // past it and ends the loop.
            tokens.push_back({QChar(), 0, j == i + 1 ? QStringLiteral("'") : lit});
            i = j + 1;
        } else if (c.isLetter()) {
            qsizetype j = i;
            while (j < pattern.size() && pattern.at(j) == c) {
                ++j;
            }
            tokens.push_back({c, int(j - i), {}});
            i = j;
        } else {
            tokens.push_back({QChar(), 0, QString(c)});
            ++i;
        }
    }
    return tokens;
}

bool isNumericField(QChar c)
{
    return c == u'y' || c == u'M' || c == u'd' || c == u'H' || c == u'm' || c == u's';
}

} // namespace

// ---------------------------------------------------------------------------------------------

RequiredValidator::RequiredValidator(std::optional<QString> message)
    : Validator(message ? std::move(message)
                        : std::optional<QString>(L10n::current().common_field_validation_error_message()),
                ValidationState::error)
{
}

// What counts as filled in depends on the type: a bool must be true, a text needs more than white
// space, a list needs an entry. A present value of a type without a rule here passes, so the
// number 0 counts as filled in.
bool RequiredValidator::isValid(const QVariant& value) const
{
    if (!value.isValid()) {
        return false;
    }
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<bool>()) {
        return value.toBool();
    }
    if (type == QMetaType::fromType<QString>()) {
        return !value.toString().trimmed().isEmpty();
    }
    if (type == QMetaType::fromType<MovraFormFieldOptions>()) {
        return !value.value<MovraFormFieldOptions>().isEmpty();
    }
    if (type == QMetaType::fromType<QStringList>()) {
        return !value.toStringList().isEmpty();
    }
    if (type == QMetaType::fromType<QVariantList>()) {
        return !value.toList().isEmpty();
    }
    // A number without an enumerator has no name and falls through to the checks below.
    if (const auto name = enumerationName(value)) {
        return *name != QLatin1String("unspecified");
    }
    if (value.canView<QSequentialIterable>()) {
        return value.value<QSequentialIterable>().size() > 0;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

DateValidator::DateValidator(DateTimeFormat format, std::optional<QString> message, ValidationState failState,
                             std::optional<QString> impossibleDateMessage)
    : Validator(std::move(message), failState)
    , m_format(std::move(format))
    , m_impossibleDateMessage(std::move(impossibleDateMessage))
{
}

bool DateValidator::isValid(const QVariant& value) const
{
    const auto text = validatorText(value);
    if (!text || text->isEmpty()) {
        // An empty field is not a wrong date.
        return true;
    }
    if (m_format.parseFields(*text)) {
        return true;
    }
    logDebug(QStringLiteral("\"%1\" is not a date in the format %2").arg(*text, m_format.pattern()), kLogName);
    return false;
}

std::optional<QString> DateValidator::failureMessage(const QVariant& value) const
{
    const auto text = validatorText(value);
    // This is asked after isValid has said no, so a text that still has the shape of the format is
    // taken to name a day that does not exist: 31.02.2024 under dd.MM.yyyy, as against "31-02".
    if (m_impossibleDateMessage && text && isWrittenInDateFormat(m_format, *text)) {
        return m_impossibleDateMessage;
    }
    return message();
}

QString DateValidator::defaultMessage(const DateTimeFormat& format, const QDate& today)
{
    return L10n::current().common_date_field_error_message(format.format(today));
}

QString DateValidator::defaultImpossibleDateMessage()
{
    return L10n::current().common_date_field_impossible_date_error_message();
}

// Walks tokens and text side by side, with pos at the first character not yet read. Under
// dd.MM.yyyy "31.02.2024" is read to its end and gives true; "31.02" has nothing left for the
// second "." and gives false.
bool isWrittenInDateFormat(const DateTimeFormat& format, QStringView text)
{
    // Read as DateTimeFormat::parseFields reads, without checking that the day exists.
    constexpr qsizetype maxDigits = 9;
    const std::vector<PatternToken> tokens = tokenize(format.pattern());
    qsizetype pos = 0;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const PatternToken& token = tokens[t];
        if (token.field.isNull()) {
            if (!text.mid(pos).startsWith(token.literal)) {
                return false;
            }
            pos += token.literal.size();
            continue;
        }
        // Only digits can be checked here, so a pattern with any other kind of field gives false
        // for every text.
        if (!isNumericField(token.field)) {
            return false;
        }
        // A run with another field right behind it has no separator to stop at and takes exactly
        // its width: in ddMMyyyy the first two digits are the day. Other runs take all the digits
        // that follow, so "1.2.2024" also fits dd.MM.yyyy.
        const bool fixed = t + 1 < tokens.size() && !tokens[t + 1].field.isNull();
        qsizetype end = pos;
        // isDigit also accepts the digits of other scripts; the test against 128 leaves 0 to 9.
        while (end < text.size() && text.at(end).unicode() < 128 && text.at(end).isDigit() &&
               (!fixed || end - pos < token.count)) {
            ++end;
        }
        if (end == pos || end - pos > maxDigits || (fixed && end - pos != token.count)) {
            return false;
        }
        pos = end;
    }
    // Characters left over after the last token make the text a misfit.
    return pos == text.size();
}

// Unlike isWrittenInDateFormat, this ignores what follows the last token and accepts days that do
// not exist: 31.02.2024 becomes 1 February plus 30 days, 2 March 2024. Parts the pattern lacks
// keep their defaults, so MM.yyyy gives the first of the month; hours, minutes and seconds are
// read and dropped.
std::optional<QDate> parseDateLeniently(const DateTimeFormat& format, QStringView text)
{
    const std::vector<PatternToken> tokens = tokenize(format.pattern());
    int year = 1970, month = 1, day = 1;
    qsizetype pos = 0;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const PatternToken& token = tokens[t];
        if (token.field.isNull() || !isNumericField(token.field)) {
            // A field that is not numeric becomes an empty literal, which matches anywhere and
            // takes no characters.
            const QString lit = token.field.isNull() ? token.literal : QString();
            if (!text.mid(pos).startsWith(lit)) {
                return std::nullopt;
            }
            pos += lit.size();
            continue;
        }
        // A field directly followed by another numeric field takes exactly its width.
        const bool fixed = t + 1 < tokens.size() && !tokens[t + 1].field.isNull() &&
                           isNumericField(tokens[t + 1].field);
        qsizetype end = pos;
        // The limit of nine digits keeps the number within an int; further digits are left for the
        // next token.
        while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 128 &&
               (!fixed || end - pos < token.count) && end - pos < 9) {
            ++end;
        }
        if (end == pos) {
            return std::nullopt;
        }
        const int number = text.mid(pos, end - pos).toInt();
        pos = end;
        if (token.field == u'y') {
            year = number;
        } else if (token.field == u'M') {
            month = number;
        } else if (token.field == u'd') {
            day = number;
        }
    }
    // Only digits are read, so this catches the year 0, which QDate does not have.
    if (year < 1) {
        return std::nullopt;
    }
    // Out-of-range months and days roll over into the following ones.
    return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
}

// A null clock is replaced by the system clock, so isValid can use m_clock without a check.
PastDateValidator::PastDateValidator(DateTimeFormat format, std::shared_ptr<const Clock> clock,
                                     std::optional<QString> message, ValidationState failState)
    : Validator(std::move(message), failState)
    , m_format(std::move(format))
    , m_clock(clock ? std::move(clock) : std::make_shared<const SystemClock>())
{
}

bool PastDateValidator::isValid(const QVariant& value) const
{
    const auto text = validatorText(value);
    if (!text || text->isEmpty()) {
        return true;
    }
    const auto date = parseDateLeniently(m_format, *text);
    if (!date || !date->isValid()) {
        logDebug(QStringLiteral("\"%1\" is not a date in the format %2").arg(*text, m_format.pattern()), kLogName);
        // A text that cannot be read as a date passes: only the position in time is judged here,
        // not the spelling.
        return true;
    }
    // Compared with the start of that day in local time, so today's date passes at any moment
    // after midnight and tomorrow's fails.
    return m_clock->now() > QDateTime(*date, QTime(0, 0));
}

// ---------------------------------------------------------------------------------------------

bool TimeValidator::isValid(const QVariant& value) const
{
    // The hour may have one digit, the minutes need two: "7:05" and "23:59" pass, "7:5" and
    // "24:00" fail.
    static const QRegularExpression re(QStringLiteral("^([01]?[0-9]|2[0-3]):[0-5][0-9]$"));
    const auto text = validatorText(value);
    return !text || text->isEmpty() || matchesWhole(re, *text);
}

bool EmailValidator::isValid(const QVariant& value) const
{
    static constexpr char kPattern[] =
        R"RE(^(?:[a-z0-9!#$%&'\*+/=?^_`{\|}~-]+(?:\.[a-z0-9!#$%&\'\*+/=?^_`{\|}~-]+)*|"(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*")@(?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?|\[(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?|[a-z0-9-]*[a-z0-9]:(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21-\x5a\x53-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])+)\])$)RE";
    // sizeof counts the closing NUL, hence the 1 taken off. An edit that changes the pattern's
    // length does not compile until this number is changed with it.
    static_assert(sizeof(kPattern) - 1 == 433, "the address pattern is 433 characters");
    static const QRegularExpression re(QString::fromLatin1(kPattern));
    const auto text = validatorText(value);
    // Outside quoted parts the pattern lists small letters only, so the text is lowered first and
    // capitals do no harm.
    return !text || text->isEmpty() || matchesWhole(re, text->toLower());
}

bool DeprecatedPhoneValidator::isValid(const QVariant& value) const
{
    // Digits, slashes, hyphens and parentheses in any order; a blank or a leading "+" fails.
    static const QRegularExpression re(QStringLiteral("^[0-9/\\-()]+$"));
    const auto text = validatorText(value);
    return !text || text->isEmpty() || matchesWhole(re, *text);
}

bool IpValidator::isValid(const QVariant& value) const
{
    // Each of the four groups is 0 to 255 without leading zeros. The dot looks optional, but the
    // word boundary after it forces one between groups, as there is no boundary between two
    // digits: "1234" fails, and so does "1.2.3.4." with its final dot.
    static const QRegularExpression re(QStringLiteral("^((25[0-5]|(2[0-4]|1\\d|[1-9]|)\\d)\\.?\\b){4}$"));
    const auto text = validatorText(value);
    // Here a missing or empty value fails, so an optional field cannot use this check as it
    // stands.
    return text && !text->isEmpty() && matchesWhole(re, *text);
}

bool LengthValidator::isValid(const QVariant& value) const
{
    // A missing value has length 0. The size counts UTF-16 units, so a character outside the basic
    // plane, such as an emoji, counts as 2.
    return validatorText(value).value_or(QString()).size() >= m_minLength;
}

// ---------------------------------------------------------------------------------------------

std::optional<qint64> parseWholeNumber(QStringView text)
{
    // Blanks around the number are forgiven; a line break is not.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && (text[first] == u' ' || text[first] == u'\t')) {
        ++first;
    }
    while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\t')) {
        --last;
    }
    QStringView t = text.mid(first, last - first);
    bool negative = false;
    // One sign is taken off here, ahead of an optional 0x: "-0x1F" is read as 1F in base 16 and
    // gives -31.
    if (!t.isEmpty() && (t.front() == u'+' || t.front() == u'-')) {
        negative = t.front() == u'-';
        t = t.mid(1);
    }
    int base = 10;
    // A bare "0x" is too short for this branch, stays decimal and fails on its x.
    if (t.size() > 2 && t.front() == u'0' && (t.at(1) == u'x' || t.at(1) == u'X')) {
        base = 16;
        t = t.mid(2);
    }
    if (t.isEmpty()) {
        return std::nullopt;
    }
    // toLongLong would take a sign of its own, so "--5" would get through; checking each character
    // first also keeps the magnitude from being negative.
    for (QChar c : t) {
        const bool digit = c.unicode() < 128 && (base == 16 ? std::isxdigit(c.unicode()) : std::isdigit(c.unicode()));
        if (!digit) {
            return std::nullopt;
        }
    }
    bool ok = false;
    // A number too large for a qint64 gives none. The magnitude is at most the largest qint64, so
    // negating it cannot overflow.
    const qint64 magnitude = t.toLongLong(&ok, base);
    if (!ok) {
        return std::nullopt;
    }
    return negative ? -magnitude : magnitude;
}

bool NumberValidator::isValid(const QVariant& value) const
{
    const auto text = validatorText(value);
    // Only a truly empty text passes unread; blanks alone reach parseWholeNumber and fail.
    return !text || text->isEmpty() || parseWholeNumber(*text).has_value();
}

// The separator is taken from the default locale once, at construction: a later change of locale
// does not reach an existing validator.
WeightValidator::WeightValidator(std::optional<QString> message, ValidationState failState)
    : WeightValidator(std::move(message), failState, QLocale().decimalPoint())
{
}

// One arg call fills both places of the separator. It is escaped because a bare "." would match
// any character. With "," the texts "3", "3,", ",5" and "-3,25" pass, while "," and "3.25" fail.
WeightValidator::WeightValidator(std::optional<QString> message, ValidationState failState, QString decimalSeparator)
    : Validator(std::move(message), failState)
    , m_pattern(
          QStringLiteral("^[-+]?(?:[0-9]+(?:%1[0-9]*)?|%1[0-9]+)$").arg(QRegularExpression::escape(decimalSeparator)))
{
}

bool WeightValidator::isValid(const QVariant& value) const
{
    const auto text = validatorText(value);
    if (!text || text->isEmpty()) {
        return true;
    }
    return matchesWhole(m_pattern, *text);
}

// ---------------------------------------------------------------------------------------------

PasswordValidator::PasswordValidator(std::optional<QString> message, ValidationState failState, int threshold,
                                     std::shared_ptr<const PasswordStrengthEstimator> estimator)
    : Validator(std::move(message), failState)
    , m_threshold(threshold)
    , m_estimator(estimator ? std::move(estimator) : defaultPasswordStrengthEstimator())
{
}

// With scores from 0 to 4, the threshold of 3 lets 3 and 4 pass; anything lower answers with a
// warning.
std::shared_ptr<PasswordValidator> PasswordValidator::warning(
    std::optional<QString> message, std::shared_ptr<const PasswordStrengthEstimator> estimator)
{
    return std::shared_ptr<PasswordValidator>(
        new PasswordValidator(std::move(message), ValidationState::warning, 3, std::move(estimator)));
}

// A check that passes carries no message. The threshold of 5 lies above the top score of 4, so
// this one takes the failure path, which delivers the state success together with the message.
std::shared_ptr<PasswordValidator> PasswordValidator::success(
    std::optional<QString> message, std::shared_ptr<const PasswordStrengthEstimator> estimator)
{
    return std::shared_ptr<PasswordValidator>(
        new PasswordValidator(std::move(message), ValidationState::success, 5, std::move(estimator)));
}

bool PasswordValidator::isValid(const QVariant& value) const
{
    const auto text = validatorText(value);
    if (!text || text->isEmpty()) {
        return false;
    }
    // A password the estimator cannot rate counts as 0, the weakest.
    return m_estimator->score(*text).value_or(0) >= m_threshold;
}

bool EqualsValidator::isValid(const QVariant& value) const
{
    // The other value is fetched anew at each check, so a change in it counts the next time this
    // runs.
    const QVariant other = m_other ? m_other() : QVariant();
    if (!value.isValid() || !other.isValid()) {
        // Two missing values are equal, one missing value is not. Without a source for the other
        // value, only a missing value passes.
        return value.isValid() == other.isValid();
    }
    return value == other;
}

bool PrePrintedBarcodeValidator::isValid(const QVariant& value) const
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{10}$"));
    const auto text = validatorText(value);
    // An empty text fails as well, since the pattern needs exactly ten digits.
    return text && matchesWhole(re, *text);
}

} // namespace movra
