/*
 * Tests the form for external lab orders, first through its cubit alone and then through the
 * dialogs built on it. A shared world of fake repositories feeds the cubit and records what it
 * sends; tests change that world before loading, then check the state and the recorded calls. The
 * dialog fixture reuses the same world, hosts real routes and reads their result once they close.
 * The later tests follow the path after saving: whether the next steps dialog opens, and how its
 * print button requests, stores and opens the PDF.
 */
#include "core/components/features/lab_orders/external_lab_next_steps_dialog.h"
#include "core/components/features/lab_orders/external_lab_profile_edit_cubit.h"
#include "core/components/features/lab_orders/external_lab_profile_edit_dialog.h"

#include "core/bloc/error_message_box_presenter.h"
#include "core/bloc/provider_scope.h"
#include "core/components/use_cases/pdf_document_store.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/layout/movra_bottom_button_bar.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/text/movra_text.h"
#include "core/design/value_elements/value_elements.h"
#include "kivo_localization/l10n.h"
#include "core/failure_texts/error_box_texts.h"
#include "tests/core/components/features/lab_orders/fake_lab_order_repositories.h"
#include "tests/core/components/features/lab_orders/lab_order_dialog_host.h"
#include "tests/support/qt_wait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace testing_lab_orders;

// A fixed local clock handed to the cubit and the page. It makes the preselected sampling moment
// predictable: 04.05.2026 at 10:30.
const QDateTime kLocalNow(QDate(2026, 5, 4), QTime(10, 30));

// The lab id is written both to the account and to the lab inside it so that the two agree. The
// client number is derived from it: lab-1 gives no-lab-1.
ReferenceLabClient account(const QString& labId, const QString& name,
                           ReferenceLabAccountStatus status = ReferenceLabAccountStatus::active)
{
    ReferenceLabClient client;
    client.referenceLabId = ReferenceLabId(labId);
    client.referenceLabClientNumber = ReferenceLabClientNumber(QStringLiteral("no-") + labId);
    client.status = status;
    client.referenceLab.id = ReferenceLabId(labId);
    client.referenceLab.name = name;
    return client;
}

// The selected flag marks the species that the lab data proposes for the patient, which loading
// then preselects.
ReferenceLabSpecies species(const QString& id, bool selected, QList<ReferenceLabBreed> breeds = {})
{
    return ReferenceLabSpecies{ReferenceLabSpeciesId(id), selected, std::move(breeds)};
}

ReferenceLabBreed breed(const QString& id, bool selected = false)
{
    return ReferenceLabBreed{ReferenceLabBreedId(id), selected};
}

TestGuide testGuide(const QString& id)
{
    TestGuide entry;
    entry.id = TestGuideId(id);
    entry.name = QStringLiteral("Test ") + id;
    entry.price = Price{Currency::euro(), 10.0, 15.0};
    return entry;
}

// Reduces the species to their ids so that a whole order can be compared at once.
QStringList ids(const QList<ReferenceLabSpecies>& list)
{
    QStringList result;
    for (const auto& s : list) {
        result << s.id.value();
    }
    return result;
}

class ExternalLabOrderTest : public ::testing::Test
{
protected:
    // Besides running before each test, this is called by hand after the world has been replaced,
    // because a fresh world lacks these entries. The dog is the proposed species and lists its pug
    // before its boxer, the reverse of the sorted order, so that sorting can be seen.
    void SetUp() override
    {
        L10n::load(u"de");
        world.referenceLabs->clients = {account(QStringLiteral("lab-1"), QStringLiteral("Lab One"))};
        world.externalLabData->species = {
            species(QStringLiteral("s-cat"), false),
            species(QStringLiteral("s-dog"), true,
                    {breed(QStringLiteral("b-pug")), breed(QStringLiteral("b-boxer"), true)})};
        world.testGuides->entries.insert(QStringLiteral("tg-1"), testGuide(QStringLiteral("tg-1")));
        world.testGuides->entries.insert(QStringLiteral("tg-2"), testGuide(QStringLiteral("tg-2")));
    }

    // Built anew on each call from the current world, so a cubit loaded after the world was
    // replaced talks to the new fakes.
    ExternalLabProfileEditFormCubit::Dependencies dependencies() const
    {
        return {world.medicalCases(), world.medicalTreatments(), world.care,
                world.users,          world.externalLabData,     world.referenceLabs};
    }
    // Returns only after init has finished, so tests can read the state at once. Without a
    // treatment id the form starts a new order; with one it shows the stored order.
    std::unique_ptr<ExternalLabProfileEditFormCubit> loaded(std::optional<MedicalTreatmentId> treatment = std::nullopt)
    {
        auto holder = std::make_unique<ExternalLabProfileEditFormCubit>(
            dependencies(), MedicalCaseId(QStringLiteral("c-1")), [] { return kLocalNow; });
        QCoro::waitFor(holder->init(std::move(treatment)));
        return holder;
    }
    // The values differ on purpose from what a new order would start with: user u-1 instead of
    // u-2, the owner as invoice recipient instead of the practice, and another reason. A form that
    // ignored the stored order would therefore be noticed. tg-2 comes before tg-1 to show that the
    // order of tests is kept.
    void storeOrder(const QString& id)
    {
        MedicalTreatmentExternal::NewOrder order;
        order.medicalCaseId = MedicalCaseId(QStringLiteral("c-1"));
        order.patientId = TypedAnimalId(QStringLiteral("a-1"), false);
        order.patientOwnerId = PatientOwnerId(QStringLiteral("o-1"));
        order.userId = UserId(QStringLiteral("u-1"));
        order.reason = QStringLiteral("Stored reason");
        order.invoiceRecipient = InvoiceRecipientType::owner;
        order.isEmergency = true;
        order.orderNotes = QStringLiteral("Fasting");
        order.prePrintedBarcode = QStringLiteral("1234567890");
        order.testGuideIds = {TestGuideId(QStringLiteral("tg-2")), TestGuideId(QStringLiteral("tg-1"))};
        // The time is built as local time, so the form must show 08:15 again whatever time zone
        // the tests run in.
        order.sampleExtractionDateUtc = DateTime::fromQDateTime(QDateTime(QDate(2026, 2, 1), QTime(8, 15)));
        MedicalTreatment treatment = MedicalTreatmentExternal::create(order);
        // The order data has no id, so it is set here to the same value as the map key; edits look
        // the order up by it.
        treatment.id = MedicalTreatmentId(id);
        world.care->treatments.insert(id, treatment);
    }

