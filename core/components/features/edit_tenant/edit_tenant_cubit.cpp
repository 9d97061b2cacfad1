/*
 * Loads a tenant record with its countries and two images into one state, collects the edits there
 * and writes them back. An edit copies the state, alters the copy and emits it. The load leaves a
 * snapshot in m_firstState, against which later states are compared to tell whether there is
 * something to save. A save needs a loaded tenant, sends changed images first and the record after
 * them, and is kept from running twice by m_saving.
 */
#include "core/components/features/edit_tenant/edit_tenant_cubit.h"

#include "core/components/features/customer_edit/country_list.h"
#include "core/components/image_download/image_use_case.h"
#include "core/repositories/reference_data/domain/reference_data_repositories.h"
#include "core/repositories/tenant/domain/tenant_repository.h"
#include "tulm_api/failures/unknown_failure.h"

#include <algorithm>

namespace movra {

namespace {

FailurePtr unknown(const QString& what)
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: ") + what);
}

// Marks a country without a state by the nil UUID. The optional in the state is then set but holds
// an empty id, so code that asks whether a state is chosen must check the id as well.
CountryStateReference nilState()
{
    return CountryStateReference(UniqueId::nilUuid());
}

} // namespace

bool sameImage(const std::optional<QByteArray>& a, const std::optional<QByteArray>& b)
{
    if (!a || !b) {
        return !a && !b;
    }
    // Compares addresses, not contents, so the cost does not grow with the image. constData() does
    // not detach, so asking leaves a shared buffer shared.
    return a->constData() == b->constData() && a->size() == b->size();
}

EditTenantCubit::EditTenantCubit(std::shared_ptr<TenantRepository> tenants,
                                 std::shared_ptr<CountryRepository> countries, CountryEntity defaultCountry,
                                 TenantId tenantId, ImageDownloader download, QObject* parent)
    : KivoCubitBase<EditTenantState>(
          [&] {
              EditTenantState initial;
              initial.tenantId = tenantId;
              initial.country = std::move(defaultCountry);
              return initial;
          }(),
          parent)
    , m_tenants(std::move(tenants))
    , m_countries(std::move(countries))
    , m_download(std::move(download))
{
    // An empty std::function throws when called, so a caller that passes no downloader gets the
    // default one here.
    if (!m_download) {
        m_download = [](QString link) { return ImageUseCase::downloadImageAsUint8List(std::move(link)); };
    }
}

QCoro::Task<> EditTenantCubit::init()
{
    return loadInSteps([this](const LoadRun& run) { return readTenant(run); });
}

