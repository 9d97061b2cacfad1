// The seed is what a local run and the integration tests show: every reference value the
// application names from the catalogue must have a name there, or the screens show raw keys.
#include "kivo_localization/l10n.h"
#include "kivo_localization/reference_data_names.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "testing/tulm_fake_store/store_services.h"

#include "tulm_api/proto/box_lab_device.pb.h"
#include "tulm_api/proto/lab_data.pb.h"
#include "tulm_api/proto/medical_care.pb.h"
#include "tulm_api/proto/patient.pb.h"
#include "tulm_api/proto/reference_data.pb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace movra::fake {
namespace {

// Googletest builds a new fixture object for each test, so each one seeds its own store and no
// test sees another's changes.
class SeedNamesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The catalogue has to be loaded before nameOf is asked for anything, because the checks
        // compare what it returns with the key it would otherwise show.
        L10n::load(u"en");
        // The store gets what the services themselves register as their seed, so a value added to
        // such a seed is covered here without a change to this loop. A service may have no seed,
        // hence the test before the call.
        for (const StoreService& service : storeServices()) {
            if (service.seed) {
                service.seed(store);
            }
        }
    }

    // What the application shows for the identifier, with where the seed uses it.
    void expectNamed(const std::string& id, const std::string& where)
    {
        // An unset wrapper field reads as an empty string, so optional references can be passed in
        // without asking first whether they are present. The price is that a missing identifier
        // never fails here; where one is required, the caller has to check its presence itself.
        if (id.empty()) {
            return;
        }
        // A name counts as missing in two cases: it is blank after trimming, or it equals the key
        // built from the identifier, which is what a screen would show raw. EXPECT is used rather
        // than ASSERT, so one run lists all the unnamed identifiers instead of stopping at the
        // first.
        const QString name = ReferenceDataNames::nameOf(QString::fromStdString(id));
        EXPECT_FALSE(name.trimmed().isEmpty() || name == ReferenceDataNames::keyOf(QString::fromStdString(id)))
            << where << " " << id << " has no name in the catalogue";
    }

    FakeStore store;
};

// Walks the reference tables one by one, including the lists nested in an entry (breeds and sexes
// of a species, states of a country), then the patients that point into them. The second argument
// of expectNamed only serves the failure text, so it names the parent entry where the bare
// identifier would be hard to find.
TEST_F(SeedNamesTest, ReferenceListsAreNamed)
{
    for (const auto& species : store.all<AnimalSpecies_ReferenceDataServiceDto>(seed::kSpeciesTable)) {
        expectNamed(species.id(), "species");
        for (const auto& breed : species.breeds()) {
            expectNamed(breed.id(), "breed of " + species.identifier());
        }
        for (const auto& gender : species.genders()) {
            expectNamed(gender.id(), "sex of " + species.identifier());
        }
    }
    for (const auto& entry : store.all<CountryList_ReferenceDataServiceDto>(seed::kCountryTable)) {
        expectNamed(entry.id(), "country");
        for (const auto& state : entry.states()) {
            expectNamed(state.id(), "state of " + entry.iso3());
        }
    }
    for (const auto& entry : store.all<AnimalCoat_ReferenceDataServiceDto>(seed::kCoatTable)) {
        expectNamed(entry.id(), "coat");
    }
    for (const auto& entry : store.all<IdentificationType_ReferenceDataServiceDto>(seed::kIdentificationTypeTable)) {
        expectNamed(entry.id(), "identification type");
    }
    for (const auto& entry : store.all<MailType_ReferenceDataServiceDto>(seed::kMailTypeTable)) {
        expectNamed(entry.id(), "mail type");
    }
    for (const auto& entry : store.all<PhoneType_ReferenceDataServiceDto>(seed::kPhoneTypeTable)) {
        expectNamed(entry.id(), "phone type");
    }
    for (const auto& entry : store.all<SystemLanguage_ReferenceDataServiceDto>(seed::kSystemLanguageTable)) {
        expectNamed(entry.id(), "system language");
    }
    for (const auto& entry : store.all<BoxLanguage_ReferenceDataServiceDto>(seed::kBoxLanguageTable)) {
        expectNamed(entry.id(), "box language");
    }
    for (const auto& entry : store.all<Timezone_ReferenceDataServiceDto>(seed::kTimezoneTable)) {
        expectNamed(entry.id(), "time zone");
    }
    // A patient stores identifiers of its own, and nothing in the store ties them to the lists
    // checked above. An identifier that is in none of those lists would still reach the screen, so
    // it is looked up here too.
    for (const auto& animal : store.all<Animal_PatientServiceDto>(seed::kAnimalTable)) {
        expectNamed(animal.species_id().value(), "species of " + animal.calling_name());
        expectNamed(animal.breed_id().value(), "breed of " + animal.calling_name());
        expectNamed(animal.gender_id().value(), "sex of " + animal.calling_name());
        expectNamed(animal.animal_coat_id().value(), "coat of " + animal.calling_name());
    }
}

