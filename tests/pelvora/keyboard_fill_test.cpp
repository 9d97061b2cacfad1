// Every field of the dialogs that store what a practice types, set by keyboard alone in the
// running application against the seeded backend: Tab reaches the field, text is typed, a choice
// field is opened with Down, its mark starts on the chosen option, Escape closes it and keeps the
// value, the arrows move the mark and Return chooses; check boxes take Space, radio options the
// arrows. Ctrl+Enter saves, and the backend's store then holds each value.
#include "tests/pelvora/keyboard_app.h"

#include "core/bloc/provider_scope.h"
#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/components/features/animal_edit/animal_identification_form.h"
#include "core/components/features/animal_edit/animal_kind_form.h"
#include "core/components/features/animal_edit/animal_weight_form.h"
#include "core/components/features/animal_edit/edit_animal_view.h"
#include "core/components/features/animal_edit/single_animal_form.h"
#include "core/components/features/box_dialogs/box_sections.h"
#include "core/components/features/box_dialogs/create_box_dialog.h"
#include "core/components/features/box_dialogs/edit_box_dialog.h"
#include "core/components/features/customer_edit/edit_customer_dialog.h"
#include "core/components/features/edit_tenant/edit_tenant_dialog.h"
#include "core/components/features/invite_team_members/invite_team_member_dialog.h"
#include "core/components/features/tenant_settings/tenant_settings_page.h"
#include "core/components/features/medical_case_dialog/examination_section_item.h"
#include "core/components/features/medical_case_dialog/medical_case_edit_dialog.h"
#include "core/components/forms/address/address_form.h"
#include "core/components/forms/contact_data/contact_data_form.h"
#include "core/components/forms/personal_data/customer_name_form.h"
#include "core/components/forms/personal_data/personal_data_form.h"
#include "core/design/choice/movra_checkbox.h"
#include "core/design/choice/movra_radio_button.h"
#include "core/design/choice/movra_segmented_control.h"
#include "core/design/dialogs/movra_anchor_dialog.h"
#include "core/design/text_fields/movra_text_field.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/repositories/reference_data/domain/salutation.h"
#include "core/repositories/user/data/user_mappers.h"
#include "kivo_localization/reference_data_names.h"
#include "core/design/page_layouts/movra_tab_page_view.h"
#include "core/design/scaffold/movra_app_scaffold.h"
#include "pelvora/router/quarro_router.h"
#include "core/components/routes/route_arguments.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tulm_api/proto/box_lab_device.pb.h"
#include "tulm_api/proto/medical_care.pb.h"
#include "tulm_api/proto/patient.pb.h"
#include "tulm_api/proto/user_tenant.pb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QDateTime>
#include <QPointer>

#include <optional>