    // Fakes shared by the test and the cubits it loads. Tests prepare them before loading and read
    // the recorded calls from them afterwards.
    LabWorld world;
};

TEST_F(ExternalLabOrderTest, LoadingPreselectsTheOnlyAccountTheCaseVeterinarianAndTheMomentOfLoading)
{
    auto holder = loaded();
    const ExternalLabProfileEditFormState& s = holder->state();
    EXPECT_FALSE(s.isLoading);
    EXPECT_FALSE(s.failure);
    ASSERT_TRUE(s.patient && s.patientOwner && s.users);
    // With exactly one account there is nothing to choose, so it is selected at once.
    EXPECT_EQ(s.selectedReferenceLabClient, world.referenceLabs->clients.first());
    ASSERT_TRUE(s.orderedByUser);
    // u-2 is the veterinarian of the case, not the first user in the list, so this cannot pass by
    // taking the first candidate.
    EXPECT_EQ(s.orderedByUser->userId().value(), QStringLiteral("u-2"));
    EXPECT_EQ(s.sampleExtractionDate, QStringLiteral("04.05.2026"));
    EXPECT_EQ(s.sampleExtractionTime, QStringLiteral("10:30"));
    EXPECT_EQ(s.reason, QStringLiteral("Limping"));
    EXPECT_EQ(s.invoiceRecipient, InvoiceRecipientType::practice);
    // The full argument list is compared: the species are read once, and for the patient of the
    // case.
    EXPECT_EQ(world.externalLabData->onReadReferenceLabSpecies.argumentList<0>(),
              QList<PatientId>{PatientId(QStringLiteral("a-1"))});
    // Values that loading fills in are the starting point and do not count as edits by the user.
    EXPECT_FALSE(holder->hasDataChanged());

    holder->setNotes(QStringLiteral("x"));
    EXPECT_TRUE(holder->hasDataChanged());
    // Notes start out unset, not empty. Typing and then deleting the text therefore does not lead
    // back to the unchanged form.
    holder->setNotes(QString());
    EXPECT_TRUE(holder->hasDataChanged()) << "notes never typed differ from empty notes";
}

TEST_F(ExternalLabOrderTest, SeveralOrNoAccountsAndAnUnknownVeterinarianLeaveTheChoiceOpen)
{
    // Two accounts make the choice ambiguous, and u-gone matches none of the users read. Both
    // fields then stay empty and no guess is made.
    world.referenceLabs->clients.append(account(QStringLiteral("lab-2"), QStringLiteral("Lab Two")));
    world.care->cases[QStringLiteral("c-1")].veterinarianId = UserId(QStringLiteral("u-gone"));
    auto several = loaded();
    EXPECT_FALSE(several->state().selectedReferenceLabClient);
    EXPECT_FALSE(several->state().orderedByUser);

    world.referenceLabs->clients.clear();
    EXPECT_FALSE(loaded()->state().selectedReferenceLabClient);
}

TEST_F(ExternalLabOrderTest, ThePracticesTechnicalAccountIsNoCandidateAndNoFailure)
{
    // The technical account must drop out of the candidates without ending the load, unlike an
    // ordinary user who cannot be read, which is a failure.
    world.users->systemUsers = {QStringLiteral("u-system")};
    auto holder = loaded();
    EXPECT_FALSE(holder->state().failure);
    ASSERT_TRUE(holder->state().users);
    QStringList names;
    for (const auto& user : *holder->state().users) {
        names << user->userId().value();
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("u-1"), QStringLiteral("u-2")}));
}

TEST_F(ExternalLabOrderTest, SpeciesAreSortedByNameWithTheProposedSpeciesAndBreedChosen)
{
    auto holder = loaded();
    const ExternalLabProfileEditFormState& s = holder->state();
    ASSERT_TRUE(s.referenceLabSpecies);
    // Unknown identifiers read as their keys, so the order is that of the keys.
    EXPECT_EQ(ids(*s.referenceLabSpecies), (QStringList{QStringLiteral("s-cat"), QStringLiteral("s-dog")}));
    ASSERT_TRUE(s.selectedReferenceLabSpecie);
    EXPECT_EQ(s.selectedReferenceLabSpecie->id.value(), QStringLiteral("s-dog"));
    // The breeds are sorted as well: the fake delivers b-pug first, yet b-boxer leads here.
    EXPECT_EQ(s.selectedReferenceLabSpecie->breeds.first().id.value(), QStringLiteral("b-boxer"));
    ASSERT_TRUE(s.selectedReferenceLabBreed);
    EXPECT_EQ(s.selectedReferenceLabBreed->id.value(), QStringLiteral("b-boxer"));
}

