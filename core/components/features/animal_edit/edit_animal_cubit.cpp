/*
 * Holds the state behind the dialog that creates or edits an animal or a population. Loading fills
 * the selection lists, then the owner, then the patient if there is an id, and records the result
 * as the baseline for hasDataChanged(). The update methods each replace one value in the state,
 * with days and weights kept as the text typed. Saving turns that text into a patient and sends it
 * to the repository as a create or an update. Stored weighings are kept from the load so that
 * untouched ones can be sent back exactly as read.
 */
#include "core/components/features/animal_edit/edit_animal_cubit.h"

#include "core/common/logging/log.h"
#include "kivo_localization/formatter/date_time_format.h"
#include "kivo_localization/formatter/intl_formatter.h"
#include "kivo_localization/l10n.h"
#include "tulm_api/failures/unknown_failure.h"

#include <algorithm>

namespace movra {

namespace animal_type {
QString name(AnimalType type)
{
    return type == AnimalType::liveStock ? L10n::current().common_live_stock()
                                         : L10n::current().create_animal_view_creation_type_switch_single_animal();
}
} // namespace animal_type

// hasDataChanged() relies on this comparison, so a new state field has to be added here or edits
// to it go unnoticed. Loading flag, error and the loaded lists take part too, not just what the
// user typed.
bool EditAnimalState::operator==(const EditAnimalState& o) const
{
    return isEditing == o.isEditing && animalType == o.animalType && name == o.name &&
           speciesReference == o.speciesReference && breedReference == o.breedReference && breedType == o.breedType &&
           isFoodAnimal == o.isFoodAnimal && identificationFeatures == o.identificationFeatures &&
           medicalNotes == o.medicalNotes && officialName == o.officialName && lineageName == o.lineageName &&
           birthday == o.birthday && isBirthdayEstimated == o.isBirthdayEstimated && weights == o.weights &&
           coatOfHairReference == o.coatOfHairReference && hairColor == o.hairColor &&
           averageWeight == o.averageWeight && genderReference == o.genderReference && stablingDate == o.stablingDate &&
           isLoading == o.isLoading && error == o.error && animalSpecies == o.animalSpecies &&
           animalCoatOfHairList == o.animalCoatOfHairList &&
           identificationFeatureTypeList == o.identificationFeatureTypeList && shouldAddWeight == o.shouldAddWeight &&
           patientOwner == o.patientOwner && pimsSpecies == o.pimsSpecies && pimsBreed == o.pimsBreed &&
           pimsGenderReference == o.pimsGenderReference;
}

namespace {

template<class T>
bool lexicallyBefore(const T& a, const T& b)
{
    return a.compareLexicalTo(b) < 0;
}

// Takes the list by value and sorts that copy. The sort is stable, so entries that compare equal
// keep the order in which they were delivered.
template<class T>
QList<T> sortedReferences(QList<T> list)
{
    std::stable_sort(list.begin(), list.end(), lexicallyBefore<T>);
    return list;
}

// Wraps a short reason in the general failure type, so callers handle a missing precondition like
// a failed request. For example, "no answer" becomes "Unknown failure: no answer".
FailurePtr missing(const char* what)
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode,
                                       QStringLiteral("Unknown failure: ") + QLatin1String(what));
}

// A calendar day (a birthday, a stabling date) is written as the day it names, whatever the
// local zone; the backend keeps it as midnight UTC.
QString formattedDay(const DateTime& value)
{
    if (value.isUnsetDay()) {
        return {}; // the backend's "no date": the field starts empty and asks for the day
    }
    return DateTimeExtension::formattedDate(value.date());
}

// The way back from formattedDay(). Missing text and text that does not parse both give nothing,
// so the caller cannot tell the two apart.
std::optional<DateTime> parsedDay(const std::optional<QString>& text)
{
    if (!text) {
        return std::nullopt;
    }
    const auto day = IntlFormatter::parseDate(*text, DateTimeFormats::dateFormat());
    if (!day) {
        return std::nullopt;
    }
    // Built from the calendar parts, not converted from a local time: a typed 5 March becomes 5
    // March 00:00 UTC in whichever zone the program runs.
    return DateTime::utc(day->year(), day->month(), day->day());
}

} // namespace

