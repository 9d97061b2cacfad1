/*
 * Holds the plain values that describe a practice, its address and its branches, together with the
 * failure used for sign-in reads. The structs are compared member by member and have no behaviour
 * besides copyWith, which derives a changed practice from an existing one. A practice owns its
 * address and contact lists by value, so a copy can be altered without touching the source.
 */
#pragma once

#include "core/common/error_object.h"
#include "core/repositories/patient_owner/domain/contact_entries.h"
#include "core/repositories/reference_data/domain/movra_reference.h"
#include "tulm_api/conversions/date_time.h"
#include "tulm_api/failures/failure.h"
#include "tulm_api/identifiers/identifiers.h"

#include <QList>
#include <QString>

#include <optional>

namespace movra {

// The postal address of a practice.
struct Address
{
    // TenantAddressMapper fills this struct by position, so reordering the members means changing
    // that initialiser too.
    AddressId id;
    QString street;
    QString zipCode;
    CountryReference country;
    QString city;
    // No value means that no state is set; the mapper then sends an empty string.
    std::optional<CountryStateReference> countryState;

    bool operator==(const Address&) const = default;
};

// A practice.
struct TenantTenant
{
    TenantId id;
    QString name;
    QString nameAdditionOne;
    QString nameAdditionTwo;
    Address address;
    QList<EMail> emailAddresses;
    QList<PhoneNumber> phoneNumbers;
    // Mapped to and from a protobuf timestamp; the mapper converts it to UTC before sending.
    DateTime generalTermsAcceptedTimestampUtc;
    QString avatarLink; // empty when there is none
    QString logoLink;   // empty when there is none

    // Returns a copy in which the given values replace the old ones; nullopt keeps a member as it
    // is. An empty value counts as given: passing an empty string as logoLink clears the logo
    // link, while leaving it out keeps it. A single address part cannot be changed alone, since
    // the address is replaced as a whole.
    TenantTenant copyWith(std::optional<TenantId> id = std::nullopt, std::optional<QString> name = std::nullopt,
                          std::optional<QString> nameAdditionOne = std::nullopt,
                          std::optional<QString> nameAdditionTwo = std::nullopt,
                          std::optional<Address> address = std::nullopt,
                          std::optional<QList<EMail>> emailAddresses = std::nullopt,
                          std::optional<QList<PhoneNumber>> phoneNumbers = std::nullopt,
                          std::optional<DateTime> generalTermsAcceptedTimestampUtc = std::nullopt,
                          std::optional<QString> avatarLink = std::nullopt,
                          std::optional<QString> logoLink = std::nullopt) const
    {
        TenantTenant copy = *this;
        if (id)
            copy.id = *id;
        if (name)
            copy.name = *name;
        if (nameAdditionOne)
            copy.nameAdditionOne = *nameAdditionOne;
        if (nameAdditionTwo)
            copy.nameAdditionTwo = *nameAdditionTwo;
        if (address)
            copy.address = *address;
        if (emailAddresses)
            copy.emailAddresses = *emailAddresses;
        if (phoneNumbers)
            copy.phoneNumbers = *phoneNumbers;
        if (generalTermsAcceptedTimestampUtc)
            copy.generalTermsAcceptedTimestampUtc = *generalTermsAcceptedTimestampUtc;
        if (avatarLink)
            copy.avatarLink = *avatarLink;
        if (logoLink)
            copy.logoLink = *logoLink;
        return copy;
    }

    // The identifier and the order of the lists count as well: the same two phone numbers in
    // reverse order make two practices unequal.
    bool operator==(const TenantTenant&) const = default;
};

// One branch of a practice.
struct Branch
{
    BranchId id;
    QString name;
    // Inactive unless set, so a default-built branch does not pass for an activated one.
    bool isActivated = false;

    bool operator==(const Branch&) const = default;
};

// A sign-in read failed for a reason other than the backend's answer (a broken response, a
// mapping error). The error box shows the generic texts.
class ApiFailure : public Failure
{
public:
    static constexpr qint64 kCode = 2000;
    // The error is used twice, for the message text and as the stored cause. It is copied, not
    // moved, because the evaluation order of the arguments is not fixed and a move could empty it
    // before errorText reads it.
    explicit ApiFailure(ErrorPtr error) : Failure(kCode, QStringLiteral("Api failure: ") + errorText(error), error) {}
};

} // namespace movra
