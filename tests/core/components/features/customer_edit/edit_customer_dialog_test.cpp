/*
 * Runs the customer dialog inside a host widget against scripted fake repositories and checks what
 * it shows, saves and returns. The fixture registers the fakes with the host's ProviderScope;
 * open() then pushes the dialog through DialogNavigator and records the page, the value the route
 * finishes with and the owners an animal dialog was asked for. Tests change the form through its
 * cubit or its widgets, press the dialog's buttons and read the arguments the fakes received.
 * Loading and saving go through the event loop, so a test waits for the anchor dialog before using
 * it. Answers the initial load depends on must be scripted before open().
 */
#include "core/bloc/provider_scope.h"
#include "core/components/features/customer_edit/edit_customer_dialog.h"
#include "core/components/features/customer_edit/edit_customer_form_cubit.h"
#include "core/components/forms/contact_data/contact_data_form.h"
#include "core/design/focus/screen_order.h"
#include "core/components/forms/personal_data/customer_name_form.h"
#include "core/design/value_elements/value_elements.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/layout/movra_bottom_button_bar.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_anchor_dialog.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/components/forms/address/address_form.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/text_fields/movra_text_field.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "kivo_localization/l10n.h"
#include "tests/core/components/features/customer_edit/customer_edit_test_data.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

// Waits for the event loop to bring a condition about; fails the test (not just the helper)
// when it never does.
#define WAIT_UNTIL(condition) ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(condition); })) << #condition

namespace movra {
namespace {

using namespace movra::testing;

// GoogleTest builds a new instance for each test, so the fakes, flags and recorded values start
// fresh. Within one test they are shared by all dialogs it opens.
class EditCustomerDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests compare visible texts such as "Add animal", "Save changes" and "Error", so the
        // language has to be fixed.
        L10n::load(u"en");
        // Replaces the empty list from noCountries(). The practice below uses the same id "de", so
        // a new customer's default country can be found in this list.
        countries->onReadAll.answers(Result<QList<CountryEntity>>::success({country(QStringLiteral("de"))}));
        tenants->onReadCurrentTenant.answers(Result<TenantTenant>::success(tenantIn(QStringLiteral("de"))));
        host.resize(1400, 1000);
        ProviderScope* scope = ProviderScope::of(&host);
        // The phone and e-mail types have the same ids as the contact rows the tests store, so a
        // stored row refers to a type the form knows.
        scope->provide<PhoneNumberTypeRepository>(
            referenceListOf<PhoneNumberTypeRepository>(QList<PhoneNumberTypeReference>{
                PhoneNumberTypeReference(QStringLiteral("d10398cc-7462-4b3e-bc98-6898acb9be3f"))}));
        scope->provide<EMailTypeRepository>(referenceListOf<EMailTypeRepository>(
            QList<EMailTypeReference>{EMailTypeReference(QStringLiteral("23a79bd9-cd1b-4074-aeff-a189beddbb8d"))}));
        // The fixture keeps its own pointer to these three fakes, so a test can still change their
        // answers or read their calls after they were provided.
        scope->provide<CountryRepository>(countries);
        scope->provide<TenantRepository>(tenants);
        scope->provide<PatientOwnerRepository>(owners);
        DialogNavigator::markAsHost(&host);
        // A Qt child only counts as visible when its ancestors are shown, so the isVisible()
        // checks in the tests need a visible host.
        host.show();
    }
    // The prepared answer is set on the class, not on one box, so it would outlive the test.
    // Clearing it here also works when an ASSERT ended the test early, and keeps a later test's
    // question from being answered by itself.
    void TearDown() override { MovraMessageBox::setNextAnswer(std::nullopt); }

    // Max Berg of Berlin as the backend stores him, with the given contact rows.
    static PatientOwnerPtr storedMaxBerg(QList<PhoneNumber> phones = {}, QList<EMail> mails = {})
    {
        // Designated initializers must follow the declaration order of the fields, so an added one
        // goes where its field is declared. The country "de" is the one SetUp lists; without
        // arguments the customer has no contact rows.
        return PatientOwner::build({.isPerson = true,
                                    .id = PatientOwnerId(QStringLiteral("o1")),
                                    .salutationApiValue = 0,
                                    .firstName = QStringLiteral("Max"),
                                    .lastName = QStringLiteral("Berg"),
                                    .street = QStringLiteral("Ring 1"),
                                    .zipCode = QStringLiteral("10115"),
                                    .city = QStringLiteral("Berlin"),
                                    .phoneNumbers = std::move(phones),
                                    .emailAddresses = std::move(mails),
                                    .country = CountryReference(QStringLiteral("de"))});
    }

