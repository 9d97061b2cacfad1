/*
 * Turns the application's change stream into the two callback hooks that the tenant settings take.
 * Each hook holds its stream through a QPointer and looks at it when the hook is called, not when
 * it is made.
 */
#include "core/components/features/tenant_settings/change_stream_link.h"

#include "core/components/features/change_stream/change_stream_bloc.h"
#include "core/components/features/change_stream/reconnection_follower.h"

namespace movra {

decltype(TenantSettingsServices::followChanges) followChangeStream(QPointer<ChangeStreamBloc> bloc)
{
    return [bloc](QObject* context, std::function<void(const ChangeEvent&)> onEvent) {
        if (!bloc || !onEvent) {
            return;
        }
        bloc->subscribe(context, [onEvent](const ChangeStreamState& previous, const ChangeStreamState& current) {
            if (!current.changeEvent) {
                return;
            }
            // A state may change while it still carries the event already handed on. If the states
            // carry A, A, B, the listener gets A and B once each.
            if (previous.changeEvent && *previous.changeEvent == *current.changeEvent) {
                return;
            }
            onEvent(*current.changeEvent);
        });
    };
}

decltype(TenantSettingsServices::followReconnections)
followStreamReconnections(QPointer<StateHolder<ChangeStreamState>> stream)
{
    return [stream](QObject* context, std::function<void()> onReconnected) {
        if (onReconnected) {
            followReconnections(stream.data(), context, std::move(onReconnected));
        }
    };
}

} // namespace movra
