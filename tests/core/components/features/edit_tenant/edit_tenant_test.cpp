/*
 * Checks how a practice is loaded, edited and saved, first on the cubit alone and then through the
 * dialog built on it. The cubit tests set answers, get a loaded cubit from make(), edit it, await
 * updateTenant() and compare the calls noted and the record sent. The dialog tests reuse that data
 * but push a page through the navigator and wait for the widgets. Answers must be set before
 * make() or open(), because the practice, countries and images are read during loading.
 */
#include "core/bloc/provider_scope.h"
#include "core/components/features/edit_tenant/edit_tenant_cubit.h"
#include "core/components/features/edit_tenant/edit_tenant_dialog.h"
#include "core/components/forms/contact_data/contact_data_form.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_anchor_dialog.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/dialogs/movra_error_box_presenter.h"
#include "core/design/form_field/movra_form_field.h"
#include "kivo_localization/l10n.h"
#include "testing/fakes/fake_reference_data_repositories.h"
#include "testing/fakes/fake_tenant_repository.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

// Runs the event loop until the condition holds or Qt's default timeout passes, and prints the
// condition's text on failure. ASSERT_TRUE returns from the enclosing function, which must
// therefore return void; inside open() it ends open(), not the calling test.
#define WAIT_UNTIL(condition) ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(condition); })) << #condition

namespace movra {
namespace {

using namespace movra::testing;

// One code for all failures made here, so tests tell them apart by message, such as "logo refused"
// and "record refused".
FailurePtr failure(const QString& message)
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode, message);
}

// The identifier also serves as the ISO code. Without states the list is empty, and choosing such
// a country gives the nil state.
CountryEntity country(const QString& id, QList<CountryStateReference> states = {})
{
    CountryEntity c;
    c.reference = CountryReference(id);
    c.iso3 = id;
    c.countryCallingCode = QStringLiteral("+49");
    c.countryStateReferences = std::move(states);
    return c;
}

TenantTenant tenantIn(const QString& countryId)
{
    TenantTenant t;
    t.id = TenantId(QStringLiteral("t1"));
    t.name = QStringLiteral("Practice");
    t.address.country = CountryReference(countryId);
    return t;
}

// The practice read by its identifier from `byId`; the writes answer as set here and note, in
// `calls`, the order in which they started.
class Practice final : public FakeTenantRepository
{
public:
    // The handlers capture this and read the answer fields when called, so a test can change an
    // answer at any time before the call. They also tie the handlers to this object, which must
    // stay in place.
    Practice()
    {
        onReadTenant.answersWith([this](const TenantId&, const std::optional<QString>&) { return byId; });
        // The call is noted before the answer is returned, so refused writes appear in the list
        // too.
        onUpdateCurrentTenant.answersWith([this](const TenantTenant&) {
            calls << QStringLiteral("updateCurrentTenant");
            return updateAnswer;
        });
        onUpdateLogo.answersWith([this](const std::optional<QByteArray>&) {
            calls << QStringLiteral("updateLogo");
            return logoAnswer;
        });
        onDeleteLogo.answersWith([this] {
            calls << QStringLiteral("deleteLogo");
            return deleteAnswer;
        });
        onUpdateAvatar.answersWith([this](const std::optional<QByteArray>&) {
            calls << QStringLiteral("updateAvatar");
            return avatarAnswer;
        });
        onDeleteAvatar.answersWith([this] {
            calls << QStringLiteral("deleteAvatar");
            return deleteAnswer;
        });
    }

    Result<TenantTenant> byId = Result<TenantTenant>::failure(failure(QStringLiteral("no tenant")));
    Result<TenantId> updateAnswer = Result<TenantId>::success(TenantId(QStringLiteral("t1")));
    Result<std::optional<QString>> logoAnswer = Result<std::optional<QString>>::success(std::nullopt);
    Result<std::optional<QString>> avatarAnswer = Result<std::optional<QString>>::success(std::nullopt);
    // Serves both image deletions; the call list tells them apart.
    Result<void> deleteAnswer = Result<void>::success();
    QStringList calls;

    QList<TenantId> reads() const { return onReadTenant.argumentList<0>(); }
    QList<TenantTenant> updates() const { return onUpdateCurrentTenant.argumentList<0>(); }
};

