#pragma once

#include <QString>

#include <exception>
#include <memory>

namespace movra {

// Anything that can be carried as the cause of a failure or logged as an error:
// a failure, a caught exception, a backend error. Immutable; compared by value.
class ErrorObject
{
public:
    ErrorObject() = default;
    ErrorObject(const ErrorObject&) = default;
    ErrorObject(ErrorObject&&) = default;
    ErrorObject& operator=(const ErrorObject&) = default;
    ErrorObject& operator=(ErrorObject&&) = default;
    virtual ~ErrorObject() = default;

    virtual QString toString() const = 0;
    // True when `other` is the same kind of error with equal contents.
    virtual bool equals(const ErrorObject& other) const = 0;
    virtual size_t hashCode() const = 0;
};

using ErrorPtr = std::shared_ptr<const ErrorObject>;

// Value equality of two optional errors (both absent, or both present and equal).
bool sameError(const ErrorPtr& lhs, const ErrorPtr& rhs);
// "null" for an absent error, its text form otherwise.
QString errorText(const ErrorPtr& error);

// A caught exception that is not one of ours, kept by its text. Two such errors
// are equal when their texts are.
class ExceptionError final : public ErrorObject
{
public:
    explicit ExceptionError(QString text);
    static ErrorPtr fromException(const std::exception& exception);
    // For `catch (...)`: nothing is known about the object.
    static ErrorPtr unknown();

    QString toString() const override { return m_text; }
    bool equals(const ErrorObject& other) const override;
    size_t hashCode() const override;

private:
    QString m_text;
};

} // namespace movra
