/*
 * Turns the medical cases of one patient into a page of combo box options. Both get and search
 * first obtain a page of case ids and then hand it to withUsers, which reads the full records and
 * gathers the cases that have a veterinarian into a single group without a parent. The data comes
 * through three callables given to the constructor; over binds them to the repositories and the
 * case use case. Without a patient, none of them is called and the answer is a successful empty
 * list.
 */
#include "core/components/combo_box_domain/medical_case_combo_box_use_case.h"

#include "core/components/display_texts/display_texts.h"

#include <vector>

namespace movra {

QString medicalCaseOptionLabel(const MedicalCaseWithResponsibleUser& value)
{
    // The separator stays even without a user: the reason "Limping" then gives "Limping, ".
    return value.medicalCase.reason + QStringLiteral(", ") + (value.user ? displayName(*value.user) : QString());
}

MedicalCaseComboBoxSelectedOption medicalCaseComboBoxSelectedOption(const MedicalCaseWithResponsibleUser& value)
{
    return {medicalCaseOptionLabel(value), value, std::nullopt};
}

MedicalCaseComboBoxUseCase::MedicalCaseComboBoxUseCase(ReadOpenCases readOpenCases, SearchCases searchCases,
                                                       ReadRecord readRecord, std::optional<PatientId> patientId)
    : m_readOpenCases(std::move(readOpenCases))
    , m_searchCases(std::move(searchCases))
    , m_readRecord(std::move(readRecord))
    , m_patientId(std::move(patientId))
{
}

std::shared_ptr<MedicalCaseComboBoxUseCase> MedicalCaseComboBoxUseCase::over(
    std::shared_ptr<MedicalCareRepository> medicalCare, std::shared_ptr<const ElasticSearchRepository> search,
    std::shared_ptr<const MedicalCaseUseCase> cases, std::optional<PatientId> patientId)
{
    // Each lambda holds its own shared pointer, so the sources live at least as long as the use
    // case.
    return std::make_shared<MedicalCaseComboBoxUseCase>(
        [medicalCare](int page, int limit, PatientId patient) {
            return medicalCare->readMedicalCasesForPatient(page, limit, std::move(patient), true);
        },
        [search](int page, int limit, PatientId patient, QString query) {
            return search->searchMedicalCasesForPatient(page, limit, std::move(patient), std::move(query));
        },
        [cases](MedicalCaseId id) { return cases->readMedicalCase(std::move(id)); }, std::move(patientId));
}

QCoro::Task<Result<MedicalCaseComboBoxUseCase::Groups>> MedicalCaseComboBoxUseCase::get(int limit, int page)
{
    if (!m_patientId) {
        co_return Result<Groups>::success({});
    }
    // Copied before the first suspension: after the await only locals and the static withUsers are
    // used, so the pending page no longer depends on this object.
    const auto readRecord = m_readRecord;
    // The combo box passes limit before page, the sources take page before limit. Both are int, so
    // the compiler would not notice a swap.
    const Result<QList<MedicalCaseId>> ids = co_await m_readOpenCases(page, limit, *m_patientId);
    if (ids.isFailure()) {
        co_return Result<Groups>::failure(ids.failure());
    }
    co_return co_await withUsers(readRecord, ids.data());
}

QCoro::Task<Result<MedicalCaseComboBoxUseCase::Groups>> MedicalCaseComboBoxUseCase::search(int limit, int page,
                                                                                           QString query)
{
    // Without a patient the field is disabled; answer like get.
    if (!m_patientId) {
        co_return Result<Groups>::success({});
    }
    const auto readRecord = m_readRecord;
    const Result<MedicalCasePage> found = co_await m_searchCases(page, limit, *m_patientId, std::move(query));
    if (found.isFailure()) {
        co_return Result<Groups>::failure(found.failure());
    }
    co_return co_await withUsers(readRecord, found.data().ids);
}

QCoro::Task<Result<MedicalCaseComboBoxUseCase::Groups>> MedicalCaseComboBoxUseCase::withUsers(ReadRecord readRecord,
                                                                                              QList<MedicalCaseId> ids)
{
    // All record reads are started before the first one is awaited, so they overlap; the answers
    // still follow the order of the ids.
    std::vector<QCoro::Task<Result<MedicalCaseRecord>>> reads;
    for (const MedicalCaseId& id : ids) {
        reads.push_back(readRecord(id));
    }
    std::vector<Result<MedicalCaseRecord>> answers;
    for (auto& read : reads) {
        answers.push_back(co_await std::move(read));
    }
    MedicalCaseComboBoxGroup group{std::nullopt, std::nullopt, {}};
    // Looked at only after every read has been awaited, so the early return on a failure leaves no
    // read pending.
    for (const Result<MedicalCaseRecord>& answer : answers) {
        if (answer.isFailure()) {
            co_return Result<Groups>::failure(answer.failure());
        }
        const MedicalCaseRecord& record = answer.data();
        if (!record.veterinarian) {
            continue; // an unassigned case
        }
        const MedicalCaseWithResponsibleUser value{record.medicalCase, record.veterinarian};
        group.options.append(MedicalCaseComboBoxOption{medicalCaseOptionLabel(value), value});
    }
    // A page whose cases are all unassigned gives no group at all instead of an empty one. A
    // partly unassigned page is just shorter: 10 ids with 3 unassigned cases give 7 options.
    if (group.options.isEmpty()) {
        co_return Result<Groups>::success({});
    }
    co_return Result<Groups>::success({group});
}

QCoro::Task<Result<PaginatedData<MedicalCaseComboBoxGroup>>> MedicalCaseComboBoxUseCase::getPageForElement(
    MedicalCaseComboBoxGroup, int)
{
    co_return Result<PaginatedData<MedicalCaseComboBoxGroup>>::success(PaginatedData<MedicalCaseComboBoxGroup>{0, {}});
}

} // namespace movra
