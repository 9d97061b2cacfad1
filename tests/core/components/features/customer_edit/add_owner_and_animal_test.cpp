// Adding a customer and then an animal from the patient combo box, with the real customer and
// animal dialogs on a dialog stack wired as the application wires its routes.
#include "core/bloc/provider_scope.h"
#include "core/components/combo_box_domain/patient_combo_box.h"
#include "core/components/features/animal_edit/edit_animal_dialog.h"
#include "core/components/features/animal_edit/edit_animal_view.h"
#include "core/components/features/customer_edit/edit_customer_dialog.h"
#include "core/components/features/customer_edit/edit_customer_form_cubit.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_anchor_dialog.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "kivo_localization/formatter/date_time_format.h"
#include "kivo_localization/l10n.h"
#include "tests/core/components/features/animal_edit/animal_edit_test_data.h"
#include "tests/core/components/features/customer_edit/customer_edit_test_data.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/support/qt_wait.h"

namespace movra {
namespace {

namespace animal = testing_animal_edit;
namespace customer = testing;

// Fixture with a host window, the fakes and a small router. push opens a customer or animal page
// by route name and remembers it in a QPointer, so a test can drive the page while it is open and
// see the pointer turn null once the page is destroyed.
class AddOwnerAndAnimalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L10n::load(u"en");
        // The only species on offer, so the species, breed and gender chosen later in the test all
        // come from this same entry.
        animals.species->onReadAll.returns({animal::dog()});
        countries->onReadAll.answers(Result<QList<CountryEntity>>::success({customer::country(QStringLiteral("de"))}));
        tenants->onReadCurrentTenant.answers(Result<TenantTenant>::success(customer::tenantIn(QStringLiteral("de"))));
        host.resize(1400, 1000);
        // These repositories are provided on the host before any dialog opens. The animal page is
        // handed its own through its constructor in push instead.
        ProviderScope* scope = ProviderScope::of(&host);
        scope->provide<PhoneNumberTypeRepository>(
            customer::referenceListOf<PhoneNumberTypeRepository>(QList<PhoneNumberTypeReference>{
                PhoneNumberTypeReference(QStringLiteral("d10398cc-7462-4b3e-bc98-6898acb9be3f"))}));
        scope->provide<EMailTypeRepository>(customer::referenceListOf<EMailTypeRepository>(
            QList<EMailTypeReference>{EMailTypeReference(QStringLiteral("23a79bd9-cd1b-4074-aeff-a189beddbb8d"))}));
        scope->provide<CountryRepository>(countries);
        scope->provide<TenantRepository>(tenants);
        scope->provide<PatientOwnerRepository>(owners);
        DialogNavigator::markAsHost(&host);
        host.show();
    }

    // The router's part: a dialog route by name, completing with its result when it closes.
    QCoro::Task<QVariant> push(const QString& name, const QList<QPair<QString, QString>>& query)
    {
        // The builder copies name and query because both are references to arguments that may be
        // temporaries, as in openAnimalDialog below.
        QPointer<DialogRoute> route =
            DialogNavigator::of(&host)->push([this, name, query](QWidget* parent) -> QWidget* {
                // Looks a key up in the query; the first entry with that key wins, and a missing
                // key gives an empty optional.
                const auto value = [&](const char* key) {
                    for (const auto& [k, v] : query) {
                        if (k == QLatin1String(key)) {
                            return std::optional<QString>(v);
                        }
                    }
                    return std::optional<QString>();
                };
                if (name == QLatin1String(EditCustomerDialog::kRouteName)) {
                    EditCustomerActions actions;
                    // As the application wires it: the customer dialog's own way to the animal dialog.
                    actions.openAnimalDialog = [this](const PatientOwnerId& id) {
                        // The result is not awaited here. The test follows the opened dialog
                        // through animalPages instead.
                        QCoro::Task<QVariant> opened = push(QString::fromLatin1(EditAnimalDialog::kRouteName),
                                                            EditAnimalDialog::query(id, std::nullopt, false));
                        Q_UNUSED(opened);
                    };
                    // Only the presence of the key counts, not its value: a query holding it with
                    // the text "false" still passes false here, and a query without it passes
                    // true.
                    auto* page = new EditCustomerPage(std::nullopt, !value("hasSecondaryActionQueryParam").has_value(),
                                                      actions, {}, parent);
                    customerPage = page;
                    return page;
                }
                // Any name other than the customer route ends here, and the query must then hold
                // patientOwnerId, since its value is dereferenced directly.
                auto* page = new EditAnimalPage(PatientOwnerId(*value("patientOwnerId")), std::nullopt, false,
                                                animals.repositories(), parent);
                animalPages << page;
                return page;
            });
        // Without a route there is nothing to wait for, so the caller gets an invalid QVariant at
        // once.
        if (!route) {
            co_return QVariant();
        }
        // The task is fetched before the wait and route is not touched after it, as the dialog may
        // be gone by the time the result arrives.
        QCoro::Task<QVariant> result = route->result();
        co_return co_await std::move(result);
    }

    // Destroyed pages leave null entries in animalPages, so its size tells how many were ever
    // opened and this how many still exist. After the save in the test below, the size is 1 and
    // this returns 0.
    int openAnimalDialogs() const
    {
        int open = 0;
        for (const QPointer<EditAnimalPage>& page : animalPages) {
            open += page ? 1 : 0;
        }
        return open;
    }

    QWidget host;
    QPointer<EditCustomerPage> customerPage;
    QList<QPointer<EditAnimalPage>> animalPages;
    animal::Fakes animals;
    std::shared_ptr<customer::FakeCountryRepository> countries = customer::noCountries();
    std::shared_ptr<customer::FakeTenantRepository> tenants = std::make_shared<customer::FakeTenantRepository>();
    std::shared_ptr<customer::FakePatientOwnerRepository> owners = customer::acceptingOwners();
};

