#pragma once

#include "core/repositories/documents/domain/lab_documents.h"
#include "core/repositories/medical_care/domain/medical_care_repository.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/user/domain/movra_user_repository.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QHash>
#include <QStringList>

namespace movra::testing_dispatch {

template<class T>
Result<T> unused()
{
    return Result<T>::failure(makeFailure<UnknownFailure>(500, QStringLiteral("not used here")));
}

#define MOVRA_UNUSED(Type, Signature) \
    QCoro::Task<Result<Type>> Signature override { co_return unused<Type>(); }

inline std::shared_ptr<const MovraUserHuman> person(const QString& id, const QString& first)
{
    HumanUserData data;
    data.firstName = first;
    data.lastName = QStringLiteral("Vet");
    return std::make_shared<const MovraUserHuman>(UniqueId(QStringLiteral("b2c-") + id), UserId(id),
                                                  id + QStringLiteral("@practice.example"), data, LegalData{});
}

class FakeUsers final : public MovraUserRepository
{
public:
    QString currentId = QStringLiteral("u-2");
    QList<std::shared_ptr<const MovraUserHuman>> people = {person(QStringLiteral("u-1"), QStringLiteral("Ada")),
                                                          person(QStringLiteral("u-2"), QStringLiteral("Bea"))};
    std::optional<FailurePtr> allUsersFailure;

    QCoro::Task<Result<MovraUserPtr>> readCurrentUserOfKind(MovraUserKind, std::optional<QString>) override
    {
        co_return Result<MovraUserPtr>::success(person(currentId, QStringLiteral("Me")));
    }
    QCoro::Task<Result<MovraUserPtr>> readUserOfKind(UserId id, MovraUserKind) override
    {
        for (const auto& p : people) {
            if (p->userId() == id) {
                co_return Result<MovraUserPtr>::success(p);
            }
        }
        co_return unused<MovraUserPtr>();
    }
    QCoro::Task<Result<QList<UserId>>> readAllUsers() override
    {
        if (allUsersFailure) {
            co_return Result<QList<UserId>>::failure(*allUsersFailure);
        }
        QList<UserId> ids;
        for (const auto& p : people) {
            ids << p->userId();
        }
        co_return Result<QList<UserId>>::success(ids);
    }
    MOVRA_UNUSED(QList<TenantState>, readAllTenantsForCurrentUser(QString))
    MOVRA_UNUSED(UserId, updateCurrentUser(QString, QString, Salutation, QString))
    MOVRA_UNUSED(UserId, updateCurrentUserSettings(SystemColor, SystemLanguageReference))
    MOVRA_UNUSED(UserId, updateCurrentUserPassword(QString, QString))
    MOVRA_UNUSED(UserId, updateUserType(TenantId, UserId, MovraTenantUserType))
    MOVRA_UNUSED(void, deleteUserFromTenant(TenantId, UserId))
    MOVRA_UNUSED(UserId, inviteUser(InviteDataTenant, TenantId))
    MOVRA_UNUSED(InviteCode, resendUserInvite(QString, TenantId))
    MOVRA_UNUSED(AntechUserAuthenticationAccess, readUagAccess())
    MOVRA_UNUSED(AntechUserAuthenticationAccess, requestUagAccess())
    MOVRA_UNUSED(AntechUserAuthenticationAccess, renewUagAccess())
    MOVRA_UNUSED(QString, readWebApiKey())
};

class FakeOwners final : public PatientOwnerRepository
{
public:
    QList<PatientOwnerPtr> answers; // one per read, the last repeated
    mutable int reads = 0;

