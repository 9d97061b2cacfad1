/*
 * Drives the case edit dialog through its widgets, with clicks and key presses, against in-memory
 * repositories, and checks what it shows, sends and returns. The fixture pushes the page as a
 * route over a host widget; `open` keeps the route and the page and, once the route finishes,
 * decodes its value into `closedWith`. Dialogs that the page wants to open next are not built: an
 * action records route and query and takes the answer from a map. Message box answers have to be
 * set before the click that asks. Loading, saving and rebuilding go through the event loop, so
 * steps are followed by `settle` before their effect is checked.
 */
#include "core/bloc/error_message_box_presenter.h"
#include "core/bloc/provider_scope.h"
#include "core/components/combo_box_domain/patient_combo_box.h"
#include "core/components/features/lab_orders/external_lab_profile_edit_cubit.h"
#include "core/components/features/medical_case_dialog/examination_section_item.h"
#include "core/components/features/medical_case_dialog/medical_case_edit_dialog.h"
#include "core/components/features/medical_case_dialog/treatment_section.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_anchor_dialog.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/layout/movra_bottom_button_bar.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "kivo_localization/l10n.h"
#include "tests/core/components/features/device_management/test_change_stream.h"
#include "tests/core/components/features/medical_case_dialog/fake_medical_case_repositories.h"
#include "tests/support/qt_wait.h"
#include "tests/support/widget_geometry.h"

#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace testing_case;

// Runs several passes because an event handled in one pass may post the next, as a chain of load,
// state change and rebuild does. processEvents does not wait, so a timer that is not yet due is
// not covered; such checks need a waiting macro such as QTRY_COMPARE.
void settle()
{
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::processEvents();
    }
}

// Takes the place of the error box and finishes at once, so the flow that awaits it goes on
// without a user. The length of `shown` is the number of boxes.
class RecordingPresenter final : public ErrorMessageBoxPresenter
{
public:
    QStringList shown;
    QCoro::Task<> showMovraErrorMessageBox(QWidget*, FailurePtr failure) override
    {
        // A null failure is still recorded, as an empty string, so that the count stays right.
        shown.append(failure ? failure->message() : QString());
        co_return;
    }
};

// The three static functions depend on the form state alone, so no widget is built. The rows also
// fix which flag wins: with an id and a preselected patient the dialog still reads "New case", and
// with an id and read-only it reads "Case" and "Close" instead of "Edit case" and "Save changes".
TEST(MedicalCaseEditViewTexts, TitleIconAndPrimaryLabelFollowHowTheDialogWasOpened)
{
    L10n::load(u"en");
    struct Case
    {
        const char* name;
        bool hasId;
        bool readOnly;
        bool preselected;
        const char* title;
        IconGlyph icon;
        const char* primary;
    };
    const Case cases[] = {
        {"new", false, false, false, "New patient", 0xE085, "Admit patient"},
        {"preselected", false, false, true, "New case", 0xE09E, "Save case"},
        {"preselected existing", true, false, true, "New case", 0xE09E, "Save case"},
        {"read-only", true, true, false, "Case", 0xE09E, "Close"},
        {"existing", true, false, false, "Edit case", 0xE07B, "Save changes"},
    };
    for (const Case& c : cases) {
        MedicalCaseEditFormState state;
        state.isReadOnly = c.readOnly;
        if (c.hasId) {
            state.medicalCaseId = MedicalCaseId(QStringLiteral("c-1"));
        }
        // The false marks the animal as not being livestock; only the presence of the patient
        // matters for the texts.
        if (c.preselected) {
            state.preselectedPatient =
                PreselectedPatient{PatientOwnerId(QStringLiteral("o-1")), TypedAnimalId(QStringLiteral("a-1"), false)};
        }
        // EXPECT lets the loop go on after a mismatch, so the row's name is added to tell which
        // case failed.
        EXPECT_EQ(MedicalCaseEditView::titleFor(state), QString::fromLatin1(c.title)) << c.name;
        EXPECT_EQ(MedicalCaseEditView::iconFor(state), c.icon) << c.name;
        EXPECT_EQ(MedicalCaseEditView::primaryLabelFor(state), QString::fromLatin1(c.primary)) << c.name;
    }
}