namespace {

using namespace movra::app_test;
namespace seed = movra::fake::seed;

using KeyboardFill = KeyboardApp;

// What the address and contact sections were set to.
struct AddressAndContact
{
    // The three texts are what was typed. The country is kept as the id read back from the field
    // after the choice, because the keyboard takes a neighbouring option that isn't known in
    // advance. It stays empty when nothing was chosen.
    QString street, zip, city, countryId;
    // The number is the typed text, while the prefix and the type are read from the phone row once
    // its choices are made. They are stored as the row reports them, so they can be compared with
    // the backend's strings directly.
    QString phoneNumber, phonePrefix, phoneType;
    QString mail, mailType;
};

// Fills the address with its country and the first phone and e-mail rows with their choices, by
// keyboard, in the order the form shows them. The forms are looked up anew at each step: a
// choice may build a part anew (the country the address form).
AddressAndContact fillAddressAndContact(const std::function<movra::AddressForm*()>& address,
                                        const std::function<movra::ContactDataForm*()>& contact)
{
    // The typed values are set here once and used both for typing and for the later comparison
    // with the store, so a changed value needs no second edit in the expectations.
    AddressAndContact set;
    set.street = QStringLiteral("Lindenallee 7");
    set.zip = QStringLiteral("53111");
    set.city = QStringLiteral("Bonn");
    set.phoneNumber = QStringLiteral("2281234567");
    set.mail = QStringLiteral("post@lindenallee.example.org");
    // The form that address() returns is used without a null check, so a caller must have waited
    // for the address form to exist first. The same holds for contact() further down.
    KeyboardFill::type(address()->streetField(), set.street, "Straße");
    KeyboardFill::type(address()->postalCodeField(), set.zip, "PLZ");
    KeyboardFill::type(address()->cityField(), set.city, "Ort");
    // The label that chooseAnother returns is dropped, since the store holds ids and not labels.
    // The id comes from the selected option in the field, looked up again because the choice may
    // have replaced the form.
    KeyboardFill::chooseAnother(address()->countryField(), "Land");
    if (const auto country = KeyboardFill::chosen(address()->countryField())) {
        set.countryId = country->id;
    }
    // value(0) gives a null pointer when the list has no rows, where indexing would assert. That
    // lets the check below turn a missing row into a readable failure.
    const auto phone = [&] { return contact()->phoneList()->rows().value(0); };
    const auto mail = [&] { return contact()->eMailList()->rows().value(0); };
    // This function returns a value, so a gtest ASSERT, which returns nothing, cannot be used
    // here. The failure is recorded instead and the half-filled result returned; the callers stop
    // on HasFailure() before they save.
    if (phone() == nullptr || mail() == nullptr) {
        ADD_FAILURE() << "a phone and an e-mail row are shown";
        return set;
    }
    KeyboardFill::chooseAnother(phone()->typeField(), "Telefon: Kategorie");
    KeyboardFill::chooseAnother(phone()->callingCodeField(), "Telefon: Vorwahl");
    KeyboardFill::type(phone()->numberField(), set.phoneNumber, "Telefonnummer");
    // Prefix and type are read from the row's combined phone number after both choices and the
    // typing are done. Reading them earlier would record the options from before the keyboard
    // moved.
    set.phonePrefix = phone()->phoneNumber().countryCallingCode;
    set.phoneType = phone()->phoneNumber().type.id().value();
    KeyboardFill::chooseAnother(mail()->typeField(), "E-Mail: Kategorie");
    KeyboardFill::type(mail()->addressField(), set.mail, "E-Mail-Adresse");
    set.mailType = mail()->eMail().typeReference.id().value();
    return set;
}

// The address comes in as separate strings because the two messages keep it in different places:
// the customer has street and city on the message itself, the practice in a nested address. Phones
// and e-mails have the same accessors on both, so the message is passed whole for those.
template<class Message>
void expectAddressAndContact(const AddressAndContact& set, const Message& stored, const std::string& street,
                             const std::string& zip, const std::string& city, const std::string& country)
{
    EXPECT_EQ(street, set.street.toStdString());
    EXPECT_EQ(zip, set.zip.toStdString());
    EXPECT_EQ(city, set.city.toStdString());
    // An empty id would mean that no country was chosen. Without this check an empty choice and an
    // empty stored id would compare equal on the next line and the test would pass for nothing.
    EXPECT_FALSE(set.countryId.isEmpty());
    EXPECT_EQ(country, set.countryId.toStdString());
    // Exactly one phone is expected because the fill writes into the existing first row and adds
    // none. The ASSERT also keeps phone_numbers(0) from being read on an empty list; it leaves
    // this helper only, not the test that called it.
    ASSERT_EQ(stored.phone_numbers_size(), 1);
    EXPECT_EQ(stored.phone_numbers(0).phone_number(), set.phoneNumber.toStdString());
    EXPECT_EQ(stored.phone_numbers(0).prefix(), set.phonePrefix.toStdString());
    EXPECT_EQ(stored.phone_numbers(0).type_id(), set.phoneType.toStdString());
    ASSERT_EQ(stored.mail_addresses_size(), 1);
    EXPECT_EQ(stored.mail_addresses(0).mail_address(), set.mail.toStdString());
    EXPECT_EQ(stored.mail_addresses(0).type_id(), set.mailType.toStdString());
}

// Jonas Weber: salutation, title, names, address with its country, the phone with its category
// and dialling code, the e-mail with its category.
TEST_F(KeyboardFill, CustomerDialog)
{
    signIn();
    auto* view = open<movra::EditCustomerView>(
        QStringLiteral("editCustomer"),
        {{QStringLiteral("patientOwnerId"), QString::fromLatin1(seed::kOwnerJonasWeber)}},
        [](movra::EditCustomerView* v) {
            movra::ContactDataForm* contact = v->contactDataForm();
            // Both lists must have finished loading and show one row each before a key is pressed:
            // fillAddressAndContact works on row 0, and expectAddressAndContact later expects a
            // single phone and a single e-mail.
            return v->anchorDialog() && v->personalDataForm() && v->addressForm() && contact &&
                   !contact->phoneList()->isShowingProgress() && !contact->eMailList()->isShowingProgress() &&
                   contact->phoneList()->rows().size() == 1 && contact->eMailList()->rows().size() == 1;
        },
        "the customer dialog with its contact rows");
    ASSERT_NE(view, nullptr);
    QWidget* dialog = view; // its parts may be built anew while it is filled
    // The row is read before anything is typed, because the last two expectations compare the
    // saved country and dialling prefix with the ones the customer started with.
    const auto before = row<PatientOwner_PatientOwnerServiceDto>(seed::kPatientOwnerTable, seed::kOwnerJonasWeber);
    ASSERT_TRUE(before && before->phone_numbers_size() == 1);

    // Person or company, by the arrows: the company's form comes, and the person's comes back.
    movra::MovraSegmentedControlFormField* kind = view->typeSwitch() ? view->typeSwitch()->control() : nullptr;
    // reach reports a null control and returns false, so a missing switch ends the test here,
    // before activeIndex() is called on it. Stop::any is needed where the focus may land on a
    // button, which Stop::editor does not accept as a stop.
    ASSERT_TRUE(reach(kind, "Person/Firma", Stop::any));
    // The starting index is remembered rather than assumed, so the test does not depend on which
    // side the person stands. With the person at 0 the keys are Right and then Left; at any other
    // index they are Left and then Right.
    const int person = kind->activeIndex();
    press(person == 0 ? Qt::Key_Right : Qt::Key_Left);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // A changed index alone is not enough: the company's name form must be there too. The
            // switch is asked for anew on each poll, since the change of form may replace it.
            return view->typeSwitch() && view->typeSwitch()->control()->activeIndex() != person &&
                   view->customerNameForm();
        },
        10000))
        << "the arrow did not make the customer a company";
    // The key that switches back is sent to whatever has the focus, without another reach. If the
    // focus had left the switch, that arrow would act on some other control.
    EXPECT_TRUE(view->typeSwitch() && holdsFocus(view->typeSwitch()->control(), Stop::any))
        << "the keyboard left the switch for " << describe(focused());
    press(person == 0 ? Qt::Key_Left : Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Waiting for the personal data form as well as the index matters here, because the
            // next steps call straight into personalDataForm().
            return view->typeSwitch() && view->typeSwitch()->control()->activeIndex() == person &&
                   view->personalDataForm();
        },
        10000))
        << "the arrow did not make the customer a person again";
    // chooseNextRadio gives the new index, or -1 when nothing else could be chosen, so 0 is a
    // valid result. With two options and the second chosen (index 1), there is none to the right,
    // so it presses Left and returns 0.
    ASSERT_GE(chooseNextRadio(view->personalDataForm()->salutationField(), "Anrede"), 0);
    // This is the value of the chosen option and not its position among the buttons. It is
    // compared later with the stored salutation once that has been translated to the same
    // numbering.
    const int salutation = view->personalDataForm()->salutationField()->field()->value().toInt();
    type(view->personalDataForm()->titleField(), QStringLiteral("Prof."), "Titel");
    type(view->personalDataForm()->firstNameField(), QStringLiteral("Jonas Maria"), "Vorname");
    type(view->personalDataForm()->lastNameField(), QStringLiteral("Weber-Lang"), "Nachname");
    const AddressAndContact set =
        fillAddressAndContact([&] { return view->addressForm(); }, [&] { return view->contactDataForm(); });
    // The helpers mostly record their failures without stopping the test. Checking HasFailure()
    // here, which also counts non-fatal ones, prevents a partly filled dialog from being saved and
    // then failing again on each stored value.
    ASSERT_FALSE(HasFailure());

    saveByKeyboard(dialog, "the customer dialog");
    // The condition looks for the last name typed above, so the row as it was before the save is
    // not taken for the result. The other values are checked only on a row that already carries
    // the new name.
    const auto after = rowOnce<PatientOwner_PatientOwnerServiceDto>(
        seed::kPatientOwnerTable, QString::fromLatin1(seed::kOwnerJonasWeber),
        [](const auto& now) { return now.last_name() == "Weber-Lang"; });
    ASSERT_TRUE(after);
    // The stored salutation is in the backend's numbering, so it goes through fromApiValue before
    // it is compared with the value of the radio option.
    EXPECT_EQ(int(movra::salutation::fromApiValue(after->salutation())), salutation);
    EXPECT_EQ(after->title().value(), "Prof.");
    EXPECT_EQ(after->first_name(), "Jonas Maria");
    expectAddressAndContact(set, *after, after->street(), after->zip_code(), after->city(), after->country_id());
    // The backend offers several countries: the keyboard moved both choices to another one.
    EXPECT_NE(after->country_id(), before->country_id());
    EXPECT_NE(after->phone_numbers(0).prefix(), before->phone_numbers(0).prefix());
}

