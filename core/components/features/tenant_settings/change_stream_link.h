#pragma once

#include "core/components/features/tenant_settings/tenant_settings_services.h"

#include <QPointer>

namespace movra {

class ChangeStreamBloc;

// The settings' change-event hook over the application's change stream: every new current event
// is handed on while the context lives. Without a bloc nothing is ever handed on.
decltype(TenantSettingsServices::followChanges) followChangeStream(QPointer<ChangeStreamBloc> bloc);

} // namespace movra
