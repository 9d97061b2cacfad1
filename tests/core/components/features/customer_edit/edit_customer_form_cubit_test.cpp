/*
 * Drives the customer form's cubit against fake repositories and checks what it loads, what it
 * counts as a change and what it sends when saving. The fixture holds the fakes; a test sets their
 * answers first, then builds a cubit with make(), which returns once loading has ended. Later
 * steps call the cubit's change methods as the form would, read the result from state() and look
 * up the sent customer in the arguments the fakes recorded. Answers belong before the call that
 * reads them, since a cubit loads once while it is built.
 */
#include "core/components/features/customer_edit/edit_customer_form_cubit.h"
#include "kivo_localization/l10n.h"
#include "tests/core/components/features/customer_edit/customer_edit_test_data.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace movra::testing;

// GoogleTest builds a new fixture for each test, so answers and recorded calls never carry over.
// Within one test the fakes are shared, and an answer stays set until it is replaced.
class EditCustomerFormCubitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L10n::load(u"en");
        // Read out of order: the dialog sorts countries and their states by name.
        countries->onReadAll.answers(Result<QList<CountryEntity>>::success(
            {country(QStringLiteral("us"),
                     {CountryStateReference(QStringLiteral("ny")), CountryStateReference(QStringLiteral("al"))}),
             country(QStringLiteral("de")), country(QStringLiteral("at"))}));
        // The practice sits in "us" while defaultCountry is "de", so a test can tell a preselected
        // country from the untouched default.
        tenants->onReadCurrentTenant.answers(Result<TenantTenant>::success(tenantIn(QStringLiteral("us"))));
    }

    // Without an id the cubit starts in create mode, with one it edits that customer. It gets the
    // fixture's own fakes, so a test can still change answers or read calls after the cubit
    // exists.
    std::unique_ptr<EditCustomerFormCubit> make(std::optional<PatientOwnerId> id = std::nullopt)
    {
        auto cubit = std::make_unique<EditCustomerFormCubit>(countries, owners, tenants, defaultCountry, id);
        // waitFor runs an event loop until the task has finished. Without it the checks could meet
        // a state that is still loading.
        QCoro::waitFor(cubit->initialize());
        return cubit;
    }

    // Reduces countries to their ids in list order, so that one comparison checks both content and
    // sorting.
    static QStringList ids(const QList<CountryEntity>& list)
    {
        QStringList out;
        for (const auto& c : list) {
            out << c.reference.id().value();
        }
        return out;
    }

    // A company with a value in nearly every field, so that a save that loses one can be noticed.
    // Its country "at" differs from the practice's "us" and the default "de", so finding "at" in
    // the state proves that it came from the customer.
    static PatientOwnerPtr storedCompany()
    {
        // The phone number and the e-mail carry stored ids, "p-1" and "m-1". The save test relies
        // on them being non-empty to show that they are cleared.
        PhoneNumber phone{QStringLiteral("p-1"), PhoneNumberTypeReference(QStringLiteral("mobile")),
                          QStringLiteral("+43"), QStringLiteral("555"), QStringLiteral("l-1")};
        EMail mail{QStringLiteral("m-1"), QStringLiteral("l-2"), EMailTypeReference(QStringLiteral("private")),
                   QStringLiteral("a@b.at")};
        return PatientOwner::build({.isPerson = false,
                                    .id = PatientOwnerId(QStringLiteral("o1")),
                                    .salutationApiValue = 1,
                                    .title = QStringLiteral("Dr."),
                                    .firstName = QStringLiteral("Eva"),
                                    .lastName = QStringLiteral("Berg"),
                                    .street = QStringLiteral("Ring 1"),
                                    .zipCode = QStringLiteral("1010"),
                                    .city = QStringLiteral("Wien"),
                                    .phoneNumbers = {phone},
                                    .emailAddresses = {mail},
                                    .country = CountryReference(QStringLiteral("at")),
                                    .animalIds = {TypedAnimalId(QStringLiteral("a1"), true)},
                                    .companyName = QStringLiteral("Farm"),
                                    .companyNameAddition1 = QStringLiteral("GmbH"),
                                    .companyNameAddition2 = QString()});
    }

    std::shared_ptr<FakeCountryRepository> countries = noCountries();
    std::shared_ptr<FakeTenantRepository> tenants = std::make_shared<FakeTenantRepository>();
    std::shared_ptr<FakePatientOwnerRepository> owners = acceptingOwners();
    // Matches an entry of the scripted country list by id, but is passed to the cubit separately,
    // so it is there even when the countries cannot be read.
    CountryEntity defaultCountry = country(QStringLiteral("de"));
};

