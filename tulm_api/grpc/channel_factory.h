#pragma once

#include "tulm_api/grpc/grpc_config.h"

#include <grpcpp/channel.h>

#include <memory>

namespace movra {

// A channel with a connection of its own: channels to one target would otherwise share a
// subchannel (and so one HTTP/2 connection) through gRPC's global pool. Connects at the first call;
// responses may be up to 64 MiB (documents, images); every other channel setting is gRPC's default. A unary response that does not parse fails the
// call (INTERNAL) instead of arriving as a success.
// A configuration without TLS gets a plain-text channel only to a loopback host; to any other
// host the channel uses TLS all the same, so no call goes out in clear text.
std::shared_ptr<grpc::Channel> createTulmChannel(const GrpcConfig& config);

} // namespace movra