EditAnimalCubit::EditAnimalCubit(EditAnimalRepositories repositories, PatientOwnerId patientOwnerId,
                                 std::optional<TypedAnimalId> animalId, bool shouldAddWeight,
                                 std::function<QDate()> today, QObject* parent)
    : Cubit<EditAnimalState>(
          [&] {
              EditAnimalState initial;
              // The base class is initialized before the members, so animalId is read here before
              // it is moved into m_animalId.
              initial.isEditing = animalId.has_value();
              initial.shouldAddWeight = shouldAddWeight;
              return initial;
          }(),
          parent)
    , m_repositories(std::move(repositories))
    , m_patientOwnerId(std::move(patientOwnerId))
    , m_animalId(std::move(animalId))
    , m_today(today ? std::move(today) : [] { return QDate::currentDate(); })
{
}

// The day comes from m_today, which the constructor sets to the system date if no function was
// given, so it can be called without a check.
AnimalWeightField EditAnimalCubit::defaultWeightRow() const
{
    return AnimalWeightField::emptyOn(m_today());
}

void EditAnimalCubit::recordAndEmit(EditAnimalState state)
{
    // Copied before the state is moved away, and stored before the emission, so a listener that
    // asks hasDataChanged() compares with the new baseline.
    m_initialState = state;
    emitState(std::move(state));
}

// Without a repository, or when the read fails, the list is set to empty and no error is put in
// the state; the form can still be filled in.
QCoro::Task<> EditAnimalCubit::loadCoatTypes()
{
    QList<AnimalCoatOfHairReference> list;
    if (m_repositories.coatOfHair) {
        auto result = co_await guard([&] { return m_repositories.coatOfHair->readAll(); });
        if (result.isSuccess()) {
            list = sortedReferences(result.data());
        }
    }
    change([&](EditAnimalState& s) { s.animalCoatOfHairList = list; });
}

QCoro::Task<> EditAnimalCubit::loadIdentificationTypes()
{
    QList<IdentificationFeatureType> list;
    if (m_repositories.identificationFeatureTypes) {
        auto result = co_await guard([&] { return m_repositories.identificationFeatureTypes->readAll(); });
        if (result.isSuccess()) {
            QList<IdentificationFeatureType> sorted = result.data();
            std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
                return a.reference.compareLexicalTo(b.reference) < 0;
            });
            for (const IdentificationFeatureType& type : sorted) {
                // Types that are available for live stock are left out of the list. The filter
                // runs after the sort, so the remaining types keep their order.
                if (!type.availableForLiveStock) {
                    list.append(type);
                }
            }
        }
    }
    change([&](EditAnimalState& s) { s.identificationFeatureTypeList = list; });
}

QCoro::Task<> EditAnimalCubit::loadSpecies()
{
    QList<AnimalSpecies> list;
    if (m_repositories.species) {
        auto result = co_await guard([&] { return m_repositories.species->readAll(); });
        if (result.isSuccess()) {
            for (const AnimalSpecies& species : result.data()) {
                // Breeds and genders are sorted within each species here; the species themselves
                // are sorted once the loop is done.
                list.append(species.copyWith(std::nullopt, sortedReferences(species.breedReferences),
                                             sortedReferences(species.genderReferences)));
            }
            std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
                return a.reference.compareLexicalTo(b.reference) < 0;
            });
        }
    }
    change([&](EditAnimalState& s) { s.animalSpecies = list; });
}

// loadInSteps() supplies the LoadRun through which readForm() reads the owner and the patient.
QCoro::Task<> EditAnimalCubit::initialize()
{
    return loadInSteps([this](const LoadRun& run) { return readForm(run); });
}

