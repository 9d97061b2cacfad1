/*
 * Builds the address, contact, name, personal data and image forms as real widgets and uses them
 * as a user would, through clicks, key presses and combo box choices. The tests then look at the
 * visible result (layout spans, messages, buttons) and at what the callbacks received. Reads and
 * layout changes finish in the event loop, so an action is followed by settle() wherever its
 * effect depends on that loop. The forms are children of the window they are built in, which
 * deletes them.
 */
#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/components/forms/address/address_form.h"
#include "core/components/forms/contact_data/contact_data_form.h"
#include "core/components/edit_image/edit_image_button.h"
#include "core/components/forms/image_section/image_section_form.h"
#include "core/components/forms/personal_data/customer_name_form.h"
#include "core/components/forms/personal_data/personal_data_form.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/choice/movra_radio_button.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/grid/grid.h"
#include "core/design/text_fields/movra_text_field.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/value_elements/value_elements.h"
#include "kivo_localization/l10n.h"
#include "testing/fakes/fake_reference_data_repositories.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace movra {
namespace {

// Several short rounds are used because handling one event can post the next, for example a state
// change that leads to a new layout. The number of rounds is fixed, so work that takes longer than
// these few milliseconds is not waited for.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(1);
    }
}

template<class T>
void choose(MovraSimpleComboBox<T>* combo, std::optional<MovraComboBoxOption<T>> option)
{
    using Selected = typename MovraSimpleComboBox<T>::Inner::Selected;
    // The choice goes straight to the cubit of the inner combo box, without opening the list. An
    // empty option clears the selection.
    combo->comboBox()->cubit().selectOption(
        option ? std::optional<Selected>(Selected{option->label, option->value, std::nullopt}) : std::nullopt);
    settle();
}

// Climbs from the widget through its parents to the nearest GridItem, because the field itself may
// sit deeper inside the item. Without such an item the result is -1, which matches none of the
// expected spans.
int spanOf(QWidget* widget, DisplaySize size)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* item = qobject_cast<GridItem*>(w)) {
            return item->spanFor(size);
        }
    }
    return -1;
}

class FormsWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override { L10n::load(u"en"); }
    // Forms are created with this window as parent, so Qt deletes them with it and the tests do
    // not.
    QWidget window;
};

// --- Address ------------------------------------------------------------------------------

class AddressFormTest : public FormsWidgetTest
{
protected:
    const LocalizedCountry usa{QStringLiteral("us"), QStringLiteral("USA"), true};
    const LocalizedCountry austria{QStringLiteral("at"), QStringLiteral("Austria"), false};
    // Holds one entry per reported choice; an empty optional stands for a cleared country.
    QList<std::optional<LocalizedCountry>> countriesChosen;

    AddressForm* makeForm(bool countryEnabled = true)
    {
        // The form starts with the USA, and so in the state layout. The city is filled while
        // street and postal code stay empty, which the test of the required message relies on.
        AddressFormParams p;
        p.postalCodeLabel = QStringLiteral("ZIP code");
        p.cityLabel = QStringLiteral("City");
        p.stateLabel = QStringLiteral("State");
        p.streetAndNumberLabel = QStringLiteral("Street and house number");
        p.countryLabel = QStringLiteral("Country");
        p.isCountryEnabled = countryEnabled;
        p.countries = {usa, austria};
        p.selectedCountry = usa;
        p.requiredMessage = QStringLiteral("Fill me");
        p.states = {LocalizedCountryState{QStringLiteral("ny"), QStringLiteral("New York")}};
        p.hasStates = [](const LocalizedCountry& c) { return c.hasStates; };
        p.onCountryChanged = [this](const auto& c) { countriesChosen << c; };
        p.city = QStringLiteral("Albany");
        auto* form = new AddressForm(std::move(p), &window);
        window.show();
        settle();
        return form;
    }
};

TEST_F(AddressFormTest, CountryWithStatesShowsCityStateAndPostalCodeInOneRow)
{
    AddressForm* form = makeForm();
    ASSERT_TRUE(form->showsStateLayout());
    ASSERT_NE(form->stateField(), nullptr);
    // On a large display the three fields take 4 columns each, and 4 + 4 + 4 = 12 fills one row.
    // On a small display each takes all 12 and gets a row to itself.
    for (QWidget* field : {static_cast<QWidget*>(form->cityField()), static_cast<QWidget*>(form->stateField()),
                           static_cast<QWidget*>(form->postalCodeField())}) {
        EXPECT_EQ(spanOf(field, DisplaySize::large), 4);
        EXPECT_EQ(spanOf(field, DisplaySize::small), 12);
    }
}

