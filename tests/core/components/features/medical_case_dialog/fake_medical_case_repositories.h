/*
 * Scripts the shared repository fakes to answer from plain public containers and gathers them in
 * `CaseWorld`, filled with a few linked records. Small builders make those records with fixed
 * dates and fixed default values. The handlers capture `this` and look at the containers and
 * failure fields when a call arrives, so a test can change them after a cubit has been built and
 * the next call sees the change. A failure field that is null means success; one that is set is
 * checked before any lookup. Writes go back into the same containers the reads use, so a created
 * case can be read afterwards.
 */
#pragma once

// The practice behind the medical case dialog and the case details page, on the shared
// repository fakes: what each repository holds and which calls fail is set per test.

#include "core/repositories/documents/domain/lab_documents.h"
#include "core/repositories/medical_care/domain/medical_care_repository.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/search/domain/elastic_search_repository.h"
#include "core/repositories/test_guide/domain/test_guide_repository.h"
#include "core/repositories/user/domain/movra_user_repository.h"
#include "testing/fakes/fake_elastic_search_repository.h"
#include "testing/fakes/fake_external_lab_pdf_repository.h"
#include "testing/fakes/fake_medical_care_repository.h"
#include "testing/fakes/fake_movra_user_repository.h"
#include "testing/fakes/fake_patient_owner_repository.h"
#include "testing/fakes/fake_patient_repository.h"
#include "testing/fakes/fake_test_guide_repository.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

namespace movra::testing_case {

inline FailurePtr failure(const QString& message)
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode, message);
}

// One id feeds three values: `u-1` gives the unique id `b2c-u-1`, the user id `u-1` and an address
// that starts with `u-1`. Two calls with the same arguments give separate objects with equal
// contents, which the change-tracking tests use.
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
    // The flag is stored inverted: a livestock entry is one whose `isAnimal` is false.
    arguments.isAnimal = !livestock;
    arguments.id = PatientId(id);
    arguments.patientOwnerId = PatientOwnerId(ownerId);
    arguments.name = name;
    // A fixed time instead of the clock keeps the built patient the same on every run.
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

// The patient id is typed as not livestock whatever animal it names, so a case for a livestock
// entry such as a-2 needs its `patientId` set by the test. Fields not assigned here keep their
// defaults.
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

// The defaults point to a-1 and o-1, which `CaseWorld` holds, so a treatment built without them
// can be read together with its patient and owner. The user is fixed to u-1.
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
    // An external order needs type, detailed type and variant set together; an internal one sets
    // just the variant and leaves both types at their defaults.
    if (external) {
        value.type = MedicalTreatmentType::referenceLab;
        value.detailedType = MedicalTreatmentDetailedType::referenceLabUnknown;
        value.variant = MedicalTreatmentExternal{};
    } else {
        value.variant = MedicalTreatmentInternal{};
    }
    return value;
}

// The practice's people, the first of them signed in; listing them fails with `allUsersFailure`.
class FakeUsers final : public testing::FakeMovraUserRepository
{
public:
    FakeUsers()
    {
        // Needs at least one entry in `people`, since `first()` on an empty list is not allowed.
        // Tests that add a user append it, which leaves the signed-in one in place.
        onReadCurrentUserOfKind.answersWith([this](const MovraUserKind&, const std::optional<QString>&) {
            return Result<MovraUserPtr>::success(people.first());
        });
        // Searches in list order, so the first entry with the id wins. An unknown id is a failure
        // that names it, not a null user.
        onReadUserOfKind.answersWith([this](const UserId& id, const MovraUserKind&) {
            for (const auto& p : people) {
                if (p->userId() == id) {
                    return Result<MovraUserPtr>::success(p);
                }
            }
            return Result<MovraUserPtr>::failure(failure(QStringLiteral("no user ") + id.value()));
        });
        onReadAllUsers.answersWith([this] {
            // Affects the listing alone: single users can still be read while this is set.
            if (allUsersFailure) {
                return Result<QList<UserId>>::failure(allUsersFailure);
            }
            QList<UserId> ids;
            for (const auto& p : people) {
                ids << p->userId();
            }
            return Result<QList<UserId>>::success(ids);
        });
    }

    QList<std::shared_ptr<const MovraUserHuman>> people = {person(QStringLiteral("u-1"), QStringLiteral("Ada")),
                                                           person(QStringLiteral("u-2"), QStringLiteral("Bea"))};
    FailurePtr allUsersFailure;
};

using FakeOwners = testing::InMemoryPatientOwnerRepository;