// Marks the option named `label` with the arrows in the opened list and takes it with Return.
template<class T>
bool chooseNamed(movra::MovraSimpleComboBox<T>* field, const QString& label, const char* what)
{
    // A null field returns false with no message of its own, and the ASSERT_TRUE around the call
    // reports it. When the field exists but Tab does not get there, reach has already recorded the
    // failure.
    if (field == nullptr || !KeyboardFill::reach(field->comboBox(), what)) {
        return false;
    }
    auto& cubit = field->comboBox()->cubit();
    KeyboardFill::press(Qt::Key_Down);
    // The list can be visible before its options have arrived. Waiting for both keeps the arrow
    // keys from being spent on an empty list, where no mark could move.
    if (!QTest::qWaitFor(
            [&] {
                const auto& state = cubit.state();
                return state.isOverlayVisible && !state.optionParents.isEmpty() &&
                       !state.optionParents.front().options.isEmpty();
            },
            10000)) {
        ADD_FAILURE() << what << ": Down does not open the list with its options";
        return false;
    }
    // The option under the mark may be absent, so it is tested before its label is read. The match
    // is on the label as shown, so the caller must pass the name in the language the application
    // displays.
    const auto marked = [&] { return cubit.state().focusedOption() && cubit.state().focusedOption()->label == label; };
    // No key is pressed if the mark already stands on the wanted option. Otherwise Down is pressed
    // until it does, and the limit of 200 ends the loop when the label is not found.
    for (int i = 0; i < 200 && !marked(); ++i) {
        KeyboardFill::press(Qt::Key_Down);
    }
    if (!marked()) {
        ADD_FAILURE() << what << ": the arrows never mark " << label.toStdString();
        return false;
    }
    KeyboardFill::press(Qt::Key_Return);
    // Both conditions are needed: a closed list alone could also mean that the choice was dropped,
    // and a matching label alone would not show that Return closed the list.
    const bool taken = QTest::qWaitFor(
        [&] {
            const auto& state = cubit.state();
            return !state.isOverlayVisible && state.selectedOption && state.selectedOption->label == label;
        },
        5000);
    EXPECT_TRUE(taken) << what << ": Return did not take " << label.toStdString();
    return taken;
}

// A customer moving to the United States: the address asks for the state between city and postal
// code, and the country and state arrive on the backend.
TEST_F(KeyboardFill, CustomerAddressInTheUnitedStates)
{
    signIn();
    auto* view = open<movra::EditCustomerView>(
        QStringLiteral("editCustomer"),
        {{QStringLiteral("patientOwnerId"), QString::fromLatin1(seed::kOwnerJonasWeber)}},
        [](movra::EditCustomerView* v) { return v->anchorDialog() && v->addressForm(); }, "the customer dialog");
    ASSERT_NE(view, nullptr);
    QWidget* dialog = view;
    // This sets the starting point. If the state were already shown for the seeded address, the
    // wait after the country choice would succeed without proving anything.
    ASSERT_FALSE(view->addressForm()->showsStateLayout()) << "a German address has no state";

    // The label is looked up from the country's id, so the test follows the displayed name instead
    // of spelling it out. The same is done for the state below.
    const QString unitedStates = movra::ReferenceDataNames::nameOf(QString::fromLatin1(seed::kCountryUnitedStates));
    ASSERT_TRUE(chooseNamed(view->addressForm()->countryField(), unitedStates, "Land"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The form is asked for again on each poll and may be null for a moment while it is
            // replaced. The state field must also be visible, since it could exist while still
            // hidden.
            movra::AddressForm* address = view->addressForm();
            return address && address->showsStateLayout() && address->stateField() &&
                   address->stateField()->isVisible();
        },
        10000))
        << "the United States do not show the state choice";
    // The pointer is taken only now, after the country was chosen and the state layout has
    // appeared, because a form held from before that choice might no longer be the one on screen.
    movra::AddressForm* address = view->addressForm();
    // The fields may sit in different containers, so their own positions could not be compared.
    // Mapping each one's top left corner into the address form gives all three a common origin.
    const auto at = [&](QWidget* w) { return w->mapTo(address, QPoint(0, 0)); };
    const QPoint city = at(address->cityField());
    const QPoint state = at(address->stateField());
    const QPoint zip = at(address->postalCodeField());
    EXPECT_EQ(state.y(), zip.y()) << "state and postal code share a row";
    EXPECT_LT(state.x(), zip.x()) << "the state comes before the postal code";
    // The city may stand on a row above the state or to its left on the same row. With the city at
    // (0, 80), the state at (0, 150) and the postal code at (200, 150), the first half holds, and
    // the two checks above hold as well.
    EXPECT_TRUE(city.y() < state.y() || (city.y() == state.y() && city.x() < state.x())) << "the city comes first";

    const QString california = movra::ReferenceDataNames::nameOf(QString::fromLatin1(seed::kStateCalifornia));
    ASSERT_TRUE(chooseNamed(address->stateField(), california, "Bundesstaat"));
    // The chosen state is kept as an option value, so the stored id can be compared with what the
    // field really held and not with the label that was searched for.
    const auto chosenState = KeyboardFill::chosen(view->addressForm()->stateField());
    ASSERT_TRUE(chosenState);
    KeyboardFill::type(view->addressForm()->cityField(), QStringLiteral("Sacramento"), "Ort");
    KeyboardFill::type(view->addressForm()->postalCodeField(), QStringLiteral("95814"), "PLZ");
    ASSERT_FALSE(HasFailure());

    saveByKeyboard(dialog, "the customer dialog");
    // The city is the value waited for, as it is typed in this test and so marks the row as saved.
    // The country, state and postal code are then read from that same row.
    const auto after = rowOnce<PatientOwner_PatientOwnerServiceDto>(
        seed::kPatientOwnerTable, QString::fromLatin1(seed::kOwnerJonasWeber),
        [](const auto& now) { return now.city() == "Sacramento"; });
    ASSERT_TRUE(after);
    EXPECT_EQ(after->country_id(), seed::kCountryUnitedStates);
    EXPECT_EQ(QString::fromStdString(after->state_id()), chosenState->id);
    EXPECT_EQ(after->zip_code(), "95814");
}

