#pragma once

#include "core/common/error_object.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <exception>

namespace movra {

// Thrown by mappers when a domain value has no counterpart on the wire (an
// unspecified salutation, say). Inside a repository call it becomes an
// UnknownFailure.
class UnsupportedValueException : public std::exception, public ErrorObject
{
public:
    explicit UnsupportedValueException(QString message) : m_message(std::move(message)), m_what(toString().toUtf8()) {}

    const QString& message() const { return m_message; }

    const char* what() const noexcept override { return m_what.constData(); }
    QString toString() const override { return QStringLiteral("UnsupportedValueException: ") + m_message; }
    bool equals(const ErrorObject& other) const override
    {
        const auto* o = dynamic_cast<const UnsupportedValueException*>(&other);
        return o && o->m_message == m_message;
    }
    size_t hashCode() const override { return qHash(m_message) ^ 0x5a5au; }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace movra
