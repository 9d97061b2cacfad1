/*
 * Exercises the medical case details feature against fake repositories: the two cubits that read a
 * case and change it, the confirmation dialogs, the sidebar and the whole page. A test prepares
 * data or a failure in the shared world, triggers an action, lets the Qt event loop run through
 * settle, then checks cubit state, the calls the fakes recorded and the open dialogs. The page
 * tests also replace navigation, the treatment record and the process bar with callbacks that
 * count calls or keep what they were given. Fakes must be prepared before the step that reads
 * them, because the page starts reading as soon as it is opened.
 */
#include "core/bloc/error_message_box_presenter.h"
#include "core/bloc/provider_scope.h"
#include "core/components/features/medical_case_details/medical_care_actions.h"
#include "core/components/features/medical_case_details/medical_case_details_page.h"
#include "core/components/features/medical_case_details/medical_case_sidebar.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/layout/movra_bottom_button_bar.h"
#include "core/design/sidebar/movra_sidebar.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/kivo_theme.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"
#include "tests/core/components/features/device_management/test_change_stream.h"
#include "tests/core/components/features/medical_case_dialog/fake_medical_case_repositories.h"
#include "tests/support/widget_geometry.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace testing_case;

// Runs several rounds because handling one event can post another, as when a coroutine resumes and
// its new state then triggers a rebuild. It does not wait for time to pass, so a timer that is not
// yet due stays pending.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

// Notes the message and finishes at once instead of opening a box, so a test can compare the
// failures reported, in order. A null failure is noted as an empty string, which keeps the number
// of entries equal to the number of calls.
class RecordingPresenter final : public ErrorMessageBoxPresenter
{
public:
    QStringList shown;
    QCoro::Task<> showMovraErrorMessageBox(QWidget*, FailurePtr failure) override
    {
        shown.append(failure ? failure->message() : QString());
        co_return;
    }
};

class CaseDetailsTest : public ::testing::Test
{
protected:
    // Loads English because tests compare visible labels such as "Edit case". Case c-1 gets the
    // one treatment t-1, which the scrolling tests refer to by id.
    void SetUp() override
    {
        L10n::load(u"en");
        world.medicalCare->cases[QStringLiteral("c-1")].medicalTreatmentsWithoutChilds = {
            treatment(QStringLiteral("t-1"), QStringLiteral("c-1"), false, DateTime::utc(2026, 3, 1, 9, 0, 0))};
    }
    // Builds a new use case on each call, but over the same fakes in world. A value or failure set
    // there after the call therefore still reaches cubits and pages that already hold a use case.
    std::shared_ptr<MedicalCaseUseCase> useCase() const
    {
        return std::make_shared<MedicalCaseUseCase>(world.medicalCare, world.patients, world.owners, world.users);
    }

    CaseWorld world;
};

// Follows one cubit through a first read, a good refresh and a failed one. The failed refresh must
// drop the case and the patient, so old data never stands beside a failure.
TEST_F(CaseDetailsTest, TheStateHolderReadsTheCaseAndAFailedRefreshClearsWhatItHad)
{
    MedicalCaseDetailsCubit cubit(useCase(), MedicalCaseId(QStringLiteral("c-1")));
    QList<bool> loading;
    cubit.subscribe(nullptr, [&](const MedicalCaseDetailsState&, const MedicalCaseDetailsState& now) {
        loading.append(now.isLoading);
    });
    // waitFor runs the event loop until the task ends, so the state can be checked directly
    // afterwards without settle.
    QCoro::waitFor(cubit.init());
    EXPECT_TRUE(cubit.state().isComplete());
    EXPECT_EQ(cubit.state().patient->name(), QStringLiteral("Rex"));
    EXPECT_EQ(cubit.state().veterinarian->userId(), UserId(QStringLiteral("u-1")));

    // Drops the values recorded during init, so the check for true below speaks about the refresh
    // alone.
    loading.clear();
    // Changing the fake's case first gives the refresh something visible to fetch. The new reason
    // in the state proves that a read really took place.
    world.medicalCare->cases[QStringLiteral("c-1")].reason = QStringLiteral("Better");
    QCoro::waitFor(cubit.refresh());
    EXPECT_EQ(cubit.state().medicalCase->reason, QStringLiteral("Better"));
    EXPECT_FALSE(loading.contains(true)) << "a refresh keeps the content on screen";

    world.medicalCare->readCaseFailure = failure(QStringLiteral("gone"));
    QCoro::waitFor(cubit.refresh());
    EXPECT_TRUE(cubit.state().failure);
    EXPECT_FALSE(cubit.state().isLoading);
    EXPECT_FALSE(cubit.state().medicalCase);
    EXPECT_FALSE(cubit.state().patient);
}

