/*
 * Runs the animal dialog's page in a real host window, on the same fakes as the cubit tests, and
 * checks what a user sees and what is saved. open() pushes the page as a dialog route and records
 * in finished and routeResult how that route ends. A test then enters data through the page's
 * cubit or through key presses, calls save(), and compares the recorded patients and the route's
 * result. Effects arrive through the event loop, so settle() usually follows a step before it is
 * checked. The last two tests cover the entry point, with a push callback in place of the
 * application's router.
 */
#include "core/components/features/animal_edit/animal_identification_form.h"
#include "core/components/features/animal_edit/animal_kind_form.h"
#include "core/components/features/animal_edit/edit_animal_dialog.h"
#include "core/components/features/animal_edit/edit_animal_view.h"
#include "core/components/features/animal_edit/animal_weight_form.h"
#include "core/components/features/animal_edit/single_animal_form.h"
#include "core/design/dialogs/dialog_texts.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/choice/movra_segmented_control.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_anchor_dialog.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/text/movra_text.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "kivo_localization/formatter/date_time_format.h"
#include "kivo_localization/l10n.h"

#include "animal_edit_test_data.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace testing_animal_edit;

class EditAnimalViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L10n::load(u"en");
        fakes.species->onReadAll.returns({dog(), cow()});
        root.resize(1400, 900);
        // open() looks the navigator up from this widget, so it is marked as host before anything
        // is pushed.
        DialogNavigator::markAsHost(&root);
        root.show();
    }

    // The scripted answer is static and could otherwise carry over into the next test when no box
    // consumed it.
    void TearDown() override { MovraMessageBox::setNextAnswer(std::nullopt); }

    // Returns null when no page was created, hence the ASSERT_TRUE(page) in the tests. The page is
    // looked up by type under root, so a page from an earlier call has to be gone before open() is
    // called again.
    EditAnimalPage* open(std::optional<TypedAnimalId> animalId = std::nullopt)
    {
        route = DialogNavigator::of(&root)->push([this, animalId](QWidget* parent) {
            return new EditAnimalPage(PatientOwnerId(QStringLiteral("owner-1")), animalId, false, fakes.repositories(),
                                      parent);
        });
        // Connected before settle(), so a route that ends while events are being processed is
        // still noticed.
        QObject::connect(route.data(), &DialogRoute::finished, &root, [this](const QVariant& result) {
            finished = true;
            routeResult = result;
        });
        settle();
        return root.findChild<EditAnimalPage*>();
    }

    // One pass may not be enough, because a handled event or a resumed coroutine can post further
    // ones; repeated passes give such a chain room to finish. It does not wait for timers that are
    // not yet due.
    static void settle()
    {
        for (int i = 0; i < 8; ++i) {
            QCoreApplication::processEvents();
        }
    }

    // Enters a complete single animal through the cubit, going past the widgets. The birthday is
    // text in the localized format, since the state holds it as the field shows it. No weight is
    // set: an untouched weight row does not stop a save.
    static void fillSingleAnimal(EditAnimalCubit& cubit)
    {
        cubit.updateName(QStringLiteral("Rex"));
        cubit.updateSpeciesReference(dog().reference);
        cubit.updateBreedReference(dog().breedReferences[0]);
        cubit.updateBreedType(AnimalBreedType::mixedBreed);
        cubit.updateAnimalBirthday(DateTimeFormats::dateFormat().format(QDate(2020, 6, 7)));
        cubit.updateGenderReference(dog().genderReferences[0]);
    }

    // Walks the sections until there is none left and takes each one's first own text as its
    // title. Only direct children count, or a label deep inside a form would pass for the title of
    // a section that has none; such a section gives an empty string.
    QStringList sectionTitles(EditAnimalView* view) const
    {
        QStringList titles;
        for (int i = 0; view->anchorDialog()->section({0, i}); ++i) {
            const auto texts =
                view->anchorDialog()->section({0, i})->findChildren<MovraText*>(QString(), Qt::FindDirectChildrenOnly);
            titles << (texts.isEmpty() ? QString() : texts[0]->text());
        }
        return titles;
    }

    // Declared before root, so root and the page in it are destroyed first, while the fakes still
    // exist.
    Fakes fakes;
    QWidget root;
    QPointer<DialogRoute> route;
    bool finished = false;
    QVariant routeResult;
};