TEST_F(SeedNamesTest, LabParametersGroupsProfilesAndReferenceLabListsAreNamed)
{
    // Both references of a configuration are wrappers; one that is left unset reads as empty and
    // is passed over.
    for (const auto& configuration :
         store.all<ParameterConfiguration_LabDataServiceDto>(seed::kParameterConfigurationTable)) {
        expectNamed(configuration.lab_parameter_id().value(), "unit setting");
        expectNamed(configuration.parameter_group_id().value(), "group of a unit setting");
    }
    for (const auto& treatment : store.all<MedicalTreatment_MedicalCareServiceDto>(seed::kMedicalTreatmentTable)) {
        // Reading through an unset protobuf submessage gives its default instance. A treatment
        // without a device result or without an order therefore has no lines to loop over, and
        // needs no presence test here.
        for (const auto& result : treatment.lab_device_order_result().lab_results()) {
            for (const auto& line : result.lab_result_lines()) {
                expectNamed(line.lab_parameter_id().value(), "result line of " + treatment.id());
                expectNamed(line.parameter_group_id().value(), "result group of " + treatment.id());
            }
        }
        for (const auto& line : treatment.lab_device_order().lab_report().lab_report_lines()) {
            expectNamed(line.lab_parameter_id().value(), "order line of " + treatment.id());
        }
        if (treatment.has_external_lab_order()) {
            // These two identifiers are plain strings, not wrappers, so an unset one arrives as
            // the empty string and is skipped like an unset wrapper.
            expectNamed(treatment.external_lab_order().reference_lab_species_id(), "reference-lab species");
            expectNamed(treatment.external_lab_order().reference_lab_breed_id(), "reference-lab breed");
        }
    }
    // A group stands for a standard profile and carries that profile's parameters, while the
    // device-specific profiles below it carry lists of their own. Both levels are checked, since
    // an identifier may occur in just one of them.
    for (const auto& group : store.all<LabProfileGroup_BoxServiceDto>(seed::kLabProfileGroupTable)) {
        expectNamed(group.kivo_profile_id().value(), "standard lab profile");
        for (const auto& parameter : group.lab_parameters()) {
            expectNamed(parameter.id(), "parameter of a standard lab profile");
            expectNamed(parameter.group_id(), "group of a standard lab profile");
        }
        for (const auto& profile : group.device_specific_lab_profiles()) {
            expectNamed(profile.kivo_profile_id().value(), "lab profile " + profile.profile_name().value());
            // A profile that realises a standard profile is listed by its own name beside it.
            if (group.has_kivo_profile_id()) {
                // Presence is checked separately because expectNamed accepts an empty identifier:
                // without this line a profile lacking its own name would pass unnoticed.
                EXPECT_TRUE(profile.has_id()) << "lab profile " << profile.profile_name().value() << " has no own name";
                expectNamed(profile.id().value(), "own name of lab profile " + profile.profile_name().value());
            }
            for (const auto& parameter : profile.parameter_list()) {
                expectNamed(parameter.lab_parameter_id().value(), "parameter of " + profile.profile_name().value());
                expectNamed(parameter.parameter_group_id().value(), "group of " + profile.profile_name().value());
            }
        }
    }
    // The reference lab's species and breed lists are answered, not stored.
    for (const char* id :
         {seed::kReferenceLabSpeciesDog, seed::kReferenceLabSpeciesCat, seed::kReferenceLabBreedKyiLeo}) {
        // No table can be walked for these, so the identifiers are listed by hand; a new one has
        // to be added to the loop to be covered.
        expectNamed(id, "reference-lab list");
    }
}


