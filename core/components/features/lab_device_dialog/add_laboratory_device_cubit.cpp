/*
 * Holds the form for adding or editing one laboratory device of a box. initialize() reads the
 * stored device, if an id was given, and the supported device types, then fills the form and keeps
 * that state in m_initial. The setters change single fields, while choosing another type starts
 * the technical fields anew. save() turns the form into a LabDevice and creates or updates it; it
 * needs a loaded type list and, for a given id, a device that was really read. Deletion elsewhere
 * reaches the form as isDeleted, through refresh() or confirmStillStored().
 */
#include "core/components/features/lab_device_dialog/add_laboratory_device_cubit.h"

#include "core/design/validation/validators.h"
#include "core/repositories/lab_device/domain/lab_device_repository.h"
#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/failures/unknown_failure.h"

#include <algorithm>
#include <limits>

namespace movra {

namespace {

FailurePtr fixedFailure(const QString& text)
{
    // These failures share the code of UnknownFailure and differ only in their text, so they
    // cannot be told apart by code.
    return makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: ") + text);
}

} // namespace

std::optional<int> parsePort(const QString& text)
{
    const std::optional<qint64> number = parseWholeNumber(text);
    // Checked in 64 bits before narrowing: 2147483647 passes, while 2147483648 gives nullopt
    // instead of a changed number from the cast.
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return int(*number);
}

std::optional<quint32> parseDirectoryDeviceId(const QString& text)
{
    // The wire keeps the id as an unsigned 32-bit number: "-1" or a larger number is no id.
    const std::optional<qint64> number = parseWholeNumber(text);
    // The largest accepted id is 4294967295; 4294967296 would become 0 in the cast below.
    if (!number || *number < 0 || *number > qint64(std::numeric_limits<quint32>::max())) {
        return std::nullopt;
    }
    return quint32(*number);
}

AddLaboratoryDeviceState AddLaboratoryDeviceState::initial()
{
    AddLaboratoryDeviceState state;
    // Loading from the start, so the empty fields are not taken for a form that was read.
    state.isLoading = true;
    return state;
}

const LabDevice* AddLaboratoryDeviceState::selectedLabDevice() const
{
    // The choice is stored as an identifier and looked up in labDevices on each call. Null means
    // that nothing is chosen or that the list lacks the type, which makes save() refuse. The
    // pointer leads into this state's own list and must not be kept beyond it.
    if (!selectedLabDeviceType) {
        return nullptr;
    }
    for (const LabDevice& device : labDevices) {
        if (device.deviceTypeIdentifier == *selectedLabDeviceType) {
            return &device;
        }
    }
    return nullptr;
}

bool AddLaboratoryDeviceState::hasDataChanged(const AddLaboratoryDeviceState& other) const
{
    // Covers the form fields only; the type list, the stored device and the flags are left out, so
    // loading is no edit. An unset optional differs from an empty text: an IP address typed and
    // then cleared still counts as a change.
    return selectedLabDeviceType != other.selectedLabDeviceType || name != other.name || comPort != other.comPort ||
           ipAddress != other.ipAddress || devicePort != other.devicePort || serverPort != other.serverPort ||
           serverNetworkType != other.serverNetworkType || http != other.http || username != other.username ||
           password != other.password || id != other.id || resultsDirectory != other.resultsDirectory ||
           serverDirectory != other.serverDirectory;
}

bool AddLaboratoryDeviceState::operator==(const AddLaboratoryDeviceState& other) const
{
    // The form fields are compared through hasDataChanged(), so a new field has to be added there
    // to count in both comparisons.
    return KivoCubitBaseState::operator==(other) && labDevices == other.labDevices &&
           editLabDevice == other.editLabDevice && isDeleted == other.isDeleted && !hasDataChanged(other);
}

// Reads nothing yet; initialize() does that. Without a labDeviceId the form is for a new device.
AddLaboratoryDeviceCubit::AddLaboratoryDeviceCubit(std::shared_ptr<LabDeviceRepository> repository,
                                                   BoxSerialNumber boxSerialNumber,
                                                   std::optional<LabDeviceId> labDeviceId, QObject* parent)
    : KivoCubitBase<AddLaboratoryDeviceState>(AddLaboratoryDeviceState::initial(), parent)
    , m_repository(std::move(repository))
    , m_boxSerialNumber(std::move(boxSerialNumber))
    , m_labDeviceId(std::move(labDeviceId))
    , m_initial(AddLaboratoryDeviceState::initial())
{
}

QCoro::Task<> AddLaboratoryDeviceCubit::initialize()
{
    return loadInSteps([this](const LoadRun& run) { return readDevice(run); });
}

QCoro::Task<> AddLaboratoryDeviceCubit::readDevice(LoadRun run)
{
    if (isClosed()) {
        co_return;
    }
    // A missing repository becomes a failure in the state, and loading ends so that the form does
    // not wait forever.
    if (!m_repository) {
        change([](AddLaboratoryDeviceState& s) {
            s.isLoading = false;
            s.failure = fixedFailure(QStringLiteral("no lab device repository"));
        });
        co_return;
    }
    std::optional<LabDevice> device;
    if (m_labDeviceId) {
        const LabDeviceId id = *m_labDeviceId;
        Result<LabDevice> read = co_await run.read([&] { return m_repository->read(id); });
        // A failed read of the device does not end the method: the types are still read, but
        // `device` stays empty, and save() later refuses because editLabDevice is missing.
        if (read.isFailure()) {
            const FailurePtr failure = read.failure();
            change([failure](AddLaboratoryDeviceState& s) {
                s.isLoading = false;
                s.failure = failure;
            });
        } else {
            device = read.data();
        }
    }
    const BoxSerialNumber serialNumber = m_boxSerialNumber;
    Result<QList<LabDevice>> supported =
        co_await run.read([&] { return m_repository->readSupportedLabDeviceList(serialNumber); });
    // Without the type list the form fields and m_initial keep their previous values.
    if (supported.isFailure()) {
        const FailurePtr failure = supported.failure();
        change([failure](AddLaboratoryDeviceState& s) {
            s.isLoading = false;
            s.failure = failure;
        });
        co_return;
    }
    QList<LabDevice> types = supported.data();
    // By code unit, so upper case sorts before lower case.
    std::stable_sort(types.begin(), types.end(), [](const LabDevice& a, const LabDevice& b) {
        return a.deviceTypeIdentifier < b.deviceTypeIdentifier;
    });

    // Starts from the current state, so what is not assigned below carries over, including a
    // failure set by the device read above.
    AddLaboratoryDeviceState next = state();
    next.labDevices = types;
    next.isLoading = false;
    next.editLabDevice = device;
    // For a new device the name is an empty text, not unset like the other fields, so typing a
    // name and clearing it again is no change.
    next.name = device ? device->displayName : QString();
    if (device) {
        next.selectedLabDeviceType = device->deviceTypeIdentifier;
        next.comPort = device->comPort;
        next.ipAddress = device->deviceIp;
        next.devicePort = device->devicePort;
        next.serverPort = device->serverPort;
        // The state holds the kind of network instead of the stored address; deviceToSave() turns
        // it back into an address.
        next.serverNetworkType = serverNetworkTypeForIp(device->serverIp);
        // Stored as text but edited as a number. Text that is no valid id leaves the field unset,
        // which is saved as 0.
        next.id = parseDirectoryDeviceId(device->directoryDeviceId.value());
        next.resultsDirectory = device->resultFolder;
        next.serverDirectory = device->orderFolder;
        next.http = device->url;
        next.username = device->username;
        next.password = device->password;
    } else {
        // The resets matter when initialize() runs again: `next` is a copy of the current state
        // and would otherwise keep earlier entries.
        next.selectedLabDeviceType.reset();
        next.comPort.reset();
        next.ipAddress.reset();
        next.devicePort.reset();
        next.serverPort.reset();
        next.serverNetworkType.reset();
        next.id.reset();
        next.resultsDirectory.reset();
        next.serverDirectory.reset();
        next.http.reset();
        next.username.reset();
        next.password.reset();
    }
    // Copied before the emission, because the next line moves `next` away, and so that a listener
    // already finds the new baseline.
    m_initial = next;
    emitState(std::move(next));
}

void AddLaboratoryDeviceCubit::setSelectedLabDevice(const QString& deviceTypeIdentifier)
{
    const AddLaboratoryDeviceState& current = state();
    std::optional<ServerNetworkType> network;
    for (const LabDevice& device : current.labDevices) {
        if (device.deviceTypeIdentifier == deviceTypeIdentifier) {
            // Both IP classes start with the box LAN as their network; other classes, and an
            // identifier missing from the list, start with none.
            if (device.deviceClass == DeviceClass::ipWithoutClient || device.deviceClass == DeviceClass::ip) {
                network = ServerNetworkType::tavrinBoxLan;
            }
            break;
        }
    }
    // A fresh state instead of a copy, so that ports, addresses, folders and credentials entered
    // for the previous type are dropped. The name stays, as it does not depend on the type.
    AddLaboratoryDeviceState next;
    next.labDevices = current.labDevices;
    next.editLabDevice = current.editLabDevice;
    next.name = current.name;
    next.isLoading = current.isLoading;
    next.selectedLabDeviceType = deviceTypeIdentifier;
    next.serverNetworkType = network;
    emitState(std::move(next));
}

void AddLaboratoryDeviceCubit::setName(const QString& name)
{
    change([&](AddLaboratoryDeviceState& s) { s.name = name; });
}

void AddLaboratoryDeviceCubit::setComPort(std::optional<int> comPort)
{
    // nullopt clears the field, and deviceToSave() then writes 0; the other number setters work
    // the same way.
    change([&](AddLaboratoryDeviceState& s) { s.comPort = comPort; });
}

void AddLaboratoryDeviceCubit::setIpAddress(const QString& ipAddress)
{
    // An empty text is stored as a value, not as unset. Both are saved as an empty text, but
    // hasDataChanged() tells them apart.
    change([&](AddLaboratoryDeviceState& s) { s.ipAddress = ipAddress; });
}

void AddLaboratoryDeviceCubit::setDevicePort(std::optional<int> devicePort)
{
    change([&](AddLaboratoryDeviceState& s) { s.devicePort = devicePort; });
}

void AddLaboratoryDeviceCubit::setServerPort(std::optional<int> serverPort)
{
    change([&](AddLaboratoryDeviceState& s) { s.serverPort = serverPort; });
}

void AddLaboratoryDeviceCubit::setServerNetworkType(std::optional<ServerNetworkType> type)
{
    change([&](AddLaboratoryDeviceState& s) { s.serverNetworkType = type; });
}

void AddLaboratoryDeviceCubit::setHttp(const QString& http)
{
    change([&](AddLaboratoryDeviceState& s) { s.http = http; });
}

void AddLaboratoryDeviceCubit::setUsername(const QString& username)
{
    change([&](AddLaboratoryDeviceState& s) { s.username = username; });
}

void AddLaboratoryDeviceCubit::setPassword(const QString& password)
{
    change([&](AddLaboratoryDeviceState& s) { s.password = password; });
}

void AddLaboratoryDeviceCubit::setId(std::optional<quint32> id)
{
    change([&](AddLaboratoryDeviceState& s) { s.id = id; });
}

void AddLaboratoryDeviceCubit::setResultsDirectory(const QString& directory)
{
    change([&](AddLaboratoryDeviceState& s) { s.resultsDirectory = directory; });
}

void AddLaboratoryDeviceCubit::setServerDirectory(const QString& directory)
{
    change([&](AddLaboratoryDeviceState& s) { s.serverDirectory = directory; });
}

LabDevice AddLaboratoryDeviceCubit::deviceToSave() const
{
    const AddLaboratoryDeviceState& s = state();
    // Points into the current state, so it may be used only until the next emission; here nothing
    // is emitted before the device is built.
    const LabDevice* type = s.selectedLabDevice();
    LabDeviceSettings settings;
    // Empty for a new device; for an existing one it is the id the cubit was made with.
    settings.id = m_labDeviceId;
    // Unset fields are written as 0 or as an empty text, so the saved device does not show whether
    // a field was left out.
    settings.comPort = s.comPort.value_or(0);
    settings.deviceIp = s.ipAddress.value_or(QString());
    settings.devicePort = s.devicePort.value_or(0);
    settings.serverIp = s.serverNetworkType ? serverNetworkTypeIp(*s.serverNetworkType) : QString();
    settings.serverPort = s.serverPort.value_or(0);
    settings.directoryDeviceId = s.id.value_or(0);
    settings.orderFolder = s.serverDirectory.value_or(QString());
    settings.resultFolder = s.resultsDirectory.value_or(QString());
    settings.url = s.http.value_or(QString());
    settings.username = s.username.value_or(QString());
    settings.password = s.password.value_or(QString());
    // Class, identifier and version come from the supported type, not from the stored device, so
    // an update takes over the version in the list. The fallbacks for a missing type are not
    // reached from save(), which checks the type first.
    return LabDevice::create(m_boxSerialNumber, type ? type->deviceClass : DeviceClass::com,
                             type ? type->deviceTypeIdentifier : QString(), s.name.value_or(QString()),
                             type ? type->version : QString(), std::move(settings));
}

// No load(): a save beside the holder's read, which load() would make drop that read's answer;
// its calls are awaited through guard().
QCoro::Task<> AddLaboratoryDeviceCubit::save(bool isNew, bool reset)
{
    if (isClosed()) {
        co_return;
    }
    // A device named by the route but never read cannot be saved: a create would reuse its id
    // and an update would overwrite it with an empty form.
    if (m_labDeviceId && !state().editLabDevice) {
        change([](AddLaboratoryDeviceState& s) {
            s.isLoading = false;
            s.failure = fixedFailure(QStringLiteral("the lab device could not be read"));
        });
        co_return;
    }
    // Checked before deviceToSave(), whose fallbacks would otherwise send a device without a type.
    // A missing repository is reported with the same text.
    if (!state().selectedLabDevice() || !m_repository) {
        change([](AddLaboratoryDeviceState& s) {
            s.isLoading = false;
            s.failure = fixedFailure(QStringLiteral("the device type is not supported by the box"));
        });
        co_return;
    }
    change([](AddLaboratoryDeviceState& s) { s.isLoading = true; });
    // Built once before the wait, so edits made while the call runs are not part of what is sent.
    LabDevice device = deviceToSave();
    try {
        // Only a starting value for the variable; either branch below replaces it.
        Result<LabDeviceId> saved = Result<LabDeviceId>::failure(fixedFailure(QStringLiteral("not saved")));
        if (isNew) {
            saved = co_await guard([&] { return m_repository->create(std::move(device)); });
        } else {
            saved = co_await guard([&] { return m_repository->update(std::move(device)); });
        }
        // A failure ends only the loading state; the entries stay in the form for another attempt.
        if (saved.isFailure()) {
            const FailurePtr failure = saved.failure();
            change([failure](AddLaboratoryDeviceState& s) {
                s.isLoading = false;
                s.failure = failure;
            });
            co_return;
        }
        if (reset) {
            // Empties the form for the next device. The initial state has no device types, so they
            // have to be read again before anything else can be chosen and saved.
            emitState(AddLaboratoryDeviceState::initial());
            m_initial = AddLaboratoryDeviceState::initial();
            co_await initialize();
            co_return;
        }
        change([](AddLaboratoryDeviceState& s) {
            s.isLoading = false;
            s.isCompleted = true;
        });
    } catch (const OperationCancelled&) {
    }
}

// No load(): the caller awaits its answer, which load() does not give; its calls are
// awaited through guard().
QCoro::Task<bool> AddLaboratoryDeviceCubit::deleteLabDevice(LabDeviceId id)
{
    // False covers a closed cubit, a missing repository, a failure and a cancelled wait; only a
    // failure also appears in the state.
    if (isClosed() || !m_repository) {
        co_return false;
    }
    change([](AddLaboratoryDeviceState& s) { s.isLoading = true; });
    try {
        const QString value = id.value();
        Result<bool> deleted = co_await guard([&] { return m_repository->deleteLabDevice(value); });
        if (deleted.isFailure()) {
            const FailurePtr failure = deleted.failure();
            change([failure](AddLaboratoryDeviceState& s) {
                s.isLoading = false;
                s.failure = failure;
            });
            co_return false;
        }
        // Nothing more is emitted on success; the caller acts on the returned value.
        co_return true;
    } catch (const OperationCancelled&) {
        co_return false;
    }
}

void AddLaboratoryDeviceCubit::refresh(const ChangeEvent& event)
{
    // Other kinds of change are ignored, so an update from elsewhere does not overwrite entries in
    // progress.
    if (event.changeType() == ChangeType::deleted) {
        change([](AddLaboratoryDeviceState& s) { s.isDeleted = true; });
    }
}

// No load(), as for the action above: it shows only its failure and must not drop a read's answer.
QCoro::Task<> AddLaboratoryDeviceCubit::confirmStillStored()
{
    // A new device has no id to look up, and once isDeleted is set there is nothing left to find
    // out.
    if (isClosed() || !m_repository || !m_labDeviceId || state().isDeleted) {
        co_return;
    }
    try {
        // Only the outcome counts: a device that was read is not copied into the form, so unsaved
        // entries stay.
        const Result<LabDevice> read = co_await guard([&] { return m_repository->read(*m_labDeviceId); });
        // Any other failure says nothing about the device: saving will report it if it lasts.
        if (read.isFailure() && dynamic_cast<const GrpcEntityNotFoundFailure*>(read.failure().get())) {
            change([](AddLaboratoryDeviceState& s) { s.isDeleted = true; });
        }
    } catch (const OperationCancelled&) {
    }
}

} // namespace movra