    QCoro::Task<Result<PatientOwnerPtr>> read(PatientOwnerId) const override
    {
        const int index = std::min<int>(reads++, static_cast<int>(answers.size()) - 1);
        co_return Result<PatientOwnerPtr>::success(answers.at(index));
    }
    MOVRA_UNUSED(PatientOwnerId, create(PatientOwnerPtr) const)
    MOVRA_UNUSED(PatientOwnerId, update(PatientOwnerPtr) const)
    MOVRA_UNUSED(PatientOwnerPage, readAllIds(int, int) const)
    MOVRA_UNUSED(PatientOwnerPage, findPageForId(PatientOwnerId, int) const)
    MOVRA_UNUSED(void, remove(PatientOwnerPtr) const)
};

class FakePatients final : public PatientRepository
{
public:
    PatientPtr patient;
    QCoro::Task<Result<PatientPtr>> read(TypedAnimalId) const override
    {
        co_return Result<PatientPtr>::success(patient);
    }
    MOVRA_UNUSED(PatientId, create(PatientPtr) const)
    MOVRA_UNUSED(PatientId, update(PatientPtr) const)
    MOVRA_UNUSED(void, remove(PatientId) const)
};

class FakeMedicalCare final : public MedicalCareRepository
{
public:
    MedicalTreatment treatment;
    QCoro::Task<Result<MedicalTreatment>> readMedicalTreatment(MedicalTreatmentId) override
    {
        co_return Result<MedicalTreatment>::success(treatment);
    }
    MOVRA_UNUSED(MedicalCase, readMedicalCase(MedicalCaseId))
    MOVRA_UNUSED(MedicalCaseId, createMedicalCase(MedicalCase))
    MOVRA_UNUSED(MedicalCaseId, updateMedicalCase(MedicalCase))
    MOVRA_UNUSED(MedicalCaseId, deleteMedicalCase(MedicalCaseId))
    MOVRA_UNUSED(MedicalTreatmentId, createMedicalTreatment(MedicalTreatment))
    MOVRA_UNUSED(MedicalTreatmentId, updateMedicalTreatment(MedicalTreatmentId, QString, UserId))
    MOVRA_UNUSED(bool, deleteMedicalTreatment(MedicalTreatmentId))
    MOVRA_UNUSED(QList<MedicalTreatmentId>, readMedicalTreatmentIds(MedicalCaseId))
    MOVRA_UNUSED(QList<PatientTreatmentEntry>, readMedicalTreatmentIdsForPatient(PatientId))
    MOVRA_UNUSED(bool, markMedicalTreatmentAsRead(MedicalTreatmentId))
    MOVRA_UNUSED(MedicalTreatmentId,
                 reassignMedicalTreatment(MedicalTreatmentId, PatientId, PatientOwnerId, QString, MedicalCaseId, UserId))
    MOVRA_UNUSED(QList<MedicalCaseId>, readMedicalCasesForPatient(int, int, PatientId, bool))
    MOVRA_UNUSED(QList<MedicalCaseId>, readAllMedicalCaseIds(int, int))
    MOVRA_UNUSED(MedicalCasePage, findMedicalCasePageForId(MedicalCaseId, int))
};

// Records every request; addresses listed in `rejected` fail (each time, or until cleared).
class FakeEmail final : public ExternalLabSendLabResultEmailRepository
{
public:
    struct Call
    {
        QString notes;
        QString address;
        QString fileName;
        QString language;
        QString treatment;
        QString vet;
    };
    QList<Call> calls;
    QStringList rejected;

    QCoro::Task<Result<ExternalLabSendLabResultEmail>> sendLabResultEmail(QString notes, QString address,
                                                                          QString fileName, QString language,
                                                                          MedicalTreatmentId treatment,
                                                                          UserId vet) override
    {
        calls.append({notes, address, fileName, language, treatment.value(), vet.value()});
        if (rejected.contains(address)) {
            co_return Result<ExternalLabSendLabResultEmail>::failure(
                makeFailure<UnknownFailure>(500, QStringLiteral("rejected ") + address));
        }
        co_return Result<ExternalLabSendLabResultEmail>::success({});
    }
};

#undef MOVRA_UNUSED

} // namespace movra::testing_dispatch