// The practice: its three name lines, its address with the country and its phone and e-mail.
TEST_F(KeyboardFill, PracticeDialog)
{
    signIn();
    auto* view = open<movra::EditTenantView>(
        QStringLiteral("editTenant"),
        {{QStringLiteral("tenantIdQueryParam"), QString::fromLatin1(seed::kPracticeStadtpark)}},
        [](movra::EditTenantView* v) {
            movra::ContactDataForm* contact = v->contactDataForm();
            // The contact lists must have settled on one row each, as in the customer dialog,
            // because the shared fill and its expectations work on the first row and expect no
            // second.
            return v->anchorDialog() && v->nameForm() && v->addressForm() && contact &&
                   !contact->phoneList()->isShowingProgress() && !contact->eMailList()->isShowingProgress() &&
                   contact->phoneList()->rows().size() == 1 && contact->eMailList()->rows().size() == 1;
        },
        "the practice dialog with its contact rows");
    ASSERT_NE(view, nullptr);
    QWidget* dialog = view; // its parts may be built anew while it is filled

    type(view->nameForm()->line(0), QStringLiteral("Tierarztpraxis am Rhein"), "Name");
    type(view->nameForm()->line(1), QStringLiteral("Kleintiere"), "Namenszusatz 1");
    type(view->nameForm()->line(2), QStringLiteral("und Exoten"), "Namenszusatz 2");
    const AddressAndContact set =
        fillAddressAndContact([&] { return view->addressForm(); }, [&] { return view->contactDataForm(); });
    ASSERT_FALSE(HasFailure());

    saveByKeyboard(dialog, "the practice dialog");
    const auto after =
        rowOnce<Tenant_TenantServiceDto>(seed::kTenantTable, QString::fromLatin1(seed::kPracticeStadtpark),
                                         [](const auto& now) { return now.name() == "Tierarztpraxis am Rhein"; });
    ASSERT_TRUE(after);
    EXPECT_EQ(after->name_addition1(), "Kleintiere");
    EXPECT_EQ(after->name_addition2(), "und Exoten");
    // The practice keeps its address in a nested message, so its parts are unpacked here, while
    // the phones and e-mails are read from the tenant message itself.
    expectAddressAndContact(set, *after, after->address().street(), after->address().zip_code(),
                            after->address().city(), after->address().country_id());
}