TEST_F(ExternalLabOrderTest, AFailedReadIsShownAndLoadingStillEnds)
{
    // Each row breaks one read and names the error key it produces, so the check shows that this
    // very failure reached the state and not some other one.
    const struct
    {
        const char* name;
        std::function<void(LabWorld&)> breakIt;
        QString key;
    } cases[] = {
        {"accounts", [](LabWorld& w) { w.referenceLabs->readFailure = failure(QStringLiteral("error_Labs")); },
         QStringLiteral("error_Labs")},
        {"species", [](LabWorld& w) { w.externalLabData->readFailure = failure(QStringLiteral("error_Species")); },
         QStringLiteral("error_Species")},
        {"one user", [](LabWorld& w) { w.users->failingUsers = {QStringLiteral("u-1")}; },
         QStringLiteral("error_UserNotFound")},
    };
    for (const auto& c : cases) {
        // A new world removes the failure set by the previous round. The order matters: refill
        // first, then break, because a failure set before the replacement would be lost with the
        // old world.
        world = LabWorld{};
        SetUp();
        c.breakIt(world);
        auto holder = loaded();
        ASSERT_TRUE(holder->state().failure) << c.name;
        EXPECT_EQ(holder->state().failure->errorCode(), c.key) << c.name;
        EXPECT_FALSE(holder->state().isLoading) << c.name;
    }
    // The first failing user ends the reads: u-2 is read once, as the case's veterinarian only.
    EXPECT_EQ(world.users->readsOf(QStringLiteral("u-1")), 1);
    EXPECT_EQ(world.users->readsOf(QStringLiteral("u-2")), 1);
}

TEST_F(ExternalLabOrderTest, ACaseWithoutPatientEndsLoadingWithAFailureAndAShownFailureIsNoChange)
{
    // Blanks the patient and the owner in a copy and puts it back, so the case itself can still be
    // read and only the assignment is absent.
    MedicalCase unassigned = world.care->cases.value(QStringLiteral("c-1"));
    unassigned.patientId = TypedAnimalId();
    unassigned.patientOwnerId = PatientOwnerId();
    world.care->cases[QStringLiteral("c-1")] = unassigned;
    auto holder = loaded();
    EXPECT_FALSE(holder->state().isLoading);
    EXPECT_FALSE(holder->state().patient);
    EXPECT_TRUE(holder->state().failure) << "the dialog must not wait for a form it cannot show";

    world = LabWorld{};
    SetUp();
    world.externalLabData->readFailure = failure(QStringLiteral("error_Species"));
    auto failed = loaded();
    ASSERT_TRUE(failed->state().failure);
    // Dismissing a failure alters the state but is no user input, so it must not make the form
    // look edited.
    QCoro::waitFor(failed->resetFailure());
    EXPECT_FALSE(failed->hasDataChanged());
}

TEST_F(ExternalLabOrderTest, ANewOrderCarriesTheFormAndTheSamplingMomentInUtc)
{
    // The last argument makes the patient a herd animal. The flag has to survive the way through
    // the form into the order that is sent.
    world.care->cases[QStringLiteral("c-1")] = medicalCase(QStringLiteral("c-1"), QStringLiteral("h-1"),
                                                           QStringLiteral("u-2"), QStringLiteral("Herd check"), true);
    auto holder = loaded();
    holder->setSampleExtractionDate(QStringLiteral("31.12.2024"));
    holder->setSampleExtractionTime(QStringLiteral("09:05"));
    // The first species is s-cat, which has no breeds. Loading had chosen b-boxer, so the breed is
    // cleared as well and the order must go out without one.
    holder->setSelectedReferenceLapSpecie(holder->state().referenceLabSpecies->first());
    holder->setSelectedReferenceLabBreed(std::nullopt);
    // The tests are picked in the order tg-2, tg-1, and the order sent must keep that sequence
    // instead of sorting it.
    holder->setSelectedTestGuides({testGuideComboBoxSelectedOption(testGuide(QStringLiteral("tg-2"))),
                                   testGuideComboBoxSelectedOption(testGuide(QStringLiteral("tg-1")))});
    QCoro::waitFor(holder->createOrUpdateLabOrder());

    ASSERT_EQ(world.care->created().size(), 1);
    const MedicalTreatment sent = world.care->created().first();
    ASSERT_TRUE(sent.externalLabOrder());
    const ExternalLabOrder& order = *sent.externalLabOrder();
    EXPECT_EQ(sent.type, MedicalTreatmentType::referenceLab);
    EXPECT_TRUE(sent.patientId.isLivestock()) << "a herd stays a herd";
    EXPECT_EQ(sent.userId.value(), QStringLiteral("u-2"));
    EXPECT_EQ(order.vetId.value(), QStringLiteral("u-2"));
    EXPECT_EQ(order.reason, QStringLiteral("Herd check"));
    // The form holds local time and the order holds UTC. One hour ahead of UTC, 09:05 on
    // 31.12.2024 is sent as 08:05. Computing the expected value from local time keeps the check
    // valid in every time zone.
    EXPECT_EQ(order.sampleExtractionDateUtc.toUtc(),
              DateTime::fromQDateTime(QDateTime(QDate(2024, 12, 31), QTime(9, 5)).toUTC()).toUtc());
    EXPECT_EQ(order.testGuideIds,
              (QList<TestGuideId>{TestGuideId(QStringLiteral("tg-2")), TestGuideId(QStringLiteral("tg-1"))}));
    EXPECT_EQ(order.referenceLabSpeciesId.value(), QStringLiteral("s-cat"));
    EXPECT_FALSE(order.referenceLabBreedId);
    EXPECT_EQ(order.referenceLabId.value(), QStringLiteral("lab-1"));
    EXPECT_EQ(order.orderNotes, QString()) << "untyped notes go as empty text";
    // Unlike the notes, a barcode that was never typed is left out altogether instead of being
    // sent as empty text.
    EXPECT_FALSE(order.prePrintedBarcode);

    EXPECT_TRUE(holder->state().isComplete);
    // The fake numbers new treatments from 0, and the state takes over the id of the saved order.
    EXPECT_EQ(holder->state().treatmentId, MedicalTreatmentId(QStringLiteral("t-new-0")));
}