TEST_F(EditCustomerFormCubitTest, CreateModeSortsCountriesAndPreselectsThePracticesCountryAsRead)
{
    auto cubit = make();
    const EditCustomerFormState& s = cubit->state();
    EXPECT_FALSE(s.isLoading);
    EXPECT_FALSE(s.error);
    // The list holds the first argument of each call, so a single false also proves that the
    // countries were read just once.
    EXPECT_EQ(countries->onReadAll.argumentList<0>(), QList<bool>{false}) << "every country, not the product's filter";
    // Read as us, de, at and expected as at, de, us. The states of "us" are sorted too, from ny,
    // al to al, ny.
    EXPECT_EQ(ids(s.countries), (QStringList{"at", "de", "us"}));
    ASSERT_EQ(s.countries[2].countryStateReferences->size(), 2);
    EXPECT_EQ(s.countries[2].countryStateReferences->at(0).id().value(), QStringLiteral("al"));
    // The preselected country is the one as read: its states in the order they came in.
    EXPECT_EQ(s.country.reference.id().value(), QStringLiteral("us"));
    // "ny" comes first here but second in the sorted list above, so the selected country and its
    // entry in the list differ in the order of their states.
    EXPECT_EQ(s.country.countryStateReferences->at(0).id().value(), QStringLiteral("ny"));
    EXPECT_EQ(s.customerType, CustomerTypeEntity::person);
    // The preselection is part of the starting point. If it counted as a change, an untouched form
    // would already look edited.
    EXPECT_FALSE(cubit->hasDataChanged());
}

TEST_F(EditCustomerFormCubitTest, PracticeCountryOutsideTheListOrNoCountriesKeepsTheDefault)
{
    // "xx" is none of us, de and at, so the lookup finds nothing and "de" stays selected.
    tenants->onReadCurrentTenant.answers(Result<TenantTenant>::success(tenantIn(QStringLiteral("xx"))));
    EXPECT_EQ(make()->state().country, defaultCountry);

    // Editing a customer while the countries could not be read: there is nothing to choose.
    countries->onReadAll.answers(Result<QList<CountryEntity>>::failure(failure(QStringLiteral("down"))));
    // The customer lives in "at", yet with no countries to look it up in, the state keeps "de".
    // The practice still answers "xx" from the step before.
    owners->onRead.answers(Result<PatientOwnerPtr>::success(storedCompany()));
    auto cubit = make(PatientOwnerId(QStringLiteral("o1")));
    EXPECT_TRUE(cubit->state().countries.isEmpty());
    EXPECT_EQ(cubit->state().country, defaultCountry);
    EXPECT_FALSE(cubit->state().error) << "a failed country read is not shown";
}

TEST_F(EditCustomerFormCubitTest, LoadFailuresEndLoadingWithTheError)
{
    // Each row makes one of the two reads fail. The failure's message names its source, so the
    // test sees which error reached the state.
    struct Case
    {
        const char* name;
        bool tenantFails;
        bool ownerFails;
        bool editing;
    };
    // The second row matters because the customer can be read there: the practice's failure must
    // still end the load with an error.
    for (const Case& c : {Case{"tenant, create", true, false, false}, Case{"tenant, edit", true, false, true},
                          Case{"owner", false, true, true}}) {
        SCOPED_TRACE(c.name);
        tenants->onReadCurrentTenant.answers(c.tenantFails
                                                 ? Result<TenantTenant>::failure(failure(QStringLiteral("tenant")))
                                                 : Result<TenantTenant>::success(tenantIn(QStringLiteral("de"))));
        owners->onRead.answers(c.ownerFails ? Result<PatientOwnerPtr>::failure(failure(QStringLiteral("owner")))
                                            : Result<PatientOwnerPtr>::success(storedCompany()));
        // The id is wrapped in an optional because a bare id and nullopt have no common type for
        // the conditional operator.
        auto cubit = make(c.editing ? std::optional(PatientOwnerId(QStringLiteral("o1"))) : std::nullopt);
        // Stops here if there is no error, because the next line dereferences it.
        ASSERT_TRUE(cubit->state().error);
        EXPECT_EQ(cubit->state().error->message(), QString::fromLatin1(c.tenantFails ? "tenant" : "owner"));
        EXPECT_FALSE(cubit->state().isLoading);
    }
}

