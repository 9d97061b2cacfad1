#pragma once

#include <QHash>
#include <QString>

#include <concepts>
#include <functional>

class QDebug;

namespace movra {

// Immutable text identifier of an entity, as the backend assigns it (as a rule a
// UUID in its 36-character form; any text, the empty one included, is accepted).
// Each entity kind has its own subclass so identifiers of different kinds cannot be
// mixed up in signatures, while comparison, hashing and printing stay those of the
// text: a PatientId and a TenantId with the same text are equal. The left operand of
// == decides (see TypedAnimalId). There is deliberately no conversion from QString,
// so an identifier never equals a bare text.
class UniqueId
{
public:
    static QString nilUuid() { return QStringLiteral("00000000-0000-0000-0000-000000000000"); }

    UniqueId() = default;
    explicit UniqueId(QString value) : m_value(std::move(value)) {}
    UniqueId(const UniqueId&) = default;
    UniqueId(UniqueId&&) noexcept = default;
    UniqueId& operator=(const UniqueId&) = default;
    UniqueId& operator=(UniqueId&&) noexcept = default;
    virtual ~UniqueId() = default;

    const QString& value() const { return m_value; }
    const QString& toString() const { return m_value; }

    // The nil UUID or the empty text: an entity not created yet, a reference not set.
    bool isEmptyUuid() const { return m_value.isEmpty() || m_value == nilUuid(); }

    // Equality as seen from this identifier (the receiver).
    virtual bool equals(const UniqueId& other) const { return m_value == other.m_value; }
    virtual size_t hashCode() const { return qHash(m_value); }

    bool operator==(const UniqueId& other) const { return equals(other); }

private:
    QString m_value;
};

inline size_t qHash(const UniqueId& id, size_t seed = 0)
{
    return id.hashCode() ^ seed;
}

QDebug operator<<(QDebug debug, const UniqueId& id);

// For GoogleTest and std::ostream users.
std::ostream& operator<<(std::ostream& out, const UniqueId& id);

} // namespace movra

// std::hash for every identifier type.
template<std::derived_from<movra::UniqueId> Id>
struct std::hash<Id>
{
    size_t operator()(const Id& id) const noexcept { return id.hashCode(); }
};

// Declares an identifier type that adds nothing but its type to its base.
#define MOVRA_IDENTIFIER(Name, Base)                                                                                   \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
    }
