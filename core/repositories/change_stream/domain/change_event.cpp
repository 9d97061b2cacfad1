/*
 * Gives change events their equality, their text form and the test that decides whether a filter
 * applies to them. An event always holds an identifier object, which lets the other members
 * dereference it unchecked. The enumeration names from the toString overloads feed both the
 * event's text and the stream operators.
 */
#include "core/repositories/change_stream/domain/change_event.h"

#include <ostream>

namespace movra {

QString toString(StreamType type)
{
    switch (type) {
    case StreamType::medicalTreatment: return QStringLiteral("medicalTreatment");
    case StreamType::medicalCase: return QStringLiteral("medicalCase");
    case StreamType::patientOwner: return QStringLiteral("patientOwner");
    case StreamType::tenant: return QStringLiteral("tenant");
    case StreamType::labDevice: return QStringLiteral("labDevice");
    case StreamType::box: return QStringLiteral("box");
    case StreamType::tenantUser: return QStringLiteral("tenantUser");
    case StreamType::currentTenant: return QStringLiteral("currentTenant");
    case StreamType::partnerUser: return QStringLiteral("partnerUser");
    case StreamType::patientAnimal: return QStringLiteral("patientAnimal");
    case StreamType::patientLivestock: return QStringLiteral("patientLivestock");
    }
    return QStringLiteral("unknown");
}

QString toString(ChangeType type)
{
    switch (type) {
    case ChangeType::created: return QStringLiteral("created");
    case ChangeType::updated: return QStringLiteral("updated");
    case ChangeType::deleted: return QStringLiteral("deleted");
    case ChangeType::streamConnected: return QStringLiteral("streamConnected");
    case ChangeType::unknown: return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

QString toString(ChangedBy changedBy)
{
    return changedBy == ChangedBy::thisClient ? QStringLiteral("thisClient") : QStringLiteral("otherClient");
}

// A null identifier is replaced by a default UniqueId. This is what allows id(), operator== and
// toString() to dereference m_id without a check.
ChangeEvent::ChangeEvent(std::shared_ptr<const UniqueId> id, ChangeType changeType, QString clientId,
                         ChangedBy changedBy, DateTime timestamp, StreamType streamType)
    : m_id(id ? std::move(id) : std::make_shared<const UniqueId>())
    , m_changeType(changeType)
    , m_clientId(std::move(clientId))
    , m_changedBy(changedBy)
    , m_timestamp(timestamp)
    , m_streamType(streamType)
{
}

// The timestamp counts as well, so two events for the same change received at different times are
// not equal.
bool ChangeEvent::operator==(const ChangeEvent& other) const
{
    return m_id->equals(*other.m_id) && m_changeType == other.m_changeType && m_clientId == other.m_clientId &&
           m_changedBy == other.m_changedBy && m_timestamp == other.m_timestamp && m_streamType == other.m_streamType;
}

QString ChangeEvent::toString() const
{
    // The arg overload taking several strings replaces all markers in one pass, so an identifier
    // that happens to contain "%2" is not expanded again. The movra:: prefix is needed because the
    // member toString() hides the free functions of that name.
    return QStringLiteral("ChangeEvent(id: %1, changeType: %2, clientId: %3, changedBy: %4, timestamp: %5, "
                          "streamType: %6)")
        .arg(m_id->value(), movra::toString(m_changeType), m_clientId, movra::toString(m_changedBy),
             m_timestamp.toString(), movra::toString(m_streamType));
}

// Every given field must agree, and an absent one is skipped. With createdHere<PatientOwnerId>(),
// an event for a PatientOwnerId passes the class and change checks if it was created, but fails on
// the origin if another client made it. As that filter has no id, the last line then accepts any
// value.
bool ChangeEventFilter::matches(const ChangeEvent& event) const
{
    if (!id && !idType && !changeType) {
        return false;
    }
    const UniqueId& eventId = event.id();
    // typeid on a reference to a polymorphic class gives the class of the actual object. The
    // comparison is exact: an identifier of a subclass of Id does not match here, although
    // idAs<Id>() would accept it.
    if (idType && std::type_index(typeid(eventId)) != *idType) {
        return false;
    }
    if (changeType && *changeType != event.changeType()) {
        return false;
    }
    if (changedBy && *changedBy != event.changedBy()) {
        return false;
    }
    // Only the value is compared, so a filter with just the id "42" matches both a TenantId and a
    // UserId of that value.
    return !id || *id == eventId.value();
}

std::ostream& operator<<(std::ostream& out, const ChangeEvent& event)
{
    return out << event.toString().toStdString();
}

std::ostream& operator<<(std::ostream& out, StreamType type)
{
    return out << toString(type).toStdString();
}

std::ostream& operator<<(std::ostream& out, ChangeType type)
{
    return out << toString(type).toStdString();
}

std::ostream& operator<<(std::ostream& out, ChangedBy changedBy)
{
    return out << toString(changedBy).toStdString();
}

} // namespace movra
