/*
 * Runs the check-out and removal of a medical case and offers the dialogs that confirm them. The
 * cubit sends both operations through run(), which publishes the loading state, awaits the use
 * case and publishes the outcome. The dialogs find the cubit through the calling widget when their
 * button is pressed. They differ in timing: the check-out box waits for the operation, the delete
 * box does not.
 */
#include "core/components/features/medical_case_details/medical_care_actions.h"

#include "core/bloc/provider_scope.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_message_box.h"
#include "kivo_localization/l10n.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QPointer>

namespace movra {

namespace {

// Supplies a failure in the form a real call would return, so run() publishes it the same way and
// needs no special case.
QCoro::Task<Result<MedicalCaseId>> missingUseCase()
{
    co_return Result<MedicalCaseId>::failure(makeFailure<UnknownFailure>(
        UnknownFailure::kCode, QStringLiteral("Unknown failure: no medical case use case")));
}

} // namespace

MedicalCareActionsCubit::MedicalCareActionsCubit(std::shared_ptr<MedicalCaseUseCase> useCase, QObject* parent)
    : KivoCubitBase<MedicalCareActionsState>(MedicalCareActionsState{}, parent)
    , m_useCase(std::move(useCase))
{
}

QCoro::Task<> MedicalCareActionsCubit::checkOut(MedicalCaseId id)
{
    if (isClosed()) {
        co_return;
    }
    if (!m_useCase) {
        co_await run(owned([] { return missingUseCase(); }));
        co_return;
    }
    // The lambda captures by reference, which holds because `id` lives in this coroutine's frame
    // until the awaited run() has ended.
    co_await run(owned([&] { return m_useCase->checkOut(std::move(id)); }));
}

QCoro::Task<> MedicalCareActionsCubit::remove(MedicalCaseId id)
{
    if (isClosed()) {
        co_return;
    }
    if (!m_useCase) {
        co_await run(owned([] { return missingUseCase(); }));
        co_return;
    }
    co_await run(owned([&] { return m_useCase->remove(std::move(id)); }));
}

// No load(): an action that shows only its failure, and as a load it would drop the answer of a
// read under way; its calls are awaited through guard().
QCoro::Task<> MedicalCareActionsCubit::run(OwnedTask<Result<MedicalCaseId>> pending)
{
    MedicalCareActionsState loading = state();
    loading.isLoading = true;
    emitState(loading);
    // Empty until the awaited call returns; the code after the try block is reached only with a
    // value in it.
    std::optional<Result<MedicalCaseId>> result;
    try {
        result.emplace(co_await guard(std::move(pending)));
    } catch (const OperationCancelled&) {
        // A cancelled operation has no outcome to show, so no further state is emitted.
        co_return;
    }
    // Read again after the await, because another action may have emitted a state in the meantime;
    // the copy taken before would overwrite it.
    MedicalCareActionsState next = state();
    next.isLoading = false;
    if (result->isFailure()) {
        // A new state: the listener shows every failure, also one equal to the last.
        next = MedicalCareActionsState{};
        next.failure = result->failure();
    }
    emitState(next);
}

void MedicalCareActions::showMedicalCaseDialogCheckOut(QWidget* context, MedicalCaseId id)
{
    if (!context) {
        return;
    }
    const L10nInternal& texts = L10n::current();
    const QPointer<QWidget> caller(context);
    // The button's action has to exist before the box it closes. Both share this holder, which is
    // filled once showMessageBox has returned the route and is read when the button is pressed.
    auto boxHolder = std::make_shared<QPointer<DialogRoute>>();
    MovraBottomButtonBarAction finish(
        texts.medical_case_checkout_dialog_button_continue(), ActionCallback([caller, id, boxHolder] {
            // The caller may have been destroyed while the box was open. Without it or without a
            // provided cubit nothing is checked out and the box just closes.
            QPointer<MedicalCareActionsCubit> cubit = caller ? findProvided<MedicalCareActionsCubit>(caller) : nullptr;
            if (!cubit) {
                if (*boxHolder) {
                    (*boxHolder)->pop();
                }
                return;
            }
            // The box stays until the check-out has ended.
            [](QPointer<QWidget> caller, QPointer<MedicalCareActionsCubit> cubit, MedicalCaseId id,
               std::shared_ptr<QPointer<DialogRoute>> boxHolder) -> QCoro::Task<> {
                // The pointers and the holder are parameters, not captures, because a coroutine
                // copies its parameters into its frame. Captures would belong to the temporary
                // lambda, which is gone when the code continues after the await.
                QCoro::Task<> pending = cubit->checkOut(std::move(id));
                co_await std::move(pending);
                // Both are tested again, since the caller or the box may have disappeared during
                // the await. run() puts a failure into the state instead of throwing it, so the
                // box closes after a failed check-out too.
                if (caller && *boxHolder) {
                    (*boxHolder)->pop();
                }
            }(caller, cubit, id, boxHolder);
        }));
    *boxHolder = showMessageBox(context, finish, texts.medical_case_checkout_dialog_text(),
                                texts.medical_case_checkout_dialog_title(),
                                popAction(texts.lab_device_delete_dialog_abort_button()));
}

void MedicalCareActions::showMedicalCaseDialogDelete(QWidget* context, MedicalCaseId id)
{
    if (!context) {
        return;
    }
    const L10nInternal& texts = L10n::current();
    // The action runs later, so it holds a guarded pointer and its own copy of the id, not the raw
    // context.
    const QPointer<QWidget> caller(context);
    showMessageBox(context,
                   popAction(texts.medical_case_list_item_action_delete_patient(), {},
                             [caller, id] {
                                 // If the caller or the cubit is gone by the time the button is
                                 // pressed, no removal is started. Otherwise its outcome is seen
                                 // only through the cubit's state, as the returned task is
                                 // dropped.
                                 if (MedicalCareActionsCubit* cubit =
                                         caller ? findProvided<MedicalCareActionsCubit>(caller) : nullptr) {
                                     // Not awaited: the box closes at once.
                                     cubit->remove(id);
                                 }
                             }),
                   texts.medical_case_list_item_delete_patient_dialog_text(),
                   texts.medical_case_list_item_delete_patient_dialog_title(),
                   popAction(texts.lab_device_delete_dialog_abort_button()));
}

} // namespace movra