QCoro::Task<> EditAnimalCubit::readForm(LoadRun run)
{
    if (isClosed()) {
        co_return;
    }
    // The three lists are read at the same time; each is applied when it arrives. They swallow
    // their cancellation, so the lifetime tells whether this holder is still there after them.
    const std::shared_ptr<HolderLifetime> life = lifetime();
    // A QCoro task starts running when it is called, so all three reads are under way before the
    // first co_await. Awaiting each call directly would run them one after another.
    QCoro::Task<> coatTypes = loadCoatTypes();
    QCoro::Task<> featureTypes = loadIdentificationTypes();
    QCoro::Task<> species = loadSpecies();
    co_await std::move(coatTypes);
    co_await std::move(featureTypes);
    co_await std::move(species);
    // `life` is a shared pointer held by the coroutine itself, so it can be checked even if this
    // object is gone. No member may be touched between the awaits above and this check.
    if (!life->open) {
        co_return;
    }

    PatientOwnerPtr owner;
    if (m_repositories.patientOwners) {
        // A copy is moved into the read, so m_patientOwnerId stays intact for buildPatient().
        PatientOwnerId ownerId = m_patientOwnerId;
        auto result = co_await run.read([&] { return m_repositories.patientOwners->read(std::move(ownerId)); });
        if (result.isSuccess()) {
            owner = result.data();
        }
    }
    // A failed owner read leaves a null owner and does not stop the load; only the patient read
    // below can end it with an error.
    change([&](EditAnimalState& s) { s.patientOwner = owner; });

    // Without an id there is nothing to read: the form starts with one default weight row, and
    // that state becomes the baseline.
    if (!m_animalId) {
        EditAnimalState ready = state();
        ready.isLoading = false;
        ready.isEditing = false;
        ready.weights = QList<AnimalWeightField>{defaultWeightRow()};
        recordAndEmit(std::move(ready));
        co_return;
    }

    // Starts out as a failure, so a missing repository takes the same path as a failed read.
    Result<PatientPtr> result = Result<PatientPtr>::failure(missing("no patient repository"));
    if (m_repositories.patients) {
        TypedAnimalId id = *m_animalId;
        result = co_await run.read([&] { return m_repositories.patients->read(std::move(id)); });
    }
    // A successful answer with a null patient counts as a failure too, since the code below
    // dereferences it. No baseline is recorded on this path.
    if (result.isFailure() || !result.data()) {
        const FailurePtr failure = result.isFailure() ? result.failure() : missing("no patient read");
        logError(QStringLiteral("Failed to fetch animal ") + m_animalId->value(), failure);
        change([&](EditAnimalState& s) {
            s.error = failure;
            s.isLoading = false;
        });
        co_return;
    }
    const PatientPtr patient = result.data();
    EditAnimalState ready = state();
    ready.isLoading = false;
    ready.isEditing = true;
    ready.name = patient->name();
    ready.speciesReference = patient->speciesReference();
    ready.breedReference = patient->breedReference();
    ready.breedType = patient->breedType();
    ready.isFoodAnimal = patient->isFoodAnimal();
    ready.identificationFeatures = patient->identificationFeatures();
    ready.medicalNotes = patient->medicalNotes();
    if (const auto* animal = dynamic_cast<const Animal*>(patient.get())) {
        QList<AnimalWeightField> rows;
        // Kept as read for buildPatient(), because the rows made from these weighings hold less
        // than the originals.
        m_storedWeights = animal->weights();
        for (const AnimalWeight& weight : animal->weights()) {
            rows.append(AnimalWeightField::fromAnimalWeight(weight));
        }
        // Two stored weighings with shouldAddWeight set give three rows. With none stored there is
        // one default row whether the flag is set or not, so the form has a row to type in.
        if (state().shouldAddWeight || animal->weights().isEmpty()) {
            rows.append(defaultWeightRow());
        }
        ready.animalType = AnimalType::single;
        ready.officialName = animal->officialName();
        ready.lineageName = animal->lineageName();
        ready.birthday = formattedDay(animal->birthday());
        ready.isBirthdayEstimated = animal->isBirthdayEstimated();
        ready.weights = rows;
        ready.coatOfHairReference = animal->coatOfHairReference();
        ready.hairColor = animal->hairColor();
        ready.genderReference = animal->genderReference();
        ready.pimsSpecies = animal->pimsSpecies();
        ready.pimsBreed = animal->pimsBreed();
        ready.pimsGenderReference = animal->pimsGenderReference();
    } else if (const auto* liveStock = dynamic_cast<const LiveStock*>(patient.get())) {
        ready.animalType = AnimalType::liveStock;
        if (liveStock->stablingDate()) {
            ready.stablingDate = formattedDay(*liveStock->stablingDate());
        }
        ready.averageWeight = liveStock->averageWeight();
    }
    // Recorded with the default row already appended, so that row belongs to the baseline and is
    // not taken for an edit.
    recordAndEmit(std::move(ready));
}

