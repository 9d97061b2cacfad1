/*
 * Drives the dispatch cubit against the fakes without any widgets, from loading and attachment
 * naming through sending and retrying to row edits. Each test builds a `Fixture`, which scripts
 * the fakes before it constructs the cubit, then calls `init()` and blocks on each task, so the
 * assertions see a settled state. A scripted answer can be replaced until the read that should see
 * it. Outcomes are judged by the cubit's state, the rows' delivery marks and the calls the e-mail
 * fake has recorded.
 */
#include "core/components/features/lab_result_email_dispatch/lab_result_email_dispatch_cubit.h"
#include "fake_dispatch_repositories.h"
#include "kivo_localization/l10n.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace testing_dispatch;

// The id is derived from the address, so two different addresses are also two different entries by
// id.
EMail stored(const QString& address)
{
    EMail mail = EMail::empty();
    mail.id = QStringLiteral("e-") + address;
    mail.address = address;
    return mail;
}

// The owner's id and name are fixed, so two owners built here differ in their addresses alone, as
// when the same customer is read again after an edit.
PatientOwnerPtr owner(QList<EMail> mails)
{
    PatientOwnerBuildArguments a;
    a.id = PatientOwnerId(QStringLiteral("o-1"));
    a.firstName = QStringLiteral("Jana");
    a.lastName = QStringLiteral("Novak");
    a.emailAddresses = std::move(mails);
    return PatientOwner::build(a);
}

// Without `resultAt` the treatment has no `labOrderResult`, the case in which the attachment's
// date has to come from the injected clock.
MedicalTreatment internalTreatment(QString orderNumber, std::optional<DateTime> resultAt)
{
    MedicalTreatment t;
    t.id = MedicalTreatmentId(QStringLiteral("mt-1"));
    LabOrder order;
    order.orderNumber = std::move(orderNumber);
    t.variant = MedicalTreatmentInternal{order};
    if (resultAt) {
        LabOrderResult result;
        result.dateTimeUtc = *resultAt;
        t.labOrderResult = result;
    }
    return t;
}

// The fakes are shared with the cubit, so a test can still change their answers after the cubit
// has been built.
struct Fixture
{
    std::shared_ptr<FakeUsers> users = std::make_shared<FakeUsers>();
    std::shared_ptr<FakeOwners> owners = std::make_shared<FakeOwners>();
    std::shared_ptr<FakePatients> patients = std::make_shared<FakePatients>();
    std::shared_ptr<FakeMedicalCare> care = std::make_shared<FakeMedicalCare>();
    std::shared_ptr<FakeEmail> email = std::make_shared<FakeEmail>();
    std::unique_ptr<LabResultEmailDispatchDialogCubit> cubit;

    Fixture()
    {
        L10n::load(u"en");
        owners->onRead.returns(owner({stored(QStringLiteral("jana@example.com"))}));
        PatientBuildArguments p;
        p.name = QStringLiteral("Bello");
        patients->onRead.returns(Patient::build(p));
        // Half an hour before midnight UTC: in a zone one hour ahead this is already 5 March, so a
        // file name built from local time would show the wrong day there.
        care->onReadMedicalTreatment.returns(
            internalTreatment(QStringLiteral("A-77"), DateTime::utc(2026, 3, 4, 23, 30)));
        // As real reference data has it: the reference is a UUID, the code is what requests carry.
        SystemLanguage german{SystemLanguageReference(QStringLiteral("5f0c1a52-43d4-4bbd-9d0b-0d4f2a6b7c11")),
                              QStringLiteral("german"), QStringLiteral("de")};
        // The dependencies are filled by position. The fixed clock makes the fallback date in the
        // attachment name predictable: 2026-05-06.
        cubit = std::make_unique<LabResultEmailDispatchDialogCubit>(
            LabResultEmailDispatchDependencies{users, owners, care, email, patients,
                                               [] { return DateTime::utc(2026, 5, 6, 7); }},
            MedicalTreatmentId(QStringLiteral("mt-1")), german);
    }

    void init()
    {
        // Blocks until the coroutine has finished, running the event loop meanwhile, so the rows
        // exist when this returns. The `false` marks a single animal, not a herd.
        QCoro::waitFor(cubit->init(TypedAnimalId(QStringLiteral("p-1"), false), PatientOwnerId(QStringLiteral("o-1"))));
    }