// Bello: his names, species, breed, breed type, sex, birthday and whether it is estimated, the
// identification mark with its type, the coat and colour, the weight with its date and whether it
// is estimated, and the notes.
TEST_F(KeyboardFill, AnimalDialog)
{
    signIn();
    // Bello's row is needed twice: his owner's id goes into the route's arguments now, and his
    // breed type is compared with the saved one at the end.
    const auto bello = row<Animal_PatientServiceDto>(seed::kAnimalTable, seed::kAnimalBello);
    ASSERT_TRUE(bello);
    movra::routes::EditAnimalArguments arguments{
        movra::PatientOwnerId(QString::fromStdString(bello->patient_owner_id())), false,
        movra::TypedAnimalId(QString::fromStdString(bello->id()), false)};
    auto* view = open<movra::EditAnimalView>(
        QStringLiteral("editAnimal"), arguments.query(),
        [](movra::EditAnimalView* v) {
            // The dialog counts as loaded once it shows one weight row and one identification
            // mark. The lambdas further down take entry 0 of each list and use it directly, so an
            // empty list must not get past this wait.
            return v->anchorDialog() && v->singleAnimalForm() && v->speciesForm() && v->identificationForm() &&
                   v->weightForm() && v->medicalHintsForm() && v->weightForm()->rows().size() == 1 &&
                   v->identificationForm()->featureList()->inputs().size() == 1;
        },
        "the animal dialog");
    ASSERT_NE(view, nullptr);
    QWidget* dialog = view; // its parts may be built anew while it is filled

    // This pointer is used for the three names and no longer after that. The parts filled later
    // are looked up through lambdas instead, because choices such as the species may build them
    // anew.
    movra::SingleAnimalForm* names = view->singleAnimalForm();
    type(names->nameField(), QStringLiteral("Bello II"), "Rufname");
    type(names->officialNameField(), QStringLiteral("Bello vom Rheinufer"), "Offizieller Name");
    // The breeding name is checked to be on show before it is typed, so that its absence is
    // reported as such and not as a field that Tab never reaches.
    ASSERT_TRUE(names->isLineageNameShown());
    type(names->lineageNameField(), QStringLiteral("vom Rheinufer"), "Zuchtname");
    const auto kind = [&] { return view->speciesForm(); };
    // The species must come before the breed, the food animal box, the breed type and the sex.
    // Choosing it later would take back values already set and leave the recorded ones out of
    // date.
    chooseAnother(kind()->speciesField(), "Tierart");
    const QString species = chosen(kind()->speciesField()).value_or(QString());
    // A new species takes back the breed and the sex: both are chosen again.
    chooseAnother(kind()->breedField(), "Rasse");
    const QString breed = chosen(kind()->breedField()).value_or(QString());
    // This stays empty when the box is missing or disabled for the chosen species. The stored flag
    // is then not compared at all, which differs from expecting it to be false.
    std::optional<bool> foodAnimal;
    if (kind()->foodAnimalField()->isEnabled() && !kind()->foodAnimalField()->checkboxes().isEmpty() &&
        kind()->foodAnimalField()->checkboxes().front()->isEnabled()) {
        toggle(kind()->foodAnimalField(), "Lebensmittelliefernd");
        // The value is read after the toggle and not assumed, since toggle flips whatever was
        // there: a box that was ticked ends up unticked, and that is then what the store must
        // hold.
        foodAnimal = kind()->foodAnimalField()->checkboxes().front()->value();
    }
    ASSERT_GE(chooseNextRadio(kind()->breedTypeField(), "Rassetyp"), 0);
    // Kept just for the failure message of the breed type check, to show which option the radio
    // group held when the stored value turns out to be unknown.
    const QVariant breedType = kind()->breedTypeField()->field()->value();
    // The day comes first: 03.04.2019 is 3 April, and the expectations below read day 3 and month
    // 4. Because the two numbers differ, a swap of day and month would be noticed.
    type(kind()->birthdayField(), QStringLiteral("03.04.2019"), "Geburtsdatum");
    toggle(kind()->estimatedField(), "Geschätzt (Geburtsdatum)");
    const bool birthdayEstimated = kind()->estimatedField()->checkboxes().front()->value();
    chooseAnother(kind()->genderField(), "Geschlecht");
    const QString gender = chosen(kind()->genderField()).value_or(QString());

    const auto identification = [&] { return view->identificationForm(); };
    // The mark's row is fetched for each use, and value(0) rather than an index is used on the
    // list. The wait at the opening made sure that there is one entry.
    const auto mark = [&] { return identification()->featureList()->inputs().value(0); };
    chooseAnother(mark()->typeField(), "Art der Kennzeichnung");
    type(mark()->numberField(), QStringLiteral("276098106543210"), "Kennzeichnung");
    const QString markType = chosen(mark()->typeField()).value_or(QString());
    chooseAnother(identification()->coatOfHairField(), "Fellart");
    const QString coat = chosen(identification()->coatOfHairField()).value_or(QString());
    type(identification()->hairColorField(), QStringLiteral("schwarz-weiß"), "Fellfarbe");

    const auto weight = [&] { return view->weightForm()->rows().value(0); };
    // The weight is typed with a decimal comma, and the store is expected to hold the number 7.2.
    // A comma that was ignored would give 72 and fail the comparison.
    type(weight()->weightField(), QStringLiteral("7,2"), "Gewicht");
    type(weight()->dateField(), QStringLiteral("01.12.2026"), "Gewogen am");
    toggle(weight()->estimatedField(), "Geschätzt (Gewicht)");
    const bool weightEstimated = weight()->estimatedField()->checkboxes().front()->value();
    type(view->medicalHintsForm()->notesField(), QStringLiteral("Beißt beim Krallenschneiden"), "Hinweise");
    ASSERT_FALSE(HasFailure());

    saveByKeyboard(dialog, "the animal dialog");
    const auto after =
        rowOnce<Animal_PatientServiceDto>(seed::kAnimalTable, QString::fromLatin1(seed::kAnimalBello),
                                          [](const auto& now) { return now.calling_name() == "Bello II"; });
    ASSERT_TRUE(after);
    EXPECT_EQ(after->official_name().value(), "Bello vom Rheinufer");
    EXPECT_EQ(after->lineage_name().value(), "vom Rheinufer");
    EXPECT_EQ(QString::fromStdString(after->species_id().value()), species);
    EXPECT_EQ(QString::fromStdString(after->breed_id().value()), breed);
    if (foodAnimal) {
        EXPECT_EQ(after->is_food_producing_animal(), *foodAnimal);
    }
    // The stored breed type is not compared with the radio option's own value. It has to be a
    // known type and differ from the one Bello had, which together show that the choice was saved.
    EXPECT_NE(after->breed_type().value(), BREED_UNKNOWN) << breedType.toString().toStdString();
    EXPECT_NE(after->breed_type().value(), bello->breed_type().value()) << "the breed type chosen was not saved";
    EXPECT_EQ(after->birthday().year(), 2019);
    EXPECT_EQ(after->birthday().month(), 4);
    EXPECT_EQ(after->birthday().day(), 3);
    EXPECT_EQ(after->is_birthday_estimated(), birthdayEstimated);
    EXPECT_EQ(QString::fromStdString(after->gender_id().value()), gender);
    ASSERT_EQ(after->identification_marks_size(), 1);
    EXPECT_EQ(after->identification_marks(0).value(), "276098106543210");
    EXPECT_EQ(QString::fromStdString(after->identification_marks(0).type_id()), markType);
    EXPECT_EQ(QString::fromStdString(after->animal_coat_id().value()), coat);
    EXPECT_EQ(after->color().value(), "schwarz-weiß");
    // One weight is expected because the existing row was changed and none added. The ASSERT also
    // protects the reads of weights(0) that follow.
    ASSERT_EQ(after->weights_size(), 1);
    EXPECT_DOUBLE_EQ(after->weights(0).weight_in_kg(), 7.2);
    EXPECT_EQ(after->weights(0).is_weight_estimated(), weightEstimated);
    // The timestamp is turned into a local date, written as ISO text and cut to seven characters:
    // 2026-12-01 becomes 2026-12. Year and month are compared, and the day takes no part in the
    // check.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(after->weights(0).weighed_at_utc().seconds())
                  .date()
                  .toString(Qt::ISODate)
                  .left(7),
              QStringLiteral("2026-12"));
    EXPECT_EQ(after->notes().value(), "Beißt beim Krallenschneiden");
}

// Bello's check-up: the reason. The responsible veterinarian is chosen by keyboard (and by click)
// in EditDialogs.CaseResponsiblePersonIsChosenAnewByClickAndByKeyboard.
TEST_F(KeyboardFill, CaseDialog)
{
    signIn();
    auto* view = open<movra::MedicalCaseEditView>(
        QStringLiteral("createEditMedicalCase"),
        {{QStringLiteral("medicalCaseId"), QString::fromLatin1(seed::kCaseBelloCheckUp)},
         {QStringLiteral("readOnlyMode"), QStringLiteral("false")}},
        [](movra::MedicalCaseEditView* v) {
            // The field's presence is not enough here: the section's state must also be
            // initialized before typing starts, so the wait covers both the widgets and the data
            // behind them.
            return v->anchorDialog() && v->examinationSection() && v->examinationSection()->reasonField() &&
                   v->examinationSection()->cubit()->state().isInitialized;
        },
        "the case dialog");
    ASSERT_NE(view, nullptr);
    QWidget* dialog = view; // its parts may be built anew while it is filled
    type(view->examinationSection()->reasonField(), QStringLiteral("Lahmheit vorne links"), "Grund");
    ASSERT_FALSE(HasFailure());
    saveByKeyboard(dialog, "the case dialog");
    // The condition is itself the check: a row is accepted only with the typed reason, so finding
    // one is all that has to be expected afterwards.
    const auto after = rowOnce<MedicalCase_MedicalCareServiceDto>(
        seed::kMedicalCaseTable, QString::fromLatin1(seed::kCaseBelloCheckUp),
        [](const auto& now) { return now.reason() == "Lahmheit vorne links"; });
    EXPECT_TRUE(after);
}