TEST_F(EditAnimalViewTest, ANewSingleAnimalIsSavedOnlyWhenCompleteAndTheResultNamesIt)
{
    EditAnimalPage* page = open();
    ASSERT_TRUE(page);
    EditAnimalView* view = page->view();
    ASSERT_TRUE(view->anchorDialog());
    // The first section has no heading, hence the empty entry; the blank after "General data" is
    // part of the text compared.
    EXPECT_EQ(sectionTitles(view),
              (QStringList{QString(), QStringLiteral("Name"), QStringLiteral("General data "), QStringLiteral("Weight"),
                           QStringLiteral("Identification and appearance"), QStringLiteral("Important information")}));
    EXPECT_TRUE(view->creationTypeSwitch()->control()->isEnabledControl());
    EXPECT_TRUE(root.findChild<QWidget*>(QStringLiteral("editAnimalOwnerSection")));

    view->save();
    settle();
    EXPECT_TRUE(fakes.created().isEmpty()); // nothing is sent while required inputs are empty
    EXPECT_FALSE(finished);

    fillSingleAnimal(*page->cubit());
    settle();
    // The data went in through the cubit, so this shows that the form follows the state.
    EXPECT_EQ(view->singleAnimalForm()->nameField()->textField()->text(), QStringLiteral("Rex"));
    view->save();
    view->save(); // a second press before the answer is handled creates nothing more
    settle();
    ASSERT_EQ(fakes.created().size(), 1);
    ASSERT_TRUE(finished);
    const auto ids = EditAnimalDialog::resultFrom(routeResult);
    ASSERT_TRUE(ids);
    ASSERT_EQ(ids->size(), 1);
    // The id is the scripted answer to the create call. That answer is a bare PatientId, so the
    // livestock flag checked next has to be added by the dialog.
    EXPECT_EQ(ids->at(0).value(), QStringLiteral("new-patient"));
    EXPECT_FALSE(ids->at(0).isLivestock());
}

// Species, breed and sex are picked with the arrow keys and Enter alone; breed and sex list the
// chosen species' entries as soon as they open, before anything is typed.
TEST_F(EditAnimalViewTest, SpeciesBreedAndSexArePickedWithArrowKeysAndEnter)
{
    EditAnimalPage* page = open();
    ASSERT_TRUE(page);
    auto* form = root.findChild<AnimalSpeciesForm*>();
    ASSERT_TRUE(form);
    // Opens the list with Down, moves the mark with Down until the field shows `wanted`, then Enter.
    const auto pick = [this](MovraSimpleComboBox<QString>* field, const QString& wanted) {
        auto* combo = field->comboBox();
        QWidget* editor = combo->inlineTextField()->editor();
        editor->setFocus(Qt::OtherFocusReason);
        settle();
        QTest::keyClick(editor, Qt::Key_Down);
        settle();
        EXPECT_TRUE(combo->cubit().state().isOverlayVisible);
        EXPECT_FALSE(combo->overlayContent()->findChild<QWidget*>(QStringLiteral("comboBoxNoResults")))
            << "the list offers its entries without a search";
        // At most five further steps: a missing entry then fails the comparison below instead of
        // pressing Down forever.
        for (int i = 0; i < 5 && combo->inlineTextField()->lineEdit()->text() != wanted; ++i) {
            QTest::keyClick(editor, Qt::Key_Down);
            settle();
        }
        EXPECT_EQ(combo->inlineTextField()->lineEdit()->text(), wanted);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        EXPECT_FALSE(combo->cubit().state().isOverlayVisible);
    };

    // The species comes first, because the other two lists depend on it: the cow offers
    // breed-holstein, which the dog does not have.
    pick(form->speciesField(), cow().reference.name());
    ASSERT_TRUE(form->cubit()->state().species);
    EXPECT_EQ(form->cubit()->state().species->reference, cow().reference);
    ASSERT_TRUE(form->breedField()->comboBox()->params().isEnabled);

    pick(form->breedField(), cow().breedReferences[0].name());
    ASSERT_TRUE(form->cubit()->state().breed);
    EXPECT_EQ(*form->cubit()->state().breed, cow().breedReferences[0]);

    pick(form->genderField(), cow().genderReferences[0].name());
    ASSERT_TRUE(form->cubit()->state().gender);
    EXPECT_EQ(*form->cubit()->state().gender, cow().genderReferences[0]);
    // The form keeps its own cubit; this last check shows that the picked species has also reached
    // the page's cubit, which is the one that saves.
    EXPECT_EQ(page->cubit()->state().speciesReference, cow().reference);
}

