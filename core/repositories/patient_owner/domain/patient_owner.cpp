/*
 * Builds the matching customer class from named arguments and prints customers as short text. The
 * build moves the common arguments into one PatientOwnerFields, and the person flag then selects
 * the class that takes it over.
 */
#include "core/repositories/patient_owner/domain/patient_owner.h"

#include <ostream>

namespace movra {

PatientOwnerPtr PatientOwner::build(PatientOwnerBuildArguments arguments)
{
    // Filled by position, so the order has to follow the members of PatientOwnerFields. Several
    // neighbours are plain QStrings, and swapping two of them would still compile.
    PatientOwnerFields fields{arguments.id.value_or(PatientOwnerId(QString())),
                              salutation::fromApiValue(arguments.salutationApiValue),
                              std::move(arguments.title),
                              std::move(arguments.firstName),
                              std::move(arguments.lastName),
                              std::move(arguments.street),
                              std::move(arguments.zipCode),
                              std::move(arguments.city),
                              std::move(arguments.phoneNumbers),
                              std::move(arguments.emailAddresses),
                              std::move(arguments.country),
                              std::move(arguments.countryState),
                              std::move(arguments.animalIds)};
    // Company names given together with `isPerson` are dropped, as a person has no place for them.
    if (arguments.isPerson)
        return std::make_shared<const PatientOwnerPerson>(std::move(fields));
    return std::make_shared<const PatientOwnerCompany>(std::move(fields), std::move(arguments.companyName),
                                                       std::move(arguments.companyNameAddition1),
                                                       std::move(arguments.companyNameAddition2));
}

std::ostream& operator<<(std::ostream& out, const PatientOwner& owner)
{
    // Prints the identifier and the names, not the whole state: two unequal customers can give the
    // same text.
    out << (owner.isPerson() ? "PatientOwnerPerson(" : "PatientOwnerCompany(") << owner.id().value().toStdString()
        << ", " << owner.firstName().toStdString() << " " << owner.lastName().toStdString();
    if (const auto* company = dynamic_cast<const PatientOwnerCompany*>(&owner))
        out << ", " << company->companyName().toStdString();
    return out << ")";
}

} // namespace movra