TEST_F(AddressFormTest, ChoosingOrClearingTheCountrySwitchesTheLayoutAndTellsTheDialog)
{
    AddressForm* form = makeForm();
    // The option is wrapped in std::optional explicitly, because template deduction does not
    // convert a plain option to the optional parameter.
    choose(form->countryField(), std::optional(MovraComboBoxOption<LocalizedCountry>{austria.translatedName, austria}));
    EXPECT_FALSE(form->showsStateLayout());
    // The state field does not exist in this layout, so callers have to ask for it again after
    // each switch and must be ready for null.
    EXPECT_EQ(form->stateField(), nullptr);
    // The postal code takes 3 columns and the city 9, which together make a row of 12. The two are
    // checked at different display sizes.
    EXPECT_EQ(spanOf(form->postalCodeField(), DisplaySize::medium), 3);
    EXPECT_EQ(spanOf(form->cityField(), DisplaySize::large), 9);
    EXPECT_EQ(spanOf(form->cityField(), DisplaySize::small), 12);
    EXPECT_EQ(form->cityField()->textField()->lineEdit()->text(), QStringLiteral("Albany")) << "typed values stay";

    choose(form->countryField(), std::optional(MovraComboBoxOption<LocalizedCountry>{usa.translatedName, usa}));
    EXPECT_TRUE(form->showsStateLayout());
    // T is named here because it cannot be deduced from std::nullopt.
    choose<LocalizedCountry>(form->countryField(), std::nullopt);
    EXPECT_FALSE(form->showsStateLayout());
    // Three choices were made and three reported. The USA given at the start is not among them, so
    // index 0 is the switch to Austria and index 2 the cleared country.
    ASSERT_EQ(countriesChosen.size(), 3);
    EXPECT_EQ(countriesChosen[0], austria);
    EXPECT_EQ(countriesChosen[2], std::nullopt);
}

TEST_F(AddressFormTest, EmptyRequiredInputsShowTheGivenMessage)
{
    AddressForm* form = makeForm();
    EXPECT_FALSE(validateForm(form));
    ASSERT_TRUE(form->streetField()->displayedMessage().has_value());
    // The text is the requiredMessage from the parameters, not a built-in one.
    EXPECT_EQ(*form->streetField()->displayedMessage(), QStringLiteral("Fill me"));
    EXPECT_EQ(*form->postalCodeField()->displayedMessage(), QStringLiteral("Fill me"));
    EXPECT_FALSE(form->cityField()->displayedMessage().has_value()) << "the city was given";
}

// --- Contact data -------------------------------------------------------------------------

class ContactDataFormTest : public FormsWidgetTest
{
protected:
    // Each entry is a whole list as handed up, so back() is the latest state of the rows.
    QList<QList<PhoneNumber>> phones;
    QList<QList<EMail>> mails;

    ContactDataForm* makeForm()
    {
        // With a single country, its code "+49" is also the default that a new row is expected to
        // carry.
        CountryEntity germany;
        germany.countryCallingCode = QStringLiteral("+49");
        ContactDataFormParams p;
        p.defaultCountry = germany;
        p.countries = {germany};
        p.onPhoneNumbersChanged = [this](const auto& rows) { phones << rows; };
        p.onEMailsChanged = [this](const auto& rows) { mails << rows; };
        p.phonePreselection = PreselectPhoneNumberType::businessLandline;
        p.eMailPreselection = PreselectEmailType::business;
        // The preselected business landline has to be among these types, or the new row would get
        // a fallback type. The second type gives the row something else it could have chosen.
        p.phoneNumberTypes = testing::referenceListOf<PhoneNumberTypeRepository>(QList<PhoneNumberTypeReference>{
            PhoneNumberTypeReference(QStringLiteral("85cb196d-cb57-404e-a5a1-3f031072a220")),
            PhoneNumberTypeReference(QStringLiteral("d10398cc-7462-4b3e-bc98-6898acb9be3f"))});
        p.eMailTypes = testing::referenceListOf<EMailTypeRepository>(
            QList<EMailTypeReference>{EMailTypeReference(QStringLiteral("4be1683f-fa52-4f7c-99c5-f11bfde7d49c"))});
        auto* form = new ContactDataForm(std::move(p), &window);
        window.show();
        settle();
        return form;
    }