// Success leaves no failure and no loading flag behind. A refused write leaves its failure in the
// state until resetFailure clears it.
TEST_F(CaseDetailsTest, CheckOutAndRemovalReportOnlyTheirFailures)
{
    MedicalCareActionsCubit cubit(useCase());
    QCoro::waitFor(cubit.checkOut(MedicalCaseId(QStringLiteral("c-1"))));
    EXPECT_FALSE(cubit.state().failure);
    EXPECT_FALSE(cubit.state().isLoading);
    // Stops the test here if nothing was written, because first() must not be called on an empty
    // list.
    ASSERT_EQ(world.medicalCare->updated().size(), 1);
    EXPECT_EQ(world.medicalCare->updated().first().state, MedicalCaseStatus::checkedOut);
    EXPECT_TRUE(world.medicalCare->updated().first().checkOutDateUtc.has_value());

    world.medicalCare->writeFailure = failure(QStringLiteral("refused"));
    QCoro::waitFor(cubit.remove(MedicalCaseId(QStringLiteral("c-1"))));
    ASSERT_TRUE(cubit.state().failure);
    EXPECT_EQ(cubit.state().failure->message(), QStringLiteral("refused"));
    EXPECT_FALSE(cubit.state().isLoading);
    QCoro::waitFor(cubit.resetFailure());
    EXPECT_FALSE(cubit.state().failure);
}

// Both dialogs are first answered with the secondary button and must write nothing, then with the
// primary button and must write once each.
TEST_F(CaseDetailsTest, TheConfirmationsRunTheirActionOnlyWhenConfirmed)
{
    QWidget root;
    root.resize(1200, 800);
    DialogNavigator::markAsHost(&root);
    // root is the parent and so deletes the cubit. Providing it on root's scope is what lets the
    // static dialog functions, which receive only the widget, find it.
    auto* holder = new MedicalCareActionsCubit(useCase(), &root);
    ProviderScope::of(&root)->provide<MedicalCareActionsCubit>(holder);
    root.show();

    // The answer is set ahead of each dialog, so no click has to be simulated. It is set again
    // before every call rather than relied on to last.
    MovraMessageBox::setNextAnswer(MessageBoxAnswer::secondary);
    MedicalCareActions::showMedicalCaseDialogDelete(&root, MedicalCaseId(QStringLiteral("c-1")));
    settle();
    MovraMessageBox::setNextAnswer(MessageBoxAnswer::secondary);
    MedicalCareActions::showMedicalCaseDialogCheckOut(&root, MedicalCaseId(QStringLiteral("c-1")));
    settle();
    // Checked after both cancelled dialogs, so one pair of expectations covers the delete and the
    // check-out.
    EXPECT_TRUE(world.medicalCare->deleted().isEmpty()) << "cancelled";
    EXPECT_TRUE(world.medicalCare->updated().isEmpty()) << "cancelled";
    EXPECT_FALSE(DialogNavigator::of(&root)->canPop());

    MovraMessageBox::setNextAnswer(MessageBoxAnswer::primary);
    MedicalCareActions::showMedicalCaseDialogDelete(&root, MedicalCaseId(QStringLiteral("c-1")));
    settle();
    // Comparing the whole list also proves that the cancelled attempt added nothing: one
    // confirmation, one deleted id.
    EXPECT_EQ(world.medicalCare->deleted(), QList{MedicalCaseId(QStringLiteral("c-1"))});
    MovraMessageBox::setNextAnswer(MessageBoxAnswer::primary);
    MedicalCareActions::showMedicalCaseDialogCheckOut(&root, MedicalCaseId(QStringLiteral("c-1")));
    settle();
    ASSERT_EQ(world.medicalCare->updated().size(), 1);
    EXPECT_EQ(world.medicalCare->updated().first().state, MedicalCaseStatus::checkedOut);
    EXPECT_FALSE(DialogNavigator::of(&root)->canPop()) << "the check-out box closes once the call has ended";
    holder->close();
}

