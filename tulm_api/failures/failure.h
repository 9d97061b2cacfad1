#pragma once

#include "core/common/error_object.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace movra {

// The fields of a failure, in their canonical order.
struct FailureFields
{
    qint64 code = 0;
    QString message;
    QStringList args;
    ErrorPtr error;
    std::optional<QString> stackTrace;
    std::optional<QString> errorCode;
    std::optional<QString> titleCode;
};

// Base of every failure: the one error value that results carry, state holders store
// and the error box shows through its two text keys. Immutable; only subclasses are
// made. Shared as FailurePtr.
class Failure : public ErrorObject
{
public:
    static QString defaultErrorCode() { return QStringLiteral("error_common_error_description"); }
    static QString defaultTitleCode() { return QStringLiteral("error_common_error"); }

    qint64 code() const { return m_fields.code; }
    const QString& message() const { return m_fields.message; }
    const QStringList& args() const { return m_fields.args; }
    const ErrorPtr& error() const { return m_fields.error; }
    const std::optional<QString>& stackTrace() const { return m_fields.stackTrace; }

    // The keys exactly as the failure was built (possibly absent) ...
    const std::optional<QString>& storedErrorCode() const { return m_fields.errorCode; }
    const std::optional<QString>& storedTitleCode() const { return m_fields.titleCode; }
    // ... and as every reader of the keys sees them: with the generic keys as default.
    QString errorCode() const { return m_fields.errorCode.value_or(defaultErrorCode()); }
    QString titleCode() const { return m_fields.titleCode.value_or(defaultTitleCode()); }

    // "Failure(code: …, message: …, error: …, args: […], stackTrace: …, errorCode: …, titleCode: …)"
    // with the defaulted keys; the same prefix for every subclass.
    QString toString() const final;

    // Same concrete class and equal code, message, error, stack trace and *stored*
    // keys. `args` takes no part.
    bool equals(const ErrorObject& other) const final;
    size_t hashCode() const final;

protected:
    // `args` is always empty in this system, so it is not a parameter.
    Failure(qint64 code, QString message, ErrorPtr error = nullptr, std::optional<QString> stackTrace = std::nullopt,
            std::optional<QString> errorCode = std::nullopt, std::optional<QString> titleCode = std::nullopt);
    Failure(const Failure&) = default;
    Failure& operator=(const Failure&) = delete;

    // Subclasses with fields of their own compare and hash them here; `other` is of
    // the same concrete class.
    virtual bool equalOwnFields(const Failure& other) const;
    virtual size_t hashOwnFields() const;

private:
    FailureFields m_fields;
};

using FailurePtr = std::shared_ptr<const Failure>;

inline bool operator==(const Failure& lhs, const Failure& rhs)
{
    return lhs.equals(rhs);
}

// Value equality of two optional failures.
bool sameFailure(const FailurePtr& lhs, const FailurePtr& rhs);

template<class F, class... Args>
FailurePtr makeFailure(Args&&... args)
{
    return std::make_shared<const F>(std::forward<Args>(args)...);
}

} // namespace movra
