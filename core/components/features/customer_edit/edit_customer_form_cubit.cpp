/*
 * Holds the customer form's values, loads them, and saves them as a new or changed customer.
 * initialize() runs readForm(), which reads countries, then the tenant, then the customer if an id
 * was given, and passes the finished state to record(). That snapshot is what hasDataChanged()
 * later compares with. The change methods store what the form reports, and saveOrUpdateCustomer()
 * builds a PatientOwner from the state. The presence of m_patientOwnerId decides between create
 * and update.
 */
#include "core/components/features/customer_edit/edit_customer_form_cubit.h"

#include "core/components/features/customer_edit/country_list.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/reference_data/domain/reference_data_repositories.h"
#include "core/repositories/tenant/domain/tenant_repository.h"
#include "tulm_api/failures/unknown_failure.h"

#include <algorithm>

namespace movra {

namespace {

// Gives a step without a repository the same kind of failure that a failed read would give, so the
// code after it needs no separate branch.
template<class T>
Result<T> missingRepository()
{
    return Result<T>::failure(
        makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: no repository")));
}

} // namespace

EditCustomerFormCubit::EditCustomerFormCubit(std::shared_ptr<CountryRepository> countries,
                                             std::shared_ptr<PatientOwnerRepository> patientOwners,
                                             std::shared_ptr<TenantRepository> tenants, CountryEntity defaultCountry,
                                             std::optional<PatientOwnerId> patientOwnerId, QObject* parent)
    : SafeEmit<Cubit<EditCustomerFormState>>(
          [&] {
              // Built inside the base class initializer, when the members of this class do not
              // exist yet, so it may use only the constructor's parameters.
              EditCustomerFormState initial;
              initial.country = std::move(defaultCountry);
              return initial;
          }(),
          parent)
    , m_countries(std::move(countries))
    , m_patientOwners(std::move(patientOwners))
    , m_tenants(std::move(tenants))
    , m_patientOwnerId(std::move(patientOwnerId))
{
}

// The snapshot is stored before the state is emitted, so that a listener asking hasDataChanged()
// during that emission already gets the right answer.
void EditCustomerFormCubit::record(EditCustomerFormState loaded)
{
    m_initialState = loaded;
    emitState(std::move(loaded));
}

QCoro::Task<> EditCustomerFormCubit::initialize()
{
    return loadInSteps([this](const LoadRun& run) { return readForm(run); });
}

// The three reads differ in how they fail: missing countries are tolerated, a tenant failure is
// noted while reading goes on, and a customer failure ends the load.
QCoro::Task<> EditCustomerFormCubit::readForm(LoadRun run)
{
    // 1. Countries; without them the dialog goes on with an empty choice.
    QList<CountryEntity> read;
    if (m_countries) {
        QCoro::Task<Result<QList<CountryEntity>>> pending = run.read([&] { return m_countries->readAll(false); });
        const Result<QList<CountryEntity>> countries = co_await std::move(pending);
        if (countries.isSuccess()) {
            read = countries.data();
        }
    }
    // The choices get a sorted copy, while the list as read is kept for the lookup in the next
    // step.
    change([&](EditCustomerFormState& s) { s.countries = sortedCountries(read); });

    // 2. The practice's country preselects the address's country.
    Result<TenantTenant> tenant = missingRepository<TenantTenant>();
    if (m_tenants) {
        QCoro::Task<Result<TenantTenant>> pending = run.read([&] { return m_tenants->readCurrentTenant(); });
        tenant = co_await std::move(pending);
    }
    // isLoading stays set here, and the view shows the error regardless. The error remains in the
    // state through the later steps.
    if (tenant.isFailure()) {
        change([&](EditCustomerFormState& s) { s.error = tenant.failure(); });
    } else {
        // Looked up in the list as read, so this country's states keep the order they came in.
        const CountryReference& wanted = tenant.data().address.country;
        const auto found =
            std::find_if(read.cbegin(), read.cend(), [&](const CountryEntity& c) { return c.reference == wanted; });
        // Still loading while a customer is to be read: a form built before its contact rows
        // arrive would show them empty and hand its empty rows back as the customer's.
        change([&](EditCustomerFormState& s) {
            // If the practice's country is not in the list, the default country from the
            // constructor stays.
            if (found != read.cend()) {
                s.country = *found;
            }
        });
    }

    // With no customer to read, the state reached so far becomes the snapshot, and an untouched
    // new form counts as unchanged.
    if (!m_patientOwnerId) {
        EditCustomerFormState loaded = state();
        loaded.isLoading = false;
        record(std::move(loaded));
        co_return;
    }

    // 3. The customer being edited.
    Result<PatientOwnerPtr> owner = missingRepository<PatientOwnerPtr>();
    if (m_patientOwners) {
        const PatientOwnerId id = *m_patientOwnerId;
        QCoro::Task<Result<PatientOwnerPtr>> pending = run.read([&] { return m_patientOwners->read(id); });
        owner = co_await std::move(pending);
    }
    // The data is looked at only after success. A success that carries a null customer is turned
    // into a failure of its own, as there is nothing to fill the form with.
    if (owner.isFailure() || !owner.data()) {
        const FailurePtr failure =
            owner.isFailure()
                ? owner.failure()
                : makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: null"));
        change([&](EditCustomerFormState& s) {
            s.isLoading = false;
            s.error = failure;
        });
        co_return;
    }
    const PatientOwner& customer = *owner.data();
    // The customer's values are gathered in a copy and emitted once together with the end of
    // loading, so the form is not built from half a customer.
    EditCustomerFormState loaded = state();
    loaded.isLoading = false;
    loaded.initialAnimalIds = customer.animalIds();
    loaded.customerType = customer.customerType();
    loaded.firstName = customer.firstName();
    loaded.lastName = customer.lastName();
    loaded.title = customer.title();
    // Unspecified is left as no value, just as changeSalutation() stores it. Otherwise the form
    // reporting its untouched choice would look like an edit.
    if (customer.salutation() != Salutation::unspecified) {
        loaded.salutation = customer.salutation();
    }
    loaded.city = customer.city();
    loaded.streetAndNumber = customer.street();
    loaded.zipCode = customer.zipCode();
    loaded.countryState = customer.countryState();
    loaded.emailAddresses = customer.emailAddresses();
    loaded.phoneNumbers = customer.phoneNumbers();
    const auto match = std::find_if(loaded.countries.cbegin(), loaded.countries.cend(),
                                    [&](const CountryEntity& c) { return c.reference == customer.country(); });
    // The customer's country replaces the preselected one. If it is not in the list, the first by
    // translated name is taken: with Austria and Germany listed and a customer from elsewhere,
    // Austria.
    if (match != loaded.countries.cend()) {
        loaded.country = *match;
    } else if (!loaded.countries.isEmpty()) {
        loaded.country = loaded.countries.first();
    } // else: no countries were read; the preselected country stays.
    // The company's names go into the three address lines, where the form edits them and the save
    // reads them back.
    if (const auto* company = dynamic_cast<const PatientOwnerCompany*>(&customer)) {
        loaded.addressLine1 = company->companyName();
        loaded.addressLine2 = company->companyNameAddition1();
        loaded.addressLine3 = company->companyNameAddition2();
    }
    record(std::move(loaded));
}

// Compares whole states, so typing a letter and deleting it again counts as unchanged. Before a
// snapshot exists the answer is yes.
bool EditCustomerFormCubit::hasDataChanged() const
{
    return !m_initialState || !(*m_initialState == state());
}

void EditCustomerFormCubit::changeCustomerType(CustomerTypeEntity type)
{
    // One loading emission lets the view build the dialog afresh for the other type.
    change([](EditCustomerFormState& s) { s.isLoading = true; });
    // The type and the end of loading go out in one emission, so the next dialog is built for the
    // new type. The other values stay as they are.
    change([type](EditCustomerFormState& s) {
        s.customerType = type;
        s.isLoading = false;
    });
}

void EditCustomerFormCubit::changeSalutation(Salutation salutation)
{
    // "Unspecified" is what a form reports before anything was chosen: no salutation.
    change([salutation](EditCustomerFormState& s) {
        s.salutation = salutation == Salutation::unspecified ? std::nullopt : std::optional(salutation);
    });
}

void EditCustomerFormCubit::changeTitle(const QString& text)
{
    change([&](EditCustomerFormState& s) { s.title = text; });
}

void EditCustomerFormCubit::changeFirstName(const QString& text)
{
    change([&](EditCustomerFormState& s) { s.firstName = text; });
}

void EditCustomerFormCubit::changeLastName(const QString& text)
{
    change([&](EditCustomerFormState& s) { s.lastName = text; });
}

void EditCustomerFormCubit::changeStreetAndNumber(const QString& text)
{
    change([&](EditCustomerFormState& s) { s.streetAndNumber = text; });
}

void EditCustomerFormCubit::changeZipCode(const QString& text)
{
    change([&](EditCustomerFormState& s) { s.zipCode = text; });
}

void EditCustomerFormCubit::changeCity(const QString& text)
{
    change([&](EditCustomerFormState& s) { s.city = text; });
}

// A state belongs to its country, so both change in one step and no listener sees the new country
// with the old state.
void EditCustomerFormCubit::changeCountry(const CountryEntity& country)
{
    change([&](EditCustomerFormState& s) {
        s.country = country;
        s.countryState.reset();
    });
}

void EditCustomerFormCubit::changeState(const std::optional<CountryStateReference>& countryState)
{
    change([&](EditCustomerFormState& s) { s.countryState = countryState; });
}

void EditCustomerFormCubit::changeAddress1(const QString& text)
{
    change([&](EditCustomerFormState& s) { s.addressLine1 = text; });
}

void EditCustomerFormCubit::changeAddress2(const QString& text)
{
    change([&](EditCustomerFormState& s) { s.addressLine2 = text; });
}

void EditCustomerFormCubit::changeAddress3(const QString& text)
{
    change([&](EditCustomerFormState& s) { s.addressLine3 = text; });
}

// Rows without a number are left out: "123" and an empty row give one entry. Adding a blank row is
// therefore not a change and is not saved.
void EditCustomerFormCubit::changePhoneNumbers(const QList<PhoneNumber>& phoneNumbers)
{
    QList<PhoneNumber> kept;
    std::copy_if(phoneNumbers.cbegin(), phoneNumbers.cend(), std::back_inserter(kept),
                 [](const PhoneNumber& p) { return !p.number.isEmpty(); });
    change([&](EditCustomerFormState& s) { s.phoneNumbers = kept; });
}

void EditCustomerFormCubit::changeEmailAddresses(const QList<EMail>& emailAddresses)
{
    QList<EMail> kept;
    std::copy_if(emailAddresses.cbegin(), emailAddresses.cend(), std::back_inserter(kept),
                 [](const EMail& e) { return !e.address.isEmpty(); });
    change([&](EditCustomerFormState& s) { s.emailAddresses = kept; });
}

// No load(): the caller awaits its answer, which load() does not give; its calls are
// awaited through guard().
QCoro::Task<Result<PatientOwnerId>> EditCustomerFormCubit::saveOrUpdateCustomer()
{
    // This emission makes the view replace the dialog with the progress display before the
    // customer is built.
    change([](EditCustomerFormState& s) { s.isLoading = true; });
    // The values are copied into the customer before the first wait, so later changes of the state
    // do not reach this save.
    const EditCustomerFormState& s = state();

    // The backend takes the whole contact list as new entries, in both modes.
    QList<PhoneNumber> phoneNumbers;
    for (const PhoneNumber& phone : s.phoneNumbers) {
        phoneNumbers << phone.copyWith(QString());
    }
    QList<EMail> emailAddresses;
    for (const EMail& mail : s.emailAddresses) {
        emailAddresses << mail.copyWith(QString());
    }
    // Company lines typed before switching to person stay in the state but are sent empty. First
    // and last name are sent for both types.
    const bool isPerson = s.customerType == CustomerTypeEntity::person;
    PatientOwnerPtr owner = PatientOwner::build({
        .isPerson = isPerson,
        .id = m_patientOwnerId,
        .salutationApiValue = salutation::apiValue(s.salutation.value_or(Salutation::unspecified)),
        .title = s.title,
        .firstName = s.firstName,
        .lastName = s.lastName,
        .street = s.streetAndNumber,
        .zipCode = s.zipCode,
        .city = s.city,
        .phoneNumbers = phoneNumbers,
        .emailAddresses = emailAddresses,
        .country = s.country.reference,
        .countryState = s.countryState,
        .animalIds = s.initialAnimalIds,
        .companyName = isPerson ? QString() : s.addressLine1,
        .companyNameAddition1 = isPerson ? QString() : s.addressLine2,
        .companyNameAddition2 = isPerson ? QString() : s.addressLine3,
    });

    // Stays the answer if there is no repository to call.
    Result<PatientOwnerId> result = missingRepository<PatientOwnerId>();
    try {
        if (m_patientOwners) {
            QCoro::Task<Result<PatientOwnerId>> pending = guard(
                [&] { return m_patientOwnerId ? m_patientOwners->update(owner) : m_patientOwners->create(owner); });
            result = co_await std::move(pending);
        }
    } catch (const OperationCancelled&) {
        // Returns without touching the state, because a cancelled wait means the dialog is closed
        // and nobody is left to show it.
        co_return Result<PatientOwnerId>::failure(
            makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: dialog closed")));
    }
    // Cleared after success and failure alike, which brings the dialog back. The failure is not
    // put into the state, where it would replace the form with the error box, but returned to the
    // caller.
    change([](EditCustomerFormState& next) { next.isLoading = false; });
    co_return result;
}

} // namespace movra
