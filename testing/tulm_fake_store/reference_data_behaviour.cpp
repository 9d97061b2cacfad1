// ReferenceDataService over the store: the reference lists (read whole) and the test guide.
#include "testing/tulm_fake_store/seed_ids.h"
#include "testing/tulm_fake_store/store_services.h"

#include "tulm_api/proto/reference_data.pb.h"

#include <initializer_list>
#include <string_view>
#include <utility>

namespace movra::fake {

namespace {

// Stores a message under its own id, so the key that ReadTestGuide looks up and the id the client
// sees can't drift apart. The id therefore has to be set before the call. The message type is
// deduced from the argument, and the readers further down ask for that same type from the same
// table. The parameter is taken by value: changing the caller's message afterwards does not reach
// the store, so fill it in completely first.
template<class Message>
void putEntry(FakeStore& store, const char* table, Message message)
{
    store.put(table, message.id(), message);
}

// Builds one species with its breeds and genders nested inside it, which lets a single
// ReadAnimalSpecies reply carry the whole tree. Breeds and genders get an id and nothing else. The
// texts are copied into the message, so the braced lists at the call sites may end with the call.
// The pointers must not be null, because strings are built from them.
AnimalSpecies_ReferenceDataServiceDto species(const char* id, const char* identifier,
                                              std::initializer_list<const char*> breeds,
                                              std::initializer_list<const char*> genders, bool foodProducing)
{
    AnimalSpecies_ReferenceDataServiceDto message;
    message.set_id(id);
    message.set_identifier(identifier);
    // Breeds keep the order of the argument list, which is why the mixed and unknown entries come
    // last for the species seeded below.
    for (const char* breed : breeds)
        message.add_breeds()->set_id(breed);
    for (const char* gender : genders)
        message.add_genders()->set_id(gender);
    // The flag is false for dog and cat and true for the other species seeded below.
    message.set_is_food_producing_visible(foodProducing);
    return message;
}

// Fills in what the seeded test guides have in common and returns the message by value, so the
// caller can add optional fields before handing it to putEntry. The species are given twice: as
// readable text, which SearchTestGuide looks through, and as ids, which refer to rows of the
// species table. Nothing checks that the two agree, so change them together.
TestGuide_ReferenceDataServiceDto testGuide(const char* id, const char* name, const char* methodology,
                                            const char* speciesText, std::initializer_list<const char*> speciesIds,
                                            double listPrice, double ownerPrice)
{
    TestGuide_ReferenceDataServiceDto message;
    message.set_id(id);
    // The language, country and region are the same for the seeded guides, and the names and texts
    // passed in are German to match.
    message.set_language_code("de");
    message.set_country_code("DE");
    message.set_regional_code("DE-1");
    message.set_name(name);
    message.set_methodology(methodology);
    message.set_species(speciesText);
    for (const char* speciesId : speciesIds)
        message.add_species_ids(speciesId);
    // Both prices are stored exactly as given, without a currency or a check of one against the
    // other. The haematology guide, for example, has a list price of 18.5 and an owner price of
    // 24.9.
    message.set_list_price(listPrice);
    message.set_pet_owner_list_price(ownerPrice);
    return message;
}

// One row of the country table below. Plain pointers to constant strings allow the table to be
// constexpr; seedReferenceData copies them into messages.
struct SeedCountry
{
    const char* id;
    const char* iso2;
    const char* iso3;
    // Kept as text with the leading plus sign, as in "+43", in the same form as Germany's code in
    // seedReferenceData.
    const char* callingCode;
};

// Only the practices' own country is one the box settings offer.
constexpr SeedCountry kFurtherCountries[] = {
    {seed::kCountryAustria, "AT", "AUT", "+43"},     {seed::kCountrySwitzerland, "CH", "CHE", "+41"},
    {seed::kCountryNetherlands, "NL", "NLD", "+31"}, {seed::kCountryBelgium, "BE", "BEL", "+32"},
    {seed::kCountryLuxembourg, "LU", "LUX", "+352"}, {seed::kCountryFrance, "FR", "FRA", "+33"},
    {seed::kCountrySpain, "ES", "ESP", "+34"},       {seed::kCountryItaly, "IT", "ITA", "+39"},
    {seed::kCountryDenmark, "DK", "DNK", "+45"},     {seed::kCountryPoland, "PL", "POL", "+48"},
    {seed::kCountryCzechia, "CZ", "CZE", "+420"},    {seed::kCountryUnitedKingdom, "GB", "GBR", "+44"},
    {seed::kCountryUnitedStates, "US", "USA", "+1"},
};

// One state of the United States. The row doesn't name its country; seedReferenceData adds that
// when it nests the states in the country message.
struct SeedState
{
    const char* id;
    // Used for two fields of the state message, the identifier and the ISO code, so both read
    // "US-AL" for the first row.
    const char* isoCode;
};

// The states and the federal district, whose names are in the catalogue.
constexpr SeedState kUnitedStatesStates[] = {
    {"14dc6494-9e41-4509-a747-28bd241df4fe", "US-AL"},
    {"14ddde25-a209-40b7-85f5-544eb1bfb83c", "US-AK"},
    {"15047ba2-eec2-445a-abf1-f68b9289fa07", "US-AZ"},
    {"1517c780-e1da-4868-b86b-707910c21e6d", "US-AR"},
    {seed::kStateCalifornia, "US-CA"},
    {"15278b52-87d2-482f-bd38-6bdae57e74b8", "US-CO"},
    {"153825d9-1644-44a7-8ce1-62be092e2fbe", "US-CT"},
    {"15486f29-b524-4394-952d-8f4338c48de8", "US-DE"},
    {"1557d617-924a-43d9-b4ae-7ff61e0a5bb2", "US-DC"},
    {"15596d57-f74e-4121-8c8f-87934e417744", "US-FL"},
    {"15608668-3784-4e19-bd7f-72eb45053698", "US-GA"},
    {"1561779e-e9e5-4498-ac18-0e01001c39ae", "US-HI"},
    {"157631c7-7536-4083-8bda-1106270d5f31", "US-ID"},
    {"1577ecf7-2d9e-4836-84d6-8ce937c75fd1", "US-IL"},
    {"157d550c-de26-4bd1-9c34-30ec681ce24f", "US-IN"},
    {"158b9379-663e-453d-bf5a-c2c56a3859f0", "US-IA"},
    {"159fa74b-b031-45f1-be77-6604d5ae29f7", "US-KS"},
    {"15a1c388-f4f8-46c0-9be6-4e4d34869f82", "US-KY"},
    {"15ab7a42-2fad-4b75-9754-969659e5aad7", "US-LA"},
    {"15c631e8-fbd9-482a-bb55-7ef2065108d9", "US-ME"},
    {"15c9cddf-ae1c-4832-971d-b20ea999bd59", "US-MD"},
    {"15d61e5c-fd77-4947-89ad-5d879d6879dd", "US-MA"},
    {"15f1db98-e8d8-4728-83b6-6dfbe46222f0", "US-MI"},
    {"160cb1c3-3f02-4d81-b295-7f4f644fd7ca", "US-MN"},
    {"160cf279-efb2-4a24-91aa-e8279bdc5fc1", "US-MS"},
    {"161ca2c2-d3dc-4923-b44c-848e32485e27", "US-MO"},
    {"16315a8a-d982-46e8-90e7-101828e3778e", "US-MT"},
    {"1637b89a-3485-49aa-aaba-17d57a24b14f", "US-NE"},
    {"164c5734-41e7-4910-9d8a-e379f9aa587d", "US-NV"},
    {"16535b42-58f5-4abc-b8e2-a435ddb0152c", "US-NH"},
    {"166e5a45-9911-449d-9c44-bd96d004ae3b", "US-NJ"},
    {"16780a3c-9caa-4c11-b3b3-232947aa17ad", "US-NM"},
    {"167e6ed8-904d-4bd3-9dc4-5e0c30cd17d7", "US-NY"},
    {"1695c412-ff42-4162-b013-3880250de28d", "US-NC"},
    {"16974ad7-718b-461b-9f9c-812e897f5c8b", "US-ND"},
    {"16ab21e2-04a2-4f5c-adb9-f43db32f0a6d", "US-OH"},
    {"16cba47c-9636-43d1-b773-55450a21d525", "US-OK"},
    {"16d687f8-a2e1-4035-8673-8414ebdd4e51", "US-OR"},
    {"16f2a64e-686b-4e20-a068-f73a9d33dcb5", "US-PA"},
    {"16f43a2c-6186-4a3c-8e1b-e70481808c84", "US-RI"},
    {"172ab818-b9b1-4eeb-9c07-ad0b7e72df21", "US-SC"},
    {"172b1977-9824-4eba-b404-0fee0efd1861", "US-SD"},
    {"172f37ee-c662-402e-9cc8-75b8fa00e1b7", "US-TN"},
    {"174593d2-7475-4ed5-8650-ba674f02d68a", "US-TX"},
    {"17484a5b-d682-4ef0-a7ef-511f63f1a697", "US-UT"},
    {"176d4bdf-4c53-4330-974d-5908a1bee8cf", "US-VT"},
    {"17aab7d7-6678-4b15-959f-2cb39b7b78b9", "US-VA"},
    {"17d8fb41-9bc1-4187-baed-d48cf7601015", "US-WA"},
    {"17fdbe78-5e33-4f77-97ce-899a62c07573", "US-WV"},
    {"181467ad-7b3b-4dea-8572-a3757e665ba1", "US-WI"},
    {"18225a33-493b-4a09-af21-a814819598e3", "US-WY"},
};

} // namespace

// Fills the reference tables of a store. The behaviour built by referenceDataBehaviour reads the
// tables when a call arrives, not when it is built, so seeding may happen before or after building
// it, as long as it precedes the first call that needs the data.
void seedReferenceData(FakeStore& store)
{
    using namespace seed;
    // Germany is written out by hand because it carries the flag set below, for which SeedCountry
    // has no field.
    CountryList_ReferenceDataServiceDto germany;
    germany.set_id(kCountryGermany);
    germany.set_iso2("DE");
    germany.set_iso3("DEU");
    germany.set_country_calling_code("+49");
    germany.set_is_brolo_country(true);
    putEntry(store, kCountryTable, germany);
    // The countries of this loop leave is_brolo_country unset, so it reads back as false, the
    // protobuf default for a bool.
    for (const SeedCountry& entry : kFurtherCountries) {
        CountryList_ReferenceDataServiceDto country;
        country.set_id(entry.id);
        country.set_iso2(entry.iso2);
        country.set_iso3(entry.iso3);
        country.set_country_calling_code(entry.callingCode);
        // The string_view makes this a comparison of characters. Comparing the bare pointers would
        // compare addresses, which need not be equal for equal texts.
        if (std::string_view(entry.id) == kCountryUnitedStates) {
            for (const SeedState& state : kUnitedStatesStates) {
                State_ReferenceDataServiceDto* added = country.add_states();
                added->set_id(state.id);
                added->set_identifier(state.isoCode);
                added->set_iso_code(state.isoCode);
                // The link back to the country repeats the id of the message the state is nested
                // in, so a state still names its country when it is passed on alone.
                added->set_country_id(kCountryUnitedStates);
            }
        }
        // The country is stored after its states were added, because putEntry works on a copy and
        // states added later would be lost.
        putEntry(store, kCountryTable, country);
    }

    // Every species lists its breeds with the "mixed" and "unknown" entries a practice picks
    // for an animal of no known breed.
    putEntry(store, kSpeciesTable,
             species(kSpeciesDog, "dog",
                     {kBreedKyiLeo, kBreedLabrador, kBreedGermanShepherd, kBreedMastinoNapoletano, kBreedDogMixed,
                      kBreedDogUnknown},
                     {kGenderMale, kGenderFemale, kGenderMaleNeutered, kGenderFemaleCastrated}, false));
    // Cats share the four gender ids of dogs, including the neutered and castrated ones. A gender
    // id therefore doesn't identify a species.
    putEntry(store, kSpeciesTable,
             species(kSpeciesCat, "cat",
                     {kBreedMaineCoon, kBreedEuropeanShorthair, kBreedBritishShorthair, kBreedPersian, kBreedCatMixed,
                      kBreedCatUnknown},
                     {kGenderMale, kGenderFemale, kGenderMaleNeutered, kGenderFemaleCastrated}, false));
    // From here on the species are marked as food producing. Rabbits have two genders, without the
    // neutered variants of dogs and cats.
    putEntry(store, kSpeciesTable,
             species(kSpeciesRabbit, "rabbit", {kBreedLop, kBreedDwarfRabbit, kBreedRabbitMixed, kBreedRabbitUnknown},
                     {kGenderMale, kGenderFemale}, true));
    // Stallion and gelding take the place of the male gender, while the female one is the id
    // shared with the other species.
    putEntry(store, kSpeciesTable,
             species(kSpeciesHorse, "horse",
                     {kBreedHanoverian, kBreedHaflinger, kBreedIcelandic, kBreedHorseMixed, kBreedHorseUnknown},
                     {kGenderStallion, kGenderGelding, kGenderFemale}, true));
    // For cattle, pigs and sheep a "cross" breed stands where the other species have a "mixed"
    // one.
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

    // A coat consists of its id alone, so a further coat needs no more than another id in this
    // list.
    for (const char* id : {kCoatShorthair, kCoatLonghair, kCoatWireHair, kCoatCurly}) {
        AnimalCoat_ReferenceDataServiceDto coat;
        coat.set_id(id);
        putEntry(store, kCoatTable, coat);
    }
    // The elements of a braced list in a range-for must have one common type, so each pair has to
    // combine an id with a bool. The livestock number is the one type marked as available for
    // livestock.
    for (auto [id, livestock] : {std::pair{kIdentificationChip, false}, std::pair{kIdentificationPassport, false},
                                 std::pair{kIdentificationLivestockNumber, true}}) {
        IdentificationType_ReferenceDataServiceDto type;
        type.set_id(id);
        type.set_available_for_live_stock(livestock);
        putEntry(store, kIdentificationTypeTable, type);
    }
    // Mail types, like the phone types after them, carry no label, just an id for clients to refer
    // to.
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
    // The code is used both as the identifier and as the code for the translation service. These
    // rows live in a table apart from the box languages below, with ids of their own, so a
    // language offered in both places needs an entry in each list.
    for (auto [id, code] : {std::pair{kSystemLanguageGerman, "de"}, std::pair{kSystemLanguageEnglish, "en"},
                            std::pair{kSystemLanguageFrench, "fr"}, std::pair{kSystemLanguageSpanish, "es"},
                            std::pair{kSystemLanguageDutch, "nl"}}) {
        SystemLanguage_ReferenceDataServiceDto language;
        language.set_id(id);
        language.set_identifier(code);
        language.set_translation_service_language_code(code);
        putEntry(store, kSystemLanguageTable, language);
    }
    // Numbers the box languages by their position in the list: de gets 0, en 1, nl 2, fr 3 and es
    // 4. Reordering the list or inserting an entry before the end changes the values of the
    // languages after it. The system languages above stand in a different order, so don't align
    // the two lists.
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
        // The zone name serves as the zone id, the identifier and the translation string, so the
        // three are equal for the seeded zones.
        Timezone_ReferenceDataServiceDto timezone;
        timezone.set_id(id);
        timezone.set_time_zone_id(zone);
        timezone.set_identifier(zone);
        timezone.set_translation_string(zone);
        putEntry(store, kTimezoneTable, timezone);
    }

