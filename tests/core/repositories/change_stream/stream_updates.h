/*
 * Builds the update messages that the change-stream tests push or transform.
 */
#pragma once

// The backend's change-stream messages, as the stream answers them.

#include "core/repositories/change_stream/data/change_stream_transformer.h"

#include <QString>

#include <string>

namespace movra::testing {

// Without a clientId the update counts as someone else's, so tests of own changes must pass their
// identifier.
inline UpdateStreamResponse streamUpdate(::StreamType wireType, UpdateType updateType, const std::string& id,
                                         const QString& clientId = QStringLiteral("someone-else"))
{
    UpdateStreamResponse response;
    auto* update = response.mutable_stream_update();
    update->set_id(id);
    update->set_update_type(updateType);
    update->set_stream_type(wireType);
    update->set_client_id(clientId.toStdString());
    update->set_tenant_id("tenant");
    return response;
}

} // namespace movra::testing
