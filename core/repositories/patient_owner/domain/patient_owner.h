/*
 * Models a customer as an immutable value behind a shared pointer to const. The common fields sit
 * in one struct held by the abstract base, and two final classes add what tells a person from a
 * company. Objects come from PatientOwner::build or straight from the constructors of the two
 * classes, and a change means building a new object. Comparison starts at the pointer or the
 * reference, goes through the virtual `equals` and ends in the field struct.
 */
#pragma once

#include "core/repositories/patient_owner/domain/contact_entries.h"
#include "core/repositories/reference_data/domain/movra_reference.h"
#include "core/repositories/reference_data/domain/salutation.h"
#include "tulm_api/identifiers/identifiers.h"
#include "tulm_api/identifiers/typed_animal_id.h"

#include <QList>
#include <QString>

#include <iosfwd>
#include <memory>
#include <optional>

namespace movra {

// The two kinds of customer, as the edit form's switch shows them; the entity's class carries it.
enum class CustomerTypeEntity { person, company };

// The fields every customer has, in their canonical order.
struct PatientOwnerFields
{
    PatientOwnerId id; // empty text before creation
    Salutation salutation = Salutation::unspecified;
    QString title; // empty when none
    QString firstName;
    QString lastName;
    QString street;
    QString zipCode;
    QString city;
    QList<PhoneNumber> phoneNumbers;
    QList<EMail> emailAddresses;
    CountryReference country;
    std::optional<CountryStateReference> countryState;
    QList<TypedAnimalId> animalIds; // each with its livestock flag

    // Follows the equality of the members, which differs between the lists: customers that differ
    // just in the id of an e-mail entry are equal, while a different phone id makes them unequal.
    // List order counts too.
    bool operator==(const PatientOwnerFields&) const = default;
};

// Declared ahead so that PatientOwnerPtr can be the return type of `build` inside the class
// itself.
class PatientOwner;
using PatientOwnerPtr = std::shared_ptr<const PatientOwner>;

// Named arguments of PatientOwner::build, with designated initializers (every member has an
// explicit default so that leaving one out is not a missing initializer):
//   PatientOwner::build({.isPerson = true, .salutationApiValue = 1, .firstName = ..., ...})
struct PatientOwnerBuildArguments
{
    // Selects the class that `build` creates; the default is a person.
    bool isPerson = true;
    std::optional<PatientOwnerId> id{};
    std::optional<int> salutationApiValue{}; // missing counts as -1 (unspecified)
    QString title{};
    QString firstName{};
    QString lastName{};
    QString street{};
    QString zipCode{};
    QString city{};
    QList<PhoneNumber> phoneNumbers{};
    QList<EMail> emailAddresses{};
    CountryReference country{};
    std::optional<CountryStateReference> countryState{};
    QList<TypedAnimalId> animalIds{};
    // The three company names are used when `isPerson` is false and ignored otherwise.
    QString companyName{};
    QString companyNameAddition1{};
    QString companyNameAddition2{};
};

// A customer of a practice: a person or a company. Immutable; equal when of the same class with
// equal fields (lists element by element).
class PatientOwner
{
public:
    virtual ~PatientOwner() = default;

    // Takes the arguments by value and moves out of them, so a caller that passes a temporary
    // avoids copying the lists.
    static PatientOwnerPtr build(PatientOwnerBuildArguments arguments);

    // This and the accessors below return references into the object, so keep the PatientOwnerPtr
    // for as long as they are in use.
    const PatientOwnerFields& fields() const { return m_fields; }
    const PatientOwnerId& id() const { return m_fields.id; }
    Salutation salutation() const { return m_fields.salutation; }
    const QString& title() const { return m_fields.title; }
    const QString& firstName() const { return m_fields.firstName; }
    const QString& lastName() const { return m_fields.lastName; }
    const QString& street() const { return m_fields.street; }
    const QString& zipCode() const { return m_fields.zipCode; }
    const QString& city() const { return m_fields.city; }
    const QList<PhoneNumber>& phoneNumbers() const { return m_fields.phoneNumbers; }
    const QList<EMail>& emailAddresses() const { return m_fields.emailAddresses; }
    const CountryReference& country() const { return m_fields.country; }
    const std::optional<CountryStateReference>& countryState() const { return m_fields.countryState; }
    const QList<TypedAnimalId>& animalIds() const { return m_fields.animalIds; }