// Turns the form's text into typed values. Text that cannot be read becomes a missing value here
// rather than an error, so validation has to happen before saving.
PatientPtr EditAnimalCubit::buildPatient(bool isCreate) const
{
    const EditAnimalState& s = state();
    QList<AnimalWeight> weights;
    for (const AnimalWeightField& row : s.weights.value_or(QList<AnimalWeightField>())) {
        AnimalWeight weight;
        weight.id = row.id;
        weight.weight = row.value ? readWeightValue(*row.value) : std::nullopt;
        if (row.date) {
            if (const auto day = IntlFormatter::parseDate(*row.date, DateTimeFormats::dateFormat())) {
                // A weighing day is built as local time, unlike the birthday and stabling date,
                // which parsedDay() builds in UTC.
                weight.date = DateTime::local(day->year(), day->month(), day->day());
            }
        }
        weight.isEstimated = row.isEstimated;
        // A stored weighing the user left as it was goes back as it was read: the row holds the
        // day and three decimals only, which would move the weighing to midnight and round it.
        for (const AnimalWeight& stored : m_storedWeights) {
            // Rows with an empty id are new and match no stored weighing. For the others the
            // stored weighing is converted to a row again; only if that equals the current row in
            // full is the original used, so a changed date alone is enough to send the edited
            // values.
            if (!row.id.isEmptyUuid() && stored.id == row.id && AnimalWeightField::fromAnimalWeight(stored) == row) {
                weight = stored;
            }
        }
        // Drops rows with no readable weight as well as those at 0 or below. Rows reading 12,
        // empty and 0 therefore send one weighing, and an unfilled default row never reaches the
        // backend.
        if (weight.weight.value_or(0.0) > 0.0) {
            weights.append(weight);
        }
    }
    QList<IdentificationFeature> features = s.identificationFeatures;
    if (isCreate) {
        // A patient being created must not carry feature ids that belong to existing records. Only
        // the local copy is changed, not the state.
        for (IdentificationFeature& feature : features) {
            feature.id.clear();
        }
    }
    PatientBuildArguments a;
    a.isAnimal = s.animalType == AnimalType::single;
    a.id = isCreate ? PatientId(QString()) : PatientId(m_animalId ? m_animalId->value() : QString());
    a.patientOwnerId = m_patientOwnerId;
    a.name = s.name;
    // An unset choice is sent as a default value: an empty reference, pure breed, or false for the
    // food animal flag.
    a.speciesReference = s.speciesReference.value_or(AnimalSpeciesReference());
    a.breedReference = s.breedReference.value_or(AnimalBreedReference());
    a.breedType = s.breedType.value_or(AnimalBreedType::pureBreed);
    a.isFoodAnimal = s.isFoodAnimal.value_or(false);
    a.identificationFeatures = features;
    a.medicalNotes = s.medicalNotes;
    // Only the values of the current kind are passed on. The weight rows were converted above in
    // either case, but a population sends its average weight instead.
    if (a.isAnimal) {
        a.officialName = s.officialName;
        a.lineageName = s.lineageName;
        a.birthday = parsedDay(s.birthday.value_or(QString()));
        a.isBirthdayEstimated = s.isBirthdayEstimated.value_or(false);
        a.weights = weights;
        a.coatOfHairReference = s.coatOfHairReference;
        a.hairColor = s.hairColor;
        a.genderReference = s.genderReference;
        a.pimsSpecies = s.pimsSpecies;
        a.pimsBreed = s.pimsBreed;
        a.pimsGenderReference = s.pimsGenderReference;
    } else {
        a.averageWeight = s.averageWeight;
        a.stablingDate = parsedDay(s.stablingDate);
    }
    return Patient::build(std::move(a));
}

