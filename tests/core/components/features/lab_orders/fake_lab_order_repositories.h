/*
 * Builds an in-memory practice and small helpers that make its people, animals, owners and cases.
 * Each scripted fake installs its answers in its constructor as lambdas over `this`, so they read
 * the public fields at call time: a test can change data or set a failure after a use case was
 * built, and the next call sees it. Where a fake has a failure pointer, it is tested before the
 * data and wins over it. LabWorld holds one instance of each fake and passes those same instances
 * to the use cases it creates, so what a test sets or counts there is what the use cases work
 * with.
 */
#pragma once

// The practice behind the lab-order dialogs, on the shared repository fakes: what each
// repository holds and which reads fail is set per test; the calls record what was asked.

#include "core/components/use_cases/medical_case_use_case.h"
#include "core/components/use_cases/medical_treatment_use_case.h"
#include "core/repositories/box/domain/box_repository.h"
#include "core/repositories/documents/domain/lab_documents.h"
#include "core/repositories/reference_lab/domain/reference_lab_repositories.h"
#include "core/repositories/search/domain/elastic_search_repository.h"
#include "core/repositories/user/domain/user_use_case.h"
#include "testing/fakes/fake_box_repository.h"
#include "testing/fakes/fake_elastic_search_repository.h"
#include "testing/fakes/fake_external_lab_pdf_repository.h"
#include "testing/fakes/fake_medical_care_repository.h"
#include "testing/fakes/fake_movra_user_repository.h"
#include "testing/fakes/fake_patient_owner_repository.h"
#include "testing/fakes/fake_patient_repository.h"
#include "testing/fakes/fake_reference_lab_repositories.h"
#include "testing/fakes/fake_test_guide_repository.h"
#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace movra::testing_lab_orders {

// The key is what errorCode() later returns, so a test can tell which scripted failure reached it.
// Status 13 is INTERNAL in gRPC, the same for each failure made here.
inline FailurePtr failure(const QString& key)
{
    return makeFailure<GrpcFailure>(13, QStringLiteral("internal"), key);
}

// One identifier feeds the unique id, the user id and the mail name, so different ids give people
// that differ in all three. FakeUsers finds a person by the user id, which is the identifier
// without a prefix.
inline MovraUserHumanPtr person(const QString& id, const QString& first, const QString& last = QStringLiteral("Vet"))
{
    HumanUserData data;
    data.firstName = first;
    data.lastName = last;
    return std::make_shared<const MovraUserHuman>(UniqueId(QStringLiteral("b2c-") + id), UserId(id),
                                                  id + QStringLiteral("@practice.example"), data, LegalData{});
}

// Livestock is expressed by clearing isAnimal. The name and the date are fixed, so two animals
// differ just by id, owner and kind, and nothing depends on the clock.
inline PatientPtr animal(const QString& id, const QString& ownerId, bool livestock = false)
{
    PatientBuildArguments arguments;
    arguments.isAnimal = !livestock;
    arguments.id = PatientId(id);
    arguments.patientOwnerId = PatientOwnerId(ownerId);
    arguments.name = QStringLiteral("Rex");
    return Patient::build(arguments, DateTime::utc(2026, 1, 1, 0, 0, 0));
}

// Owners made here share one name; only the id tells them apart.
inline PatientOwnerPtr owner(const QString& id)
{
    PatientOwnerBuildArguments arguments;
    arguments.id = PatientOwnerId(id);
    arguments.firstName = QStringLiteral("Otto");
    arguments.lastName = QStringLiteral("Meyer");
    return PatientOwner::build(arguments);
}

// The case always belongs to owner o-1, whatever animal is named, so a case for another owner's
// animal needs patientOwnerId changed afterwards. The livestock flag goes into the typed animal id
// and should match how the animal was built.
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