    virtual CustomerTypeEntity customerType() const = 0;
    // Relies on the virtual customerType(), so it must not be called from the constructor of the
    // base.
    bool isPerson() const { return customerType() == CustomerTypeEntity::person; }

    bool operator==(const PatientOwner& other) const { return equals(other); }

protected:
    explicit PatientOwner(PatientOwnerFields fields) : m_fields(std::move(fields)) {}
    // Copying is protected so that a customer can't be sliced to its base; without assignment, the
    // content stays fixed after construction.
    PatientOwner(const PatientOwner&) = default;
    PatientOwner& operator=(const PatientOwner&) = delete;
    // An implementation has to check the class of `other` itself, because operator== passes on
    // whatever customer it gets.
    virtual bool equals(const PatientOwner& other) const = 0;

private:
    PatientOwnerFields m_fields;
};

class PatientOwnerPerson final : public PatientOwner
{
public:
    explicit PatientOwnerPerson(PatientOwnerFields fields) : PatientOwner(std::move(fields)) {}
    CustomerTypeEntity customerType() const override { return CustomerTypeEntity::person; }

protected:
    bool equals(const PatientOwner& other) const override
    {
        // The class is final, so a successful cast means exactly this class. A company gives null
        // here and compares unequal even when all the common fields match.
        const auto* person = dynamic_cast<const PatientOwnerPerson*>(&other);
        return person && fields() == person->fields();
    }
};

class PatientOwnerCompany final : public PatientOwner
{
public:
    PatientOwnerCompany(PatientOwnerFields fields, QString companyName, QString companyNameAddition1,
                        QString companyNameAddition2)
        : PatientOwner(std::move(fields))
        , m_companyName(std::move(companyName))
        , m_companyNameAddition1(std::move(companyNameAddition1))
        , m_companyNameAddition2(std::move(companyNameAddition2))
    {
    }

    CustomerTypeEntity customerType() const override { return CustomerTypeEntity::company; }
    const QString& companyName() const { return m_companyName; }
    const QString& companyNameAddition1() const { return m_companyNameAddition1; }
    const QString& companyNameAddition2() const { return m_companyNameAddition2; }

protected:
    bool equals(const PatientOwner& other) const override
    {
        const auto* company = dynamic_cast<const PatientOwnerCompany*>(&other);
        // The common fields are compared as one struct, so a field added there is covered; a
        // member added to this class has to be added here as well.
        return company && fields() == company->fields() && m_companyName == company->m_companyName &&
               m_companyNameAddition1 == company->m_companyNameAddition1 &&
               m_companyNameAddition2 == company->m_companyNameAddition2;
    }

private:
    QString m_companyName;
    QString m_companyNameAddition1;
    QString m_companyNameAddition2;
};

// Two shared customers compare by value (for results and tests).
inline bool operator==(const PatientOwnerPtr& lhs, const PatientOwnerPtr& rhs)
{
    // Two null pointers are equal, and a null and a customer are not. This also keeps null away
    // from the dereference below. As a non-template function it is preferred to the standard
    // comparison of shared pointers, which would compare addresses.
    if (!lhs || !rhs)
        return lhs.get() == rhs.get();
    return *lhs == *rhs;
}

// One page of customer identifiers.
struct PatientOwnerPage
{
    // May be shorter than `pageSize`, which is the size asked for and not the number of
    // identifiers held.
    QList<PatientOwnerId> ids;
    // A default page has number 1, size 0 and no identifiers.
    int page = 1;
    int pageSize = 0;

    bool operator==(const PatientOwnerPage&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PatientOwner& owner);

} // namespace movra