// No load(): the caller awaits its answer, which load() does not give; its calls are
// awaited through guard().
QCoro::Task<Result<PatientId>> EditAnimalCubit::save(bool isCreate)
{
    if (isClosed()) {
        co_return Result<PatientId>::failure(missing("the dialog is closed"));
    }
    if (!m_repositories.patients) {
        co_return Result<PatientId>::failure(missing("no patient repository"));
    }
    if (!isCreate && !m_animalId) {
        co_return Result<PatientId>::failure(missing("no patient to update"));
    }
    // Set only after the checks above, so a refused save does not leave the form marked as
    // loading.
    change([](EditAnimalState& s) { s.isLoading = true; });
    PatientPtr patient = buildPatient(isCreate);
    Result<PatientId> result = Result<PatientId>::failure(missing("no answer"));
    try {
        auto call = owned([&] {
            return isCreate ? m_repositories.patients->create(patient) : m_repositories.patients->update(patient);
        });
        result = co_await guard(std::move(call));
    } catch (const OperationCancelled&) {
        // Returns without touching a member or resetting isLoading, because the holder may no
        // longer exist once the call is cancelled.
        co_return Result<PatientId>::failure(missing("the dialog is closed"));
    }
    // Reset before the result is examined, so the form becomes usable again after a failed save as
    // well.
    change([](EditAnimalState& s) { s.isLoading = false; });
    if (result.isFailure()) {
        co_return result;
    }
    co_return Result<PatientId>::success(PatientId(result.data().value()));
}

QCoro::Task<Result<PatientId>> EditAnimalCubit::createPatient()
{
    return save(true);
}

QCoro::Task<Result<PatientId>> EditAnimalCubit::updatePatient()
{
    return save(false);
}

bool EditAnimalCubit::hasDataChanged() const
{
    // With no baseline, as before the first load or after a failed one, the data counts as
    // changed.
    if (!m_initialState) {
        return true;
    }
    const auto typed = [](const EditAnimalState& s) {
        QList<AnimalWeightField> rows;
        for (const AnimalWeightField& row : s.weights.value_or(QList<AnimalWeightField>())) {
            // Rows without a value are ignored on both sides: adding an empty row or changing only
            // its date is no change. A row whose value is an empty string does still count.
            if (row.value) {
                rows.append(row);
            }
        }
        return rows;
    };
    if (typed(*m_initialState) != typed(state())) {
        return true;
    }
    EditAnimalState current = state();
    EditAnimalState initial = *m_initialState;
    // The weights were compared above by their own rule. Both sides get the same empty list so
    // that ignored rows cannot make the full comparison fail.
    current.weights = QList<AnimalWeightField>();
    initial.weights = QList<AnimalWeightField>();
    return !(current == initial);
}

// Starts from a fresh state, so typed values are lost on a switch; only the loaded lists and the
// owner are carried over, which saves reading them again. The baseline is left alone, so switching
// to the other kind than the recorded one counts as a change.
void EditAnimalCubit::switchTo(AnimalType type)
{
    const EditAnimalState& current = state();
    EditAnimalState fresh;
    fresh.isEditing = false;
    fresh.animalType = type;
    fresh.isLoading = false;
    fresh.shouldAddWeight = false;
    fresh.animalSpecies = current.animalSpecies;
    fresh.animalCoatOfHairList = current.animalCoatOfHairList;
    fresh.identificationFeatureTypeList = current.identificationFeatureTypeList;
    fresh.patientOwner = current.patientOwner;
    emitState(std::move(fresh));
}

