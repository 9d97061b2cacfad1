/*
 * Exercises the dispatch page as real widgets, from row layout and refusal marks to the
 * confirmation after a send, and checks the route arguments its dialog is opened with.
 * `ViewFixture` shows a page over the fakes; loading and layout finish on the event loop, so tests
 * poll with the `QTRY_` macros before they touch the form. Edits travel both ways: changes to the
 * page's cubit reach the row widgets, and changes to a row's cubit reach the page's cubit and the
 * send. Most widgets are found by object name, so renaming one breaks the lookups here.
 */
#include "core/components/features/lab_result_email_dispatch/lab_result_email_dispatch_cubit.h"
#include "core/components/features/lab_result_email_dispatch/lab_result_email_dispatch_dialog.h"
#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/design/buttons/movra_button.h"
#include "fake_dispatch_repositories.h"
#include "kivo_localization/l10n.h"
#include "testing/fakes/test_change_stream.h"

#include <QLayout>
#include <QPointer>
#include <QTest>

#include "tests/support/qt_wait.h"

#include <gtest/gtest.h>

#include "core/design/alerts/movra_snackbar.h"
#include "core/design/text_fields/movra_text_form_field.h"

namespace movra {
namespace {

using namespace testing_dispatch;

// The declaration order matters: members are destroyed in reverse, so `page` goes before
// `changes`, to which its dependencies hold a plain pointer.
struct ViewFixture
{
    std::shared_ptr<FakeUsers> users = std::make_shared<FakeUsers>();
    std::shared_ptr<FakeOwners> owners = std::make_shared<FakeOwners>();
    std::shared_ptr<FakePatients> patients = std::make_shared<FakePatients>();
    std::shared_ptr<FakeMedicalCare> care = std::make_shared<FakeMedicalCare>();
    std::shared_ptr<FakeEmail> email = std::make_shared<FakeEmail>();
    testing::TestChangeStream changes;
    std::unique_ptr<LabResultEmailDispatchPage> page;

    ViewFixture()
    {
        L10n::load(u"en");
        PatientOwnerBuildArguments o;
        o.id = PatientOwnerId(QStringLiteral("o-1"));
        o.firstName = QStringLiteral("Jana");
        o.lastName = QStringLiteral("Novak");
        // This customer has no e-mail address, so the first row has nothing to offer until a test
        // scripts another customer.
        owners->onRead.returns(PatientOwner::build(o));
        PatientBuildArguments p;
        p.name = QStringLiteral("Bello");
        patients->onRead.returns(Patient::build(p));
        MedicalTreatment treatment;
        treatment.id = MedicalTreatmentId(QStringLiteral("mt-1"));
        care->onReadMedicalTreatment.returns(treatment);
        // Filled by position. The clock is left empty, as no test here checks the attachment's
        // date, and `&changes` lets a test announce changes to the page.
        auto deps = std::make_shared<LabResultEmailDispatchDependencies>(
            LabResultEmailDispatchDependencies{users, owners, care, email, patients, {}, &changes});
        page = std::make_unique<LabResultEmailDispatchPage>(
            MedicalTreatmentId(QStringLiteral("mt-1")), PatientOwnerId(QStringLiteral("o-1")),
            TypedAnimalId(QStringLiteral("p-1"), false), false, SystemLanguage{}, deps, OpenCustomerDialog());
        // Wide enough for a recipient's kind and address to share a line. The page must be shown
        // because tests check visibility and geometry.
        page->resize(1000, 800);
        page->show();
    }

