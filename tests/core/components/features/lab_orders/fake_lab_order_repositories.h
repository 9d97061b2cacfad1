#pragma once

// Hand fakes of the repositories behind the lab-order dialogs: answers set per test, requests
// recorded. A held read waits until the test releases its gate.

#include "core/components/use_cases/medical_case_use_case.h"
#include "core/components/use_cases/medical_treatment_use_case.h"
#include "core/repositories/box/domain/box_repository.h"
#include "core/repositories/documents/domain/lab_documents.h"
#include "core/repositories/reference_lab/domain/reference_lab_repositories.h"
#include "core/repositories/search/domain/elastic_search_repository.h"
#include "core/repositories/user/domain/user_use_case.h"
#include "testing/fakes/fake_elastic_search_repository.h"
#include "testing/fakes/fake_external_lab_pdf_repository.h"
#include "testing/fakes/fake_patient_owner_repository.h"
#include "testing/fakes/fake_patient_repository.h"
#include "testing/fakes/fake_test_guide_repository.h"
#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QHash>
#include <QTimer>

#include <coroutine>
#include <utility>
#include <vector>
#include <QList>
#include <QStringList>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace movra::testing_lab_orders {

inline FailurePtr failure(const QString& key)
{
    return makeFailure<GrpcFailure>(13, QStringLiteral("internal"), key);
}

template<class T>
Result<T> unused()
{
    return Result<T>::failure(makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("not used here")));
}

#define MOVRA_LAB_UNUSED(Type, Signature) \
    QCoro::Task<Result<Type>> Signature override { co_return unused<Type>(); }

// Holds reads until released; released reads resume from the event loop.
struct Gate
{
    bool closed = false;
    std::shared_ptr<std::vector<std::coroutine_handle<>>> waiting =
        std::make_shared<std::vector<std::coroutine_handle<>>>();

    struct Awaiter
    {
        std::shared_ptr<std::vector<std::coroutine_handle<>>> waiting;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { waiting->push_back(handle); }
        void await_resume() const noexcept {}
    };

    QCoro::Task<> pass()
    {
        if (!closed) {
            co_return;
        }
        Awaiter held{waiting}; // named: GCC 12 destroys a temporary co_await operand twice
        co_await held;
    }
    void release()
    {
        closed = false;
        QTimer::singleShot(0, [held = waiting] {
            const std::vector<std::coroutine_handle<>> ready = std::exchange(*held, {});
            for (std::coroutine_handle<> handle : ready) {
                handle.resume();
            }
        });
    }
};

inline MovraUserHumanPtr person(const QString& id, const QString& first, const QString& last = QStringLiteral("Vet"))
{
    HumanUserData data;
    data.firstName = first;
    data.lastName = last;
    return std::make_shared<const MovraUserHuman>(UniqueId(QStringLiteral("b2c-") + id), UserId(id),
                                                  id + QStringLiteral("@practice.example"), data, LegalData{});
}

inline PatientPtr animal(const QString& id, const QString& ownerId, bool livestock = false)
{
    PatientBuildArguments arguments;
    arguments.isAnimal = !livestock;
    arguments.id = PatientId(id);
    arguments.patientOwnerId = PatientOwnerId(ownerId);
    arguments.name = QStringLiteral("Rex");
    return Patient::build(arguments, DateTime::utc(2026, 1, 1, 0, 0, 0));
}

inline PatientOwnerPtr owner(const QString& id)
{
    PatientOwnerBuildArguments arguments;
    arguments.id = PatientOwnerId(id);
    arguments.firstName = QStringLiteral("Otto");
    arguments.lastName = QStringLiteral("Meyer");
    return PatientOwner::build(arguments);
}

inline MedicalCase medicalCase(const QString& id, const QString& animalId, const QString& vetId, const QString& reason,
                               bool livestock = false)
{
    MedicalCase value;
    value.id = MedicalCaseId(id);
    value.patientId = TypedAnimalId(animalId, livestock);
    value.patientOwnerId = PatientOwnerId(QStringLiteral("o-1"));
    value.veterinarianId = UserId(vetId);
    value.reason = reason;
    value.medicalCaseDateUtc = DateTime::utc(2026, 3, 1, 9, 0, 0);
    return value;
}

class FakeUsers final : public MovraUserRepository
{
public:
    QList<MovraUserHumanPtr> people = {person(QStringLiteral("u-1"), QStringLiteral("Ada")),
                                       person(QStringLiteral("u-2"), QStringLiteral("Bea"))};
    MovraUserHumanPtr me = person(QStringLiteral("u-1"), QStringLiteral("Ada"));
    FailurePtr currentFailure;
    FailurePtr allUsersFailure;
    QStringList failingUsers;
    // Identifiers of technical accounts: listed among the users, but no people.
    QStringList systemUsers;
    Gate allUsersGate;
    QStringList userReads;

