#include "tulm_api/grpc/channel_factory.h"

#include "core/common/logging/log.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <grpc/grpc.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>
#include <grpcpp/support/client_interceptor.h>
#include <grpcpp/support/interceptor.h>

#include <pthread.h>

#include <chrono>
#include <map>
#include <mutex>
#include <tuple>

namespace movra {

namespace {

constexpr int kMaxResponseBytes = 64 * 1024 * 1024;
constexpr int kConnectAttemptTimeoutMs = 10000;

std::shared_ptr<grpc::ChannelCredentials> credentialsFor(const GrpcConfig& config)
{
    if (!config.grpcTransportSecure && config.isLoopbackHost())
        return grpc::InsecureChannelCredentials();
    if (!config.grpcTransportSecure) {
        // Fail closed: the bearer token never goes out in clear text to another machine.
        logError(config.transportRefusal(), nullptr, QStringLiteral("TulmChannel"));
    }
    grpc::SslCredentialsOptions options;
#ifdef MOVRA_TEST_OVERRIDES
    // Only a build for the tests and the dev run trusts a certificate authority of its own (the
    // local peers'); every other trusts the system's roots only, whatever a configuration says.
    const bool ownTrustRoot = !config.caCertificateFile.isEmpty();
#else
    const bool ownTrustRoot = false;
#endif
    if (ownTrustRoot) {
        QFile file(config.caCertificateFile);
        if (file.open(QIODevice::ReadOnly)) {
            options.pem_root_certs = file.readAll().toStdString();
        } else {
            // Fail closed: an unreadable trust file must not widen trust to the system's roots.
            logError(QStringLiteral("Cannot read the backend CA file %1: %2")
                         .arg(config.caCertificateFile, file.errorString()),
                     nullptr, QStringLiteral("TulmChannel"));
            options.pem_root_certs = "unreadable";
        }
    } else {
        // Given explicitly: left empty, gRPC would take its roots from GRPC_DEFAULT_SSL_ROOTS_FILE_PATH,
        // a variable any user can set, before the system's.
        options.pem_root_certs = systemTrustRoots();
        if (options.pem_root_certs.empty()) {
            // Fail closed: without the system's roots nothing is trusted, rather than whatever gRPC finds.
            logError(QStringLiteral("The system's trusted certificate authorities cannot be read"), nullptr,
                     QStringLiteral("TulmChannel"));
            options.pem_root_certs = "unreadable";
        }
    }
    return grpc::SslCredentials(options);
}

// gRPC's callback API reports a unary call whose response does not parse as OK, with a partly
// filled response. This turns such a call into an INTERNAL error before the caller sees it.
class ResponseCheck final : public grpc::experimental::Interceptor
{
public:
    explicit ResponseCheck(bool unary) : m_unary(unary) {}

    void Intercept(grpc::experimental::InterceptorBatchMethods* methods) override
    {
        using grpc::experimental::InterceptionHookPoints;
        if (m_unary && methods->QueryInterceptionHookPoint(InterceptionHookPoints::POST_RECV_MESSAGE) &&
            methods->QueryInterceptionHookPoint(InterceptionHookPoints::POST_RECV_STATUS)) {
            grpc::Status* status = methods->GetRecvStatus();
            if (status && status->ok() && methods->GetRecvMessage() == nullptr)
                *status = grpc::Status(grpc::StatusCode::INTERNAL, "The response could not be read.");
        }
        methods->Proceed();
    }

private:
    bool m_unary;
};

class ResponseCheckFactory final : public grpc::experimental::ClientInterceptorFactoryInterface
{
public:
    grpc::experimental::Interceptor* CreateClientInterceptor(grpc::experimental::ClientRpcInfo* info) override
    {
        return new ResponseCheck(info->type() == grpc::experimental::ClientRpcInfo::Type::UNARY);
    }
};

// A shared channel is known by everything that makes its connection differ.
using ChannelKey = std::tuple<QString, int, bool, QString>;

ChannelKey keyOf(const GrpcConfig& config)
{
    return {config.grpcHost, config.grpcPort, config.grpcTransportSecure, config.caCertificateFile};
}

} // namespace

std::string systemTrustRoots()
{
    // Read once: the store holds some hundred certificates, and every channel needs them.
    static const std::string roots = [] {
        QByteArray pem;
        for (const QSslCertificate& certificate : QSslConfiguration::systemCaCertificates())
            pem += certificate.toPem();
        return pem.toStdString();
    }();
    return roots;
}

std::shared_ptr<grpc::Channel> sharedTulmChannel(const GrpcConfig& config)
{
    static std::mutex mutex;
    static std::map<ChannelKey, std::weak_ptr<grpc::Channel>> channels;
    const std::lock_guard lock(mutex);
    std::weak_ptr<grpc::Channel>& slot = channels[keyOf(config)];
    std::shared_ptr<grpc::Channel> channel = slot.lock();
    if (!channel) {
        channel = createTulmChannel(config);
        slot = channel;
    }
    return channel;
}

EarlyTulmConnection::EarlyTulmConnection(const GrpcConfig& config) : m_channel(sharedTulmChannel(config))
{
    m_channel->GetState(true);
    m_thread = std::thread([channel = m_channel, stop = &m_stop] {
        pthread_setname_np(pthread_self(), "tulm-connect");
        const auto end = std::chrono::system_clock::now() + std::chrono::seconds(10);
        grpc_connectivity_state state = channel->GetState(false);
        // Each wait polls gRPC's connections, this one's handshake with them; short waits let the
        // owner end it soon.
        while (!stop->load() && state != GRPC_CHANNEL_READY && state != GRPC_CHANNEL_TRANSIENT_FAILURE &&
               state != GRPC_CHANNEL_SHUTDOWN && std::chrono::system_clock::now() < end) {
            channel->WaitForStateChange(state, std::chrono::system_clock::now() + std::chrono::milliseconds(50));
            state = channel->GetState(false);
        }
    });
}

EarlyTulmConnection::~EarlyTulmConnection()
{
    m_stop = true;
    m_thread.join();
}

std::shared_ptr<grpc::Channel> createTulmChannel(const GrpcConfig& config)
{
    grpc::ChannelArguments arguments;
    arguments.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
    // The change stream retries on its own schedule (2 s steps); gRPC's own back-off of up to
    // two minutes would keep the channel down long after the backend is back, and the
    // stream's last attempts would fail against a backend that answers again.
    arguments.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, 500);
    arguments.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, 2000);
    // Despite its name, the "minimum back-off" is how long one connection attempt (TCP and TLS
    // handshake) may take. A busy practice PC can need more than a second for the first
    // handshake; cut short, the start-up reads fail and the user is left at an error page.
    arguments.SetInt(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS, kConnectAttemptTimeoutMs);
    // gRPC C++ refuses responses over 4 MiB by default; lab documents and images can be larger.
    arguments.SetMaxReceiveMessageSize(kMaxResponseBytes);
    std::vector<std::unique_ptr<grpc::experimental::ClientInterceptorFactoryInterface>> interceptors;
    interceptors.push_back(std::make_unique<ResponseCheckFactory>());
    return grpc::experimental::CreateCustomChannelWithInterceptors(
        config.target().toStdString(), credentialsFor(config), arguments, std::move(interceptors));
}

} // namespace movra