    // Opens the dialog the way the route does and keeps its result.
    void open(std::optional<PatientOwnerId> id = std::nullopt, bool hasSecondaryAction = true)
    {
        // Only records the owner's id instead of opening anything, so a test can tell whether the
        // dialog itself asked for the animal dialog and no further route appears.
        EditCustomerActions actions;
        actions.openAnimalDialog = [this](const PatientOwnerId& owner) { animalDialogsFor << owner.value(); };
        // The builder captures the parameters and actions by copy, so it does not depend on the
        // locals of open() when it runs.
        route = DialogNavigator::of(&host)->push([=, this](QWidget* parent) {
            QWidget* built = EditCustomerDialog::build(parent, id, hasSecondaryAction, actions);
            // The cast gives null if build() returns another kind of widget; the wait at the end
            // of open() then fails.
            current = qobject_cast<EditCustomerPage*>(built);
            return built;
        });
        // An invalid value can mean "closed without a result" as well as "still open". The
        // separate flag tells the two apart, so tests wait for finished before they look at
        // result.
        QObject::connect(route, &DialogRoute::finished, &host, [this](const QVariant& value) {
            finished = true;
            result = value;
        });
        // Only the page is certain to exist when open() returns. The form comes after the load, so
        // tests wait for anchor() themselves.
        WAIT_UNTIL(page() != nullptr);
    }

    // Null before the first dialog is built and again once Qt has deleted the page, because the
    // member is a QPointer.
    EditCustomerPage* page() const { return current; }
    // Needs a living page: after a dialog has closed, test page() or current for null instead of
    // calling this.
    EditCustomerFormCubit* cubit() const { return page()->cubit(); }
    // Null while the data loads and after a failed load. It is looked up anew on each call, so a
    // wait that polls it also sees a dialog that was built again.
    MovraAnchorDialog* anchor() const { return page()->view()->anchorDialog(); }

    // Enters what a private customer needs to be saved, through the cubit instead of key presses.
    // The company name is left out, which lets a test switch to a company and find just that
    // missing. Events are processed at the end so the widgets can take over the new state before a
    // button validates them.
    void fillPerson()
    {
        cubit()->changeSalutation(Salutation::male);
        cubit()->changeFirstName(QStringLiteral("Max"));
        cubit()->changeLastName(QStringLiteral("Berg"));
        cubit()->changeStreetAndNumber(QStringLiteral("Ring 1"));
        cubit()->changeZipCode(QStringLiteral("10115"));
        cubit()->changeCity(QStringLiteral("Berlin"));
        QApplication::processEvents();
    }

    // Lists the primary label before the secondary one and skips an action that is not set, so the
    // size of the list is also the number of buttons offered.
    QStringList buttonLabels() const
    {
        const MovraBasicDialogOptions& options = anchor()->basicDialog()->options();
        QStringList labels;
        if (options.primaryAction) {
            labels << options.primaryAction->requiredLabel();
        }
        if (options.secondaryAction) {
            labels << options.secondaryAction->requiredLabel();
        }
        return labels;
    }

    QWidget host;
    // Guarded pointers, since the route and the page are deleted by Qt while the test still runs.
    QPointer<DialogRoute> route;
    QPointer<EditCustomerPage> current;
    // open() does not reset this. A test that waits for a second dialog to finish must set it back
    // to false first, or its wait ends at once.
    bool finished = false;
    QVariant result;
    // Owner ids in the order the dialog asked for an animal dialog; empty means it never asked.
    QStringList animalDialogsFor;
    std::shared_ptr<FakeCountryRepository> countries = noCountries();
    std::shared_ptr<FakeTenantRepository> tenants = std::make_shared<FakeTenantRepository>();
    std::shared_ptr<FakePatientOwnerRepository> owners = acceptingOwners();
};

TEST_F(EditCustomerDialogTest, AddAnimalValidatesSavesClosesWithTheResultAndOpensTheAnimalDialog)
{
    open();
    WAIT_UNTIL(anchor() != nullptr);
    // A new customer starts as a person, so the company name form is not there.
    EXPECT_EQ(anchor()->basicDialog()->findChild<QWidget*>(QStringLiteral("customerCompanyNameForm")), nullptr);

    // First press on an untouched form: validation has to stop it before the repository is called.
    anchor()->basicDialog()->activatePrimary();
    QApplication::processEvents();
    EXPECT_TRUE(owners->onCreate.argumentList<0>().isEmpty()) << "an empty form is not saved";
    EXPECT_FALSE(finished);

    fillPerson();
    anchor()->basicDialog()->activatePrimary();
    WAIT_UNTIL(finished);
    // The fake collects the arguments of each call, so one entry after two presses proves that the
    // rejected press sent nothing.
    ASSERT_EQ(owners->onCreate.argumentList<0>().size(), 1);
    EXPECT_TRUE(owners->onCreate.argumentList<0>().front()->isPerson());
    EXPECT_EQ(owners->onCreate.argumentList<0>().front()->city(), QStringLiteral("Berlin"));
    const auto outcome = EditCustomerDialog::resultFrom(result);
    ASSERT_TRUE(outcome.has_value());
    // The id is the one acceptingOwners() answers for a save, and true is the wish for an animal
    // that comes with the primary button.
    EXPECT_EQ(*outcome, (EditCustomerDialogResult{PatientOwnerId(QStringLiteral("new-owner")), true}));
    EXPECT_EQ(animalDialogsFor, QStringList{QStringLiteral("new-owner")});
}

