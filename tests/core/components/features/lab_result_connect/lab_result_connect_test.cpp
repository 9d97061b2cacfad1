/*
 * Tests how a lab result without a proper case is connected to a patient and case, from the cubit
 * through the page to the event and route around it. The fixture replaces the two backend
 * operations, reading a treatment and reassigning it, with recorded calls that can be held,
 * answered or made to fail. A typical test reads the treatment, attaches a form, chooses the
 * patient and then the case, and saves. That order matters, since changing the patient clears the
 * case. The view tests use either plain placeholder fields or the real combo boxes on empty
 * repositories.
 */
#include "core/bloc/error_message_box_presenter.h"
#include "core/bloc/provider_scope.h"
#include "core/components/features/lab_result_connect/lab_result_connect_cubit.h"
#include "core/components/combo_box_domain/medical_case_combo_box.h"
#include "core/components/features/lab_result_connect/lab_result_connect_dialog.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/buttons/movra_button.h"
#include "kivo_localization/l10n.h"
#include "testing/fakes/fake_call.h"
#include "testing/fakes/fake_elastic_search_repository.h"
#include "testing/fakes/fake_medical_care_repository.h"
#include "testing/fakes/fake_patient_owner_repository.h"
#include "testing/fakes/fake_patient_repository.h"
#include "testing/fakes/recording_error_box.h"
#include "tulm_api/failures/grpc_failure.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace movra {
namespace {

// Processes events until the condition holds or Qt's default timeout runs out. It is a macro so
// that the condition is evaluated again on each try and a failed ASSERT leaves the test itself;
// inside a helper function it would leave only the helper.
#define WAIT_UNTIL(condition) ASSERT_TRUE(QTest::qWaitFor([&] { return (condition); }))

using testing::RecordingErrorBox;

// Repositories without data, for the real combo boxes of the form: the owner list and the cases of
// a patient are empty, everything else fails.
LabResultConnectServices emptyServices()
{
    auto owners = std::make_shared<testing::FakePatientOwnerRepository>();
    // Reading owners must succeed with an empty page, echoing the requested position, so that the
    // owner list counts as loaded rather than failed.
    owners->onReadAllIds.answersWith([](int page, int pageSize) {
        return Result<PatientOwnerPage>::success(PatientOwnerPage{{}, page, pageSize});
    });
    auto medicalCare = std::make_shared<testing::FakeMedicalCareRepository>();
    medicalCare->onReadMedicalCasesForPatient.returns({});
    LabResultConnectServices services;
    services.owners = owners;
    services.patients = std::make_shared<testing::FakePatientRepository>();
    services.search = std::make_shared<testing::FakeElasticSearchRepository>();
    services.medicalCare = medicalCare;
    return services;
}

// Reason and veterinarian are derived from the id, so a check can tell which case a value came
// from: "c1" gives "reason of c1" and "vet-c1".
MedicalCase medicalCase(const QString& id, const QString& owner, const QString& patient)
{
    MedicalCase c;
    c.id = MedicalCaseId(id);
    c.patientOwnerName = owner;
    c.patientName = patient;
    c.reason = QStringLiteral("reason of ") + id;
    c.veterinarianId = UserId(QStringLiteral("vet-") + id);
    return c;
}

// The owner's id is derived from the patient's, "p1" giving "owner-p1", so a save that mixed up
// the two ids or two patients would be noticed.
LabResultConnectPatient patient(const QString& id)
{
    PatientBuildArguments p;
    p.id = PatientId(id);
    p.name = QStringLiteral("Bello");
    PatientOwnerBuildArguments o;
    o.id = PatientOwnerId(QStringLiteral("owner-") + id);
    o.lastName = QStringLiteral("Meier");
    return {Patient::build(p), PatientOwner::build(o)};
}

// Gives names to the arguments of one reassign call. The fields must stay in the order of those
// arguments, because sent() fills them by position.
struct Reassigned
{
    MedicalTreatmentId id;
    PatientId patientId;
    PatientOwnerId ownerId;
    QString reason;
    MedicalCaseId target;
    UserId user;
};

// Supplies both backend operations as fakes. By default they succeed, and a test switches one to
// failure by setting readFailure or saveFailure before the call is made.
class LabResultConnectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L10n::load(u"en");
        // The answer reads readFailure at the time of the call, so one test can fail the first
        // read and let the second succeed. On success the record repeats the requested id and
        // places the treatment in an "uncategorized" case.
        readCall.answersWith([this](const MedicalTreatmentId& id) {
            if (readFailure) {
                return Result<MedicalTreatmentRecord>::failure(readFailure);
            }
            MedicalTreatmentRecord record;
            record.medicalTreatment.id = id;
            record.medicalCase = medicalCase(QStringLiteral("uncategorized"), QStringLiteral("Unknown owner"),
                                             QStringLiteral("Unknown patient"));
            return Result<MedicalTreatmentRecord>::success(record);
        });
        reassignCall.answersWith([this](const MedicalTreatmentId& id, const PatientId&, const PatientOwnerId&,
                                        const QString&, const MedicalCaseId&, const UserId&) {
            return saveFailure ? Result<MedicalTreatmentId>::failure(saveFailure)
                               : Result<MedicalTreatmentId>::success(id);
        });
    }

    // The returned function refers to the fixture, which outlives the cubits and pages that the
    // tests create as locals.
    LabResultConnectCubit::ReadTreatment read()
    {
        return [this](MedicalTreatmentId id) { return readCall(std::move(id)); };
    }

    LabResultConnectCubit::Reassign reassign()
    {
        return [this](MedicalTreatmentId id, PatientId patientId, PatientOwnerId ownerId, QString reason,
                      MedicalCaseId target, UserId user) {
            return reassignCall(std::move(id), std::move(patientId), std::move(ownerId), std::move(reason),
                                std::move(target), std::move(user));
        };
    }

    // Unpacks the recorded arguments of the call at this zero-based index. The index must exist,
    // so tests check the number of calls first.
    Reassigned sent(int index) const
    {
        return std::apply([](auto... values) { return Reassigned{values...}; }, reassignCall.call(index));
    }

    // Stand-in fields: no validators of their own, so the form is valid whenever it is shown.
    static LabResultConnectFields plainFields(LabResultConnectFields::PatientChanged* patientChanged,
                                              int* caseFieldsBuilt)
    {
        // Both pointers are written to later, when the form builds its fields, so the variables
        // behind them must outlive the page.
        LabResultConnectFields fields;
        // Hands the page's own callback out to the test, which can then report a chosen patient
        // without operating a real field.
        fields.patientField = [patientChanged](const std::optional<LabResultConnectPatient>&,
                                               LabResultConnectFields::PatientChanged onChanged, QWidget* parent) {
            *patientChanged = std::move(onChanged);
            return new QWidget(parent);
        };
        fields.medicalCaseField = [caseFieldsBuilt](const std::optional<LabResultConnectPatient>&,
                                                    const std::optional<MedicalCaseWithResponsibleUser>&,
                                                    LabResultConnectFields::CaseChanged, QWidget* parent) {
            // Counts how often the field is built, which is how a test sees whether the form
            // replaced it or left it alone.
            ++*caseFieldsBuilt;
            return new QWidget(parent);
        };
        return fields;
    }

    // Answers are made when the call is; held calls wait for `releaseAll`.
    testing::FakeCall<MedicalTreatmentRecord, MedicalTreatmentId> readCall{QStringLiteral("read")};
    // The first template argument is the result, and the rest are the call's arguments in order.
    testing::FakeCall<MedicalTreatmentId, MedicalTreatmentId, PatientId, PatientOwnerId, QString, MedicalCaseId, UserId>
        reassignCall{QStringLiteral("reassign")};
    // A null failure means that the call succeeds.
    FailurePtr readFailure;
    FailurePtr saveFailure;
};

