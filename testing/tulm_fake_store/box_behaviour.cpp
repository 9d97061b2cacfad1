// BoxService over the store: two boxes at Stadtpark (one up to date, one with an update waiting),
// one offline at the horse clinic, their remote-access data and the lab profiles of their devices.
#include "testing/tulm_fake_store/patient_store.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "testing/tulm_fake_store/store_services.h"

#include "tulm_api/proto/box_lab_device.pb.h"

#include <google/protobuf/empty.pb.h>
#include <google/protobuf/wrappers.pb.h>

#include <ctime>
#include <regex>
#include <utility>

namespace movra::fake {

namespace {

// Keeps boxes, their status, their remote-access data and lab profiles as rows of a shared
// FakeStore, and answers box calls from those rows. Seeding writes a box, a status and a
// remote-access row under the same serial number, which is the key that ties the three tables
// together. The method table then parses a request, looks the serial up and copies the row into
// the response, or answers NOT_FOUND. Calls that change a box also hand the store the box stream
// and the calling client's id. A status row can exist without a box row, so being known and being
// registered are separate questions here.
struct SeedBox
{
    const char* serial;
    const char* practice;
    const char* name;
    BoxStatus status;
    const char* version;
    const char* ipAddress; // nullptr: DHCP
};

// The up-to-date row repeats the version text of kCurrentVersion by hand, so both have to change
// together.
const SeedBox kBoxes[] = {
    {seed::kBoxStadtparkLab, seed::kPracticeStadtpark, "Labor", READY_AND_VERSION_UP_TO_DATE, "4.2.1", "192.168.10.20"},
    {seed::kBoxStadtparkReception, seed::kPracticeStadtpark, "Empfang", READY_AND_VERSION_OUTDATED, "4.1.0", nullptr},
    {seed::kBoxHorseClinic, seed::kPracticeHorseClinic, "Stall-Labor", OFFLINE, "3.9.7", nullptr},
};

// Given to a newly created box and written by UpdateBoxVersion when it brings an outdated one up
// to date.
const char* const kCurrentVersion = "4.2.1";

// A wrapper message can be absent, unlike a plain proto3 string. Callers therefore skip the
// assignment when there is no value, because assigning even an empty wrapper makes the field
// present.
google::protobuf::StringValue wrap(const std::string& value)
{
    google::protobuf::StringValue wrapped;
    wrapped.set_value(value);
    return wrapped;
}

// Shared by the handlers whose lookup or change finds no row; the last argument goes out as the
// "errorcode" trailer, next to the gRPC status.
FakeReply noBox()
{
    return FakeReply::failure(grpc::StatusCode::NOT_FOUND, "box not found", "error_StandardNotFound");
}

// The whole text has to match, so "QB-1234-567890" passes, while a seventh final digit or a
// trailing space fails.
bool wellFormedSerial(const std::string& serial)
{
    // Static, so the pattern is compiled once, on first use; C++ makes that initialisation safe
    // when several gRPC threads arrive together.
    static const std::regex pattern("QB-[0-9]{4}-[0-9]{6}");
    return std::regex_match(serial, pattern);
}

// Appends one measured value to a device profile. The profile's device type must already be set,
// since it is copied from there. A null parameter or group leaves that field absent, but
// deviceName and unit must not be null, because they are turned into std::string.
void addParameter(LabProfile_BoxServiceDto& profile, const char* parameter, const char* group, const char* deviceName,
                  const char* unit, int sortKey, bool standard)
{
    auto* item = profile.add_parameter_list();
    item->set_lab_device_type_id(profile.lab_device_type_identifier());
    if (parameter)
        *item->mutable_lab_parameter_id() = wrap(parameter);
    item->set_device_type_specific_identifier(deviceName);
    *item->mutable_si_unit() = wrap(unit);
    *item->mutable_conventional_unit() = wrap(unit);
    // The same unit is written as SI and conventional unit above, so the conversion factor has to
    // be 1.
    item->mutable_factor_si_to_conventional()->set_value(1.0);
    if (group)
        *item->mutable_parameter_group_id() = wrap(group);
    // Puts ungrouped values behind grouped ones in ascending order: NH3 has a group and gets 1,
    // HGB has none and gets 2.
    item->mutable_parameter_group_sort_key()->set_value(group ? 1 : 2);
    item->mutable_sort_key()->set_value(sortKey);
    *item->mutable_parameter_short_name() = wrap(deviceName);
    item->set_included_in_kivo_profile(standard);
}

// Both profiles name the Stadtpark lab box by serial number. ReadAvailableLabProfilesV2 follows
// that serial to the box row to find the practice, so the profiles carry no practice of their own.
void seedLabProfiles(FakeStore& store)
{
    // The standard profile realised on the chemistry analyser as its ammonia slide (with lipase,
    // which the analyser measures along but the standard profile does not hold), and a single
    // haematology profile.
    LabProfileGroup_BoxServiceDto organ;
    *organ.mutable_kivo_profile_id() = wrap(seed::kKivoProfileStandard);
    organ.set_group_type(KIVO);
    auto* ammonia = organ.add_lab_parameters();
    ammonia->set_id(seed::kLabParameterAmmonia);
    ammonia->set_si_unit("µmol/l");
    ammonia->set_conventional_unit("µmol/l");
    ammonia->set_factor_si_to_conventional(1.0);
    ammonia->set_sort_key(1);
    ammonia->set_group_id(seed::kParameterGroupChemistry);
    ammonia->set_group_sort_key(1);
    auto* organProfile = organ.add_device_specific_lab_profiles();
    *organProfile->mutable_id() = wrap(seed::kLabProfileAmmoniaSlide);
    *organProfile->mutable_profile_name() = wrap("Einzelclip NH3");
    organProfile->set_lab_device_specific_lab_profile_identifier("NH3-S");
    // Set before the addParameter calls, which copy it into each parameter; set afterwards, NH3
    // and LIPA would carry an empty device type.
    organProfile->set_lab_device_type_identifier(seed::kDeviceTypeChemistry);
    organProfile->set_tavrin_box_name("Labor");
    organProfile->set_tavrin_box_serialnumber(seed::kBoxStadtparkLab);
    organProfile->set_readable_lab_device_name("Chemie-Analysegerät");
    *organProfile->mutable_kivo_profile_id() = wrap(seed::kKivoProfileStandard);
    addParameter(*organProfile, seed::kLabParameterAmmonia, seed::kParameterGroupChemistry, "NH3", "µmol/l", 1, true);
    // With a null parameter, lipase is identified just by its device name and has no lab parameter
    // id; false keeps it marked as outside the standard profile.
    addParameter(*organProfile, nullptr, seed::kParameterGroupChemistry, "LIPA", "U/l", 2, false);
    store.put(seed::kLabProfileGroupTable, "organ", organ);

    LabProfileGroup_BoxServiceDto haematology;
    // A single profile: the group gets neither a standard profile id nor lab parameters of its
    // own, just the one device profile.
    haematology.set_group_type(SINGLE);
    auto* blood = haematology.add_device_specific_lab_profiles();
    *blood->mutable_profile_name() = wrap("Blutbild");
    blood->set_lab_device_specific_lab_profile_identifier("CBC");
    blood->set_lab_device_type_identifier(seed::kDeviceTypeHaematology);
    blood->set_tavrin_box_name("Labor");
    blood->set_tavrin_box_serialnumber(seed::kBoxStadtparkLab);
    blood->set_readable_lab_device_name("Hämatologie-Analysegerät");
    addParameter(*blood, seed::kLabParameterHaemoglobin, nullptr, "HGB", "mmol/l", 1, false);
    addParameter(*blood, seed::kLabParameterPlatelets, nullptr, "PLT", "10^9/l", 2, false);
    // WBC and RBC have no lab parameter id, unlike HGB and PLT, so the profile mixes mapped and
    // unmapped values.
    addParameter(*blood, nullptr, nullptr, "WBC", "10^9/l", 3, false);
    addParameter(*blood, nullptr, nullptr, "RBC", "10^12/l", 4, false);
    store.put(seed::kLabProfileGroupTable, "haematology", haematology);
}

} // namespace

void seedBoxes(FakeStore& store)
{
    for (const SeedBox& seedBox : kBoxes) {
        Box_BoxServiceDto box;
        box.set_box_serial_number(seedBox.serial);
        box.set_name(seedBox.name);
        box.set_tenant_id(seedBox.practice);
        // Without a fixed address all four network fields stay absent, rather than present and
        // empty.
        if (seedBox.ipAddress) {
            *box.mutable_ip_address() = wrap(seedBox.ipAddress);
            *box.mutable_subnet_mask() = wrap("255.255.255.0");
            *box.mutable_gateway() = wrap("192.168.10.1");
            *box.mutable_dns() = wrap("192.168.10.1");
        }
        // Derived from the same pointer as the address block, so the two cannot disagree: "Labor"
        // gets false, "Empfang" true. Going through the mutable accessor makes the wrapper present
        // even when it holds false.
        box.mutable_is_dhcp_active()->set_value(seedBox.ipAddress == nullptr);
        *box.mutable_language_id() = wrap(seed::kBoxLanguageGerman);
        *box.mutable_country_id() = wrap(seed::kCountryGermany);
        *box.mutable_timezone_id() = wrap(seed::kTimezoneBerlin);
        store.put(seed::kBoxTable, seedBox.serial, box);

        BoxStatus_BoxServiceDto status;
        status.set_box_serial_number(seedBox.serial);
        status.set_status(seedBox.status);
        *status.mutable_version() = wrap(seedBox.version);
        status.mutable_last_online_at_utc()->set_seconds(1765965600); // 2025-12-17 10:00 UTC
        // Adds 0.123456 s, so the timestamp is not a whole second.
        status.mutable_last_online_at_utc()->set_nanos(123456000);
        store.put(seed::kBoxStatusTable, seedBox.serial, status);

        // Generated per run: remote-access passwords never live in the sources.
        BoxTeamViewer_BoxServiceDto remote;
        *remote.mutable_teamviewer_user() = wrap(std::string("tv-") + seedBox.serial);
        *remote.mutable_teamviewer_password() = wrap(FakeStore::newId().substr(0, 12));
        store.put(seed::kBoxRemoteAccessTable, seedBox.serial, remote);
    }
    // A box not registered by any practice yet that has never reported: it answers as offline. Any
    // other new, well-formed serial number is a box that is plugged in and reporting.
    BoxStatus_BoxServiceDto unreachable;
    // This row has no box row beside it. ReadBoxStatus and ReadBoxIsOnline therefore know the box,
    // while ReadBox answers NOT_FOUND. Version and last-online time stay absent. If the box is
    // registered later, CreateBox finds this row and leaves it offline.
    unreachable.set_box_serial_number(seed::kBoxUnregisteredOffline);
    unreachable.set_status(OFFLINE);
    store.put(seed::kBoxStatusTable, seed::kBoxUnregisteredOffline, unreachable);
    seedLabProfiles(store);
}

// Each handler captures the shared pointer by value, so the store lives at least as long as the
// returned table. The handlers are added with onCall rather than on, because they need to return
// failures or read the caller's metadata, which a typed handler cannot do.
std::shared_ptr<FakeServiceBehaviour> boxBehaviour(std::shared_ptr<FakeStore> store)
{
    auto methods = std::make_shared<FakeMethodTable>();
    // Looks in the status table alone, so it also answers for a box that is not registered.
    methods->onCall("ReadBoxStatus", [store](const FakeCall& call) {
        const auto status = store->get<BoxStatus_BoxServiceDto>(seed::kBoxStatusTable,
                                                                call.requestAs<ReadBoxStatusRequest>().serial_number());
        if (!status)
            return noBox();
        ReadBoxStatusResponse response;
        *response.mutable_box() = *status;
        return FakeReply::of(response);
    });
    methods->onCall("ReadBox", [store](const FakeCall& call) {
        const auto box =
            store->get<Box_BoxServiceDto>(seed::kBoxTable, call.requestAs<ReadBoxRequest>().serial_number());
        if (!box)
            return noBox();
        ReadBoxResponse response;
        *response.mutable_box() = *box;
        return FakeReply::of(response);
    });
    // The practice comes from the request, not from the caller's metadata. One without boxes gets
    // OK with an empty list, not an error.
    methods->onCall("ReadAllBoxesForTenant", [store](const FakeCall& call) {
        const std::string practice = call.requestAs<ReadAllBoxesForTenantRequest>().tenant_id();
        ReadAllBoxesForTenantResponse response;
        for (const auto& box : store->all<Box_BoxServiceDto>(seed::kBoxTable))
            if (box.tenant_id() == practice)
                response.add_serial_number_list(box.box_serial_number());
        return FakeReply::of(response);
    });
    methods->onCall("IsSerialNumberValid", [store](const FakeCall& call) {
        const std::string serial = call.requestAs<IsSerialNumberValidRequest>().serial_number();
        IsSerialNumberValidResponse response;
        // Valid means free to register: a well-formed serial already in the box table gives false,
        // while one that merely has a status row can still give true.
        response.set_is_valid(wellFormedSerial(serial) && !store->contains(seed::kBoxTable, serial));
        return FakeReply::of(response);
    });
    // Both refusals come before the first write, so a rejected request leaves the store unchanged.
    methods->onCall("CreateBox", [store](const FakeCall& call) {
        auto box = call.requestAs<CreateBoxRequest>().box();
        if (!wellFormedSerial(box.box_serial_number()))
            return FakeReply::failure(grpc::StatusCode::INVALID_ARGUMENT, "invalid serial number",
                                      "error_BoxSerialNumberInvalid");
        if (store->contains(seed::kBoxTable, box.box_serial_number()))
            return FakeReply::failure(grpc::StatusCode::ALREADY_EXISTS, "box registered", "error_BoxAlreadyRegistered");
        // A practice named in the request wins; the caller's own practice just fills the gap.
        if (box.tenant_id().empty())
            box.set_tenant_id(practiceOf(call));
        // A new box reports as up to date with the current software (it passed the online check);
        // one the backend already knows keeps the state it reported.
        if (!store->contains(seed::kBoxStatusTable, box.box_serial_number())) {
            BoxStatus_BoxServiceDto status;
            status.set_box_serial_number(box.box_serial_number());
            status.set_status(READY_AND_VERSION_UP_TO_DATE);
            *status.mutable_version() = wrap(kCurrentVersion);
            status.mutable_last_online_at_utc()->set_seconds(std::time(nullptr));
            store->put(seed::kBoxStatusTable, box.box_serial_number(), status);
        }
        // DeleteBox leaves the status and remote-access rows in place, so a box registered again
        // keeps its earlier credentials.
        if (!store->contains(seed::kBoxRemoteAccessTable, box.box_serial_number())) {
            BoxTeamViewer_BoxServiceDto remote;
            *remote.mutable_teamviewer_user() = wrap("tv-" + box.box_serial_number());
            *remote.mutable_teamviewer_password() = wrap(FakeStore::newId().substr(0, 12));
            store->put(seed::kBoxRemoteAccessTable, box.box_serial_number(), remote);
        }
        // Created after its status and remote-access rows, so a client that learns of the box can
        // read both at once.
        store->create(seed::kBoxTable, box.box_serial_number(), box, BOX_STREAM, FakeStore::clientIdOf(call));
        CreateBoxResponse response;
        response.set_serial_number(box.box_serial_number());
        return FakeReply::of(response);
    });
    methods->onCall("UpdateBox", [store](const FakeCall& call) {
        const auto box = call.requestAs<UpdateBoxRequest>().box();
        // The serial inside the sent box is also the lookup key, so an update cannot rename a box;
        // an unknown serial is refused, not created.
        if (!store->update(seed::kBoxTable, box.box_serial_number(), box, BOX_STREAM, FakeStore::clientIdOf(call)))
            return noBox();
        UpdateBoxResponse response;
        response.set_serial_number(box.box_serial_number());
        return FakeReply::of(response);
    });
    methods->onCall("DeleteBox", [store](const FakeCall& call) {
        const std::string serial = call.requestAs<DeleteBoxRequest>().serial_number();
        // An unknown serial returns here, before any lab device is touched.
        if (!store->remove(seed::kBoxTable, serial, BOX_STREAM, FakeStore::clientIdOf(call)))
            return noBox();
        // Lab devices refer to their box by serial, so those of the deleted box go too, each
        // reported on the lab device stream under its own id.
        for (const auto& device : store->all<LabDevice_LabDeviceServiceDto>(seed::kLabDeviceTable))
            if (device.box_serial_number() == serial)
                store->remove(seed::kLabDeviceTable, device.id(), LAB_DEVICE_STREAM, FakeStore::clientIdOf(call));
        DeleteBoxResponse response;
        response.set_serial_number(serial);
        return FakeReply::of(response);
    });
    methods->onCall("ReadBoxIsOnline", [store](const FakeCall& call) {
        // The check comes before the box is registered, so it answers for any serial number: a new,
        // well-formed one is a box that is plugged in and reporting, a malformed one no box at all.
        const std::string serial = call.requestAs<ReadBoxIsOnlineRequest>().serial_number();
        const auto status = store->get<BoxStatus_BoxServiceDto>(seed::kBoxStatusTable, serial);
        ReadBoxIsOnlineResponse response;
        if (!status) {
            response.set_is_online(wellFormedSerial(serial));
            return FakeReply::of(response);
        }
        // An outdated or warning state still counts as online, since the box is reporting; other
        // states, such as OFFLINE, give false.
        response.set_is_online(status->status() == READY_AND_VERSION_UP_TO_DATE ||
                               status->status() == READY_AND_VERSION_OUTDATED ||
                               status->status() == WARNING_STATE_OUTDATED);
        return FakeReply::of(response);
    });
    methods->onCall("UpdateBoxVersion", [store](const FakeCall& call) {
        const std::string serial = call.requestAs<UpdateBoxVersionRequest>().serial_number();
        auto status = store->get<BoxStatus_BoxServiceDto>(seed::kBoxStatusTable, serial);
        if (!status)
            return noBox();
        // Just an outdated box can be updated. The seeded "Empfang" goes from 4.1.0 to 4.2.1, and
        // a second call then fails here because its status is now up to date.
        if (status->status() != READY_AND_VERSION_OUTDATED)
            return FakeReply::failure(grpc::StatusCode::FAILED_PRECONDITION, "no update", "error_BoxNoUpdateAvailable");
        status->set_status(READY_AND_VERSION_UP_TO_DATE);
        *status->mutable_version() = wrap(kCurrentVersion);
        store->put(seed::kBoxStatusTable, serial, *status);
        // put is given no stream or client, so the change is announced separately, and after the
        // write, so that a client reading in response finds the new version.
        store->notifyChange(BOX_STREAM, UPDATED, serial, FakeStore::clientIdOf(call));
        UpdateBoxVersionResponse response;
        response.set_serial_number(serial);
        return FakeReply::of(response);
    });
    methods->onCall("ReadBoxTeamviewer", [store](const FakeCall& call) {
        const auto remote = store->get<BoxTeamViewer_BoxServiceDto>(
            seed::kBoxRemoteAccessTable, call.requestAs<ReadBoxTeamviewerRequest>().serial_number());
        if (!remote)
            return noBox();
        ReadBoxTeamviewerResponse response;
        *response.mutable_data() = *remote;
        return FakeReply::of(response);
    });
    methods->onCall("ReadAvailableLabProfilesV2", [store](const FakeCall& call) {
        // Only the practice whose boxes carry the devices sees their profiles.
        ReadAvailableLabProfilesV2Response response;
        const std::string practice = practiceOf(call);
        for (const auto& group : store->all<LabProfileGroup_BoxServiceDto>(seed::kLabProfileGroupTable)) {
            LabProfileGroup_BoxServiceDto visible = group;
            // Removes just the device profiles and keeps the group's other fields. A group stays
            // in the answer even when none of its profiles is visible: the horse clinic gets both
            // seeded groups without device profiles.
            visible.clear_device_specific_lab_profiles();
            for (const auto& profile : group.device_specific_lab_profiles()) {
                const auto box = store->get<Box_BoxServiceDto>(seed::kBoxTable, profile.tavrin_box_serialnumber());
                // A profile whose box is no longer registered is hidden from everyone. A call
                // without a practice sees the profiles of all registered boxes.
                if (box && (practice.empty() || box->tenant_id() == practice))
                    *visible.add_device_specific_lab_profiles() = profile;
            }
            *response.add_lab_profiles() = visible;
        }
        return FakeReply::of(response);
    });
    return methods;
}

} // namespace movra::fake