    // The umlauts require this source to be read as UTF-8, since protobuf strings hold UTF-8 and
    // the search decodes them as such.
    auto haematology = testGuide(kTestGuideHaematology, "Hämatologie, großes Blutbild", "Impedanz", "Hund, Katze",
                                 {kSpeciesDog, kSpeciesCat}, 18.5, 24.9);
    // SearchTestGuide looks through this description too, so the word "Differenzialblutbild" finds
    // this guide although its name lacks it.
    haematology.set_client_facing_description("Großes Blutbild mit Differenzialblutbild");
    haematology.set_preferred_specimen_requirement("1 ml EDTA-Blut");
    haematology.set_turn_around_time("1 Tag");
    // Calling the mutable accessor creates the nested message, which marks the field as present. A
    // guide that skips it, as the equine one does, leaves the field absent rather than empty.
    haematology.mutable_specimen_stability()->set_value("48 h bei 4 °C");
    haematology.mutable_transport_temperature()->set_value("gekühlt");
    putEntry(store, kTestGuideTable, haematology);
    auto thyroid = testGuide(kTestGuideThyroid, "Schilddrüsenprofil T4", "CLIA", "Hund, Katze",
                             {kSpeciesDog, kSpeciesCat}, 29.0, 39.9);
    // The synonym is searchable, so "Thyroxin" finds this guide even though its name says
    // "Schilddrüsenprofil T4".
    thyroid.mutable_synonym()->set_value("Thyroxin");
    thyroid.set_preferred_specimen_requirement("0,5 ml Serum");
    thyroid.set_turn_around_time("1 Tag");
    thyroid.mutable_specimen_stability()->set_value("5 Tage bei 4 °C");
    thyroid.mutable_transport_temperature()->set_value("gekühlt");
    putEntry(store, kTestGuideTable, thyroid);
    auto equine =
        testGuide(kTestGuideEquineSeries, "Fitnessprofil Pferd", "Photometrie", "Pferd", {kSpeciesHorse}, 64.0, 89.0);
    // The one seeded guide with an explicit type; the other two keep the default of the enum.
    equine.set_test_guide_type(SERIES_TEST);
    equine.set_preferred_specimen_requirement("2 ml Serum");
    equine.set_turn_around_time("2 Tage");
    // The add-on codes are not among the texts that SearchTestGuide looks through, so a search for
    // "EQ-SAA" doesn't find this guide.
    equine.add_series_add_on_test_code("EQ-SAA");
    equine.add_series_add_on_test_code("EQ-CK");
    putEntry(store, kTestGuideTable, equine);
}