// The dialog as a route over a host, with hand fakes behind it.
class MedicalCaseDialogViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L10n::load(u"en");
        root.resize(1400, 900);
        DialogNavigator::markAsHost(&root);
        // Provided on the host before any dialog is pushed, so that the error boxes of the dialogs
        // opened over it end up in `presenter`.
        ProviderScope::of(&root)->provide<ErrorMessageBoxPresenter>(presenter);
        root.show();
        // Has no co_await, so the body runs to its end within the call and the reference
        // parameters stay valid. A route without an entry in `answers` yields an invalid QVariant,
        // which counts as closed without a result.
        actions.pushDialog = [this](const QString& route, const DialogQuery& query) -> QCoro::Task<QVariant> {
            pushed.append({route, query});
            co_return answers.value(route);
        };
    }
    // Closes what a test left open, from the top down, including dialogs it pushed itself. This
    // happens while the fixture's members still exist, and `settle` lets the closing finish before
    // they are destroyed.
    void TearDown() override
    {
        // Relies on pop() taking the top route off the navigator without waiting for events;
        // otherwise the loop would not end.
        while (DialogNavigator::of(&root)->canPop()) {
            DialogNavigator::of(&root)->top()->pop();
        }
        settle();
    }

    // Can be called more than once in a test. `route` and `page` then point to the newest dialog,
    // but `closed` and `closedWith` keep their old values, so a test that checks them after a
    // second opening has to reset them.
    void open(MedicalCaseEditPageArguments arguments)
    {
        MedicalCaseDialogDependencies dependencies;
        dependencies.medicalCare = world.medicalCare;
        dependencies.patients = world.patients;
        dependencies.patientOwners = world.owners;
        dependencies.users = world.users;
        dependencies.search = world.search;
        dependencies.testGuides = world.testGuides;
        dependencies.pdfs = world.pdfs;
        // A plain pointer to the fixture's member, so the stream has to outlive the dialogs that
        // listen to it.
        dependencies.changeStream = &changes;
        dependencies.languageCode = [] { return QStringLiteral("de"); };
        // Arguments and dependencies are captured by copy, so the builder does not refer to locals
        // of `open`. `page` is set when the builder runs.
        route = DialogNavigator::of(&root)->push([=, this](QWidget* parent) -> QWidget* {
            page = new MedicalCaseEditPage(arguments, dependencies, actions, parent);
            return page;
        });
        // Connected before `settle`, so that a dialog which closes itself during loading, as after
        // a failed read, is still noticed. With `root` as context the connection ends with the
        // host.
        QObject::connect(route, &DialogRoute::finished, &root, [this](const QVariant& value) {
            closedWith = MedicalCaseEditDialog::resultFrom(value);
            closed = true;
        });
        settle();
    }
    MedicalCaseEditView* view() const { return page ? page->view() : nullptr; }
    // Null while the view shows no anchor dialog, so callers that need the dialog assert it first.
    MovraBasicDialog* basic() const
    {
        return view() && view()->anchorDialog() ? view()->anchorDialog()->basicDialog() : nullptr;
    }
    // Null means either that the button bar offers no removal or that there is no dialog at all. A
    // check for a missing button therefore says something only while the dialog is shown.
    MovraButton* removal() const
    {
        MovraBasicDialog* dialog = basic();
        return dialog && dialog->buttonBar() ? dialog->buttonBar()->secondaryButton() : nullptr;
    }
    // Both sections use the same object name for their button, so the search has to start in the
    // section. Null means that the section offers no adding.
    QWidget* addButton(TreatmentSection* section) const
    {
        return section ? section->findChild<QWidget*>(QStringLiteral("addLabOrderButton")) : nullptr;
    }
    // The order goes into the records as well as into the list of ids, and belongs to case c-1.
    // Call it before `open`, so that the first load finds it.
    void addTreatment(const QString& id, bool external)
    {
        world.medicalCare->treatments.insert(
            id, treatment(id, QStringLiteral("c-1"), external, DateTime::utc(2026, 3, 1, 9, 0, 0)));
        world.medicalCare->treatmentIds.append(MedicalTreatmentId(id));
    }

    CaseWorld world;
    // Members are destroyed in reverse order, so `changes` and `actions` go before `root`. A
    // dialog still open under `root` would outlive what it was given, which is why TearDown pops
    // the dialogs first.
    QWidget root;
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    testing::TestChangeStream changes;
    MedicalCaseDialogActions actions;
    // QPointers, because a closed dialog may be deleted while the test goes on; they then read as
    // null instead of dangling.
    QPointer<DialogRoute> route;
    QPointer<MedicalCaseEditPage> page;
    QList<std::pair<QString, DialogQuery>> pushed;
    // What each pushed dialog route answers when it closes (none: no result).
    QHash<QString, QVariant> answers;
    // Kept apart from `closedWith`, which is empty both before closing and after closing without a
    // result.
    bool closed = false;
    std::optional<MedicalCaseEditDialogResult> closedWith;
};