    // Fills the rows with typed addresses.
    void recipients(const QStringList& addresses)
    {
        // Rows are only added: with the one row left by `init()`, three addresses add two more,
        // while a shorter list would leave the surplus rows as they are.
        while (cubit->state().eMailInputStates.size() < addresses.size()) {
            cubit->addEMailField();
        }
        for (int i = 0; i < addresses.size(); ++i) {
            // The row is edited as a copy and handed back, so the change goes through the cubit's
            // own update, the step that also resets the delivery mark of a changed address.
            EMailInputState row = cubit->state().eMailInputStates[i];
            row.emailInputType = EmailInputType::anotherRecipient;
            row.email.address = addresses[i];
            cubit->updateEmailField(row, i);
        }
    }

    // Marks in row order, so a test can compare the whole list in one assertion.
    QList<RecipientDelivery> deliveries() const
    {
        QList<RecipientDelivery> out;
        for (const auto& row : cubit->state().eMailInputStates) {
            out << row.delivery;
        }
        return out;
    }
};

// The expected name joins patient, owner, date and order number with underscores, and the owner's
// first and last name with a hyphen.
TEST(LabResultEmailDispatchTest, InitLoadsSelectsTheCurrentUserAndNamesTheAttachment)
{
    Fixture f;
    f.init();
    const auto& s = f.cubit->state();
    EXPECT_FALSE(s.isLoading);
    EXPECT_FALSE(s.failure);
    ASSERT_EQ(s.users.size(), 2);
    // An `ASSERT`, because the next line dereferences the pointer and an `EXPECT` would carry on
    // into a null one.
    ASSERT_TRUE(s.selectedUser);
    EXPECT_EQ(s.selectedUser->userId().value(), QStringLiteral("u-2"));
    // The result's UTC day, not the local one.
    EXPECT_EQ(s.fileName, QStringLiteral("Bello_Jana-Novak_2026-03-04_A-77.pdf"));
    // One row for the customer's address, nothing chosen yet.
    ASSERT_EQ(s.eMailInputStates.size(), 1);
    EXPECT_EQ(s.eMailInputStates[0].emailInputType, EmailInputType::patientOwner);
    EXPECT_TRUE(s.eMailInputStates[0].email.address.isEmpty());
}

// Three fallbacks at once: no result takes the clock's day, an empty order number keeps its
// underscore so that the name ends in `_.pdf`, and a current user outside the team gives way to
// the first member, `u-1`.
TEST(LabResultEmailDispatchTest, AttachmentNameWithoutResultOrOrderNumberAndUnknownCurrentUser)
{
    Fixture f;
    // Must precede `init()`, which is when the treatment is read.
    f.care->onReadMedicalTreatment.returns(internalTreatment(QString(), std::nullopt));
    f.users->currentId = QStringLiteral("u-9");
    f.init();
    EXPECT_EQ(f.cubit->state().fileName, QStringLiteral("Bello_Jana-Novak_2026-05-06_.pdf"));
    EXPECT_EQ(f.cubit->state().selectedUser->userId().value(), QStringLiteral("u-1"));
}

// One failing read is enough to stop the load: no rows are created, and `isLoading` has to be
// cleared on this path as well.
TEST(LabResultEmailDispatchTest, FailedReadStopsLoading)
{
    Fixture f;
    f.users->allUsersFailure = makeFailure<UnknownFailure>(500, QStringLiteral("users down"));
    f.init();
    ASSERT_TRUE(f.cubit->state().failure);
    EXPECT_EQ(f.cubit->state().failure->message(), QStringLiteral("users down"));
    EXPECT_FALSE(f.cubit->state().isLoading);
    EXPECT_TRUE(f.cubit->state().eMailInputStates.isEmpty());
}