// The identifier derives from the address, so a blank address gives "m-", while newLocalId()
// supplies the local one. The type must be among those the dialog fixture provides, as the form
// waits for the type choices before it can be valid.
EMail mail(const QString& address)
{
    return EMail{QStringLiteral("m-") + address, newLocalId(),
                 EMailTypeReference(QStringLiteral("4be1683f-fa52-4f7c-99c5-f11bfde7d49c")), address};
}

// phone("123") gets the identifier "p-123"; its type must likewise match the one the dialog
// fixture provides.
PhoneNumber phone(const QString& number)
{
    return PhoneNumber{QStringLiteral("p-") + number,
                       PhoneNumberTypeReference(QStringLiteral("85cb196d-cb57-404e-a5a1-3f031072a220")),
                       QStringLiteral("+49"), number, newLocalId()};
}

class EditTenantTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L10n::load(u"en");
        // The input is unsorted: "us" before "de", and "ny" before "al". After loading, index 0 is
        // "de", index 1 is "us" and the first state is "al", so tests that index into the lists
        // also check the sorting.
        countries->onReadAll.returns({country(QStringLiteral("us"), {CountryStateReference(QStringLiteral("ny")),
                                                                     CountryStateReference(QStringLiteral("al"))}),
                                      country(QStringLiteral("de"))});
        TenantTenant practice = tenantIn(QStringLiteral("de"));
        practice.address.id = AddressId(QStringLiteral("addr-1"));
        practice.address.street = QStringLiteral("Ring 1");
        practice.address.zipCode = QStringLiteral("10115");
        practice.address.city = QStringLiteral("Berlin");
        practice.emailAddresses = {mail(QStringLiteral("info@praxis.example"))};
        practice.phoneNumbers = {phone(QStringLiteral("123"))};
        practice.avatarLink = QStringLiteral("https://images.example/avatar");
        practice.logoLink = QStringLiteral("https://images.example/logo");
        tenants->byId = Result<TenantTenant>::success(practice);
        // Images are keyed by link, so these keys must equal the links stored in the practice.
        images[practice.avatarLink] = Result<std::optional<QByteArray>>::success(QByteArray("avatar"));
        images[practice.logoLink] = Result<std::optional<QByteArray>>::success(QByteArray("logo"));
    }

    EditTenantCubit::ImageDownloader downloader()
    {
        // The body has no co_await and QCoro starts tasks at once, so it finishes within the call.
        // If a suspension is added, the closure holding this must live until the coroutine
        // resumes.
        return [this](QString link) -> QCoro::Task<Result<std::optional<QByteArray>>> {
            downloads << link;
            const auto found = images.find(link);
            // An unknown link is a success without an image, not a failure. The conditional yields
            // a copy, so the entry in the map stays intact for the next download.
            co_return found != images.end() ? found->second : Result<std::optional<QByteArray>>::success(std::nullopt);
        };
    }

    std::unique_ptr<EditTenantCubit> make()
    {
        auto cubit = std::make_unique<EditTenantCubit>(tenants, countries, defaultCountry,
                                                       TenantId(QStringLiteral("t1")), downloader());
        // Waits for the load to end, so callers get a cubit that holds either the practice or a
        // load failure.
        QCoro::waitFor(cubit->init());
        return cubit;
    }

    std::shared_ptr<FakeCountryRepository> countries = std::make_shared<FakeCountryRepository>();
    std::shared_ptr<Practice> tenants = std::make_shared<Practice>();
    std::map<QString, Result<std::optional<QByteArray>>> images;
    QStringList downloads;
    // "fr" is missing from the country list, so a test can tell this default from a fallback to
    // the list's first entry.
    CountryEntity defaultCountry = country(QStringLiteral("fr"));
};

TEST_F(EditTenantTest, LoadsThePracticeWithBothImagesAsTheFirstState)
{
    auto cubit = make();
    const EditTenantState& s = cubit->state();
    EXPECT_EQ(tenants->reads(), QList<TenantId>{TenantId(QStringLiteral("t1"))});
    EXPECT_FALSE(s.isLoading);
    EXPECT_FALSE(s.failure);
    EXPECT_EQ(s.name, QStringLiteral("Practice"));
    EXPECT_EQ(s.city, QStringLiteral("Berlin"));
    EXPECT_EQ(s.country.reference.id().value(), QStringLiteral("de"));
    ASSERT_EQ(s.availableCountries.size(), 2);
    EXPECT_EQ(s.availableCountries[1].countryStateReferences->first().id().value(), QStringLiteral("al"));
    ASSERT_TRUE(s.countryState.has_value());
    EXPECT_TRUE(s.countryState->id().isEmptyUuid()) << "an address without a state carries the nil state";
    // One download for each of the two links.
    EXPECT_EQ(downloads.size(), 2);
    EXPECT_EQ(s.avatar, QByteArray("avatar"));
    EXPECT_EQ(s.logo, QByteArray("logo"));
    // The freshly loaded state is what later edits are compared with.
    EXPECT_FALSE(cubit->hasDataChanged());
}

