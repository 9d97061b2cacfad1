/*
 * Converts patients between the domain classes and the protobuf messages of the backend, one
 * mapper for single animals and one for livestock, both sharing the helpers for text,
 * identification marks and breed type. Reading tells an absent wrapper from an empty one where the
 * entity has an optional field. Writing starts from a fresh message and sets optional wrappers
 * only when the entity holds a value, so an absent value stays absent on the way back. Nothing is
 * kept between calls.
 */
#include "core/repositories/patient/data/patient_mappers.h"

#include "tulm_api/conversions/proto_date_time.h"
#include "tulm_api/conversions/proto_values.h"

#include <stdexcept>

namespace movra {

namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string ss(const QString& text)
{
    return text.toStdString();
}

QList<IdentificationFeature> featuresOf(
    const google::protobuf::RepeatedPtrField<::IdentificationMark_PatientServiceDto>& marks)
{
    QList<IdentificationFeature> features;
    // The size is known, so one allocation is enough; the marks keep the order of the message.
    features.reserve(marks.size());
    for (const auto& mark : marks)
        features.push_back(IdentificationFeature{qs(mark.id()), IdentificationFeatureTypeReference(qs(mark.type_id())),
                                                 qs(mark.value())});
    return features;
}

// Appends to the field without clearing it, so the caller has to pass the field of a new message
// or the old marks would stay in front.
void writeFeatures(const QList<IdentificationFeature>& features,
                   google::protobuf::RepeatedPtrField<::IdentificationMark_PatientServiceDto>* marks)
{
    for (const IdentificationFeature& feature : features) {
        // Add returns a pointer to an element that the repeated field owns; it must not be
        // deleted.
        auto* mark = marks->Add();
        mark->set_id(ss(feature.id));
        mark->set_type_id(ss(feature.typeReference.id().value()));
        mark->set_value(ss(feature.number));
    }
}

google::protobuf::StringValue textValue(const QString& text)
{
    return ProtoStringValue::toStringValue(text);
}

} // namespace

AnimalBreedType breedTypeFromDto(const ::NullableBreedType_PatientServiceDto& value, bool present)
{
    // Presence comes in as its own flag because protobuf returns a default instance for an unset
    // submessage, and its value alone would not show that nothing was sent.
    if (!present)
        return AnimalBreedType::unknownBreed;
    switch (value.value()) {
    case ::BREED_PUREBREED: return AnimalBreedType::pureBreed;
    case ::BREED_HYBRID: return AnimalBreedType::mixedBreed;
    // Also takes enum numbers this build does not know, so a new value in the backend reads as
    // unknown instead of failing.
    default: return AnimalBreedType::unknownBreed;
    }
}

::NullableBreedType_PatientServiceDto breedTypeToDto(AnimalBreedType value)
{
    ::NullableBreedType_PatientServiceDto dto;
    // There is no default branch, so the compiler can warn when an enumerator is added without a
    // case here.
    switch (value) {
    case AnimalBreedType::pureBreed: dto.set_value(::BREED_PUREBREED); break;
    case AnimalBreedType::mixedBreed: dto.set_value(::BREED_HYBRID); break;
    case AnimalBreedType::unknownBreed:
    // The message has no counterpart for unspecified in this mapping. It is sent as unknown, so an
    // animal saved with unspecified comes back as unknownBreed and no longer compares equal to the
    // one that was saved.
    case AnimalBreedType::unspecified: dto.set_value(::BREED_UNKNOWN); break;
    }
    return dto;
}