TEST_F(EditAnimalViewTest, APopulationShowsItsOwnSectionsAndItsResultCarriesTheLivestockFlag)
{
    EditAnimalPage* page = open();
    ASSERT_TRUE(page);
    EditAnimalView* view = page->view();
    // The switch hands the choice on from inside its own callback; the dialog is rebuilt safely.
    view->creationTypeSwitch()->control()->setFocus();
    QTest::keyClick(view->creationTypeSwitch()->control(), Qt::Key_Right);
    settle();
    ASSERT_EQ(page->cubit()->state().animalType, AnimalType::liveStock);
    ASSERT_TRUE(view->populationForm());
    EXPECT_TRUE(view->identificationPopulationForm());
    EXPECT_FALSE(view->singleAnimalForm());

    EditAnimalCubit& cubit = *page->cubit();
    // A population needs neither a birthday nor a gender; the save goes through with the four
    // values set here.
    cubit.updateName(QStringLiteral("Herd"));
    cubit.updateSpeciesReference(cow().reference);
    cubit.updateBreedReference(cow().breedReferences[0]);
    cubit.updateBreedType(AnimalBreedType::pureBreed);
    settle();
    view->save();
    settle();
    ASSERT_TRUE(finished);
    const auto ids = EditAnimalDialog::resultFrom(routeResult);
    ASSERT_TRUE(ids && ids->size() == 1);
    // No animal was passed to open(), so the switch alone decided the kind, and the caller gets it
    // back with the id.
    EXPECT_TRUE(ids->at(0).isLivestock());
}

TEST_F(EditAnimalViewTest, APopulationKeepsItsIdentificationFeaturesWhileItsFormLoadsTheTypes)
{
    fakes.featureTypes->onReadAll.returns(
        {IdentificationFeatureType{IdentificationFeatureTypeReference(QStringLiteral("type-ear-tag")), true, false}});
    const IdentificationFeature tag{QStringLiteral("f1"),
                                    IdentificationFeatureTypeReference(QStringLiteral("type-ear-tag")),
                                    QStringLiteral("DE 01")};
    fakes.patients->onRead.returns(Patient::build({.isAnimal = false,
                                                   .id = PatientId(QStringLiteral("herd-1")),
                                                   .name = QStringLiteral("Herd"),
                                                   .speciesReference = cow().reference,
                                                   .breedReference = cow().breedReferences[0],
                                                   .breedType = AnimalBreedType::pureBreed,
                                                   .identificationFeatures = {tag}}));
    fakes.featureTypes->onReadAll.after(
        std::chrono::milliseconds(1)); // answers from the event loop, as the backend does
    EditAnimalPage* page = open(TypedAnimalId(QStringLiteral("herd-1"), true));
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->view()->identificationPopulationForm());
    settle();
    // The form can exist before its type list has arrived. If it reported its rows back at that
    // moment without the tag, the tag would be lost, so the state, the input row, the change flag
    // and the sent patient are checked in turn.
    EXPECT_EQ(page->cubit()->state().identificationFeatures, QList<IdentificationFeature>{tag});
    const auto inputs = page->view()->identificationPopulationForm()->featureList()->inputs();
    ASSERT_EQ(inputs.size(), 1);
    EXPECT_EQ(inputs[0]->feature(), tag);
    EXPECT_FALSE(page->cubit()->hasDataChanged());

    page->view()->save();
    settle();
    ASSERT_EQ(fakes.updated().size(), 1);
    EXPECT_EQ(fakes.updated()[0]->identificationFeatures(), QList<IdentificationFeature>{tag});
    EXPECT_TRUE(fakes.updated()[0]->isLivestock());
}

