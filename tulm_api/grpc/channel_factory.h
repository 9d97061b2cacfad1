#pragma once

#include "tulm_api/grpc/grpc_config.h"

#include <grpcpp/channel.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace movra {

// A channel with a connection of its own: channels to one target would otherwise share a
// subchannel through gRPC's global pool, with another's settings. Connects at the first call;
// responses may be up to 64 MiB (documents, images); every other channel setting is gRPC's default. A unary response that does not parse fails the
// call (INTERNAL) instead of arriving as a success.
// A configuration without TLS gets a plain-text channel only to a loopback host; to any other
// host the channel uses TLS all the same, so no call goes out in clear text.
std::shared_ptr<grpc::Channel> createTulmChannel(const GrpcConfig& config);

// The one channel of the process to the endpoint of `config`, shared by every data source: the
// start-up reads one after another, and each connection of its own would cost its TCP and TLS
// round trips again. Calls multiplex on its HTTP/2 connection; their metadata stays per call.
// Made when first asked for and kept as long as anyone holds it.
std::shared_ptr<grpc::Channel> sharedTulmChannel(const GrpcConfig& config);

// The shared channel, asked to connect now, so that the connection is up when the first call
// comes. gRPC carries a connection's TCP and TLS handshake on only while some thread polls for it,
// and before the first call nothing does: the connection would wait where it was left until that
// call. A thread of its own therefore waits on the channel's state until it is up (or has failed,
// or ten seconds have passed). Hold it until the data sources have the channel; releasing it ends
// that wait within a twentieth of a second and leaves the channel as it is.
class EarlyTulmConnection
{
public:
    explicit EarlyTulmConnection(const GrpcConfig& config);
    ~EarlyTulmConnection();
    EarlyTulmConnection(const EarlyTulmConnection&) = delete;
    EarlyTulmConnection& operator=(const EarlyTulmConnection&) = delete;

    const std::shared_ptr<grpc::Channel>& channel() const { return m_channel; }

private:
    std::shared_ptr<grpc::Channel> m_channel;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

// The system's trusted certificate authorities as PEM (empty when none can be read); a channel
// with TLS trusts these and no others unless a test build names its own authority.
std::string systemTrustRoots();

} // namespace movra
