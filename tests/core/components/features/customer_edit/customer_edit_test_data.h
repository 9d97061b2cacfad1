#pragma once

// What the customer dialog's tests share: sample countries and practices, and the shared fakes
// scripted as the dialog expects them before a test changes them.

#include "testing/fakes/fake_patient_owner_repository.h"
#include "testing/fakes/fake_reference_data_repositories.h"
#include "testing/fakes/fake_tenant_repository.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QList>

#include <memory>
#include <utility>

namespace movra::testing {

inline FailurePtr failure(const QString& message)
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode, message);
}

inline CountryEntity country(const QString& id, QList<CountryStateReference> states = {},
                             const QString& callingCode = QStringLiteral("+49"))
{
    CountryEntity c;
    c.reference = CountryReference(id);
    c.iso3 = id;
    c.countryCallingCode = callingCode;
    c.countryStateReferences = std::move(states);
    return c;
}

inline TenantTenant tenantIn(const QString& countryId)
{
    TenantTenant t;
    t.id = TenantId(QStringLiteral("t1"));
    t.name = QStringLiteral("Practice");
    t.address.country = CountryReference(countryId);
    return t;
}

// Countries that answer an empty list until a test scripts them.
inline std::shared_ptr<FakeCountryRepository> noCountries()
{
    auto countries = std::make_shared<FakeCountryRepository>();
    countries->onReadAll.returns({});
    return countries;
}

// Every create and update of a customer answers `answer`.
inline void answerSaves(FakePatientOwnerRepository& owners, const Result<PatientOwnerId>& answer)
{
    owners.onCreate.answers(answer);
    owners.onUpdate.answers(answer);
}

// Customers that accept every save and list none; reading one fails until a test scripts it.
inline std::shared_ptr<FakePatientOwnerRepository> acceptingOwners()
{
    auto owners = std::make_shared<FakePatientOwnerRepository>();
    answerSaves(*owners, Result<PatientOwnerId>::success(PatientOwnerId(QStringLiteral("new-owner"))));
    owners->onReadAllIds.returns({});
    owners->onFindPageForId.returns({});
    return owners;
}

} // namespace movra::testing