TEST_F(EditAnimalViewTest, AFailedUpdateKeepsTheDialogOpenWithTheEnteredData)
{
    fakes.patients->onRead.returns(Patient::build({.isAnimal = true,
                                                   .id = PatientId(QStringLiteral("animal-1")),
                                                   .name = QStringLiteral("Rex"),
                                                   .speciesReference = dog().reference,
                                                   .breedReference = dog().breedReferences[0],
                                                   .breedType = AnimalBreedType::mixedBreed,
                                                   .birthday = DateTime::utc(2020, 6, 7),
                                                   .genderReference = dog().genderReferences[0]}));
    // Lets the same test cover a dialog without an owner: it still opens, only the owner section
    // is left out.
    fakes.owners->onRead.fails(failure());
    EditAnimalPage* page = open(TypedAnimalId(QStringLiteral("animal-1"), false));
    ASSERT_TRUE(page);
    EditAnimalView* view = page->view();
    ASSERT_TRUE(view->anchorDialog());
    EXPECT_FALSE(view->creationTypeSwitch()->control()->isEnabledControl());
    EXPECT_FALSE(root.findChild<QWidget*>(QStringLiteral("editAnimalOwnerSection")));
    EXPECT_FALSE(page->cubit()->hasDataChanged()); // loading the forms is no edit

    page->cubit()->updateName(QStringLiteral("Rexy"));
    settle();
    fakes.savesFail(failure());
    // Set before save(), as the failed save raises a message box that would otherwise wait for a
    // user.
    MovraMessageBox::setNextAnswer(MessageBoxAnswer::primary);
    view->save();
    settle();
    ASSERT_EQ(fakes.updated().size(), 1);
    EXPECT_FALSE(finished);
    ASSERT_TRUE(view->anchorDialog());
    EXPECT_EQ(view->singleAnimalForm()->nameField()->textField()->text(), QStringLiteral("Rexy"));

    fakes.savesFail(nullptr);
    view->save();
    settle();
    ASSERT_TRUE(finished);
    EXPECT_FALSE(EditAnimalDialog::resultFrom(routeResult)); // an update has no result
}

// A weighing of 0 kg is not saved: the save is refused with the reason under the weight, as for
// any other invalid value, and goes through once the weight is one.
TEST_F(EditAnimalViewTest, AWeightOfZeroIsRefusedWithItsReason)
{
    // Two spellings of zero, so the refusal has to depend on the number and not on the text. Both
    // passes share one fixture, which is why the end of the loop resets what the first one left
    // behind.
    for (const char* zero : {"0", "0.000"}) {
        SCOPED_TRACE(zero);
        EditAnimalPage* page = open();
        ASSERT_TRUE(page);
        EditAnimalView* view = page->view();
        fillSingleAnimal(*page->cubit());
        settle();
        ASSERT_FALSE(view->weightForm()->rows().isEmpty());
        // row and weight are used again after the refused save, so that save must leave the form
        // standing; rebuilt rows would leave both pointers dangling.
        AnimalWeightInput* row = view->weightForm()->rows().front();
        QLineEdit* weight = row->weightField()->textField()->lineEdit();
        ASSERT_TRUE(weight);
        weight->setFocus();
        QTest::keyClicks(weight, QString::fromLatin1(zero));
        EXPECT_FALSE(row->dateField()->textField()->text().isEmpty()) << "a new weighing is dated today";
        settle();

        view->save();
        settle();
        EXPECT_TRUE(fakes.created().isEmpty()) << "nothing is saved";
        EXPECT_FALSE(finished);
        EXPECT_EQ(row->weightField()->displayedMessage().value_or(QString()),
                  L10n::current().animal_weight_input_positive_error_message());

        weight->setFocus();
        // Selected first so that typing replaces the zero; appended to it, the text would become
        // 06.4 or 0.0006.4.
        weight->selectAll();
        QTest::keyClicks(weight, QStringLiteral("6.4"));
        settle();
        view->save();
        settle();
        ASSERT_EQ(fakes.created().size(), 1);
        const auto* animal = dynamic_cast<const Animal*>(fakes.created().front().get());
        ASSERT_TRUE(animal);
        ASSERT_EQ(animal->weights().size(), 1);
        EXPECT_DOUBLE_EQ(animal->weights().front().weight.value_or(0.0), 6.4);
        ASSERT_TRUE(finished);
        // The next pass expects an open dialog and no create call, but finished would still be
        // true and the saved patient still recorded. Only the calls are cleared, as the scripted
        // success is needed again for the second save.
        finished = false;
        fakes.patients->onCreate.clearCalls();
    }
}

TEST_F(EditAnimalViewTest, APatientThatCannotBeReadShowsOnlyTheErrorBoxWhoseCloseEndsTheDialog)
{
    fakes.patients->onRead.fails(failure());
    EditAnimalPage* page = open(TypedAnimalId(QStringLiteral("animal-1"), false));
    ASSERT_TRUE(page);
    // The box takes the place of the form as the view's current widget.
    auto* box = qobject_cast<MovraMessageBox*>(page->view()->current());
    ASSERT_TRUE(box);
    EXPECT_FALSE(page->view()->anchorDialog());
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    settle();
    // Only while the route is open is the box still searched; once it has finished, the box may
    // already be deleted and is not touched.
    if (!finished) {
        // Press the action itself when the box takes no shortcut.
        for (auto* button : box->findChildren<MovraButton*>()) {
            if (button->options().label == dialog_texts::close()) {
                QTest::mouseClick(button, Qt::LeftButton);
            }
        }
        settle();
    }
    EXPECT_TRUE(finished);
    EXPECT_FALSE(routeResult.isValid());
}