// Registers a handler per method name. Each handler holds its own shared pointer to the store,
// which keeps the store alive as long as the method table is. List methods use on(), whose handler
// just returns a response; ReadTestGuide uses onCall(), because it has to be able to answer with a
// failure.
std::shared_ptr<FakeServiceBehaviour> referenceDataBehaviour(std::shared_ptr<FakeStore> store)
{
    using namespace seed;
    auto methods = std::make_shared<FakeMethodTable>();
    // The request is ignored and the table is returned whole, as in the other list methods. An
    // empty table gives a successful reply with an empty list.
    methods->on<ReadAnimalCoatsRequest, ReadAnimalCoatsResponse>("ReadAnimalCoats", [store](const auto&) {
        ReadAnimalCoatsResponse response;
        // The entries are moved out of the list that all() returns. That relies on all() handing
        // out a list of its own; the same loop over the store's own rows would empty them.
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
    // The states travel inside their country, so there is no separate method for them here.
    methods->on<ReadCountriesRequest, ReadCountriesResponse>("ReadCountries", [store](const auto&) {
        ReadCountriesResponse response;
        for (auto& entry : store->all<CountryList_ReferenceDataServiceDto>(kCountryTable))
            *response.add_countries() = std::move(entry);
        return response;
    });
    // Both kinds of identification come back together; picking the ones for livestock is left to
    // the caller, by the flag on each entry.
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
    // The one lookup by id in this service. An unknown id ends in NOT_FOUND instead of an empty
    // response.
    methods->onCall("ReadTestGuide", [store](const FakeCall& call) {
        const auto request = call.requestAs<ReadTestGuideRequest>();
        auto found = store->get<TestGuide_ReferenceDataServiceDto>(kTestGuideTable, request.id());
        if (!found)
            return FakeReply::failure(grpc::StatusCode::NOT_FOUND, "test guide not found", "error_StandardNotFound");
        ReadTestGuideResponse response;
        *response.mutable_test_guide() = std::move(*found);
        return FakeReply::of(response);
    });
    // The method table is itself the behaviour: it converts to the returned base type.
    return methods;
}

} // namespace movra::fake