// Reads the countries, then the tenant, then the images. Failed countries only leave the list
// empty, a failed tenant ends the load, and a failed image is reported while the rest still loads.
QCoro::Task<> EditTenantCubit::readTenant(LoadRun run)
{
    change([](EditTenantState& s) { s.isLoading = true; });

    QList<CountryEntity> read;
    if (m_countries) {
        QCoro::Task<Result<QList<CountryEntity>>> pending = run.read([&] { return m_countries->readAll(false); });
        const Result<QList<CountryEntity>> countries = co_await std::move(pending);
        if (countries.isSuccess()) {
            read = countries.data();
        }
    }
    const QList<CountryEntity> sorted = sortedCountries(read);

    // Starts out as a failure, so a missing repository takes the same way out as a failed read.
    Result<TenantTenant> practice = Result<TenantTenant>::failure(unknown(QStringLiteral("no tenant repository")));
    if (m_tenants) {
        const TenantId id = state().tenantId;
        QCoro::Task<Result<TenantTenant>> pending = run.read([&] { return m_tenants->readTenant(id); });
        practice = co_await std::move(pending);
    }
    // Leaving here keeps m_firstState and the tenant in the state untouched. After a first load
    // that failed, updateTenant() therefore refuses to save.
    if (practice.isFailure()) {
        change([&](EditTenantState& s) {
            s.failure = practice.failure();
            s.isLoading = false;
        });
        co_return;
    }
    const TenantTenant tenant = practice.data();

    // Both images at once; a failed download is shown and leaves its image empty.
    QCoro::Task<Result<std::optional<QByteArray>>> avatarDownload =
        run.read([&] { return m_download(tenant.avatarLink); });
    // The second download is started before the first is awaited, as QCoro tasks run from their
    // creation. Awaiting the avatar first would make the two run one after the other.
    QCoro::Task<Result<std::optional<QByteArray>>> logoDownload = run.read([&] { return m_download(tenant.logoLink); });
    const Result<std::optional<QByteArray>> avatar = co_await std::move(avatarDownload);
    if (avatar.isFailure()) {
        change([&](EditTenantState& s) { s.failure = avatar.failure(); });
    }
    const Result<std::optional<QByteArray>> logo = co_await std::move(logoDownload);
    if (logo.isFailure()) {
        change([&](EditTenantState& s) { s.failure = logo.failure(); });
    }

    // Copied from the state after the downloads, not before, so a failure they reported is carried
    // into the loaded state.
    EditTenantState loaded = state();
    loaded.name = tenant.name;
    loaded.nameAdditionOne = tenant.nameAdditionOne;
    loaded.nameAdditionTwo = tenant.nameAdditionTwo;
    const auto found = std::find_if(sorted.cbegin(), sorted.cend(),
                                    [&](const CountryEntity& c) { return c.reference == tenant.address.country; });
    // A country that is not in the list falls back to the first by name. With Austria and Germany
    // read and a tenant in neither, Austria is shown.
    if (found != sorted.cend()) {
        loaded.country = *found;
    } else if (!sorted.isEmpty()) {
        loaded.country = sorted.first();
    } // else: no countries at all; the default country stays.
    loaded.streetAndNumber = tenant.address.street;
    loaded.zipCode = tenant.address.zipCode;
    loaded.city = tenant.address.city;
    loaded.emailAddresses = tenant.emailAddresses;
    loaded.phoneNumbers = tenant.phoneNumbers;
    loaded.availableCountries = sorted;
    loaded.countryState = tenant.address.countryState.value_or(nilState());
    loaded.tenant = tenant;
    loaded.isLoading = false;
    loaded.avatar = avatar.isSuccess() ? avatar.data() : std::nullopt;
    // The copy shares its buffer with the current image, so sameImage() holds until another image
    // is set. After a failed download both are empty, and imageStep() then leaves the stored image
    // alone.
    loaded.initialAvatar = loaded.avatar;
    loaded.logo = logo.isSuccess() ? logo.data() : std::nullopt;
    loaded.initialLogo = loaded.logo;
    // The snapshot has to be taken before the state is moved away, and before listeners run, so
    // that one asking hasDataChanged() already gets the new answer.
    m_firstState = loaded;
    emitState(std::move(loaded));
}

bool EditTenantCubit::hasDataChanged() const
{
    // True as long as no load has succeeded. Afterwards whole states are compared: a name changed
    // and typed back counts as unchanged, while an image chosen again in a new buffer counts as
    // changed.
    return !m_firstState || !(*m_firstState == state());
}

void EditTenantCubit::updateNameMain(const QString& text)
{
    change([&](EditTenantState& s) { s.name = text; });
}

void EditTenantCubit::updateNameOptionalLineOne(const QString& text)
{
    change([&](EditTenantState& s) { s.nameAdditionOne = text; });
}

void EditTenantCubit::updateNameOptionalLineTwo(const QString& text)
{
    change([&](EditTenantState& s) { s.nameAdditionTwo = text; });
}

void EditTenantCubit::updateStreetAndNumber(const QString& text)
{
    change([&](EditTenantState& s) { s.streetAndNumber = text; });
}

void EditTenantCubit::updateZipCode(const QString& text)
{
    change([&](EditTenantState& s) { s.zipCode = text; });
}

void EditTenantCubit::updateCity(const QString& text)
{
    change([&](EditTenantState& s) { s.city = text; });
}

void EditTenantCubit::updateCountry(const CountryEntity& country)
{
    // Country and state change in one emission, so listeners do not see the new country together
    // with a state of the previous one. A missing list of states is treated like an empty one.
    change([&](EditTenantState& s) {
        s.country = country;
        const QList<CountryStateReference> states =
            country.countryStateReferences.value_or(QList<CountryStateReference>{});
        s.countryState = states.isEmpty() ? nilState() : states.first();
    });
}

void EditTenantCubit::updateCountryState(const std::optional<CountryStateReference>& countryState)
{
    change([&](EditTenantState& s) { s.countryState = countryState; });
}

void EditTenantCubit::updateEMails(const QList<EMail>& emailAddresses)
{
    change([&](EditTenantState& s) { s.emailAddresses = emailAddresses; });
}

void EditTenantCubit::updatePhoneNumbers(const QList<PhoneNumber>& phoneNumbers)
{
    change([&](EditTenantState& s) { s.phoneNumbers = phoneNumbers; });
}

void EditTenantCubit::updateAvatar(const std::optional<QByteArray>& avatar)
{
    change([&](EditTenantState& s) { s.avatar = avatar; });
}