    // Searches the whole widget tree under the page, so the count covers all rows together.
    QList<QWidget*> named(const QString& name) const { return page->findChildren<QWidget*>(name); }
};

// The view offers no delete button for a sole recipient. Adding a second row gives both rows one,
// so the count goes from 0 to 2, not to 1.
TEST(LabResultEmailDispatchViewTest, OneUndeletableRowThenRowsWithDelete)
{
    ViewFixture f;
    QTRY_VERIFY(f.page->view()->form() != nullptr);
    QTRY_COMPARE(f.named(QStringLiteral("emailInputView")).size(), 1);
    EXPECT_TRUE(f.named(QStringLiteral("recipientDelete")).isEmpty());
    EXPECT_EQ(f.page->findChild<QWidget*>(QStringLiteral("attachmentFileName")) != nullptr, true);

    auto* add = f.page->findChild<MovraButton*>(QStringLiteral("recipientAdd"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    QTRY_COMPARE(f.page->cubit()->state().eMailInputStates.size(), 2);
    QTRY_COMPARE(f.named(QStringLiteral("recipientDelete")).size(), 2);

    // An invalid form sends nothing.
    f.page->view()->send();
    // That nothing happens cannot be polled for, so a short fixed wait gives a wrongly started
    // send the chance to show up.
    QTest::qWait(20);
    EXPECT_TRUE(f.email->calls().isEmpty());
}

// A recipient's kind and address share a line on a wide window; on a small one the kind stands
// above the address, each as wide as the row, so neither is cut to a few letters.
TEST(LabResultEmailDispatchViewTest, ARecipientRowStacksItsKindAboveItsAddressOnASmallDisplay)
{
    ViewFixture f;
    QTRY_COMPARE(f.named(QStringLiteral("emailInputView")).size(), 1);
    QWidget* row = f.named(QStringLiteral("emailInputView")).constFirst();
    auto* kind = row->findChild<QWidget*>(QStringLiteral("recipientKind"));
    ASSERT_NE(kind, nullptr);
    // Mapped into the row's coordinates, since the widget may sit in a nested container, and
    // computed anew on each call, so polling sees the layout after the resize.
    const auto kindRect = [&] { return QRect(kind->mapTo(row, QPoint(0, 0)), kind->size()); };
    QTRY_VERIFY(kind->isVisible() && kind->width() > 0);
    QTRY_VERIFY(kindRect().width() < row->width() / 2);

    f.page->resize(480, 800);
    // One pixel is allowed for rounding. The height has to be checked too: a row at least twice as
    // tall as the kind has room for the address beneath it.
    QTRY_VERIFY(kindRect().width() >= row->width() - 1 && row->height() >= 2 * kind->height());
}

// The form's parts run from edge to edge of the dialog's content box: no second inset of the
// toolkit's own between the title and the fields.
TEST(LabResultEmailDispatchViewTest, TheFormAddsNoInsetOfItsOwn)
{
    ViewFixture f;
    QTRY_VERIFY(f.page->view()->form() != nullptr);
    QWidget* form = f.page->view()->form();
    QTRY_VERIFY(form->isVisible() && form->width() > 0);
    QLayout* column = form->layout();
    ASSERT_TRUE(column);
    // Applies any pending layout now, so the geometries read below are current.
    column->activate();
    for (int i = 0; i < column->count(); ++i) {
        const QRect r = column->itemAt(i)->geometry();
        // Items without an area, such as an empty spacer, have no edges to compare.
        if (r.isEmpty()) {
            continue;
        }
        EXPECT_EQ(r.left(), 0) << i;
        // `QRect::right()` is left plus width minus one, so in a form 600 pixels wide a full-width
        // item ends at 599.
        EXPECT_EQ(r.right(), form->width() - 1) << i;
    }
    EXPECT_EQ(column->itemAt(0)->geometry().top(), 0);
}

TEST(LabResultEmailDispatchViewTest, RefusedRecipientIsMarkedAndTheDialogStays)
{
    ViewFixture f;
    QTRY_VERIFY(f.page->view()->form() != nullptr);
    auto& cubit = *f.page->cubit();
    cubit.addEMailField();
    // Both rows are switched to typed recipients, as the fixture's customer has no stored address
    // to choose.
    for (int i = 0; i < 2; ++i) {
        EMailInputState row = cubit.state().eMailInputStates[i];
        row.emailInputType = EmailInputType::anotherRecipient;
        row.email.address = i == 0 ? QStringLiteral("bad@example.com") : QStringLiteral("ok@example.com");
        cubit.updateEmailField(row, i);
    }
    f.email->rejected = {QStringLiteral("bad@example.com")};
    EXPECT_FALSE(QCoro::waitFor(cubit.sendEmail()));
    EXPECT_EQ(f.email->calls().size(), 2);
    auto* list = f.page->findChild<EmailListView*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows().size(), 2);
    // Each row holds the mark whether it was refused or not; only its visibility differs. It is
    // looked up on every call, so polling does not depend on an old pointer.
    auto mark = [&](int i) { return list->rows()[i]->findChild<QWidget*>(QStringLiteral("recipientRefusedMark")); };
    QTRY_VERIFY(mark(0)->isVisibleTo(f.page.get()));
    EXPECT_FALSE(mark(1)->isVisibleTo(f.page.get()));
    // The dialog is still there with the rows' addresses.
    EXPECT_EQ(list->rows()[0]->rowCubit().state().email.address, QStringLiteral("bad@example.com"));
}

// The customer dialog opened from a row closes before the change stream has replaced the cached
// customer, so the read it triggers still sees the old addresses: the address added there is
// offered, and chosen in that row, once the stream announces the saved customer.
TEST(LabResultEmailDispatchViewTest, AnAddressAddedInTheCustomerDialogIsOfferedOnceTheSaveIsAnnounced)
{
    ViewFixture f;
    QTRY_VERIFY(f.page->view()->form() != nullptr);
    EMail added = EMail::empty();
    added.id = QStringLiteral("e-new");
    added.address = QStringLiteral("new@example.com");

    // The owner read still returns the customer without addresses, so there is nothing new to
    // choose and the row must stay empty.
    QCoro::waitFor(f.page->cubit()->refreshPatientOwner(0)); // the dialog closed, the cache is old
    QTRY_VERIFY(f.page->view()->form() != nullptr);
    EXPECT_TRUE(f.page->cubit()->state().eMailInputStates[0].email.address.isEmpty());

    PatientOwnerBuildArguments o;
    o.id = PatientOwnerId(QStringLiteral("o-1"));
    o.firstName = QStringLiteral("Jana");
    o.lastName = QStringLiteral("Novak");
    o.emailAddresses = {added};
    // Scripted before the announcement, because the announcement is what makes the page read the
    // customer again.
    f.owners->onRead.returns(PatientOwner::build(o));
    // Announced as a change by this same client: the page must not ignore such changes, since the
    // customer dialog saves from here.
    f.changes.publish(PatientOwnerId(QStringLiteral("o-1")), ChangeType::updated, ChangedBy::thisClient,
                      StreamType::patientOwner);

    // Reads the choice from the combo box, not from the cubit, so it proves what the user sees.
    // While the form or the field is absent it returns nothing, so it can be polled during a
    // reload.
    const auto offered = [&]() -> std::optional<EMail> {
        if (f.page->view()->form() == nullptr) {
            return std::nullopt;
        }
        // Looked up on every poll, since a rebuilt form brings a new field and a kept pointer
        // could dangle.
        auto* field = f.page->findChild<MovraSimpleComboBox<EMail>*>(QStringLiteral("recipientOwnerAddress"));
        if (!field) {
            return std::nullopt;
        }
        const auto& selected = field->comboBox()->cubit().state().selectedOption;
        return selected ? std::optional<EMail>(selected->value) : std::nullopt;
    };
    QTRY_VERIFY(offered().has_value());
    EXPECT_EQ(offered()->address, added.address);
    EXPECT_EQ(f.page->cubit()->state().eMailInputStates[0].email.address, added.address);

    // Another announcement of the same customer keeps the row's choice.
    f.changes.publish(PatientOwnerId(QStringLiteral("o-1")), ChangeType::updated);
    QTRY_VERIFY(!f.page->cubit()->state().isLoading);
    EXPECT_EQ(f.page->cubit()->state().eMailInputStates[0].email.address, added.address);
}

TEST(LabResultEmailDispatchViewTest, ASentResultIsConfirmedOverTheWindow)
{
    ViewFixture f;
    QTRY_VERIFY(f.page->view()->form() != nullptr);
    auto& cubit = *f.page->cubit();
    auto* list = f.page->findChild<EmailListView*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows().size(), 1);
    // As the user does it: another recipient, whose address is typed.
    list->rows()[0]->rowCubit().updateEmailInputType(EmailInputType::anotherRecipient);
    MovraTextFormField* address = nullptr;
    // The assignment inside the condition is intended: polling repeats the search until the switch
    // of kind has produced the address field, and keeps the pointer it finds.
    QTRY_VERIFY((address = list->rows()[0]->findChild<MovraTextFormField*>(QStringLiteral("recipientAddress"))));
    // The field's text and the row cubit's address are set separately, so both hold the same
    // address when the form is sent.
    address->setTextValue(QStringLiteral("ok@example.com"));
    list->rows()[0]->rowCubit().updateDisplayableAddress(QStringLiteral("ok@example.com"));
    // Without a contact person the send would be refused, so wait until the load has selected one.
    QTRY_VERIFY(cubit.state().selectedUser != nullptr);
    // A widget given to `deleteLater()` stays in the tree until this event is handled, so the old
    // field could otherwise still count as part of the form.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the replaced address field
    f.page->view()->send();
    QTRY_COMPARE(f.email->calls().size(), 1);
    // The call is recorded before its outcome has reached the view, so the confirmation needs a
    // wait of its own.
    QTRY_VERIFY(MovraSnackbar::shownOver(f.page.get()) != nullptr);
    EXPECT_EQ(MovraSnackbar::shownOver(f.page.get())->text(), QStringLiteral("The result has been sent."));
}

// A population travels with its livestock flag: the route reads back the herd, not an animal of
// the same identifier.
TEST(LabResultEmailDispatchViewTest, PushCarriesThePatientWithItsLivestockFlag)
{
    // Both values are tried because a flag lost on the way would read back as some default and
    // still pass for one of them.
    for (const bool livestock : {true, false}) {
        QString route;
        QList<QPair<QString, QString>> query;
        // The callback stands in for the navigator: it records the route and query and returns
        // null, so no dialog opens. The checks follow without waiting, so `push` has to call it
        // before it first suspends.
        auto task = LabResultEmailDispatchDialog::push(
            [&](const QString& name, const QList<QPair<QString, QString>>& q) -> DialogRoute* {
                route = name;
                query = q;
                return nullptr;
            },
            MedicalTreatmentId(QStringLiteral("t-1")), TypedAnimalId(QStringLiteral("p-1"), livestock),
            PatientOwnerId(QStringLiteral("o-1")));
        EXPECT_EQ(route, QStringLiteral("labResultEmailDispatch"));
        routes::RouteValues values;
        // The recorded query goes back through the route's own parser, so a key written under one
        // name and read under another fails here.
        values.query.setQueryItems(query);
        const auto read = routes::LabResultEmailDispatchArguments::fromMatch(values);
        EXPECT_TRUE(read.patientId == TypedAnimalId(QStringLiteral("p-1"), livestock)) << livestock;
        EXPECT_EQ(read.patientOwnerId, PatientOwnerId(QStringLiteral("o-1")));
        EXPECT_EQ(read.medicalTreatmentId, MedicalTreatmentId(QStringLiteral("t-1")));
        // `push` was given no such flag, so it has to read back as false.
        EXPECT_FALSE(read.isExternalPms);
    }
}

} // namespace
} // namespace movra
