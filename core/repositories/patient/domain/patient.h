#pragma once

#include "core/repositories/reference_data/domain/movra_reference.h"
#include "tulm_api/conversions/date_time.h"
#include "tulm_api/identifiers/identifiers.h"
#include "tulm_api/identifiers/typed_animal_id.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <iosfwd>
#include <memory>
#include <optional>

namespace movra {

// The two kinds of patient, as the edit form offers them; the entity's class carries it.
enum class AnimalType { single, liveStock };

enum class AnimalBreedType { unspecified, pureBreed, mixedBreed, unknownBreed };

namespace animal_breed_type {
// The display text in the current language; empty for unspecified.
QString translationKey(AnimalBreedType value);
// What the forms offer (never unspecified).
QList<AnimalBreedType> selectableEntries();
} // namespace animal_breed_type

// One identification mark of a patient (chip, passport, livestock number).
struct IdentificationFeature
{
    QString id; // for a new mark a random UUID made here
    IdentificationFeatureTypeReference typeReference;
    QString number;

    static IdentificationFeature empty()
    {
        return IdentificationFeature{QUuid::createUuid().toString(QUuid::WithoutBraces),
                                     IdentificationFeatureTypeReference(), QString()};
    }
    IdentificationFeature copyWith(std::optional<QString> id = std::nullopt,
                                   std::optional<IdentificationFeatureTypeReference> typeReference = std::nullopt,
                                   std::optional<QString> number = std::nullopt) const
    {
        IdentificationFeature copy = *this;
        if (id)
            copy.id = *id;
        if (typeReference)
            copy.typeReference = *typeReference;
        if (number)
            copy.number = *number;
        return copy;
    }
    bool operator==(const IdentificationFeature&) const = default;
};

// One weighing of a single animal. Weight and date may be missing while the user edits; saving
// requires both.
struct AnimalWeight
{
    UniqueId id;                  // nil UUID or empty for a new weighing
    std::optional<double> weight; // kilograms
    std::optional<DateTime> date;
    bool isEstimated = false;

    bool operator==(const AnimalWeight&) const = default;
};

// The fields every patient has.
struct PatientFields
{
    PatientId id; // empty before creation
    PatientOwnerId patientOwnerId;
    QString name; // calling name of an animal, name of a population
    AnimalSpeciesReference speciesReference;
    AnimalBreedReference breedReference;
    AnimalBreedType breedType = AnimalBreedType::unspecified;
    bool isFoodAnimal = false;
    QList<IdentificationFeature> identificationFeatures;
    QString medicalNotes;

    bool operator==(const PatientFields&) const = default;
};

// The fields only a single animal has.
struct AnimalFields
{
    QString officialName;
    QString lineageName;
    DateTime birthday;
    bool isBirthdayEstimated = false;
    QList<AnimalWeight> weights;
    AnimalCoatOfHairReference coatOfHairReference;
    QString hairColor;
    AnimalGenderReference genderReference;
    std::optional<QString> pimsSpecies;
    std::optional<QString> pimsBreed;
    // Delivered with the patient by the practice's system; takes no part in equality.
    std::optional<AnimalGenderReference> pimsGenderReference;

    bool operator==(const AnimalFields& other) const
    {
        return officialName == other.officialName && lineageName == other.lineageName && birthday == other.birthday &&
               isBirthdayEstimated == other.isBirthdayEstimated && weights == other.weights &&
               coatOfHairReference == other.coatOfHairReference && hairColor == other.hairColor &&
               genderReference == other.genderReference && pimsSpecies == other.pimsSpecies &&
               pimsBreed == other.pimsBreed;
    }
};

struct LiveStockFields
{
    std::optional<double> averageWeight;  // kilograms
    std::optional<DateTime> stablingDate; // midnight UTC of the day

    bool operator==(const LiveStockFields&) const = default;
};

class Patient;
using PatientPtr = std::shared_ptr<const Patient>;

// Named arguments of Patient::build (designated initializers).
struct PatientBuildArguments
{
    bool isAnimal = true;
    PatientId id{};
    PatientOwnerId patientOwnerId{};
    QString name{};
    AnimalSpeciesReference speciesReference{};
    AnimalBreedReference breedReference{};
    AnimalBreedType breedType = AnimalBreedType::unspecified;
    bool isFoodAnimal = false;
    QList<IdentificationFeature> identificationFeatures{};
    QString medicalNotes{};
    QString officialName{};
    QString lineageName{};
    std::optional<DateTime> birthday{}; // missing: now
    bool isBirthdayEstimated = false;
    QList<AnimalWeight> weights{};
    std::optional<AnimalCoatOfHairReference> coatOfHairReference{}; // missing: nil UUID
    QString hairColor{};
    std::optional<AnimalGenderReference> genderReference{}; // missing: nil UUID
    // What the practice's management system delivered with the animal; kept as read so that
    // saving the animal does not erase it.
    std::optional<QString> pimsSpecies{};
    std::optional<QString> pimsBreed{};
    std::optional<AnimalGenderReference> pimsGenderReference{};
    std::optional<double> averageWeight{};
    std::optional<DateTime> stablingDate{};
};

// A patient: a single animal or a livestock population. Immutable; equal when of the same class
// with equal fields.
class Patient
{
public:
    virtual ~Patient() = default;