// What the network and display fields of a box were set to.
struct BoxSettings
{
    // These are ids read back from the fields, as the options taken are not known beforehand. An
    // empty string means that the choice did not happen, and expectBoxNetworkAndDisplay treats it
    // as a failure.
    QString country, language, timezone;
};

// The fixed addresses and the display's country, language and time zone, by keyboard.
BoxSettings fillBoxNetworkAndDisplay(const std::function<movra::BoxNetworkFields*()>& network,
                                     const std::function<movra::BoxNetworkFields*()>& display)
{
    KeyboardFill::type(network()->ipAddressField(), QStringLiteral("192.168.20.15"), "IP-Adresse");
    KeyboardFill::type(network()->subnetMaskField(), QStringLiteral("255.255.254.0"), "Subnetzmaske");
    KeyboardFill::type(network()->gatewayField(), QStringLiteral("192.168.20.1"), "Gateway");
    KeyboardFill::type(network()->dnsField(), QStringLiteral("192.168.20.2"), "DNS");
    BoxSettings set;
    KeyboardFill::chooseAnother(display()->countryField(), "Land");
    // The country option carries its id directly, while the language and time zone options carry a
    // reference that holds it. That is why the ids are unpacked differently in the three blocks.
    if (const auto country = KeyboardFill::chosen(display()->countryField())) {
        set.country = country->id;
    }
    KeyboardFill::chooseAnother(display()->languageField(), "Sprache");
    if (const auto language = KeyboardFill::chosen(display()->languageField())) {
        set.language = language->reference.id().value();
    }
    KeyboardFill::chooseAnother(display()->timezoneField(), "Zeitzone");
    if (const auto timezone = KeyboardFill::chosen(display()->timezoneField())) {
        set.timezone = timezone->reference.id().value();
    }
    return set;
}

// Shared by the edit and the new box tests. It holds the literal addresses that
// fillBoxNetworkAndDisplay types, whereas the display values come in through the settings recorded
// during the fill.
void expectBoxNetworkAndDisplay(const BoxSettings& set, const Box_BoxServiceDto& stored)
{
    EXPECT_EQ(stored.ip_address().value(), "192.168.20.15");
    EXPECT_EQ(stored.subnet_mask().value(), "255.255.254.0");
    EXPECT_EQ(stored.gateway().value(), "192.168.20.1");
    EXPECT_EQ(stored.dns().value(), "192.168.20.2");
    // All three choices must have given an id. Otherwise an empty recorded id could match an empty
    // stored one in the comparisons that follow.
    EXPECT_FALSE(set.country.isEmpty() || set.language.isEmpty() || set.timezone.isEmpty());
    EXPECT_EQ(QString::fromStdString(stored.country_id().value()), set.country);
    EXPECT_EQ(QString::fromStdString(stored.language_id().value()), set.language);
    EXPECT_EQ(QString::fromStdString(stored.timezone_id().value()), set.timezone);
}

// Fixed addresses are confirmed before they are saved: Ctrl+Enter asks, and Ctrl+Enter in the
// question confirms (its primary action); the dialog then closes.
void saveBoxByKeyboard(KeyboardFill& test, QWidget* dialog, const char* what)
{
    // This key goes to the focused control in the dialog and opens the question. The helper is a
    // free function, so it takes the test object to reach window(), while the key and focus
    // helpers are static.
    KeyboardFill::press(Qt::Key_Return, Qt::ControlModifier);
    QWidget* question = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            question = test.window().findChild<QWidget*>(QStringLiteral("boxNetworkConfirmation"));
            // Being visible is not enough: the focus must already be inside the question, because
            // the second Ctrl+Enter goes to the focused widget. Sent too early, it would land in
            // the dialog underneath.
            return question != nullptr && question->isVisible() && question->isAncestorOf(KeyboardFill::focused());
        },
        20000))
        << what << ": the addresses are not confirmed first (the focus is on "
        << KeyboardFill::describe(KeyboardFill::focused()) << ")";
    // The wait is for the dialog itself to be hidden or destroyed, not just the question. A
    // question that closes while the dialog stays open is therefore reported as a failed save.
    KeyboardFill::saveByKeyboard(dialog, what);
}

// The lab box: its name, its fixed network addresses and its display's country, language and
// time zone.
TEST_F(KeyboardFill, BoxDialog)
{
    signIn();
    movra::routes::EditBoxArguments arguments{movra::TenantId(QString::fromLatin1(seed::kPracticeStadtpark)),
                                              movra::BoxSerialNumber(QString::fromLatin1(seed::kBoxStadtparkLab))};
    auto* page = open<movra::EditBoxPage>(
        QStringLiteral("editBox"), arguments.query(),
        [](movra::EditBoxPage* p) {
            // Three separate sections are awaited because the steps below look each one up and
            // call into it without a further check.
            return p->view() && p->view()->dialog() && p->view()->findChild<movra::BoxConfigurationSection*>() &&
                   p->view()->findChild<movra::BoxNetworkSettingsSection*>() &&
                   p->view()->findChild<movra::BoxLanguageSection*>();
        },
        "the box dialog");
    ASSERT_NE(page, nullptr);
    type(page->view()->findChild<movra::BoxConfigurationSection*>()->nameField(), QStringLiteral("Labor Erdgeschoss"),
         "Name");
    // In this dialog the addresses and the display choices live in two different sections, so two
    // lookups are passed. Each one searches again when called, in case a choice has replaced the
    // section.
    const BoxSettings set =
        fillBoxNetworkAndDisplay([&] { return page->view()->findChild<movra::BoxNetworkSettingsSection*>()->fields(); },
                                 [&] { return page->view()->findChild<movra::BoxLanguageSection*>()->fields(); });
    ASSERT_FALSE(HasFailure());

    saveBoxByKeyboard(*this, page, "the box dialog");
    // An ASSERT inside saveBoxByKeyboard returns from that helper alone. This check carries the
    // failure over to the test, so that it does not go on to wait for a row that was never saved.
    ASSERT_FALSE(HasFatalFailure());
    const auto after = rowOnce<Box_BoxServiceDto>(seed::kBoxTable, QString::fromLatin1(seed::kBoxStadtparkLab),
                                                  [](const auto& now) { return now.name() == "Labor Erdgeschoss"; });
    ASSERT_TRUE(after);
    expectBoxNetworkAndDisplay(set, *after);
}

