#pragma once

// Full-text searches, each call scriptable and recorded.

#include "core/repositories/search/domain/elastic_search_repository.h"
#include "testing/fakes/fake_call.h"

#include <utility>

namespace movra::testing {

class FakeElasticSearchRepository : public ElasticSearchRepository
{
public:
    FakeCall<PatientOwnerPage, int, int, QString> onSearchPatientOwner{QStringLiteral("ElasticSearchRepository::searchPatientOwner")};
    FakeCall<MedicalCasePage, int, int, QString> onSearchMedicalCases{QStringLiteral("ElasticSearchRepository::searchMedicalCases")};
    FakeCall<MedicalCasePage, int, int, PatientId, QString> onSearchMedicalCasesForPatient{QStringLiteral("ElasticSearchRepository::searchMedicalCasesForPatient")};
    FakeCall<TestGuidePage, int, int, QString> onSearchTestGuides{QStringLiteral("ElasticSearchRepository::searchTestGuides")};

    QCoro::Task<Result<PatientOwnerPage>> searchPatientOwner(int page, int pageSize, QString query) const override { return onSearchPatientOwner(std::move(page), std::move(pageSize), std::move(query)); }
    QCoro::Task<Result<MedicalCasePage>> searchMedicalCases(int page, int pageSize, QString query) const override { return onSearchMedicalCases(std::move(page), std::move(pageSize), std::move(query)); }
    QCoro::Task<Result<MedicalCasePage>> searchMedicalCasesForPatient(int page, int pageSize, PatientId patientId, QString query) const override { return onSearchMedicalCasesForPatient(std::move(page), std::move(pageSize), std::move(patientId), std::move(query)); }
    QCoro::Task<Result<TestGuidePage>> searchTestGuides(int page, int pageSize, QString query) const override { return onSearchTestGuides(std::move(page), std::move(pageSize), std::move(query)); }
};

} // namespace movra::testing