TEST_F(ExternalLabOrderTest, AFailedCreateKeepsEveryValueAndTheOrderCanBeSentAgain)
{
    auto holder = loaded();
    holder->setNotes(QStringLiteral("Fasting"));
    // Holds the indexes of the create calls that fail: call 0 fails, call 1 goes through. Failed
    // calls are recorded too, hence the count of 2 after the second attempt.
    world.care->failingCreates = {0};
    QCoro::waitFor(holder->createOrUpdateLabOrder());
    EXPECT_FALSE(holder->state().isLoading);
    EXPECT_FALSE(holder->state().isComplete);
    ASSERT_TRUE(holder->state().failure);
    EXPECT_EQ(holder->state().notes, QStringLiteral("Fasting"));
    QCoro::waitFor(holder->resetFailure());
    QCoro::waitFor(holder->createOrUpdateLabOrder());
    EXPECT_EQ(world.care->created().size(), 2);
    EXPECT_TRUE(holder->state().isComplete);

    auto broken = loaded();
    // There is no hour 25 and no minute 99, so the text cannot become a moment. The cubit has to
    // stop before it reaches the repository, which leaves the count at 2.
    broken->setSampleExtractionTime(QStringLiteral("25:99"));
    QCoro::waitFor(broken->createOrUpdateLabOrder());
    EXPECT_EQ(world.care->created().size(), 2) << "a moment that does not read is never sent";
    EXPECT_TRUE(broken->state().failure);
}

TEST_F(ExternalLabOrderTest, AnExistingOrderShowsItsValuesAndAnUpdateSendsOnlyReasonAndUser)
{
    storeOrder(QStringLiteral("t-1"));
    auto holder = loaded(MedicalTreatmentId(QStringLiteral("t-1")));
    const ExternalLabProfileEditFormState& s = holder->state();
    EXPECT_FALSE(s.failure);
    EXPECT_EQ(s.treatmentId, MedicalTreatmentId(QStringLiteral("t-1")));
    EXPECT_EQ(s.reason, QStringLiteral("Stored reason"));
    ASSERT_TRUE(s.orderedByUser);
    // The user stored with the order wins over the veterinarian of the case, who would be u-2.
    EXPECT_EQ(s.orderedByUser->userId().value(), QStringLiteral("u-1"));
    EXPECT_EQ(s.invoiceRecipient, InvoiceRecipientType::owner);
    EXPECT_TRUE(s.isEmergency);
    EXPECT_EQ(s.notes, QStringLiteral("Fasting"));
    EXPECT_EQ(s.prePrintedBarcode, QStringLiteral("1234567890"));
    EXPECT_EQ(s.sampleExtractionDate, QStringLiteral("01.02.2026"));
    EXPECT_EQ(s.sampleExtractionTime, QStringLiteral("08:15"));
    ASSERT_EQ(s.selectedTestGuides.size(), 2);
    EXPECT_EQ(s.selectedTestGuides.first().value.id.value(), QStringLiteral("tg-2"));
    // For an existing order the stored values are the baseline, so a freshly opened one counts as
    // unchanged.
    EXPECT_FALSE(holder->hasDataChanged());

    holder->setReason(QStringLiteral("New reason"));
    QCoro::waitFor(holder->createOrUpdateLabOrder());
    // The presence of a treatment id decides the path: nothing is created, and one update goes out
    // with the id, the reason and the user.
    EXPECT_TRUE(world.care->created().isEmpty());
    ASSERT_EQ(world.care->updates().size(), 1);
    EXPECT_EQ(world.care->updates().first().id, QStringLiteral("t-1"));
    EXPECT_EQ(world.care->updates().first().reason, QStringLiteral("New reason"));
    EXPECT_EQ(world.care->updates().first().user, QStringLiteral("u-1"));
    EXPECT_TRUE(holder->state().isComplete);
}

