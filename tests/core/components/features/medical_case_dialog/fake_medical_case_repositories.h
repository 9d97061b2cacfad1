#pragma once

// Hand fakes of the repositories behind the medical case dialog and the case details page:
// answers set per test, requests recorded.

#include "core/repositories/documents/domain/lab_documents.h"
#include "core/repositories/medical_care/domain/medical_care_repository.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/search/domain/elastic_search_repository.h"
#include "core/repositories/test_guide/domain/test_guide_repository.h"
#include "core/repositories/user/domain/movra_user_repository.h"
#include "testing/fakes/fake_elastic_search_repository.h"
#include "testing/fakes/fake_external_lab_pdf_repository.h"
#include "testing/fakes/fake_patient_owner_repository.h"
#include "testing/fakes/fake_patient_repository.h"
#include "testing/fakes/fake_test_guide_repository.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QHash>

#include <coroutine>
#include <QList>
#include <QStringList>

namespace movra::testing_case {

inline FailurePtr failure(const QString& message)
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode, message);
}

template<class T>
Result<T> unused()
{
    return Result<T>::failure(failure(QStringLiteral("not used here")));
}

#define MOVRA_CASE_UNUSED(Type, Signature) \
    QCoro::Task<Result<Type>> Signature override { co_return unused<Type>(); }

inline std::shared_ptr<const MovraUserHuman> person(const QString& id, const QString& first)
{
    HumanUserData data;
    data.firstName = first;
    data.lastName = QStringLiteral("Vet");
    return std::make_shared<const MovraUserHuman>(UniqueId(QStringLiteral("b2c-") + id), UserId(id),
                                                  id + QStringLiteral("@practice.example"), data, LegalData{});
}

inline PatientPtr animal(const QString& id, const QString& ownerId, const QString& name, bool livestock = false)
{
    PatientBuildArguments arguments;
    arguments.isAnimal = !livestock;
    arguments.id = PatientId(id);
    arguments.patientOwnerId = PatientOwnerId(ownerId);
    arguments.name = name;
    return Patient::build(arguments, DateTime::utc(2026, 1, 1, 0, 0, 0));
}

inline PatientOwnerPtr owner(const QString& id, const QString& first, const QString& last,
                             QList<PhoneNumber> phones = {})
{
    PatientOwnerBuildArguments arguments;
    arguments.id = PatientOwnerId(id);
    arguments.firstName = first;
    arguments.lastName = last;
    arguments.phoneNumbers = std::move(phones);
    return PatientOwner::build(arguments);
}

inline MedicalCase medicalCase(const QString& id, const QString& animalId, const QString& ownerId, const QString& vetId,
                               const QString& reason, MedicalCaseStatus status = MedicalCaseStatus::checkedIn)
{
    MedicalCase value;
    value.id = MedicalCaseId(id);
    value.patientId = TypedAnimalId(animalId, false);
    value.patientOwnerId = PatientOwnerId(ownerId);
    value.veterinarianId = UserId(vetId);
    value.reason = reason;
    value.state = status;
    value.medicalCaseDateUtc = DateTime::utc(2026, 3, 1, 9, 0, 0);
    return value;
}

inline MedicalTreatment treatment(const QString& id, const QString& caseId, bool external, DateTime when,
                                  const QString& animalId = QStringLiteral("a-1"),
                                  const QString& ownerId = QStringLiteral("o-1"))
{
    MedicalTreatment value;
    value.id = MedicalTreatmentId(id);
    value.medicalCaseId = MedicalCaseId(caseId);
    value.patientId = TypedAnimalId(animalId, false);
    value.patientOwnerId = PatientOwnerId(ownerId);
    value.userId = UserId(QStringLiteral("u-1"));
    value.treatmentDateUtc = when;
    if (external) {
        value.type = MedicalTreatmentType::referenceLab;
        value.detailedType = MedicalTreatmentDetailedType::referenceLabUnknown;
        value.variant = MedicalTreatmentExternal{};
    } else {
        value.variant = MedicalTreatmentInternal{};
    }
    return value;
}

class FakeUsers final : public MovraUserRepository
{
public:
    QList<std::shared_ptr<const MovraUserHuman>> people = {person(QStringLiteral("u-1"), QStringLiteral("Ada")),
                                                          person(QStringLiteral("u-2"), QStringLiteral("Bea"))};
    FailurePtr allUsersFailure;

