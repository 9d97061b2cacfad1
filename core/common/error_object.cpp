/*
 * Compares and prints shared errors that may be null, and wraps caught exceptions as text.
 */
#include "core/common/error_object.h"

#include <QHash>

#include <typeinfo>

namespace movra {

bool sameError(const ErrorPtr& lhs, const ErrorPtr& rhs)
{
    if (lhs == rhs) {
        return true;
    }
    // Two nulls already matched above, so a null here means unequal; past this both can be
    // dereferenced.
    if (!lhs || !rhs) {
        return false;
    }
    return lhs->equals(*rhs);
}

QString errorText(const ErrorPtr& error)
{
    return error ? error->toString() : QStringLiteral("null");
}

ExceptionError::ExceptionError(QString text) : m_text(std::move(text)) {}

ErrorPtr ExceptionError::fromException(const std::exception& exception)
{
    return std::make_shared<ExceptionError>(QString::fromUtf8(exception.what()));
}

ErrorPtr ExceptionError::unknown()
{
    return std::make_shared<ExceptionError>(QStringLiteral("Unknown exception"));
}

bool ExceptionError::equals(const ErrorObject& other) const
{
    // Gives null for another kind of error, which makes the result false.
    const auto* o = dynamic_cast<const ExceptionError*>(&other);
    return o && o->m_text == m_text;
}

size_t ExceptionError::hashCode() const
{
    // Built from the text equals compares, so equal errors hash alike.
    return qHash(m_text) ^ typeid(ExceptionError).hash_code();
}

} // namespace movra
