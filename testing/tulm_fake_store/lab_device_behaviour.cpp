// LabDeviceService over the store: the lab devices of the seed boxes, one per attachment the boxes
// use (serial port, network, HTTP, exchange folder, the reference lab's reader), and the device
// templates every box supports.
#include "testing/tulm_fake_store/seed_ids.h"
#include "testing/tulm_fake_store/store_services.h"

#include "tulm_api/proto/box_lab_device.pb.h"

namespace movra::fake {

namespace {

// The wire numbers of the attachment classes.
enum Attachment { kCom = 0, kIp = 1, kHttp = 2, kFolder = 3, kSql = 4, kIdexx = 5, kIpWithoutServer = 9 };

// Sets only the fields that all devices share. The ones that belong to one attachment (COM port,
// address, URL, folders) stay unset, so the caller must add them. Both the seed devices and the
// templates of ReadSupportedLabDeviceList are built here.
LabDevice_LabDeviceServiceDto device(const char* id, const char* box, const char* name, const char* type,
                                     int attachment)
{
    LabDevice_LabDeviceServiceDto message;
    message.set_id(id);
    message.set_box_serial_number(box);
    message.set_display_name(name);
    message.set_device_type_identifier(type);
    message.set_device_class(attachment);
    message.set_version("1.0");
    return message;
}

std::vector<LabDevice_LabDeviceServiceDto> seedDevices()
{
    std::vector<LabDevice_LabDeviceServiceDto> devices;
    auto chemistry =
        device(seed::kLabDeviceChemistry, seed::kBoxStadtparkLab, "Chemie", seed::kDeviceTypeChemistry, kCom);
    chemistry.set_com_port(3);
    devices.push_back(chemistry);
    auto haematology =
        device(seed::kLabDeviceHaematology, seed::kBoxStadtparkLab, "Hämatologie", seed::kDeviceTypeHaematology, kIp);
    haematology.set_device_ip("192.168.10.31");
    haematology.set_device_port(5100);
    // The server is reached through the box's LAN, one of the networks a device is configured for.
    haematology.set_server_ip("10.80.80.1");
    haematology.set_server_port(5200);
    devices.push_back(haematology);
    auto web = device(seed::kLabDeviceWebAnalyser, seed::kBoxStadtparkLab, "Urinanalyse", "Vetlyse U-200", kHttp);
    web.set_url("https://192.168.10.32/api");
    web.set_username("box");
    // Generated per run: device passwords never live in the sources.
    web.set_password(FakeStore::newId().substr(0, 16));
    devices.push_back(web);
    auto folder =
        device(seed::kLabDeviceFolderReader, seed::kBoxStadtparkReception, "Blutgas", "Vetlyse BG-10", kFolder);
    folder.set_result_folder("C:/Labor/Ergebnisse");
    devices.push_back(folder);
    auto idexx = device(seed::kLabDeviceIdexx, seed::kBoxStadtparkReception, "Referenzlabor-Leser",
                        seed::kDeviceTypeReferenceLabReader, kIdexx);
    idexx.set_directory_device_id(4294967295u);
    idexx.set_result_folder("C:/Idexx/Ergebnisse");
    idexx.set_order_folder("C:/Idexx/Auftraege");
    devices.push_back(idexx);
    // In contrast to the haematology device, this one carries only its own address and port.
    // Server address and server port stay unset, which is the case kIpWithoutServer stands for.
    auto horse = device(seed::kLabDeviceHorseClinic, seed::kBoxHorseClinic, "Stall-Analyse", seed::kDeviceTypeChemistry,
                        kIpWithoutServer);
    horse.set_device_ip("10.0.0.40");
    horse.set_device_port(7000);
    devices.push_back(horse);
    return devices;
}

FakeReply noDevice()
{
    return FakeReply::failure(grpc::StatusCode::NOT_FOUND, "lab device not found", "error_StandardNotFound");
}

FakeReply invalid(const std::string& message)
{
    return FakeReply::failure(grpc::StatusCode::INVALID_ARGUMENT, message, "error_StandardValidation");
}

// What a device must carry to be saved.
std::optional<FakeReply> check(const FakeStore& store, const LabDevice_LabDeviceServiceDto& message)
{
    // The first failing test decides the answer: class, then box, then name. The class range runs
    // from kCom = 0 to kIpWithoutServer = 9, both included, so a device with class 10 and an
    // unknown box is answered with INVALID_ARGUMENT and not with NOT_FOUND.
    if (message.device_class() < 0 || message.device_class() > 9)
        return invalid("unknown device class");
    if (!store.contains(seed::kBoxTable, message.box_serial_number()))
        return FakeReply::failure(grpc::StatusCode::NOT_FOUND, "box not found", "error_StandardNotFound");
    if (message.display_name().empty())
        return invalid("a name is required");
    // An empty optional means that the device may be saved; a filled one is the reply the caller
    // must return as it is.
    return std::nullopt;
}

} // namespace

void seedLabDevices(FakeStore& store)
{
    // Each device is stored under its own id, because the handlers look devices up by that key. No
    // stream or client is passed here, in contrast to the create call for a device made by a
    // request.
    for (const auto& message : seedDevices())
        store.put(seed::kLabDeviceTable, message.id(), message);
}

std::shared_ptr<FakeServiceBehaviour> labDeviceBehaviour(std::shared_ptr<FakeStore> store)
{
    // Each handler captures the shared pointer by value, so the store lives at least as long as
    // the method table that is returned.
    auto methods = std::make_shared<FakeMethodTable>();
    methods->onCall("ReadLabDevice", [store](const FakeCall& call) {
        const auto found = store->get<LabDevice_LabDeviceServiceDto>(
            seed::kLabDeviceTable, call.requestAs<ReadLabDeviceRequest>().device_id());
        if (!found)
            return noDevice();
        ReadLabDeviceResponse response;
        *response.mutable_device() = *found;
        return FakeReply::of(response);
    });
    methods->onCall("ReadLabDevices", [store](const FakeCall& call) {
        const std::string serial = call.requestAs<ReadLabDevicesRequest>().serial_number();
        ReadLabDevicesResponse response;
        // The whole table is scanned and only ids are returned; the caller fetches each device
        // with ReadLabDevice. A box without devices and an unknown serial number both give an
        // empty list, not an error.
        for (const auto& message : store->all<LabDevice_LabDeviceServiceDto>(seed::kLabDeviceTable))
            if (message.box_serial_number() == serial)
                response.add_device_id_list(message.id());
        return FakeReply::of(response);
    });
    methods->onCall("ReadSupportedLabDeviceList", [store](const FakeCall& call) {
        const std::string serial = call.requestAs<ReadSupportedLabDeviceListRequest>().serial_number();
        // Here an unknown box is an error, because the templates below are made for the given
        // serial number without looking at any stored device.
        if (!store->contains(seed::kBoxTable, serial))
            return FakeReply::failure(grpc::StatusCode::NOT_FOUND, "box not found", "error_StandardNotFound");
        ReadSupportedLabDeviceListResponse response;
        // Templates are not stored, so they share the nil id. A template can be sent back to
        // CreateLabDevice as it is: it has a name, a valid class and an existing box, and its id
        // is replaced there.
        const char* nil = "00000000-0000-0000-0000-000000000000";
        *response.add_lab_devices() = device(nil, serial.c_str(), "Chemie", seed::kDeviceTypeChemistry, kCom);
        *response.add_lab_devices() = device(nil, serial.c_str(), "Hämatologie", seed::kDeviceTypeHaematology, kIp);
        *response.add_lab_devices() =
            device(nil, serial.c_str(), "Praxis-Datenbank", seed::kDeviceTypePracticeDatabase, kSql);
        *response.add_lab_devices() =
            device(nil, serial.c_str(), "Referenzlabor-Leser", seed::kDeviceTypeReferenceLabReader, kIdexx);
        return FakeReply::of(response);
    });
    methods->onCall("CreateLabDevice", [store](const FakeCall& call) {
        auto message = call.requestAs<CreateLabDeviceRequest>().device();
        // The check comes before the new id and before any write, so a refused device changes
        // nothing and announces nothing.
        if (auto refused = check(*store, message))
            return *refused;
        // Overwrites whatever id the request carried, so a create call cannot land on the key of
        // an existing device.
        message.set_id(FakeStore::newId());
        const std::string client = FakeStore::clientIdOf(call);
        store->create(seed::kLabDeviceTable, message.id(), message, LAB_DEVICE_STREAM, client);
        // The box's list of devices changed: the box is announced as well, as for a deletion.
        store->notifyChange(BOX_STREAM, UPDATED, message.box_serial_number(), client);
        CreateLabDeviceResponse response;
        response.set_id(message.id());
        return FakeReply::of(response);
    });
    methods->onCall("UpdateLabDevice", [store](const FakeCall& call) {
        const auto message = call.requestAs<UpdateLabDeviceRequest>().device();
        // Content is checked before existence: an unknown device without a name is answered as
        // invalid, not as missing.
        if (auto refused = check(*store, message))
            return *refused;
        // The request's message is handed over whole, with no merging here, so a caller has to
        // send the complete device. The return value tells whether the device exists. The box is
        // not announced, since its list of ids stays the same.
        if (!store->update(seed::kLabDeviceTable, message.id(), message, LAB_DEVICE_STREAM,
                           FakeStore::clientIdOf(call)))
            return noDevice();
        UpdateLabDeviceResponse response;
        response.set_id(message.id());
        return FakeReply::of(response);
    });
    methods->onCall("DeleteLabDevice", [store](const FakeCall& call) {
        const std::string id = call.requestAs<DeleteLabDeviceRequest>().device_id();
        // The device is read before it is removed, because its box serial number is needed
        // afterwards to announce the box.
        const auto found = store->get<LabDevice_LabDeviceServiceDto>(seed::kLabDeviceTable, id);
        const std::string client = FakeStore::clientIdOf(call);
        if (!found || !store->remove(seed::kLabDeviceTable, id, LAB_DEVICE_STREAM, client))
            return noDevice();
        store->notifyChange(BOX_STREAM, UPDATED, found->box_serial_number(), client);
        DeleteLabDeviceResponse response;
        response.set_id(id);
        return FakeReply::of(response);
    });
    return methods;
}

} // namespace movra::fake
