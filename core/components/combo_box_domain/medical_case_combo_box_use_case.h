#pragma once

#include "core/components/combo_box/movra_combo_box_types.h"
#include "core/components/use_cases/medical_case_use_case.h"
#include "core/repositories/medical_care/domain/medical_care_repository.h"
#include "core/repositories/search/domain/elastic_search_repository.h"

#include <functional>
#include <memory>
#include <optional>

namespace movra {

// A medical case with its responsible veterinarian; equal when both are equal by value.
struct MedicalCaseWithResponsibleUser
{
    MedicalCase medicalCase;
    std::shared_ptr<const MovraUserHuman> user;

    bool operator==(const MedicalCaseWithResponsibleUser& other) const
    {
        return medicalCase == other.medicalCase && (user == other.user || (user && other.user && *user == *other.user));
    }
};

// "reason, display name of the veterinarian".
QString medicalCaseOptionLabel(const MedicalCaseWithResponsibleUser& value);

using MedicalCaseComboBoxOption = MovraComboBoxOption<MedicalCaseWithResponsibleUser>;
using MedicalCaseComboBoxSelectedOption =
    MovraComboBoxSelectedOption<MovraComboBoxNoParent, MedicalCaseWithResponsibleUser>;
using MedicalCaseComboBoxGroup = MovraComboBoxOptionParent<MovraComboBoxNoParent, MedicalCaseWithResponsibleUser>;

MedicalCaseComboBoxSelectedOption medicalCaseComboBoxSelectedOption(const MedicalCaseWithResponsibleUser& value);

// The cases of one patient: its open cases, or all its cases that the backend's search finds,
// each with its veterinarian. Unassigned cases are left out; a failed case read fails the page.
class MedicalCaseComboBoxUseCase final
    : public MovraComboBoxUseCase<MovraComboBoxNoParent, MedicalCaseWithResponsibleUser>
{
public:
    using Groups = QList<MedicalCaseComboBoxGroup>;
    using ReadOpenCases = std::function<QCoro::Task<Result<QList<MedicalCaseId>>>(int page, int limit, PatientId)>;
    using SearchCases = std::function<QCoro::Task<Result<MedicalCasePage>>(int page, int limit, PatientId, QString)>;
    using ReadRecord = std::function<QCoro::Task<Result<MedicalCaseRecord>>(MedicalCaseId)>;

    MedicalCaseComboBoxUseCase(ReadOpenCases readOpenCases, SearchCases searchCases, ReadRecord readRecord,
                               std::optional<PatientId> patientId);
    // Over the repositories and the case use case of the application.
    static std::shared_ptr<MedicalCaseComboBoxUseCase> over(std::shared_ptr<MedicalCareRepository> medicalCare,
                                                            std::shared_ptr<const ElasticSearchRepository> search,
                                                            std::shared_ptr<const MedicalCaseUseCase> cases,
                                                            std::optional<PatientId> patientId);

    QCoro::Task<Result<Groups>> get(int limit, int page) override;
    QCoro::Task<Result<Groups>> search(int limit, int page, QString query) override;
    // Page 0 without groups.
    QCoro::Task<Result<PaginatedData<MedicalCaseComboBoxGroup>>> getPageForElement(MedicalCaseComboBoxGroup element,
                                                                                   int limit) override;

private:
    static QCoro::Task<Result<Groups>> withUsers(ReadRecord readRecord, QList<MedicalCaseId> ids);

    ReadOpenCases m_readOpenCases;
    SearchCases m_searchCases;
    ReadRecord m_readRecord;
    std::optional<PatientId> m_patientId;
};

} // namespace movra