TEST_F(EditCustomerFormCubitTest, EditingACompanySavesEverythingWithFreshContactEntries)
{
    owners->onRead.answers(Result<PatientOwnerPtr>::success(storedCompany()));
    answerSaves(*owners, Result<PatientOwnerId>::success(PatientOwnerId(QStringLiteral("o1"))));
    auto cubit = make(PatientOwnerId(QStringLiteral("o1")));
    const EditCustomerFormState& s = cubit->state();
    EXPECT_EQ(s.customerType, CustomerTypeEntity::company);
    // A company's name and first addition appear in the form's two address lines, and saving has
    // to map them back to the company fields.
    EXPECT_EQ(s.addressLine1, QStringLiteral("Farm"));
    EXPECT_EQ(s.addressLine2, QStringLiteral("GmbH"));
    EXPECT_EQ(s.salutation, Salutation::female);
    EXPECT_EQ(s.country.reference.id().value(), QStringLiteral("at"));
    // The loaded customer is the baseline for later comparisons, so filling the form from it is no
    // change.
    EXPECT_FALSE(cubit->hasDataChanged());

    cubit->changeCity(QStringLiteral("Graz"));
    EXPECT_TRUE(cubit->hasDataChanged());
    const Result<PatientOwnerId> result = QCoro::waitFor(cubit->saveOrUpdateCustomer());
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(result.data().value(), QStringLiteral("o1"));
    // A cubit opened with an id must save through the update call; a create here would produce a
    // second customer.
    EXPECT_TRUE(owners->onCreate.argumentList<0>().isEmpty());
    ASSERT_EQ(owners->onUpdate.argumentList<0>().size(), 1);
    // The cast gives null if the form sent a person instead of a company, and the assertion after
    // it stops the test before the pointer is used.
    const auto* sent = dynamic_cast<const PatientOwnerCompany*>(owners->onUpdate.argumentList<0>().front().get());
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->id().value(), QStringLiteral("o1"));
    EXPECT_EQ(sent->city(), QStringLiteral("Graz"));
    EXPECT_EQ(sent->companyName(), QStringLiteral("Farm"));
    EXPECT_EQ(sent->companyNameAddition1(), QStringLiteral("GmbH"));
    EXPECT_EQ(sent->salutation(), Salutation::female);
    EXPECT_EQ(sent->country().id().value(), QStringLiteral("at"));
    // The test edits only the city, so the links to the customer's animals must pass through the
    // update unchanged.
    EXPECT_EQ(sent->animalIds(), (QList<TypedAnimalId>{TypedAnimalId(QStringLiteral("a1"), true)}));
    ASSERT_EQ(sent->phoneNumbers().size(), 1);
    // The stored id "p-1" is gone while the number 555 remains: contact entries are sent as new
    // ones. The e-mail follows the same rule.
    EXPECT_TRUE(sent->phoneNumbers().front().id.isEmpty());
    EXPECT_EQ(sent->phoneNumbers().front().number, QStringLiteral("555"));
    ASSERT_EQ(sent->emailAddresses().size(), 1);
    EXPECT_TRUE(sent->emailAddresses().front().id.isEmpty());
    EXPECT_FALSE(cubit->state().isLoading);
}

