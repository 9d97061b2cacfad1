#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace movra {

// The fields that a pattern read from a text, before any interpretation of the year.
struct DateTimeFields
{
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// A date pattern with the en_US conventions (ASCII digits, no localized names), able to
// write and to read strictly. Pattern letters: y (year; "yy" two digits), M (month),
// d (day), H (hour 0-23), m (minute), s (second); a repeated letter pads with zeros;
// text in single quotes and every other character is literal.
//
// A few skeletons are resolved to their en_US patterns first: "yMd" -> "M/d/y",
// "Hm" -> "HH:mm", "Hms" -> "HH:mm:ss", "yM" -> "M/y", "Md" -> "M/d", "y" -> "y".
class DateTimeFormat
{
public:
    explicit DateTimeFormat(QStringView patternOrSkeleton);

    const QString& pattern() const noexcept { return m_pattern; }
    // The field letters in the order the pattern writes them ("dMy" for "dd.MM.yyyy").
    QString fieldOrder() const;

    // The value in local time. An invalid value gives "".
    QString format(const QDateTime& value) const;
    QString format(QDate date) const;

    // Strict reading: every field present, numeric fields take all consecutive digits (a
    // fixed count when another numeric field follows directly), literals match exactly,
    // nothing left over, and the date (and time) must exist. The year is taken as written.
    std::optional<DateTimeFields> parseFields(QStringView text) const;
    // parseFields as a local date-time (midnight for a pattern without time fields).
    std::optional<QDateTime> parseStrict(QStringView text) const;

private:
    struct Token
    {
        QChar field; // null for a literal
        int count = 0;
        QString literal;
    };

    QString write(const DateTimeFields& fields) const;

    QString m_pattern;
    std::vector<Token> m_tokens;
};

// Formatters configured with the current catalogue's date pattern (common_date_format), which
// puts day, month and year in the language's own order: 05.03.2024 (de), 3/5/2024 (en),
// 5/3/2024 (es), 05/03/2024 (fr), 5-3-2024 (nl). Each call builds a new formatter; they need a
// loaded catalogue.
class DateTimeFormats
{
public:
    DateTimeFormats() = delete;

    static DateTimeFormat dateFormat();
    // The date pattern, one blank and the time pattern.
    static DateTimeFormat dateTimeFormat();
    static DateTimeFormat timeFormat();
};

// How screens write a date-time: converted to local time first.
class DateTimeExtension
{
public:
    DateTimeExtension() = delete;

    static QString formattedDate(const QDateTime& value);
    // A calendar date (a birthday) has no zone and is written as it is.
    static QString formattedDate(QDate date);
    static QString formattedTime(const QDateTime& value);
    static QString formattedDateTime(const QDateTime& value);
};

bool isValidDate(int year, int month, int day) noexcept;

} // namespace movra