void EditTenantCubit::updateLogo(const std::optional<QByteArray>& logo)
{
    change([&](EditTenantState& s) { s.logo = logo; });
}

// Brings one stored image in line with the state: nothing for an unchanged one, an upload for a
// new or replaced one, a delete for a removed one. Returns the failure, or null when there was
// none.
QCoro::Task<FailurePtr> EditTenantCubit::imageStep(bool isAvatar)
{
    // The image is copied before the call is awaited, so the buffer being sent stays the same
    // whatever is emitted meanwhile.
    const std::optional<QByteArray> current = isAvatar ? state().avatar : state().logo;
    const std::optional<QByteArray> initial = isAvatar ? state().initialAvatar : state().initialLogo;
    if (sameImage(current, initial)) {
        co_return FailurePtr();
    }
    FailurePtr failure;
    // Both empty was ruled out above. None before and one now uploads, one before and another now
    // uploads too, and one before and none now goes to the delete.
    if (!initial || current) {
        QCoro::Task<Result<std::optional<QString>>> pending =
            guard([&] { return isAvatar ? m_tenants->updateAvatar(current) : m_tenants->updateLogo(current); });
        const Result<std::optional<QString>> result = co_await std::move(pending);
        failure = result.failure();
    } else {
        QCoro::Task<Result<void>> pending =
            guard([&] { return isAvatar ? m_tenants->deleteAvatar() : m_tenants->deleteLogo(); });
        const Result<void> result = co_await std::move(pending);
        failure = result.failure();
    }
    if (failure) {
        change([&](EditTenantState& s) { s.failure = failure; });
    }
    co_return failure;
}

// No load(): a save beside the holder's read, which load() would make drop that read's answer;
// its calls are awaited through guard().
QCoro::Task<> EditTenantCubit::updateTenant()
{
    if (m_saving || !m_tenants) {
        co_return;
    }
    if (!state().tenant) {
        // Nothing was loaded, so there is no practice record to change.
        change([](EditTenantState& s) { s.failure = unknown(QStringLiteral("the practice was not loaded")); });
        co_return;
    }
    m_saving = true;
    try {
        change([](EditTenantState& s) { s.isLoading = true; });
        QList<EMail> emails;
        // Blank entries are left out of the record that is sent but stay in the state. Of three
        // entries with one blank, two are saved.
        std::copy_if(state().emailAddresses.cbegin(), state().emailAddresses.cend(), std::back_inserter(emails),
                     [](const EMail& e) { return !e.address.isEmpty(); });
        QList<PhoneNumber> phones;
        std::copy_if(state().phoneNumbers.cbegin(), state().phoneNumbers.cend(), std::back_inserter(phones),
                     [](const PhoneNumber& p) { return !p.number.isEmpty(); });

        // Both image steps at once, the practice image first.
        QCoro::Task<FailurePtr> avatarStep = imageStep(true);
        QCoro::Task<FailurePtr> logoStep = imageStep(false);
        // Both steps are awaited before either result is looked at, so no image call is still
        // running when the save gives up.
        const FailurePtr avatarFailure = co_await std::move(avatarStep);
        const FailurePtr logoFailure = co_await std::move(logoStep);
        if (avatarFailure || logoFailure || state().failure) {
            // Cleared before the emission, so a listener that reacts to the end of loading can
            // already start another save.
            m_saving = false;
            change([](EditTenantState& s) { s.isLoading = false; });
            co_return;
        }

        const EditTenantState& s = state();
        // Starts from the loaded address, so parts of it that are not set below keep their loaded
        // values.
        Address address = s.tenant->address;
        address.street = s.streetAndNumber;
        address.zipCode = s.zipCode;
        address.country = s.country.reference;
        address.city = s.city;
        address.countryState = s.countryState;
        const TenantTenant changed =
            s.tenant->copyWith(std::nullopt, s.name, s.nameAdditionOne, s.nameAdditionTwo, address, emails, phones);
        QCoro::Task<Result<TenantId>> pending = guard([&] { return m_tenants->updateCurrentTenant(changed); });
        const Result<TenantId> result = co_await std::move(pending);
        m_saving = false;
        // The end of loading and the outcome go out as one state, so no listener sees a finished
        // save without its result.
        change([&](EditTenantState& next) {
            next.isLoading = false;
            if (result.isFailure()) {
                next.failure = result.failure();
            } else {
                next.isComplete = true;
            }
        });
    } catch (const OperationCancelled&) {
        co_return;
    }
}

} // namespace movra
