/*
 * Shows the remote-access data of one box in a dialog and drops it when the dialog goes. show()
 * makes a cubit and a view, hands the cubit to the view as its child and starts one read. The
 * answer becomes a state of the cubit, and the view swaps its message box for one that fits that
 * state. Closing runs the other way: the view unsubscribes, then closes the cubit, which empties
 * its state before it stops.
 */
#include "core/components/features/device_management/remote_box_access.h"

#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_message_box.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

#include <ostream>

namespace movra {

// Prints null for an absent failure or absent data, so a state can be written out at any stage.
// The name and signature are those GoogleTest looks for when it prints a value.
void PrintTo(const RemoteBoxAccessState& state, std::ostream* out)
{
    *out << "RemoteBoxAccessState(isLoading: " << state.isLoading
         << ", failure: " << (state.failure ? state.failure->toString().toStdString() : std::string("null"))
         << ", remoteBoxAccessInfo: "
         << (state.remoteBoxAccessInfo ? state.remoteBoxAccessInfo->toString().toStdString() : std::string("null"))
         << ")";
}

RemoteBoxAccessCubit::RemoteBoxAccessCubit(BoxSerialNumber serialNumber, std::shared_ptr<BoxRepository> boxes,
                                           QObject* parent)
    : SafeEmit<Cubit<RemoteBoxAccessState>>(RemoteBoxAccessState{}, parent)
    , m_serialNumber(std::move(serialNumber))
    , m_boxes(std::move(boxes))
{
}

RemoteBoxAccessCubit::~RemoteBoxAccessCubit()
{
    // Inside a destructor the call resolves to this class's close(), so the data is cleared while
    // the members still exist.
    close();
}

QCoro::Task<> RemoteBoxAccessCubit::fetch()
{
    // Both copies live in the coroutine frame. The reading lambda captures by reference, so it
    // depends on the frame and not on the members of a cubit that may be gone before the answer
    // comes.
    const auto boxes = m_boxes;
    const BoxSerialNumber serialNumber = m_serialNumber;
    RemoteBoxAccessState loading = state();
    loading.isLoading = true;
    // The dialog may close first: the access data is then not kept anywhere.
    co_await load(
        std::move(loading), [&] { return boxes->readRemoteAccessBoxInformation(serialNumber); },
        [](const Result<RemoteBoxAccessInfo>& info) {
            if (info.isFailure()) {
                return RemoteBoxAccessState{false, info.failure(), std::nullopt};
            }
            return RemoteBoxAccessState{false, nullptr, info.data()};
        });
}

void RemoteBoxAccessCubit::close()
{
    // Both the view's destructor and the cubit's own get here, so a second call has to do nothing.
    if (isClosed()) {
        return;
    }
    // Built field by field: the access data is never copied into the cleared state.
    RemoteBoxAccessState cleared;
    cleared.isLoading = state().isLoading;
    cleared.failure = state().failure;
    // The cleared state must go out before the base class closes, as this is what replaces the
    // state that holds the password.
    emitState(std::move(cleared));
    SafeEmit<Cubit<RemoteBoxAccessState>>::close();
}

QString remoteBoxAccessText(const RemoteBoxAccessState& state)
{
    const L10nInternal& l10n = L10n::current();
    if (state.isLoading) {
        return l10n.common_loading_label();
    }
    // A state that is not loading but has no data, such as the cleared one, gives the text with
    // the fields of a default record.
    const RemoteBoxAccessInfo info = state.remoteBoxAccessInfo.value_or(RemoteBoxAccessInfo{});
    return l10n.remote_box_access_box_info_dialog_body(info.password, info.user);
}

RemoteBoxAccessView::RemoteBoxAccessView(RemoteBoxAccessCubit* cubit, QWidget* parent) : QWidget(parent), m_cubit(cubit)
{
    setObjectName(QStringLiteral("remoteBoxAccessView"));
    // rebuild() puts its box into layout(), so the layout has to exist before the subscription is
    // made.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscription =
        buildFrom<RemoteBoxAccessState>(*cubit, this, [this](const RemoteBoxAccessState& state) { rebuild(state); });
}

RemoteBoxAccessView::~RemoteBoxAccessView()
{
    // Not told of the cleared state: the view is going.
    m_cubit->unsubscribe(m_subscription);
    m_cubit->close();
}

void RemoteBoxAccessView::rebuild(const RemoteBoxAccessState& state)
{
    const L10nInternal& l10n = L10n::current();
    if (m_box) {
        // deleteLater() leaves the old box alive until control returns to the event loop; hiding
        // it takes it out of sight and out of the layout at once.
        m_box->hide();
        m_box->deleteLater();
        m_box = nullptr;
    }
    if (state.failure) {
        m_box = new MovraMessageBox(l10n.common_error(), errorBoxContent(*state.failure).description,
                                    MessageBoxStyle::error, popAction(l10n.recovery_mode_script_page_close_button()),
                                    std::nullopt, std::nullopt, this);
    } else {
        // Both close the dialog; neither can be pressed while the read runs.
        const auto close = [] { MovraMessageBox::popCurrent(); };
        ActionCallback onPressed = state.isLoading ? ActionCallback() : ActionCallback(close);
        m_box = new MovraMessageBox(
            l10n.remote_box_access_box_info_dialog_title(), remoteBoxAccessText(state), MessageBoxStyle::standard,
            MovraBottomButtonBarAction(l10n.recovery_mode_script_page_close_button(), onPressed),
            MovraBottomButtonBarAction(l10n.lab_device_delete_dialog_abort_button(), onPressed), std::nullopt, this);
    }
    m_box->setObjectName(QStringLiteral("remoteBoxAccessMessageBox"));
    layout()->addWidget(m_box);
    // Replacing the box loses the focus the old one may have had, so a box swapped in while the
    // dialog is on screen takes it again.
    if (isVisible()) {
        m_box->setFocus();
    }
}

DialogRoute* RemoteBoxAccessDialog::show(QWidget* context, BoxSerialNumber serialNumber,
                                         std::shared_ptr<BoxRepository> boxes)
{
    if (!context) {
        return nullptr;
    }
    if (!boxes) {
        // The root provides the repositories for the whole run.
        boxes = borrowProvided<BoxRepository>(context);
    }
    if (!boxes) {
        return nullptr;
    }
    // The builder keeps its own copies of the serial number and the repository pointer, so it does
    // not rely on the arguments of show().
    return showMovraDialog(context, [serialNumber, boxes](QWidget* parent) -> QWidget* {
        auto* cubit = new RemoteBoxAccessCubit(serialNumber, boxes);
        auto* view = new RemoteBoxAccessView(cubit, parent);
        // The view owns the cubit: it closes (and forgets the password) with the dialog.
        cubit->setParent(view);
        ProviderScope::of(view)->provide(cubit);
        // QCoro tasks start at once, so the read runs although the returned task is not awaited.
        // It comes last, when the view is subscribed and the cubit is provided.
        cubit->fetch();
        return view;
    });
}

} // namespace movra