// An owner without a phone number gives two lines, and one with 0301234 gives three. The third
// line is checked with contains, so wording around the number may change freely.
TEST_F(CaseDetailsTest, TheClientsThirdLineIsTheFirstPhoneNumberWhenThereIsOne)
{
    const auto without = owner(QStringLiteral("o-9"), QStringLiteral("Otto"), QStringLiteral("Meyer"));
    EXPECT_EQ(MedicalCaseSideBarContent::ownerLines(*without).size(), 2);
    PhoneNumber phone;
    phone.number = QStringLiteral("0301234");
    const auto with = owner(QStringLiteral("o-9"), QStringLiteral("Otto"), QStringLiteral("Meyer"), {phone});
    const QStringList lines = MedicalCaseSideBarContent::ownerLines(*with);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.at(2).contains(QStringLiteral("0301234")));
}

// Asks for the actions of the same case in two states: one action while it is open, an empty list
// once it is checked out.
TEST_F(CaseDetailsTest, ACheckedOutCaseHasNoEditCaseAction)
{
    // This is a copy, so changing its state below leaves the case held by the fake as it was.
    MedicalCase open = world.medicalCare->cases.value(QStringLiteral("c-1"));
    const QList<MovraBottomButtonBarAction> actions = MedicalCaseDetailsLoaded::pageActions(open, {});
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions.first().requiredLabel(), QStringLiteral("Edit case"));
    open.state = MedicalCaseStatus::checkedOut;
    EXPECT_TRUE(MedicalCaseDetailsLoaded::pageActions(open, {}).isEmpty());
}

// Opens the overlay once for a checked-in and once for a checked-out case. The four sections must
// be there both times, while the bottom button depends on the state.
TEST_F(CaseDetailsTest, TheCompactItemOpensTheSidebarWithThePageActionsAsAnOverlay)
{
    QWidget root;
    root.resize(700, 800);
    DialogNavigator::markAsHost(&root);
    root.show();
    const MedicalCaseSideBarData data{
        world.owners->owners.value(QStringLiteral("o-1")), world.patients->patients.value(QStringLiteral("a-1")),
        world.users->people.first(), world.medicalCare->cases.value(QStringLiteral("c-1"))};
    TreatmentsScrollController controller;
    QStringList scrolled;
    // Takes the place of the treatment record: an id that reaches the controller ends up in
    // scrolled.
    controller.setCallback(&root, [&](const MedicalTreatmentId& id) { scrolled.append(id.value()); });
    std::function<void(const MedicalTreatmentId&)> pressed;
    MedicalCaseDetailsActions actions;
    // Keeps the press callback handed to the process bar, so the test can press a treatment
    // without a real bar. The empty widget it returns belongs to the given parent.
    actions.processBar = [&](const MedicalCase&, std::function<void(const MedicalTreatmentId&)> onPressed,
                             std::function<void()>, QWidget* parent) -> QWidget* {
        pressed = onPressed;
        return new QWidget(parent);
    };
    for (const bool checkedOut : {false, true}) {
        MedicalCase medicalCase = data.medicalCase;
        medicalCase.state = checkedOut ? MedicalCaseStatus::checkedOut : MedicalCaseStatus::checkedIn;
        auto* item = new PatientOwnerAndPatientSideBarItem(data, MedicalCaseDetailsLoaded::pageActions(medicalCase, {}),
                                                           &controller, actions, {}, true, &root);
        item->showOverlay();
        settle();
        ASSERT_TRUE(item->overlay());
        auto* dialog = qobject_cast<MovraBasicDialog*>(item->overlay()->dialog());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->findChildren<MovraSidebarSection*>().size(), 4);
        // A missing button bar, a missing primary button and a hidden one all count as no action
        // for the checked-out case.
        MovraButton* primary = dialog->buttonBar() ? dialog->buttonBar()->primaryButton() : nullptr;
        if (checkedOut) {
            EXPECT_FALSE(primary && primary->isVisible()) << "no bottom action for a checked-out case";
        } else {
            ASSERT_TRUE(primary);
            EXPECT_EQ(primary->options().label, QStringLiteral("Edit case"));
        }
        ASSERT_TRUE(pressed);
        // The press is made while the overlay is open and must travel through the shared
        // controller to the page's record.
        pressed(MedicalTreatmentId(QStringLiteral("t-1")));
        item->hideOverlay();
        settle();
        EXPECT_FALSE(DialogNavigator::of(&root)->canPop());
        // Removes the item by hand so the second pass does not find the first one still under
        // root.
        delete item;
    }
    // Two passes with one press each give t-1 twice.
    EXPECT_EQ(scrolled, (QStringList{QStringLiteral("t-1"), QStringLiteral("t-1")})) << "the page's record scrolls";
}