TEST_F(EditCustomerDialogTest, OpensInItsFirstFieldNotInTheContactRows)
{
    // The dialog is built after its data has loaded; the keyboard user starts at the type
    // switch, in a new customer and in one with several contact rows alike.
    const PhoneNumberTypeReference mobile(QStringLiteral("d10398cc-7462-4b3e-bc98-6898acb9be3f"));
    owners->onRead.answers(
        Result<PatientOwnerPtr>::success(storedMaxBerg({PhoneNumber{QStringLiteral("p1"), mobile, QStringLiteral("+49"),
                                                                    QStringLiteral("301234"), QStringLiteral("l1")},
                                                        PhoneNumber{QStringLiteral("p2"), mobile, QStringLiteral("+49"),
                                                                    QStringLiteral("305678"), QStringLiteral("l2")}})));
    // The first round has no id and creates a customer; the second edits "o1" with its two phone
    // rows, where a contact field could wrongly take the focus.
    for (const std::optional<PatientOwnerId>& id :
         {std::optional<PatientOwnerId>(), std::optional(PatientOwnerId(QStringLiteral("o1")))}) {
        SCOPED_TRACE(id ? "edit" : "create");
        open(id);
        WAIT_UNTIL(anchor() != nullptr && anchor()->isVisible());
        CustomerTypeSwitch* first = page()->view()->typeSwitch();
        ASSERT_TRUE(first);
        const auto focusIsOnFirstField = [&] {
            // Asks the host instead of QApplication, because a window remembers its focus child
            // even when it is not the active window, as can happen on a test machine.
            QWidget* focus = host.focusWidget();
            // The switch may pass the focus to a widget inside it, so a descendant counts as well.
            return focus != nullptr && (focus == first || first->isAncestorOf(focus));
        };
        WAIT_UNTIL(focusIsOnFirstField());
        // It stays there once everything the load set off (queued rebuilds, deferred
        // deletions) has run.
        for (int round = 0; round < 5; ++round) {
            // processEvents() does not carry out deferred deletions by itself, so they are sent
            // explicitly. Several rounds are run because handling one event can post the next.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
        EXPECT_TRUE(focusIsOnFirstField())
            << (host.focusWidget() ? host.focusWidget()->objectName().toStdString() : std::string("no focus"));
        route->pop();
        // The old page has to be gone before the next round, since open() waits for a page that is
        // not null and could otherwise be satisfied by this one.
        WAIT_UNTIL(page() == nullptr);
    }
}

// Nothing is marked invalid before the user touched it or tried to save: not the required
// names, not the country, whose default arrives after the form was first built.
// The country chosen for a new customer counts from the start: a save right after the dialog
// was built, before its first frame, finds it and complains only about what is really missing.
TEST_F(EditCustomerDialogTest, TheGivenCountryCountsBeforeTheFirstFrame)
{
    open();
    // The practice's country is read first (the dialog may exist before that on a busy machine).
    WAIT_UNTIL(anchor() != nullptr && !cubit()->state().isLoading);
    auto* address = anchor()->findChild<AddressForm*>();
    ASSERT_TRUE(address);
    // Validates the address part alone, so the empty names do not count. Each field keeps its
    // outcome in lastResult(), which the loop below reads.
    EXPECT_FALSE(validateForm(address)) << "street, postal code and city are missing";
    QStringList invalid;
    for (MovraFormField* field : address->findChildren<MovraFormField*>()) {
        if (field->lastResult() && field->lastResult()->state == ValidationState::error) {
            invalid << field->objectName();
        }
    }
    // Compared as a whole and in order: a country field without its default would add a fourth
    // entry and fail the test.
    EXPECT_EQ(invalid, (QStringList{QStringLiteral("streetAndNumberInputKey"), QStringLiteral("postalCodeInput"),
                                    QStringLiteral("cityInput")}));
}

TEST_F(EditCustomerDialogTest, NoFieldShowsAnErrorBeforeATouchOrASave)
{
    open();
    WAIT_UNTIL(anchor() != nullptr && anchor()->isVisible());
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // Looks in two places, at the last validation of the form fields and at the result a text
    // field was configured to show. Hidden fields are skipped. A field may be listed under both,
    // which does no harm because the test only asks whether the list is empty.
    const auto errors = [&] {
        QStringList found;
        for (MovraFormField* field : anchor()->findChildren<MovraFormField*>()) {
            if (field->isVisible() && field->lastResult() && field->lastResult()->state == ValidationState::error) {
                found << field->objectName() + QStringLiteral(": ") + field->displayedMessage().value_or(QString());
            }
        }
        for (MovraTextField* field : anchor()->findChildren<MovraTextField*>()) {
            const auto& shown = field->config().validationResult;
            if (field->isVisible() && shown && shown->state == ValidationState::error) {
                found << field->objectName();
            }
        }
        return found;
    };
    auto* address = anchor()->findChild<AddressForm*>();
    ASSERT_TRUE(address);
    // Makes sure the country field exists at all; without it the empty list below would say
    // nothing about the country.
    ASSERT_TRUE(address->countryField());
    EXPECT_EQ(errors().join(QStringLiteral(", ")).toStdString(), std::string());

    // The counter-check: the same lambda must now find errors, which proves that the empty list
    // before was not a blind spot.
    anchor()->basicDialog()->activatePrimary();
    QApplication::processEvents();
    EXPECT_FALSE(errors().isEmpty()) << "a save attempt shows what is missing";
}

TEST_F(EditCustomerDialogTest, ACompanyNeedsItsNameAndSaveAndCloseAsksForNoAnimal)
{
    open();
    WAIT_UNTIL(anchor() != nullptr);
    EXPECT_EQ(buttonLabels().size(), 2);
    // Filled in before the type changes, so the name and address are complete and the company name
    // is all that can stop the save.
    fillPerson();
    cubit()->changeCustomerType(CustomerTypeEntity::company);
    // Changing the type brings in another form, so the wait asks for the anchor and the name form
    // again on each try.
    WAIT_UNTIL(anchor() != nullptr && anchor()->findChild<CustomerNameForm*>() != nullptr);
    EXPECT_EQ(page()->view()->customerNameForm()->line(0)->textField()->lineEdit()->text(), QString());

    // A copy, so the action stays alive while its handler runs, even if the dialog replaces its
    // options meanwhile. onPressed() returns the handler and the second pair of parentheses calls
    // it.
    MovraBottomButtonBarAction secondary = *anchor()->basicDialog()->options().secondaryAction;
    secondary.onPressed()();
    QApplication::processEvents();
    EXPECT_TRUE(owners->onCreate.argumentList<0>().isEmpty()) << "the company name is required";

    // The first line of the company name is the cubit's address1, as the check on line(0) shows.
    cubit()->changeAddress1(QStringLiteral("Farm"));
    QApplication::processEvents();
    EXPECT_EQ(page()->view()->customerNameForm()->line(0)->textField()->lineEdit()->text(), QStringLiteral("Farm"));
    // Read again, because the options may have been replaced since the first press.
    secondary = *anchor()->basicDialog()->options().secondaryAction;
    secondary.onPressed()();
    WAIT_UNTIL(finished);
    ASSERT_EQ(owners->onCreate.argumentList<0>().size(), 1);
    EXPECT_FALSE(owners->onCreate.argumentList<0>().front()->isPerson());
    const auto outcome = EditCustomerDialog::resultFrom(result);
    ASSERT_TRUE(outcome.has_value());
    // The difference from the primary button: the customer is saved in the same way, but neither
    // the result nor the dialog asks for an animal.
    EXPECT_FALSE(outcome->shouldCreateAnimal);
    EXPECT_TRUE(animalDialogsFor.isEmpty());
}

TEST_F(EditCustomerDialogTest, WithoutTheSecondaryActionOnlyAddAnimalIsOffered)
{
    open(std::nullopt, false);
    WAIT_UNTIL(anchor() != nullptr);
    EXPECT_FALSE(anchor()->basicDialog()->options().secondaryAction.has_value());
    EXPECT_EQ(buttonLabels(), QStringList{QStringLiteral("Add animal")});

    // Its caller goes on to the animal: the result asks for one, the dialog opens none itself.
    fillPerson();
    anchor()->basicDialog()->activatePrimary();
    WAIT_UNTIL(finished);
    // The same result as with both buttons. What differs is who opens the animal dialog, so the
    // list of requests has to stay empty here.
    EXPECT_EQ(EditCustomerDialog::resultFrom(result),
              (EditCustomerDialogResult{PatientOwnerId(QStringLiteral("new-owner")), true}));
    EXPECT_TRUE(animalDialogsFor.isEmpty());
}

TEST_F(EditCustomerDialogTest, EditingSavesChangesClosesWithoutResultAndKeepsTheDialogOnFailure)
{
    owners->onRead.answers(Result<PatientOwnerPtr>::success(storedMaxBerg()));
    // Scripted to refuse before the dialog opens; the success that ends the test is scripted only
    // after the first attempt has failed.
    answerSaves(*owners, Result<PatientOwnerId>::failure(failure(QStringLiteral("refused"))));
    open(PatientOwnerId(QStringLiteral("o1")));
    WAIT_UNTIL(anchor() != nullptr);
    EXPECT_EQ(buttonLabels(), QStringList{QStringLiteral("Save changes")});

    cubit()->changeCity(QStringLiteral("Potsdam"));
    QApplication::processEvents();
    anchor()->basicDialog()->activatePrimary();
    // The failure is shown over the open dialog, which keeps the entry.
    WAIT_UNTIL(DialogNavigator::of(&host)->routes().size() == 2);
    EXPECT_FALSE(finished);
    // Closes only the message on top. The edit dialog below stays on the navigator with its page
    // and cubit.
    DialogNavigator::of(&host)->top()->pop();
    WAIT_UNTIL(anchor() != nullptr);
    EXPECT_EQ(cubit()->state().city, QStringLiteral("Potsdam"));

    answerSaves(*owners, Result<PatientOwnerId>::success(PatientOwnerId(QStringLiteral("o1"))));
    anchor()->basicDialog()->activatePrimary();
    WAIT_UNTIL(finished);
    EXPECT_FALSE(result.isValid()) << "an update closes without a result";
    // The refused attempt and the accepted one. Both went to update, since the customer already
    // has an id.
    EXPECT_EQ(owners->onUpdate.argumentList<0>().size(), 2);
    EXPECT_TRUE(owners->onCreate.argumentList<0>().isEmpty());
}

// The customer's contact rows are shown once they are read, and only an edit changes them:
// not the form being built, not the contact types arriving late, not a letter typed and
// deleted again.
TEST_F(EditCustomerDialogTest, ShowsAndKeepsTheStoredPhoneNumbersAndEMails)
{
    const PhoneNumberTypeReference mobile(QStringLiteral("d10398cc-7462-4b3e-bc98-6898acb9be3f"));
    const EMailTypeReference privateMail(QStringLiteral("23a79bd9-cd1b-4074-aeff-a189beddbb8d"));
    const PhoneNumber phone{QStringLiteral("p1"), mobile, QStringLiteral("+49"), QStringLiteral("301234"),
                            QStringLiteral("l1")};
    const EMail mail = EMail{QStringLiteral("m1"), QStringLiteral("lm1"), privateMail, QStringLiteral("max@berg.de")};
    owners->onRead.answers(Result<PatientOwnerPtr>::success(storedMaxBerg({phone}, {mail})));
    // The call now stays open until the test releases it, which makes the loading state
    // observable. held() counts the waiting calls and release(0) answers the first.
    owners->onRead.holds();
    // The contact types arrive only after the customer.
    auto phoneTypes = referenceListOf<PhoneNumberTypeRepository>(QList<PhoneNumberTypeReference>{mobile});
    auto mailTypes = referenceListOf<EMailTypeRepository>(QList<EMailTypeReference>{privateMail});
    phoneTypes->onReadAll.holds();
    mailTypes->onReadAll.holds();
    // Takes the place of the types from SetUp. It has to happen before open(), so that the form
    // reads from these held fakes.
    ProviderScope::of(&host)->provide<PhoneNumberTypeRepository>(phoneTypes);
    ProviderScope::of(&host)->provide<EMailTypeRepository>(mailTypes);

    open(PatientOwnerId(QStringLiteral("o1")));
    WAIT_UNTIL(owners->onRead.held() == 1);
    QApplication::processEvents();
    EXPECT_EQ(anchor(), nullptr) << "no form before the customer is read";
    EXPECT_TRUE(cubit()->state().isLoading);

    owners->onRead.release(0);
    // The contact form exists before its types have arrived, so the rows must survive the later
    // arrival of the types.
    WAIT_UNTIL(anchor() != nullptr && page()->view()->contactDataForm() != nullptr);
    ContactDataForm* contact = page()->view()->contactDataForm();
    WAIT_UNTIL(phoneTypes->onReadAll.held() == 1 && mailTypes->onReadAll.held() == 1);
    phoneTypes->onReadAll.release(0);
    mailTypes->onReadAll.release(0);
    WAIT_UNTIL(!contact->phoneList()->isShowingProgress() && !contact->eMailList()->isShowingProgress());
    QApplication::processEvents();

    ASSERT_EQ(contact->phoneList()->rows().size(), 1);
    ASSERT_EQ(contact->eMailList()->rows().size(), 1);
    EXPECT_EQ(contact->phoneList()->rows().front()->numberField()->textField()->lineEdit()->text(),
              QStringLiteral("301234"));
    QLineEdit* address = contact->eMailList()->rows().front()->addressField()->textField()->lineEdit();
    EXPECT_EQ(address->text(), QStringLiteral("max@berg.de"));
    // Compares whole entries, ids and type included, so a row that was rebuilt with the same
    // visible text but another id would fail.
    EXPECT_EQ(cubit()->state().phoneNumbers, QList<PhoneNumber>{phone});
    EXPECT_EQ(cubit()->state().emailAddresses, QList<EMail>{mail});
    EXPECT_FALSE(cubit()->hasDataChanged());

    address->setFocus(Qt::MouseFocusReason);
    // Puts the cursor at the end without selecting. With a selection the X would replace the
    // address, and Backspace would not bring it back.
    address->end(false);
    QTest::keyClick(address, Qt::Key_X);
    QTest::keyClick(address, Qt::Key_Backspace);
    QApplication::processEvents();
    EXPECT_EQ(cubit()->state().emailAddresses, QList<EMail>{mail});

    // Changes something outside the contact data, so the save below shows that untouched rows are
    // sent along and not dropped.
    cubit()->changeCity(QStringLiteral("Potsdam"));
    QApplication::processEvents();
    anchor()->basicDialog()->activatePrimary();
    WAIT_UNTIL(finished);
    ASSERT_EQ(owners->onUpdate.argumentList<0>().size(), 1);
    const PatientOwnerPtr saved = owners->onUpdate.argumentList<0>().front();
    ASSERT_EQ(saved->phoneNumbers().size(), 1);
    EXPECT_EQ(saved->phoneNumbers().front().number, QStringLiteral("301234"));
    ASSERT_EQ(saved->emailAddresses().size(), 1);
    EXPECT_EQ(saved->emailAddresses().front().address, QStringLiteral("max@berg.de"));

    // A read started again meanwhile is answered, so no call is left waiting on its fake.
    phoneTypes->onReadAll.releaseAll();
    mailTypes->onReadAll.releaseAll();
    owners->onRead.releaseAll();
    QApplication::processEvents();
}

// Tab goes through the contact rows as the form shows them: a row's fields, its delete
// button, the add link under the rows; the phone numbers before the e-mails.
TEST_F(EditCustomerDialogTest, TabFollowsTheContactRowsOnScreen)
{
    const PhoneNumberTypeReference mobile(QStringLiteral("d10398cc-7462-4b3e-bc98-6898acb9be3f"));
    const EMailTypeReference privateMail(QStringLiteral("23a79bd9-cd1b-4074-aeff-a189beddbb8d"));
    owners->onRead.answers(Result<PatientOwnerPtr>::success(storedMaxBerg(
        {PhoneNumber{QStringLiteral("p1"), mobile, QStringLiteral("+49"), QStringLiteral("301234"),
                     QStringLiteral("l1")},
         PhoneNumber{QStringLiteral("p2"), mobile, QStringLiteral("+49"), QStringLiteral("305678"),
                     QStringLiteral("l2")}},
        {EMail{QStringLiteral("m1"), QStringLiteral("lm1"), privateMail, QStringLiteral("max@berg.de")}})));
    open(PatientOwnerId(QStringLiteral("o1")));
    WAIT_UNTIL(anchor() != nullptr && anchor()->isVisible() && page()->view()->contactDataForm() != nullptr);
    ContactDataForm* contact = page()->view()->contactDataForm();
    WAIT_UNTIL(!contact->phoneList()->isShowingProgress() && !contact->eMailList()->isShowingProgress());
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // Climbs from a widget to the list row around it. Null means it is in no row, which is how the
    // add buttons are told apart from fields.
    const auto rowOf = [](QWidget* w) -> QWidget* {
        for (; w != nullptr; w = w->parentWidget()) {
            if (qobject_cast<MovraInputHighlightListItem*>(w)) {
                return w;
            }
        }
        return nullptr;
    };
    // Names a widget by the object names on its way up to the contact form, so a failed comparison
    // prints a readable path instead of a pointer.
    const auto describe = [&](QWidget* w) -> QString {
        QStringList path;
        for (QWidget* p = w; p != nullptr && p != contact; p = p->parentWidget()) {
            if (!p->objectName().isEmpty()) {
                path.prepend(p->objectName());
            }
        }
        return path.join(QLatin1Char('/'));
    };

    const QList<QWidget*> stops = contact->tabStops();
    // What the screen shows, from the top: phone row 1 (fields, delete), phone row 2, "+ phone",
    // the e-mail row, "+ e-mail".
    QList<MovraInputHighlightListItem*> items;
    // Numbers the rows by their first appearance among the tab stops, across both lists: the two
    // phone rows become 1 and 2, the e-mail row 3.
    for (QWidget* w : stops) {
        if (auto* item = qobject_cast<MovraInputHighlightListItem*>(rowOf(w)); item && !items.contains(item)) {
            items << item;
        }
    }
    ASSERT_EQ(items.size(), 3);
    QStringList kinds;
    for (QWidget* w : stops) {
        QString kind;
        if (w == contact->phoneList()->list()->addButton()) {
            kind = QStringLiteral("add phone");
        } else if (w == contact->eMailList()->list()->addButton()) {
            kind = QStringLiteral("add e-mail");
        } else if (auto* item = qobject_cast<MovraInputHighlightListItem*>(rowOf(w))) {
            kind = QStringLiteral("row %1 %2")
                       .arg(items.indexOf(item) + 1)
                       .arg(w == item->deleteButton() ? QStringLiteral("delete") : QStringLiteral("field"));
        }
        // Neighbouring stops of the same kind count once, so a row with several fields gives one
        // "row 1 field". A field that came after its delete button would show up as an extra entry
        // and break the expected text.
        if (kinds.isEmpty() || kinds.last() != kind) {
            kinds << kind;
        }
    }
    EXPECT_EQ(kinds.join(QStringLiteral(", ")).toStdString(),
              (QStringList{QStringLiteral("row 1 field"), QStringLiteral("row 1 delete"), QStringLiteral("row 2 field"),
                           QStringLiteral("row 2 delete"), QStringLiteral("add phone"), QStringLiteral("row 3 field"),
                           QStringLiteral("row 3 delete"), QStringLiteral("add e-mail")})
                  .join(QStringLiteral(", "))
                  .toStdString());

    // Tab itself walks that order: from the first stop on, every press lands on the next one.
    QWidget* first = stops.front();
    first->setFocus(Qt::TabFocusReason);
    WAIT_UNTIL(QApplication::focusWidget() == first);
    QStringList walked;
    QStringList wanted;
    // Starts at 1 because the first stop already has the focus. A disabled or hidden stop is
    // passed over, since the focus cannot land there, so it adds neither a step nor an
    // expectation.
    for (qsizetype i = 1; i < stops.size(); ++i) {
        if (!stops[i]->isEnabled() || !stops[i]->isVisible()) {
            continue;
        }
        focusNextRound(focusScopeOf(QApplication::focusWidget()), true); // what the root does on Tab
        QApplication::processEvents();
        walked << describe(QApplication::focusWidget());
        wanted << describe(stops[i]);
    }
    EXPECT_EQ(walked.join(QStringLiteral("\n")).toStdString(), wanted.join(QStringLiteral("\n")).toStdString());
    // Past the last row the focus leaves the form, and Shift+Tab from the first row leaves it
    // backwards: it never wraps around inside.
    focusNextRound(focusScopeOf(QApplication::focusWidget()), true);
    EXPECT_FALSE(contact->isAncestorOf(QApplication::focusWidget()))
        << describe(QApplication::focusWidget()).toStdString();
    // Back to the first stop for the other direction; false moves the focus backwards.
    first->setFocus(Qt::TabFocusReason);
    focusNextRound(focusScopeOf(first), false);
    EXPECT_FALSE(contact->isAncestorOf(QApplication::focusWidget()))
        << describe(QApplication::focusWidget()).toStdString();
}

TEST_F(EditCustomerDialogTest, BuildingTheFormKeepsTheStoredStateAndChoosingAnotherCountryClearsIt)
{
    // Two countries that differ in what matters here: "us" has the state "ny", "de" has none. "de"
    // comes first, which the later front() relies on.
    countries->onReadAll.answers(Result<QList<CountryEntity>>::success(
        {country(QStringLiteral("de")),
         country(QStringLiteral("us"), {CountryStateReference(QStringLiteral("ny"))}, QStringLiteral("+1"))}));
    owners->onRead.answers(Result<PatientOwnerPtr>::success(
        PatientOwner::build({.isPerson = true,
                             .id = PatientOwnerId(QStringLiteral("o1")),
                             .salutationApiValue = 1,
                             .firstName = QStringLiteral("Eva"),
                             .lastName = QStringLiteral("Berg"),
                             .street = QStringLiteral("Main St 1"),
                             .zipCode = QStringLiteral("10001"),
                             .city = QStringLiteral("New York"),
                             .country = CountryReference(QStringLiteral("us")),
                             .countryState = CountryStateReference(QStringLiteral("ny"))})));
    open(PatientOwnerId(QStringLiteral("o1")));
    WAIT_UNTIL(anchor() != nullptr && page()->view()->addressForm() != nullptr);
    // Polled, because the country list and the layout with states may settle only after the form
    // was built.
    WAIT_UNTIL(validateForm(anchor()) && page()->view()->addressForm()->showsStateLayout());
    EXPECT_EQ(cubit()->state().countryState, CountryStateReference(QStringLiteral("ny")));
    EXPECT_FALSE(cubit()->hasDataChanged()) << "showing the stored address changes nothing";

    cubit()->changeCountry(cubit()->state().countries.front()); // "de", without states
    WAIT_UNTIL(page()->view()->addressForm() != nullptr && !page()->view()->addressForm()->showsStateLayout());
    // "ny" belongs to "us" and means nothing in "de", so it is cleared, while the city that was
    // typed stays.
    EXPECT_FALSE(cubit()->state().countryState.has_value());
    EXPECT_EQ(page()->view()->addressForm()->cityField()->textField()->lineEdit()->text(), QStringLiteral("New York"));
}

TEST_F(EditCustomerDialogTest, ADialogClosedWhileItsSaveIsPendingIgnoresTheLateAnswer)
{
    owners->onCreate.holds();
    open();
    WAIT_UNTIL(anchor() != nullptr);
    fillPerson();
    anchor()->basicDialog()->activatePrimary();
    // Checked without waiting: the press must have validated the form and called the repository by
    // the time it returns.
    ASSERT_EQ(owners->onCreate.argumentList<0>().size(), 1);
    EXPECT_TRUE(cubit()->state().isLoading);

    route->pop();
    // The page must really be deleted before the answer is released, otherwise the late answer
    // would still meet a living dialog.
    WAIT_UNTIL(current.isNull());
    owners->onCreate.release(0); // the backend answers after all
    // Waits until the answer was delivered; without this the checks below could pass simply
    // because nothing had happened yet.
    WAIT_UNTIL(owners->onCreate.answered() == 1);
    QApplication::processEvents();
    EXPECT_TRUE(animalDialogsFor.isEmpty());
    EXPECT_FALSE(result.isValid());
}

// Needs neither host nor fakes: a presenter plays the part of the router, noting the route name
// and query and handing back a prepared value.
TEST(EditCustomerDialogPush, PushesTheRouteWithItsQueryAndReadsTheResultBack)
{
    QString routeName;
    EditCustomerDialog::Query query;
    QVariant answer = QVariant::fromValue(EditCustomerDialogResult{PatientOwnerId(QStringLiteral("n1")), true});
    // Captures by reference, so assigning answer later changes what the next push gets. The lambda
    // is a coroutine and its captures live in the presenter, which therefore has to outlive each
    // call; waitFor() finishes the call first.
    EditCustomerDialog::Presenter presenter = [&](const QString& name,
                                                  const EditCustomerDialog::Query& items) -> QCoro::Task<QVariant> {
        routeName = name;
        query = items;
        co_return answer;
    };
    const auto created = QCoro::waitFor(EditCustomerDialog::push(presenter, std::nullopt));
    EXPECT_EQ(routeName, QStringLiteral("editCustomer"));
    EXPECT_TRUE(query.isEmpty()) << "create mode with the second action";
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->patientOwnerId.value(), QStringLiteral("n1"));

    // An invalid variant is what an update closes with, and push() turns it into an empty
    // optional.
    answer = QVariant();
    const auto updated =
        QCoro::waitFor(EditCustomerDialog::push(presenter, PatientOwnerId(QStringLiteral("o1")), false));
    EXPECT_FALSE(updated.has_value());
    // Values that differ from the defaults travel as text, so the flag arrives as "false".
    EXPECT_EQ(query,
              (EditCustomerDialog::Query{{QStringLiteral("patientOwnerId"), QStringLiteral("o1")},
                                         {QStringLiteral("hasSecondaryActionQueryParam"), QStringLiteral("false")}}));
    // A variant holding some other type gives no result instead of a default one.
    EXPECT_FALSE(EditCustomerDialog::resultFrom(QVariant(QStringLiteral("other"))).has_value());
}

