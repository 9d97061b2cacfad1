#pragma once

#include "core/common/wall_clock.h"
#include "core/design/validation/password_strength.h"
#include "core/design/validation/recovery_access_code.h"
#include "core/design/validation/validator.h"

#include "kivo_localization/formatter/date_time_format.h"

#include <QDate>
#include <QRegularExpression>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

// Missing fails; text must not be blank, a truth value must be true, a list must not be empty,
// an enumeration value must not be named "unspecified"; anything else (0 included) passes.
// Always fails with `error`; the default message is the catalogue's "Required".
class RequiredValidator : public Validator
{
public:
    explicit RequiredValidator(std::optional<QString> message = std::nullopt);
    bool isValid(const QVariant& value) const override;
};

// Empty passes; otherwise the whole text must be a real date in the format. A text written in
// the format whose day does not exist (31.02.2024) fails with `impossibleDateMessage` when one is
// given: its format is right, so the format message would not tell the user what is wrong.
class DateValidator : public Validator
{
public:
    DateValidator(DateTimeFormat format, std::optional<QString> message, ValidationState failState,
                  std::optional<QString> impossibleDateMessage = std::nullopt);
    bool isValid(const QVariant& value) const override;
    std::optional<QString> failureMessage(const QVariant& value) const override;
    // The catalogue message with today's date written in the format as the example.
    static QString defaultMessage(const DateTimeFormat& format, const QDate& today = QDate::currentDate());
    // The catalogue message for a date that does not exist.
    static QString defaultImpossibleDateMessage();

private:
    DateTimeFormat m_format;
    std::optional<QString> m_impossibleDateMessage;
};

// Whether `text` is written in the format (its literals, and digits where it has numbers),
// whether or not the day it names exists.
bool isWrittenInDateFormat(const DateTimeFormat& format, QStringView text);

// Empty passes; a date (read leniently: out-of-range values roll over, trailing characters are
// ignored) passes when it is not after today. Text that is no date passes: the format is the
// DateValidator's business.
class PastDateValidator : public Validator
{
public:
    PastDateValidator(DateTimeFormat format, std::shared_ptr<const Clock> clock, std::optional<QString> message,
                      ValidationState failState);
    bool isValid(const QVariant& value) const override;

private:
    DateTimeFormat m_format;
    std::shared_ptr<const Clock> m_clock;
};

// Lenient reading of a date in a pattern; exposed for the tests.
std::optional<QDate> parseDateLeniently(const DateTimeFormat& format, QStringView text);

class TimeValidator : public Validator
{
public:
    using Validator::Validator;
    bool isValid(const QVariant& value) const override;
};

class EmailValidator : public Validator
{
public:
    using Validator::Validator;
    bool isValid(const QVariant& value) const override;
};

class DeprecatedPhoneValidator : public Validator
{
public:
    using Validator::Validator;
    bool isValid(const QVariant& value) const override;
};

// Four numbers 0-255 without leading zeros, dot-separated, no trailing dot. Empty fails.
class IpValidator : public Validator
{
public:
    using Validator::Validator;
    bool isValid(const QVariant& value) const override;
};

class LengthValidator : public Validator
{
public:
    LengthValidator(int minLength, std::optional<QString> message, ValidationState failState)
        : Validator(std::move(message), failState)
        , m_minLength(minLength)
    {
    }
    bool isValid(const QVariant& value) const override;

private:
    int m_minLength;
};

// A whole number: optional sign and decimal digits (or 0x and hex digits), blanks and tabs
// around it ignored (a line break is not), within 64 bits. None otherwise.
std::optional<qint64> parseWholeNumber(QStringView text);

class NumberValidator : public Validator
{
public:
    using Validator::Validator;
    bool isValid(const QVariant& value) const override;
};

// A decimal number with the decimal separator that the weight input filter lets through
// (the default locale's), so that whatever the filter admits is judged consistently.
class WeightValidator : public Validator
{
public:
    WeightValidator(std::optional<QString> message, ValidationState failState);
    WeightValidator(std::optional<QString> message, ValidationState failState, QString decimalSeparator);
    bool isValid(const QVariant& value) const override;

private:
    QRegularExpression m_pattern;
};

// Empty fails; otherwise passes when the strength score reaches the threshold.
class PasswordValidator : public Validator
{
public:
    // Threshold 3, fails with `warning`.
    static std::shared_ptr<PasswordValidator> warning(
        std::optional<QString> message,
        std::shared_ptr<const PasswordStrengthEstimator> estimator = defaultPasswordStrengthEstimator());
    // Threshold 5, which no score reaches: always reports `success` with its message.
    static std::shared_ptr<PasswordValidator> success(
        std::optional<QString> message,
        std::shared_ptr<const PasswordStrengthEstimator> estimator = defaultPasswordStrengthEstimator());

    bool isValid(const QVariant& value) const override;
    int threshold() const { return m_threshold; }

private:
    PasswordValidator(std::optional<QString> message, ValidationState failState, int threshold,
                      std::shared_ptr<const PasswordStrengthEstimator> estimator);

    int m_threshold;
    std::shared_ptr<const PasswordStrengthEstimator> m_estimator;
};

// Passes when the value equals what the callback yields at the moment of validation.
class EqualsValidator : public Validator
{
public:
    EqualsValidator(std::function<QVariant()> other, std::optional<QString> message, ValidationState failState)
        : Validator(std::move(message), failState)
        , m_other(std::move(other))
    {
    }
    bool isValid(const QVariant& value) const override;

private:
    std::function<QVariant()> m_other;
};

// Exactly ten decimal digits.
class PrePrintedBarcodeValidator : public Validator
{
public:
    using Validator::Validator;
    bool isValid(const QVariant& value) const override;
};

} // namespace movra