Animal PatientAnimalMapper::toEntity(const ::Animal_PatientServiceDto& dto)
{
    // The initializers follow the member order of PatientFields. Species, breed and notes arrive
    // in wrappers here, whereas the livestock message carries species and breed as plain strings.
    PatientFields fields{PatientId(qs(dto.id())),
                         PatientOwnerId(qs(dto.patient_owner_id())),
                         qs(dto.calling_name()),
                         AnimalSpeciesReference(ProtoStringValue::toQString(dto.species_id())),
                         AnimalBreedReference(ProtoStringValue::toQString(dto.breed_id())),
                         breedTypeFromDto(dto.breed_type(), dto.has_breed_type()),
                         dto.is_food_producing_animal(),
                         featuresOf(dto.identification_marks()),
                         ProtoStringValue::toQString(dto.notes())};
    AnimalFields animal;
    animal.officialName = ProtoStringValue::toQString(dto.official_name());
    animal.lineageName = ProtoStringValue::toQString(dto.lineage_name());
    animal.birthday = ProtoDate::toDate(dto.birthday());
    animal.isBirthdayEstimated = dto.is_birthday_estimated();
    animal.weights.reserve(dto.weights_size());
    for (const auto& weight : dto.weights())
        animal.weights.push_back(AnimalWeight{UniqueId(qs(weight.id())), weight.weight_in_kg(),
                                              ProtoTimestamp::toDateTime(weight.weighed_at_utc()),
                                              weight.is_weight_estimated()});
    animal.coatOfHairReference = AnimalCoatOfHairReference(ProtoStringValue::toQString(dto.animal_coat_id()));
    animal.hairColor = ProtoStringValue::toQString(dto.color());
    animal.genderReference = AnimalGenderReference(ProtoStringValue::toQString(dto.gender_id()));
    // The presence check keeps "not delivered" (nullopt) apart from "delivered empty" (an empty
    // text). toDto depends on that difference when it decides whether to send the wrapper back.
    if (dto.has_species())
        animal.pimsSpecies = qs(dto.species().value());
    if (dto.has_breed())
        animal.pimsBreed = qs(dto.breed().value());
    if (dto.has_gender_fallback_id())
        animal.pimsGenderReference = AnimalGenderReference(qs(dto.gender_fallback_id().value()));
    return Animal(std::move(fields), std::move(animal));
}

::Animal_PatientServiceDto PatientAnimalMapper::toDto(const Animal& animal)
{
    ::Animal_PatientServiceDto dto;
    dto.set_id(ss(animal.id().value()));
    dto.set_patient_owner_id(ss(animal.patientOwnerId().value()));
    dto.set_calling_name(ss(animal.name()));
    dto.set_is_food_producing_animal(animal.isFoodAnimal());
    dto.set_is_birthday_estimated(animal.isBirthdayEstimated());
    *dto.mutable_species_id() = textValue(animal.speciesReference().id().value());
    *dto.mutable_breed_id() = textValue(animal.breedReference().id().value());
    *dto.mutable_animal_coat_id() = textValue(animal.coatOfHairReference().id().value());
    *dto.mutable_gender_id() =
        IdStringValue::toStringValue(std::optional<ReferenceDataId>(animal.genderReference().id()));
    *dto.mutable_notes() = textValue(animal.medicalNotes());
    *dto.mutable_official_name() = textValue(animal.officialName());
    *dto.mutable_lineage_name() = textValue(animal.lineageName());
    *dto.mutable_color() = textValue(animal.hairColor());
    *dto.mutable_birthday() = ProtoDateTime::toDate(animal.birthday());
    *dto.mutable_breed_type() = breedTypeToDto(animal.breedType());
    // Weighings are checked one by one while the message is being filled. If the third of three
    // lacks its date, the exception discards the local message with the two already added, so the
    // caller never gets a partial one.
    for (const AnimalWeight& weight : animal.weights()) {
        if (!weight.weight || !weight.date)
            throw std::invalid_argument("a weighing needs a weight and a date");
        auto* entry = dto.add_weights();
        // An empty UUID is sent as empty text, not as a string of zeros, so a new weighing carries
        // no id of its own.
        entry->set_id(weight.id.isEmptyUuid() ? std::string() : ss(weight.id.value()));
        entry->set_weight_in_kg(*weight.weight);
        entry->set_is_weight_estimated(weight.isEstimated);
        *entry->mutable_weighed_at_utc() = ProtoDateTime::toTimestamp(*weight.date);
    }
    writeFeatures(animal.identificationFeatures(), dto.mutable_identification_marks());
    // The practice system's values go back only when they were delivered: an empty wrapper would
    // store an empty text where the backend holds none.
    if (animal.pimsSpecies())
        *dto.mutable_species() = ProtoStringValue::toStringValue(animal.pimsSpecies());
    if (animal.pimsBreed())
        *dto.mutable_breed() = ProtoStringValue::toStringValue(animal.pimsBreed());
    // This wrapper is filled from the reference's id, and like the two above it is left unset when
    // the entity has none.
    if (animal.pimsGenderReference())
        *dto.mutable_gender_fallback_id() = textValue(animal.pimsGenderReference()->id().value());
    return dto;
}

