#pragma once

#include <QWidget>

#include "core/bloc/safe_emit.h"
#include "core/bloc/state_holder.h"
#include "core/repositories/box/domain/box_repository.h"

#include <qcoro/qcorotask.h>

#include <iosfwd>
#include <memory>
#include <optional>

namespace movra {

class DialogRoute;
class MovraMessageBox;

// The remote-access data of a box while its dialog is open. The password is a secret: it is
// held only here, never part of a text form, and dropped when the dialog closes.
struct RemoteBoxAccessState
{
    bool isLoading = true;
    FailurePtr failure;
    std::optional<RemoteBoxAccessInfo> remoteBoxAccessInfo;

    bool operator==(const RemoteBoxAccessState& other) const
    {
        return isLoading == other.isLoading && sameFailure(failure, other.failure) &&
               remoteBoxAccessInfo == other.remoteBoxAccessInfo;
    }
};

void PrintTo(const RemoteBoxAccessState& state, std::ostream* out);

class RemoteBoxAccessCubit : public SafeEmit<Cubit<RemoteBoxAccessState>>
{
public:
    RemoteBoxAccessCubit(BoxSerialNumber serialNumber, std::shared_ptr<BoxRepository> boxes, QObject* parent = nullptr);
    ~RemoteBoxAccessCubit() override;

    // One read of the access data; an answer after close() is dropped.
    QCoro::Task<> fetch();
    // Forgets the access data, then closes.
    void close() override;

private:
    BoxSerialNumber m_serialNumber;
    std::shared_ptr<BoxRepository> m_boxes;
};

// The text of the dialog: "Please wait" while loading, else the instruction with the ID and
// the password.
QString remoteBoxAccessText(const RemoteBoxAccessState& state);

// The message box of the remote-access dialog, rebuilt from the state of its cubit.
class RemoteBoxAccessView : public QWidget
{
    Q_OBJECT
public:
    explicit RemoteBoxAccessView(RemoteBoxAccessCubit* cubit, QWidget* parent = nullptr);
    // Closes the cubit (which forgets the access data) before anything of the view is gone.
    ~RemoteBoxAccessView() override;

    MovraMessageBox* messageBox() const { return m_box; }

private:
    void rebuild(const RemoteBoxAccessState& state);

    RemoteBoxAccessCubit* m_cubit;
    SubscriptionId m_subscription = 0;
    MovraMessageBox* m_box = nullptr;
};

// Opens the remote-access dialog of a box over `context`. The dialog owns its cubit, starts the
// read at once and closes the cubit when it closes. Returns the dialog's route (null without a
// context or without a provided BoxRepository, when `boxes` is not given).
class RemoteBoxAccessDialog
{
public:
    static DialogRoute* show(QWidget* context, BoxSerialNumber serialNumber,
                             std::shared_ptr<BoxRepository> boxes = nullptr);
};

} // namespace movra