TEST_F(LabResultConnectTest, ReadsTheTreatmentWithItsCurrentCase)
{
    // Holding the answer makes the loading state observable; otherwise it could be over before the
    // check.
    readCall.holds();
    LabResultConnectCubit cubit(read(), reassign(), MedicalTreatmentId(QStringLiteral("t-1")));
    cubit.init();
    EXPECT_TRUE(cubit.state().isLoading);
    readCall.releaseAll();
    WAIT_UNTIL(!cubit.state().isLoading);
    ASSERT_TRUE(cubit.state().treatment.has_value());
    EXPECT_EQ(cubit.state().treatment->id.value(), QStringLiteral("t-1"));
    // The case that comes with the treatment is kept apart as the uncategorized one and is not
    // taken as the user's selection.
    EXPECT_EQ(cubit.state().uncategorizedMedicalCase->patientOwnerName, QStringLiteral("Unknown owner"));
    EXPECT_EQ(cubit.state().failure, nullptr);
}

TEST_F(LabResultConnectTest, ChoosingAnotherPatientClearsTheCase)
{
    LabResultConnectCubit cubit(read(), reassign(), MedicalTreatmentId(QStringLiteral("t-1")));
    cubit.setPatientAndOwner(patient(QStringLiteral("p1")));
    cubit.setMedicalCase({medicalCase(QStringLiteral("c1"), {}, {}), nullptr});
    ASSERT_TRUE(cubit.state().selectedMedicalCase.has_value());
    // A case belongs to one patient, so "c1", chosen under "p1", must not remain selected for
    // "p2".
    cubit.setPatientAndOwner(patient(QStringLiteral("p2")));
    EXPECT_FALSE(cubit.state().selectedMedicalCase.has_value());
    EXPECT_EQ(cubit.state().patientAndOwner->patient->id().value(), QStringLiteral("p2"));

    // Clearing the patient keeps the case, but saving without a patient sends nothing.
    cubit.setMedicalCase({medicalCase(QStringLiteral("c2"), {}, {}), nullptr});
    cubit.resetPatientAndOwner();
    EXPECT_TRUE(cubit.state().selectedMedicalCase.has_value());
    QWidget form;
    cubit.state().formKey.attach(&form);
    cubit.connectTreatment();
    // Gives queued work a chance to run before the absence of a call is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(reassignCall.count(), 0);
}