    // The delete button belongs to the list item around the row and not to the row itself, so the
    // search climbs the parents. It returns null when there is no such item.
    static MovraInputHighlightListItem* itemOf(QWidget* row)
    {
        for (QWidget* w = row; w; w = w->parentWidget()) {
            if (auto* item = qobject_cast<MovraInputHighlightListItem*>(w)) {
                return item;
            }
        }
        return nullptr;
    }
    // A missing button and a disabled one both count as not deletable, so callers do not learn
    // which of the two it was.
    static bool canDelete(QWidget* row)
    {
        MovraInputHighlightListItem* item = itemOf(row);
        return item && item->deleteButton() && item->deleteButton()->isEnabled();
    }
};

// The row is only a place to type into: the dialog hears of it once it is typed into, so it
// never stands for the owner's (empty or not yet shown) list.
TEST_F(ContactDataFormTest, EmptyListsGetOnePreselectedRowEachWithoutHandingItUp)
{
    ContactDataForm* form = makeForm();
    // The types are read asynchronously; makeForm() has let the event loop run, so the read is
    // expected to be over by now.
    EXPECT_FALSE(form->phoneList()->isShowingProgress());
    ASSERT_EQ(form->phoneList()->rows().size(), 1);
    const PhoneNumber& phone = form->phoneList()->rows().front()->phoneNumber();
    EXPECT_EQ(phone.type.id().value(), QStringLiteral("85cb196d-cb57-404e-a5a1-3f031072a220"));
    EXPECT_EQ(phone.countryCallingCode, QStringLiteral("+49"));
    EXPECT_TRUE(phones.empty());
    EXPECT_TRUE(mails.empty());
    EXPECT_EQ(form->eMailList()->rows().size(), 1);
    EXPECT_FALSE(canDelete(form->phoneList()->rows().front())) << "a single row cannot be deleted";
}

TEST_F(ContactDataFormTest, AddingAndDeletingRowsHandsUpEveryListAndGuardsTheLastRow)
{
    ContactDataForm* form = makeForm();
    // The click takes the full path: the list gets a new row, hands itself up and builds the row
    // widget. settle() comes before the checks so that the widget is there.
    form->phoneList()->list()->addButton()->click();
    settle();
    ASSERT_EQ(form->phoneList()->rows().size(), 2);
    // The first row could not be deleted while it was alone. Whether a row can go depends on the
    // number of rows, not on its place.
    EXPECT_TRUE(canDelete(form->phoneList()->rows()[0]));
    EXPECT_TRUE(canDelete(form->phoneList()->rows()[1]));
    EXPECT_EQ(phones.back().size(), 2);

    // The localId is copied before the delete, as it is the value by which the remaining row can
    // be recognised afterwards.
    const QString kept = form->phoneList()->rows()[0]->phoneNumber().localId;
    auto* item = itemOf(form->phoneList()->rows()[1]);
    ASSERT_NE(item, nullptr);
    item->deleteButton()->click();
    settle();
    ASSERT_EQ(form->phoneList()->rows().size(), 1);
    EXPECT_EQ(form->phoneList()->rows()[0]->phoneNumber().localId, kept);
    // Back at one row, the guard applies again.
    EXPECT_FALSE(canDelete(form->phoneList()->rows()[0]));
    EXPECT_EQ(phones.back().size(), 1);
}

TEST_F(ContactDataFormTest, TypingANumberMakesTypeAndCodeRequiredAndChecksTheFormat)
{
    ContactDataForm* form = makeForm();
    PhoneInput* row = form->phoneList()->rows().front();
    // While the number is empty, the code is not required, so an untouched row does not keep the
    // form from being valid.
    EXPECT_FALSE(row->callingCodeField()->comboBox()->params().validator.has_value());

    QLineEdit* number = row->numberField()->textField()->lineEdit();
    number->setFocus();
    // Keys arrive one at a time and may each cause a callback, so the check looks at the last list
    // and not at the number of calls.
    QTest::keyClicks(number, QStringLiteral("089 123"));
    settle();
    ASSERT_FALSE(phones.isEmpty());
    EXPECT_EQ(phones.back().front().number, QStringLiteral("089 123"));
    EXPECT_TRUE(row->callingCodeField()->comboBox()->params().validator.has_value());
    EXPECT_TRUE(row->typeField()->comboBox()->params().validator.has_value());
    EXPECT_FALSE(row->numberField()->validate()) << "a blank is not allowed";

    // The field is emptied first, because typed keys are added to the text that is already there.
    // The new text has brackets, a slash and a hyphen but no blank, and is accepted.
    number->clear();
    QTest::keyClicks(number, QStringLiteral("(089)/123-4"));
    settle();
    EXPECT_TRUE(row->numberField()->validate());
    EXPECT_EQ(form->phoneList()->rows().front(), row) << "typing keeps the row widget";
}