    QCoro::Task<Result<MovraUserPtr>> readCurrentUserOfKind(MovraUserKind, std::optional<QString>) override
    {
        co_return Result<MovraUserPtr>::success(people.first());
    }
    QCoro::Task<Result<MovraUserPtr>> readUserOfKind(UserId id, MovraUserKind) override
    {
        for (const auto& p : people) {
            if (p->userId() == id) {
                co_return Result<MovraUserPtr>::success(p);
            }
        }
        co_return Result<MovraUserPtr>::failure(failure(QStringLiteral("no user ") + id.value()));
    }
    QCoro::Task<Result<QList<UserId>>> readAllUsers() override
    {
        if (allUsersFailure) {
            co_return Result<QList<UserId>>::failure(allUsersFailure);
        }
        QList<UserId> ids;
        for (const auto& p : people) {
            ids << p->userId();
        }
        co_return Result<QList<UserId>>::success(ids);
    }
    MOVRA_CASE_UNUSED(QList<TenantState>, readAllTenantsForCurrentUser(QString))
    MOVRA_CASE_UNUSED(UserId, updateCurrentUser(QString, QString, Salutation, QString))
    MOVRA_CASE_UNUSED(UserId, updateCurrentUserSettings(SystemColor, SystemLanguageReference))
    MOVRA_CASE_UNUSED(UserId, updateCurrentUserPassword(QString, QString))
    MOVRA_CASE_UNUSED(UserId, updateUserType(TenantId, UserId, MovraTenantUserType))
    MOVRA_CASE_UNUSED(void, deleteUserFromTenant(TenantId, UserId))
    MOVRA_CASE_UNUSED(UserId, inviteUser(InviteDataTenant, TenantId))
    MOVRA_CASE_UNUSED(InviteCode, resendUserInvite(QString, TenantId))
    MOVRA_CASE_UNUSED(AntechUserAuthenticationAccess, readUagAccess())
    MOVRA_CASE_UNUSED(AntechUserAuthenticationAccess, requestUagAccess())
    MOVRA_CASE_UNUSED(AntechUserAuthenticationAccess, renewUagAccess())
    MOVRA_CASE_UNUSED(QString, readWebApiKey())
};

// Customers read from `owners`, or all failing with `readFailure`.
class FakeOwners final : public testing::FakePatientOwnerRepository
{
public:
    FakeOwners()
    {
        onRead.answersWith([this](const PatientOwnerId& id) {
            if (readFailure) {
                return Result<PatientOwnerPtr>::failure(readFailure);
            }
            if (!owners.contains(id.value())) {
                return Result<PatientOwnerPtr>::failure(failure(QStringLiteral("no owner ") + id.value()));
            }
            return Result<PatientOwnerPtr>::success(owners.value(id.value()));
        });
    }

    QHash<QString, PatientOwnerPtr> owners;
    FailurePtr readFailure;
};

// Animals read from `patients`, or all failing with `readFailure`.
class FakePatients final : public testing::FakePatientRepository
{
public:
    FakePatients()
    {
        onRead.answersWith([this](const TypedAnimalId& id) {
            if (readFailure) {
                return Result<PatientPtr>::failure(readFailure);
            }
            if (!patients.contains(id.value())) {
                return Result<PatientPtr>::failure(failure(QStringLiteral("no patient ") + id.value()));
            }
            return Result<PatientPtr>::success(patients.value(id.value()));
        });
    }

    QHash<QString, PatientPtr> patients;
    FailurePtr readFailure;
};

// Holds an answer until the test opens it.
class Gate
{
public:
    auto wait()
    {
        struct Awaiter
        {
            Gate& gate;
            bool await_ready() const noexcept { return gate.m_open; }
            void await_suspend(std::coroutine_handle<> waiter) noexcept { gate.m_waiter = waiter; }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }
    void open()
    {
        m_open = true;
        if (auto waiter = std::exchange(m_waiter, nullptr)) {
            waiter.resume();
        }
    }

private:
    bool m_open = false;
    std::coroutine_handle<> m_waiter;
};

class FakeMedicalCare final : public MedicalCareRepository
{
public:
    // When set, creating a case waits for it.
    Gate* writeGate = nullptr;
    QHash<QString, MedicalCase> cases;
    FailurePtr readCaseFailure;
    QList<MedicalTreatmentId> treatmentIds;
    FailurePtr treatmentIdsFailure;
    QHash<QString, MedicalTreatment> treatments;
    QList<MedicalCase> created;
    QList<MedicalCase> updated;
    QList<MedicalCaseId> deleted;
    FailurePtr writeFailure;
    QString newCaseId = QStringLiteral("c-new");
    int caseReads = 0;