// What a practice does with the seed must be possible with it: every species offers breeds,
// among them the entries for an animal of no known breed; every seeded patient has what its
// dialog requires; a box can be set to the time zone of the practices' country; device types
// read as the makers name them.
TEST_F(SeedNamesTest, APracticeCanWorkWithEverySeededValue)
{
    L10n::load(u"en");
    // Species by identifier, filled in the loop below and read by the offers lambda, so the
    // patient and herd checks must come after that loop.
    std::map<std::string, AnimalSpecies_ReferenceDataServiceDto> speciesById;
    for (const auto& species : store.all<AnimalSpecies_ReferenceDataServiceDto>(seed::kSpeciesTable)) {
        speciesById[species.id()] = species;
        std::set<QString> names;
        for (const auto& breed : species.breeds()) {
            // insert reports false in second when the name is already there, so two breeds with
            // different identifiers but the same shown name fail: a user could not tell them apart
            // in a list.
            EXPECT_TRUE(names.insert(ReferenceDataNames::nameOf(QString::fromStdString(breed.id()))).second)
                << "two breeds of " << species.identifier() << " share a name";
        }
        // Three is the unknown entry, the mixed entry and at least one real breed. A species with
        // only "Unknown" and "Mixed breed" has two and fails.
        EXPECT_GE(species.breeds_size(), 3) << species.identifier();
        EXPECT_TRUE(names.count(QStringLiteral("Unknown"))) << species.identifier() << " has no unknown breed";
        EXPECT_TRUE(names.count(QStringLiteral("Mixed breed")) || names.count(QStringLiteral("Crossbreed")))
            << species.identifier() << " has no mixed breed";
    }
    // True when the species is in the seed, the breed is one of its own and the sex is too. An
    // unknown or empty species identifier gives false. An empty sex is accepted, which the herds
    // below rely on; an empty breed is not, unless a breed had an empty identifier itself.
    const auto offers = [&](const std::string& speciesId, const std::string& breedId, const std::string& genderId) {
        const auto found = speciesById.find(speciesId);
        if (found == speciesById.end()) {
            return false;
        }
        const auto& breeds = found->second.breeds();
        const auto& genders = found->second.genders();
        return std::any_of(breeds.begin(), breeds.end(), [&](const auto& b) { return b.id() == breedId; }) &&
               (genderId.empty() ||
                std::any_of(genders.begin(), genders.end(), [&](const auto& g) { return g.id() == genderId; }));
    };
    for (const auto& animal : store.all<Animal_PatientServiceDto>(seed::kAnimalTable)) {
        // An animal without a sex passes this check, because offers skips the comparison for an
        // empty one; a missing species or breed fails it.
        EXPECT_TRUE(offers(animal.species_id().value(), animal.breed_id().value(), animal.gender_id().value()))
            << animal.calling_name() << ": its breed and sex must be ones its species offers";
        // Presence alone is not enough: a date message can be there with all its numbers at zero,
        // and such a birthday has the year 0.
        EXPECT_TRUE(animal.has_birthday() && animal.birthday().year() > 0) << animal.calling_name();
        EXPECT_TRUE(animal.has_breed_type()) << animal.calling_name();
    }
    for (const auto& herd : store.all<LiveStock_PatientServiceDto>(seed::kLiveStockTable)) {
        // A herd has no single sex, so an empty one is passed. Its species and breed are plain
        // strings here, unlike the wrappers of an animal.
        EXPECT_TRUE(offers(herd.species_id(), herd.breed_id(), std::string())) << herd.name();
        EXPECT_TRUE(herd.has_breed_type()) << herd.name();
    }

    // Two sets, because the two checks below ask in different terms: the list of expected zones
    // uses names such as "Europe/Berlin", while a box refers to the entry's identifier.
    std::set<std::string> zones;
    std::set<std::string> zoneIds;
    for (const auto& zone : store.all<Timezone_ReferenceDataServiceDto>(seed::kTimezoneTable)) {
        zones.insert(zone.time_zone_id());
        zoneIds.insert(zone.id());
    }
    for (const char* zone : {"Europe/Berlin", "Europe/Paris", "Europe/London"}) {
        EXPECT_TRUE(zones.count(zone)) << zone << " is not offered for a box";
    }
    for (const auto& box : store.all<Box_BoxServiceDto>(seed::kBoxTable)) {
        // An unset time zone reads as empty and fails here, so each seeded box needs one; the next
        // check then pins it to a single zone.
        EXPECT_TRUE(zoneIds.count(box.timezone_id().value())) << box.name() << " has a time zone not offered";
        EXPECT_EQ(box.timezone_id().value(), seed::kTimezoneBerlin) << box.name() << " stands in Germany";
    }
}

