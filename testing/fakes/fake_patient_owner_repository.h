#pragma once

// Patient owners, each call scriptable and recorded.

#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "testing/fakes/fake_call.h"
#include "tulm_api/failures/grpc_failure.h"

#include <QHash>

#include <chrono>
#include <utility>

namespace movra::testing {

class FakePatientOwnerRepository : public PatientOwnerRepository
{
public:
    FakeCall<PatientOwnerPtr, PatientOwnerId> onRead{QStringLiteral("PatientOwnerRepository::read")};
    FakeCall<PatientOwnerId, PatientOwnerPtr> onCreate{QStringLiteral("PatientOwnerRepository::create")};
    FakeCall<PatientOwnerId, PatientOwnerPtr> onUpdate{QStringLiteral("PatientOwnerRepository::update")};
    FakeCall<PatientOwnerPage, int, int> onReadAllIds{QStringLiteral("PatientOwnerRepository::readAllIds")};
    FakeCall<PatientOwnerPage, PatientOwnerId, int> onFindPageForId{
        QStringLiteral("PatientOwnerRepository::findPageForId")};

    // Every call of this repository answers later on the event loop.
    void answerAfter(std::chrono::milliseconds delay)
    {
        onRead.after(delay);
        onCreate.after(delay);
        onUpdate.after(delay);
        onReadAllIds.after(delay);
        onFindPageForId.after(delay);
    }
    // Answers handed back so far by all calls (a test waits for them so no call outlives it).
    int answered() const
    {
        return onRead.answered() + onCreate.answered() + onUpdate.answered() + onReadAllIds.answered() +
               onFindPageForId.answered();
    }

    QCoro::Task<Result<PatientOwnerPtr>> read(PatientOwnerId id) const override { return onRead(std::move(id)); }
    QCoro::Task<Result<PatientOwnerId>> create(PatientOwnerPtr owner) const override
    {
        return onCreate(std::move(owner));
    }
    QCoro::Task<Result<PatientOwnerId>> update(PatientOwnerPtr owner) const override
    {
        return onUpdate(std::move(owner));
    }
    QCoro::Task<Result<PatientOwnerPage>> readAllIds(int page, int pageSize) const override
    {
        return onReadAllIds(std::move(page), std::move(pageSize));
    }
    QCoro::Task<Result<PatientOwnerPage>> findPageForId(PatientOwnerId id, int pageSize) const override
    {
        return onFindPageForId(std::move(id), std::move(pageSize));
    }
};

// Customers kept by the value of their identifier: a read answers the stored customer, or
// `readFailure` while it is set; an unknown customer is not found, as the backend says it.
class InMemoryPatientOwnerRepository : public FakePatientOwnerRepository
{
public:
    InMemoryPatientOwnerRepository()
    {
        onRead.answersWith([this](const PatientOwnerId& id) {
            if (readFailure) {
                return Result<PatientOwnerPtr>::failure(readFailure);
            }
            const auto stored = owners.constFind(id.value());
            if (stored == owners.cend()) {
                return Result<PatientOwnerPtr>::failure(
                    makeFailure<GrpcEntityNotFoundFailure>(5, QStringLiteral("no customer ") + id.value()));
            }
            return Result<PatientOwnerPtr>::success(*stored);
        });
    }

    void store(const PatientOwnerPtr& owner) { owners.insert(owner->id().value(), owner); }

    QHash<QString, PatientOwnerPtr> owners;
    FailurePtr readFailure;
};

} // namespace movra::testing