TEST_F(ExternalLabOrderTest, AnOrderThatCouldNotBeReadIsNeverSentAsANewOne)
{
    world.care->treatmentFailure = failure(QStringLiteral("error_Treatment"));
    auto holder = loaded(MedicalTreatmentId(QStringLiteral("t-1")));
    ASSERT_TRUE(holder->state().failure);
    // After the failed read the state has no treatment id and so looks like that of a new order.
    // The cubit must still know that an existing order was asked for, or saving would create a
    // duplicate.
    EXPECT_FALSE(holder->state().treatmentId);
    QCoro::waitFor(holder->resetFailure());
    QCoro::waitFor(holder->createOrUpdateLabOrder());
    EXPECT_TRUE(world.care->created().isEmpty());
    EXPECT_TRUE(world.care->updates().isEmpty());
    ASSERT_TRUE(holder->state().failure);
    // Refusing to save raises a failure of its own; the earlier error_Treatment was cleared and
    // does not come back.
    EXPECT_EQ(holder->state().failure->message(), QStringLiteral("Unknown failure: null"));
}

// --- the dialogs --------------------------------------------------------------------------------

class ExternalLabDialogTest : public ExternalLabOrderTest, protected LabOrderDialogHost<ExternalLabProfileEditPage>
{
protected:
    // The base fills the world and loads German, so English has to be loaded after it and before
    // any dialog is built.
    void SetUp() override
    {
        ExternalLabOrderTest::SetUp();
        L10n::load(u"en");
        hostDialogs();
    }
    // Closes the dialogs while the fixture still exists, so that no page outlives the world and
    // the host it depends on.
    void TearDown() override { closeDialogs(); }

    // Opens the page as a route in the host, with the same fakes and clock as the cubit tests.
    // Everything is captured by value, so building the page does not depend on local variables of
    // this method.
    void open(std::optional<MedicalTreatmentId> treatment = std::nullopt)
    {
        ExternalLabProfileEditDependencies d;
        d.repositories = dependencies();
        d.testGuides.search = world.search;
        d.testGuides.testGuides = world.testGuides;
        d.now = [] { return kLocalNow; };
        push([=](QWidget* parent) {
            return new ExternalLabProfileEditPage(MedicalCaseId(QStringLiteral("c-1")), treatment, d, parent);
        });
    }
};

TEST_F(ExternalLabDialogTest, WithoutAnActiveAccountNothingCanBeSentAndCancelClosesAtOnce)
{
    const struct
    {
        const char* name;
        QList<ReferenceLabClient> clients;
        const char* alert;
    } cases[] = {
        {"no account", {}, "externalLabNoReferenceLab"},
        {"inactive",
         {account(QStringLiteral("lab-1"), QStringLiteral("Antech"), ReferenceLabAccountStatus::inactive)},
         "externalLabInactiveReferenceLab"},
    };
    for (const auto& c : cases) {
        world.referenceLabs->clients = c.clients;
        // The flag keeps its value from the previous round and would otherwise report this dialog
        // as closed before the click.
        closed = false;
        open();
        ASSERT_TRUE(page && page->view()->dialog()) << c.name;
        EXPECT_TRUE(page->findChild<MovraAlert*>(QString::fromLatin1(c.alert))) << c.name;
        EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("externalLabOrderFields"))) << c.name;
        ASSERT_TRUE(buttons() && buttons()->secondaryButton()) << c.name;
        // Without a usable account the primary button is disabled and a secondary one appears, so
        // cancelling is the way out.
        EXPECT_FALSE(buttons()->primaryButton()->isEnabled()) << c.name;
        // Makes the form count as edited. Closing must still not ask about lost changes, since
        // this order could not have been sent anyway.
        page->cubit()->setNotes(QStringLiteral("changed"));
        QTest::mouseClick(buttons()->secondaryButton(), Qt::LeftButton);
        settle();
        EXPECT_TRUE(closed) << c.name << ": no question asked";
        // An invalid result tells the caller that the dialog was cancelled and nothing was saved.
        EXPECT_FALSE(result.isValid()) << c.name;
    }
}

TEST_F(ExternalLabDialogTest, AnActiveAccountShowsTheOrderFieldsAndTheBarcodeOnlyForItsLab)
{
    open();
    ASSERT_TRUE(page && page->view()->dialog());
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("externalLabOrderFields")));
    EXPECT_FALSE(page->findChild<MovraTextFormField*>(QStringLiteral("externalLabBarcode")));
    EXPECT_TRUE(buttons()->primaryButton()->isEnabled());
    EXPECT_FALSE(buttons()->secondaryButton());

    // Switching to an account with this particular lab id is enough to bring up the barcode field;
    // lab-1 does not show it.
    page->cubit()->setSelectedReferenceLabClient(account(ReferenceLab::prePrintedBarcodeLabId(), QStringLiteral("P")));
    settle();
    EXPECT_TRUE(page->findChild<MovraTextFormField*>(QStringLiteral("externalLabBarcode")));
}