// Animals read from `patients`, or all failing with `readFailure`.
class FakePatients final : public testing::FakePatientRepository
{
public:
    FakePatients()
    {
        // The lookup uses the id's text and ignores its livestock flag, so a-2 is found with the
        // flag true or false. A set `readFailure` wins even for an animal that is stored.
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

    // Keyed by the id's text; the key and the id inside the patient are set separately and have to
    // agree.
    QHash<QString, PatientPtr> patients;
    FailurePtr readFailure;
};

// Cases, their treatment lists and treatments read from what is stored here; a created or
// updated case is stored, writes fail with `writeFailure`. The calls record what was asked.
class FakeMedicalCare final : public testing::FakeMedicalCareRepository
{
public:
    FakeMedicalCare()
    {
        onReadMedicalCase.answersWith([this](const MedicalCaseId& id) {
            if (readCaseFailure) {
                return Result<MedicalCase>::failure(readCaseFailure);
            }
            if (!cases.contains(id.value())) {
                return Result<MedicalCase>::failure(failure(QStringLiteral("no case ") + id.value()));
            }
            return Result<MedicalCase>::success(cases.value(id.value()));
        });
        onCreateMedicalCase.answersWith([this](const MedicalCase& sent) {
            if (writeFailure) {
                return Result<MedicalCaseId>::failure(writeFailure);
            }
            // The new id goes into a copy, so the recorded call still shows the case as it was
            // sent. As `newCaseId` stays the same, a second create would replace the first entry
            // unless the test changes it.
            MedicalCase stored = sent;
            stored.id = MedicalCaseId(newCaseId);
            cases.insert(newCaseId, stored);
            return Result<MedicalCaseId>::success(MedicalCaseId(newCaseId));
        });
        onUpdateMedicalCase.answersWith([this](const MedicalCase& sent) {
            if (writeFailure) {
                return Result<MedicalCaseId>::failure(writeFailure);
            }
            // Inserts or replaces: an id that was not stored before is accepted and added rather
            // than refused.
            cases.insert(sent.id.value(), sent);
            return Result<MedicalCaseId>::success(sent.id);
        });
        onDeleteMedicalCase.answersWith([this](const MedicalCaseId& id) {
            if (writeFailure) {
                return Result<MedicalCaseId>::failure(writeFailure);
            }
            // The case stays in `cases` after a successful removal, so tests look at `deleted()`
            // to see that one was asked for.
            return Result<MedicalCaseId>::success(id);
        });
        onReadMedicalTreatment.answersWith([this](const MedicalTreatmentId& id) {
            if (!treatments.contains(id.value())) {
                return Result<MedicalTreatment>::failure(failure(QStringLiteral("no treatment ") + id.value()));
            }
            return Result<MedicalTreatment>::success(treatments.value(id.value()));
        });
        // The case id is ignored: whichever case is asked about gets the same list. A test that
        // needs different lists has to change `treatmentIds` between the calls.
        onReadMedicalTreatmentIds.answersWith([this](const MedicalCaseId&) {
            if (treatmentIdsFailure) {
                return Result<QList<MedicalTreatmentId>>::failure(treatmentIdsFailure);
            }
            return Result<QList<MedicalTreatmentId>>::success(treatmentIds);
        });
    }

    QHash<QString, MedicalCase> cases;
    FailurePtr readCaseFailure;
    QList<MedicalTreatmentId> treatmentIds;
    FailurePtr treatmentIdsFailure;
    // Independent of `treatmentIds`: an id listed there without an entry here is listed
    // successfully and then fails when the treatment itself is read.
    QHash<QString, MedicalTreatment> treatments;
    FailurePtr writeFailure;
    QString newCaseId = QStringLiteral("c-new");

    // These lists hold the arguments of the recorded calls, refused ones included. A removal that
    // fails and one that succeeds therefore give two entries in `deleted()`.
    QList<MedicalCase> created() const { return onCreateMedicalCase.argumentList<0>(); }
    QList<MedicalCase> updated() const { return onUpdateMedicalCase.argumentList<0>(); }
    QList<MedicalCaseId> deleted() const { return onDeleteMedicalCase.argumentList<0>(); }
    int caseReads() const { return onReadMedicalCase.count(); }
};

// Neither is asked for anything by the case dialog: every call fails as unscripted.
using FakeTestGuides = testing::FakeTestGuideRepository;
using FakeSearch = testing::FakeElasticSearchRepository;

using FakePdfs = testing::FakeExternalLabPdfRepository;

// One practice: owner o-1 with animal a-1, the veterinarians u-1 and u-2, case c-1.
struct CaseWorld
{
    // Held by shared pointer so that the cubits and use cases under test work on the very objects
    // the test changes.
    std::shared_ptr<FakeMedicalCare> medicalCare = std::make_shared<FakeMedicalCare>();
    std::shared_ptr<FakePatients> patients = std::make_shared<FakePatients>();
    std::shared_ptr<FakeOwners> owners = std::make_shared<FakeOwners>();
    std::shared_ptr<FakeUsers> users = std::make_shared<FakeUsers>();
    std::shared_ptr<FakeTestGuides> testGuides = std::make_shared<FakeTestGuides>();
    std::shared_ptr<FakeSearch> search = std::make_shared<FakeSearch>();
    std::shared_ptr<FakePdfs> pdfs = std::make_shared<FakePdfs>();

    // The ids tie the records together: a-1 belongs to o-1, the livestock entry a-2 to o-2, and
    // c-1 names a-1, o-1 and u-1. The two users come from the defaults of `FakeUsers`. Changing
    // one id here means changing the others that refer to it.
    CaseWorld()
    {
        owners->store(owner(QStringLiteral("o-1"), QStringLiteral("Otto"), QStringLiteral("Meyer")));
        owners->store(owner(QStringLiteral("o-2"), QStringLiteral("Olga"), QStringLiteral("Brandt")));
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