TEST_F(EditAnimalViewTest, TheEntryOpensThePageAndYieldsNothingWhenTheDialogIsClosed)
{
    QString shownRoute;
    // Takes the router's part: it receives the route name and the query, builds the page and hands
    // back the route's result once the dialog is closed. The owner id is read by position, as it
    // is the first entry of the query.
    auto push = [&](QString name, EditAnimalDialog::Query query, QVariant) -> QCoro::Task<QVariant> {
        shownRoute = name;
        const auto owner = PatientOwnerId(query.value(0).second);
        QPointer<DialogRoute> route = DialogNavigator::of(&root)->push([this, owner](QWidget* parent) {
            return new EditAnimalPage(owner, std::nullopt, false, fakes.repositories(), parent);
        });
        if (!route) {
            co_return QVariant();
        }
        co_return co_await route->result();
    };
    // Not awaited yet: the task ends only when the dialog closes, and the dialog has to be used in
    // between. waitFor collects its result at the end.
    auto pending = EditAnimalDialog::show(push, PatientOwnerId(QStringLiteral("owner-1")));
    settle();
    EXPECT_EQ(shownRoute, QStringLiteral("editAnimal"));
    auto* page = root.findChild<EditAnimalPage*>();
    ASSERT_TRUE(page && page->view()->anchorDialog());
    // After an input, closing asks first; "Continue editing" keeps the dialog.
    page->cubit()->updateName(QStringLiteral("Rex"));
    MovraMessageBox::setNextAnswer(MessageBoxAnswer::secondary);
    page->view()->anchorDialog()->basicDialog()->requestClose();
    settle();
    EXPECT_TRUE(root.findChild<EditAnimalPage*>());
    // Back to nothing entered: the close button closes at once, without asking.
    page->cubit()->updateName(QString());
    page->view()->anchorDialog()->basicDialog()->requestClose();
    settle();
    EXPECT_FALSE(QCoro::waitFor(std::move(pending)));
}

} // namespace
} // namespace movra

namespace movra {
namespace {

TEST(EditAnimalDialogEntryTest, PushesTheRouteWithTheOwnerAndTheAnimalsKindAndReadsTheCreatedPatient)
{
    QString pushedName;
    EditAnimalDialog::Query pushedQuery;
    QVariant answer = EditAnimalDialog::resultVariant({TypedAnimalId(QStringLiteral("herd-9"), true)});
    // Captures by reference, so changing answer between the calls changes what the next show()
    // gets, and pushedQuery holds the latest query.
    auto push = [&](QString name, EditAnimalDialog::Query query, QVariant) -> QCoro::Task<QVariant> {
        pushedName = name;
        pushedQuery = query;
        co_return answer;
    };
    const auto created = QCoro::waitFor(EditAnimalDialog::show(push, PatientOwnerId(QStringLiteral("owner-1")),
                                                               TypedAnimalId(QStringLiteral("herd-1"), true), true));
    EXPECT_EQ(pushedName, QStringLiteral("editAnimal"));
    // Booleans travel as text. The owner comes first, which the push callback of the previous test
    // relies on.
    EXPECT_EQ(pushedQuery, (EditAnimalDialog::Query{{QStringLiteral("patientOwnerId"), QStringLiteral("owner-1")},
                                                    {QStringLiteral("shouldAddWeight"), QStringLiteral("true")},
                                                    {QStringLiteral("animalId"), QStringLiteral("herd-1")},
                                                    {QStringLiteral("animalIdIsLivestock"), QStringLiteral("true")}}));
    ASSERT_TRUE(created);
    ASSERT_EQ(created->size(), 1);
    EXPECT_TRUE(created->at(0).isLivestock());

    // Closed without a result, or with something else: nothing.
    answer = QVariant();
    EXPECT_FALSE(QCoro::waitFor(EditAnimalDialog::show(push, PatientOwnerId(QStringLiteral("owner-1")))));
    // Without an animal the query has two entries instead of four, as there is no id and no
    // livestock flag to pass.
    EXPECT_EQ(pushedQuery.size(), 2);
    // A plain string is no list of created animals, so it has to count as no result.
    answer = QVariant(QStringLiteral("other"));
    EXPECT_FALSE(QCoro::waitFor(EditAnimalDialog::show(push, PatientOwnerId(QStringLiteral("owner-1")))));
}

} // namespace
} // namespace movra