TEST(LabResultEmailDispatchTest, OneCallPerRecipientInOrderWithTheSameNoteAndContact)
{
    Fixture f;
    f.init();
    f.cubit->updateAdditionalNotes(QStringLiteral("See you Friday"));
    f.recipients({QStringLiteral("a@example.com"), QStringLiteral("b@example.com")});
    EXPECT_TRUE(QCoro::waitFor(f.cubit->sendEmail()));
    ASSERT_EQ(f.email->calls().size(), 2);
    EXPECT_EQ(f.email->calls()[0].address, QStringLiteral("a@example.com"));
    EXPECT_EQ(f.email->calls()[1].address, QStringLiteral("b@example.com"));
    for (const auto& call : f.email->calls()) {
        EXPECT_EQ(call.notes, QStringLiteral("See you Friday"));
        EXPECT_EQ(call.vet, QStringLiteral("u-2"));
        EXPECT_EQ(call.language, QStringLiteral("de"));
        EXPECT_EQ(call.treatment, QStringLiteral("mt-1"));
        // Compared with the state, not a literal: the point is that the name shown is the name
        // sent. Its format is checked by the init test.
        EXPECT_EQ(call.fileName, f.cubit->state().fileName);
    }
    EXPECT_EQ(f.deliveries(), (QList<RecipientDelivery>{RecipientDelivery::sent, RecipientDelivery::sent}));
    EXPECT_FALSE(f.cubit->state().failure);
}

// The call log is cumulative: three calls in the first round, a fourth for the retry of the
// refused address, a fifth for the changed one.
TEST(LabResultEmailDispatchTest, PartialFailureMarksTheRowAndARetrySendsOnlyWhatFailed)
{
    Fixture f;
    f.init();
    f.recipients(
        {QStringLiteral("bad@example.com"), QStringLiteral("good@example.com"), QStringLiteral("also@example.com")});
    // The refused address comes first on purpose, so the test shows that a failure does not stop
    // the later sends and that their success does not hide it.
    f.email->rejected = {QStringLiteral("bad@example.com")};
    // Not everything went out: the dialog stays open.
    EXPECT_FALSE(QCoro::waitFor(f.cubit->sendEmail()));
    ASSERT_EQ(f.email->calls().size(), 3);
    EXPECT_EQ(f.deliveries(),
              (QList<RecipientDelivery>{RecipientDelivery::failed, RecipientDelivery::sent, RecipientDelivery::sent}));
    // The first failure is still the one reported after the later recipients.
    ASSERT_TRUE(f.cubit->state().failure);
    EXPECT_EQ(f.cubit->state().failure->message(), QStringLiteral("rejected bad@example.com"));
    EXPECT_FALSE(f.cubit->state().isLoading);

    // Resetting the failure must leave the rows' `sent` marks alone, or the retry would mail the
    // two good addresses again.
    QCoro::waitFor(f.cubit->resetFailure());
    f.email->rejected.clear();
    EXPECT_TRUE(QCoro::waitFor(f.cubit->sendEmail()));
    ASSERT_EQ(f.email->calls().size(), 4);
    EXPECT_EQ(f.email->calls()[3].address, QStringLiteral("bad@example.com"));
    EXPECT_FALSE(f.cubit->state().failure);

    // A sent row whose address is changed is a new recipient.
    EMailInputState row = f.cubit->state().eMailInputStates[1];
    row.email.address = QStringLiteral("new@example.com");
    f.cubit->updateEmailField(row, 1);
    // Back to `pending` is what brings the row into the next send. Rows 0 and 2 keep `sent` and
    // are skipped, hence just one more call.
    EXPECT_EQ(f.cubit->state().eMailInputStates[1].delivery, RecipientDelivery::pending);
    EXPECT_TRUE(QCoro::waitFor(f.cubit->sendEmail()));
    ASSERT_EQ(f.email->calls().size(), 5);
    EXPECT_EQ(f.email->calls()[4].address, QStringLiteral("new@example.com"));
}