TEST_F(EditTenantTest, CountryChoicePreselectsItsFirstStateAndAnUnknownCountryFallsBackToTheFirst)
{
    auto cubit = make();
    cubit->updateCountry(cubit->state().availableCountries[1]); // "us", states sorted: al, ny
    EXPECT_EQ(cubit->state().countryState->id().value(), QStringLiteral("al"));
    // "de" has no states, so the "al" chosen before must give way to the nil state.
    cubit->updateCountry(cubit->state().availableCountries[0]);
    EXPECT_TRUE(cubit->state().countryState->id().isEmptyUuid());

    TenantTenant elsewhere = tenants->byId.data();
    // "xx" is not in the list, so the cubit takes the first entry, "de", and not the default "fr".
    elsewhere.address.country = CountryReference(QStringLiteral("xx"));
    tenants->byId = Result<TenantTenant>::success(elsewhere);
    EXPECT_EQ(make()->state().country.reference.id().value(), QStringLiteral("de")) << "first of the sorted list";

    // With no list at all the default country steps in, and the failed read is not reported as a
    // failure of the dialog.
    countries->onReadAll.fails(failure(QStringLiteral("down")));
    auto noCountries = make();
    EXPECT_EQ(noCountries->state().country, defaultCountry);
    EXPECT_FALSE(noCountries->state().failure);
}

