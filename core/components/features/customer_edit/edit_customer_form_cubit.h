#pragma once

#include "core/bloc/safe_emit.h"
#include "core/bloc/state_holder.h"
#include "core/repositories/patient_owner/domain/patient_owner.h"
#include "core/repositories/reference_data/domain/reference_entities.h"
#include "tulm_api/failures/failure.h"
#include "tulm_api/identifiers/identifiers.h"
#include "tulm_api/result/result.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

class CountryRepository;
class PatientOwnerRepository;
class TenantRepository;

struct EditCustomerFormState
{
    QList<TypedAnimalId> initialAnimalIds; // written back unchanged on save
    QList<CountryEntity> countries;        // sorted by name, states sorted too
    CountryEntity country;
    bool isLoading = true;
    FailurePtr error; // a failure while loading: the view shows only the error box
    std::optional<CountryStateReference> countryState;
    std::optional<Salutation> salutation;
    QString title;
    QString firstName;
    QString lastName;
    QString streetAndNumber;
    QString zipCode;
    QString city;
    QList<PhoneNumber> phoneNumbers; // only rows with a number
    QList<EMail> emailAddresses;     // only rows with an address
    QString addressLine1;            // company name
    QString addressLine2;            // company name suffix
    QString addressLine3;            // additional company name suffix
    CustomerTypeEntity customerType = CustomerTypeEntity::person;

    bool operator==(const EditCustomerFormState& other) const
    {
        return initialAnimalIds == other.initialAnimalIds && countries == other.countries && country == other.country &&
               isLoading == other.isLoading && sameFailure(error, other.error) && countryState == other.countryState &&
               salutation == other.salutation && title == other.title && firstName == other.firstName &&
               lastName == other.lastName && streetAndNumber == other.streetAndNumber && zipCode == other.zipCode &&
               city == other.city && phoneNumbers == other.phoneNumbers && emailAddresses == other.emailAddresses &&
               addressLine1 == other.addressLine1 && addressLine2 == other.addressLine2 &&
               addressLine3 == other.addressLine3 && customerType == other.customerType;
    }
};

// Creates or edits one customer. Holds the entries of the form; the first complete state is
// kept to tell whether anything was changed.
class EditCustomerFormCubit : public SafeEmit<Cubit<EditCustomerFormState>>
{
public:
    EditCustomerFormCubit(std::shared_ptr<CountryRepository> countries,
                          std::shared_ptr<PatientOwnerRepository> patientOwners,
                          std::shared_ptr<TenantRepository> tenants, CountryEntity defaultCountry,
                          std::optional<PatientOwnerId> patientOwnerId, QObject* parent = nullptr);

    const std::optional<PatientOwnerId>& patientOwnerId() const { return m_patientOwnerId; }
    bool isCreating() const { return !m_patientOwnerId.has_value(); }

    // Countries, then the practice's country, then (when editing) the customer.
    QCoro::Task<> initialize();
    // True while nothing is recorded yet, else whether the state differs from the recorded one.
    bool hasDataChanged() const;

    void changeCustomerType(CustomerTypeEntity type);
    void changeSalutation(Salutation salutation);
    void changeTitle(const QString& text);
    void changeFirstName(const QString& text);
    void changeLastName(const QString& text);
    void changeStreetAndNumber(const QString& text);
    void changeZipCode(const QString& text);
    void changeCity(const QString& text);
    // Sets the country and clears the state of the previous one.
    void changeCountry(const CountryEntity& country);
    void changeState(const std::optional<CountryStateReference>& state);
    void changeAddress1(const QString& text);
    void changeAddress2(const QString& text);
    void changeAddress3(const QString& text);
    // Keeps only the rows that carry a number / an address, in their order.
    void changePhoneNumbers(const QList<PhoneNumber>& phoneNumbers);
    void changeEmailAddresses(const QList<EMail>& emailAddresses);

    // Creates or updates the customer from the state; the identifier of the saved customer or
    // the repository's failure. The failure is not kept in the state: the view shows it.
    QCoro::Task<Result<PatientOwnerId>> saveOrUpdateCustomer();

private:
    QCoro::Task<> readForm(LoadRun run);
    template<class Change>
    void change(Change&& apply)
    {
        EditCustomerFormState next = state();
        apply(next);
        emitState(std::move(next));
    }
    void record(EditCustomerFormState loaded);

    std::shared_ptr<CountryRepository> m_countries;
    std::shared_ptr<PatientOwnerRepository> m_patientOwners;
    std::shared_ptr<TenantRepository> m_tenants;
    std::optional<PatientOwnerId> m_patientOwnerId;
    std::optional<EditCustomerFormState> m_initialState;
};

} // namespace movra