// Recipients are checked before anything goes out: in the first case the valid address gets no
// call and stays `pending` because the row after it is blank.
TEST(LabResultEmailDispatchTest, RefusesEmptyOrInvalidRecipientsAndMissingContactWithoutSending)
{
    struct Case
    {
        const char* name;
        QStringList addresses;
        bool dropContact;
        // The marks after the refused send, one for each row in order.
        QList<RecipientDelivery> expected;
    } cases[] = {
        {"empty row",
         {QStringLiteral("a@example.com"), QStringLiteral("  ")},
         false,
         {RecipientDelivery::pending, RecipientDelivery::invalid}},
        {"malformed row", {QStringLiteral("not-an-address")}, false, {RecipientDelivery::invalid}},
        {"no contact person", {QStringLiteral("a@example.com")}, true, {RecipientDelivery::pending}},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so calls and marks cannot carry over from the one before.
        Fixture f;
        f.init();
        f.recipients(c.addresses);
        if (c.dropContact) {
            // A null user means no contact person. The send is refused, but the rows stay
            // `pending` because their addresses are not at fault.
            f.cubit->updateSelectedUser(nullptr);
        }
        EXPECT_FALSE(QCoro::waitFor(f.cubit->sendEmail())) << c.name;
        EXPECT_TRUE(f.email->calls().isEmpty()) << c.name;
        EXPECT_TRUE(f.cubit->state().failure) << c.name;
        EXPECT_EQ(f.deliveries(), c.expected) << c.name;
    }
    // Deleting the only row leaves nobody to send to. That has to count as a refusal, not as a
    // success with zero sends.
    Fixture none;
    none.init();
    none.cubit->deleteEMailField(0);
    EXPECT_FALSE(QCoro::waitFor(none.cubit->sendEmail()));
    EXPECT_TRUE(none.email->calls().isEmpty());
}

TEST(LabResultEmailDispatchTest, RowsAddRemoveAndSwitchKind)
{
    Fixture f;
    f.init();
    f.recipients({QStringLiteral("a@example.com"), QStringLiteral("b@example.com"), QStringLiteral("c@example.com")});
    // Later rows move up: of a, b and c, deleting index 1 leaves c at index 1, so an index kept
    // from before the deletion is stale.
    f.cubit->deleteEMailField(1);
    ASSERT_EQ(f.cubit->state().eMailInputStates.size(), 2);
    EXPECT_EQ(f.cubit->state().eMailInputStates[0].email.address, QStringLiteral("a@example.com"));
    EXPECT_EQ(f.cubit->state().eMailInputStates[1].email.address, QStringLiteral("c@example.com"));
    f.cubit->deleteEMailField(7); // out of range: nothing

    // A row's own cubit, started from the state of row 0, which is already of kind
    // `anotherRecipient`. Choosing the same kind keeps the address, while switching to
    // `patientOwner` clears it, as a typed address is not a choice among the customer's.
    EMailInputCubit row(f.cubit->state().eMailInputStates[0]);
    row.updateEmailInputType(EmailInputType::anotherRecipient);
    EXPECT_EQ(row.state().email.address, QStringLiteral("a@example.com"));
    row.updateEmailInputType(EmailInputType::patientOwner);
    EXPECT_TRUE(row.state().email.address.isEmpty());
    row.updateEmail(std::nullopt);
    EXPECT_TRUE(row.state().email.address.isEmpty());
}

TEST(LabResultEmailDispatchTest, AddressAddedInTheCustomerDialogIsChosenInThatRow)
{
    Fixture f;
    f.init();
    f.cubit->addEMailField(EmailInputType::patientOwner);
    // Replaced after `init()`, so the refresh reads one address more than the cubit has loaded.
    // That difference is how the new address shows, and it goes to row 1, the index passed to the
    // refresh, while row 0 stays empty.
    f.owners->onRead.returns(
        owner({stored(QStringLiteral("jana@example.com")), stored(QStringLiteral("new@example.com"))}));
    QCoro::waitFor(f.cubit->refreshPatientOwner(1));
    const auto& s = f.cubit->state();
    EXPECT_EQ(s.eMailInputStates[1].email.address, QStringLiteral("new@example.com"));
    EXPECT_EQ(s.eMailInputStates[1].emailInputType, EmailInputType::patientOwner);
    EXPECT_TRUE(s.eMailInputStates[0].email.address.isEmpty());
    ASSERT_TRUE(s.lastChangedMail.has_value());
    EXPECT_EQ(s.lastChangedIndex, 1);
    EXPECT_EQ(s.patientOwner->emailAddresses().size(), 2);
    EXPECT_FALSE(s.isLoading);
}

} // namespace
} // namespace movra