TEST_F(EditCustomerDialogTest, ALoadFailureShowsOnlyTheErrorBoxWhoseCloseEndsTheDialog)
{
    // One failing read is enough: the countries still load, yet no form may appear.
    tenants->onReadCurrentTenant.answers(Result<TenantTenant>::failure(failure(QStringLiteral("down"))));
    open();
    WAIT_UNTIL(host.findChild<MovraMessageBox*>(QStringLiteral("editCustomerErrorBox")) != nullptr);
    auto* box = host.findChild<MovraMessageBox*>(QStringLiteral("editCustomerErrorBox"));
    EXPECT_EQ(box->title(), QStringLiteral("Error"));
    EXPECT_EQ(page()->view()->anchorDialog(), nullptr);
    // Closing the box also finishes the route below it, since there is no form to return to.
    box->activatePrimary();
    WAIT_UNTIL(finished);
    EXPECT_FALSE(result.isValid());
}

TEST_F(EditCustomerDialogTest, ClosingAsksOnlyAfterAnEdit)
{
    open();
    WAIT_UNTIL(anchor() != nullptr);
    anchor()->basicDialog()->requestClose();
    WAIT_UNTIL(finished);
    EXPECT_EQ(DialogNavigator::of(&host)->routes().size(), 0) << "no question without an edit";

    // Still true from the first dialog; without the reset the later check that the dialog stays
    // open would fail.
    finished = false;
    open();
    WAIT_UNTIL(anchor() != nullptr);
    cubit()->changeTitle(QStringLiteral("Dr."));
    anchor()->basicDialog()->requestClose();
    // Checked without waiting, so the question has to be on the navigator when requestClose()
    // returns. The two routes are the dialog and the question.
    ASSERT_EQ(DialogNavigator::of(&host)->routes().size(), 2) << "the data-loss question";
    DialogNavigator::of(&host)->top()->pop(false); // "Continue editing"
    QApplication::processEvents();
    EXPECT_FALSE(finished);
    // Prepared before the question comes up, so this time no button has to be pressed and the
    // dialog closes by itself.
    MovraMessageBox::setNextAnswer(MessageBoxAnswer::primary); // "Cancel editing"
    anchor()->basicDialog()->requestClose();
    WAIT_UNTIL(finished);
    EXPECT_FALSE(result.isValid());
}

} // namespace
} // namespace movra
