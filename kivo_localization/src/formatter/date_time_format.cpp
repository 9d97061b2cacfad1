/*
 * Splits a date pattern into tokens once and then uses the same tokens both to write dates and to
 * read them back. The constructor turns a skeleton or pattern into numeric fields and literal
 * runs. The format functions reduce a Qt value to plain numbers for write, while parseStrict
 * builds a QDateTime from what parseFields has read and checked. The ready-made formats are built
 * anew on each call, and those with a date take their pattern from the current catalogue, so they
 * follow a language change but need L10n::load to have run first.
 */
#include "kivo_localization/formatter/date_time_format.h"

#include "kivo_localization/l10n.h"

#include <QTime>

#include <array>
#include <utility>

namespace movra {

namespace {

// The en_US patterns of the skeletons our texts use.
QString resolveSkeleton(QStringView text)
{
    // Only the whole text is compared: "yMd" becomes "M/d/y", while "yyyy-MM-dd" matches no entry
    // and is used as the pattern itself.
    static constexpr std::array<std::pair<QStringView, QStringView>, 6> skeletons{{
        {u"yMd", u"M/d/y"},
        {u"Hm", u"HH:mm"},
        {u"Hms", u"HH:mm:ss"},
        {u"yM", u"M/y"},
        {u"Md", u"M/d"},
        {u"y", u"y"},
    }};
    for (const auto& [skeleton, pattern] : skeletons) {
        if (text == skeleton) {
            return pattern.toString();
        }
    }
    return text.toString();
}

// Other letters have no meaning here: the constructor copies them into the output as literal text,
// even without quotes.
bool isFieldLetter(QChar c) noexcept
{
    return c == u'y' || c == u'M' || c == u'd' || c == u'H' || c == u'm' || c == u's';
}

// ASCII digits only; QChar::isDigit would also accept the digits of other scripts.
bool isDigit(QChar c) noexcept
{
    return c >= u'0' && c <= u'9';
}

// The width is a minimum and does not count the sign: 7 with width 2 gives "07", -5 gives "-05",
// and 2024 with width 1 stays "2024".
void appendPadded(QString& out, qint64 value, int width)
{
    const QString digits = QString::number(value < 0 ? -value : value);
    if (value < 0) {
        out += u'-';
    }
    for (qsizetype i = digits.size(); i < width; ++i) {
        out += u'0';
    }
    out += digits;
}

constexpr int kMaxFieldDigits = 9; // keeps every field inside an int

} // namespace

// Accepts the year 0, which QDate does not have, so callers that go on to build a QDate must check
// that as well.
bool isValidDate(int year, int month, int day) noexcept
{
    if (month < 1 || month > 12 || day < 1) {
        return false;
    }
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Proleptic Gregorian calendar with a year 0 (which is a leap year).
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The early return above keeps the index within 0 to 11. For February, 2000 is a leap year and
    // allows 29 days; 1900 is divisible by 100 but not by 400 and allows 28.
    const int limit = month == 2 && leap ? 29 : days[std::size_t(month - 1)];
    return day <= limit;
}

// A token with a null field is literal text; otherwise it is a field with its letter count.
// "dd.MM.y" becomes d with count 2, ".", M with count 2, "." and y with count 1.
DateTimeFormat::DateTimeFormat(QStringView patternOrSkeleton) : m_pattern(resolveSkeleton(patternOrSkeleton))
{
    const QString& p = m_pattern;
    qsizetype i = 0;
    // Consecutive literal characters join into one token, and a new one starts only at the
    // beginning or after a field. Two field tokens are therefore neighbours only when nothing
    // separates them, which parseFields relies on to detect adjacent numbers.
    auto appendLiteral = [this](QChar c) {
        if (m_tokens.empty() || !m_tokens.back().field.isNull()) {
            m_tokens.push_back(Token{});
        }
        m_tokens.back().literal += c;
    };
    while (i < p.size()) {
        const QChar c = p[i];
        if (c == u'\'') {
            // A doubled quote outside quoted text is one apostrophe and does not open a quoted
            // section.
            if (i + 1 < p.size() && p[i + 1] == u'\'') {
                appendLiteral(u'\'');
                i += 2;
                continue;
            }
            ++i;
            // Inside quotes the field letters lose their meaning, so 'd' writes the letter d. A
            // section without a closing quote runs to the end of the pattern.
            while (i < p.size()) {
                if (p[i] == u'\'') {
                    if (i + 1 < p.size() && p[i + 1] == u'\'') {
                        appendLiteral(u'\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                appendLiteral(p[i]);
                ++i;
            }
            continue;
        }
        if (isFieldLetter(c)) {
            qsizetype end = i;
            while (end < p.size() && p[end] == c) {
                ++end;
            }
            // A run of one letter is a single field, so "yyyy" is one token with count 4 and not
            // four years.
            m_tokens.push_back(Token{c, int(end - i), {}});
            i = end;
            continue;
        }
        appendLiteral(c);
        ++i;
    }
}

// Gives one letter for each field token, whatever its width: "dd.MM.yyyy" gives "dMy".
// IntlFormatter uses this order to split dates typed without separators.
QString DateTimeFormat::fieldOrder() const
{
    QString order;
    for (const Token& token : m_tokens) {
        if (!token.field.isNull()) {
            order += token.field;
        }
    }
    return order;
}

QString DateTimeFormat::write(const DateTimeFields& f) const
{
    QString out;
    for (const Token& token : m_tokens) {
        if (token.field.isNull()) {
            out += token.literal;
            continue;
        }
        switch (token.field.unicode()) {
        case u'y':
            // Adding 100 before the second remainder keeps the result between 0 and 99 for
            // negative years too: 2024 gives "24" and -1 gives "99". With any other count the
            // whole year is written.
            if (token.count == 2) {
                appendPadded(out, ((f.year % 100) + 100) % 100, 2);
            } else {
                appendPadded(out, f.year, token.count);
            }
            break;
        case u'M': appendPadded(out, f.month, token.count); break;
        case u'd': appendPadded(out, f.day, token.count); break;
        case u'H': appendPadded(out, f.hour, token.count); break;
        case u'm': appendPadded(out, f.minute, token.count); break;
        case u's': appendPadded(out, f.second, token.count); break;
        default: break;
        }
    }
    return out;
}

QString DateTimeFormat::format(const QDateTime& value) const
{
    if (!value.isValid()) {
        return QString();
    }
    // The conversion comes before the split into date and time, so a UTC value close to midnight
    // can be written with the neighbouring local day.
    const QDateTime local = value.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    return write(DateTimeFields{date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()});
}

QString DateTimeFormat::format(QDate date) const
{
    if (!date.isValid()) {
        return QString();
    }
    // A plain date has no time of day, so hour, minute and second fields are written as zeros.
    return write(DateTimeFields{date.year(), date.month(), date.day(), 0, 0, 0});
}

// The text must match the tokens from its first to its last character. A field missing from the
// pattern keeps its initial value from DateTimeFields and still goes through the final range
// check.
std::optional<DateTimeFields> DateTimeFormat::parseFields(QStringView text) const
{
    DateTimeFields fields;
    qsizetype pos = 0;
    for (std::size_t t = 0; t < m_tokens.size(); ++t) {
        const Token& token = m_tokens[t];
        if (token.field.isNull()) {
            if (!text.mid(pos).startsWith(token.literal)) {
                return std::nullopt;
            }
            pos += token.literal.size();
            continue;
        }
        // Adjacent numeric fields ("yyyyMMdd") need a fixed width to be separable.
        const bool fixedWidth = t + 1 < m_tokens.size() && !m_tokens[t + 1].field.isNull();
        qsizetype end = pos;
        // With "yyyyMMdd" and "20240315" the year stops after 4 digits and the month after 2. The
        // day has no field after it, so it takes all remaining digits.
        while (end < text.size() && isDigit(text[end]) && (!fixedWidth || end - pos < token.count)) {
            ++end;
        }
        // At least one digit is required, and the limit of nine keeps toInt from overflowing. A
        // field followed directly by another must have its exact width, or the boundary between
        // them would be unknown.
        if (end == pos || end - pos > kMaxFieldDigits || (fixedWidth && end - pos != token.count)) {
            return std::nullopt;
        }
        const int value = text.mid(pos, end - pos).toInt();
        pos = end;
        switch (token.field.unicode()) {
        case u'y': fields.year = value; break;
        case u'M': fields.month = value; break;
        case u'd': fields.day = value; break;
        case u'H': fields.hour = value; break;
        case u'm': fields.minute = value; break;
        case u's': fields.second = value; break;
        default: break;
        }
    }
    // Text left over after the last token makes the whole input invalid, so "3/15/2024x" does not
    // pass as a date.
    if (pos != text.size()) {
        return std::nullopt;
    }
    // Only upper limits are needed for the time, because a field read from digits alone cannot be
    // negative.
    if (!isValidDate(fields.year, fields.month, fields.day) || fields.hour > 23 || fields.minute > 59 ||
        fields.second > 59) {
        return std::nullopt;
    }
    return fields;
}

// The year is taken as written, so "24" means the year 24; IntlFormatter::parseDate is the one
// that adds a century. The result is in local time.
std::optional<QDateTime> DateTimeFormat::parseStrict(QStringView text) const
{
    const std::optional<DateTimeFields> f = parseFields(text);
    if (!f) {
        return std::nullopt;
    }
    const QDate date(f->year, f->month, f->day);
    const QDateTime result(date, QTime(f->hour, f->minute, f->second));
    if (!date.isValid() || !result.isValid()) {
        return std::nullopt; // year 0 does not exist in QDate, nor does a time skipped by DST
    }
    return result;
}

DateTimeFormat DateTimeFormats::dateFormat()
{
    return DateTimeFormat(L10n::current().common_date_format());
}

DateTimeFormat DateTimeFormats::dateTimeFormat()
{
    const DateTimeFormat date = dateFormat();
    const DateTimeFormat time = timeFormat();
    // The joined text contains a space, so it cannot be mistaken for a skeleton when the
    // constructor resolves it again.
    return DateTimeFormat(date.pattern() + u' ' + time.pattern());
}

DateTimeFormat DateTimeFormats::timeFormat()
{
    // Resolves to "HH:mm" in every language and does not read the catalogue, so it also works
    // before the first load.
    return DateTimeFormat(u"Hm");
}

QString DateTimeExtension::formattedDate(const QDateTime& value)
{
    return DateTimeFormats::dateFormat().format(value);
}

QString DateTimeExtension::formattedDate(QDate date)
{
    return DateTimeFormats::dateFormat().format(date);
}

QString DateTimeExtension::formattedTime(const QDateTime& value)
{
    return DateTimeFormats::timeFormat().format(value);
}

QString DateTimeExtension::formattedDateTime(const QDateTime& value)
{
    return DateTimeFormats::dateTimeFormat().format(value);
}

} // namespace movra