    QCoro::Task<Result<MedicalCase>> readMedicalCase(MedicalCaseId id) override
    {
        ++caseReads;
        if (readCaseFailure) {
            co_return Result<MedicalCase>::failure(readCaseFailure);
        }
        if (!cases.contains(id.value())) {
            co_return Result<MedicalCase>::failure(failure(QStringLiteral("no case ") + id.value()));
        }
        co_return Result<MedicalCase>::success(cases.value(id.value()));
    }
    QCoro::Task<Result<MedicalCaseId>> createMedicalCase(MedicalCase value) override
    {
        created.append(value);
        if (writeGate) {
            co_await writeGate->wait();
        }
        if (writeFailure) {
            co_return Result<MedicalCaseId>::failure(writeFailure);
        }
        value.id = MedicalCaseId(newCaseId);
        cases.insert(newCaseId, value);
        co_return Result<MedicalCaseId>::success(MedicalCaseId(newCaseId));
    }
    QCoro::Task<Result<MedicalCaseId>> updateMedicalCase(MedicalCase value) override
    {
        updated.append(value);
        if (writeFailure) {
            co_return Result<MedicalCaseId>::failure(writeFailure);
        }
        cases.insert(value.id.value(), value);
        co_return Result<MedicalCaseId>::success(value.id);
    }
    QCoro::Task<Result<MedicalCaseId>> deleteMedicalCase(MedicalCaseId id) override
    {
        deleted.append(id);
        if (writeFailure) {
            co_return Result<MedicalCaseId>::failure(writeFailure);
        }
        co_return Result<MedicalCaseId>::success(id);
    }
    QCoro::Task<Result<MedicalTreatment>> readMedicalTreatment(MedicalTreatmentId id) override
    {
        if (!treatments.contains(id.value())) {
            co_return Result<MedicalTreatment>::failure(failure(QStringLiteral("no treatment ") + id.value()));
        }
        co_return Result<MedicalTreatment>::success(treatments.value(id.value()));
    }
    QCoro::Task<Result<QList<MedicalTreatmentId>>> readMedicalTreatmentIds(MedicalCaseId) override
    {
        if (treatmentIdsFailure) {
            co_return Result<QList<MedicalTreatmentId>>::failure(treatmentIdsFailure);
        }
        co_return Result<QList<MedicalTreatmentId>>::success(treatmentIds);
    }
    MOVRA_CASE_UNUSED(MedicalTreatmentId, createMedicalTreatment(MedicalTreatment))
    MOVRA_CASE_UNUSED(MedicalTreatmentId, updateMedicalTreatment(MedicalTreatmentId, QString, UserId))
    MOVRA_CASE_UNUSED(bool, deleteMedicalTreatment(MedicalTreatmentId))
    MOVRA_CASE_UNUSED(QList<PatientTreatmentEntry>, readMedicalTreatmentIdsForPatient(PatientId))
    MOVRA_CASE_UNUSED(bool, markMedicalTreatmentAsRead(MedicalTreatmentId))
    MOVRA_CASE_UNUSED(MedicalTreatmentId,
                      reassignMedicalTreatment(MedicalTreatmentId, PatientId, PatientOwnerId, QString, MedicalCaseId,
                                               UserId))
    MOVRA_CASE_UNUSED(QList<MedicalCaseId>, readMedicalCasesForPatient(int, int, PatientId, bool))
    MOVRA_CASE_UNUSED(QList<MedicalCaseId>, readAllMedicalCaseIds(int, int))
    MOVRA_CASE_UNUSED(MedicalCasePage, findMedicalCasePageForId(MedicalCaseId, int))
};

// Neither is asked for anything by the case dialog: every call fails as unscripted.
using FakeTestGuides = testing::FakeTestGuideRepository;
using FakeSearch = testing::FakeElasticSearchRepository;

using FakePdfs = testing::FakeExternalLabPdfRepository;

#undef MOVRA_CASE_UNUSED

// One practice: owner o-1 with animal a-1, the veterinarians u-1 and u-2, case c-1.
struct CaseWorld
{
    std::shared_ptr<FakeMedicalCare> medicalCare = std::make_shared<FakeMedicalCare>();
    std::shared_ptr<FakePatients> patients = std::make_shared<FakePatients>();
    std::shared_ptr<FakeOwners> owners = std::make_shared<FakeOwners>();
    std::shared_ptr<FakeUsers> users = std::make_shared<FakeUsers>();
    std::shared_ptr<FakeTestGuides> testGuides = std::make_shared<FakeTestGuides>();
    std::shared_ptr<FakeSearch> search = std::make_shared<FakeSearch>();
    std::shared_ptr<FakePdfs> pdfs = std::make_shared<FakePdfs>();

    CaseWorld()
    {
        owners->owners.insert(QStringLiteral("o-1"), owner(QStringLiteral("o-1"), QStringLiteral("Otto"),
                                                           QStringLiteral("Meyer")));
        owners->owners.insert(QStringLiteral("o-2"), owner(QStringLiteral("o-2"), QStringLiteral("Olga"),
                                                           QStringLiteral("Brandt")));
        patients->patients.insert(QStringLiteral("a-1"),
                                  animal(QStringLiteral("a-1"), QStringLiteral("o-1"), QStringLiteral("Rex")));
        patients->patients.insert(QStringLiteral("a-2"),
                                  animal(QStringLiteral("a-2"), QStringLiteral("o-2"), QStringLiteral("Herd"), true));
        medicalCare->cases.insert(QStringLiteral("c-1"),
                                  medicalCase(QStringLiteral("c-1"), QStringLiteral("a-1"), QStringLiteral("o-1"),
                                              QStringLiteral("u-1"), QStringLiteral("Limping")));
    }
};

} // namespace movra::testing_case