// Treatment, patient and case are all present here, so the missing form is the only thing that can
// hold the save back.
TEST_F(LabResultConnectTest, SavingNeedsAShownValidForm)
{
    LabResultConnectCubit cubit(read(), reassign(), MedicalTreatmentId(QStringLiteral("t-1")));
    cubit.init();
    WAIT_UNTIL(cubit.state().treatment.has_value());
    cubit.setPatientAndOwner(patient(QStringLiteral("p1")));
    cubit.setMedicalCase({medicalCase(QStringLiteral("c1"), {}, {}), nullptr});
    // No form attached: the dialog is not showing it.
    cubit.connectTreatment();
    QCoreApplication::processEvents();
    EXPECT_EQ(reassignCall.count(), 0);
    EXPECT_FALSE(cubit.state().isComplete);
}

TEST_F(LabResultConnectTest, SaveSendsTheChoiceOnceAndCompletes)
{
    LabResultConnectCubit cubit(read(), reassign(), MedicalTreatmentId(QStringLiteral("t-1")));
    cubit.init();
    WAIT_UNTIL(cubit.state().treatment.has_value());
    QWidget form;
    // Attaching a widget to the form key is what makes the form count as shown. The plain widget
    // has no validators that could reject it.
    cubit.state().formKey.attach(&form);
    cubit.setPatientAndOwner(patient(QStringLiteral("p1")));
    // The case comes after the patient, because setting the patient would clear it again. The null
    // second member stands for a responsible user that was not read.
    cubit.setMedicalCase({medicalCase(QStringLiteral("c1"), {}, {}), nullptr});

    // Keeps the first save in flight, so the second press falls into the time while loading is
    // still true.
    reassignCall.holds();
    cubit.connectTreatment();
    EXPECT_TRUE(cubit.state().isLoading);
    cubit.connectTreatment(); // a second press while saving is ignored
    reassignCall.releaseAll();
    WAIT_UNTIL(cubit.state().isComplete);
    EXPECT_FALSE(cubit.state().isLoading);
    // One recorded call for two presses proves that the second was dropped, not queued until the
    // first had finished.
    ASSERT_EQ(reassignCall.count(), 1);
    EXPECT_EQ(sent(0).id.value(), QStringLiteral("t-1"));
    EXPECT_EQ(sent(0).patientId.value(), QStringLiteral("p1"));
    EXPECT_EQ(sent(0).ownerId.value(), QStringLiteral("owner-p1"));
    EXPECT_EQ(sent(0).reason, QStringLiteral("reason of c1"));
    EXPECT_EQ(sent(0).target.value(), QStringLiteral("c1"));
    // Without a responsible user read, the case's veterinarian is sent.
    EXPECT_EQ(sent(0).user.value(), QStringLiteral("vet-c1"));
}

