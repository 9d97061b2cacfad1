/*
 * Keeps the state of the box configuration step and decides whether the stepper may go on. Each
 * edit copies the current state, changes one value and emits the copy, with isComplete taken back
 * and hasDataChanged measured against the starting state. validate() runs its checks in order and
 * stops at the first that fails. Failures of the backend checks go into the state, while the
 * returned bool says only whether to go on.
 */
#include "core/components/features/box_dialogs/box_configuration_cubit.h"

#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/failures/unknown_failure.h"

namespace movra {

SerialNumberInvalidFailure::SerialNumberInvalidFailure()
    : Failure(kCode, QStringLiteral("Tavrinbox failure: serial number invalid"), nullptr, std::nullopt,
              QStringLiteral("error_tavrin_box_dialog_configuration_serialnumber_error"))
{
}

BoxOfflineFailure::BoxOfflineFailure()
    : Failure(kCode, QStringLiteral("Box is offline"), nullptr, std::nullopt,
              QStringLiteral("error_tavrin_box_dialog_configuration_box_offline_error"))
{
}

// An existing box starts complete, with its name and serial number filled in. A new box keeps the
// defaults apart from the form key.
BoxConfigurationState BoxConfigurationCubit::initialStateFor(FormKey formKey, const std::optional<Box>& editBox)
{
    BoxConfigurationState state;
    state.formKey = std::move(formKey);
    if (editBox) {
        state.isComplete = true;
        state.name = editBox->config.name;
        state.serialNumber = editBox->config.serialNumber;
    }
    return state;
}

// The starting state is built twice from the same arguments, once as the live state and once as
// m_initial, which later edits are compared with. The form key and the box are therefore not moved
// from in the first call.
BoxConfigurationCubit::BoxConfigurationCubit(std::shared_ptr<BoxRepository> boxes, FormKey formKey,
                                             std::optional<Box> editBox, QObject* parent)
    : MovraSectionCubit<BoxConfigurationState>(initialStateFor(formKey, editBox), parent)
    , m_boxes(std::move(boxes))
    , m_initial(initialStateFor(formKey, editBox))
{
}

bool BoxConfigurationCubit::hasDataChangedFor(const QString& name, const BoxSerialNumber& serialNumber) const
{
    // Compared with the start, not with the previous text: changing "Lab 1" to "Lab 12" gives
    // true, and changing it back gives false again.
    return name != m_initial.name || !(serialNumber == m_initial.serialNumber);
}

void BoxConfigurationCubit::updateName(const QString& name)
{
    BoxConfigurationState next = state();
    next.name = name;
    // An edit takes back the result of an earlier validate(), which was given for the old values.
    next.isComplete = false;
    next.hasDataChanged = hasDataChangedFor(name, next.serialNumber);
    emitState(std::move(next));
}

void BoxConfigurationCubit::updateSerialNumber(const BoxSerialNumber& serialNumber)
{
    BoxConfigurationState next = state();
    next.serialNumber = serialNumber;
    next.isComplete = false;
    next.hasDataChanged = hasDataChangedFor(next.name, serialNumber);
    emitState(std::move(next));
}

void BoxConfigurationCubit::emitIsComplete(bool isComplete)
{
    BoxConfigurationState next = state();
    next.isComplete = isComplete;
    emitState(std::move(next));
}

void BoxConfigurationCubit::emitFailure(FailurePtr failure)
{
    BoxConfigurationState next = state();
    next.failure = std::move(failure);
    // Ends the loading begun in validate() in the same emit that brings the failure, so the two
    // are not seen together.
    next.isLoading = false;
    next.isComplete = false;
    emitState(std::move(next));
}

// No load(): the stepper awaits the answer (may it go on), which load() does not give, and the two
// checks end with the first that fails; they are awaited through guard() here.
QCoro::Task<bool> BoxConfigurationCubit::validate()
{
    // An invalid form ends the step before any request is sent. No failure is emitted for it.
    if (!isFormValid()) {
        BoxConfigurationState next = state();
        next.isComplete = false;
        next.isLoading = false;
        emitState(std::move(next));
        co_return false;
    }
    // A missing repository is reported like any other failure instead of being dereferenced below.
    if (!m_boxes) {
        emitFailure(
            makeFailure<UnknownFailure>(std::make_shared<const ExceptionError>(QStringLiteral("no box repository"))));
        co_return false;
    }
    BoxConfigurationState checking = state();
    checking.isComplete = false;
    checking.isLoading = true;
    emitState(checking);
    // These copies live in the coroutine frame. They keep the repository alive across the awaits
    // and make both checks use the same number, even if the user types in between.
    const auto boxes = m_boxes;
    const BoxSerialNumber serialNumber = state().serialNumber;
    try {
        QCoro::Task<Result<bool>> validCall = guard([&] { return boxes->isSerialNumberValid(serialNumber); });
        const Result<bool> valid = co_await std::move(validCall);
        // A failure means that the question could not be answered; a successful answer of false
        // means that the number was rejected. The user gets a different failure for each.
        if (valid.isFailure()) {
            emitFailure(valid.failure());
            co_return false;
        }
        if (!valid.data()) {
            emitFailure(makeFailure<SerialNumberInvalidFailure>());
            co_return false;
        }
        QCoro::Task<Result<bool>> onlineCall = guard([&] { return boxes->readBoxIsOnlineAsync(serialNumber); });
        const Result<bool> online = co_await std::move(onlineCall);
        // A backend that has never heard from the box reports it as not found: the box is not
        // online, which is what the user is told, not that someone deleted an entry.
        if (online.isFailure() && std::dynamic_pointer_cast<const GrpcEntityNotFoundFailure>(online.failure())) {
            emitFailure(makeFailure<BoxOfflineFailure>());
            co_return false;
        }
        // Tested after the not-found case, so that only the other failures are passed on
        // unchanged.
        if (online.isFailure()) {
            emitFailure(online.failure());
            co_return false;
        }
        if (!online.data()) {
            emitFailure(makeFailure<BoxOfflineFailure>());
            co_return false;
        }
        // Read afresh instead of reusing `checking`, which would overwrite a name typed while the
        // calls were running.
        BoxConfigurationState done = state();
        done.isComplete = true;
        done.isLoading = false;
        emitState(std::move(done));
        co_return true;
    } catch (const OperationCancelled&) {
        // A cancelled call is not shown as a failure: nothing is emitted, and the answer is not to
        // go on.
        co_return false;
    }
}

} // namespace movra