// The practice's people: `me` signed in, `people` listed after the technical accounts in
// `systemUsers`; reads of `failingUsers` fail.
class FakeUsers final : public testing::FakeMovraUserRepository
{
public:
    // The lambdas keep a pointer to this object, so a copy of it would still answer from the
    // fields of the original. Share the fake by pointer instead.
    FakeUsers()
    {
        onReadCurrentUserOfKind.answersWith([this](const MovraUserKind&, const std::optional<QString>&) {
            if (currentFailure) {
                return Result<MovraUserPtr>::failure(currentFailure);
            }
            return Result<MovraUserPtr>::success(me);
        });
        onReadUserOfKind.answersWith([this](const UserId& id, const MovraUserKind&) {
            // The order of the checks decides which list wins: an id in both `failingUsers` and
            // `people` fails, with the same error code as an id nobody knows.
            if (failingUsers.contains(id.value())) {
                return Result<MovraUserPtr>::failure(failure(QStringLiteral("error_UserNotFound")));
            }
            // A technical account fails with its own failure type rather than as not found, so a
            // caller can tell an account it can't represent from one that is missing.
            if (systemUsers.contains(id.value())) {
                return Result<MovraUserPtr>::failure(
                    std::make_shared<const UnknownEntityTypeFailure>(QStringLiteral("MovraUserTenantSystem")));
            }
            // Only `people` is searched. Replacing `me` with someone not in that list gives a
            // signed-in user who can't be read by id.
            for (const auto& p : people) {
                if (p->userId() == id) {
                    return Result<MovraUserPtr>::success(p);
                }
            }
            return Result<MovraUserPtr>::failure(failure(QStringLiteral("error_UserNotFound")));
        });
        // Returns ids only, and doesn't consult `failingUsers`: the list can succeed while reading
        // one of its entries fails.
        onReadAllUsers.answersWith([this] {
            if (allUsersFailure) {
                return Result<QList<UserId>>::failure(allUsersFailure);
            }
            QList<UserId> ids;
            for (const QString& system : systemUsers) {
                ids << UserId(system);
            }
            for (const auto& p : people) {
                ids << p->userId();
            }
            return Result<QList<UserId>>::success(ids);
        });
    }

    QList<MovraUserHumanPtr> people = {person(QStringLiteral("u-1"), QStringLiteral("Ada")),
                                       person(QStringLiteral("u-2"), QStringLiteral("Bea"))};
    // Has the same id as the first entry of `people` but is a separate object, so changing one
    // leaves the other as it was.
    MovraUserHumanPtr me = person(QStringLiteral("u-1"), QStringLiteral("Ada"));
    // Null, the default, lets the read succeed; the same holds for the other failure pointers in
    // these fakes.
    FailurePtr currentFailure;
    FailurePtr allUsersFailure;
    QStringList failingUsers;
    // Identifiers of technical accounts: listed among the users, but no people.
    QStringList systemUsers;

    // How often the user with this identifier was read.
    int readsOf(const QString& id) const
    {
        // Counts reads by id whatever their outcome, failed ones included. Reads of the signed-in
        // user and of the whole list go through other calls and don't add to it.
        int reads = 0;
        for (const UserId& read : onReadUserOfKind.arguments<0>()) {
            reads += read.value() == id ? 1 : 0;
        }
        return reads;
    }
};

using FakeOwners = testing::InMemoryPatientOwnerRepository;

// Animals read from `patients`; an unknown one is not found.
class FakePatients final : public testing::FakePatientRepository
{
public:
    FakePatients()
    {
        // Looks up the bare id value, so the livestock flag inside the typed id has no influence
        // on what is found.
        onRead.answersWith([this](const TypedAnimalId& id) {
            if (!patients.contains(id.value())) {
                return Result<PatientPtr>::failure(failure(QStringLiteral("error_StandardNotFound")));
            }
            return Result<PatientPtr>::success(patients.value(id.value()));
        });
    }

    // The key is what a read is matched against, so it has to equal the id the patient was built
    // with.
    QHash<QString, PatientPtr> patients{
        {QStringLiteral("a-1"), animal(QStringLiteral("a-1"), QStringLiteral("o-1"))},
        {QStringLiteral("h-1"), animal(QStringLiteral("h-1"), QStringLiteral("o-1"), true)}};
};