// The whole page over hand fakes, with the treatment record and the process display stood in.
class CaseDetailsPageTest : public CaseDetailsTest
{
protected:
    // The base SetUp comes first because the page tests need its language and treatment too. The
    // callbacks below must be in place before open, which hands actions to the page.
    void SetUp() override
    {
        CaseDetailsTest::SetUp();
        root.resize(1400, 900);
        DialogNavigator::markAsHost(&root);
        ProviderScope::of(&root)->provide<ErrorMessageBoxPresenter>(presenter);
        actions.leavePage = [this] { ++left; };
        // Notes the route and its query, then returns an invalid QVariant, like a dialog closed
        // without a result. A QCoro task starts running at once and nothing suspends before the
        // append, so the reference parameters are still valid when read.
        actions.pushDialog = [this](const QString& route, const DialogQuery& query) -> QCoro::Task<QVariant> {
            pushed.append({route, query});
            co_return QVariant();
        };
        // Counts each build, so a test can tell a kept record from a rebuilt one. It registers on
        // the page's own scroll controller under the key this, the same key the destroyed handler
        // uses to unregister.
        actions.treatmentRecord = [this](const TreatmentRecordArguments& arguments, QWidget* parent) -> QWidget* {
            ++recordsBuilt;
            recordArguments = arguments;
            TreatmentsScrollController* controller = arguments.scrollController;
            controller->setCallback(this, [this](const MedicalTreatmentId& id) { scrolled.append(id.value()); });
            auto* record = new QWidget(parent);
            // Like the real list: it unregisters when it goes, so the controller must outlive it.
            QObject::connect(record, &QObject::destroyed, [controller, this] { controller->clearCallback(this); });
            return record;
        };
        // Keeps both callbacks so tests can press a treatment or start the check-out directly, as
        // the real bar would.
        actions.processBar = [this](const MedicalCase&, std::function<void(const MedicalTreatmentId&)> pressed,
                                    std::function<void()> checkOut, QWidget* parent) -> QWidget* {
            onTreatmentPressed = pressed;
            onCheckOut = checkOut;
            return new QWidget(parent);
        };
    }
    // Deletes the page while the fixture is still whole. Members are destroyed in reverse order,
    // so changes, which the page was given by pointer, would be gone before root got round to
    // deleting its children. Deleting a null page is harmless.
    void TearDown() override { delete page; }

    // Returns once the first read has settled, so fakes and failures meant for that read must be
    // set beforehand. It overwrites page, so a test that opens more than once has to delete the
    // previous page first.
    void open(std::optional<MedicalTreatmentId> initial = std::nullopt)
    {
        page = new MedicalCaseDetailsPage(MedicalCaseId(QStringLiteral("c-1")), initial, actions, useCase(), &changes,
                                          &root);
        // root has no layout to size its child, so the page takes root's size here. A test that
        // wants another width resizes root before calling open.
        page->resize(root.size());
        root.show();
        settle();
    }
    // Gives the object name of the view on screen, or an empty string when there is none, so a
    // comparison fails cleanly instead of reading through null.
    QString shownView() const { return page->view()->current() ? page->view()->current()->objectName() : QString(); }