    QCoro::Task<Result<MovraUserPtr>> readCurrentUserOfKind(MovraUserKind, std::optional<QString>) override
    {
        if (currentFailure) {
            co_return Result<MovraUserPtr>::failure(currentFailure);
        }
        co_return Result<MovraUserPtr>::success(me);
    }
    QCoro::Task<Result<MovraUserPtr>> readUserOfKind(UserId id, MovraUserKind) override
    {
        userReads.append(id.value());
        if (failingUsers.contains(id.value())) {
            co_return Result<MovraUserPtr>::failure(failure(QStringLiteral("error_UserNotFound")));
        }
        if (systemUsers.contains(id.value())) {
            co_return Result<MovraUserPtr>::failure(
                std::make_shared<const UnknownEntityTypeFailure>(QStringLiteral("MovraUserTenantSystem")));
        }
        for (const auto& p : people) {
            if (p->userId() == id) {
                co_return Result<MovraUserPtr>::success(p);
            }
        }
        co_return Result<MovraUserPtr>::failure(failure(QStringLiteral("error_UserNotFound")));
    }
    QCoro::Task<Result<QList<UserId>>> readAllUsers() override
    {
        co_await allUsersGate.pass();
        if (allUsersFailure) {
            co_return Result<QList<UserId>>::failure(allUsersFailure);
        }
        QList<UserId> ids;
        for (const QString& system : systemUsers) {
            ids << UserId(system);
        }
        for (const auto& p : people) {
            ids << p->userId();
        }
        co_return Result<QList<UserId>>::success(ids);
    }
    MOVRA_LAB_UNUSED(QList<TenantState>, readAllTenantsForCurrentUser(QString))
    MOVRA_LAB_UNUSED(UserId, updateCurrentUser(QString, QString, Salutation, QString))
    MOVRA_LAB_UNUSED(UserId, updateCurrentUserSettings(SystemColor, SystemLanguageReference))
    MOVRA_LAB_UNUSED(UserId, updateCurrentUserPassword(QString, QString))
    MOVRA_LAB_UNUSED(UserId, updateUserType(TenantId, UserId, MovraTenantUserType))
    MOVRA_LAB_UNUSED(void, deleteUserFromTenant(TenantId, UserId))
    MOVRA_LAB_UNUSED(UserId, inviteUser(InviteDataTenant, TenantId))
    MOVRA_LAB_UNUSED(InviteCode, resendUserInvite(QString, TenantId))
    MOVRA_LAB_UNUSED(AntechUserAuthenticationAccess, readUagAccess())
    MOVRA_LAB_UNUSED(AntechUserAuthenticationAccess, requestUagAccess())
    MOVRA_LAB_UNUSED(AntechUserAuthenticationAccess, renewUagAccess())
    MOVRA_LAB_UNUSED(QString, readWebApiKey())
};

// Customers read from `owners`; an unknown one is not found.
class FakeOwners final : public testing::FakePatientOwnerRepository
{
public:
    FakeOwners()
    {
        onRead.answersWith([this](const PatientOwnerId& id) {
            if (!owners.contains(id.value())) {
                return Result<PatientOwnerPtr>::failure(failure(QStringLiteral("error_StandardNotFound")));
            }
            return Result<PatientOwnerPtr>::success(owners.value(id.value()));
        });
    }

    QHash<QString, PatientOwnerPtr> owners{{QStringLiteral("o-1"), owner(QStringLiteral("o-1"))}};
};

// Animals read from `patients`; an unknown one is not found.
class FakePatients final : public testing::FakePatientRepository
{
public:
    FakePatients()
    {
        onRead.answersWith([this](const TypedAnimalId& id) {
            if (!patients.contains(id.value())) {
                return Result<PatientPtr>::failure(failure(QStringLiteral("error_StandardNotFound")));
            }
            return Result<PatientPtr>::success(patients.value(id.value()));
        });
    }

    QHash<QString, PatientPtr> patients{{QStringLiteral("a-1"), animal(QStringLiteral("a-1"), QStringLiteral("o-1"))},
                                        {QStringLiteral("h-1"),
                                         animal(QStringLiteral("h-1"), QStringLiteral("o-1"), true)}};
};