// Cases and treatments read from `cases` and `treatments`; creates, updates and deletes are
// recorded by the calls and fail as scripted here.
class FakeCare final : public testing::FakeMedicalCareRepository
{
public:
    FakeCare()
    {
        // With `caseFailure` set even a known case fails; without it an unknown id gives the
        // not-found code, so the two causes stay distinguishable.
        onReadMedicalCase.answersWith([this](const MedicalCaseId& id) {
            if (caseFailure) {
                return Result<MedicalCase>::failure(caseFailure);
            }
            if (!cases.contains(id.value())) {
                return Result<MedicalCase>::failure(failure(QStringLiteral("error_StandardNotFound")));
            }
            return Result<MedicalCase>::success(cases.value(id.value()));
        });
        onReadMedicalTreatment.answersWith([this](const MedicalTreatmentId& id) {
            if (treatmentFailure) {
                return Result<MedicalTreatment>::failure(treatmentFailure);
            }
            if (!treatments.contains(id.value())) {
                return Result<MedicalTreatment>::failure(failure(QStringLiteral("error_StandardNotFound")));
            }
            return Result<MedicalTreatment>::success(treatments.value(id.value()));
        });
        onCreateMedicalTreatment.answersWith([this](const MedicalTreatment&) {
            // The call is recorded before it answers: the last one is this one.
            const int position = onCreateMedicalTreatment.count() - 1;
            // A failed create uses up its position too. With failingCreates = {1}, three creates
            // give t-new-0, then the failure error_Create1, then t-new-2.
            if (failingCreates.contains(position)) {
                return Result<MedicalTreatmentId>::failure(
                    failure(QStringLiteral("error_Create") + QString::number(position)));
            }
            // The new treatment is not added to `treatments`, so reading t-new-0 afterwards is not
            // found unless the test puts it there.
            return Result<MedicalTreatmentId>::success(MedicalTreatmentId(QStringLiteral("t-new-%1").arg(position)));
        });
        // Echoes the id without looking it up or touching `treatments`: an unknown id succeeds
        // too, and a later read still returns the old treatment. Check the change through
        // updates().
        onUpdateMedicalTreatment.answersWith([this](const MedicalTreatmentId& id, const QString&, const UserId&) {
            if (writeFailure) {
                return Result<MedicalTreatmentId>::failure(writeFailure);
            }
            return Result<MedicalTreatmentId>::success(id);
        });
        // Leaves `treatments` as it is, so a deleted entry can still be read; deleted() tells what
        // was requested.
        onDeleteMedicalTreatment.answersWith([this](const MedicalTreatmentId&) {
            if (writeFailure) {
                return Result<bool>::failure(writeFailure);
            }
            return Result<bool>::success(true);
        });
    }

    QHash<QString, MedicalCase> cases{
        {QStringLiteral("c-1"),
         medicalCase(QStringLiteral("c-1"), QStringLiteral("a-1"), QStringLiteral("u-2"), QStringLiteral("Limping"))}};
    FailurePtr caseFailure;
    // Starts empty, so each treatment read is not found until a test adds an entry.
    QHash<QString, MedicalTreatment> treatments;
    FailurePtr treatmentFailure;
    // Creates whose position (0-based, counted over all creates) fails.
    QList<int> failingCreates;
    // Shared by updates and deletes. Creates ignore it and fail through `failingCreates` instead.
    FailurePtr writeFailure;

    // The arguments of one update call, with the ids flattened to strings so a test can compare
    // them directly.
    struct Update
    {
        QString id;
        QString reason;
        QString user;
    };
    // Every treatment sent to be created, in order.
    QList<MedicalTreatment> created() const { return onCreateMedicalTreatment.argumentList<0>(); }
    // Lists the calls in order, including those answered with `writeFailure`, since a call is
    // recorded before it is answered.
    QList<Update> updates() const
    {
        QList<Update> made;
        for (const auto& [id, reason, user] : onUpdateMedicalTreatment.calls()) {
            made.append({id.value(), reason, user.value()});
        }
        return made;
    }
    // These are the ids asked to be deleted, not the ones that went away: a delete refused by
    // `writeFailure` appears as well.
    QStringList deleted() const
    {
        QStringList ids;
        for (const MedicalTreatmentId& id : onDeleteMedicalTreatment.arguments<0>()) {
            ids.append(id.value());
        }
        return ids;
    }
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