// A new box in two steps: its name and serial number, Ctrl+Enter to the next step, then its
// network and display.
TEST_F(KeyboardFill, NewBoxDialog)
{
    signIn();
    auto* page = open<movra::CreateBoxPage>(
        QStringLiteral("createBox"), {{QStringLiteral("tenantId"), QString::fromLatin1(seed::kPracticeStadtpark)}},
        [](movra::CreateBoxPage* p) {
            // Just the first step's section is awaited here. The network and language section is
            // looked for only after Ctrl+Enter has moved the stepper on.
            return p->view() && p->view()->stepper() && p->view()->findChild<movra::BoxConfigurationSection*>();
        },
        "the new box dialog");
    ASSERT_NE(page, nullptr);
    const auto configuration = [&] { return page->view()->findChild<movra::BoxConfigurationSection*>(); };
    type(configuration()->nameField(), QStringLiteral("Empfang 2"), "Name");
    // The serial number is also the key under which the new row is read at the end, so the same
    // seed constant must be used in both places.
    type(configuration()->serialNumberField(), QString::fromLatin1(seed::kBoxUnregistered), "Seriennummer");
    ASSERT_FALSE(HasFailure());
    press(Qt::Key_Return, Qt::ControlModifier);
    movra::BoxNetworkLanguageSection* section = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            section = page->view()->findChild<movra::BoxNetworkLanguageSection*>();
            // Besides the section being visible, the focus must lie within the page. The filling
            // that follows starts with Tab from the focused control, and press fails when nothing
            // has the focus.
            return section != nullptr && section->isVisible() && focused() != nullptr && page->isAncestorOf(focused());
        },
        20000))
        << "Ctrl+Enter did not lead to the network step (the focus is on " << describe(focused()) << ")";
    settle();
    const auto fields = [&] { return page->view()->findChild<movra::BoxNetworkLanguageSection*>()->fields(); };
    // In the new box dialog one section holds both the addresses and the display choices, so the
    // same lookup serves for both parameters.
    const BoxSettings set = fillBoxNetworkAndDisplay(fields, fields);
    ASSERT_FALSE(HasFailure());

    saveBoxByKeyboard(*this, page, "the new box dialog");
    ASSERT_FALSE(HasFatalFailure());
    const auto after = rowOnce<Box_BoxServiceDto>(seed::kBoxTable, QString::fromLatin1(seed::kBoxUnregistered),
                                                  [](const auto& now) { return now.name() == "Empfang 2"; });
    ASSERT_TRUE(after);
    expectBoxNetworkAndDisplay(set, *after);
}

// A new team member: salutation, role, title, names and e-mail address.
TEST_F(KeyboardFill, InviteDialog)
{
    signIn();
    auto* view = open<movra::InviteTeamMemberView>(
        QStringLiteral("inviteTeamMember"),
        {{QStringLiteral("tenantId"), QString::fromLatin1(seed::kPracticeStadtpark)}},
        [](movra::InviteTeamMemberView* v) { return v->list() && v->rows().size() == 1 && v->rows().front(); },
        "the invitation dialog");
    ASSERT_NE(view, nullptr);
    QWidget* dialog = view;
    // Either the row or its form may be missing, and the lambda gives null when there is no row.
    // The ASSERT below checks this once, before the fields are used.
    const auto person = [&] { return view->rows().value(0) ? view->rows().value(0)->form() : nullptr; };
    ASSERT_NE(person(), nullptr);
    ASSERT_GE(chooseNextRadio(person()->roleField(), "Rolle"), 0);
    // The chosen value is kept as a QVariant and turned into the role type only in the
    // expectations, after the check that it is valid.
    const QVariant role = person()->roleField()->field()->value();
    ASSERT_GE(chooseNextRadio(person()->salutationField(), "Anrede"), 0);
    const QVariant salutation = person()->salutationField()->field()->value();
    type(person()->titleField(), QStringLiteral("Dr."), "Titel");
    type(person()->firstNameField(), QStringLiteral("Lea"), "Vorname");
    type(person()->lastNameField(), QStringLiteral("Hartmann"), "Nachname");
    type(person()->eMailField(), QStringLiteral("lea.hartmann@example.org"), "E-Mail-Adresse");
    ASSERT_FALSE(HasFailure());
    // An invalid QVariant would become 0 through toInt(), which would then be compared as if it
    // were a chosen role or salutation. Checking validity first rules that out.
    ASSERT_TRUE(role.isValid() && salutation.isValid());

    saveByKeyboard(dialog, "the invitation dialog");
    // The record is looked up by the e-mail address typed above, so the address already identifies
    // it and the condition accepts whatever is stored there. If the typed address changes, this
    // request must change with it.
    const auto invited = storedOnce<User_UserServiceDto>(QStringLiteral("user-by-email lea.hartmann@example.org"),
                                                         [](const auto&) { return true; });
    ASSERT_TRUE(invited);
    // The option's number is first made into the application's type and then into the backend's
    // value, since the stored record holds the latter. The salutation below is treated the same
    // way.
    EXPECT_EQ(invited->tenant_user_data().tenant_user_type().value(),
              movra::UserEnumMapper::toDto(movra::MovraTenantUserType(role.toInt())));
    EXPECT_EQ(invited->human_user_data().salutation_id(),
              movra::UserEnumMapper::toDto(movra::Salutation(salutation.toInt())));
    EXPECT_EQ(invited->human_user_data().title().value(), "Dr.");
    EXPECT_EQ(invited->human_user_data().first_name(), "Lea");
    EXPECT_EQ(invited->human_user_data().last_name(), "Hartmann");
}