LiveStock PatientLiveStockMapper::toEntity(const ::LiveStock_PatientServiceDto& dto)
{
    PatientFields fields{PatientId(qs(dto.id())),
                         PatientOwnerId(qs(dto.patient_owner_id())),
                         qs(dto.name()),
                         AnimalSpeciesReference(qs(dto.species_id())),
                         AnimalBreedReference(qs(dto.breed_id())),
                         breedTypeFromDto(dto.breed_type(), dto.has_breed_type()),
                         dto.is_food_producing_animal(),
                         featuresOf(dto.identification_marks()),
                         ProtoStringValue::toQString(dto.notes())};
    LiveStockFields liveStock;
    // Zero and negative averages count as no weight: a wrapper with 0.0 leaves the field empty,
    // one with 412.5 sets it. Without the presence check an absent wrapper would read as 0.0 too,
    // so both cases end the same way.
    if (dto.has_average_weight_in_kg() && dto.average_weight_in_kg().value() > 0.0)
        liveStock.averageWeight = dto.average_weight_in_kg().value();
    // A wrapper without content, or with an all-zero day, carries no date.
    if (dto.has_stabling_date() && dto.stabling_date().has_value()) {
        // A reference into dto, valid here because dto outlives the block.
        const ::Date& day = dto.stabling_date().value();
        // One part other than zero is enough to go on: 0-0-0 is skipped, while 2024-0-0 is still
        // handed to the conversion.
        if (day.year() != 0 || day.month() != 0 || day.day() != 0)
            liveStock.stablingDate = ProtoDateValue::toDateTime(dto.stabling_date());
    }
    return LiveStock(std::move(fields), liveStock);
}

::LiveStock_PatientServiceDto PatientLiveStockMapper::toDto(const LiveStock& liveStock)
{
    ::LiveStock_PatientServiceDto dto;
    dto.set_id(ss(liveStock.id().value()));
    dto.set_patient_owner_id(ss(liveStock.patientOwnerId().value()));
    dto.set_name(ss(liveStock.name()));
    dto.set_species_id(ss(liveStock.speciesReference().id().value()));
    dto.set_breed_id(ss(liveStock.breedReference().id().value()));
    dto.set_is_food_producing_animal(liveStock.isFoodAnimal());
    *dto.mutable_notes() = textValue(liveStock.medicalNotes());
    *dto.mutable_breed_type() = breedTypeToDto(liveStock.breedType());
    // Without a stabling date the wrapper stays unset, and toEntity reads that back as no date.
    if (liveStock.stablingDate())
        *dto.mutable_stabling_date() = ProtoDateTime::toDateValue(*liveStock.stablingDate());
    // The value is sent as it stands, with no check for a positive number. An average of 0.0 is
    // therefore written as 0.0, but toEntity turns it into no weight when the patient is read
    // again.
    if (liveStock.averageWeight())
        *dto.mutable_average_weight_in_kg() = ProtoDoubleValue::toDoubleValue(*liveStock.averageWeight());
    // The message was created in this function, so its list of marks is still empty and appending
    // gives exactly the entity's marks.
    writeFeatures(liveStock.identificationFeatures(), dto.mutable_identification_marks());
    return dto;
}

} // namespace movra