TEST_F(EditTenantTest, SavingSendsOnlyChangedImagesThenTheRecordWithoutEmptyRows)
{
    // The edit runs between loading and saving; calls lists the repository writes expected, in
    // order.
    struct Case
    {
        const char* name;
        std::function<void(EditTenantCubit&)> edit;
        QStringList calls;
    };
    // Handing back the state's own array is no change, while a newly built array with equal bytes
    // is one. Comparing contents alone would therefore fail one of these cases.
    const QList<Case> cases = {
        {"unchanged, the dialog's own image handed back",
         [](EditTenantCubit& c) { c.updateAvatar(c.state().avatar); },
         {"updateCurrentTenant"}},
        {"logo removed", [](EditTenantCubit& c) { c.updateLogo(std::nullopt); }, {"deleteLogo", "updateCurrentTenant"}},
        {"same bytes chosen anew",
         [](EditTenantCubit& c) { c.updateAvatar(QByteArray("avatar")); },
         {"updateAvatar", "updateCurrentTenant"}},
        {"both replaced",
         [](EditTenantCubit& c) {
             c.updateAvatar(QByteArray("a2"));
             c.updateLogo(QByteArray("l2"));
         },
         {"updateAvatar", "updateLogo", "updateCurrentTenant"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tenants->calls.clear();
        // The repository is shared by the cases; without clearing, the check for a single update
        // would count those of earlier cases.
        tenants->onUpdateCurrentTenant.clearCalls();
        auto cubit = make();
        c.edit(*cubit);
        // One blank and one filled mail go in and one must be sent; the lone blank phone number
        // leaves an empty list.
        cubit->updateEMails({mail(QString()), mail(QStringLiteral("new@praxis.example"))});
        cubit->updatePhoneNumbers({phone(QString())});
        QCoro::waitFor(cubit->updateTenant());
        EXPECT_EQ(tenants->calls, c.calls);
        ASSERT_EQ(tenants->updates().size(), 1);
        // Kept by value because updates() returns a temporary list; a reference to its front would
        // dangle.
        const TenantTenant sent = tenants->updates().front();
        EXPECT_EQ(sent.id.value(), QStringLiteral("t1"));
        // The edited record must carry the loaded identifiers, of the practice as well as of its
        // address.
        EXPECT_EQ(sent.address.id.value(), QStringLiteral("addr-1"));
        ASSERT_EQ(sent.emailAddresses.size(), 1);
        EXPECT_EQ(sent.emailAddresses.front().address, QStringLiteral("new@praxis.example"));
        EXPECT_TRUE(sent.phoneNumbers.isEmpty());
        EXPECT_TRUE(cubit->state().isComplete);
        EXPECT_FALSE(cubit->state().isLoading);
    }
}

TEST_F(EditTenantTest, AFailedImageStepKeepsTheRecordUnsentAndTheDialogOpen)
{
    // The avatar goes first and succeeds, so the save stops at the logo, the second of three
    // steps.
    tenants->logoAnswer = Result<std::optional<QString>>::failure(failure(QStringLiteral("logo refused")));
    auto cubit = make();
    cubit->updateAvatar(QByteArray("a2"));
    cubit->updateLogo(QByteArray("l2"));
    cubit->updateNameMain(QStringLiteral("Renamed"));
    QCoro::waitFor(cubit->updateTenant());
    // The avatar upload is not taken back: no deletion follows the refused logo.
    EXPECT_EQ(tenants->calls, (QStringList{"updateAvatar", "updateLogo"}));
    EXPECT_TRUE(tenants->updates().isEmpty());
    ASSERT_TRUE(cubit->state().failure);
    EXPECT_EQ(cubit->state().failure->message(), QStringLiteral("logo refused"));
    EXPECT_FALSE(cubit->state().isLoading);
    EXPECT_FALSE(cubit->state().isComplete);
    EXPECT_EQ(cubit->state().name, QStringLiteral("Renamed"));

    // A failed record update likewise keeps everything for another try.
    tenants->logoAnswer = Result<std::optional<QString>>::success(std::nullopt);
    tenants->updateAnswer = Result<TenantId>::failure(failure(QStringLiteral("record refused")));
    QCoro::waitFor(cubit->resetFailure());
    QCoro::waitFor(cubit->updateTenant());
    // One update over both tries, since the first stopped before the record.
    EXPECT_EQ(tenants->updates().size(), 1);
    EXPECT_EQ(cubit->state().failure->message(), QStringLiteral("record refused"));
    EXPECT_FALSE(cubit->state().isComplete);
}

TEST_F(EditTenantTest, LoadFailures)
{
    // Just the logo's download fails; the avatar must still arrive and the practice stay loaded.
    images["https://images.example/logo"] =
        Result<std::optional<QByteArray>>::failure(failure(QStringLiteral("download")));
    auto cubit = make();
    ASSERT_TRUE(cubit->state().failure);
    EXPECT_EQ(cubit->state().failure->message(), QStringLiteral("download"));
    EXPECT_FALSE(cubit->state().logo.has_value());
    EXPECT_EQ(cubit->state().avatar, QByteArray("avatar"));
    // The failure is part of the compared state, so nothing differs until resetFailure() removes
    // it.
    EXPECT_FALSE(cubit->hasDataChanged());
    QCoro::waitFor(cubit->resetFailure());
    EXPECT_TRUE(cubit->hasDataChanged()) << "the first state holds the download's failure";

    tenants->byId = Result<TenantTenant>::failure(failure(QStringLiteral("read")));
    auto unread = make();
    EXPECT_EQ(unread->state().failure->message(), QStringLiteral("read"));
    EXPECT_FALSE(unread->state().isLoading);
    // A failed read counts as a change at once, unlike the failed download above.
    EXPECT_TRUE(unread->hasDataChanged());
    // Nothing was loaded to change: saving sends nothing.
    QCoro::waitFor(unread->resetFailure());
    QCoro::waitFor(unread->updateTenant());
    EXPECT_TRUE(tenants->calls.isEmpty());
    // The failure was reset just before, so this one comes from the attempt to save.
    EXPECT_TRUE(unread->state().failure);
}

// Adds a host window and the providers the dialog's widgets look up to the practice, countries and
// images of the base fixture. Tests that change an answer do so before open(), which returns once
// the dialog's main widget exists.
class EditTenantDialogTest : public EditTenantTest
{
protected:
    void SetUp() override
    {
        // Runs first because it loads the language and fills the practice that open() shows.
        EditTenantTest::SetUp();
        host.resize(1400, 1000);
        ProviderScope* scope = ProviderScope::of(&host);
        // The offered types carry the same identifiers as mail() and phone(), so the stored
        // contact rows find their choice.
        scope->provide<PhoneNumberTypeRepository>(
            referenceListOf<PhoneNumberTypeRepository>(QList<PhoneNumberTypeReference>{
                PhoneNumberTypeReference(QStringLiteral("85cb196d-cb57-404e-a5a1-3f031072a220"))}));
        scope->provide<EMailTypeRepository>(referenceListOf<EMailTypeRepository>(
            QList<EMailTypeReference>{EMailTypeReference(QStringLiteral("4be1683f-fa52-4f7c-99c5-f11bfde7d49c"))}));
        scope->provide<ErrorMessageBoxPresenter>(std::make_shared<MovraErrorBoxPresenter>(&host));
        // Marks the host before open() asks for its navigator.
        DialogNavigator::markAsHost(&host);
        host.show();
    }

    void open()
    {
        EditTenantDependencies deps;
        deps.tenants = tenants;
        deps.countries = countries;
        deps.defaultCountry = defaultCountry;
        deps.downloadImage = downloader();
        // The dependencies are captured by value, so the builder does not rely on the locals of
        // open().
        route = DialogNavigator::of(&host)->push([this, deps](QWidget* parent) {
            // The parent widget owns the page; the QPointer merely watches it and turns null when
            // it is destroyed.
            page = new EditTenantPage(TenantId(QStringLiteral("t1")), deps, parent);
            return page.data();
        });
        // A flag records the end of the route, so tests need not touch a route that may be gone.
        // The flag is not reset here.
        QObject::connect(route, &DialogRoute::finished, &host, [this](const QVariant&) { finished = true; });
        WAIT_UNTIL(page && page->view()->anchorDialog() != nullptr);
    }

    QWidget host;
    QPointer<DialogRoute> route;
    QPointer<EditTenantPage> page;
    bool finished = false;
};

TEST_F(EditTenantDialogTest, ClosesAtOnceWithoutEditsAndBySavingAfterOne)
{
    open();
    // Lets the newly built contact rows report their values, which must not count as an edit.
    QApplication::processEvents();
    EXPECT_FALSE(page->cubit()->hasDataChanged()) << "the contact rows shown are the practice's own";
    page->view()->anchorDialog()->basicDialog()->requestClose();
    WAIT_UNTIL(finished);

    // Still true from the first close; left so, the last wait would pass before the save had
    // finished.
    finished = false;
    open();
    page->cubit()->updateNameMain(QStringLiteral("Renamed"));
    // The type choices of the stored contact rows load before the form can be valid.
    WAIT_UNTIL(validateForm(page->view()->anchorDialog()));
    // A successful save closes the dialog by itself, so no close request follows.
    page->view()->save();
    WAIT_UNTIL(finished);
    // One update in total also shows that closing without edits sent nothing.
    ASSERT_EQ(tenants->updates().size(), 1);
    EXPECT_EQ(tenants->updates().front().name, QStringLiteral("Renamed"));
}

// The empty rows are only places to type into: they are no change (closing asks nothing) and
// a save sends no contact entries.
TEST_F(EditTenantDialogTest, APracticeWithoutContactEntriesGetsEmptyRowsThatAreNoChangeAndAreNotSent)
{
    // A copy of the fixture's practice without contacts, stored before open() so that loading sees
    // it.
    TenantTenant bare = tenants->byId.data();
    bare.emailAddresses.clear();
    bare.phoneNumbers.clear();
    tenants->byId = Result<TenantTenant>::success(bare);
    open();
    // The condition is evaluated repeatedly while the form may not exist yet, so the null check
    // has to come first.
    WAIT_UNTIL(page->view()->contactDataForm() != nullptr &&
               page->view()->contactDataForm()->eMailList()->rows().size() == 1 &&
               page->view()->contactDataForm()->phoneList()->rows().size() == 1);
    // The blank rows live in the form; the state must stay as loaded, or closing would see a
    // change.
    EXPECT_TRUE(page->cubit()->state().emailAddresses.isEmpty());
    EXPECT_FALSE(page->cubit()->hasDataChanged());
    // Blank rows must not keep the form from being valid, or the save below could not go through.
    WAIT_UNTIL(validateForm(page->view()->anchorDialog()));
    page->view()->save();
    WAIT_UNTIL(finished);
    ASSERT_EQ(tenants->updates().size(), 1);
    EXPECT_TRUE(tenants->updates().front().emailAddresses.isEmpty());
    EXPECT_TRUE(tenants->updates().front().phoneNumbers.isEmpty());
}

} // namespace
} // namespace movra