class FakeCare final : public MedicalCareRepository
{
public:
    QHash<QString, MedicalCase> cases{
        {QStringLiteral("c-1"), medicalCase(QStringLiteral("c-1"), QStringLiteral("a-1"), QStringLiteral("u-2"),
                                            QStringLiteral("Limping"))}};
    FailurePtr caseFailure;
    QHash<QString, MedicalTreatment> treatments;
    FailurePtr treatmentFailure;
    QList<MedicalTreatment> created;
    // Creates whose position (0-based, counted over all creates) fails.
    QList<int> failingCreates;
    FailurePtr writeFailure;
    struct Update
    {
        QString id;
        QString reason;
        QString user;
    };
    QList<Update> updates;
    QStringList deleted;

    QCoro::Task<Result<MedicalCase>> readMedicalCase(MedicalCaseId id) override
    {
        if (caseFailure) {
            co_return Result<MedicalCase>::failure(caseFailure);
        }
        if (!cases.contains(id.value())) {
            co_return Result<MedicalCase>::failure(failure(QStringLiteral("error_StandardNotFound")));
        }
        co_return Result<MedicalCase>::success(cases.value(id.value()));
    }
    QCoro::Task<Result<MedicalTreatment>> readMedicalTreatment(MedicalTreatmentId id) override
    {
        if (treatmentFailure) {
            co_return Result<MedicalTreatment>::failure(treatmentFailure);
        }
        if (!treatments.contains(id.value())) {
            co_return Result<MedicalTreatment>::failure(failure(QStringLiteral("error_StandardNotFound")));
        }
        co_return Result<MedicalTreatment>::success(treatments.value(id.value()));
    }
    QCoro::Task<Result<MedicalTreatmentId>> createMedicalTreatment(MedicalTreatment treatment) override
    {
        const int position = static_cast<int>(created.size());
        created.append(treatment);
        if (failingCreates.contains(position)) {
            co_return Result<MedicalTreatmentId>::failure(
                failure(QStringLiteral("error_Create") + QString::number(position)));
        }
        co_return Result<MedicalTreatmentId>::success(MedicalTreatmentId(QStringLiteral("t-new-%1").arg(position)));
    }
    QCoro::Task<Result<MedicalTreatmentId>> updateMedicalTreatment(MedicalTreatmentId id, QString reason,
                                                                   UserId user) override
    {
        updates.append({id.value(), reason, user.value()});
        if (writeFailure) {
            co_return Result<MedicalTreatmentId>::failure(writeFailure);
        }
        co_return Result<MedicalTreatmentId>::success(id);
    }
    QCoro::Task<Result<bool>> deleteMedicalTreatment(MedicalTreatmentId id) override
    {
        deleted.append(id.value());
        if (writeFailure) {
            co_return Result<bool>::failure(writeFailure);
        }
        co_return Result<bool>::success(true);
    }
    MOVRA_LAB_UNUSED(MedicalCaseId, createMedicalCase(MedicalCase))
    MOVRA_LAB_UNUSED(MedicalCaseId, updateMedicalCase(MedicalCase))
    MOVRA_LAB_UNUSED(MedicalCaseId, deleteMedicalCase(MedicalCaseId))
    MOVRA_LAB_UNUSED(QList<MedicalTreatmentId>, readMedicalTreatmentIds(MedicalCaseId))
    MOVRA_LAB_UNUSED(QList<PatientTreatmentEntry>, readMedicalTreatmentIdsForPatient(PatientId))
    MOVRA_LAB_UNUSED(bool, markMedicalTreatmentAsRead(MedicalTreatmentId))
    MOVRA_LAB_UNUSED(MedicalTreatmentId,
                     reassignMedicalTreatment(MedicalTreatmentId, PatientId, PatientOwnerId, QString, MedicalCaseId,
                                              UserId))
    MOVRA_LAB_UNUSED(QList<MedicalCaseId>, readMedicalCasesForPatient(int, int, PatientId, bool))
    MOVRA_LAB_UNUSED(QList<MedicalCaseId>, readAllMedicalCaseIds(int, int))
    MOVRA_LAB_UNUSED(MedicalCasePage, findMedicalCasePageForId(MedicalCaseId, int))
};

// Test guides read from `entries`; an unknown one is not found.
class FakeTestGuides final : public testing::FakeTestGuideRepository
{
public:
    FakeTestGuides()
    {
        onReadTestGuide.answersWith([this](const TestGuideId& id) {
            if (!entries.contains(id.value())) {
                return Result<TestGuide>::failure(failure(QStringLiteral("error_StandardNotFound")));
            }
            return Result<TestGuide>::success(entries.value(id.value()));
        });
    }

    QHash<QString, TestGuide> entries;
};

// A test-guide search that finds nothing.
class FakeSearch final : public testing::FakeElasticSearchRepository
{
public:
    FakeSearch() { onSearchTestGuides.returns({}); }
};

