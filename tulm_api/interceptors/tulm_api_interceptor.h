#pragma once

#include "tulm_api/interceptors/call_metadata.h"

#include "tulm_api/failures/failure.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace movra {

// Adds call metadata. The list of a data source acts in order: first every `onCallCreated` when
// the call is made, then every `provide` before the request is sent, so later ones replace the
// entries of earlier ones (and of the caller).
class TulmApiInterceptor
{
public:
    virtual ~TulmApiInterceptor() = default;

    // Synchronous, when the call is created.
    virtual void onCallCreated(CallMetadata& metadata) const { Q_UNUSED(metadata); }
    // May wait (a token refresh). A failure ends the call with it; nothing is sent.
    virtual QCoro::Task<FailurePtr> provide(CallMetadata& metadata) const;
};

using TulmApiInterceptors = std::vector<std::shared_ptr<const TulmApiInterceptor>>;

} // namespace movra
