/*
 * Holds the state behind editing one box: the box, the reference lists its settings are picked
 * from, and the progress or failure of the last action. A load fetches the box and the lists side
 * by side and publishes them together, or publishes failures and no data. Saving turns the
 * dialog's values into a configuration and sends it, deleting sends just the serial number, and
 * both end in the same closing step. Changes are made on a copy of the current state which is then
 * emitted, so fields a step doesn't touch carry over.
 */
#include "core/components/features/device_management/edit_box_cubit.h"

#include "tulm_api/failures/unknown_failure.h"

#include <algorithm>

namespace movra {

namespace {

// Gives a copy of the first entry whose reference, as extracted by referenceOf, equals the one
// sought; later duplicates are ignored. A list that was never loaded, an empty list and a list
// without a match all give nullopt, so callers can't tell these cases apart.
template<class T, class Ref>
std::optional<T> firstWith(const std::optional<QList<T>>& list, const Ref& reference, auto referenceOf)
{
    if (!list) {
        return std::nullopt;
    }
    for (const T& entry : *list) {
        if (referenceOf(entry) == reference) {
            return entry;
        }
    }
    return std::nullopt;
}

// Orders by the entries' references, not by another field. The sort is stable, so entries that
// compare equal keep the order in which the repository returned them.
template<class T>
void sortByName(QList<T>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const T& a, const T& b) { return a.reference.compareLexicalTo(b.reference) < 0; });
}

// Used both when a load lacks one of its results and when a save lacks a required value, so this
// failure alone doesn't tell the two apart.
FailurePtr missingValuesFailure()
{
    return std::make_shared<const UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: null"));
}

} // namespace

std::optional<CountryEntity> EditBoxState::country() const
{
    if (!box) {
        return std::nullopt;
    }
    return firstWith(countries, box->config.country, [](const CountryEntity& c) { return c.reference; });
}

std::optional<BoxLanguageEntity> EditBoxState::language() const
{
    if (!box) {
        return std::nullopt;
    }
    // The configuration carries a whole language entity, but the match is on its reference, and
    // the result is the entry from the loaded list rather than the configuration's own copy.
    return firstWith(boxLanguages, box->config.boxLanguage.reference,
                     [](const BoxLanguageEntity& l) { return l.reference; });
}

std::optional<BoxTimezone> EditBoxState::timezone() const
{
    if (!box) {
        return std::nullopt;
    }
    return firstWith(boxTimezones, box->config.timezone, [](const BoxTimezone& t) { return t.reference; });
}

EditBoxCubit::EditBoxCubit(std::shared_ptr<CountryRepository> countries,
                           std::shared_ptr<BoxLanguageRepository> boxLanguages,
                           std::shared_ptr<BoxTimezoneRepository> boxTimezones, std::shared_ptr<BoxRepository> boxes,
                           TenantId tenantId, BoxSerialNumber serialNumber, QObject* parent)
    : KivoCubitBase<EditBoxState>(EditBoxState{}, parent)
    , m_countries(std::move(countries))
    , m_boxLanguages(std::move(boxLanguages))
    , m_boxTimezones(std::move(boxTimezones))
    , m_boxes(std::move(boxes))
    , m_tenantId(std::move(tenantId))
    , m_serialNumber(std::move(serialNumber))
{
}

QCoro::Task<> EditBoxCubit::initialize()
{
    return loadInSteps([this](const LoadRun& run) { return readBox(run); });
}

