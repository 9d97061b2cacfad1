/*
 * Carries out the medical-care repository operations as calls to the backend's gRPC service. A
 * method fills a request, sends it through the data source and maps the answer to domain values,
 * and the outcome reaches the caller as a Result. Except for deleteMedicalTreatment, the methods
 * do this in a coroutine lambda handed to repositoryCall, where responseOrPassOn unwraps the
 * answer. Reading a case looks in the shared case cache first. The lambdas capture this, so the
 * repository has to outlive the tasks it has handed out.
 */
#include "core/repositories/medical_care/data/medical_care_repository_tulm_api.h"

#include "core/repositories/medical_care/data/medical_care_mappers.h"
#include "core/repositories/repository_support/repository_call.h"
#include "tulm_api/conversions/proto_date_time.h"

namespace movra {

namespace {

using Api = MedicalCareService::StubInterface::async_interface;

std::string wire(const QString& value)
{
    return value.toStdString();
}

// The caller names Id, and Repeated is deduced from the argument. Order and duplicates are kept as
// sent, and an empty field gives an empty list.
template<class Id, class Repeated>
QList<Id> idsOf(const Repeated& ids)
{
    QList<Id> result;
    result.reserve(ids.size());
    for (const std::string& id : ids) {
        result.push_back(Id(QString::fromStdString(id)));
    }
    return result;
}

} // namespace

MedicalCareRepositoryTulmApi::MedicalCareRepositoryTulmApi(std::shared_ptr<MedicalCareDataSourceTulmApi> dataSource,
                                                           std::shared_ptr<CaseCache> caseCache)
    : m_dataSource(std::move(dataSource))
    , m_caseCache(std::move(caseCache))
{
}

// For the case where the call itself went through but the backend did not report success, so there
// is no failure from the call to pass on. The object is built on first use and then shared; C++
// makes that initialisation safe across threads, and the pointee is const, so sharing it needs no
// lock.
FailurePtr MedicalCareRepositoryTulmApi::deleteTreatmentFailure()
{
    static const FailurePtr failure = std::make_shared<const UnknownFailure>(
        UnknownFailure::kCode, QStringLiteral("Unknown failure: Failed to delete medical treatment"),
        std::make_shared<const ExceptionError>(QStringLiteral("Failed to delete medical treatment")));
    return failure;
}

QCoro::Task<Result<MedicalCase>> MedicalCareRepositoryTulmApi::readMedicalCase(MedicalCaseId id)
{
    // Not a coroutine itself: a lambda temporary inside a co_await expression is destroyed twice
    // by GCC 12, so the cache is consulted inside the body.
    return repositoryCall<MedicalCase>(name(), [this, id = std::move(id)]() -> QCoro::Task<MedicalCase> {
        // A hit ends the call here, without a request to the backend.
        if (auto cached = m_caseCache->getItem(id.value())) {
            co_return *cached;
        }
        // Taken before the request goes out, because the cache can change while the coroutine is
        // suspended. Read after the co_await, it would give the generation at the time of the
        // answer instead of the one in which the question was asked.
        const quint64 asked = m_caseCache->generation();
        ReadMedicalCaseRequest request;
        request.set_id(wire(id.value()));
        const auto response = responseOrPassOn(co_await m_dataSource->call(&Api::ReadMedicalCase, std::move(request)));
        // Converted before anything is stored: the mapper throws for a treatment of an unknown
        // kind, and such a case then never reaches the cache.
        MedicalCase medicalCase = MedicalCaseMapper{}.toEntity(response.medical_case());
        // Under the identifier that was asked for, so the next read of it hits even if the
        // backend answers with another spelling of the identifier.
        m_caseCache->setItemAskedIn(asked, medicalCase, id.value());
        co_return medicalCase;
    });
}

QCoro::Task<Result<MedicalCaseId>> MedicalCareRepositoryTulmApi::createMedicalCase(MedicalCase medicalCase)
{
    // The argument is moved into the lambda because this function returns its task without waiting
    // for the body; a reference to the parameter would dangle. The captures live in the lambda
    // object and not in the coroutine frame, so the body relies on repositoryCall keeping that
    // object until the task has finished. The same holds for the other methods built this way.
    return repositoryCall<MedicalCaseId>(
        name(), [this, medicalCase = std::move(medicalCase)]() -> QCoro::Task<MedicalCaseId> {
            CreateMedicalCaseRequest request;
            *request.mutable_medical_case() = MedicalCaseMapper{}.toDto(medicalCase);
            const auto response =
                responseOrPassOn(co_await m_dataSource->call(&Api::CreateMedicalCase, std::move(request)));
            // The answer carries just the identifier, so a caller that wants the case as the
            // backend stored it has to read it.
            co_return MedicalCaseId(QString::fromStdString(response.id()));
        });
}

QCoro::Task<Result<MedicalCaseId>> MedicalCareRepositoryTulmApi::updateMedicalCase(MedicalCase medicalCase)
{
    return repositoryCall<MedicalCaseId>(
        name(), [this, medicalCase = std::move(medicalCase)]() -> QCoro::Task<MedicalCaseId> {
            // The message is filled from the whole entity, not from a set of changes. The caller
            // has to pass a complete case: an empty reason, for example, is sent as an empty
            // reason.
            UpdateMedicalCaseRequest request;
            *request.mutable_medical_case() = MedicalCaseMapper{}.toDto(medicalCase);
            const auto response =
                responseOrPassOn(co_await m_dataSource->call(&Api::UpdateMedicalCase, std::move(request)));
            co_return MedicalCaseId(QString::fromStdString(response.id()));
        });
}

QCoro::Task<Result<MedicalCaseId>> MedicalCareRepositoryTulmApi::deleteMedicalCase(MedicalCaseId id)
{
    return repositoryCall<MedicalCaseId>(name(), [this, id = std::move(id)]() -> QCoro::Task<MedicalCaseId> {
        DeleteMedicalCaseRequest request;
        request.set_id(wire(id.value()));
        const auto response =
            responseOrPassOn(co_await m_dataSource->call(&Api::DeleteMedicalCase, std::move(request)));
        // The identifier comes from the answer and is not the argument handed back.
        co_return MedicalCaseId(QString::fromStdString(response.id()));
    });
}

QCoro::Task<Result<MedicalTreatment>> MedicalCareRepositoryTulmApi::readMedicalTreatment(MedicalTreatmentId id)
{
    return repositoryCall<MedicalTreatment>(name(), [this, id = std::move(id)]() -> QCoro::Task<MedicalTreatment> {
        ReadMedicalTreatmentRequest request;
        request.set_id(wire(id.value()));
        const auto response =
            responseOrPassOn(co_await m_dataSource->call(&Api::ReadMedicalTreatment, std::move(request)));
        // The conversion runs inside the body given to repositoryCall, so an exception from the
        // mapper is raised there and not in the caller's code.
        co_return MedicalTreatmentMapper{}.toEntity(response.medical_treatment());
    });
}

QCoro::Task<Result<MedicalTreatmentId>> MedicalCareRepositoryTulmApi::createMedicalTreatment(MedicalTreatment treatment)
{
    return repositoryCall<MedicalTreatmentId>(
        name(), [this, treatment = std::move(treatment)]() -> QCoro::Task<MedicalTreatmentId> {
            // The treatment's own id is sent as the caller set it, but the identifier to go on
            // with is the one in the answer.
            CreateMedicalTreatmentRequest request;
            *request.mutable_medical_treatment() = MedicalTreatmentMapper{}.toDto(treatment);
            const auto response =
                responseOrPassOn(co_await m_dataSource->call(&Api::CreateMedicalTreatment, std::move(request)));
            co_return MedicalTreatmentId(QString::fromStdString(response.id()));
        });
}

QCoro::Task<Result<MedicalTreatmentId>> MedicalCareRepositoryTulmApi::updateMedicalTreatment(MedicalTreatmentId id,
                                                                                             QString reason,
                                                                                             UserId userId)
{
    // The request names the treatment and carries a reason and a user, nothing else, so no other
    // field of a treatment can be changed through this method.
    UpdateMedicalTreatmentRequest request;
    request.set_medical_treatment_id(wire(id.value()));
    request.set_reason(wire(reason));
    request.set_user_id(wire(userId.value()));
    return repositoryCall<MedicalTreatmentId>(
        name(), [this, request = std::move(request)]() -> QCoro::Task<MedicalTreatmentId> {
            // The lambda is not mutable, so its captured request is const here and is passed
            // without std::move, which could not move from it anyway.
            const auto response = responseOrPassOn(co_await m_dataSource->call(&Api::UpdateMedicalTreatment, request));
            co_return MedicalTreatmentId(QString::fromStdString(response.id()));
        });
}

// A coroutine in its own right: the identifier lives in the coroutine frame, so no lambda capture
// is needed.
QCoro::Task<Result<bool>> MedicalCareRepositoryTulmApi::deleteMedicalTreatment(MedicalTreatmentId id)
{
    DeleteMedicalTreatmentRequest request;
    request.set_id(wire(id.value()));
    // Kept as a Result instead of being unwrapped, because the two ways to fail are handled
    // differently: a failed call is logged and its failure returned, while an answer without
    // success gets the fixed deletion failure.
    const Result<DeleteMedicalTreatmentResponse> response =
        co_await m_dataSource->call(&Api::DeleteMedicalTreatment, std::move(request));
    if (response.isFailure()) {
        co_return logAndReturnFailure<bool>(name(), response.failure());
    }
    if (!response.data().success()) {
        co_return Result<bool>::failure(deleteTreatmentFailure());
    }
    // A successful Result holds true and nothing else; a deletion that did not happen arrives as a
    // failure, so callers have to test for failure and not for false.
    co_return Result<bool>::success(true);
}

QCoro::Task<Result<QList<MedicalTreatmentId>>> MedicalCareRepositoryTulmApi::readMedicalTreatmentIds(
    MedicalCaseId caseId)
{
    return repositoryCall<QList<MedicalTreatmentId>>(
        name(), [this, caseId = std::move(caseId)]() -> QCoro::Task<QList<MedicalTreatmentId>> {
            ReadMedicalTreatmentsForMedicalCaseRequest request;
            // The id field of this request takes the identifier of the case, not of a treatment.
            request.set_id(wire(caseId.value()));
            const auto response = responseOrPassOn(
                co_await m_dataSource->call(&Api::ReadMedicalTreatmentsForMedicalCase, std::move(request)));
            // Identifiers only; the content of a treatment takes a separate readMedicalTreatment
            // call.
            co_return idsOf<MedicalTreatmentId>(response.ids());
        });
}

QCoro::Task<Result<QList<PatientTreatmentEntry>>> MedicalCareRepositoryTulmApi::readMedicalTreatmentIdsForPatient(
    PatientId patientId)
{
    return repositoryCall<QList<PatientTreatmentEntry>>(
        name(), [this, patientId = std::move(patientId)]() -> QCoro::Task<QList<PatientTreatmentEntry>> {
            ReadMedicalTreatmentsForPatientRequest request;
            request.set_patient_id(wire(patientId.value()));
            const auto response = responseOrPassOn(
                co_await m_dataSource->call(&Api::ReadMedicalTreatmentsForPatient, std::move(request)));
            QList<PatientTreatmentEntry> entries;
            entries.reserve(response.medical_treatments_size());
            for (const auto& entry : response.medical_treatments()) {
                // The braces fill PatientTreatmentEntry by position, so the case, the date and the
                // treatment have to stay in the order of its members.
                entries.push_back({MedicalCaseId(QString::fromStdString(entry.medical_case_id())),
                                   ProtoTimestamp::toDateTime(entry.treatment_date_utc()),
                                   MedicalTreatmentId(QString::fromStdString(entry.medical_treatment_id()))});
            }
            co_return entries;
        });
}

QCoro::Task<Result<bool>> MedicalCareRepositoryTulmApi::markMedicalTreatmentAsRead(MedicalTreatmentId id)
{
    return repositoryCall<bool>(name(), [this, id = std::move(id)]() -> QCoro::Task<bool> {
        MarkMedicalTreatmentAsReadRequest request;
        request.set_medical_treatment_id(wire(id.value()));
        const auto response =
            responseOrPassOn(co_await m_dataSource->call(&Api::MarkMedicalTreatmentAsRead, std::move(request)));
        // A false is still a successful call: it means that the backend reported no change of
        // status.
        co_return response.status_has_changed();
    });
}

QCoro::Task<Result<MedicalTreatmentId>> MedicalCareRepositoryTulmApi::reassignMedicalTreatment(
    MedicalTreatmentId id, PatientId patientId, PatientOwnerId patientOwnerId, QString reason,
    MedicalCaseId targetCaseId, UserId userId)
{
    ReassignMedicalTreatmentRequest request;
    // The pointer belongs to the request, and the accessor creates the nested message. It must not
    // be used once the request has been moved into the lambda below.
    auto* dto = request.mutable_medical_treatment();
    dto->set_medical_treatment_id(wire(id.value()));
    // The case that the treatment moves to. The request has no field for the case it leaves, so
    // the backend has to find that from the treatment's identifier.
    dto->set_medical_case_id(wire(targetCaseId.value()));
    dto->set_user_id(wire(userId.value()));
    dto->set_reason(wire(reason));
    dto->set_patient_id(wire(patientId.value()));
    dto->set_patient_owner_id(wire(patientOwnerId.value()));
    return repositoryCall<MedicalTreatmentId>(
        name(), [this, request = std::move(request)]() -> QCoro::Task<MedicalTreatmentId> {
            const auto response =
                responseOrPassOn(co_await m_dataSource->call(&Api::ReassignMedicalTreatment, request));
            co_return MedicalTreatmentId(QString::fromStdString(response.id()));
        });
}

QCoro::Task<Result<QList<MedicalCaseId>>> MedicalCareRepositoryTulmApi::readMedicalCasesForPatient(
    int page, int pageSize, PatientId patientId, bool /*openCasesOnly*/)
{
    ReadMedicalCasesForPatientWithPagingRequest request;
    request.set_patient_id(wire(patientId.value()));
    // Page and page size are passed on as given, with no range check on this side.
    request.set_page(page);
    request.set_page_size(pageSize);
    request.set_include_open_cases_only(true);
    return repositoryCall<QList<MedicalCaseId>>(
        name(), [this, request = std::move(request)]() -> QCoro::Task<QList<MedicalCaseId>> {
            const auto response =
                responseOrPassOn(co_await m_dataSource->call(&Api::ReadMedicalCasesForPatientWithPaging, request));
            // Holds the identifiers of one page. The returned list does not say whether further
            // pages follow.
            co_return idsOf<MedicalCaseId>(response.ids());
        });
}

QCoro::Task<Result<QList<MedicalCaseId>>> MedicalCareRepositoryTulmApi::readAllMedicalCaseIds(int page, int pageSize)
{
    // The two numbers are captured by value, since the parameters are gone by the time a suspended
    // body resumes.
    return repositoryCall<QList<MedicalCaseId>>(name(), [this, page, pageSize]() -> QCoro::Task<QList<MedicalCaseId>> {
        ReadMedicalCasesRequest request;
        request.set_page(page);
        request.set_page_size(pageSize);
        const auto response = responseOrPassOn(co_await m_dataSource->call(&Api::ReadMedicalCases, std::move(request)));
        co_return idsOf<MedicalCaseId>(response.ids());
    });
}

QCoro::Task<Result<MedicalCasePage>> MedicalCareRepositoryTulmApi::findMedicalCasePageForId(MedicalCaseId id,
                                                                                            int pageSize)
{
    return repositoryCall<MedicalCasePage>(
        name(), [this, id = std::move(id), pageSize]() -> QCoro::Task<MedicalCasePage> {
            FindMedicalCaseRequest request;
            request.set_medical_case_id(wire(id.value()));
            request.set_page_size(pageSize);
            const auto response =
                responseOrPassOn(co_await m_dataSource->call(&Api::FindMedicalCase, std::move(request)));
            // The page number comes from the backend and the size from the caller. They are
            // returned together because a page number means little without its size: counting from
            // 0, the 26th case is on page 2 at ten per page but on page 1 at twenty.
            co_return MedicalCasePage{idsOf<MedicalCaseId>(response.medical_case_ids()), response.page(), pageSize};
        });
}

} // namespace movra