class FakeBoxes final : public BoxRepository
{
public:
    bool available = true;
    FailurePtr availabilityFailure;
    QList<LabProfileGroup> groups;
    FailurePtr groupsFailure;
    int groupReads = 0;

    QCoro::Task<Result<bool>> labProfilesAvailable() override
    {
        if (availabilityFailure) {
            co_return Result<bool>::failure(availabilityFailure);
        }
        co_return Result<bool>::success(available);
    }
    QCoro::Task<Result<QList<LabProfileGroup>>> readAvailableLabProfileGroups() override
    {
        ++groupReads;
        if (groupsFailure) {
            co_return Result<QList<LabProfileGroup>>::failure(groupsFailure);
        }
        co_return Result<QList<LabProfileGroup>>::success(groups);
    }
    MOVRA_LAB_UNUSED(Box, read(BoxSerialNumber))
    MOVRA_LAB_UNUSED(BoxStatusEntity, readBoxStatus(BoxSerialNumber))
    MOVRA_LAB_UNUSED(BoxConfig, readBoxConfig(BoxSerialNumber))
    MOVRA_LAB_UNUSED(QList<BoxSerialNumber>, readAll(TenantId))
    MOVRA_LAB_UNUSED(BoxSerialNumber, createBoxConfig(BoxConfig))
    MOVRA_LAB_UNUSED(BoxSerialNumber, updateBoxConfig(BoxConfig))
    MOVRA_LAB_UNUSED(BoxSerialNumber, deleteBox(BoxSerialNumber))
    MOVRA_LAB_UNUSED(bool, isSerialNumberValid(BoxSerialNumber))
    MOVRA_LAB_UNUSED(bool, readBoxIsOnlineAsync(BoxSerialNumber))
    MOVRA_LAB_UNUSED(BoxSerialNumber, updateBoxVersion(BoxSerialNumber))
    MOVRA_LAB_UNUSED(RemoteBoxAccessInfo, readRemoteAccessBoxInformation(BoxSerialNumber))
};

class FakeReferenceLabs final : public ReferenceLabRepository
{
public:
    QList<ReferenceLabClient> clients;
    FailurePtr readFailure;

    QCoro::Task<Result<QList<ReferenceLabClient>>> readReferenceLabClientsByCurrentTenant() override
    {
        if (readFailure) {
            co_return Result<QList<ReferenceLabClient>>::failure(readFailure);
        }
        co_return Result<QList<ReferenceLabClient>>::success(clients);
    }
};

class FakeExternalLabData final : public ExternalLabDataRepository
{
public:
    QList<ReferenceLabSpecies> species;
    FailurePtr readFailure;
    QStringList requests;

    QCoro::Task<Result<QList<ReferenceLabSpecies>>> readReferenceLabSpecies(PatientId patientId) override
    {
        requests.append(patientId.value());
        if (readFailure) {
            co_return Result<QList<ReferenceLabSpecies>>::failure(readFailure);
        }
        co_return Result<QList<ReferenceLabSpecies>>::success(species);
    }
};

using FakePdfs = testing::FakeExternalLabPdfRepository;

#undef MOVRA_LAB_UNUSED

// One practice: owner o-1 with animal a-1 (and herd h-1), veterinarians u-1 and u-2, case c-1 of
// a-1 with u-2 responsible.
struct LabWorld
{
    std::shared_ptr<FakeCare> care = std::make_shared<FakeCare>();
    std::shared_ptr<FakePatients> patients = std::make_shared<FakePatients>();
    std::shared_ptr<FakeOwners> owners = std::make_shared<FakeOwners>();
    std::shared_ptr<FakeUsers> users = std::make_shared<FakeUsers>();
    std::shared_ptr<FakeTestGuides> testGuides = std::make_shared<FakeTestGuides>();
    std::shared_ptr<FakeSearch> search = std::make_shared<FakeSearch>();
    std::shared_ptr<FakeBoxes> boxes = std::make_shared<FakeBoxes>();
    std::shared_ptr<FakeReferenceLabs> referenceLabs = std::make_shared<FakeReferenceLabs>();
    std::shared_ptr<FakeExternalLabData> externalLabData = std::make_shared<FakeExternalLabData>();
    std::shared_ptr<FakePdfs> pdfs = std::make_shared<FakePdfs>();

    std::shared_ptr<MedicalCaseUseCase> medicalCases() const
    {
        return std::make_shared<MedicalCaseUseCase>(care, patients, owners, users);
    }
    std::shared_ptr<MedicalTreatmentUseCase> medicalTreatments() const
    {
        return std::make_shared<MedicalTreatmentUseCase>(care, patients, owners, users, testGuides);
    }
};

} // namespace movra::testing_lab_orders