TEST_F(LabResultConnectTest, FailedSaveKeepsTheChoiceAndCanBeRepeated)
{
    LabResultConnectCubit cubit(read(), reassign(), MedicalTreatmentId(QStringLiteral("t-1")));
    cubit.init();
    WAIT_UNTIL(cubit.state().treatment.has_value());
    QWidget form;
    cubit.state().formKey.attach(&form);
    cubit.setPatientAndOwner(patient(QStringLiteral("p1")));
    cubit.setMedicalCase({medicalCase(QStringLiteral("c1"), {}, {}), nullptr});
    // Set before the save because the fake decides its answer when called. It stays set, so the
    // retry below fails as well.
    saveFailure = makeFailure<GrpcFailure>(13, QStringLiteral("internal"), std::nullopt);
    cubit.connectTreatment();
    WAIT_UNTIL(cubit.state().failure != nullptr);
    EXPECT_FALSE(cubit.state().isComplete);
    EXPECT_TRUE(cubit.state().selectedMedicalCase.has_value());
    // The next attempt starts without the old failure, so a repeated failure is a new one.
    reassignCall.holds();
    cubit.connectTreatment();
    // The hold guarantees that this null is the cleared old failure and not a matter of timing. It
    // also makes the next wait meaningful, as a leftover failure would satisfy it at once.
    EXPECT_EQ(cubit.state().failure, nullptr);
    reassignCall.releaseAll();
    WAIT_UNTIL(cubit.state().failure != nullptr);
    EXPECT_EQ(reassignCall.count(), 2);
}

// Follows one page through its visible states: progress, failure with a reload button, progress
// again, the form, and finally a completed save. The object name of the content widget identifies
// the state shown.
TEST_F(LabResultConnectTest, ViewShowsProgressThenFailureWithReloadThenTheForm)
{
    readCall.holds();
    readFailure = makeFailure<GrpcFailure>(14, QStringLiteral("unavailable"), std::nullopt);
    // Declared before the root widget, so these variables are destroyed after the page that writes
    // to them through the fields.
    LabResultConnectFields::PatientChanged patientChanged;
    int caseFieldsBuilt = 0;
    LabResultConnectPageOptions options;
    options.medicalTreatmentId = MedicalTreatmentId(QStringLiteral("t-1"));
    options.read = read();
    options.reassign = reassign();
    options.fields = plainFields(&patientChanged, &caseFieldsBuilt);
    QList<QString> connected;
    options.onConnected = [&connected](const MedicalCaseId& id) { connected << id.value(); };
    QWidget root;
    auto errorBox = std::make_shared<RecordingErrorBox>();
    // Provided on the root before the page is created beneath it, so the page can find the
    // presenter among its parents and the test can read what would have been shown.
    ProviderScope::of(&root)->provide<ErrorMessageBoxPresenter>(errorBox);
    auto* page = new LabResultConnectPage(options, &root);
    LabResultConnectView* view = page->view();
    EXPECT_EQ(view->content()->objectName(), QStringLiteral("labResultConnectLoading"));
    // The header depends on the loaded treatment, so it is absent until then.
    EXPECT_EQ(view->header(), nullptr);

    readCall.releaseAll();
    WAIT_UNTIL(view->content()->objectName() == QStringLiteral("labResultConnectFailure"));
    ASSERT_EQ(errorBox->shown.size(), 1);
    EXPECT_EQ(errorBox->shown[0]->code(), 14);
    auto* alert = qobject_cast<MovraAlert*>(view->content());
    ASSERT_NE(alert, nullptr);
    ASSERT_NE(alert->actionButton(), nullptr);
    // Saving does nothing while there is no form.
    view->save();
    QCoreApplication::processEvents();
    EXPECT_EQ(reassignCall.count(), 0);

    // Cleared before the click, because the answer is decided when the second read is made. The
    // call is still being held, so the progress state can be checked before the release.
    readFailure = nullptr;
    alert->actionButton()->click();
    EXPECT_EQ(view->content()->objectName(), QStringLiteral("labResultConnectLoading"));
    readCall.releaseAll();
    WAIT_UNTIL(view->form() != nullptr);
    // The first read and the reload: the button started exactly one more.
    EXPECT_EQ(readCall.count(), 2);
    ASSERT_NE(view->header(), nullptr);

    // Another patient starts the case field afresh.
    const int built = caseFieldsBuilt;
    // The callback is filled only when the form builds its patient field, so this also confirms
    // that the placeholder was used.
    ASSERT_TRUE(patientChanged);
    patientChanged(patient(QStringLiteral("p1")));
    EXPECT_EQ(caseFieldsBuilt, built + 1);
    page->cubit()->setMedicalCase({medicalCase(QStringLiteral("c9"), {}, {}), nullptr});
    // Choosing a case must not rebuild the field, or the user's own selection would replace the
    // widget being used.
    EXPECT_EQ(caseFieldsBuilt, built + 1);

    view->save();
    WAIT_UNTIL(page->cubit()->state().isComplete);
    // The callback receives the id of the target case, not that of the treatment, and is called
    // once.
    EXPECT_EQ(connected, (QList<QString>{QStringLiteral("c9")}));
}