TEST_F(ExternalLabDialogTest, ANewSpeciesStartsTheBreedBoxOverWithItsOwnBreeds)
{
    open();
    ASSERT_TRUE(page && page->view()->dialog());
    // Looks the box up again on each call, because a change of species replaces the widget and a
    // kept pointer would refer to the old one.
    auto breedEnabled = [this] {
        auto* breed = page->findChild<QWidget*>(QStringLiteral("externalLabBreed"));
        return breed && breed->isVisible() && breed->findChild<QLineEdit*>()->isEnabled();
    };
    EXPECT_TRUE(breedEnabled()) << "the proposed dog has breeds";
    // A QPointer turns null when its widget is deleted, which is how the test can tell a new box
    // from a reused one.
    QPointer<QWidget> before = page->findChild<QWidget*>(QStringLiteral("externalLabBreed"));

    const ReferenceLabSpecies cat = page->cubit()->state().referenceLabSpecies->first();
    page->cubit()->setSelectedReferenceLapSpecie(cat);
    page->cubit()->setSelectedReferenceLabBreed(std::nullopt);
    settle();
    // Widgets released with deleteLater may survive plain event processing outside a running event
    // loop. Sending the deferred deletions explicitly makes sure the old box is gone before it is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(before) << "the breed box was built anew";
    EXPECT_FALSE(page->cubit()->state().selectedReferenceLabBreed);
    EXPECT_FALSE(breedEnabled()) << "a species without breeds leaves the breed box disabled";
}

TEST_F(ExternalLabDialogTest, AnEditedOrderOnlyLetsTheDescriptionChange)
{
    storeOrder(QStringLiteral("t-1"));
    open(MedicalTreatmentId(QStringLiteral("t-1")));
    ASSERT_TRUE(page && page->view()->dialog());
    auto* reason = page->findChild<MovraTextFormField*>(QStringLiteral("externalLabReason"));
    auto* notes = page->findChild<MovraTextFormField*>(QStringLiteral("externalLabNotes"));
    ASSERT_TRUE(reason && notes);
    EXPECT_TRUE(reason->textField()->lineEdit()->isEnabled());
    // The notes are a multi-line field, so the editor to check is a QPlainTextEdit and not a line
    // edit like that of the reason.
    ASSERT_TRUE(notes->findChild<QPlainTextEdit*>());
    EXPECT_FALSE(notes->findChild<QPlainTextEdit*>()->isEnabled());
    auto* species = page->findChild<QWidget*>(QStringLiteral("externalLabSpecies"));
    ASSERT_TRUE(species);
    EXPECT_FALSE(species->findChild<QLineEdit*>()->isEnabled());
    // Saving stays possible, since a changed reason can still be sent as an update.
    EXPECT_TRUE(buttons()->primaryButton()->isEnabled());
}

