/*
 * Installs default answers in the constructors of the fakes, so a test can hand them to the cubit
 * and steer it by changing plain fields. The lambdas read those fields through `this` at call
 * time, so a change made after construction counts from the next call on. It also ties each answer
 * to the object it was installed on, which is why the tests pass these fakes around by shared
 * pointer.
 */
#pragma once

// The shared repository fakes, with the two behaviours these tests need on top: a small team of
// vets, and an e-mail service that refuses listed addresses.

#include "testing/fakes/fake_external_lab_send_lab_result_email_repository.h"
#include "testing/fakes/fake_medical_care_repository.h"
#include "testing/fakes/fake_movra_user_repository.h"
#include "testing/fakes/fake_patient_owner_repository.h"
#include "testing/fakes/fake_patient_repository.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QStringList>

#include <optional>

namespace movra::testing_dispatch {

using FakeOwners = testing::FakePatientOwnerRepository;
using FakePatients = testing::FakePatientRepository;
using FakeMedicalCare = testing::FakeMedicalCareRepository;

inline std::shared_ptr<const MovraUserHuman> person(const QString& id, const QString& first)
{
    HumanUserData data;
    data.firstName = first;
    data.lastName = QStringLiteral("Vet");
    return std::make_shared<const MovraUserHuman>(UniqueId(QStringLiteral("b2c-") + id), UserId(id),
                                                  id + QStringLiteral("@practice.example"), data, LegalData{});
}

// The signed-in user `currentId` and the team `people`; the team list fails with
// `allUsersFailure` when set.
class FakeUsers final : public testing::FakeMovraUserRepository
{
public:
    QString currentId = QStringLiteral("u-2");
    // The order matters: the first entry is the one the cubit is expected to select when the
    // current user is not in the team.
    QList<std::shared_ptr<const MovraUserHuman>> people = {person(QStringLiteral("u-1"), QStringLiteral("Ada")),
                                                           person(QStringLiteral("u-2"), QStringLiteral("Bea"))};
    std::optional<FailurePtr> allUsersFailure;

    FakeUsers()
    {
        // Built from `currentId` without a lookup in `people`, so an id outside the team, such as
        // `u-9`, still reads successfully. The name `Me` differs from the team entry's, so the two
        // can be matched by id only.
        onReadCurrentUserOfKind.answersWith([this](const MovraUserKind&, const std::optional<QString>&) {
            return Result<MovraUserPtr>::success(person(currentId, QStringLiteral("Me")));
        });
        onReadUserOfKind.answersWith([this](const UserId& id, const MovraUserKind&) {
            for (const auto& p : people) {
                if (p->userId() == id) {
                    return Result<MovraUserPtr>::success(p);
                }
            }
            return Result<MovraUserPtr>::failure(testing::notScripted(QStringLiteral("an unknown user")));
        });
        onReadAllUsers.answersWith([this] {
            if (allUsersFailure) {
                return Result<QList<UserId>>::failure(*allUsersFailure);
            }
            QList<UserId> ids;
            for (const auto& p : people) {
                ids << p->userId();
            }
            return Result<QList<UserId>>::success(ids);
        });
    }
};

// Addresses listed in `rejected` fail (each time, or until cleared); the others are sent.
class FakeEmail final : public testing::FakeExternalLabSendLabResultEmailRepository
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
    QStringList rejected;

    FakeEmail()
    {
        // Only the address decides the outcome, compared exactly and with case. The failure text
        // carries the address, so a test can tell which recipient's refusal was reported.
        onSendLabResultEmail.answersWith([this](const QString&, const QString& address, const QString&, const QString&,
                                                const MedicalTreatmentId&, const UserId&) {
            if (rejected.contains(address)) {
                return Result<ExternalLabSendLabResultEmail>::failure(
                    makeFailure<UnknownFailure>(500, QStringLiteral("rejected ") + address));
            }
            return Result<ExternalLabSendLabResultEmail>::success({});
        });
    }

    // Every request so far, in order.
    QList<Call> calls() const
    {
        QList<Call> calls;
        // The names bind by position, in the parameter order of the send. Notes, address, file
        // name and language are all strings, so swapped names would still compile. Refused sends
        // are listed too.
        for (const auto& [notes, address, fileName, language, treatment, vet] : onSendLabResultEmail.calls()) {
            calls.append({notes, address, fileName, language, treatment.value(), vet.value()});
        }
        return calls;
    }
};

} // namespace movra::testing_dispatch