void EditAnimalCubit::switchToSingleAnimal()
{
    switchTo(AnimalType::single);
}

void EditAnimalCubit::switchToPopulation()
{
    switchTo(AnimalType::liveStock);
}

// The text setters for names, hair color and notes store a missing value as an empty string, so
// the state does not distinguish between the two.
void EditAnimalCubit::updateName(const std::optional<QString>& v)
{
    change([&](EditAnimalState& s) { s.name = v.value_or(QString()); });
}
void EditAnimalCubit::updateAnimalOfficialName(const std::optional<QString>& v)
{
    change([&](EditAnimalState& s) { s.officialName = v.value_or(QString()); });
}
void EditAnimalCubit::updateAnimalLineageName(const std::optional<QString>& v)
{
    change([&](EditAnimalState& s) { s.lineageName = v.value_or(QString()); });
}
// Sets the species alone. Breed and gender keep their values until their own setters are called.
void EditAnimalCubit::updateSpeciesReference(const std::optional<AnimalSpeciesReference>& v)
{
    change([&](EditAnimalState& s) { s.speciesReference = v; });
}
void EditAnimalCubit::updateBreedReference(const std::optional<AnimalBreedReference>& v)
{
    change([&](EditAnimalState& s) { s.breedReference = v; });
}
void EditAnimalCubit::updateBreedType(const std::optional<AnimalBreedType>& v)
{
    change([&](EditAnimalState& s) { s.breedType = v; });
}
void EditAnimalCubit::updateIsFoodAnimal(const std::optional<bool>& v)
{
    change([&](EditAnimalState& s) { s.isFoodAnimal = v; });
}
// Stored as typed, even if it is no valid day yet; buildPatient() parses it when saving.
void EditAnimalCubit::updateAnimalBirthday(const std::optional<QString>& v)
{
    change([&](EditAnimalState& s) { s.birthday = v; });
}
void EditAnimalCubit::updateAnimalIsBirthdayEstimated(const std::optional<bool>& v)
{
    change([&](EditAnimalState& s) { s.isBirthdayEstimated = v; });
}
void EditAnimalCubit::updateGenderReference(const std::optional<AnimalGenderReference>& v)
{
    change([&](EditAnimalState& s) { s.genderReference = v; });
}
// Replaces the whole list, rows without a weight included; those are sorted out in buildPatient().
void EditAnimalCubit::updateAnimalWeights(const QList<AnimalWeightField>& rows)
{
    change([&](EditAnimalState& s) { s.weights = rows; });
}
void EditAnimalCubit::updateLiveStockAverageWeight(const std::optional<double>& v)
{
    change([&](EditAnimalState& s) { s.averageWeight = v; });
}
void EditAnimalCubit::updateAnimalCoatOfHairType(const std::optional<AnimalCoatOfHairReference>& v)
{
    change([&](EditAnimalState& s) { s.coatOfHairReference = v; });
}
void EditAnimalCubit::updateAnimalHairColor(const std::optional<QString>& v)
{
    change([&](EditAnimalState& s) { s.hairColor = v.value_or(QString()); });
}
void EditAnimalCubit::updateIdentificationFeatures(const QList<IdentificationFeature>& features)
{
    // Features without a number never enter the state, so they are neither saved nor counted by
    // hasDataChanged(). Given three features of which one has an empty number, two are kept in
    // their order.
    QList<IdentificationFeature> withNumber;
    for (const IdentificationFeature& feature : features) {
        if (!feature.number.isEmpty()) {
            withNumber.append(feature);
        }
    }
    change([&](EditAnimalState& s) { s.identificationFeatures = withNumber; });
}
void EditAnimalCubit::updateMedicalNotes(const std::optional<QString>& v)
{
    change([&](EditAnimalState& s) { s.medicalNotes = v.value_or(QString()); });
}

} // namespace movra