    // Empty by default. A guide is found by the key it is stored under, not by anything inside the
    // entry.
    QHash<QString, TestGuide> entries;
};

// A test-guide search that finds nothing.
class FakeSearch final : public testing::FakeElasticSearchRepository
{
public:
    // A fixed answer is enough here, as no field of this fake influences the result.
    FakeSearch() { onSearchTestGuides.returns({}); }
};

// Lab profiles offered when `available`, from `groups`.
class FakeBoxes final : public testing::FakeBoxRepository
{
public:
    FakeBoxes()
    {
        // Availability and groups are answered independently: with `available` false, reading the
        // groups still returns whatever `groups` holds.
        onLabProfilesAvailable.answersWith([this] {
            if (availabilityFailure) {
                return Result<bool>::failure(availabilityFailure);
            }
            return Result<bool>::success(available);
        });
        onReadAvailableLabProfileGroups.answersWith([this] {
            if (groupsFailure) {
                return Result<QList<LabProfileGroup>>::failure(groupsFailure);
            }
            return Result<QList<LabProfileGroup>>::success(groups);
        });
    }

    bool available = true;
    // Separate from `groupsFailure`, so a test can let the availability check pass and fail the
    // read of the groups, or the other way round.
    FailurePtr availabilityFailure;
    QList<LabProfileGroup> groups;
    FailurePtr groupsFailure;
};

// The practice's reference-lab accounts, read from `clients`.
class FakeReferenceLabs final : public testing::FakeReferenceLabRepository
{
public:
    FakeReferenceLabs()
    {
        // Success with an empty list is the default, which is a practice without accounts and not
        // an error.
        onReadReferenceLabClientsByCurrentTenant.answersWith([this] {
            if (readFailure) {
                return Result<QList<ReferenceLabClient>>::failure(readFailure);
            }
            return Result<QList<ReferenceLabClient>>::success(clients);
        });
    }

    QList<ReferenceLabClient> clients;
    FailurePtr readFailure;
};

// The species the reference labs accept, the same for every patient.
class FakeExternalLabData final : public testing::FakeExternalLabDataRepository
{
public:
    FakeExternalLabData()
    {
        // The patient id is ignored, so a test that needs different species per patient has to
        // script this call itself.
        onReadReferenceLabSpecies.answersWith([this](const PatientId&) {
            if (readFailure) {
                return Result<QList<ReferenceLabSpecies>>::failure(readFailure);
            }
            return Result<QList<ReferenceLabSpecies>>::success(species);
        });
    }

    QList<ReferenceLabSpecies> species;
    FailurePtr readFailure;
};

using FakePdfs = testing::FakeExternalLabPdfRepository;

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

    // Stored under the id that a-1, h-1 and c-1 name as their owner, so following that reference
    // from any of them leads to a stored owner.
    LabWorld() { owners->store(owner(QStringLiteral("o-1"))); }

    // Each call builds a new use case over the same fakes. Two of them share data and recorded
    // calls, so call counts add up across both.
    std::shared_ptr<MedicalCaseUseCase> medicalCases() const
    {
        return std::make_shared<MedicalCaseUseCase>(care, patients, owners, users);
    }
    // Needs the test guides in addition to the repositories the case use case takes, so entries
    // added there are visible to it.
    std::shared_ptr<MedicalTreatmentUseCase> medicalTreatments() const
    {
        return std::make_shared<MedicalTreatmentUseCase>(care, patients, owners, users, testGuides);
    }
};

} // namespace movra::testing_lab_orders