// The user's own settings: "Sprache" and "Design", each chosen by keyboard and saved at once.
TEST_F(KeyboardFill, UserSettingsChoices)
{
    signIn();
    // The entry and its bar as shown now: the signed-in area may build its bar anew.
    const auto entry = [&]() -> QAbstractButton* {
        // Several buttons may carry this name at once while the bar is being rebuilt, so the first
        // visible one is taken, and null is returned if none is on show.
        for (auto* shown : window().findChildren<QAbstractButton*>(QStringLiteral("navigationSettings"))) {
            if (shown->isVisible()) {
                return shown;
            }
        }
        return nullptr;
    };
    const auto bar = [&]() -> QWidget* {
        // The bar is found by climbing from the entry through its parents, so entry and bar belong
        // together. Without a visible entry the loop does not run and the result is null.
        QWidget* w = entry();
        while (w != nullptr && qobject_cast<movra::MovraNavigationBar*>(w) == nullptr) {
            w = w->parentWidget();
        }
        return w;
    };
    ASSERT_NE(bar(), nullptr);
    // Into the settings by keyboard: Shift+Tab from the page's first control to the navigation
    // bar before it, the arrows to the entry, Return.
    startKeyboard();
    // The signed-in area may still build its bar anew once after the sign-in: the bar then
    // shown is the one to reach.
    for (int attempt = 0; attempt < 3 && !holdsFocus(bar(), Stop::any); ++attempt) {
        // The QPointer turns null if the bar is destroyed between two keys. The inner loop then
        // ends and the next attempt fetches the bar now shown, instead of tabbing towards a widget
        // that no longer exists.
        QPointer<QWidget> shown = bar();
        for (int i = 0; i < 160 && shown && !holdsFocus(shown, Stop::any); ++i) {
            press(Qt::Key_Backtab, Qt::ShiftModifier);
        }
    }
    // If the loop above already brought the focus into the bar, this presses no key. Otherwise it
    // tries once more backwards and reports where the focus ended up.
    ASSERT_TRUE(reach(bar(), "die Navigation", Stop::any, true));
    // The entry is asked for again before each key, so a rebuilt button is still recognised.
    // Twelve presses are the limit, and the ASSERT below reports where the focus stood if that was
    // not enough.
    for (int i = 0; i < 12 && focused() != entry(); ++i) {
        press(Qt::Key_Down);
    }
    ASSERT_EQ(focused(), entry()) << describe(focused());
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(window(), "tenantSettingsLoaded") != nullptr; }, 20000));
    settle();
    // The tab of the user's settings, chosen with the arrows on the tab bar.
    const auto language = [&]() -> movra::MovraSimpleComboBox<QString>* {
        // The combo boxes are templates without a meta-object of their own: found by name.
        for (QWidget* box : window().findChildren<QWidget*>(QStringLiteral("languageComboBox"))) {
            if (box->isVisible()) {
                // The cast is not checked at run time, so it relies on the object name belonging
                // to a combo box with QString values. Changing the field's value type means
                // changing this type as well.
                return static_cast<movra::MovraSimpleComboBox<QString>*>(box);
            }
        }
        return nullptr;
    };
    movra::MovraTabBar* tabs = nullptr;
    for (auto* bar : window().findChildren<movra::MovraTabBar*>()) {
        if (bar->isVisible()) {
            tabs = bar;
        }
    }
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(reach(tabs, "die Reiter", Stop::any));
    // The loop stops as soon as the language field is visible, so no key is pressed if its tab is
    // already open. After each Right it waits up to three seconds for the page, and it tries no
    // more often than there are tabs.
    for (int i = 0; i < tabs->count() && language() == nullptr; ++i) {
        press(Qt::Key_Right);
        (void)QTest::qWaitFor([&] { return language() != nullptr; }, 3000);
    }
    ASSERT_NE(language(), nullptr) << "no tab shows the language";
    settle();

    // The id is kept, not the label, because the page is rebuilt in the new language and the
    // labels change with it. Ids can be compared across the rebuild.
    const QString spokenBefore = chosen(language()).value_or(QString());
    ASSERT_FALSE(chooseAnother(language(), "Sprache").isEmpty());
    // The page is built anew in the language chosen.
    QString languageId;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // While the page is rebuilt there may be no language field, which gives an empty id
            // and keeps the wait going. Once it ends, languageId holds the new choice for the
            // check of the store.
            languageId = language() ? chosen(language()).value_or(QString()) : QString();
            return !languageId.isEmpty() && languageId != spokenBefore;
        },
        20000))
        << "the language chosen is not the one shown";
    // No save key is pressed in between: the condition waits for the administrator's row to hold
    // the language now shown, which proves that the choice alone stored it.
    const auto spoken = storedOnce<User_UserServiceDto>(
        QStringLiteral("row %1 %2")
            .arg(QString::fromLatin1(seed::kUserTable), QString::fromLatin1(seed::kUserAdministrator)),
        [&](const auto& now) {
            return QString::fromStdString(now.human_user_data().system_language_id().value()) == languageId;
        });
    EXPECT_TRUE(spoken);

    // The page speaks the new language now: the colour field is found anew.
    const auto design = [&]() -> movra::MovraSimpleComboBox<int>* {
        for (QWidget* box : window().findChildren<QWidget*>(QStringLiteral("colorSchemeComboBox"))) {
            if (box->isVisible()) {
                return static_cast<movra::MovraSimpleComboBox<int>*>(box);
            }
        }
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return design() != nullptr; }, 20000)) << "the design field";
    settle();
    // A field with nothing chosen is recorded as -1, so that a first choice counts as a change
    // too, even if the chosen value is 0.
    const int schemeBefore = chosen(design()).value_or(-1);
    ASSERT_FALSE(chooseAnother(design(), "Design").isEmpty());
    std::optional<int> scheme;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The field may be missing for a moment while the page is rebuilt, which gives an
            // empty optional and another poll. After this ASSERT the optional holds a value, and
            // the condition below relies on that.
            scheme = design() ? chosen(design()) : std::nullopt;
            return scheme && *scheme != schemeBefore;
        },
        20000))
        << "the design chosen is not the one shown";
    const auto coloured = storedOnce<User_UserServiceDto>(
        QStringLiteral("row %1 %2")
            .arg(QString::fromLatin1(seed::kUserTable), QString::fromLatin1(seed::kUserAdministrator)),
        [&](const auto& now) {
            // The option's number is cast to the application's colour type and mapped to the
            // backend's value before the comparison, because the stored setting uses the backend's
            // form.
            return now.human_user_data().system_color_id() == movra::UserEnumMapper::toDto(movra::SystemColor(*scheme));
        });
    EXPECT_TRUE(coloured);
}

} // namespace
