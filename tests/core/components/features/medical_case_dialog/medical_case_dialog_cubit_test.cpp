/*
 * Tests the case dialog's cubit and the cubits of its sections against one in-memory practice.
 * Each test builds a cubit on the fixture's `world`, drives its coroutines to the end with
 * `run()`, and then checks both the published state and the calls the fakes recorded. The dialog
 * tests stand in for the sections by handing section states to the dialog cubit, while the section
 * tests run the real section cubits. Fakes are usually changed before the call that should notice,
 * because they are consulted at that moment.
 */
#include "core/components/features/medical_case_dialog/examination_section_cubit.h"
#include "core/components/features/medical_case_dialog/medical_case_edit_form_cubit.h"
#include "core/components/features/medical_case_dialog/treatment_section_cubit.h"
#include "kivo_localization/l10n.h"
#include "tests/core/components/features/medical_case_dialog/fake_medical_case_repositories.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <memory>

namespace movra {
namespace {

using namespace testing_case;

// Waits in an event loop until the task has finished, so a test can treat a coroutine as a plain
// call. A task that never finishes would block the test here.
template<class T>
T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// Tasks without a result also match the template above; this plain function is preferred for them
// by overload resolution.
inline void run(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

class CaseDialogTest : public ::testing::Test
{
protected:
    // Runs before each test, also for the section fixtures below, which inherit it unchanged.
    void SetUp() override { L10n::load(u"en"); }

    std::shared_ptr<MedicalCaseUseCase> caseUseCase() const
    {
        return std::make_shared<MedicalCaseUseCase>(world.medicalCare, world.patients, world.owners, world.users);
    }
    // Builds the cubit without starting it: `initialize()` is left to the test, so failures and
    // stored cases can be arranged first. No id means a new case.
    std::unique_ptr<MedicalCaseEditFormCubit> dialog(std::optional<MedicalCaseId> id, bool readOnly = false,
                                                     std::optional<PreselectedPatient> preselected = std::nullopt)
    {
        return std::make_unique<MedicalCaseEditFormCubit>(readOnly, world.medicalCare, std::move(id), world.patients,
                                                          std::move(preselected),
                                                          std::make_shared<UserUseCase>(world.users));
    }
    // A case-details state whose form validates (its form holds no field that could fail).
    ExaminationSectionState filledSection(PatientPtr patient, PatientOwnerPtr patientOwner, const QString& reason,
                                          std::shared_ptr<const MovraUserHuman> vet)
    {
        ExaminationSectionState section;
        section.isLoading = false;
        section.isInitialized = true;
        // A default key is attached to no form and does not validate. Tests that need an invalid
        // section take this filled one and put a default key back.
        section.formKey.attach(&form);
        section.patientAndOwner = PatientAndOwner{std::move(patient), std::move(patientOwner)};
        section.reason = reason;
        section.veterinarian = std::move(vet);
        return section;
    }

    // Built anew for each test, so recorded calls and stored cases do not carry over from one test
    // to the next.
    CaseWorld world;
    // A widget needs a running QApplication, so the program that hosts these tests has to create
    // one before this fixture is built.
    QWidget form;
};

TEST_F(CaseDialogTest, InitializeReadsTeamAndCaseAndStopsOnTheFirstFailure)
{
    auto cubit = dialog(MedicalCaseId(QStringLiteral("c-1")));
    run(cubit->initialize());
    EXPECT_FALSE(cubit->state().isLoading);
    EXPECT_FALSE(cubit->state().failure);
    EXPECT_EQ(cubit->state().users.size(), 2);
    ASSERT_TRUE(cubit->state().medicalCase);
    EXPECT_EQ(cubit->state().medicalCase->reason, QStringLiteral("Limping"));

    // A new case reads no case at all.
    auto fresh = dialog(std::nullopt);
    run(fresh->initialize());
    EXPECT_FALSE(fresh->state().medicalCase);
    // The one read belongs to the first dialog; the new case has added none.
    EXPECT_EQ(world.medicalCare->caseReads(), 1);

    // Both reads are made to fail at once, so the message below shows which of the two failures
    // the dialog reports.
    world.medicalCare->readCaseFailure = failure(QStringLiteral("case gone"));
    world.users->allUsersFailure = failure(QStringLiteral("team gone"));
    auto failing = dialog(MedicalCaseId(QStringLiteral("c-1")));
    run(failing->initialize());
    ASSERT_TRUE(failing->state().failure);
    EXPECT_EQ(failing->state().failure->message(), QStringLiteral("case gone")) << "the case read's failure wins";
    EXPECT_FALSE(failing->state().isLoading);
    EXPECT_FALSE(failing->state().isComplete);
}

TEST_F(CaseDialogTest, NothingIsSentWhileTheCaseDetailsAreMissingOrInvalid)
{
    auto cubit = dialog(std::nullopt);
    run(cubit->initialize());
    EXPECT_EQ(run(cubit->createOrUpdateMedicalCase(true)), std::nullopt) << "no section has reported";

    // Everything else in this section is complete, so the refusal below can come from the form key
    // alone.
    ExaminationSectionState detached = filledSection(world.patients->patients.value(QStringLiteral("a-1")),
                                                     world.owners->owners.value(QStringLiteral("o-1")),
                                                     QStringLiteral("Cough"), world.users->people.first());
    detached.formKey = FormKey(); // a key without a form never validates
    cubit->updateExaminationSectionState(detached);
    EXPECT_EQ(run(cubit->createOrUpdateMedicalCase(true)), std::nullopt);
    EXPECT_TRUE(world.medicalCare->created().isEmpty());
    // A refused save must not leave the dialog in its loading state, or it would look busy with
    // nothing running.
    EXPECT_FALSE(cubit->state().isLoading);
}

TEST_F(CaseDialogTest, CreateSendsTheSectionValuesWithTheAnimalsLivestockFlag)
{
    auto cubit = dialog(std::nullopt);
    run(cubit->initialize());
    // The livestock entry is used because its flag has to travel from the patient into the id that
    // is sent; with a-1 a flag fixed to false would go unnoticed.
    const PatientPtr herd = world.patients->patients.value(QStringLiteral("a-2"));
    cubit->updateExaminationSectionState(filledSection(herd, world.owners->owners.value(QStringLiteral("o-2")),
                                                       QStringLiteral("Fever"), world.users->people.at(1)));

    // The argument says whether a successful save also completes the dialog: false leaves it open
    // here, true closes it in the second save below.
    const std::optional<MedicalCaseId> id = run(cubit->createOrUpdateMedicalCase(false));
    ASSERT_EQ(id, MedicalCaseId(QStringLiteral("c-new")));
    ASSERT_EQ(world.medicalCare->created().size(), 1);
    const MedicalCase sent = world.medicalCare->created().first();
    EXPECT_EQ(sent.patientId, TypedAnimalId(QStringLiteral("a-2"), true));
    EXPECT_TRUE(sent.patientId.isLivestock());
    EXPECT_EQ(sent.patientOwnerId, PatientOwnerId(QStringLiteral("o-2")));
    EXPECT_EQ(sent.reason, QStringLiteral("Fever"));
    EXPECT_EQ(sent.veterinarianId, UserId(QStringLiteral("u-2")));
    EXPECT_TRUE(sent.medicalTreatmentsWithoutChilds.isEmpty());
    // Kept open (a lab order follows): now an existing case, not yet read back.
    EXPECT_FALSE(cubit->state().isComplete);
    EXPECT_EQ(cubit->state().medicalCaseId, id);
    EXPECT_FALSE(cubit->state().medicalCase);

    // Saving again updates the stored case instead of creating a second one.
    const std::optional<MedicalCaseId> again = run(cubit->createOrUpdateMedicalCase(true));
    EXPECT_EQ(again, id);
    EXPECT_EQ(world.medicalCare->created().size(), 1);
    ASSERT_EQ(world.medicalCare->updated().size(), 1);
    // The dialog has no read case at this point, so the id of the update can only come from the
    // `medicalCaseId` that the create left in the state.
    EXPECT_EQ(world.medicalCare->updated().first().id, *id);
    EXPECT_TRUE(cubit->state().isComplete);
}

TEST_F(CaseDialogTest, ASectionReportingDuringASaveDoesNotEndItsLoadingNorStartASecondSave)
{
    auto cubit = dialog(std::nullopt);
    run(cubit->initialize());
    cubit->updateExaminationSectionState(filledSection(world.patients->patients.value(QStringLiteral("a-1")),
                                                       world.owners->owners.value(QStringLiteral("o-1")),
                                                       QStringLiteral("Cough"), world.users->people.first()));
    // Keeps the create call unanswered until `release`, which gives the test a moment in which the
    // save is under way.
    world.medicalCare->onCreateMedicalCase.holds();
    std::optional<MedicalCaseId> saved;
    // A named closure: the suspended coroutine reads its captures later.
    auto save = [&]() -> QCoro::Task<> { saved = co_await cubit->createOrUpdateMedicalCase(true); };
    // The coroutine runs at once up to its first real wait, so the create has been sent and
    // loading is set before this line returns. `cubit` and `saved` are captured by reference and
    // must outlive the task.
    QCoro::Task<> saving = save();
    EXPECT_TRUE(cubit->state().isLoading);

    // A section that finishes reading its own list while the save is still waiting; its report
    // must not be taken for the end of the save.
    TreatmentSectionState lateList;
    lateList.isInitialized = true;
    lateList.treatments = QList<MedicalTreatmentRecord>{};
    cubit->updateTreatmentSectionState(lateList);
    EXPECT_TRUE(cubit->state().isLoading) << "the save still runs";
    EXPECT_EQ(run(cubit->createOrUpdateMedicalCase(true)), std::nullopt) << "no second case while the first is sent";

    // Answers the held call; the wait that follows lets the suspended save resume and fill
    // `saved`, so the checks have to come after both.
    world.medicalCare->onCreateMedicalCase.release(0);
    QCoro::waitFor(std::move(saving));
    EXPECT_EQ(saved, MedicalCaseId(QStringLiteral("c-new")));
    EXPECT_EQ(world.medicalCare->created().size(), 1);
    EXPECT_FALSE(cubit->state().isLoading);
    EXPECT_TRUE(cubit->state().isComplete);
}

TEST_F(CaseDialogTest, UpdateChangesOnlyTheFourValuesOfTheReadCase)
{
    MedicalCase stored = world.medicalCare->cases.value(QStringLiteral("c-1"));
    // These two values are not edited in the dialog. They are stored before `initialize()` because
    // the dialog reads the case there and has to carry them through to the update.
    stored.isCategorized = true;
    stored.veterinarianName = QStringLiteral("kept");
    world.medicalCare->cases.insert(QStringLiteral("c-1"), stored);
    auto cubit = dialog(MedicalCaseId(QStringLiteral("c-1")));
    run(cubit->initialize());
    cubit->updateExaminationSectionState(filledSection(world.patients->patients.value(QStringLiteral("a-1")),
                                                       world.owners->owners.value(QStringLiteral("o-1")),
                                                       QStringLiteral("Worse"), world.users->people.at(1)));
    EXPECT_EQ(run(cubit->createOrUpdateMedicalCase(true)), MedicalCaseId(QStringLiteral("c-1")));
    ASSERT_EQ(world.medicalCare->updated().size(), 1);
    // Starts from the stored case and replaces just what differs. Patient and owner are sent as
    // well, but the section names the same a-1 and o-1, so they need no change here. Comparing
    // whole cases also catches a value lost on the way.
    MedicalCase expected = stored;
    expected.reason = QStringLiteral("Worse");
    expected.veterinarianId = UserId(QStringLiteral("u-2"));
    EXPECT_EQ(world.medicalCare->updated().first(), expected);
    EXPECT_TRUE(cubit->state().isComplete);
}

TEST_F(CaseDialogTest, ReadOnlyCloseClosesWithoutValidatingOrSending)
{
    // Nothing can be edited in a read-only dialog, so what its case details hold never stops
    // "Close": not a case without a responsible person (whose form does not validate), not
    // details that never reported.
    struct Case
    {
        const char* name;
        std::optional<MedicalCaseId> caseId;
        // When this is false the section is never handed over, and the two flags after it have no
        // effect.
        bool reportsDetails;
        bool hasResponsible;
        bool formValidates;
    };
    const MedicalCaseId c1(QStringLiteral("c-1"));
    for (const Case& c :
         {Case{"complete details", c1, true, true, true}, Case{"no responsible person", c1, true, false, false},
          Case{"details never reported", c1, false, false, false}, Case{"no case", std::nullopt, true, true, true}}) {
        SCOPED_TRACE(c.name);
        auto cubit = dialog(c.caseId, true);
        run(cubit->initialize());
        if (c.reportsDetails) {
            ExaminationSectionState section = filledSection(world.patients->patients.value(QStringLiteral("a-1")),
                                                            world.owners->owners.value(QStringLiteral("o-1")),
                                                            QStringLiteral("Limping"),
                                                            c.hasResponsible ? world.users->people.first() : nullptr);
            if (!c.formValidates) {
                section.formKey = FormKey(); // attached to no form: it never validates
            }
            cubit->updateExaminationSectionState(section);
        }
        // The result is the id the dialog was opened with, so the row without a case gives no id
        // and still completes. An empty result alone does not mean that closing failed.
        EXPECT_EQ(run(cubit->createOrUpdateMedicalCase(true)), c.caseId);
        EXPECT_TRUE(cubit->state().isComplete);
        EXPECT_EQ(cubit->state().medicalCaseId, c.caseId);
        // The rows share one `world`, so a write sent by an earlier row would show up here in the
        // later ones too.
        EXPECT_TRUE(world.medicalCare->updated().isEmpty());
        EXPECT_TRUE(world.medicalCare->created().isEmpty());
    }
}

TEST_F(CaseDialogTest, FailedSaveAndRemovalKeepTheDialogOpenWithTheFailure)
{
    auto cubit = dialog(MedicalCaseId(QStringLiteral("c-1")));
    run(cubit->initialize());
    cubit->updateExaminationSectionState(filledSection(world.patients->patients.value(QStringLiteral("a-1")),
                                                       world.owners->owners.value(QStringLiteral("o-1")),
                                                       QStringLiteral("Worse"), world.users->people.first()));
    // The same field refuses updates and removals, so it serves both steps of this test.
    world.medicalCare->writeFailure = failure(QStringLiteral("refused"));
    EXPECT_EQ(run(cubit->createOrUpdateMedicalCase(true)), std::nullopt);
    ASSERT_TRUE(cubit->state().failure);
    EXPECT_FALSE(cubit->state().isLoading);
    EXPECT_FALSE(cubit->state().isComplete);

    // Clears the failure of the save first, so the one checked after the removal can only come
    // from the removal.
    run(cubit->resetFailure());
    EXPECT_EQ(run(cubit->deleteMedicalCase()), std::nullopt);
    EXPECT_TRUE(cubit->state().failure);
    EXPECT_FALSE(cubit->state().isComplete);

    run(cubit->resetFailure());
    world.medicalCare->writeFailure = nullptr;
    EXPECT_EQ(run(cubit->deleteMedicalCase()), MedicalCaseId(QStringLiteral("c-1")));
    EXPECT_TRUE(cubit->state().isComplete);
    // One refused and one accepted removal: the fake records calls whatever their answer.
    EXPECT_EQ(world.medicalCare->deleted().size(), 2);

    auto fresh = dialog(std::nullopt);
    EXPECT_EQ(run(fresh->deleteMedicalCase()), std::nullopt) << "a new case cannot be removed";
    // Still two: without a case id the removal ends before it reaches the repository.
    EXPECT_EQ(world.medicalCare->deleted().size(), 2);
}

TEST_F(CaseDialogTest, RemovalIsOfferedOnlyForAnExistingCaseWhoseOrderListsAreReadAndEmpty)
{
    // No value means the orders are not known, because they are still loading or failed to load;
    // an empty list means they were read and there are none. The table below depends on this
    // difference.
    const auto list = [](std::optional<QList<MedicalTreatmentRecord>> treatments, bool loading = false) {
        TreatmentSectionState section;
        section.isInitialized = true;
        section.isLoading = loading;
        section.treatments = std::move(treatments);
        return section;
    };
    MedicalTreatmentRecord order;
    order.medicalTreatment =
        treatment(QStringLiteral("t-1"), QStringLiteral("c-1"), false, DateTime::utc(2026, 3, 1, 9, 0, 0));
    struct Case
    {
        const char* name;
        bool hasId;
        std::optional<TreatmentSectionState> internal;
        std::optional<TreatmentSectionState> external;
        // Removal needs certainty: a case id and two lists that are both read and empty. Changing
        // the patient is blocked only by an order that is known, so with a list still loading the
        // expected pair is false here and true for the patient.
        bool deletable;
        bool patientEditable;
    };
    const QList<MedicalTreatmentRecord> none;
    const Case cases[] = {
        {"new case", false, list(none), list(none), false, true},
        {"both lists empty", true, list(none), list(none), true, true},
        {"internal order", true, list(QList{order}), list(none), false, false},
        {"external order", true, list(none), list(QList{order}), false, false},
        {"internal list still loading", true, list(std::nullopt, true), list(none), false, true},
        {"external list failed", true, list(none), list(std::nullopt), false, true},
        {"sections not reported", true, std::nullopt, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        // The rules are computed from the state alone, so the rows fill a state directly and need
        // no cubit or repository.
        MedicalCaseEditFormState state;
        if (c.hasId) {
            state.medicalCaseId = MedicalCaseId(QStringLiteral("c-1"));
        }
        state.treatmentSectionState = c.internal;
        state.externalLabTreatmentSectionState = c.external;
        EXPECT_EQ(state.isDeletable(), c.deletable) << c.name;
        EXPECT_EQ(state.isPatientOwnerEditable(), c.patientEditable) << c.name;
        // Read-only overrides the rest, including the rows whose patient could be changed a moment
        // ago.
        state.isReadOnly = true;
        EXPECT_FALSE(state.isPatientOwnerEditable()) << c.name;
    }
}

TEST_F(CaseDialogTest, ListedTreatmentsComeInternalFirstAndDataChangesComeFromTheSections)
{
    MedicalCaseEditFormState state;
    MedicalTreatmentRecord internal;
    internal.medicalTreatment =
        treatment(QStringLiteral("t-i"), QStringLiteral("c-1"), false, DateTime::utc(2026, 3, 1, 9, 0, 0));
    MedicalTreatmentRecord external;
    external.medicalTreatment =
        treatment(QStringLiteral("t-e"), QStringLiteral("c-1"), true, DateTime::utc(2026, 3, 1, 8, 0, 0));
    TreatmentSectionState internalSection;
    internalSection.treatments = QList{internal};
    TreatmentSectionState externalSection;
    externalSection.treatments = QList{external};
    // The external section is set first and its order is an hour earlier, 8:00 against 9:00.
    // Neither the order of assignment nor the time could therefore put the internal one in front.
    state.externalLabTreatmentSectionState = externalSection;
    state.treatmentSectionState = internalSection;
    EXPECT_EQ(state.treatmentIds(),
              (QList{MedicalTreatmentId(QStringLiteral("t-i")), MedicalTreatmentId(QStringLiteral("t-e"))}));
    EXPECT_FALSE(state.hasDataChanged());
    // One section that reports a change is enough for the whole dialog to count as changed.
    ExaminationSectionState changed;
    changed.hasDataChanged = true;
    state.examinationSectionState = changed;
    EXPECT_TRUE(state.hasDataChanged());
}

TEST_F(CaseDialogTest, AnAnimalMadeInTheDialogBecomesThePreselectedPatientOfDialogAndSection)
{
    auto cubit = dialog(std::nullopt);
    run(cubit->initialize());
    // The dialog needs a reported section before the update, otherwise there would be no section
    // state to pass the new patient on to.
    cubit->updateExaminationSectionState(ExaminationSectionState{});
    // Only the animal's id is given. The owner o-2 expected below has to be found by reading the
    // animal, whose record names its owner.
    run(cubit->updatePreselectedPatient(TypedAnimalId(QStringLiteral("a-2"), true)));
    const PreselectedPatient expected{PatientOwnerId(QStringLiteral("o-2")),
                                      TypedAnimalId(QStringLiteral("a-2"), true)};
    EXPECT_EQ(cubit->state().preselectedPatient, expected);
    ASSERT_TRUE(cubit->state().examinationSectionState);
    EXPECT_EQ(cubit->state().examinationSectionState->preselectedPatient, expected);

    // a-1 is stored, but the fake checks this failure before looking it up. The earlier choice of
    // a-2 must then survive in full, not half replaced.
    world.patients->readFailure = failure(QStringLiteral("gone"));
    run(cubit->updatePreselectedPatient(TypedAnimalId(QStringLiteral("a-1"), false)));
    EXPECT_TRUE(cubit->state().failure);
    EXPECT_EQ(cubit->state().preselectedPatient, expected) << "a failed read keeps the patient";
}

// Case details section ---------------------------------------------------------------------

class ExaminationSectionTest : public CaseDialogTest
{
protected:
    // The constructor takes the id and the preselected patient; a state kept by the dialog is
    // passed to `init` instead. Nothing is read until the test calls `init`.
    std::unique_ptr<ExaminationSectionCubit> section(std::optional<MedicalCaseId> id,
                                                     std::optional<PreselectedPatient> preselected = std::nullopt)
    {
        return std::make_unique<ExaminationSectionCubit>(id, caseUseCase(), world.owners, world.patients,
                                                         std::move(preselected));
    }
};

TEST_F(ExaminationSectionTest, ReadsTheCaseAndTracksChangesAgainstWhatWasRead)
{
    auto cubit = section(MedicalCaseId(QStringLiteral("c-1")));
    run(cubit->init(std::nullopt, MedicalCaseId(QStringLiteral("c-1"))));
    const ExaminationSectionState& state = cubit->state();
    EXPECT_TRUE(state.isInitialized);
    EXPECT_FALSE(state.isLoading);
    EXPECT_EQ(state.reason, QStringLiteral("Limping"));
    ASSERT_TRUE(state.veterinarian);
    EXPECT_EQ(state.veterinarian->userId(), UserId(QStringLiteral("u-1")));
    ASSERT_TRUE(state.patientAndOwner);
    EXPECT_EQ(state.patientAndOwner->patient->name(), QStringLiteral("Rex"));
    EXPECT_FALSE(state.hasDataChanged);

    cubit->setReason(QStringLiteral("Limping badly"));
    EXPECT_TRUE(cubit->state().hasDataChanged);
    // The flag is worked out again from the values that were read, so typing the old text takes it
    // back to false; it does not stay set after the first edit.
    cubit->setReason(QStringLiteral("Limping"));
    EXPECT_FALSE(cubit->state().hasDataChanged) << "back to what was read";
    cubit->setReason(QString());
    EXPECT_EQ(cubit->state().reason, std::nullopt) << "an empty reason is none";
    EXPECT_TRUE(cubit->state().hasDataChanged);
    // Puts the reason back first, so the user is the only difference when the flag is checked
    // next.
    cubit->setReason(QStringLiteral("Limping"));
    cubit->setVeterinarian(world.users->people.at(1));
    EXPECT_TRUE(cubit->state().hasDataChanged);
    // A new object with the contents of the user that was read. It must count as unchanged, which
    // a comparison of pointers would get wrong.
    cubit->setVeterinarian(person(QStringLiteral("u-1"), QStringLiteral("Ada")));
    EXPECT_FALSE(cubit->state().hasDataChanged) << "an equal user is no change";
    // Reason and user match the case again by now, so it is the removed patient that sets the
    // flag.
    cubit->setPatientAndOwner(std::nullopt);
    EXPECT_TRUE(cubit->state().hasDataChanged);
}

TEST_F(ExaminationSectionTest, ACaseWithoutVeterinarianShowsNoResponsiblePerson)
{
    // The backend answers the nil identifier with a blank user.
    world.users->people.append(person(UniqueId::nilUuid(), QString()));
    MedicalCase stored = world.medicalCare->cases.value(QStringLiteral("c-1"));
    // Two forms of a missing veterinarian. The case is stored again and a new cubit built for
    // each, as the case is read during `init`.
    for (const QString& empty : {QString(), UniqueId::nilUuid()}) {
        stored.veterinarianId = UserId(empty);
        world.medicalCare->cases.insert(QStringLiteral("c-1"), stored);
        auto cubit = section(MedicalCaseId(QStringLiteral("c-1")));
        run(cubit->init(std::nullopt, MedicalCaseId(QStringLiteral("c-1"))));
        EXPECT_FALSE(cubit->state().failure) << empty.toStdString();
        EXPECT_EQ(cubit->state().veterinarian, nullptr) << empty.toStdString();
    }
}

TEST_F(ExaminationSectionTest, APreselectedAnimalReplacesTheCasePatientAndReadFailuresStopLoading)
{
    // c-1 names a-1 and o-1, so the patient `Herd` and the owner o-2 found below can only come
    // from this preselection.
    const PreselectedPatient herd{PatientOwnerId(QStringLiteral("o-2")), TypedAnimalId(QStringLiteral("a-2"), true)};
    auto cubit = section(MedicalCaseId(QStringLiteral("c-1")), herd);
    run(cubit->init(std::nullopt, MedicalCaseId(QStringLiteral("c-1"))));
    ASSERT_TRUE(cubit->state().patientAndOwner);
    EXPECT_EQ(cubit->state().patientAndOwner->patient->name(), QStringLiteral("Herd"));
    EXPECT_EQ(cubit->state().patientAndOwner->patientOwner->id(), PatientOwnerId(QStringLiteral("o-2")));
    EXPECT_EQ(cubit->state().reason, QStringLiteral("Limping")) << "the case's reason stays";
    // The preselected patient differs from the one in the case but counts as the starting point,
    // not as an edit by the user.
    EXPECT_FALSE(cubit->state().hasDataChanged);

    // A new case with a preselected patient shows its form at once and fills the patient in.
    auto fresh = section(std::nullopt, herd);
    QCoro::Task<> starting = fresh->init(std::nullopt, std::nullopt);
    run(std::move(starting));
    EXPECT_FALSE(fresh->state().isLoading);
    ASSERT_TRUE(fresh->state().patientAndOwner);

    // The owner read fails while the patient is still stored, so the message checked below shows
    // that the owner's failure is passed on unchanged.
    world.owners->readFailure = failure(QStringLiteral("owner gone"));
    auto failing = section(std::nullopt, herd);
    run(failing->init(std::nullopt, std::nullopt));
    ASSERT_TRUE(failing->state().failure);
    EXPECT_EQ(failing->state().failure->message(), QStringLiteral("owner gone"));
    EXPECT_FALSE(failing->state().isLoading);
}

TEST_F(ExaminationSectionTest, RestoresTheDialogsStateButKeepsItsOwnFormKey)
{
    ExaminationSectionState kept;
    kept.reason = QStringLiteral("Typed before the reload");
    kept.veterinarian = world.users->people.at(1);
    auto cubit = section(std::nullopt);
    // Copied before `init`, because restoring replaces the state that holds it.
    const FormKey own = cubit->state().formKey;
    run(cubit->init(kept, std::nullopt));
    EXPECT_EQ(cubit->state().reason, QStringLiteral("Typed before the reload"));
    EXPECT_EQ(cubit->state().veterinarian, kept.veterinarian);
    // The key stands for the section's own form. Taking over the kept one would leave the section
    // validating a form other than its own, so the values are restored and the key is not.
    EXPECT_EQ(cubit->state().formKey, own);
    EXPECT_FALSE(cubit->state().formKey == kept.formKey);
}

// Lab-order sections ---------------------------------------------------------------------

class TreatmentSectionTest : public CaseDialogTest
{
protected:
    // `external` decides which kind of order the cubit lists. Both kinds read from the same
    // repository, so one `world` can serve an internal and an external section side by side.
    std::unique_ptr<TreatmentSectionCubit> section(bool external, std::optional<MedicalCaseId> id)
    {
        auto treatments = std::make_shared<MedicalTreatmentUseCase>(world.medicalCare, world.patients, world.owners,
                                                                    world.users, world.testGuides);
        return std::make_unique<TreatmentSectionCubit>(
            std::make_shared<ExternalLabPdfUseCase>(world.pdfs, std::make_shared<PdfDocumentStore>()), external,
            world.medicalCare, id, treatments);
    }
    // Fills both places a listing needs: the treatment itself and its id. The ids keep the order
    // of the calls, and `day` is the day in March 2026.
    void addTreatment(const QString& id, bool external, int day)
    {
        world.medicalCare->treatments.insert(
            id, treatment(id, QStringLiteral("c-1"), external, DateTime::utc(2026, 3, day, 9, 0, 0)));
        world.medicalCare->treatmentIds.append(MedicalTreatmentId(id));
    }
};

TEST_F(TreatmentSectionTest, ListsTheOrdersOfItsKindInIdentifierOrder)
{
    // Ids and days deliberately do not follow the order of the calls. The id list is t-3, t-1,
    // t-2; without the external t-1 the internal section keeps t-3, t-2. Sorting upwards by id or
    // by date would put t-2 first.
    addTreatment(QStringLiteral("t-3"), false, 3);
    addTreatment(QStringLiteral("t-1"), true, 1);
    addTreatment(QStringLiteral("t-2"), false, 2);
    const MedicalCaseId id(QStringLiteral("c-1"));
    auto internal = section(false, id);
    internal->init(id);
    auto external = section(true, id);
    external->init(id);
    // `init` is not waited for here, so the pending events have to be processed before the lists
    // it reads can be checked. One pass serves both sections.
    QCoreApplication::processEvents();

    ASSERT_TRUE(internal->state().treatments);
    ASSERT_EQ(internal->state().treatments->size(), 2);
    EXPECT_EQ(internal->state().treatments->at(0).medicalTreatment.id, MedicalTreatmentId(QStringLiteral("t-3")));
    EXPECT_EQ(internal->state().treatments->at(1).medicalTreatment.id, MedicalTreatmentId(QStringLiteral("t-2")));
    // The treatments name a-1, which the practice holds, so its patient can be filled in.
    ASSERT_TRUE(internal->state().treatments->at(0).patient) << "read with the patient";
    ASSERT_TRUE(external->state().treatments);
    ASSERT_EQ(external->state().treatments->size(), 1);
    EXPECT_FALSE(external->state().isLoading);

    // A new case lists nothing and loads nothing.
    auto fresh = section(false, std::nullopt);
    fresh->init(std::nullopt);
    // Checked without processing events: a new case is ready as soon as `init` returns.
    EXPECT_TRUE(fresh->state().isInitialized);
    EXPECT_FALSE(fresh->state().isLoading);
    // No list at all rather than an empty one, as nothing has been read.
    EXPECT_FALSE(fresh->state().treatments);
}

TEST_F(TreatmentSectionTest, AFailedReadStopsLoadingWithTheFailureAndNoList)
{
    const MedicalCaseId id(QStringLiteral("c-1"));
    // First case: the ids cannot be listed, so no single treatment is reached.
    world.medicalCare->treatmentIdsFailure = failure(QStringLiteral("ids gone"));
    auto a = section(false, id);
    a->init(id);
    QCoreApplication::processEvents();
    EXPECT_FALSE(a->state().isLoading);
    EXPECT_TRUE(a->state().failure);
    EXPECT_FALSE(a->state().treatments);

    // Second case: the listing works again but names a treatment that is not stored. One failed
    // treatment is enough to leave the section without a list.
    world.medicalCare->treatmentIdsFailure = nullptr;
    world.medicalCare->treatmentIds = {MedicalTreatmentId(QStringLiteral("missing"))};
    auto b = section(false, id);
    b->init(id);
    QCoreApplication::processEvents();
    EXPECT_FALSE(b->state().isLoading);
    EXPECT_TRUE(b->state().failure);
    EXPECT_FALSE(b->state().treatments);
}

TEST_F(TreatmentSectionTest, ARefusedOrderDocumentIsStoredAsTheSectionsFailure)
{
    auto cubit = section(true, MedicalCaseId(QStringLiteral("c-1")));
    // Makes the fake refuse the document before the cubit asks for it.
    world.pdfs->onCreateLabOrderPDF.fails(failure(QStringLiteral("no document")));
    run(cubit->openLabOrderPdf(QStringLiteral("de"), MedicalTreatmentId(QStringLiteral("t-1"))));
    // Comparing the whole record of calls checks the language and the treatment id, and also that
    // the document was asked for exactly once.
    EXPECT_EQ(world.pdfs->onCreateLabOrderPDF.calls(),
              (std::vector<std::tuple<QString, MedicalTreatmentId>>{
                  {QStringLiteral("de"), MedicalTreatmentId(QStringLiteral("t-1"))}}));
    ASSERT_TRUE(cubit->state().failure);
    run(cubit->resetFailure());
    EXPECT_FALSE(cubit->state().failure);
}

} // namespace
} // namespace movra