// --- Names and personal data ----------------------------------------------------------------

TEST_F(FormsWidgetTest, CustomerNameRequiresOnlyTheFirstLine)
{
    // All three texts are empty, so the difference in the messages comes from the line's position
    // alone. The window is not shown, as validation does not need it.
    auto* form = new CustomerNameForm({QStringLiteral("Name"), QString(), {}},
                                      {QStringLiteral("Suffix"), QString(), {}},
                                      {QStringLiteral("More"), QString(), {}}, &window);
    EXPECT_FALSE(validateForm(form));
    EXPECT_EQ(form->line(0)->displayedMessage().value_or(QString()), QStringLiteral("Required"));
    EXPECT_FALSE(form->line(1)->displayedMessage().has_value());
    EXPECT_FALSE(form->line(2)->displayedMessage().has_value());
}

TEST_F(FormsWidgetTest, PersonalDataChecksTheMailAndIgnoresADisabledSalutation)
{
    int salutationChanges = 0;
    // The name and salutation are filled, but no e-mail address and no role are set, so these two
    // are the gaps that validation should find.
    InviteDataTenant invitation;
    invitation.humanUserData.salutation = Salutation::female;
    invitation.humanUserData.firstName = QStringLiteral("Anna");
    invitation.humanUserData.lastName = QStringLiteral("Schmidt");
    // The parameters are taken from the invitation and changed before the form is built, since the
    // constructor receives them as they are then.
    PersonalDataFormParams p = TeamMembersSectionMember::paramsFor(invitation, {});
    p.salutationEnabled = false;
    p.onSalutationChanged = [&](Salutation) { ++salutationChanges; };
    auto* form = new PersonalDataForm(p, &window);
    window.show();
    settle();

    // Each button is clicked, the selected one included, so the count of 0 covers both a change
    // and a repeated choice.
    for (MovraRadioButton* button : form->salutationField()->buttons()) {
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_EQ(salutationChanges, 0);

    EXPECT_FALSE(validateForm(form));
    EXPECT_EQ(form->eMailField()->displayedMessage().value_or(QString()), QStringLiteral("Required"));
    // lastResult() is filled by the validation just run. The field is expected to have a result
    // before its state is read.
    EXPECT_TRUE(form->roleField()->field()->lastResult().has_value());
    EXPECT_EQ(form->roleField()->field()->lastResult()->state, ValidationState::error) << "no role chosen";

    // With a role set, the address is the remaining obstacle. It is no longer empty, so the
    // message must be the one about the format and not "Required".
    form->setValues(Salutation::female, MovraTenantUserType::veterinarian, QString(), QStringLiteral("Anna"),
                    QStringLiteral("Schmidt"), QStringLiteral("not-an-address"));
    EXPECT_FALSE(validateForm(form));
    EXPECT_EQ(form->eMailField()->displayedMessage().value_or(QString()),
              L10n::current().email_input_field_error_message());

    // The same values with a well-formed address pass, which shows that nothing else was holding
    // the form back.
    form->setValues(Salutation::female, MovraTenantUserType::veterinarian, QString(), QStringLiteral("Anna"),
                    QStringLiteral("Schmidt"), QStringLiteral("anna@example.org"));
    EXPECT_TRUE(validateForm(form));
}

// --- Image section ------------------------------------------------------------------------------

TEST_F(FormsWidgetTest, ImageCardsOpenTheDialogAndPassItsResultOn)
{
    // Keeps what the dialog was opened with, to check that each card passes its own image and
    // shape.
    struct Opened
    {
        std::optional<QByteArray> image;
        bool isCircular;
    };
    QList<Opened> opened;
    // There are two layers: the outer tells whether the dialog gave an answer, the inner whether
    // that answer holds an image. Assigning a typed empty optional therefore means "deleted",
    // while plain std::nullopt would clear the outer layer and mean "unchanged".
    std::optional<std::optional<QByteArray>> answer; // none: the dialog closed unchanged
    QList<std::optional<QByteArray>> avatars;
    QList<std::optional<QByteArray>> logos;
    ImageSectionFormParams p;
    p.avatar = QByteArray("avatar");
    p.logo = QByteArray("logo");
    p.warning = QStringLiteral("Add both images");
    p.onAvatarChanged = [&](const auto& image) { avatars << image; };
    p.onLogoChanged = [&](const auto& image) { logos << image; };
    // Takes the place of the real dialog. It never suspends, so its result is ready as soon as it
    // is called. The captured variables are declared before the form's parameters and stay alive
    // for the whole test.
    p.editImage = [&](QWidget*, std::optional<QByteArray> image,
                      bool isCircular) -> QCoro::Task<std::optional<QByteArray>> {
        opened << Opened{image, isCircular};
        co_return answer.has_value() ? *answer : image;
    };
    auto* form = new ImageSectionForm(p, &window);
    // At a width of 1000 the cards are expected one above the other, and at 1400, further down,
    // side by side.
    window.resize(1000, 700);
    window.show();
    settle();
    EXPECT_FALSE(form->cardsSideBySide()) << "medium display: the avatar above the logo";
    EXPECT_NE(form->findChild<QWidget*>(QStringLiteral("imageSectionWarning")), nullptr);

    // Closed without a change: the image it was opened with.
    form->avatarCard()->button()->click();
    settle();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].isCircular);
    // The callback runs even when nothing changed, and it then carries the image the card already
    // had.
    ASSERT_EQ(avatars.size(), 1);
    EXPECT_EQ(avatars[0], QByteArray("avatar"));

    // Deleted and saved: nothing.
    answer = std::optional<QByteArray>();
    form->logoCard()->button()->click();
    settle();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_FALSE(opened[1].isCircular);
    EXPECT_EQ(opened[1].image, QByteArray("logo"));
    ASSERT_EQ(logos.size(), 1);
    // The entry exists but is empty: the deletion is reported as a call without an image, not by
    // leaving the call out.
    EXPECT_EQ(logos[0], std::nullopt);

    // Only the size changes here. The same form has to rearrange its cards without being built
    // again.
    window.resize(1400, 800);
    settle();
    EXPECT_TRUE(form->cardsSideBySide());
}

