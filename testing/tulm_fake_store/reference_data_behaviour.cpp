// ReferenceDataService over the store: the reference lists (read whole) and the test guide.
#include "testing/tulm_fake_store/seed_ids.h"
#include "testing/tulm_fake_store/store_services.h"

#include "tulm_api/proto/reference_data.pb.h"

#include <initializer_list>
#include <utility>

namespace movra::fake {

namespace {

template<class Message>
void putEntry(FakeStore& store, const char* table, Message message)
{
    store.put(table, message.id(), message);
}

AnimalSpecies_ReferenceDataServiceDto species(const char* id, const char* identifier,
                                              std::initializer_list<const char*> breeds,
                                              std::initializer_list<const char*> genders, bool foodProducing)
{
    AnimalSpecies_ReferenceDataServiceDto message;
    message.set_id(id);
    message.set_identifier(identifier);
    for (const char* breed : breeds)
        message.add_breeds()->set_id(breed);
    for (const char* gender : genders)
        message.add_genders()->set_id(gender);
    message.set_is_food_producing_visible(foodProducing);
    return message;
}

TestGuide_ReferenceDataServiceDto testGuide(const char* id, const char* name, const char* methodology,
                                            const char* speciesText, std::initializer_list<const char*> speciesIds,
                                            double listPrice, double ownerPrice)
{
    TestGuide_ReferenceDataServiceDto message;
    message.set_id(id);
    message.set_language_code("de");
    message.set_country_code("DE");
    message.set_regional_code("DE-1");
    message.set_name(name);
    message.set_methodology(methodology);
    message.set_species(speciesText);
    for (const char* speciesId : speciesIds)
        message.add_species_ids(speciesId);
    message.set_list_price(listPrice);
    message.set_pet_owner_list_price(ownerPrice);
    return message;
}

} // namespace

void seedReferenceData(FakeStore& store)
{
    using namespace seed;
    CountryList_ReferenceDataServiceDto germany;
    germany.set_id(kCountryGermany);
    germany.set_iso2("DE");
    germany.set_iso3("DEU");
    germany.set_country_calling_code("+49");
    germany.set_is_brolo_country(true);
    putEntry(store, kCountryTable, germany);

    // Every species lists its breeds with the "mixed" and "unknown" entries a practice picks
    // for an animal of no known breed.
    putEntry(store, kSpeciesTable,
             species(kSpeciesDog, "dog",
                     {kBreedKyiLeo, kBreedLabrador, kBreedGermanShepherd, kBreedMastinoNapoletano, kBreedDogMixed,
                      kBreedDogUnknown},
                     {kGenderMale, kGenderFemale, kGenderMaleNeutered, kGenderFemaleCastrated}, false));
    putEntry(store, kSpeciesTable,
             species(kSpeciesCat, "cat",
                     {kBreedMaineCoon, kBreedEuropeanShorthair, kBreedBritishShorthair, kBreedPersian, kBreedCatMixed,
                      kBreedCatUnknown},
                     {kGenderMale, kGenderFemale, kGenderMaleNeutered, kGenderFemaleCastrated}, false));
    putEntry(store, kSpeciesTable,
             species(kSpeciesRabbit, "rabbit", {kBreedLop, kBreedDwarfRabbit, kBreedRabbitMixed, kBreedRabbitUnknown},
                     {kGenderMale, kGenderFemale}, true));
    putEntry(store, kSpeciesTable,
             species(kSpeciesHorse, "horse",
                     {kBreedHanoverian, kBreedHaflinger, kBreedIcelandic, kBreedHorseMixed, kBreedHorseUnknown},
                     {kGenderStallion, kGenderGelding, kGenderFemale}, true));
    putEntry(store, kSpeciesTable,
             species(kSpeciesCattle, "cattle",
                     {kBreedHolstein, kBreedFleckvieh, kBreedBrownSwiss, kBreedCattleCross, kBreedCattleUnknown},
                     {kGenderMale, kGenderFemale}, true));
    putEntry(store, kSpeciesTable,
             species(kSpeciesPig, "pig", {kBreedLandrace, kBreedPietrain, kBreedPigCross, kBreedPigUnknown},
                     {kGenderMale, kGenderFemale}, true));
    putEntry(store, kSpeciesTable,
             species(kSpeciesSheep, "sheep", {kBreedMerino, kBreedTexel, kBreedSheepCross, kBreedSheepUnknown},
                     {kGenderMale, kGenderFemale}, true));

    for (const char* id : {kCoatShorthair, kCoatLonghair, kCoatWireHair, kCoatCurly}) {
        AnimalCoat_ReferenceDataServiceDto coat;
        coat.set_id(id);
        putEntry(store, kCoatTable, coat);
    }
    for (auto [id, livestock] : {std::pair{kIdentificationChip, false}, std::pair{kIdentificationPassport, false},
                                 std::pair{kIdentificationLivestockNumber, true}}) {
        IdentificationType_ReferenceDataServiceDto type;
        type.set_id(id);
        type.set_available_for_live_stock(livestock);
        putEntry(store, kIdentificationTypeTable, type);
    }
    for (const char* id : {kMailTypePrivate, kMailTypeBusiness}) {
        MailType_ReferenceDataServiceDto type;
        type.set_id(id);
        putEntry(store, kMailTypeTable, type);
    }
    for (const char* id : {kPhoneTypeMobilePrivate, kPhoneTypeLandlinePrivate, kPhoneTypeMobileBusiness,
                           kPhoneTypeLandlineBusiness, kPhoneTypeFaxBusiness}) {
        PhoneType_ReferenceDataServiceDto type;
        type.set_id(id);
        putEntry(store, kPhoneTypeTable, type);
    }
    for (auto [id, code] : {std::pair{kSystemLanguageGerman, "de"}, std::pair{kSystemLanguageEnglish, "en"},
                            std::pair{kSystemLanguageFrench, "fr"}, std::pair{kSystemLanguageSpanish, "es"},
                            std::pair{kSystemLanguageDutch, "nl"}}) {
        SystemLanguage_ReferenceDataServiceDto language;
        language.set_id(id);
        language.set_identifier(code);
        language.set_translation_service_language_code(code);
        putEntry(store, kSystemLanguageTable, language);
    }
    int hubValue = 0;
    for (auto [id, code] :
         {std::pair{kBoxLanguageGerman, "de"}, std::pair{kBoxLanguageEnglish, "en"}, std::pair{kBoxLanguageDutch, "nl"},
          std::pair{kBoxLanguageFrench, "fr"}, std::pair{kBoxLanguageSpanish, "es"}}) {
        BoxLanguage_ReferenceDataServiceDto language;
        language.set_id(id);
        language.set_identifier(code);
        language.set_box_hub_language_value(hubValue++);
        language.set_translation_service_language_code(code);
        putEntry(store, kBoxLanguageTable, language);
    }
    // The zones of the practices' countries first, then further zones of the backend's list.
    for (auto [id, zone] :
         {std::pair{kTimezoneBerlin, "Europe/Berlin"}, std::pair{kTimezoneParis, "Europe/Paris"},
          std::pair{kTimezoneLondon, "Europe/London"}, std::pair{kTimezoneMidAtlantic, "Atlantic/South_Georgia"},
          std::pair{kTimezoneYangon, "Asia/Yangon"}}) {
        Timezone_ReferenceDataServiceDto timezone;
        timezone.set_id(id);
        timezone.set_time_zone_id(zone);
        timezone.set_identifier(zone);
        timezone.set_translation_string(zone);
        putEntry(store, kTimezoneTable, timezone);
    }

    auto haematology = testGuide(kTestGuideHaematology, "Haematology, large blood count", "Impedance", "Dog, Cat",
                                 {kSpeciesDog, kSpeciesCat}, 18.5, 24.9);
    haematology.set_client_facing_description("Complete blood count with differential");
    haematology.set_preferred_specimen_requirement("1 ml EDTA blood");
    haematology.set_turn_around_time("1 day");
    haematology.mutable_specimen_stability()->set_value("48 h at 4 °C");
    haematology.mutable_transport_temperature()->set_value("cooled");
    putEntry(store, kTestGuideTable, haematology);
    auto thyroid =
        testGuide(kTestGuideThyroid, "Thyroid profile T4", "CLIA", "Dog, Cat", {kSpeciesDog, kSpeciesCat}, 29.0, 39.9);
    thyroid.mutable_synonym()->set_value("Thyroxine");
    putEntry(store, kTestGuideTable, thyroid);
    auto equine =
        testGuide(kTestGuideEquineSeries, "Equine fitness series", "Photometry", "Horse", {kSpeciesHorse}, 64.0, 89.0);
    equine.set_test_guide_type(SERIES_TEST);
    equine.add_series_add_on_test_code("EQ-SAA");
    equine.add_series_add_on_test_code("EQ-CK");
    putEntry(store, kTestGuideTable, equine);
}

std::shared_ptr<FakeServiceBehaviour> referenceDataBehaviour(std::shared_ptr<FakeStore> store)
{
    using namespace seed;
    auto methods = std::make_shared<FakeMethodTable>();
    methods->on<ReadAnimalCoatsRequest, ReadAnimalCoatsResponse>("ReadAnimalCoats", [store](const auto&) {
        ReadAnimalCoatsResponse response;
        for (auto& entry : store->all<AnimalCoat_ReferenceDataServiceDto>(kCoatTable))
            *response.add_coats() = std::move(entry);
        return response;
    });
    methods->on<ReadAnimalSpeciesRequest, ReadAnimalSpeciesResponse>("ReadAnimalSpecies", [store](const auto&) {
        ReadAnimalSpeciesResponse response;
        for (auto& entry : store->all<AnimalSpecies_ReferenceDataServiceDto>(kSpeciesTable))
            *response.add_species() = std::move(entry);
        return response;
    });
    methods->on<ReadBoxLanguagesRequest, ReadBoxLanguagesResponse>("ReadBoxLanguages", [store](const auto&) {
        ReadBoxLanguagesResponse response;
        for (auto& entry : store->all<BoxLanguage_ReferenceDataServiceDto>(kBoxLanguageTable))
            *response.add_box_languages() = std::move(entry);
        return response;
    });
    methods->on<ReadCountriesRequest, ReadCountriesResponse>("ReadCountries", [store](const auto&) {
        ReadCountriesResponse response;
        for (auto& entry : store->all<CountryList_ReferenceDataServiceDto>(kCountryTable))
            *response.add_countries() = std::move(entry);
        return response;
    });
    methods->on<ReadIdentificationTypesRequest, ReadIdentificationTypesResponse>(
        "ReadIdentificationTypes", [store](const auto&) {
            ReadIdentificationTypesResponse response;
            for (auto& entry : store->all<IdentificationType_ReferenceDataServiceDto>(kIdentificationTypeTable))
                *response.add_identification_types() = std::move(entry);
            return response;
        });
    methods->on<ReadMailTypesRequest, ReadMailTypesResponse>("ReadMailTypes", [store](const auto&) {
        ReadMailTypesResponse response;
        for (auto& entry : store->all<MailType_ReferenceDataServiceDto>(kMailTypeTable))
            *response.add_mail_types() = std::move(entry);
        return response;
    });
    methods->on<ReadPhoneTypesRequest, ReadPhoneTypesResponse>("ReadPhoneTypes", [store](const auto&) {
        ReadPhoneTypesResponse response;
        for (auto& entry : store->all<PhoneType_ReferenceDataServiceDto>(kPhoneTypeTable))
            *response.add_phone_types() = std::move(entry);
        return response;
    });
    methods->on<ReadSystemLanguagesRequest, ReadSystemLanguagesResponse>("ReadSystemLanguages", [store](const auto&) {
        ReadSystemLanguagesResponse response;
        for (auto& entry : store->all<SystemLanguage_ReferenceDataServiceDto>(kSystemLanguageTable))
            *response.add_system_languages() = std::move(entry);
        return response;
    });
    methods->on<ReadTimezonesRequest, ReadTimezonesResponse>("ReadTimezones", [store](const auto&) {
        ReadTimezonesResponse response;
        for (auto& entry : store->all<Timezone_ReferenceDataServiceDto>(kTimezoneTable))
            *response.add_timezones() = std::move(entry);
        return response;
    });
    methods->onCall("ReadTestGuide", [store](const FakeCall& call) {
        const auto request = call.requestAs<ReadTestGuideRequest>();
        auto found = store->get<TestGuide_ReferenceDataServiceDto>(kTestGuideTable, request.id());
        if (!found)
            return FakeReply::failure(grpc::StatusCode::NOT_FOUND, "test guide not found", "error_StandardNotFound");
        ReadTestGuideResponse response;
        *response.mutable_test_guide() = std::move(*found);
        return FakeReply::of(response);
    });
    return methods;
}

} // namespace movra::fake