    QWidget root;
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    testing::TestChangeStream changes;
    MedicalCaseDetailsActions actions;
    // Null until open runs. root is its parent, but TearDown normally deletes it earlier.
    MedicalCaseDetailsPage* page = nullptr;
    int left = 0;
    int recordsBuilt = 0;
    TreatmentRecordArguments recordArguments;
    QStringList scrolled;
    QList<std::pair<QString, DialogQuery>> pushed;
    std::function<void(const MedicalTreatmentId&)> onTreatmentPressed;
    std::function<void()> onCheckOut;
};

// Checks what the page passes to the record, then the way back: a press in the process bar goes
// through the controller into scrolled. The client link must finally push the edit dialog with the
// owner's id.
TEST_F(CaseDetailsPageTest, ShowsTheCaseWithTheRecordStartingAtTheCaseAndTheProcessScrollsIt)
{
    open(MedicalTreatmentId(QStringLiteral("t-1")));
    EXPECT_EQ(shownView(), QStringLiteral("medicalCaseDetailsLoaded"));
    EXPECT_EQ(recordsBuilt, 1);
    EXPECT_EQ(recordArguments.medicalCaseId, MedicalCaseId(QStringLiteral("c-1")));
    EXPECT_EQ(recordArguments.initialTreatmentId, MedicalTreatmentId(QStringLiteral("t-1")));
    EXPECT_EQ(recordArguments.patient->name(), QStringLiteral("Rex"));
    ASSERT_TRUE(onTreatmentPressed);
    onTreatmentPressed(MedicalTreatmentId(QStringLiteral("t-1")));
    EXPECT_EQ(scrolled, QStringList{QStringLiteral("t-1")});

    auto* editClient = page->findChild<QWidget*>(QStringLiteral("editClientLink"));
    ASSERT_TRUE(editClient);
    QTest::mouseClick(editClient, Qt::LeftButton);
    settle();
    ASSERT_FALSE(pushed.isEmpty());
    EXPECT_EQ(pushed.last().first, QStringLiteral("editCustomer"));
    // The query is a list of key and value pairs, and the owner id is the value of the first pair.
    EXPECT_EQ(pushed.last().second.first().second, QStringLiteral("o-1"));
}