// Inside a page that scrolls, as in the practice dialog, the section takes its content's height:
// one bar moves the page, none moves the cards within it.
TEST_F(FormsWidgetTest, ImageSectionInsideAScrollingPageShowsNoBarOfItsOwn)
{
    // This window hides the fixture's member of the same name. It is declared first, so it owns
    // the page and everything put into it.
    QWidget window;
    auto* page = new QScrollArea(&window);
    // The content follows the width of the page, while its minimum height can still exceed the
    // page and make it scroll.
    page->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* above = new QWidget;
    // This block makes the page too tall in both rounds: of 500 it leaves less than 100 for the
    // section and its warning, and with 300 it does not fit even alone.
    above->setFixedHeight(400);
    column->addWidget(above);
    ImageSectionFormParams p;
    p.warning = QStringLiteral("Add both images");
    // No parent is given, because adding the form to the layout makes it a child of content.
    auto* form = new ImageSectionForm(p);
    column->addWidget(form);
    // The stretch takes up spare height, so the section is not pulled taller than it needs to be.
    column->addStretch(1);
    page->setWidget(content);
    // Narrower after wider: the cards stack and the section grows.
    for (const QSize size : {QSize(1400, 500), QSize(700, 300)}) {
        window.resize(size);
        // The page is in no layout, so resizing the window does not resize it; both have to be
        // set.
        page->resize(size);
        window.show();
        settle();
        // Searches below the form, so it finds the section's own scroll area and not the page
        // around it.
        auto* own = form->findChild<QScrollArea*>();
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(page->verticalScrollBar()->isVisible()) << size.width();
        EXPECT_FALSE(own->verticalScrollBar()->isVisible()) << size.width();
        // A hidden bar alone would not prove that the content fits. The viewport must also be at
        // least as high as the widget inside it, so that no part is cut off.
        EXPECT_GE(own->viewport()->height(), own->widget()->height()) << size.width();
    }
}

} // namespace
} // namespace movra