// Uses the real combo boxes instead of placeholders, so their validators take part. The empty
// services are enough, since the patient is set through the cubit.
TEST_F(LabResultConnectTest, RealFieldsRequireAPatientAndEnableTheCaseOnlyWithOne)
{
    LabResultConnectPageOptions options;
    options.medicalTreatmentId = MedicalTreatmentId(QStringLiteral("t-1"));
    options.read = read();
    options.reassign = reassign();
    LabResultConnectServices services = emptyServices();
    options.fields = standardLabResultConnectFields(services);
    options.onConnected = [](const MedicalCaseId&) {};
    LabResultConnectPage page(options);
    WAIT_UNTIL(page.view()->form() != nullptr);
    LabResultConnectForm* form = page.view()->form();
    ASSERT_NE(form->patientField(), nullptr);
    ASSERT_NE(form->medicalCaseField(), nullptr);
    auto* emptyCaseBox = qobject_cast<MedicalCaseComboBox*>(form->medicalCaseField());
    ASSERT_NE(emptyCaseBox, nullptr);
    // Without a patient there are no cases to choose from, so the box is disabled. It has no
    // validator either, which leaves the patient field as the one that rejects the form.
    EXPECT_FALSE(emptyCaseBox->comboBox()->params().isEnabled);
    EXPECT_FALSE(emptyCaseBox->comboBox()->params().validator.has_value());

    // Nothing chosen: the required patient field fails validation and nothing is sent.
    page.view()->save();
    QCoreApplication::processEvents();
    EXPECT_EQ(reassignCall.count(), 0);
    EXPECT_FALSE(page.cubit()->isFormValid());

    page.cubit()->setPatientAndOwner(patient(QStringLiteral("p1")));
    // The field is fetched again from the form because setting a patient replaces it; the pointer
    // taken earlier belongs to the old box.
    auto* caseBox = qobject_cast<MedicalCaseComboBox*>(form->medicalCaseField());
    ASSERT_NE(caseBox, nullptr);
    // A new case field for the patient, now enabled and required.
    EXPECT_NE(caseBox, emptyCaseBox);
    EXPECT_TRUE(caseBox->comboBox()->params().isEnabled);
    EXPECT_TRUE(caseBox->comboBox()->params().validator.has_value());
}

// The event is about the case that received the result, not the treatment: id type and stream type
// both point to the medical case. It is marked as made by this client.
TEST_F(LabResultConnectTest, TheLocalEventAnnouncesTheTargetCase)
{
    const ChangeEvent event = labResultConnectedEvent(MedicalCaseId(QStringLiteral("c1")));
    EXPECT_EQ(event.id().value(), QStringLiteral("c1"));
    EXPECT_TRUE(event.hasIdType<MedicalCaseId>());
    EXPECT_EQ(event.changeType(), ChangeType::created);
    EXPECT_EQ(event.changedBy(), ChangedBy::thisClient);
    EXPECT_EQ(event.clientId(), QString());
    EXPECT_EQ(event.streamType(), StreamType::medicalCase);
}

TEST_F(LabResultConnectTest, PushAsksForTheRouteWithTheTreatment)
{
    QString route;
    QList<QPair<QString, QString>> query;
    auto task = LabResultConnectDialog::push(
        [&](const QString& name, const QList<QPair<QString, QString>>& q) -> DialogRoute* {
            route = name;
            query = q;
            return nullptr;
        },
        MedicalTreatmentId(QStringLiteral("t-7")));
    EXPECT_EQ(route, QStringLiteral("labResultConnect"));
    // The whole list is compared, so the treatment id must be the only query parameter, under
    // exactly this name.
    EXPECT_EQ(query, (QList<QPair<QString, QString>>{
                         {QStringLiteral("medicalTreatmentIdQueryParam"), QStringLiteral("t-7")}}));
}

} // namespace
} // namespace movra
