/*
 * Collects the latest state of the two create steps into one CreateBoxState, builds a BoxConfig
 * from it and sends that through the repository. Handlers copy the current state, change their own
 * part and emit the whole copy, so untouched fields carry over. createBox reads these copies
 * rather than the step holders, so both steps must have reported first; otherwise it ends with a
 * failure in the state.
 */
#include "core/components/features/box_dialogs/create_box_cubit.h"

#include "tulm_api/failures/unknown_failure.h"

namespace movra {

namespace {

FailurePtr missingStepFailure()
{
    return makeFailure<UnknownFailure>(std::make_shared<const ExceptionError>(
        QStringLiteral("BoxConfigState or NetworkLanguageSettingsState is null")));
}

} // namespace

std::vector<const MovraSectionState*> CreateBoxState::steps() const
{
    // The configuration step comes first, then the network step, with null for one that has not
    // reported. The pointers refer into this state object, so they must not outlive it.
    return {boxConfigurationState ? &*boxConfigurationState : nullptr,
            networkLanguageSettingsState ? &*networkLanguageSettingsState : nullptr};
}

CreateBoxCubit::CreateBoxCubit(std::shared_ptr<BoxRepository> boxes, TenantId tenantId, QObject* parent)
    : KivoCubitBase<CreateBoxState>(CreateBoxState{}, parent)
    , m_boxes(std::move(boxes))
    , m_tenantId(std::move(tenantId))
{
}

void CreateBoxCubit::onBoxConfigStateChanged(const BoxConfigurationState& section)
{
    CreateBoxState next = state();
    next.boxConfigurationState = section;
    emitState(std::move(next));
}

void CreateBoxCubit::onNetworkStateChanged(const NetworkLanguageSettingsState& section)
{
    CreateBoxState next = state();
    next.networkLanguageSettingsState = section;
    emitState(std::move(next));
}

bool CreateBoxCubit::hasDataChanged() const
{
    const CreateBoxState& current = state();
    if (current.boxConfigurationState && current.boxConfigurationState->hasDataChanged) {
        return true;
    }
    return current.networkLanguageSettingsState && current.networkLanguageSettingsState->hasDataChanged;
}

std::optional<BoxConfig> CreateBoxCubit::boxConfig() const
{
    const CreateBoxState& current = state();
    if (!current.boxConfigurationState || !current.networkLanguageSettingsState) {
        return std::nullopt;
    }
    const BoxConfigurationState& configuration = *current.boxConfigurationState;
    const NetworkLanguageSettingsState& network = *current.networkLanguageSettingsState;
    // The step's form requires all three; without them nothing valid can be sent.
    if (!network.boxLanguage || !network.country || !network.boxTimezoneReference) {
        return std::nullopt;
    }
    BoxConfig config;
    config.serialNumber = BoxSerialNumber(configuration.serialNumber.value());
    config.name = configuration.name;
    config.ipAddress = network.ipAddress;
    config.subnetMask = network.subnetMask;
    config.gateway = network.gateway;
    config.dns = network.dns;
    config.boxLanguage = *network.boxLanguage;
    // The step holds the chosen country as an object, but the configuration carries just its
    // reference.
    config.country = network.country->reference;
    config.tenantId = m_tenantId;
    config.timezone = *network.boxTimezoneReference;
    return config;
}

// No load(): a save beside the holder's read, which load() would make drop that read's answer;
// its calls are awaited through guard().
QCoro::Task<> CreateBoxCubit::createBox()
{
    // Emitted before the checks so that listeners see the call as running; the early exit below
    // therefore has to clear isLoading again.
    CreateBoxState loading = state();
    loading.isLoading = true;
    emitState(std::move(loading));
    const std::optional<BoxConfig> config = boxConfig();
    if (!config || !m_boxes) {
        CreateBoxState failed = state();
        failed.isLoading = false;
        failed.isComplete = false;
        failed.failure = missingStepFailure();
        emitState(std::move(failed));
        co_return;
    }
    // boxes and config are locals of the coroutine and outlast the await, which the by-reference
    // capture in the lambda relies on. The copied pointer also keeps the repository alive during
    // the call.
    const auto boxes = m_boxes;
    try {
        QCoro::Task<Result<BoxSerialNumber>> call = guard([&] { return boxes->createBoxConfig(*config); });
        const Result<BoxSerialNumber> created = co_await std::move(call);
        // Read again after the await: a step may have reported meanwhile, and an older copy would
        // overwrite that.
        CreateBoxState done = state();
        done.isLoading = false;
        done.isComplete = created.isSuccess();
        done.failure = created.failure();
        emitState(std::move(done));
    } catch (const OperationCancelled&) {
    }
}

QCoro::Task<> CreateBoxCubit::resetFailure()
{
    CreateBoxState next = state();
    // isComplete is cleared along with the failure, so a later success is again a change from
    // false to true.
    next.failure = nullptr;
    next.isComplete = false;
    emitState(std::move(next));
    co_return;
}

} // namespace movra
