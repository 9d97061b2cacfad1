// PatientService over the store: single animals and livestock populations of the seed customers.
// A change of a patient is also a change of its customer's patient list, so both are announced.
#include "testing/tulm_fake_store/patient_store.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "testing/tulm_fake_store/store_services.h"

#include <google/protobuf/util/time_util.h>

namespace movra::fake {

namespace {

// One row of the animal table, in plain types so that it can be written as an aggregate.
// seedPatients turns it into the stored message; pointers not marked as nullable go straight into
// string setters and must not be null.
struct SeedAnimal
{
    const char* id;
    // Must be the id of a seeded customer: seedPatients stores it unchecked, and patientsOfOwner
    // finds the animal by comparing this id.
    const char* owner;
    const char* name;
    const char* species;
    const char* breed;
    const char* gender;
    const char* coat; // may be null
    BreedType breedType;
    // Copied part by part into the birthday without a check, so a new row needs a real calendar
    // date, as Rex has with the leap day 29 February 2016.
    int year, month, day;
    double weightKg;  // 0: never weighed
    const char* chip; // may be null
};

const SeedAnimal kAnimals[] = {
    {seed::kAnimalBello, seed::kOwnerAnnaSchmidt, "Bello", seed::kSpeciesDog, seed::kBreedKyiLeo,
     seed::kGenderMaleNeutered, seed::kCoatLonghair, BREED_PUREBREED, 2019, 4, 12, 6.4, "276098106543210"},
    {seed::kAnimalMimi, seed::kOwnerAnnaSchmidt, "Mimi", seed::kSpeciesCat, seed::kBreedMaineCoon,
     seed::kGenderFemaleCastrated, seed::kCoatLonghair, BREED_PUREBREED, 2021, 9, 1, 5.1, nullptr},
    {"0a1f0000-0000-4000-8000-000000000003", seed::kOwnerJonasWeber, "Rex", seed::kSpeciesDog, seed::kBreedDogMixed,
     seed::kGenderMale, seed::kCoatWireHair, BREED_HYBRID, 2016, 2, 29, 31.0, "276098100000042"},
    {"0a1f0000-0000-4000-8000-000000000004", "0a1e0000-0000-4000-8000-000000000003", "Luna", seed::kSpeciesCat,
     seed::kBreedCatUnknown, seed::kGenderFemale, seed::kCoatShorthair, BREED_UNKNOWN, 2022, 6, 15, 0.0, nullptr},
    {"0a1f0000-0000-4000-8000-000000000005", "0a1e0000-0000-4000-8000-000000000005", "Hoppel", seed::kSpeciesRabbit,
     seed::kBreedLop, seed::kGenderMale, nullptr, BREED_PUREBREED, 2023, 3, 3, 1.8, nullptr},
    {"0a1f0000-0000-4000-8000-000000000006", seed::kOwnerTierheim, "Struppi", seed::kSpeciesDog, seed::kBreedDogMixed,
     seed::kGenderMale, seed::kCoatCurly, BREED_HYBRID, 2020, 1, 1, 12.2, nullptr},
    {"0a1f0000-0000-4000-8000-000000000007", seed::kOwnerTierheim, "Minka", seed::kSpeciesCat, seed::kBreedCatUnknown,
     seed::kGenderFemale, seed::kCoatShorthair, BREED_UNKNOWN, 2018, 7, 7, 4.0, nullptr},
    {"0a1f0000-0000-4000-8000-000000000011", seed::kOwnerReitstall, "Sir Lancelot", seed::kSpeciesHorse,
     seed::kBreedHanoverian, seed::kGenderGelding, nullptr, BREED_PUREBREED, 2012, 5, 20, 610.0, "276098102222222"},
    {"0a1f0000-0000-4000-8000-000000000012", seed::kOwnerReitstall, "Donna", seed::kSpeciesHorse, seed::kBreedHaflinger,
     seed::kGenderFemale, nullptr, BREED_PUREBREED, 2015, 4, 2, 560.0, nullptr},
    {"0a1f0000-0000-4000-8000-000000000013", "0a1e0000-0000-4000-8000-000000000012", "Fidelio", seed::kSpeciesHorse,
     seed::kBreedHorseMixed, seed::kGenderStallion, nullptr, BREED_HYBRID, 2017, 6, 30, 585.5, nullptr},
};

// One row of the livestock table. Unlike SeedAnimal it stands for a whole group, so it carries an
// average weight and a stabling date in place of weighings and a birthday.
struct SeedLiveStock
{
    const char* id;
    const char* owner;
    const char* name;
    const char* species;
    const char* breed;
    BreedType breedType;
    double averageWeightKg; // 0: none
    // Only the year is tested when seeding, so a row with a year also needs a valid month and day.
    int year, month, day;   // 0: never stabled
};

const SeedLiveStock kLiveStock[] = {
    {seed::kLiveStockDairyHerd, seed::kOwnerHofBauer, "Milchviehherde Stall 1", seed::kSpeciesCattle,
     seed::kBreedHolstein, BREED_PUREBREED, 650.0, 2024, 10, 1},
    {"0a1f0000-0000-4000-8000-000000000102", seed::kOwnerHofBauer, "Mastschweine Abteil 3", seed::kSpeciesPig,
     seed::kBreedPigCross, BREED_HYBRID, 0.0, 0, 0, 0},
    {"0a1f0000-0000-4000-8000-000000000103", "0a1e0000-0000-4000-8000-000000000022", "Schafherde Weide Nord",
     seed::kSpeciesSheep, seed::kBreedSheepUnknown, BREED_UNKNOWN, 70.0, 2025, 4, 15},
};

// Fills in missing ids in place and keeps those already set, so a mark that comes back in an
// update stays the same mark. Handlers call it before writing, since the stored message must
// already hold the ids.
void assignIds(google::protobuf::RepeatedPtrField<IdentificationMark_PatientServiceDto>& marks)
{
    for (auto& mark : marks)
        if (mark.id().empty())
            mark.set_id(FakeStore::newId());
}

// A reference the client leaves unset arrives as the nil UUID; the backend stores none.
void dropUnsetReferences(Animal_PatientServiceDto& animal)
{
    constexpr const char* nil = "00000000-0000-0000-0000-000000000000";
    // An unset wrapper reads as an empty value, so this one test covers unset, empty and nil.
    // Clearing the field makes it absent in the stored message, just as for a seed animal without
    // a coat.
    if (animal.animal_coat_id().value().empty() || animal.animal_coat_id().value() == nil)
        animal.clear_animal_coat_id();
    if (animal.gender_id().value().empty() || animal.gender_id().value() == nil)
        animal.clear_gender_id();
}

FakeReply notFound(const char* what)
{
    return FakeReply::failure(grpc::StatusCode::NOT_FOUND, what, "error_StandardNotFound");
}

// Looks in the table that seedPatientOwners and CreatePatientOwner fill. The two create handlers
// ask here before they write, so a refused request leaves no patient behind.
bool ownerExists(const FakeStore& store, const std::string& ownerId)
{
    return store.contains(seed::kPatientOwnerTable, ownerId);
}

} // namespace

// Scans both patient tables and compares owner ids, so the cost grows with all patients and not
// with those of one customer. Animals come before livestock, and the flag in each entry tells them
// apart. For the owner of Bello the seed rows give Bello and Mimi, both with false; an unknown
// owner gives an empty list.
std::vector<PatientOfOwner> patientsOfOwner(const FakeStore& store, const std::string& ownerId)
{
    std::vector<PatientOfOwner> result;
    for (const auto& animal : store.all<Animal_PatientServiceDto>(seed::kAnimalTable))
        if (animal.patient_owner_id() == ownerId)
            result.push_back({animal.id(), animal.calling_name(), false});
    for (const auto& liveStock : store.all<LiveStock_PatientServiceDto>(seed::kLiveStockTable))
        if (liveStock.patient_owner_id() == ownerId)
            result.push_back({liveStock.id(), liveStock.name(), true});
    return result;
}

// Builds complete messages from the two seed tables and writes them with put, which takes no
// stream or client, unlike the create call of the handlers. Ids of weights and marks are derived
// from the patient id, so they are the same in each run.
void seedPatients(FakeStore& store)
{
    int weighing = 0;
    for (const SeedAnimal& seedAnimal : kAnimals) {
        Animal_PatientServiceDto animal;
        animal.set_id(seedAnimal.id);
        animal.set_patient_owner_id(seedAnimal.owner);
        animal.set_calling_name(seedAnimal.name);
        animal.mutable_species_id()->set_value(seedAnimal.species);
        animal.mutable_breed_id()->set_value(seedAnimal.breed);
        animal.mutable_gender_id()->set_value(seedAnimal.gender);
        // Calling the mutable accessor would already mark the field as present, so it is skipped
        // for a null coat. Hoppel thus has no coat reference rather than an empty one.
        if (seedAnimal.coat)
            animal.mutable_animal_coat_id()->set_value(seedAnimal.coat);
        animal.mutable_breed_type()->set_value(seedAnimal.breedType);
        animal.mutable_birthday()->set_year(seedAnimal.year);
        animal.mutable_birthday()->set_month(seedAnimal.month);
        animal.mutable_birthday()->set_day(seedAnimal.day);
        // Wrapping one side in std::string makes this compare characters and not pointers. Of the
        // seed animals the horses get true; Hoppel the rabbit, like the dogs and cats, gets false.
        animal.set_is_food_producing_animal(std::string(seedAnimal.species) == seed::kSpeciesHorse);
        if (seedAnimal.weightKg > 0) {
            auto* weight = animal.add_weights();
            // The first four characters are replaced and the rest of the patient id is kept, so
            // Rex, ending in 003, has the weight 0e160000-0000-4000-8000-000000000003. One derived
            // id suffices because a seed animal has at most one weighing.
            weight->set_id("0e16" + std::string(seedAnimal.id).substr(4));
            weight->set_weight_in_kg(seedAnimal.weightKg);
            // 2025-11-03 09:15:00.123456 UTC plus a day per animal, microseconds kept.
            *weight->mutable_weighed_at_utc() = google::protobuf::util::TimeUtil::MicrosecondsToTimestamp(
                1762161300123456LL + int64_t(weighing++) * 86'400'000'000LL);
        }
        if (seedAnimal.chip) {
            auto* mark = animal.add_identification_marks();
            // Same scheme as for weights but with another prefix, so the mark and the weight of
            // one animal have different ids: for Rex 1dc00000-0000-4000-8000-000000000003.
            mark->set_id("1dc0" + std::string(seedAnimal.id).substr(4));
            mark->set_type_id(seed::kIdentificationChip);
            mark->set_value(seedAnimal.chip);
        }
        // Bello has every field filled, so a dialog can be checked against all of them.
        if (std::string(seedAnimal.id) == seed::kAnimalBello) {
            animal.mutable_official_name()->set_value("Bello vom Stadtpark");
            animal.mutable_lineage_name()->set_value("Kyi-Leo-Linie Nord");
            animal.mutable_color()->set_value("schwarz-weiß");
            animal.mutable_notes()->set_value("Reagiert empfindlich auf Narkosemittel");
            animal.set_is_birthday_estimated(true);
        }
        store.put(seed::kAnimalTable, seedAnimal.id, animal);
    }
    for (const SeedLiveStock& seedLiveStock : kLiveStock) {
        LiveStock_PatientServiceDto liveStock;
        liveStock.set_id(seedLiveStock.id);
        liveStock.set_patient_owner_id(seedLiveStock.owner);
        liveStock.set_name(seedLiveStock.name);
        liveStock.set_species_id(seedLiveStock.species);
        liveStock.set_is_food_producing_animal(true);
        liveStock.set_breed_id(seedLiveStock.breed);
        liveStock.mutable_breed_type()->set_value(seedLiveStock.breedType);
        // Zero leaves the wrapper absent, so a reader can tell an unknown average from a weight of
        // 0 kg. The pig group is seeded this way.
        if (seedLiveStock.averageWeightKg > 0)
            liveStock.mutable_average_weight_in_kg()->set_value(seedLiveStock.averageWeightKg);
        if (seedLiveStock.year > 0) {
            auto* date = liveStock.mutable_stabling_date()->mutable_value();
            date->set_year(seedLiveStock.year);
            date->set_month(seedLiveStock.month);
            date->set_day(seedLiveStock.day);
        }
        auto* mark = liveStock.add_identification_marks();
        mark->set_id("1dc0" + std::string(seedLiveStock.id).substr(4));
        mark->set_type_id(seed::kIdentificationLivestockNumber);
        // Position 30 of the 36-character id starts its last six digits, so the id ending in
        // 000102 gives the number "DE 09 000102". A shorter seed id would make substr throw.
        mark->set_value("DE 09 " + std::string(seedLiveStock.id).substr(30));
        store.put(seed::kLiveStockTable, seedLiveStock.id, liveStock);
    }
}

// Builds the method table for patients. Reads take a copy from the store, while creates and
// updates work on a copy of the request, complete it, write it and then announce the customer's
// changed list.
std::shared_ptr<FakeServiceBehaviour> patientBehaviour(std::shared_ptr<FakeStore> store)
{
    auto methods = std::make_shared<FakeMethodTable>();
    methods->onCall("ReadAnimal", [store](const FakeCall& call) {
        auto animal =
            store->get<Animal_PatientServiceDto>(seed::kAnimalTable, call.requestAs<ReadAnimalRequest>().patient_id());
        if (!animal)
            return notFound("animal not found");
        ReadAnimalResponse response;
        *response.mutable_animal() = std::move(*animal);
        return FakeReply::of(response);
    });
    methods->onCall("ReadLiveStock", [store](const FakeCall& call) {
        // Animals and livestock lie in separate tables, so the client must know the kind of a
        // patient before reading it. The type in the ReadPatientOwner reply tells which call fits.
        auto liveStock = store->get<LiveStock_PatientServiceDto>(seed::kLiveStockTable,
                                                                 call.requestAs<ReadLiveStockRequest>().patient_id());
        if (!liveStock)
            return notFound("livestock not found");
        ReadLiveStockResponse response;
        *response.mutable_live_stock() = std::move(*liveStock);
        return FakeReply::of(response);
    });
    methods->onCall("CreateAnimal", [store](const FakeCall& call) {
        auto animal = call.requestAs<CreateAnimalRequest>().animal();
        dropUnsetReferences(animal);
        // Checked before any id is assigned or row written, so a failed create changes nothing and
        // announces nothing.
        if (!ownerExists(*store, animal.patient_owner_id()))
            return notFound("patient owner not found");
        // Replaces whatever id the client sent, so a create cannot aim at an existing animal.
        animal.set_id(FakeStore::newId());
        assignIds(*animal.mutable_identification_marks());
        for (auto& weight : *animal.mutable_weights())
            if (weight.id().empty())
                weight.set_id(FakeStore::newId());
        // Fetched once and passed to both announcements, so the animal change and the customer
        // change name the same originator.
        const std::string client = FakeStore::clientIdOf(call);
        store->create(seed::kAnimalTable, animal.id(), animal, PATIENT_ANIMAL_STREAM, client);
        // Comes after the create, so whoever reloads the customer on this message already finds
        // the new animal in the list.
        store->notifyChange(PATIENT_OWNER_STREAM, UPDATED, animal.patient_owner_id(), client);
        CreateAnimalResponse response;
        response.set_id(animal.id());
        return FakeReply::of(response);
    });
    methods->onCall("CreateLiveStock", [store](const FakeCall& call) {
        auto liveStock = call.requestAs<CreateLiveStockRequest>().live_stock();
        if (!ownerExists(*store, liveStock.patient_owner_id()))
            return notFound("patient owner not found");
        // As with animals, an id in the request is overwritten; the client learns the real one
        // from the response.
        liveStock.set_id(FakeStore::newId());
        assignIds(*liveStock.mutable_identification_marks());
        const std::string client = FakeStore::clientIdOf(call);
        store->create(seed::kLiveStockTable, liveStock.id(), liveStock, PATIENT_LIVESTOCK_STREAM, client);
        store->notifyChange(PATIENT_OWNER_STREAM, UPDATED, liveStock.patient_owner_id(), client);
        CreateLiveStockResponse response;
        response.set_id(liveStock.id());
        return FakeReply::of(response);
    });
    methods->onCall("UpdateAnimal", [store](const FakeCall& call) {
        auto animal = call.requestAs<UpdateAnimalRequest>().animal();
        dropUnsetReferences(animal);
        assignIds(*animal.mutable_identification_marks());
        // Weights without an id are new entries and get one here, while known weights keep theirs.
        // This has to happen before the update, which writes the message as it stands.
        for (auto& weight : *animal.mutable_weights())
            if (weight.id().empty())
                weight.set_id(FakeStore::newId());
        const std::string client = FakeStore::clientIdOf(call);
        // Here the id comes from the request. If no animal has it, the update returns false and
        // the handler leaves before the customer is announced as changed.
        if (!store->update(seed::kAnimalTable, animal.id(), animal, PATIENT_ANIMAL_STREAM, client))
            return notFound("animal not found");
        store->notifyChange(PATIENT_OWNER_STREAM, UPDATED, animal.patient_owner_id(), client);
        UpdateAnimalResponse response;
        response.set_id(animal.id());
        return FakeReply::of(response);
    });
    methods->onCall("UpdateLiveStock", [store](const FakeCall& call) {
        auto liveStock = call.requestAs<UpdateLiveStockRequest>().live_stock();
        assignIds(*liveStock.mutable_identification_marks());
        const std::string client = FakeStore::clientIdOf(call);
        // The same order as for animals: the customer's list is announced only once the update has
        // succeeded.
        if (!store->update(seed::kLiveStockTable, liveStock.id(), liveStock, PATIENT_LIVESTOCK_STREAM, client))
            return notFound("livestock not found");
        store->notifyChange(PATIENT_OWNER_STREAM, UPDATED, liveStock.patient_owner_id(), client);
        UpdateLiveStockResponse response;
        response.set_id(liveStock.id());
        return FakeReply::of(response);
    });
    return methods;
}

} // namespace movra::fake