// Clicks the removal twice: the first confirmation is turned down and must change nothing, the
// second is accepted and must delete the case and close the dialog with its id.
TEST_F(MedicalCaseDialogViewTest, ACaseWithoutOrdersCanBeRemovedAndTheDialogReturnsIt)
{
    MedicalCaseEditPageArguments arguments;
    arguments.medicalCaseId = MedicalCaseId(QStringLiteral("c-1"));
    open(arguments);
    ASSERT_TRUE(view()->anchorDialog());
    ASSERT_TRUE(removal());
    EXPECT_EQ(removal()->options().label, QStringLiteral("Remove case"));

    // The box is answered from this preset value, so it has to be set before the click. The
    // secondary answer is the one that cancels.
    MovraMessageBox::setNextAnswer(MessageBoxAnswer::secondary);
    QTest::mouseClick(removal(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(world.medicalCare->deleted().isEmpty()) << "cancelled";
    EXPECT_FALSE(closed);

    MovraMessageBox::setNextAnswer(MessageBoxAnswer::primary);
    QTest::mouseClick(removal(), Qt::LeftButton);
    settle();
    // Comparing the whole list also shows that the accepted removal was sent once and the
    // cancelled one not at all.
    EXPECT_EQ(world.medicalCare->deleted(), QList{MedicalCaseId(QStringLiteral("c-1"))});
    ASSERT_TRUE(closed);
    ASSERT_TRUE(closedWith);
    EXPECT_EQ(closedWith->medicalCaseId, MedicalCaseId(QStringLiteral("c-1")));
}

TEST_F(MedicalCaseDialogViewTest, ListedOrdersBlockRemovalAndOnlyTheirEventsReload)
{
    // An internal order, so the row is expected in the internal section and the external one stays
    // empty.
    addTreatment(QStringLiteral("t-1"), false);
    MedicalCaseEditPageArguments arguments;
    arguments.medicalCaseId = MedicalCaseId(QStringLiteral("c-1"));
    open(arguments);
    ASSERT_TRUE(view()->internalSection());
    EXPECT_EQ(view()->internalSection()->findChildren<QWidget*>(QStringLiteral("treatmentRow")).size(), 1);
    EXPECT_TRUE(view()->externalSection()->findChildren<QWidget*>(QStringLiteral("treatmentRow")).isEmpty());
    EXPECT_FALSE(removal()) << "a case with a lab order cannot be removed";
    EXPECT_TRUE(addButton(view()->internalSection()));
    EXPECT_TRUE(addButton(view()->externalSection()));

    // Taken as a baseline after opening, so the test does not depend on how many reads the first
    // load needs.
    const int reads = world.medicalCare->caseReads();
    changes.publish(MedicalTreatmentId(QStringLiteral("t-other")), ChangeType::updated);
    settle();
    EXPECT_EQ(world.medicalCare->caseReads(), reads) << "not one of this case's orders";
    changes.publish(MedicalTreatmentId(QStringLiteral("t-1")), ChangeType::updated);
    settle();
    EXPECT_GT(world.medicalCare->caseReads(), reads);
    // An event for the case itself, from another client, reloads as well. The bound counts over
    // both events: with a baseline of 1 read, more than 2 are needed by now.
    changes.publish(MedicalCaseId(QStringLiteral("c-1")), ChangeType::updated, ChangedBy::otherClient);
    settle();
    EXPECT_GT(world.medicalCare->caseReads(), reads + 1);
    ASSERT_TRUE(view()->anchorDialog()) << "reloaded into the dialog again";
}

TEST_F(MedicalCaseDialogViewTest, ACheckedOutCaseTakesOnlyExternalOrdersAndReadOnlyTakesNone)
{
    // Set before `open`, since the dialog takes the status from the case it loads. A checked-out
    // case keeps its external add button but loses the internal one, and its reason can no longer
    // be edited.
    world.medicalCare->cases[QStringLiteral("c-1")].state = MedicalCaseStatus::checkedOut;
    MedicalCaseEditPageArguments arguments;
    arguments.medicalCaseId = MedicalCaseId(QStringLiteral("c-1"));
    open(arguments);
    ASSERT_TRUE(view()->examinationSection());
    EXPECT_FALSE(addButton(view()->internalSection()));
    EXPECT_TRUE(addButton(view()->externalSection()));
    ASSERT_TRUE(view()->examinationSection()->reasonField());
    EXPECT_FALSE(view()->examinationSection()->reasonField()->textField()->config().enabled);
    route->pop();
    settle();

    // Back to checked in, so that read-only mode is the only thing left that can take the add
    // buttons away.
    world.medicalCare->cases[QStringLiteral("c-1")].state = MedicalCaseStatus::checkedIn;
    arguments.isReadOnly = true;
    // Closing the first dialog has set this, so without the reset the check after "Close" would
    // pass even if the second dialog stayed open.
    closed = false;
    open(arguments);
    EXPECT_FALSE(addButton(view()->internalSection()));
    EXPECT_FALSE(addButton(view()->externalSection()));
    EXPECT_FALSE(removal());
    // In read-only mode the primary button is "Close": it returns the case's id without sending an
    // update.
    basic()->activatePrimary();
    settle();
    EXPECT_TRUE(world.medicalCare->updated().isEmpty()) << "a read-only case is not sent again";
    ASSERT_TRUE(closed);
    ASSERT_TRUE(closedWith);
    EXPECT_EQ(closedWith->medicalCaseId, MedicalCaseId(QStringLiteral("c-1")));
}

TEST_F(MedicalCaseDialogViewTest, ReadOnlyCloseClosesACaseWithoutResponsiblePerson)
{
    // An empty user id leaves the case without a responsible person, which an editable form would
    // not accept. Read-only "Close" has to skip that validation, so neither an error box nor an
    // update may follow.
    world.medicalCare->cases[QStringLiteral("c-1")].veterinarianId = UserId(QString());
    MedicalCaseEditPageArguments arguments;
    arguments.medicalCaseId = MedicalCaseId(QStringLiteral("c-1"));
    arguments.isReadOnly = true;
    open(arguments);
    ASSERT_TRUE(basic());
    basic()->activatePrimary();
    settle();
    EXPECT_TRUE(presenter->shown.isEmpty());
    EXPECT_TRUE(world.medicalCare->updated().isEmpty());
    ASSERT_TRUE(closed) << "\"Close\" closes although the required responsible person is missing";
    ASSERT_TRUE(closedWith);
    EXPECT_EQ(closedWith->medicalCaseId, MedicalCaseId(QStringLiteral("c-1")));
}

// Clicks the add button three times: on an empty form, on a form whose reason was typed and
// deleted again, and on a complete one. Only the third click may create the case and open the lab
// order dialog.
TEST_F(MedicalCaseDialogViewTest, AddingAnOrderToANewCaseCreatesItFirstAndOnlyWhenTheFormIsValid)
{
    open(MedicalCaseEditPageArguments{});
    ASSERT_TRUE(view()->internalSection());
    QWidget* add = addButton(view()->internalSection());
    ASSERT_TRUE(add);
    QTest::mouseClick(add, Qt::LeftButton);
    settle();
    EXPECT_TRUE(world.medicalCare->created().isEmpty()) << "the empty form stops it";
    EXPECT_TRUE(pushed.isEmpty());
    EXPECT_FALSE(closed);

    // Patient, owner and responsible person are set through the cubit, so the combo boxes and
    // their search play no part here. The reason is typed into the real field, because its
    // handling of text is under test.
    ExaminationSectionCubit* section = view()->examinationSection()->cubit();
    section->setPatientAndOwner(PatientAndOwner{world.patients->patients.value(QStringLiteral("a-1")),
                                                world.owners->owners.value(QStringLiteral("o-1"))});
    section->setVeterinarian(world.users->people.first());
    settle();
    QLineEdit* reason = view()->examinationSection()->reasonField()->textField()->lineEdit();
    ASSERT_TRUE(reason);
    reason->setFocus();
    // Typing and deleting leaves an empty text in a field that has been edited. The state has to
    // go back to no value, not to an empty string.
    QTest::keyClicks(reason, QStringLiteral("V"));
    QTest::keyClick(reason, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(section->state().reason, std::nullopt) << "a deleted reason is none";
    // The button is looked up again for this click instead of reusing `add`, since a rebuild of
    // the section may have replaced it.
    QTest::mouseClick(addButton(view()->internalSection()), Qt::LeftButton);
    settle();
    EXPECT_TRUE(world.medicalCare->created().isEmpty()) << "the form fails on the empty reason";

    // Fetched again for the same reason as the button: the failed validation may have rebuilt the
    // field.
    reason = view()->examinationSection()->reasonField()->textField()->lineEdit();
    reason->setFocus();
    QTest::keyClicks(reason, QStringLiteral("Vomiting"));
    settle();
    QTest::mouseClick(addButton(view()->internalSection()), Qt::LeftButton);
    settle();
    ASSERT_EQ(world.medicalCare->created().size(), 1);
    EXPECT_EQ(world.medicalCare->created().first().reason, QStringLiteral("Vomiting"));
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed.first().first, QStringLiteral("createLabProfile"));
    // c-new is the id the repository gives to the created case, so finding it in the query shows
    // that the case was created before the lab order dialog was asked for.
    EXPECT_EQ(pushed.first().second,
              (DialogQuery{{QStringLiteral("medicalCaseIdQueryParam"), QStringLiteral("c-new")}}));
    EXPECT_FALSE(closed) << "the dialog stays as an edit of the new case";
    ASSERT_TRUE(view()->anchorDialog());
    // With the id in its state, the still open dialog now works on the stored case instead of
    // creating another.
    EXPECT_EQ(page->cubit()->state().medicalCaseId, MedicalCaseId(QStringLiteral("c-new")));
}

// Picking a patient hides the combo box's editor, and Qt moves the focus on to the reason as
// if by Tab; the user then clicks elsewhere. The reason was never edited: no mark. Once it is
// edited, emptied and left, the mark shows, and it goes with the first letter typed.
TEST_F(MedicalCaseDialogViewTest, PickingAPatientLeavesTheUntouchedReasonUnmarked)
{
    open(MedicalCaseEditPageArguments{});
    ExaminationSectionCubit* section = view()->examinationSection()->cubit();
    MovraTextFormField* reasonField = view()->examinationSection()->reasonField();
    ASSERT_TRUE(reasonField);
    QLineEdit* reason = reasonField->textField()->lineEdit();
    auto* patient = view()->findChild<QWidget*>(QStringLiteral("examinationPatient"));
    ASSERT_TRUE(patient);
    QLineEdit* search = patient->findChild<QLineEdit*>();
    ASSERT_TRUE(search);
    // Puts the focus where a user has it while picking a patient, in the combo box's search field.
    search->setFocus(Qt::MouseFocusReason);
    section->setPatientAndOwner(PatientAndOwner{world.patients->patients.value(QStringLiteral("a-1")),
                                                world.owners->owners.value(QStringLiteral("o-1"))});
    // Repeats by hand the focus change that Qt makes when the editor is hidden, with the Tab
    // reason, so the test does not depend on the platform's focus handling.
    reason->setFocus(Qt::TabFocusReason);
    settle();
    // Looked up again, since picking the patient may have removed or hidden the search field. If
    // it is gone or hidden, the combo box itself takes the focus, because a hidden widget would
    // not take it from the reason.
    search = patient->findChild<QLineEdit*>();
    QWidget* elsewhere = search && search->isVisible() ? static_cast<QWidget*>(search) : patient;
    elsewhere->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_FALSE(reasonField->displayedMessage().has_value())
        << reasonField->displayedMessage().value_or(QString()).toStdString();

    // From here the reason is really edited: one letter typed and deleted, then the focus leaves.
    // Unlike merely passing through the field, this has to show the message.
    reason->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(reason, QStringLiteral("V"));
    QTest::keyClick(reason, Qt::Key_Backspace);
    elsewhere->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_TRUE(reasonField->displayedMessage().has_value()) << "edited, emptied and left";
    reason->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(reason, QStringLiteral("V"));
    // Checked without moving the focus or calling `settle`: the message has to go with the key
    // press itself.
    EXPECT_FALSE(reasonField->displayedMessage().has_value()) << "gone while the focus is still in the field";
}

// Opens the dialog once per case and adds an external order whose dialog answers at once. The next
// steps may follow only for the order that has tests.
TEST_F(MedicalCaseDialogViewTest, ANewReferenceLabOrderWithTestsIsFollowedByItsNextSteps)
{
    struct Case
    {
        const char* name;
        ExternalLabProfileEditDialogResult answer;
        bool followsWithNextSteps;
    };
    // This id is known only from the answer, so seeing it in the query of the next steps shows
    // that the result was passed on.
    const MedicalTreatmentId made(QStringLiteral("t-new"));
    // The two flags beside the id are both set in the first case and both clear in the second.
    for (const Case& c : {Case{"a new order with tests", {true, made, true}, true},
                          Case{"a new order without tests", {false, made, false}, false}}) {
        SCOPED_TRACE(c.name);
        // Starts the list afresh for the round; the insert below replaces the answer of the round
        // before.
        pushed.clear();
        answers.insert(QStringLiteral("createExternalLabProfile"), QVariant::fromValue(c.answer));
        MedicalCaseEditPageArguments arguments;
        arguments.medicalCaseId = MedicalCaseId(QStringLiteral("c-1"));
        open(arguments);
        QWidget* add = addButton(view()->externalSection());
        ASSERT_TRUE(add);
        QTest::mouseClick(add, Qt::LeftButton);
        settle();
        QStringList routes;
        // This `route` is the recorded name and hides the fixture's member inside the loop only;
        // the pop at the end of the round acts on the member again.
        for (const auto& [route, query] : pushed) {
            routes << route;
        }
        if (c.followsWithNextSteps) {
            // Asserted, because the next check reads the last entry, which has to be the next
            // steps.
            ASSERT_EQ(routes, (QStringList{QStringLiteral("createExternalLabProfile"),
                                           QStringLiteral("externalLabNextSteps")}));
            EXPECT_EQ(pushed.last().second,
                      (DialogQuery{{QStringLiteral("treatmentIdQueryParam"), QStringLiteral("t-new")}}));
        } else {
            EXPECT_EQ(routes, QStringList{QStringLiteral("createExternalLabProfile")});
        }
        route->pop();
        settle();
    }
}

TEST_F(MedicalCaseDialogViewTest, AFailedLoadShowsTheErrorAndClosesWithoutACase)
{
    // Makes the first read of the case fail, so the dialog never gets as far as its form. It
    // closes with a result whose id is empty, unlike a cancelled edit, which closes with no result
    // at all.
    world.medicalCare->readCaseFailure = failure(QStringLiteral("no access"));
    MedicalCaseEditPageArguments arguments;
    arguments.medicalCaseId = MedicalCaseId(QStringLiteral("c-1"));
    open(arguments);
    EXPECT_EQ(presenter->shown, QStringList{QStringLiteral("no access")}) << "one error box";
    ASSERT_TRUE(closed);
    ASSERT_TRUE(closedWith);
    EXPECT_EQ(closedWith->medicalCaseId, std::nullopt);
}

TEST_F(MedicalCaseDialogViewTest, AFailedSaveOfChangedDataAsksBeforeClosing)
{
    // The case dialog can be opened from a combo box inside a lab-order dialog: that one stays.
    QPointer<DialogRoute> below = DialogNavigator::of(&root)->push([](QWidget* parent) {
        auto* labOrder = new QWidget(parent);
        labOrder->setObjectName(QStringLiteral("labOrderDialog"));
        return labOrder;
    });
    MedicalCaseEditPageArguments arguments;
    arguments.medicalCaseId = MedicalCaseId(QStringLiteral("c-1"));
    open(arguments);
    ASSERT_TRUE(view()->examinationSection());
    // Changes the data, so there is something to lose when the save fails.
    view()->examinationSection()->cubit()->setReason(QStringLiteral("Changed"));
    settle();
    // Set only after loading. It stays set, so the second attempt fails too and brings the second
    // error box.
    world.medicalCare->writeFailure = failure(QStringLiteral("refused"));
    // Kept for comparing pointers: the same object afterwards means that the section was not
    // rebuilt, which could have lost the typed text.
    ExaminationSectionItem* before = view()->examinationSection();
    // "Continue editing": the dialog stays with what was entered.
    MovraMessageBox::setNextAnswer(MessageBoxAnswer::secondary);
    basic()->activatePrimary();
    settle();
    EXPECT_EQ(presenter->shown, QStringList{QStringLiteral("refused")});
    EXPECT_FALSE(closed);
    EXPECT_EQ(view()->examinationSection(), before) << "the section with the typed data stays";
    ASSERT_TRUE(page->cubit()->state().examinationSectionState);
    EXPECT_TRUE(page->cubit()->state().examinationSectionState->hasDataChanged);
    EXPECT_EQ(view()->examinationSection()->reasonField()->textField()->text(), QStringLiteral("Changed"));

    // "Cancel editing": only the case dialog goes.
    MovraMessageBox::setNextAnswer(MessageBoxAnswer::primary);
    basic()->activatePrimary();
    settle();
    EXPECT_EQ(presenter->shown.size(), 2);
    EXPECT_TRUE(closed);
    // A later caller can tell this from a failed load: here there is no result, there a result
    // without an id.
    EXPECT_EQ(closedWith, std::nullopt) << "closed without a result";
    ASSERT_TRUE(below);
    EXPECT_TRUE(below->isActive()) << "the dialog below the case dialog stays open";
    EXPECT_EQ(DialogNavigator::of(&root)->top(), below.data());
}

// A chosen animal's texts wrap in a narrow column: its field grows with them, and the row below
// moves down instead of the field being cut to one line.
TEST_F(MedicalCaseDialogViewTest, AChosenAnimalAndPersonAreShownWholeAtEveryWindowWidth)
{
    // Replaces the animal before the first opening with one whose long name cannot fit on one line
    // of a narrow column.
    world.patients->patients.insert(QStringLiteral("a-1"),
                                    animal(QStringLiteral("a-1"), QStringLiteral("o-1"),
                                           QStringLiteral("Bello von der langen Wiese am Mühlenbach")));
    for (const int width : {800, 1280, 1920}) {
        SCOPED_TRACE(width);
        // Resized before `open`, so the dialog is laid out for this width from the start.
        root.resize(width, 700);
        MedicalCaseEditPageArguments arguments;
        arguments.medicalCaseId = MedicalCaseId(QStringLiteral("c-1"));
        open(arguments);
        auto* section = view()->findChild<QWidget*>(QStringLiteral("examinationSection"));
        ASSERT_TRUE(section);
        auto* patient = section->findChild<QWidget*>(QStringLiteral("examinationPatient"));
        auto* responsible = section->findChild<QWidget*>(QStringLiteral("examinationResponsible"));
        ASSERT_TRUE(patient && responsible);
        QWidget* animal = patient->findChild<QWidget*>(QStringLiteral("comboBoxSelectedOption"));
        QWidget* person = responsible->findChild<QWidget*>(QStringLiteral("comboBoxSelectedOption"));
        ASSERT_TRUE(animal && person);
        // Retried, because wrapped texts may need several layout passes before the field has its
        // final height. An empty string means that nothing is cut.
        QTRY_COMPARE(testing::cutOf(animal, section).toStdString(), std::string());
        QTRY_COMPARE(testing::cutOf(person, section).toStdString(), std::string());
        // Both rectangles are mapped into the section's coordinates, since the positions of
        // widgets with different parents cannot be compared directly.
        const QRect patientRect(patient->mapTo(section, QPoint()), patient->size());
        const QRect responsibleRect(responsible->mapTo(section, QPoint()), responsible->size());
        EXPECT_FALSE(patientRect.intersects(responsibleRect));
        // Closes the dialog before the next width; otherwise the next `open` would stack another
        // one on top of it.
        while (DialogNavigator::of(&root)->canPop()) {
            DialogNavigator::of(&root)->top()->pop();
        }
        settle();
    }
}

TEST(MedicalCaseEditDialogRoute, TheQueryCarriesTheAnimalsLivestockFlagAndTheResultComesBack)
{
    // The query holds only texts: the flags become "true" and "false", and the external mode is
    // written as "none" although no value is passed for it.
    const DialogQuery query = MedicalCaseEditDialog::query(false, MedicalCaseId(QStringLiteral("c-1")),
                                                           TypedAnimalId(QStringLiteral("a-2"), true),
                                                           PatientOwnerId(QStringLiteral("o-2")));
    EXPECT_EQ(query, (DialogQuery{{QStringLiteral("medicalCaseId"), QStringLiteral("c-1")},
                                  {QStringLiteral("patientOwnerId"), QStringLiteral("o-2")},
                                  {QStringLiteral("typedAnimalId"), QStringLiteral("a-2")},
                                  {QStringLiteral("typedAnimalIdIsLivestock"), QStringLiteral("true")},
                                  {QStringLiteral("readOnlyMode"), QStringLiteral("false")},
                                  {QStringLiteral("externalPmsMode"), QStringLiteral("none")}}));
    const MedicalCaseEditDialogResult result{MedicalCaseId(QStringLiteral("c-1"))};
    EXPECT_EQ(MedicalCaseEditDialog::resultFrom(QVariant::fromValue(result)), result);
    // A route may close without a value or with one of another type. Both have to give no result
    // instead of a default one with an empty id.
    EXPECT_EQ(MedicalCaseEditDialog::resultFrom(QVariant()), std::nullopt);
    EXPECT_EQ(MedicalCaseEditDialog::resultFrom(QVariant(42)), std::nullopt);
}

} // namespace
} // namespace movra
