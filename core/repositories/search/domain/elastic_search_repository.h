#pragma once

#include "core/repositories/medical_care/domain/medical_case_page.h"
#include "core/repositories/patient_owner/domain/patient_owner.h"
#include "core/repositories/test_guide/domain/test_guide.h"
#include "tulm_api/result/result.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace movra {

// Full-text search of customers, medical cases and test guides: each search returns one page of
// identifiers, with the requested page and page size, in the backend's order.
class ElasticSearchRepository
{
public:
    virtual ~ElasticSearchRepository() = default;

    virtual QCoro::Task<Result<PatientOwnerPage>> searchPatientOwner(int page, int pageSize, QString query) const = 0;
    virtual QCoro::Task<Result<MedicalCasePage>> searchMedicalCases(int page, int pageSize, QString query) const = 0;
    virtual QCoro::Task<Result<MedicalCasePage>> searchMedicalCasesForPatient(int page, int pageSize,
                                                                              PatientId patientId,
                                                                              QString query) const = 0;
    virtual QCoro::Task<Result<TestGuidePage>> searchTestGuides(int page, int pageSize, QString query) const = 0;
};

} // namespace movra