    // `now` gives the birthday of an animal built without one.
    static PatientPtr build(PatientBuildArguments arguments, DateTime now = DateTime::currentUtc());

    const PatientFields& fields() const { return m_fields; }
    const PatientId& id() const { return m_fields.id; }
    const PatientOwnerId& patientOwnerId() const { return m_fields.patientOwnerId; }
    const QString& name() const { return m_fields.name; }
    const AnimalSpeciesReference& speciesReference() const { return m_fields.speciesReference; }
    const AnimalBreedReference& breedReference() const { return m_fields.breedReference; }
    AnimalBreedType breedType() const { return m_fields.breedType; }
    bool isFoodAnimal() const { return m_fields.isFoodAnimal; }
    const QList<IdentificationFeature>& identificationFeatures() const { return m_fields.identificationFeatures; }
    const QString& medicalNotes() const { return m_fields.medicalNotes; }

    virtual bool isLivestock() const = 0;
    TypedAnimalId typedAnimalId() const { return TypedAnimalId(m_fields.id.value(), isLivestock()); }

    bool operator==(const Patient& other) const { return equals(other); }

protected:
    explicit Patient(PatientFields fields) : m_fields(std::move(fields)) {}
    Patient(const Patient&) = default;
    Patient& operator=(const Patient&) = delete;
    virtual bool equals(const Patient& other) const = 0;

private:
    PatientFields m_fields;
};

class Animal final : public Patient
{
public:
    Animal(PatientFields fields, AnimalFields animal) : Patient(std::move(fields)), m_animal(std::move(animal)) {}

    bool isLivestock() const override { return false; }
    const AnimalFields& animalFields() const { return m_animal; }
    const QString& officialName() const { return m_animal.officialName; }
    const QString& lineageName() const { return m_animal.lineageName; }
    const DateTime& birthday() const { return m_animal.birthday; }
    bool isBirthdayEstimated() const { return m_animal.isBirthdayEstimated; }
    const QList<AnimalWeight>& weights() const { return m_animal.weights; }
    const AnimalCoatOfHairReference& coatOfHairReference() const { return m_animal.coatOfHairReference; }
    const QString& hairColor() const { return m_animal.hairColor; }
    const AnimalGenderReference& genderReference() const { return m_animal.genderReference; }
    const std::optional<QString>& pimsSpecies() const { return m_animal.pimsSpecies; }
    const std::optional<QString>& pimsBreed() const { return m_animal.pimsBreed; }
    const std::optional<AnimalGenderReference>& pimsGenderReference() const { return m_animal.pimsGenderReference; }

protected:
    bool equals(const Patient& other) const override
    {
        const auto* animal = dynamic_cast<const Animal*>(&other);
        return animal && fields() == animal->fields() && m_animal == animal->m_animal;
    }

private:
    AnimalFields m_animal;
};

class LiveStock final : public Patient
{
public:
    LiveStock(PatientFields fields, LiveStockFields liveStock)
        : Patient(std::move(fields))
        , m_liveStock(std::move(liveStock))
    {
    }

    bool isLivestock() const override { return true; }
    const LiveStockFields& liveStockFields() const { return m_liveStock; }
    const std::optional<double>& averageWeight() const { return m_liveStock.averageWeight; }
    const std::optional<DateTime>& stablingDate() const { return m_liveStock.stablingDate; }

protected:
    bool equals(const Patient& other) const override
    {
        const auto* liveStock = dynamic_cast<const LiveStock*>(&other);
        return liveStock && fields() == liveStock->fields() && m_liveStock == liveStock->m_liveStock;
    }

private:
    LiveStockFields m_liveStock;
};

inline bool operator==(const PatientPtr& lhs, const PatientPtr& rhs)
{
    if (!lhs || !rhs)
        return lhs.get() == rhs.get();
    return *lhs == *rhs;
}

std::ostream& operator<<(std::ostream& out, const Patient& patient);

} // namespace movra