TEST_F(EditCustomerFormCubitTest, SwitchingTheTypeKeepsEntriesAndCountsAsAChangeUntilSwitchedBack)
{
    auto cubit = make();
    // Typing a value and clearing it again is no change, so the form compares values and does not
    // just remember that something was edited.
    cubit->changeAddress1(QStringLiteral("Farm"));
    cubit->changeAddress1(QString());
    EXPECT_FALSE(cubit->hasDataChanged());
    QList<bool> loading;
    // Subscribed only after loading and the first edits, so the list starts with the emission for
    // the first name.
    cubit->subscribe(nullptr, [&](const auto&, const EditCustomerFormState& now) { loading << now.isLoading; });
    cubit->changeFirstName(QStringLiteral("Eva"));
    cubit->changeCustomerType(CustomerTypeEntity::company);
    // The first false comes from the name. Switching the type then emits twice, true and false,
    // and the name survives it.
    EXPECT_EQ(loading, (QList<bool>{false, true, false})) << "one loading emission rebuilds the dialog";
    EXPECT_EQ(cubit->state().firstName, QStringLiteral("Eva"));
    // With the name empty again, the type is the only difference left, so the next check proves
    // that the type counts by itself.
    cubit->changeFirstName(QString());
    EXPECT_TRUE(cubit->hasDataChanged());
    cubit->changeCustomerType(CustomerTypeEntity::person);
    EXPECT_FALSE(cubit->hasDataChanged());
}

TEST_F(EditCustomerFormCubitTest, EmptyContactRowsNeverReachTheStateAndACountryChangeClearsTheState)
{
    auto cubit = make();
    // An empty row is not blank: it is built from a country and a number type, and must still be
    // recognised as empty.
    const PhoneNumber empty = PhoneNumber::empty(defaultCountry, PhoneNumberTypeReference(QStringLiteral("m")));
    PhoneNumber filled = empty.copyWith(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("123"));
    // Three rows go in and only the one with "123" comes out, whether the empty rows stand before
    // or after it.
    cubit->changePhoneNumbers({empty, filled, empty});
    EXPECT_EQ(cubit->state().phoneNumbers, QList<PhoneNumber>{filled});
    cubit->changeEmailAddresses({EMail::empty(), EMail::empty()});
    EXPECT_TRUE(cubit->state().emailAddresses.isEmpty());
    cubit->changePhoneNumbers({empty});
    cubit->changeEmailAddresses({EMail::empty()});
    EXPECT_FALSE(cubit->hasDataChanged()) << "untouched empty rows are no change";

    cubit->changeState(CountryStateReference(QStringLiteral("ny")));
    // Selects the same country again on purpose: the chosen state "ny" is cleared even though the
    // country does not differ.
    cubit->changeCountry(cubit->state().country);
    EXPECT_FALSE(cubit->state().countryState.has_value());
}

TEST_F(EditCustomerFormCubitTest, ACreateThatFailsKeepsTheEntriesForARetry)
{
    answerSaves(*owners, Result<PatientOwnerId>::failure(failure(QStringLiteral("refused"))));
    auto cubit = make();
    cubit->changeCustomerType(CustomerTypeEntity::company);
    cubit->changeAddress1(QStringLiteral("Farm"));
    cubit->changeLastName(QStringLiteral("Berg"));
    const Result<PatientOwnerId> failed = QCoro::waitFor(cubit->saveOrUpdateCustomer());
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.failure()->message(), QStringLiteral("refused"));
    EXPECT_FALSE(cubit->state().isLoading);
    EXPECT_FALSE(cubit->state().error) << "the view shows a save failure, the state does not keep it";
    EXPECT_EQ(cubit->state().addressLine1, QStringLiteral("Farm"));
    // Checks that exactly one create was sent before front() is used, which would be invalid on an
    // empty list.
    ASSERT_EQ(owners->onCreate.argumentList<0>().size(), 1);
    EXPECT_FALSE(owners->onCreate.argumentList<0>().front()->isPerson());
    EXPECT_TRUE(owners->onCreate.argumentList<0>().front()->id().value().isEmpty())
        << "a new customer has no identifier yet";

    // Only the repository's answer is replaced. The same cubit saves again with no field entered
    // anew, so the retry depends on the entries kept after the failure.
    answerSaves(*owners, Result<PatientOwnerId>::success(PatientOwnerId(QStringLiteral("n1"))));
    const Result<PatientOwnerId> retried = QCoro::waitFor(cubit->saveOrUpdateCustomer());
    ASSERT_TRUE(retried.isSuccess());
    EXPECT_EQ(retried.data().value(), QStringLiteral("n1"));
}

} // namespace
} // namespace movra
