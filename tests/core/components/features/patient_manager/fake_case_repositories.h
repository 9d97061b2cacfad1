#pragma once

#include "core/components/bloc/paginated_data_use_case.h"
#include "core/repositories/medical_care/domain/medical_care_repository.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/user/domain/movra_user_repository.h"
#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <functional>
#include <memory>
#include <vector>

namespace movra::testing_cases {

template<class T>
Result<T> unused()
{
    return Result<T>::failure(makeFailure<UnknownFailure>(500, QStringLiteral("not used here")));
}

#define MOVRA_UNUSED(Type, Signature) \
    QCoro::Task<Result<Type>> Signature override { co_return unused<Type>(); }

// Holds reads back until released, so a test decides the order in which answers arrive.
// Holds each waiting read on a token of its own; the test releases them one by one, in any
// order, or all at once.
class Gate
{
public:
    ~Gate() { qDeleteAll(m_tokens); }
    QObject* next()
    {
        m_tokens.append(new QObject);
        return m_tokens.last();
    }
    int waiting() const { return int(m_tokens.size()); }
    void release(int index) { m_tokens.at(index)->setObjectName(QStringLiteral("released")); }
    void releaseAll()
    {
        for (int i = 0; i < m_tokens.size(); ++i) {
            release(i);
        }
    }

private:
    QList<QObject*> m_tokens;
};

inline MedicalTreatment treatment(const QString& id, MedicalTreatmentProgressState progress, bool unread = false,
                                  DateTime date = DateTime::utc(2026, 1, 1))
{
    MedicalTreatment t;
    t.id = MedicalTreatmentId(id);
    t.progressState = progress;
    t.unread = unread;
    t.treatmentDateUtc = date;
    return t;
}

inline MedicalCase assignedCase(const QString& id, QList<MedicalTreatment> treatments = {},
                                MedicalCaseStatus status = MedicalCaseStatus::checkedIn)
{
    MedicalCase c;
    c.id = MedicalCaseId(id);
    c.state = status;
    c.reason = QStringLiteral("Limping");
    c.patientId = TypedAnimalId(QStringLiteral("p-1"), false);
    c.patientOwnerId = PatientOwnerId(QStringLiteral("o-1"));
    c.medicalCaseDateUtc = DateTime::utc(2026, 2, 3);
    c.medicalTreatmentsWithoutChilds = std::move(treatments);
    return c;
}

class FakeCare final : public MedicalCareRepository
{
public:
    QHash<QString, Result<MedicalCase>> cases;
    Gate* gate = nullptr; // when set, every read waits for it
    int reads = 0;
    QList<int> pages;

    QCoro::Task<Result<MedicalCase>> readMedicalCase(MedicalCaseId id) override
    {
        ++reads;
        // The answer is what the store held when the read was made.
        const QString key = id.value();
        const Result<MedicalCase> answer =
            cases.contains(key) ? cases.value(key)
                                : Result<MedicalCase>::failure(
                                      makeFailure<GrpcEntityNotFoundFailure>(5, QStringLiteral("not found")));
        if (gate) {
            QObject* token = gate->next();
            co_await qCoro(token, &QObject::objectNameChanged);
        }
        co_return answer;
    }
    MOVRA_UNUSED(MedicalCaseId, createMedicalCase(MedicalCase))
    MOVRA_UNUSED(MedicalCaseId, updateMedicalCase(MedicalCase))
    MOVRA_UNUSED(MedicalCaseId, deleteMedicalCase(MedicalCaseId))
    MOVRA_UNUSED(MedicalTreatment, readMedicalTreatment(MedicalTreatmentId))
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

class FakePatients final : public PatientRepository
{
public:
    int reads = 0;
    QCoro::Task<Result<PatientPtr>> read(TypedAnimalId id) const override
    {
        ++const_cast<FakePatients*>(this)->reads;
        PatientBuildArguments p;
        p.id = PatientId(id.value());
        p.patientOwnerId = PatientOwnerId(QStringLiteral("o-1"));
        p.name = QStringLiteral("Bello");
        co_return Result<PatientPtr>::success(Patient::build(p));
    }
    MOVRA_UNUSED(PatientId, create(PatientPtr) const)
    MOVRA_UNUSED(PatientId, update(PatientPtr) const)
    MOVRA_UNUSED(void, remove(PatientId) const)
};

class FakeOwners final : public PatientOwnerRepository
{
public:
    QString lastName = QStringLiteral("Novak");
    QCoro::Task<Result<PatientOwnerPtr>> read(PatientOwnerId id) const override
    {
        PatientOwnerBuildArguments o;
        o.id = id;
        o.firstName = QStringLiteral("Jana");
        o.lastName = lastName;
        co_return Result<PatientOwnerPtr>::success(PatientOwner::build(o));
    }
    MOVRA_UNUSED(PatientOwnerId, create(PatientOwnerPtr) const)
    MOVRA_UNUSED(PatientOwnerId, update(PatientOwnerPtr) const)
    MOVRA_UNUSED(PatientOwnerPage, readAllIds(int, int) const)
    MOVRA_UNUSED(PatientOwnerPage, findPageForId(PatientOwnerId, int) const)
    MOVRA_UNUSED(void, remove(PatientOwnerPtr) const)
};

class FakeUsers final : public MovraUserRepository
{
public:
    MOVRA_UNUSED(MovraUserPtr, readCurrentUserOfKind(MovraUserKind, std::optional<QString>))
    MOVRA_UNUSED(MovraUserPtr, readUserOfKind(UserId, MovraUserKind))
    MOVRA_UNUSED(QList<UserId>, readAllUsers())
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

// Hands change events to the subscribers that are still alive.
class ChangeHub
{
public:
    void follow(QObject* context, std::function<void(const ChangeEvent&)> onEvent)
    {
        m_subscribers.push_back({QPointer<QObject>(context), std::move(onEvent)});
    }
    void send(const ChangeEvent& event)
    {
        const auto subscribers = m_subscribers;
        for (const auto& [context, onEvent] : subscribers) {
            if (context) {
                onEvent(event);
            }
        }
    }
    template<class Id>
    void send(Id id, ChangeType type, ChangedBy by = ChangedBy::otherClient)
    {
        send(ChangeEvent::of(std::move(id), type, QString(), by, DateTime::utc(2026, 1, 1), StreamType::medicalCase));
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::function<void(const ChangeEvent&)>>> m_subscribers;
};

#undef MOVRA_UNUSED

} // namespace movra::testing_cases