// Every row of the animal in the sidebar, the weight row with its add button among them, shows
// whole at the three window widths, with and without a weighing.
TEST_F(CaseDetailsPageTest, TheAnimalsRowsShowWholeAtEveryWindowWidth)
{
    // Uses the German labels for the width check. English is loaded again at the end.
    L10n::load(u"de");
    setWidgetTheme(&root, std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
    for (const bool weighed : {false, true}) {
        PatientBuildArguments arguments;
        arguments.id = PatientId(QStringLiteral("a-1"));
        arguments.patientOwnerId = PatientOwnerId(QStringLiteral("o-1"));
        arguments.name = QStringLiteral("Rex");
        arguments.birthday = DateTime::utc(2019, 4, 12, 0, 0, 0);
        if (weighed) {
            arguments.weights = {AnimalWeight{UniqueId(), 6.4, DateTime::utc(2025, 11, 3, 0, 0, 0), false}};
        }
        // Inserting under the existing key replaces the patient, and it happens before open so the
        // page reads this version.
        world.patients->patients.insert(QStringLiteral("a-1"), Patient::build(arguments));
        for (const QSize size : {QSize(800, 600), QSize(1280, 720), QSize(1920, 1080)}) {
            // Adds the combination to any failure message, for example "weighed 800x600", since
            // the same expectations run for six combinations.
            SCOPED_TRACE(QStringLiteral("%1 %2x%3")
                             .arg(weighed ? "weighed" : "unweighed")
                             .arg(size.width())
                             .arg(size.height())
                             .toStdString());
            // Must come before open, which copies root's size to the page.
            root.resize(size);
            open();
            auto* animal = page->findChild<QWidget*>(QStringLiteral("medicalCasePatientSidebarItem"));
            ASSERT_TRUE(animal);
            const QList<MovraInfoBar*> rows = animal->findChildren<MovraInfoBar*>();
            // The count is the same without a weighing: the weight row stays in place and is
            // measured as well.
            ASSERT_EQ(rows.size(), 2) << "age and weight";
            for (MovraInfoBar* row : rows) {
                for (QWidget* part : row->findChildren<QWidget*>()) {
                    EXPECT_EQ(testing::cutOf(part, animal).toStdString(), std::string());
                }
            }
            // Each combination starts with a fresh page. Setting the pointer to null keeps
            // TearDown from deleting the same page again when the loop has ended.
            delete page;
            page = nullptr;
        }
    }
    L10n::load(u"en");
}

// A change to the case's owner or animal must cause a new read without a loading state and without
// rebuilding the record. A change to an unrelated owner must cause none.
TEST_F(CaseDetailsPageTest, ChangesOfCaseOwnerOrPatientRefreshQuietlyAndKeepTheRecord)
{
    open();
    QList<bool> loading;
    page->cubit()->subscribe(nullptr, [&](const MedicalCaseDetailsState&, const MedicalCaseDetailsState& now) {
        loading.append(now.isLoading);
    });
    // The count is taken after opening, so the first read does not matter. Owner o-1 adds one
    // read, animal a-1 adds one although the change came from this client, and o-2 adds none,
    // which makes two.
    const int readsBefore = world.medicalCare->caseReads();
    changes.publish(PatientOwnerId(QStringLiteral("o-1")), ChangeType::updated);
    settle();
    changes.publish(TypedAnimalId(QStringLiteral("a-1"), false), ChangeType::updated, ChangedBy::thisClient);
    settle();
    changes.publish(PatientOwnerId(QStringLiteral("o-2")), ChangeType::updated); // another customer
    settle();
    EXPECT_EQ(world.medicalCare->caseReads(), readsBefore + 2);
    EXPECT_FALSE(loading.contains(true));
    EXPECT_EQ(recordsBuilt, 1) << "the same patient keeps its record";
    EXPECT_EQ(shownView(), QStringLiteral("medicalCaseDetailsLoaded"));
}

// After a reconnection the page must fetch the case again by itself, since changes may have passed
// unnoticed while the stream was down.
TEST_F(CaseDetailsPageTest, AReconnectionReadsTheCaseAgainQuietlyAndKeepsTheRecordAndAnOpenDialog)
{
    open();
    QList<bool> loading;
    page->cubit()->subscribe(nullptr, [&](const MedicalCaseDetailsState&, const MedicalCaseDetailsState& now) {
        loading.append(now.isLoading);
    });
    // Stands for a dialog the user is working in. It must still be open after the page has read
    // the case again.
    showMessageBox(page, popAction(QStringLiteral("Close")), QStringLiteral("typed"), QStringLiteral("Open"));
    settle();
    const int readsBefore = world.medicalCare->caseReads();
    // Renames the animal without publishing a change, so the new name can only appear through the
    // read that the reconnection starts.
    world.patients->patients.insert(QStringLiteral("a-1"),
                                    animal(QStringLiteral("a-1"), QStringLiteral("o-1"), QStringLiteral("Rexie")));
    changes.reconnect();
    settle();
    EXPECT_EQ(world.medicalCare->caseReads(), readsBefore + 1);
    EXPECT_EQ(page->cubit()->state().patient->name(), QStringLiteral("Rexie")) << "nothing stale stays";
    EXPECT_FALSE(loading.contains(true)) << "the page stays on screen while it reads";
    EXPECT_EQ(recordsBuilt, 1) << "the same patient keeps its record and its scroll position";
    ASSERT_TRUE(DialogNavigator::of(&root)->canPop()) << "the open dialog stays";
}

// The case's details open over a small window when the animal changes: the page is built anew,
// and the details it shows then say what changed; their close button still closes them.
TEST_F(CaseDetailsPageTest, DetailsOpenOverASmallWindowShowTheChangedCaseAndStillClose)
{
    // Narrow enough for the page to contain the sidebar item that opens the details as an overlay.
    // It is set before open so the page is built at this width.
    root.resize(700, 900);
    open();
    auto* item = page->findChild<PatientOwnerAndPatientSideBarItem*>();
    ASSERT_TRUE(item);
    item->showOverlay();
    settle();
    DialogNavigator* navigator = DialogNavigator::of(&root);
    ASSERT_TRUE(navigator->top());
    // Looks up the top dialog anew on each call, because the change may replace the dialog and a
    // stored pointer could then dangle. A missing dialog or animal section counts as not shown.
    const auto animalShown = [&](const QString& name) {
        QWidget* details = navigator->top() ? navigator->top()->dialog() : nullptr;
        QWidget* animal = details ? details->findChild<QWidget*>(QStringLiteral("sidebarAnimal")) : nullptr;
        for (auto* text : animal ? animal->findChildren<MovraTextWithTrailing*>() : QList<MovraTextWithTrailing*>{}) {
            if (text->text() == name) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(animalShown(QStringLiteral("Rex")));

    // The fake is updated before the change is published, because the event carries only the id
    // and the page has to read the new name itself.
    world.patients->patients.insert(QStringLiteral("a-1"),
                                    animal(QStringLiteral("a-1"), QStringLiteral("o-1"), QStringLiteral("Rexie")));
    changes.publish(TypedAnimalId(QStringLiteral("a-1"), false), ChangeType::updated);
    settle();
    ASSERT_EQ(navigator->routes().size(), 1) << "one details dialog, over the page";
    EXPECT_EQ(navigator->top()->dialog()->objectName(), QStringLiteral("medicalCaseOverlay"));
    EXPECT_TRUE(animalShown(QStringLiteral("Rexie")));

    auto* close = navigator->top()->dialog()->findChild<QWidget*>(QStringLiteral("close-button-dialog-headline-bar"));
    ASSERT_TRUE(close);
    // Clicks the real close button instead of calling pop, which proves that the button still
    // works on the details shown after the rebuild.
    QTest::mouseClick(close, Qt::LeftButton);
    settle();
    EXPECT_FALSE(navigator->canPop());
}

// Publishes the same deletion with two origins. From another client it opens a box and the page
// stays for the moment; from this client the page is left without a box.
TEST_F(CaseDetailsPageTest, ARemovalElsewhereIsAnnouncedOneFromHereLeavesThePage)
{
    open();
    changes.publish(MedicalCaseId(QStringLiteral("c-1")), ChangeType::deleted, ChangedBy::otherClient);
    settle();
    ASSERT_TRUE(DialogNavigator::of(&root)->canPop());
    auto* box = qobject_cast<MovraMessageBox*>(DialogNavigator::of(&root)->top()->dialog());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title(), QStringLiteral("Case removed"));
    // The page must not be left while the announcement is still open.
    EXPECT_EQ(left, 0);
    DialogNavigator::of(&root)->top()->pop();
    settle();

    changes.publish(MedicalCaseId(QStringLiteral("c-1")), ChangeType::deleted, ChangedBy::thisClient);
    settle();
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(DialogNavigator::of(&root)->canPop());
}

TEST_F(CaseDetailsPageTest, AFailedReadShowsTheErrorBoxAndLeaves)
{
    // Set before open, so it is the page's very first read that fails.
    world.medicalCare->readCaseFailure = failure(QStringLiteral("no access"));
    open();
    EXPECT_EQ(presenter->shown, QStringList{QStringLiteral("no access")});
    EXPECT_EQ(left, 1);
    // leavePage only counts here, so the page still exists. It must stay on the loading view, as
    // there was never a case to show.
    EXPECT_EQ(shownView(), QStringLiteral("medicalCaseDetailsLoading"));
}

// Follows a refused write from the process bar's check-out callback through the confirmation to
// the presenter. The confirmation must be closed afterwards and the page must not be left.
TEST_F(CaseDetailsPageTest, AFailedCheckOutIsShownAfterItsConfirmation)
{
    open();
    ASSERT_TRUE(onCheckOut);
    // Affects writes only, so the case that open has already read stays on the page.
    world.medicalCare->writeFailure = failure(QStringLiteral("cannot finish"));
    MovraMessageBox::setNextAnswer(MessageBoxAnswer::primary);
    onCheckOut();
    settle();
    EXPECT_EQ(presenter->shown, QStringList{QStringLiteral("cannot finish")});
    EXPECT_FALSE(DialogNavigator::of(&root)->canPop());
    EXPECT_EQ(left, 0);
}

} // namespace
} // namespace movra