TEST_F(ExternalLabDialogTest, ASavedOrderClosesWithWhetherNextStepsFollow)
{
    // Next steps follow only when the order is new and has tests. The second row lacks the tests,
    // the third is an edit.
    const struct
    {
        bool withTests;
        bool edit;
        bool showNextSteps;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    storeOrder(QStringLiteral("t-1"));
    for (const auto& c : cases) {
        closed = false;
        open(c.edit ? std::optional<MedicalTreatmentId>(MedicalTreatmentId(QStringLiteral("t-1"))) : std::nullopt);
        ASSERT_TRUE(page);
        // An edit needs no selection here: the stored order already brings tg-2 and tg-1 along.
        if (!c.withTests) {
            page->cubit()->setSelectedTestGuides({});
        } else if (!c.edit) {
            page->cubit()->setSelectedTestGuides({testGuideComboBoxSelectedOption(testGuide(QStringLiteral("tg-1")))});
        }
        settle();
        QCoro::waitFor(page->cubit()->createOrUpdateLabOrder());
        settle();
        ASSERT_TRUE(closed);
        ASSERT_TRUE(result.canConvert<ExternalLabProfileEditDialogResult>());
        const auto value = result.value<ExternalLabProfileEditDialogResult>();
        EXPECT_EQ(value.showNextSteps, c.showNextSteps);
        EXPECT_EQ(value.hasSelectedTestGuides, c.withTests);
        // The world is kept across the rounds, so the ids count on: the first round saves t-new-0,
        // the second t-new-1 (2 creates minus 1), and the edit keeps t-1.
        const QString expectedId = c.edit ? QStringLiteral("t-1")
                                          : QStringLiteral("t-new-%1").arg(world.care->created().size() - 1);
        EXPECT_EQ(value.treatmentId, MedicalTreatmentId(expectedId));
    }
}

TEST_F(ExternalLabDialogTest, NextStepsFollowANewOrderWithTestsOnlyWhileTheCallerExists)
{
    const struct
    {
        bool showNextSteps;
        bool callerAlive;
        bool expectNextSteps;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const auto& c : cases) {
        QStringList pushed;
        auto caller = std::make_unique<QObject>();
        ExternalLabProfileEditDialogResult answer{true, MedicalTreatmentId(QStringLiteral("t-9")), c.showNextSteps};
        // Serves only as a flag inside the timer. It is null when the caller is to survive, and it
        // is never dereferenced.
        QObject* callerToDrop = c.callerAlive ? nullptr : caller.get();
        // Stands in for the router: it records the route name with its first query value, such as
        // createExternalLabProfile?c-1, and pushes an empty widget as the dialog.
        auto presenter = [&](const QString& name, const ExternalLabProfileEditDialog::Query& query) -> DialogRoute* {
            pushed << name + QLatin1Char('?') + query.first().second;
            DialogRoute* pushedRoute =
                DialogNavigator::of(&root)->push([](QWidget* parent) -> QWidget* { return new QWidget(parent); });
            // The pop is delayed to the next pass of the event loop, so the route is returned and
            // can be waited for before it closes. The caller is destroyed before the pop, just as
            // if its screen had gone while the dialog was open. The same timer also closes the
            // next steps route.
            QTimer::singleShot(0, pushedRoute, [pushedRoute, answer, &caller, callerToDrop] {
                if (callerToDrop) {
                    caller.reset();
                }
                pushedRoute->pop(QVariant::fromValue(answer));
            });
            return pushedRoute;
        };
        // The QPointer becomes null once the caller is destroyed, which lets the code after the
        // dialog notice it.
        const auto returned = QCoro::waitFor(ExternalLabProfileEditDialog::push(
            presenter, QPointer<QObject>(caller.get()), MedicalCaseId(QStringLiteral("c-1"))));
        ASSERT_TRUE(returned);
        // The answer comes back even if the caller is gone; only the follow-up dialog is dropped.
        EXPECT_EQ(*returned, answer);
        QStringList expected{QStringLiteral("createExternalLabProfile?c-1")};
        if (c.expectNextSteps) {
            expected << QStringLiteral("externalLabNextSteps?t-9");
        }
        EXPECT_EQ(pushed, expected);
    }
}

TEST_F(ExternalLabDialogTest, TheRoutersPusherOpensNextStepsTheSameWay)
{
    for (const bool showNextSteps : {true, false}) {
        QStringList pushed;
        QObject caller;
        const ExternalLabProfileEditDialogResult answer{true, MedicalTreatmentId(QStringLiteral("t-9")), showNextSteps};
        // A coroutine lambda keeps its captures in the lambda object, not in the coroutine frame.
        // The pusher therefore has to stay alive until the task ends, which holds because waitFor
        // blocks inside this round.
        auto pusher = [&](const QString& name,
                          const ExternalLabProfileEditDialog::Query& query) -> QCoro::Task<QVariant> {
            pushed << name + QLatin1Char('?') + query.first().second;
            // Only the first dialog answers with a result. The next steps dialog returns an empty
            // value, and the final answer must still be that of the first.
            co_return name == QStringLiteral("createExternalLabProfile") ? QVariant::fromValue(answer) : QVariant();
        };
        const auto returned = QCoro::waitFor(ExternalLabProfileEditDialog::open(pusher, QPointer<QObject>(&caller),
                                                                                MedicalCaseId(QStringLiteral("c-1"))));
        EXPECT_EQ(returned, answer);
        EXPECT_EQ(pushed.size(), showNextSteps ? 2 : 1);
        EXPECT_EQ(pushed.last(), showNextSteps ? QStringLiteral("externalLabNextSteps?t-9")
                                               : QStringLiteral("createExternalLabProfile?c-1"));
    }
}

TEST(ExternalLabNextStepsContent, ATallDialogKeepsTheHeadingRightAboveTheSteps)
{
    L10n::load(u"en");
    ExternalLabNextSteps steps;
    steps.resize(800, 600);
    steps.show();
    QApplication::processEvents();
    // Restricted to direct children so that texts inside the list of steps are not mistaken for
    // the heading, which is the first one.
    const QList<MovraText*> texts = steps.findChildren<MovraText*>(Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(texts.isEmpty());
    const QWidget* heading = texts.first();
    const auto* list = steps.findChild<MovraEnumeration*>();
    // Measured from the lower edge of the heading: one at y 0 with a height of 24 would put the
    // list at y 32. Extra height must not be spread between the two.
    ASSERT_NE(list, nullptr);
    // 8 between the heading and the list, however tall the content box is.
    EXPECT_EQ(list->y() - (heading->y() + heading->height()), 8);
}

TEST_F(ExternalLabDialogTest, PrintAsksForTheDocumentInTheOpeningLanguageAndClosesAlsoAfterAFailure)
{
    world.pdfs->onCreateLabOrderPDF.fails(failure(QStringLiteral("error_Pdf")));
    QPointer<ExternalLabNextStepsPage> nextSteps;
    auto documents = std::make_shared<ExternalLabPdfUseCase>(world.pdfs, std::make_shared<PdfDocumentStore>());
    QPointer<DialogRoute> printRoute = DialogNavigator::of(&root)->push([&](QWidget* parent) -> QWidget* {
        // The language is fixed when the page is built and does not follow the global one later.
        nextSteps = new ExternalLabNextStepsPage(MedicalTreatmentId(QStringLiteral("t-9")), documents,
                                                 QStringLiteral("de"), parent);
        return nextSteps;
    });
    settle();
    ASSERT_TRUE(nextSteps && nextSteps->view()->dialog());
    // Switches the language between opening and printing. The request below must still carry de,
    // or the slip would come in another language than the dialog was opened in.
    L10n::load(u"fr");
    QTest::mouseClick(nextSteps->view()->dialog()->buttonBar()->primaryButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(world.pdfs->onCreateLabOrderPDF.calls(),
              (std::vector<std::tuple<QString, MedicalTreatmentId>>{
                  {QStringLiteral("de"), MedicalTreatmentId(QStringLiteral("t-9"))}}));
    EXPECT_EQ(presenter->shown, QStringList{QStringLiteral("error_Pdf")});
    // Closed means either that the route is already deleted and the pointer is null, or that it
    // still exists but is no longer active.
    EXPECT_FALSE(printRoute && printRoute->isActive());
}

// Takes the place of the system's PDF viewer: it notes each path it is asked to open and reports
// success or failure as the test demands.
class RecordingOpener final : public DocumentOpener
{
public:
    bool open(const QString& filePath) override
    {
        opened.append(filePath);
        return answer;
    }
    QStringList opened;
    // False plays a computer on which no application can open the file.
    bool answer = true;
};

// No application opens PDF files on this computer: "Print" says so and where the slip was saved,
// under its own name (the backend's name already ends in ".pdf").
TEST_F(ExternalLabDialogTest, WithoutAPdfViewerPrintSaysWhereTheSlipWasSaved)
{
    // The folder and its contents are deleted when this object goes out of scope, so it has to
    // outlive the checks on the saved file.
    QTemporaryDir applicationFolder;
    ASSERT_TRUE(applicationFolder.isValid());
    auto opener = std::make_shared<RecordingOpener>();
    opener->answer = false;
    auto store = std::make_shared<PdfDocumentStore>(applicationFolder.path(), opener);
    auto documents = std::make_shared<ExternalLabPdfUseCase>(world.pdfs, store);
    // The name already carries its extension, so the saved file must not end in .pdf twice.
    world.pdfs->onCreateLabOrderPDF.returns(
        ExternalLabPDF{QStringLiteral("lab-order-t9.pdf"), QByteArray("%PDF-1.4 slip")});
    QPointer<ExternalLabNextStepsPage> nextSteps;
    DialogNavigator::of(&root)->push([&](QWidget* parent) -> QWidget* {
        nextSteps = new ExternalLabNextStepsPage(MedicalTreatmentId(QStringLiteral("t-9")), documents,
                                                 QStringLiteral("de"), parent);
        return nextSteps;
    });
    settle();
    ASSERT_TRUE(nextSteps && nextSteps->view()->dialog());
    QTest::mouseClick(nextSteps->view()->dialog()->buttonBar()->primaryButton(), Qt::LeftButton);
    // Creating, saving and opening run asynchronously after the click, so the test waits for the
    // failure to reach the presenter.
    QTRY_COMPARE(presenter->failures.size(), 1);

    ASSERT_EQ(opener->opened.size(), 1);
    // The opener was given the path before it refused, which makes it the place where the slip has
    // to be found.
    const QString saved = opener->opened.first();
    EXPECT_EQ(QFileInfo(saved).fileName(), QStringLiteral("lab-order-t9.pdf"));
    EXPECT_TRUE(QFileInfo::exists(saved));
    const ErrorBoxTexts box = errorBoxTexts(*presenter->failures.first());
    EXPECT_EQ(box.title, L10n::current().pdf_document_no_viewer_title());
    // The path is shown with the separators of the platform, so on Windows the user reads
    // backslashes.
    EXPECT_EQ(box.description, L10n::current().pdf_document_no_viewer_description(QDir::toNativeSeparators(saved)));
    EXPECT_NE(box.description, L10n::current().error_common_error_description());
}

TEST_F(ExternalLabDialogTest, APrintedLabSlipStaysReadableAfterTheNextStepsDialogHasClosed)
{
    // The application's one document store, as the root provides it.
    QTemporaryDir applicationFolder;
    ASSERT_TRUE(applicationFolder.isValid());
    auto opener = std::make_shared<RecordingOpener>();
    // Both services must be provided before the page is pushed: the page below gets no use case of
    // its own and has to find them through the scope.
    ProviderScope::of(&root)->provide<PdfDocumentStore>(
        std::make_shared<PdfDocumentStore>(applicationFolder.path(), opener));
    ProviderScope::of(&root)->provide<ExternalLabPdfRepository>(world.pdfs);
    world.pdfs->onCreateLabOrderPDF.returns(ExternalLabPDF{QStringLiteral("Lab slip t-9"), QByteArray("%PDF-slip")});
    QPointer<ExternalLabNextStepsPage> nextSteps;
    QPointer<DialogRoute> printRoute = DialogNavigator::of(&root)->push([&](QWidget* parent) -> QWidget* {
        // The null use case makes the page fall back on the provided store, which belongs to the
        // root and not to the dialog.
        nextSteps = new ExternalLabNextStepsPage(MedicalTreatmentId(QStringLiteral("t-9")), nullptr,
                                                 QStringLiteral("de"), parent);
        return nextSteps;
    });
    settle();
    ASSERT_TRUE(nextSteps && nextSteps->view()->dialog());
    QTest::mouseClick(nextSteps->view()->dialog()->buttonBar()->primaryButton(), Qt::LeftButton);
    QTRY_COMPARE(opener->opened.size(), 1);
    EXPECT_FALSE(printRoute && printRoute->isActive());
    // Waits until the page is really deleted, not just closed. Checking the file earlier would not
    // show that it survives the dialog's own objects.
    QTRY_VERIFY(nextSteps.isNull());

    // The viewer opens the file after the dialog has gone: it is still there, whole.
    const QString path = opener->opened.first();
    // The added slash makes sure the file lies inside the folder; a neighbour whose name merely
    // starts the same way would not match.
    EXPECT_TRUE(path.startsWith(applicationFolder.path() + QLatin1Char('/')));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(file.readAll(), QByteArray("%PDF-slip"));
}

} // namespace
} // namespace movra
