#pragma once

#include "core/repositories/reference_data/domain/movra_reference.h"
#include "core/repositories/reference_data/domain/reference_entities.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace movra {

// A new random UUID (version 4) in canonical form: the key of an entry the user adds in a form.
inline QString newLocalId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// One e-mail entry of a customer. `id` is the backend's (empty until saved); `localId` keys the
// entry in edit lists and survives every copy. Two entries are equal when their type and address
// are, whatever their identifiers.
struct EMail
{
    QString id;
    QString localId;
    EMailTypeReference typeReference;
    QString address;

    static EMail empty(EMailTypeReference type = EMailTypeReference())
    {
        return EMail{QString(), newLocalId(), std::move(type), QString()};
    }

    bool isEmpty() const { return address.isEmpty(); }

    // `localId` is accepted for symmetry and ignored: an entry keeps its key.
    EMail copyWith(std::optional<QString> id = std::nullopt, std::optional<QString> localId = std::nullopt,
                   std::optional<EMailTypeReference> typeReference = std::nullopt,
                   std::optional<QString> address = std::nullopt) const
    {
        Q_UNUSED(localId);
        EMail copy = *this;
        if (id)
            copy.id = *id;
        if (typeReference)
            copy.typeReference = *typeReference;
        if (address)
            copy.address = *address;
        return copy;
    }

    bool operator==(const EMail& other) const
    {
        return typeReference == other.typeReference && address == other.address;
    }
};

// One phone entry of a customer; equal over all five fields.
struct PhoneNumber
{
    QString id;
    PhoneNumberTypeReference type;
    QString countryCallingCode;
    QString number; // without the calling code
    QString localId;

    static PhoneNumber empty(const CountryEntity& defaultCountry, PhoneNumberTypeReference type)
    {
        return PhoneNumber{QString(), std::move(type), defaultCountry.countryCallingCode, QString(), newLocalId()};
    }

    // `localId` is accepted and ignored, as for EMail.
    PhoneNumber copyWith(std::optional<QString> id = std::nullopt,
                         std::optional<PhoneNumberTypeReference> type = std::nullopt,
                         std::optional<QString> countryCallingCode = std::nullopt,
                         std::optional<QString> number = std::nullopt,
                         std::optional<QString> localId = std::nullopt) const
    {
        Q_UNUSED(localId);
        PhoneNumber copy = *this;
        if (id)
            copy.id = *id;
        if (type)
            copy.type = *type;
        if (countryCallingCode)
            copy.countryCallingCode = *countryCallingCode;
        if (number)
            copy.number = *number;
        return copy;
    }

    bool operator==(const PhoneNumber& other) const
    {
        return id == other.id && localId == other.localId && type == other.type &&
               countryCallingCode == other.countryCallingCode && number == other.number;
    }
};

} // namespace movra
