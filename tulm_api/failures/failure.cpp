/*
 * Implements the value semantics shared by all failures: text form, equality and hash. `equals()`
 * and `hashCode()` are fixed here and call the two own-field hooks, which a subclass overrides
 * together when it has fields of its own. Both work on the stored keys, while the text shows the
 * defaulted ones, so two failures can print alike and still differ.
 */
#include "tulm_api/failures/failure.h"

#include <QHash>

#include <typeinfo>

namespace movra {

Failure::Failure(qint64 code, QString message, ErrorPtr error, std::optional<QString> stackTrace,
                 std::optional<QString> errorCode, std::optional<QString> titleCode)
{
    m_fields.code = code;
    m_fields.message = std::move(message);
    m_fields.error = std::move(error);
    m_fields.stackTrace = std::move(stackTrace);
    m_fields.errorCode = std::move(errorCode);
    m_fields.titleCode = std::move(titleCode);
}

QString Failure::toString() const
{
    // The multi-argument `arg()` fills all places in one pass, so a "%1" inside a message stays as
    // it is.
    return QStringLiteral("Failure(code: %1, message: %2, error: %3, args: [%4], stackTrace: %5, errorCode: %6, "
                          "titleCode: %7)")
        .arg(QString::number(m_fields.code), m_fields.message, errorText(m_fields.error),
             m_fields.args.join(QStringLiteral(", ")), m_fields.stackTrace.value_or(QStringLiteral("null")),
             errorCode(), titleCode());
}

bool Failure::equals(const ErrorObject& other) const
{
    if (this == &other) {
        return true;
    }
    // Comparing the exact dynamic type makes the cast below valid, and also the downcast a
    // subclass does in `equalOwnFields()`.
    if (typeid(*this) != typeid(other)) {
        return false;
    }
    const auto& o = static_cast<const Failure&>(other);
    return m_fields.code == o.m_fields.code && m_fields.message == o.m_fields.message &&
           sameError(m_fields.error, o.m_fields.error) && m_fields.stackTrace == o.m_fields.stackTrace &&
           m_fields.errorCode == o.m_fields.errorCode && m_fields.titleCode == o.m_fields.titleCode &&
           equalOwnFields(o);
}

size_t Failure::hashCode() const
{
    size_t seed = typeid(*this).hash_code();
    // An absent text hashes like an empty one although `equals()` tells them apart; that costs a
    // collision at most, as equal failures still hash equally.
    seed = qHashMulti(seed, m_fields.code, m_fields.message, m_fields.stackTrace.value_or(QString()),
                      m_fields.errorCode.value_or(QString()), m_fields.titleCode.value_or(QString()));
    if (m_fields.error) {
        seed ^= m_fields.error->hashCode();
    }
    return seed ^ hashOwnFields();
}

bool Failure::equalOwnFields(const Failure&) const
{
    return true;
}

size_t Failure::hashOwnFields() const
{
    return 0;
}

bool sameFailure(const FailurePtr& lhs, const FailurePtr& rhs)
{
    // Also covers two null pointers; if just one is null, the result below is false.
    if (lhs == rhs) {
        return true;
    }
    return lhs && rhs && lhs->equals(*rhs);
}

} // namespace movra