// Needs no names from the catalogue, so it does without the fixture and seeds a store of its own.
// The store is shared because the device service is built on it and reads it while answering.
TEST(SeededLabDevices, DeviceTypesReadAsTheirMakersNameThem)
{
    auto store = std::make_shared<FakeStore>();
    for (const StoreService& service : storeServices()) {
        if (service.seed) {
            service.seed(*store);
        }
    }
    // The service is asked directly through its handler, with the path and the serialised request
    // a server would pass on. No server, channel or network is involved.
    const auto devices = labDeviceBehaviour(store);
    FakeCall call;
    call.path = "/LabDeviceService/ReadSupportedLabDeviceList";
    ReadSupportedLabDeviceListRequest request;
    request.set_serial_number(seed::kBoxStadtparkLab);
    call.request = request.SerializeAsString();
    const auto reply = devices->handle(call);
    // These checks are ASSERTs since the lines after them read through the optional and parse the
    // reply; going on after a failure would read a value that is not there.
    ASSERT_TRUE(reply.has_value());
    ASSERT_EQ(reply->code, grpc::StatusCode::OK) << reply->message;
    ReadSupportedLabDeviceListResponse response;
    ASSERT_TRUE(response.ParseFromString(reply->response));
    // An empty list would let the loop at the end pass without having looked at a supported
    // device.
    ASSERT_GT(response.lab_devices_size(), 0);
    // Two sources are checked together: the devices the service offers for this box, and the ones
    // already stored in the seed.
    std::vector<LabDevice_LabDeviceServiceDto> all(response.lab_devices().begin(), response.lab_devices().end());
    for (const auto& device : store->all<LabDevice_LabDeviceServiceDto>(seed::kLabDeviceTable)) {
        all.push_back(device);
    }
    for (const auto& device : all) {
        const std::string& type = device.device_type_identifier();
        // A maker's model name, never a lower-case word of the code ("practice-database").
        const bool named = std::any_of(type.begin(), type.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        // One capital letter from A to Z is enough to pass. An empty type fails, as any_of over no
        // characters is false.
        EXPECT_TRUE(named) << device.display_name() << ": \"" << type << "\"";
    }
}

} // namespace
} // namespace movra::fake
