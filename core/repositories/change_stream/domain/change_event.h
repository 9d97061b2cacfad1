#pragma once

#include "tulm_api/conversions/date_time.h"
#include "tulm_api/identifiers/unique_id.h"

#include <QString>

#include <concepts>
#include <iosfwd>
#include <memory>
#include <optional>
#include <typeindex>
#include <typeinfo>

namespace movra {

// The entity kinds of the change stream. Distinct from the wire enumeration: the
// repository maps the two (PATIENT_STREAM, for one, is received but never sent).
enum class StreamType {
    medicalTreatment,
    medicalCase,
    patientOwner,
    tenant,
    labDevice,
    box,
    tenantUser,
    currentTenant,
    partnerUser,
    patientAnimal,
    patientLivestock,
};

enum class ChangeType { created, updated, deleted, streamConnected, unknown };

enum class ChangedBy { thisClient, otherClient };

// "medicalTreatment", "created", "thisClient" …: for logs and test output.
QString toString(StreamType type);
QString toString(ChangeType type);
QString toString(ChangedBy changedBy);

// One change of an entity announced by the change stream. Immutable; equal by value over
// all six fields. The identifier keeps its own class (TypedAnimalId with its livestock
// flag, BoxSerialNumber, …), so consumers filter by identifier type with idAs<Id>().
class ChangeEvent
{
public:
    ChangeEvent(std::shared_ptr<const UniqueId> id, ChangeType changeType, QString clientId, ChangedBy changedBy,
                DateTime timestamp, StreamType streamType);

    template<std::derived_from<UniqueId> Id>
    static ChangeEvent of(Id id, ChangeType changeType, QString clientId, ChangedBy changedBy, DateTime timestamp,
                          StreamType streamType)
    {
        return ChangeEvent(std::make_shared<const Id>(std::move(id)), changeType, std::move(clientId), changedBy,
                           timestamp, streamType);
    }

    const UniqueId& id() const { return *m_id; }
    // The identifier as an Id (or a subclass of it), null when it is of another class.
    template<std::derived_from<UniqueId> Id>
    const Id* idAs() const
    {
        return dynamic_cast<const Id*>(m_id.get());
    }
    template<std::derived_from<UniqueId> Id>
    bool hasIdType() const
    {
        return idAs<Id>() != nullptr;
    }

    ChangeType changeType() const { return m_changeType; }
    // This application's client identifier in events made by the change stream; empty in
    // events that other parts of the application make themselves.
    const QString& clientId() const { return m_clientId; }
    ChangedBy changedBy() const { return m_changedBy; }
    // When the event was received, by the local clock.
    DateTime timestamp() const { return m_timestamp; }
    StreamType streamType() const { return m_streamType; }

    bool isConnectionConfirmation() const { return m_changeType == ChangeType::streamConnected; }

    // Identifiers compare as the identifier classes do (the left event's identifier decides).
    bool operator==(const ChangeEvent& other) const;

    QString toString() const;

private:
    std::shared_ptr<const UniqueId> m_id;
    ChangeType m_changeType;
    QString m_clientId;
    ChangedBy m_changedBy;
    DateTime m_timestamp;
    StreamType m_streamType;
};

// Which change events concern a page, dialog or list item. Every field is optional; `id`
// matches by the identifier's value whatever its class, `idType` by the exact class. With
// neither id, idType nor changeType given nothing matches (the origin alone never does).
struct ChangeEventFilter
{
    std::optional<QString> id;
    std::optional<std::type_index> idType;
    std::optional<ChangeType> changeType;
    std::optional<ChangedBy> changedBy;

    // The events whose identifier has the value of `id`, of any class, change and origin.
    static ChangeEventFilter forId(const UniqueId& id) { return ChangeEventFilter{id.value(), {}, {}, {}}; }
    // The events of exactly this entity: the value and the class of its identifier.
    static ChangeEventFilter forEntity(const UniqueId& id)
    {
        return ChangeEventFilter{id.value(), std::type_index(typeid(id)), {}, {}};
    }
    // The events of every entity whose identifier is of class Id.
    template<class Id>
    static ChangeEventFilter ofType()
    {
        return ChangeEventFilter{{}, typeOf<Id>(), {}, {}};
    }
    // The entities of class Id that this client has created (a list moves to show them).
    template<class Id>
    static ChangeEventFilter createdHere()
    {
        return ofType<Id>().withChange(ChangeType::created).withOrigin(ChangedBy::thisClient);
    }
    template<class Id>
    static std::type_index typeOf()
    {
        return std::type_index(typeid(Id));
    }

    ChangeEventFilter withChange(ChangeType type) const
    {
        ChangeEventFilter narrowed = *this;
        narrowed.changeType = type;
        return narrowed;
    }
    ChangeEventFilter withOrigin(ChangedBy origin) const
    {
        ChangeEventFilter narrowed = *this;
        narrowed.changedBy = origin;
        return narrowed;
    }

    bool matches(const ChangeEvent& event) const;
};

std::ostream& operator<<(std::ostream& out, const ChangeEvent& event);
std::ostream& operator<<(std::ostream& out, StreamType type);
std::ostream& operator<<(std::ostream& out, ChangeType type);
std::ostream& operator<<(std::ostream& out, ChangedBy changedBy);

} // namespace movra