// Two paths can open an animal dialog here: openAnimalDialog of the customer dialog and addAnimal
// of the combo box. Both end in push, so animalPages records either one and the test can demand
// exactly one.
TEST_F(AddOwnerAndAnimalTest, AddingACustomerAndAnAnimalFromThePatientComboBoxCreatesOneAnimal)
{
    const auto presenter = [this](const QString& name, const QList<QPair<QString, QString>>& query) {
        return push(name, query);
    };
    std::optional<PatientComboBoxSelectedOption> selected;
    PatientComboBoxParams params;
    params.onChanged = [&](const std::optional<PatientComboBoxSelectedOption>& option) { selected = option; };
    // The same fake is provided on the host, so one object both counts the created customers and
    // answers the combo box when it reads the new one back.
    params.owners = owners;
    params.patients = animals.patients;
    params.addOwner = [presenter] { return EditCustomerDialog::addOwner(presenter); };
    params.addAnimal = [presenter](PatientOwnerId owner) -> QCoro::Task<QList<TypedAnimalId>> {
        // Adapts the presenter to the three arguments the animal dialog passes to its routes; the
        // last one is dropped because push has no use for it.
        const auto routes = [presenter](QString name, EditAnimalDialog::Query query, QVariant) {
            return presenter(name, query);
        };
        QCoro::Task<std::optional<QList<TypedAnimalId>>> shown = EditAnimalDialog::show(routes, owner);
        const std::optional<QList<TypedAnimalId>> created = co_await std::move(shown);
        // A dialog that ends without a list counts as no animals created.
        co_return created.value_or(QList<TypedAnimalId>{});
    };
    auto* combo = new PatientComboBox(std::move(params), &host);
    combo->show();

    // The footer entry "Client": the customer dialog without "Save and close".
    QCoro::Task<> adding = combo->addOwnerAndAnimal();
    // Waits for the inner dialog as well as the page, because both are dereferenced further down.
    QTRY_VERIFY(customerPage && customerPage->view()->anchorDialog());
    EditCustomerFormCubit* form = customerPage->cubit();
    form->changeSalutation(Salutation::male);
    form->changeFirstName(QStringLiteral("Max"));
    form->changeLastName(QStringLiteral("Berg"));
    form->changeStreetAndNumber(QStringLiteral("Ring 1"));
    form->changeZipCode(QStringLiteral("10115"));
    form->changeCity(QStringLiteral("Berlin"));
    // Lets pending updates from the form run before the primary button is pressed.
    QApplication::processEvents();
    // The new customer and animal are what the combo box reads back afterwards.
    owners->onRead.answers(
        Result<PatientOwnerPtr>::success(PatientOwner::build({.isPerson = true,
                                                              .id = PatientOwnerId(QStringLiteral("new-owner")),
                                                              .firstName = QStringLiteral("Max"),
                                                              .lastName = QStringLiteral("Berg")})));
    customerPage->view()->anchorDialog()->basicDialog()->activatePrimary(); // "Add animal"
    QTRY_VERIFY(customerPage.isNull());
    // The order of the checks matters: first() must not be called on an empty list, and the page
    // pointer must be set before its view is asked for.
    QTRY_VERIFY(!animalPages.isEmpty() && animalPages.first() && animalPages.first()->view()->anchorDialog());
    // Everything the save set off has run: still one animal dialog.
    for (int round = 0; round < 5; ++round) {
        // processEvents alone does not deliver deferred deletes posted at this level, so they are
        // sent explicitly. Repeating the round gives events posted by one pass a chance to run in
        // the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // Counts pages ever opened, so a second dialog that had already closed would fail too. The
    // assertion ends the test here because the next lines rely on the first page.
    ASSERT_EQ(animalPages.size(), 1) << "one animal dialog for the new customer";

    EditAnimalCubit& pet = *animalPages.first()->cubit();
    pet.updateName(QStringLiteral("Rex"));
    pet.updateSpeciesReference(animal::dog().reference);
    pet.updateBreedReference(animal::dog().breedReferences[0]);
    pet.updateBreedType(AnimalBreedType::mixedBreed);
    // The birthday is entered as text, so it is written with the application's own date format
    // instead of a fixed pattern.
    pet.updateAnimalBirthday(DateTimeFormats::dateFormat().format(QDate(2020, 6, 7)));
    pet.updateGenderReference(animal::dog().genderReferences[0]);
    QApplication::processEvents();
    PatientBuildArguments rex;
    rex.id = PatientId(QStringLiteral("new-patient"));
    rex.name = QStringLiteral("Rex");
    rex.patientOwnerId = PatientOwnerId(QStringLiteral("new-owner"));
    // Has to be set before the save below, since the combo box reads the new patient back
    // afterwards. Its owner id is the one given to the customer above.
    animals.patients->onRead.returns(Patient::build(rex));
    animalPages.first()->view()->save();
    QTRY_VERIFY(openAnimalDialogs() == 0);
    // The selection is waited for separately, as it is reported through onChanged and need not be
    // there the moment the dialog is gone.
    QTRY_VERIFY(selected.has_value());

    // The argument list holds one entry per call, so its size is the number of customers created.
    EXPECT_EQ(owners->onCreate.argumentList<0>().size(), 1);
    EXPECT_EQ(animals.created().size(), 1) << "one animal created";
    EXPECT_EQ(selected->value->name(), QStringLiteral("Rex"));
    EXPECT_FALSE(DialogNavigator::of(&host)->canPop()) << "no dialog left behind";
}

} // namespace
} // namespace movra
