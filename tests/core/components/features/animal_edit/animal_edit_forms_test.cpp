/*
 * Tests the form sections of the animal edit dialog at two levels. The cubits for weights,
 * identification and species are called directly and their state is compared. The widgets are
 * shown in a window, driven by clicks, keys or their own callbacks, and judged by what they report
 * and whether they validate. The widget tests call settle() after showing or changing something,
 * because layout and rebuilding go through posted events. Reports are collected in lists, so a
 * test can check their number and order as well as their content.
 */
#include "core/components/features/animal_edit/animal_identification_cubit.h"
#include "core/components/features/animal_edit/animal_identification_form.h"
#include "core/components/features/animal_edit/animal_kind_form.h"
#include "core/components/features/animal_edit/animal_weight_cubit.h"
#include "core/components/features/animal_edit/animal_weight_form.h"
#include "core/components/features/animal_edit/single_animal_form.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/choice/movra_checkbox.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/value_elements/value_elements.h"
#include "kivo_localization/formatter/date_time_format.h"
#include "kivo_localization/l10n.h"

#include "animal_edit_test_data.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace testing_animal_edit;

class AnimalEditFormsTest : public ::testing::Test
{
protected:
    // Labels and date formats depend on the loaded language, so it is set before each test.
    void SetUp() override { L10n::load(u"en"); }
    // Handling one event can post another, so a single pass may not be enough. The passes do not
    // wait, so a timer that is not yet due stays pending.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(AnimalEditFormsTest, WeightRowsAreAddedDatedTodayChangedAndDeletedByPosition)
{
    const QDate today(2024, 3, 5);
    // The cubit asks this function for the day, so the expected date does not depend on when the
    // test runs.
    AnimalWeightCubit cubit([today] { return today; });
    ASSERT_EQ(cubit.state().weights, QList<AnimalWeightField>{AnimalWeightField::empty()});
    // Neither a missing list nor an empty one may take away the last row, since the user would
    // have nothing to type in.
    cubit.setWeights(std::nullopt);
    cubit.setWeights(QList<AnimalWeightField>{});
    EXPECT_EQ(cubit.state().weights.size(), 1);

    cubit.addAnimalWeight();
    ASSERT_EQ(cubit.state().weights.size(), 2);
    // Unlike the row the cubit starts with, an added row already carries a date.
    EXPECT_EQ(cubit.state().weights[1], AnimalWeightField::emptyOn(today));
    cubit.updateAnimalWeight(0, AnimalWeightField{}.withValue(QStringLiteral("3")));
    cubit.deleteAnimalWeight(1);
    cubit.deleteAnimalWeight(7); // out of range: nothing
    ASSERT_EQ(cubit.state().weights.size(), 1);
    EXPECT_EQ(cubit.state().weights[0].value, QStringLiteral("3"));
}

TEST_F(AnimalEditFormsTest, WeightsFollowTheLocalesDecimalSignBothWays)
{
    // The default locale belongs to the whole process, so it is put back at the end. The checks in
    // between use EXPECT, which does not leave the test early and skip that step.
    const QLocale saved;
    struct Case
    {
        QLocale locale;
        QString shown;
        QString typed;
        std::optional<double> read;
    };
    // A misplaced or repeated sign makes the text unreadable instead of being dropped: "1.2,5" in
    // German must not turn into 12.5.
    const QList<Case> cases{{QLocale(QLocale::German), QStringLiteral("12,50"), QStringLiteral("12,5"), 12.5},
                            {QLocale(QLocale::German), QStringLiteral("12,50"), QStringLiteral("1.2,5"), std::nullopt},
                            {QLocale(QLocale::English), QStringLiteral("12.50"), QStringLiteral("12.5"), 12.5},
                            {QLocale(QLocale::English), QStringLiteral("12.50"), QStringLiteral("1.2.5"), std::nullopt},
                            {QLocale(QLocale::English), QStringLiteral("12.50"), QStringLiteral("kg"), std::nullopt}};
    for (const Case& c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(formatWeightValue(12.5), c.shown);
        EXPECT_EQ(readWeightValue(c.typed), c.read) << c.typed.toStdString();
        // What the form shows must read back as the same number, or opening and saving would
        // change a weight.
        EXPECT_EQ(readWeightValue(formatWeightValue(12.5)), 12.5);
    }
    // Two decimals like every weight shown elsewhere, a third only when there are grams to show.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(formatWeightValue(610), QStringLiteral("610,00"));
    EXPECT_EQ(formatWeightValue(6.4), QStringLiteral("6,40"));
    EXPECT_EQ(formatWeightValue(1.234), QStringLiteral("1,234"));
    // In German the comma is the decimal sign, so "1,234" comes back as 1.234 and not as 1234.
    EXPECT_EQ(readWeightValue(formatWeightValue(1.234)), 1.234);
    QLocale::setDefault(saved);
}

TEST_F(AnimalEditFormsTest, IdentificationRowsChangeByIdentifierAndKeepWhatAnEmptyInputWouldClear)
{
    AnimalIdentificationCubit first({}, {});
    AnimalIdentificationCubit second({}, {});
    // Single-animal forms share their one default row; populations make their own.
    EXPECT_EQ(first.state().identificationFeatures, second.state().identificationFeatures);
    // No type repository is needed here, because the first row exists from construction and
    // initialize() is not called.
    AnimalIdentificationPopulationCubit herdA(nullptr);
    AnimalIdentificationPopulationCubit herdB(nullptr);
    EXPECT_NE(herdA.state().identificationFeatures[0].id, herdB.state().identificationFeatures[0].id);

    const IdentificationFeature added = IdentificationFeature::empty();
    first.addIdentificationFeature(added);
    // The copy keeps the identifier of `added` and changes only the number. The cubit finds the
    // row by that identifier, so the other row stays as it was.
    first.updateIdentificationFeature(added.copyWith(std::nullopt, std::nullopt, QStringLiteral("276")));
    ASSERT_EQ(first.state().identificationFeatures.size(), 2);
    EXPECT_EQ(first.state().identificationFeatures[1].number, QStringLiteral("276"));
    // Removing the first row moves the added one to position 0, where its identifier shows that
    // the right row was dropped.
    first.deleteIdentificationFeature(first.state().identificationFeatures[0]);
    ASSERT_EQ(first.state().identificationFeatures.size(), 1);
    EXPECT_EQ(first.state().identificationFeatures[0].id, added.id);

    // An empty list must not leave the section without a row.
    first.setIdentificationFeatures({});
    EXPECT_EQ(first.state().identificationFeatures.size(), 1);
    const AnimalCoatOfHairReference coat(QStringLiteral("coat-a"));
    first.setAnimalCoatOfHair(coat);
    EXPECT_EQ(first.state().animalCoatOfHair, coat);
    first.setAnimalCoatOfHair(std::nullopt); // the field's × takes the coat type back
    EXPECT_FALSE(first.state().animalCoatOfHair.has_value());
}

TEST_F(AnimalEditFormsTest, APopulationIsOfferedOnlyLivestockTypesAndKeepsItsRowsWhenTheReadFails)
{
    // Only the ear tag is available for livestock, so a list of one type shows that the other was
    // filtered out.
    auto types = testing::referenceListOf<IdentificationFeatureTypeRepository>(QList<IdentificationFeatureType>{
        IdentificationFeatureType{IdentificationFeatureTypeReference(QStringLiteral("type-chip")), false, true},
        IdentificationFeatureType{IdentificationFeatureTypeReference(QStringLiteral("type-ear-tag")), true, false}});
    const QList<IdentificationFeature> given{
        IdentificationFeature{QStringLiteral("f1"), IdentificationFeatureTypeReference(QStringLiteral("type-ear-tag")),
                              QStringLiteral("DE1")}};
    AnimalIdentificationPopulationCubit cubit(types);
    // initialize() is a coroutine that reads the types. waitFor() runs the event loop until it is
    // done, so the state is complete on the next line.
    QCoro::waitFor(cubit.initialize([given] { return given; }));
    ASSERT_EQ(cubit.state().identificationFeatureTypeList.size(), 1);
    EXPECT_TRUE(cubit.state().identificationFeatureTypeList[0].availableForLiveStock);
    EXPECT_EQ(cubit.state().identificationFeatures, given);

    types->onReadAll.fails(failure());
    // A new cubit is needed, because the first one already holds the types from its successful
    // read.
    AnimalIdentificationPopulationCubit failing(types);
    QCoro::waitFor(failing.initialize());
    EXPECT_TRUE(failing.state().identificationFeatureTypeList.isEmpty());
    EXPECT_EQ(failing.state().identificationFeatures.size(), 1);
}

TEST_F(AnimalEditFormsTest, SpeciesSectionLooksUpTheSpeciesDropsAnUnsetBreedAndClearsOnANewSpecies)
{
    AnimalSpeciesFormValues values;
    values.animalSpecies = {dog(), cow()};
    values.speciesReference = cow().reference;
    // A breed without an id and a sex with the nil id both stand for no choice, so neither may
    // reach the state as a selection.
    values.breedReference = AnimalBreedReference(QString());
    values.genderReference = AnimalGenderReference(UniqueId::nilUuid());
    values.breedType = AnimalBreedType::mixedBreed;
    values.birthday = QStringLiteral("1/2/2020");
    values.isFoodAnimal = true;
    AnimalSpeciesFormState state = values.toState();
    ASSERT_TRUE(state.species);
    EXPECT_EQ(state.species->reference, cow().reference);
    EXPECT_FALSE(state.breed);
    EXPECT_FALSE(state.gender);
    // The birthday text was filled in above, but a text alone does not mark the birthday as known.
    EXPECT_FALSE(state.isBirthdayKnown);

    AnimalSpeciesFormCubit cubit(state);
    // Gives the change of species a breed to clear. The breed belongs to the cow and would mean
    // nothing for a dog.
    cubit.updateBreed(AnimalBreedReference(QStringLiteral("breed-holstein")));
    cubit.selectSpecies(dog());
    EXPECT_FALSE(cubit.state().breed);
    EXPECT_FALSE(cubit.state().gender);
    EXPECT_FALSE(cubit.state().isFoodAnimal);
    // The breed type and the birthday do not depend on the species, so they survive the change
    // while breed, sex and the food-animal mark go.
    EXPECT_EQ(cubit.state().breedType, AnimalBreedType::mixedBreed);
    EXPECT_EQ(cubit.state().singleAnimalBirthday, QStringLiteral("1/2/2020"));
}

TEST_F(AnimalEditFormsTest, SpeciesFormReportsAClearedBreedAndSexAndLocksWhatNeedsASpecies)
{
    AnimalSpeciesFormValues values;
    values.animalSpecies = {dog(), cow()};
    values.pimsSpecies = QStringLiteral("Hund (extern)");
    QList<QString> calls;
    AnimalSpeciesForm::Callbacks callbacks;
    // The three callbacks write to one list, so the order between them can be checked and not just
    // that each was called.
    callbacks.onSpeciesChanged = [&](const auto& r) { calls << (r ? r->id().value() : QStringLiteral("none")); };
    callbacks.onBreedChanged = [&](const auto& r) {
        calls << (r ? QStringLiteral("breed") : QStringLiteral("no breed"));
    };
    callbacks.onGenderChanged = [&](const auto& r) { calls << (r ? QStringLiteral("sex") : QStringLiteral("no sex")); };
    QWidget window;
    // The window owns the form and deletes it, so the plain pointer is good only while the window
    // exists.
    auto* form = new AnimalSpeciesForm(values, callbacks, &window);
    window.show();
    settle();
    // Without a species neither breed nor sex can be chosen, and the food-animal box is locked.
    EXPECT_FALSE(form->breedField()->comboBox()->params().isEnabled);
    EXPECT_FALSE(form->genderField()->comboBox()->params().isEnabled);
    EXPECT_FALSE(form->foodAnimalField()->checkboxes()[0]->isActive());
    // The external name stands in for the species.
    ASSERT_TRUE(form->speciesField()->comboBox()->params().selectedOption);
    EXPECT_EQ(form->speciesField()->comboBox()->params().selectedOption->label, QStringLiteral("Hund (extern)"));

    // Calls the combo box's own callback with the option a user would pick, so no popup has to be
    // opened.
    form->speciesField()->comboBox()->params().onChanged(MovraComboBoxSelectedOption<MovraComboBoxNoParent, QString>{
        cow().reference.name(), cow().reference.id().value(), std::nullopt});
    // The new species is reported first and the cleared breed and sex after it. A receiver that
    // handles the calls in order ends with the new species and no leftovers.
    EXPECT_EQ(calls,
              (QList<QString>{QStringLiteral("species-cow"), QStringLiteral("no breed"), QStringLiteral("no sex")}));
    EXPECT_TRUE(form->breedField()->comboBox()->params().isEnabled);
    // The box follows the species' food-producing flag, which is set for the cow and not for the
    // dog.
    EXPECT_TRUE(form->foodAnimalField()->checkboxes()[0]->isActive());
    form->speciesField()->comboBox()->params().onChanged(MovraComboBoxSelectedOption<MovraComboBoxNoParent, QString>{
        dog().reference.name(), dog().reference.id().value(), std::nullopt});
    EXPECT_FALSE(form->foodAnimalField()->checkboxes()[0]->isActive()); // dogs are never food animals

    // Tomorrow is refused as a date of birth, today is accepted.
    const DateTimeFormat format = DateTimeFormats::dateFormat();
    form->birthdayField()->setTextValue(format.format(QDate::currentDate().addDays(1)));
    EXPECT_FALSE(form->birthdayField()->validate());
    form->birthdayField()->setTextValue(format.format(QDate::currentDate()));
    EXPECT_TRUE(form->birthdayField()->validate());
}

TEST_F(AnimalEditFormsTest, AdditionalNameHidesBehindALinkAndDeletingItClearsIt)
{
    QStringList lineage;
    SingleAnimalForm::Callbacks callbacks;
    // Both forms report to this one list, so an empty list further down means that neither of them
    // reported anything.
    callbacks.onLineageNameChanged = [&](const QString& t) { lineage << t; };
    QWidget window;
    auto* withName =
        new SingleAnimalForm(QStringLiteral("Rex"), QString(), QStringLiteral("vom Hof"), callbacks, &window);
    // This form has no additional name, so it starts with the link in place of the input.
    auto* without = new SingleAnimalForm(QStringLiteral("Rex"), QString(), QString(), callbacks, &window);
    window.show();
    settle();
    EXPECT_TRUE(withName->isLineageNameShown());
    ASSERT_TRUE(withName->lineageNameField());
    EXPECT_EQ(withName->lineageNameField()->textField()->text(), QStringLiteral("vom Hof"));
    EXPECT_FALSE(without->isLineageNameShown());
    ASSERT_TRUE(without->addLineageButton());

    QTest::mouseClick(without->addLineageButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(without->isLineageNameShown());
    EXPECT_TRUE(lineage.isEmpty()); // showing the input alone changes nothing

    ASSERT_TRUE(withName->lineageRow() && withName->lineageRow()->deleteButton());
    QTest::mouseClick(withName->lineageRow()->deleteButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(withName->isLineageNameShown());
    // Deleting reports exactly one empty text, which tells the receiver to clear the name. Hiding
    // the input alone would leave the old name in the data.
    EXPECT_EQ(lineage, QStringList{QString()});
    EXPECT_TRUE(withName->nameField()->isRequired());
    EXPECT_FALSE(withName->officialNameField()->isRequired());
}

// Retyping the additional name empties it for a moment: the dialog hands that value back, and the
// field stays with the keyboard in it, so the next keys land there and not in another field.
TEST_F(AnimalEditFormsTest, AnAdditionalNameEmptiedByTypingKeepsItsFieldAndTheKeyboard)
{
    // Declared ahead of the callback, which captures it by reference and uses it only once the
    // user types. By then it points to the form created below.
    SingleAnimalForm* form = nullptr;
    SingleAnimalForm::Callbacks callbacks;
    callbacks.onLineageNameChanged = [&](const QString& t) {
        form->setValues(QStringLiteral("Rex"), QString(), t); // the dialog's state comes back
    };
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    form = new SingleAnimalForm(QStringLiteral("Rex"), QString(), QStringLiteral("vom Hof"), callbacks);
    // The form was created without a parent. Adding it to the layout makes it a child of the
    // window, which then deletes it.
    layout->addWidget(form);
    window.show();
    // Qt has a focus widget only while one of its windows is active, and the checks below depend
    // on it.
    QApplication::setActiveWindow(&window);
    settle();
    ASSERT_TRUE(form->lineageNameField());
    QLineEdit* line = form->lineageNameField()->textField()->lineEdit();
    ASSERT_NE(line, nullptr);
    line->setFocus(Qt::TabFocusReason);
    // Selecting everything and deleting it empties the field in one step. The callback then sets
    // the form's values with an empty additional name, for which a newly created form would show
    // only the link.
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_Backspace);
    settle();
    EXPECT_TRUE(form->isLineageNameShown());
    ASSERT_TRUE(form->lineageNameField());
    // The field is fetched from the form again instead of using `line`, so the focus is compared
    // with the input that is in the form now.
    EXPECT_EQ(QApplication::focusWidget(), form->lineageNameField()->textField()->lineEdit());
    // The keys go to whatever has the focus, as they would for a user. Had the focus moved to the
    // name field, "Rex" would have changed too.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("vom Berg"));
    EXPECT_EQ(form->lineageNameField()->textField()->text(), QStringLiteral("vom Berg"));
    EXPECT_EQ(form->nameField()->textField()->text(), QStringLiteral("Rex"));
}

TEST_F(AnimalEditFormsTest, ASingleWeightRowCannotBeDeletedAndARowWithAValueNeedsADay)
{
    QList<QList<AnimalWeightField>> reported;
    QWidget window;
    auto* form = new AnimalWeightForm(
        std::nullopt, [&](const auto& rows) { reported << rows; }, false, {}, &window);
    window.show();
    settle();
    ASSERT_EQ(form->rows().size(), 1);
    EXPECT_TRUE(reported.isEmpty()); // nothing is reported until the user changes something
    auto items = form->list()->findChildren<MovraInputHighlightListItem*>();
    ASSERT_EQ(items.size(), 1);
    // With one row left its delete button is disabled, so the form always offers a place to enter
    // a weight.
    EXPECT_FALSE(items[0]->deleteButton()->isEnabled());

    QTest::mouseClick(form->list()->addButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(form->rows().size(), 2);
    // One click gives one report, which holds all rows and not just the new one. The new row is at
    // index 1 and dated today.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0][1].date, DateTimeExtension::formattedDate(QDate::currentDate()));
    int deletable = 0;
    for (auto* item : form->list()->findChildren<MovraInputHighlightListItem*>()) {
        // findChildren() also returns items that are hidden, so only the visible ones are counted.
        if (item->isVisible() && item->deleteButton()->isEnabled()) {
            ++deletable;
        }
    }
    EXPECT_EQ(deletable, 2);

    // The rows are fetched again, since adding one may have changed the list.
    AnimalWeightInput* first = form->rows()[0];
    first->weightField()->textField()->lineEdit()->setFocus();
    QTest::keyClicks(first->weightField()->textField()->lineEdit(), QStringLiteral("12.5"));
    settle();
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported.last()[0].value, QStringLiteral("12.5"));
    // The first row was there from the start without a date, so typing 12.5 into it leaves a
    // weight that belongs to no day.
    EXPECT_FALSE(form->rows()[0]->dateField()->validate()); // a weight without a day
    EXPECT_TRUE(form->rows()[1]->dateField()->validate());  // a row without a weight needs none
}

TEST_F(AnimalEditFormsTest, AFeatureWithANumberNeedsATypeAndTheFormReportsRowsCoatAndColourInOrder)
{
    const QList<IdentificationFeatureType> types{
        IdentificationFeatureType{IdentificationFeatureTypeReference(QStringLiteral("type-chip")), false, true}};
    QWidget window;
    // This feature has a number but a default type reference, which counts as no type chosen.
    auto* withNumber = new IdentificationFeatureInput(
        IdentificationFeature{QStringLiteral("a"), IdentificationFeatureTypeReference(), QStringLiteral("276")}, types,
        {}, &window);
    auto* withoutNumber = new IdentificationFeatureInput(IdentificationFeature::empty(), types, {}, &window);
    QStringList reported;
    AnimalIdentificationForm::Callbacks callbacks;
    callbacks.onFeaturesChanged = [&](const auto& rows) { reported << QStringLiteral("rows %1").arg(rows.size()); };
    callbacks.onCoatOfHairChanged = [&](const auto&) { reported << QStringLiteral("coat"); };
    callbacks.onHairColorChanged = [&](const auto& color) { reported << color.value_or(QString()); };
    auto* form = new AnimalIdentificationForm(AnimalIdentificationForm::Values{types, {}, {}, std::nullopt, QString()},
                                              callbacks, &window);
    window.show();
    settle();
    // The number without a type is refused, while the wholly empty row passes, so an animal can be
    // saved without any feature.
    EXPECT_FALSE(validateForm(withNumber));
    EXPECT_TRUE(validateForm(withoutNumber));

    // One empty row to start with, which cannot be deleted; nothing is reported while creating.
    ASSERT_EQ(form->featureList()->inputs().size(), 1);
    EXPECT_FALSE(form->featureList()->findChildren<MovraInputHighlightListItem*>()[0]->deleteButton()->isEnabled());
    EXPECT_TRUE(reported.isEmpty());
    // A single key gives a single round of reports. Changing only the colour still reports the
    // rows, the coat and the colour, in that order, so the receiver gets the whole section each
    // time.
    QTest::keyClicks(form->hairColorField()->textField()->lineEdit(), QStringLiteral("b"));
    EXPECT_EQ(reported, (QStringList{QStringLiteral("rows 1"), QStringLiteral("coat"), QStringLiteral("b")}));
}

} // namespace
} // namespace movra
