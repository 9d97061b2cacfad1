/*
 * Keeps the network and display settings of a box as editable state beside a copy of the values it
 * began with. Each update method copies the current state, replaces one field and goes through
 * emitChanged(), which sets the changed flag by comparing with that copy. The lists to choose from
 * arrive ready in the init struct or are read and sorted by readLists(). Before a save, the edit
 * dialog asks here whether an address differs and whether the display form is valid.
 */
#include "core/components/features/box_dialogs/network_language_settings_cubit.h"

#include "kivo_localization/l10n.h"

#include <QStringList>

#include <algorithm>

namespace movra {

namespace {

template<class T>
QList<T> sortedByReference(QList<T> list)
{
    // The stable sort leaves entries that compare equal in the order they came in.
    std::stable_sort(list.begin(), list.end(),
                     [](const T& a, const T& b) { return a.reference.compareLexicalTo(b.reference) < 0; });
    return list;
}

// Turns a failed read into an empty list, so one failure does not cost the other two lists.
template<class T>
QList<T> dataOrEmpty(const Result<QList<T>>& result)
{
    return result.isSuccess() ? result.data() : QList<T>{};
}

} // namespace

QList<CountryEntity> sortedCountries(QList<CountryEntity> countries)
{
    for (CountryEntity& country : countries) {
        QList<CountryStateReference> states = country.countryStateReferences.value_or(QList<CountryStateReference>{});
        std::stable_sort(
            states.begin(), states.end(),
            [](const CountryStateReference& a, const CountryStateReference& b) { return a.compareLexicalTo(b) < 0; });
        // The states were sorted in a copy, so they must be stored back into the country.
        country.countryStateReferences = states;
    }
    return sortedByReference(std::move(countries));
}

QList<BoxLanguageEntity> sortedBoxLanguages(QList<BoxLanguageEntity> languages)
{
    return sortedByReference(std::move(languages));
}

QList<BoxTimezone> sortedBoxTimezones(QList<BoxTimezone> timezones)
{
    return sortedByReference(std::move(timezones));
}

QString networkConfirmationText(const QString& ipAddress, const QString& subnetMask, const QString& gateway,
                                const QString& dns)
{
    const L10nInternal& l10n = L10n::current();
    const QString separator = QStringLiteral(": ");
    // An empty value still gets its line, which then ends after the colon and space.
    const QStringList lines{
        l10n.tavrin_box_dialog_network_language_ip_address_title() + separator + ipAddress,
        l10n.tavrin_box_dialog_network_language_subnet_mask_title() + separator + subnetMask,
        l10n.tavrin_box_dialog_network_language_gateway_title() + separator + gateway,
        l10n.tavrin_box_dialog_network_language_dns_title() + separator + dns,
    };
    return l10n.tavrin_box_dialog_network_language_validation_message_box_message() + QStringLiteral("\n\n") +
           lines.join(QLatin1Char('\n'));
}

// No result can mean that nothing is chosen or that the chosen reference is not in the list, for
// instance while the lists are still empty.
std::optional<BoxTimezone> NetworkLanguageSettingsState::currentBoxTimezone() const
{
    if (!boxTimezoneReference) {
        return std::nullopt;
    }
    for (const BoxTimezone& timezone : boxTimezones) {
        if (timezone.reference == *boxTimezoneReference) {
            return timezone;
        }
    }
    return std::nullopt;
}

// Static because the constructor needs it for the base class, before any member exists.
NetworkLanguageSettingsState NetworkLanguageSettingsCubit::initialStateFor(FormKey formKey,
                                                                           const NetworkLanguageSettingsInit& init)
{
    NetworkLanguageSettingsState state;
    state.formKey = std::move(formKey);
    // Without a box the four addresses keep their empty defaults.
    if (init.editBox) {
        const BoxConfig& config = init.editBox->config;
        state.ipAddress = config.ipAddress;
        state.subnetMask = config.subnetMask;
        state.gateway = config.gateway;
        state.dns = config.dns;
    }
    state.country = init.initialCountry;
    state.boxLanguage = init.initialLanguage;
    if (init.initialTimezone) {
        state.boxTimezoneReference = init.initialTimezone->reference;
    }
    state.countries = init.countries;
    state.boxLanguages = init.boxLanguages;
    state.boxTimezones = init.boxTimezones;
    state.languageFormKey = init.languageFormKey;
    // An existing box counts as complete from the start; without one, completion has to be set
    // through emitIsComplete().
    state.isComplete = init.editBox.has_value();
    return state;
}

// The starting state is built twice, once for the base class and once for m_initial. formKey and
// init are therefore not moved in the first call, or the second would see emptied values.
NetworkLanguageSettingsCubit::NetworkLanguageSettingsCubit(std::shared_ptr<BoxLanguageRepository> boxLanguages,
                                                           std::shared_ptr<BoxTimezoneRepository> boxTimezones,
                                                           std::shared_ptr<CountryRepository> countries,
                                                           FormKey formKey, NetworkLanguageSettingsInit init,
                                                           QObject* parent)
    : MovraSectionCubit<NetworkLanguageSettingsState>(initialStateFor(formKey, init), parent)
    , m_boxLanguages(std::move(boxLanguages))
    , m_boxTimezones(std::move(boxTimezones))
    , m_countries(std::move(countries))
    , m_initial(initialStateFor(formKey, init))
{
}

QCoro::Task<> NetworkLanguageSettingsCubit::initialize()
{
    return loadInSteps([this](const LoadRun& run) { return readLists(run); });
}

QCoro::Task<> NetworkLanguageSettingsCubit::readLists(LoadRun run)
{
    NetworkLanguageSettingsState loading = state();
    loading.isLoading = true;
    emitState(std::move(loading));
    // Local copies of the shared pointers keep the repositories alive across the awaits, and the
    // lambdas below refer to these locals.
    const auto countryRepository = m_countries;
    const auto languageRepository = m_boxLanguages;
    const auto timezoneRepository = m_boxTimezones;
    // All three start before any is awaited.
    auto countriesCall = run.begin([&] { return countryRepository->readAll(true); });
    auto languagesCall = run.begin([&] { return languageRepository->readAll(); });
    auto timezonesCall = run.begin([&] { return timezoneRepository->readAll(); });
    // The waits overlap: reads of 200, 300 and 100 ms take about 300 ms together, not 600.
    const Result<QList<CountryEntity>> countries = co_await run.read(std::move(countriesCall));
    const Result<QList<BoxLanguageEntity>> languages = co_await run.read(std::move(languagesCall));
    const Result<QList<BoxTimezone>> timezones = co_await run.read(std::move(timezonesCall));
    // The repositories log their failures; an unread list is offered empty.
    NetworkLanguageSettingsState loaded = state();
    // This state was fetched after the awaits, not taken from the loading copy, so fields edited
    // in the meantime survive.
    loaded.isLoading = false;
    loaded.countries = sortedCountries(dataOrEmpty(countries));
    loaded.boxLanguages = sortedBoxLanguages(dataOrEmpty(languages));
    loaded.boxTimezones = sortedBoxTimezones(dataOrEmpty(timezones));
    // Emitted directly because lists play no part in the comparison, so the changed flag stays as
    // it was.
    emitState(std::move(loaded));
}

// Compares the seven editable fields only; lists, form keys and progress flags never count as a
// change.
bool NetworkLanguageSettingsCubit::hasDataChangedFor(const NetworkLanguageSettingsState& values) const
{
    return values.dns != m_initial.dns || values.gateway != m_initial.gateway ||
           values.ipAddress != m_initial.ipAddress || values.subnetMask != m_initial.subnetMask ||
           values.country != m_initial.country || values.boxLanguage != m_initial.boxLanguage ||
           values.boxTimezoneReference != m_initial.boxTimezoneReference;
}

void NetworkLanguageSettingsCubit::emitChanged(NetworkLanguageSettingsState next)
{
    next.hasDataChanged = hasDataChangedFor(next);
    emitState(std::move(next));
}

void NetworkLanguageSettingsCubit::updateIpAddress(const QString& text)
{
    NetworkLanguageSettingsState next = state();
    // Stored as typed, valid or not; checking is left to the form.
    next.ipAddress = text;
    emitChanged(std::move(next));
}

void NetworkLanguageSettingsCubit::updateSubnetMask(const QString& text)
{
    NetworkLanguageSettingsState next = state();
    next.subnetMask = text;
    emitChanged(std::move(next));
}

void NetworkLanguageSettingsCubit::updateGateway(const QString& text)
{
    NetworkLanguageSettingsState next = state();
    next.gateway = text;
    emitChanged(std::move(next));
}

void NetworkLanguageSettingsCubit::updateDns(const QString& text)
{
    NetworkLanguageSettingsState next = state();
    next.dns = text;
    emitChanged(std::move(next));
}

void NetworkLanguageSettingsCubit::updateCountry(const std::optional<CountryEntity>& country)
{
    NetworkLanguageSettingsState next = state();
    // An empty optional clears the choice. Language and timezone are left alone when the country
    // changes.
    next.country = country;
    emitChanged(std::move(next));
}

void NetworkLanguageSettingsCubit::updateBoxLanguage(const std::optional<BoxLanguageEntity>& language)
{
    NetworkLanguageSettingsState next = state();
    next.boxLanguage = language;
    emitChanged(std::move(next));
}

void NetworkLanguageSettingsCubit::updateBoxTimezoneReference(const std::optional<BoxTimezoneReference>& timezone)
{
    NetworkLanguageSettingsState next = state();
    // Only the reference is kept, without a check against the list; currentBoxTimezone() looks up
    // the entry.
    next.boxTimezoneReference = timezone;
    emitChanged(std::move(next));
}

bool NetworkLanguageSettingsCubit::didNetworkSettingsChange() const
{
    const NetworkLanguageSettingsState& current = state();
    return current.ipAddress != m_initial.ipAddress || current.subnetMask != m_initial.subnetMask ||
           current.gateway != m_initial.gateway || current.dns != m_initial.dns;
}

bool NetworkLanguageSettingsCubit::isLanguageFormValid() const
{
    // The edit dialog saves only if this is true, so its page must pass a language form key in the
    // init struct.
    const std::optional<FormKey>& key = state().languageFormKey;
    return key && key->validate();
}

void NetworkLanguageSettingsCubit::emitIsComplete(bool isComplete)
{
    // Completion is not an edit, so the changed flag is carried over without a new comparison.
    NetworkLanguageSettingsState next = state();
    next.isComplete = isComplete;
    emitState(std::move(next));
}

QCoro::Task<> NetworkLanguageSettingsCubit::resetFailure()
{
    NetworkLanguageSettingsState next = state();
    // Only failure and completion are reset; the entered values and the changed flag stay.
    next.failure = nullptr;
    next.isComplete = false;
    emitState(std::move(next));
    // Nothing is awaited; this statement makes the function a coroutine, as its return type
    // requires.
    co_return;
}

} // namespace movra