QCoro::Task<> EditBoxCubit::readBox(LoadRun run)
{
    // Copies live in the coroutine frame, so the reads started below work on repositories and a
    // serial number that stay alive across every suspension, independently of the members.
    const auto countryRepository = m_countries;
    const auto languageRepository = m_boxLanguages;
    const auto timezoneRepository = m_boxTimezones;
    const auto boxRepository = m_boxes;
    const BoxSerialNumber serialNumber = m_serialNumber;
    EditBoxState loading = state();
    loading.isLoading = true;
    emitState(loading);
    // All four start before any is awaited.
    auto countriesTask = run.begin([&] { return countryRepository->readAll(false); });
    auto languagesTask = run.begin([&] { return languageRepository->readAll(); });
    auto timezonesTask = run.begin([&] { return timezoneRepository->readAll(); });
    auto boxTask = run.begin([&] { return boxRepository->read(serialNumber); });
    // The order of awaiting doesn't decide which read runs first, as all are already started.
    // Every result is collected before any is checked, so one failure doesn't hide another.
    Result<QList<CountryEntity>> countries = co_await run.read(std::move(countriesTask));
    Result<QList<BoxLanguageEntity>> languages = co_await run.read(std::move(languagesTask));
    Result<QList<BoxTimezone>> timezones = co_await run.read(std::move(timezonesTask));
    const Result<Box> box = co_await run.read(std::move(boxTask));

    // The array order is the order of emission. If the countries and the box fail, emitState is
    // called with the countries failure, then the box failure, then the generic one, and the
    // generic failure is what remains in the state.
    const FailurePtr failures[] = {countries.failure(), languages.failure(), timezones.failure(), box.failure()};
    bool anyFailed = false;
    for (const FailurePtr& failure : failures) {
        if (failure) {
            anyFailed = true;
            EditBoxState failed = state();
            failed.isLoading = false;
            failed.failure = failure;
            emitState(failed);
        }
    }
    // Leaving here means that results which did arrive are dropped too: the state never receives,
    // say, fresh languages beside a box that couldn't be read.
    if (anyFailed) {
        EditBoxState failed = state();
        failed.isLoading = false;
        failed.failure = missingValuesFailure();
        emitState(failed);
        co_return;
    }
    QList<CountryEntity> sortedCountries = countries.data();
    for (CountryEntity& country : sortedCountries) {
        // A country without state references gets an empty list instead of an absent one, so after
        // a load the field is set for every country.
        QList<CountryStateReference> states = country.countryStateReferences.value_or(QList<CountryStateReference>{});
        std::stable_sort(states.begin(), states.end(),
                         [](const auto& a, const auto& b) { return a.compareLexicalTo(b) < 0; });
        country.countryStateReferences = states;
    }
    sortByName(sortedCountries);
    QList<BoxLanguageEntity> sortedLanguages = languages.data();
    sortByName(sortedLanguages);
    QList<BoxTimezone> sortedTimezones = timezones.data();
    sortByName(sortedTimezones);
    // The state is taken anew after the awaits rather than reusing the copy from before them,
    // because a save or delete may have emitted in between and its changes would otherwise be
    // overwritten.
    EditBoxState loaded = state();
    loaded.isLoading = false;
    loaded.box = box.data();
    loaded.countries = sortedCountries;
    loaded.boxLanguages = sortedLanguages;
    loaded.boxTimezones = sortedTimezones;
    emitState(loaded);
}

// Yields nullopt unless language, country and time zone are all set. The text fields are copied as
// they are, so an empty name or address doesn't stop the save.
std::optional<BoxConfig> EditBoxCubit::configOf(const EditBoxValues& values) const
{
    if (!values.boxLanguage || !values.country || !values.timezone) {
        return std::nullopt;
    }
    BoxConfig config;
    config.serialNumber = m_serialNumber;
    config.name = values.name;
    config.ipAddress = values.ipAddress;
    config.subnetMask = values.subnetMask;
    config.gateway = values.gateway;
    config.dns = values.dns;
    config.boxLanguage = *values.boxLanguage;
    config.country = *values.country;
    config.tenantId = m_tenantId;
    config.timezone = *values.timezone;
    // Not shown in the dialog: what the backend holds goes back unchanged.
    config.isDhcpActive = state().box ? state().box->config.isDhcpActive : std::nullopt;
    return config;
}

// No load(): a save beside the holder's read, which load() would make drop that read's answer;
// its calls are awaited through guard().
QCoro::Task<> EditBoxCubit::updateBox(EditBoxValues values)
{
    // Building the configuration first means that an incomplete set of values is refused before
    // the loading state is emitted or the repository is called.
    const std::optional<BoxConfig> config = configOf(values);
    if (!config) {
        EditBoxState refused = state();
        refused.failure = missingValuesFailure();
        refused.isComplete = false;
        emitState(refused);
        co_return;
    }
    const auto boxRepository = m_boxes;
    EditBoxState saving = state();
    saving.isLoading = true;
    emitState(saving);
    try {
        // The request refers to the configuration held in this coroutine's frame, which lives
        // until the awaited call has ended. If the operation is cancelled, finish is skipped and
        // no outcome is emitted.
        Result<BoxSerialNumber> result = co_await guard([&] { return boxRepository->updateBoxConfig(*config); });
        finish(result);
    } catch (const OperationCancelled&) {
    }
}

// No load(), as for the save above: a write beside the holder's read, whose answer it must not drop.
QCoro::Task<> EditBoxCubit::deleteBox()
{
    const auto boxRepository = m_boxes;
    const BoxSerialNumber serialNumber = m_serialNumber;
    EditBoxState deleting = state();
    deleting.isLoading = true;
    emitState(deleting);
    try {
        Result<BoxSerialNumber> result = co_await guard([&] { return boxRepository->deleteBox(serialNumber); });
        finish(result);
    } catch (const OperationCancelled&) {
    }
}

// Shared end of saving and deleting. Completion and failure are both taken from the result, so a
// success also replaces a failure left by an earlier attempt.
void EditBoxCubit::finish(const Result<BoxSerialNumber>& result)
{
    EditBoxState done = state();
    done.isLoading = false;
    done.isComplete = result.isSuccess();
    done.failure = result.failure();
    emitState(done);
}

// Clears the completion flag along with the failure, and leaves the box, the lists and the loading
// flag as they are.
QCoro::Task<> EditBoxCubit::resetFailure()
{
    EditBoxState reset = state();
    reset.failure = nullptr;
    reset.isComplete = false;
    emitState(reset);
    co_return;
}

} // namespace movra
