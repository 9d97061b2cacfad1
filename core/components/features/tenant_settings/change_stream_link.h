#pragma once

#include "core/components/features/change_stream/change_stream_state.h"
#include "core/components/features/tenant_settings/tenant_settings_services.h"
#include "core/bloc/state_holder.h"

#include <QPointer>

namespace movra {

class ChangeStreamBloc;

// The settings' change-event hook over the application's change stream: every new current event
// is handed on while the context lives. Without a bloc nothing is ever handed on.
decltype(TenantSettingsServices::followChanges) followChangeStream(QPointer<ChangeStreamBloc> bloc);

// The settings' reconnection hook over a change stream. Without a stream nothing is ever called.
decltype(TenantSettingsServices::followReconnections)
followStreamReconnections(QPointer<StateHolder<ChangeStreamState>> stream);

} // namespace movra
