/*
 * Shows the current user's initials and keeps them up to date: the cubit reads the user, a new
 * state replaces the circle, and a matching change event starts another read.
 */
#include "core/components/user_avatar/movra_user_avatar.h"

#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/components/change_stream/change_stream_follower.h"
#include "core/components/user_avatar/user_avatar_cubit.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/repositories/user/domain/movra_user_repository.h"

#include <QVBoxLayout>

namespace movra {

MovraUserAvatarProvider::MovraUserAvatarProvider(QWidget* parent)
    : QWidget(parent)
    , m_cubit(new UserAvatarCubit(borrowProvided<MovraUserRepository>(parent), this))
{
    setObjectName(QStringLiteral("movraUserAvatar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    buildFrom<UserAvatarState>(*m_cubit, this, [this, layout](const UserAvatarState& state) {
        // Deletion waits for the event loop, so the old circle is hidden at once; otherwise both
        // could show for a moment.
        if (m_avatar) {
            m_avatar->hide();
            m_avatar->deleteLater();
        }
        m_avatar = MovraCircularAvatar::initials(state.firstName, state.lastName);
        m_avatar->setObjectName(QStringLiteral("userAvatarCircle"));
        layout->addWidget(m_avatar);
    });

    // Without a change stream the avatar still works, but only the initial read fills it.
    if (ChangeStreamBloc* changes = findProvided<ChangeStreamBloc>(parent)) {
        const QPointer<UserAvatarCubit> cubit = m_cubit;
        followChangeEvents(changes, this, [cubit](const ChangeEvent& event) {
            if (cubit && UserAvatarCubit::isUpdateOf(event, cubit->state().userId)) {
                cubit->start(cubit->fetchData());
            }
        });
    }
    m_cubit->start(m_cubit->fetchData());
}

MovraUserAvatarProvider::~MovraUserAvatarProvider()
{
    // The cubit is a child and is destroyed only after this body; closing it first keeps a late
    // read from changing anything.
    m_cubit->close();
}

} // namespace movra
