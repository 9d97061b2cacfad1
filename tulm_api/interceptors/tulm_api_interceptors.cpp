/*
 * Fills a call's metadata from the running instance and the session. Tenant and branch are set
 * synchronously at call creation, whereas the client id and the bearer token are set in provide,
 * which may suspend. A null FailurePtr lets the call go on.
 */
#include "tulm_api/interceptors/tulm_api_interceptors.h"

#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/identifiers/client_id.h"

namespace movra {

QCoro::Task<FailurePtr> TulmApiInterceptor::provide(CallMetadata&) const
{
    co_return FailurePtr{};
}

QCoro::Task<FailurePtr> TulmApiClientIdInterceptor::provide(CallMetadata& metadata) const
{
    // The function is asked again on each call, and its text replaces an entry of the same name.
    metadata.set(TulmMetadata::clientId, m_clientId());
    co_return FailurePtr{};
}

void TulmApiTenantBranchInterceptor::onCallCreated(CallMetadata& metadata) const
{
    // Without a tenant, an entry the caller set stays as it is; the same holds for the branch.
    if (const std::optional<QString> tenant = m_tenantId())
        metadata.set(TulmMetadata::tenantId, *tenant);
    if (const std::optional<QString> branch = m_branchId())
        metadata.set(TulmMetadata::branchId, *branch);
}

QCoro::Task<FailurePtr> TulmApiAuthenticationInterceptor::provide(CallMetadata& metadata) const
{
    // May suspend here, so `metadata` has to outlive this coroutine.
    const SessionTokenSource::Token token = co_await m_tokens->accessToken();
    switch (token.kind) {
    case SessionTokenSource::Token::Kind::None: co_return FailurePtr{};
    case SessionTokenSource::Token::Kind::Token:
        metadata.set(TulmMetadata::authorization, TulmMetadata::bearer(token.accessToken));
        co_return FailurePtr{};
    // Leaves the switch for the failure below, whose 14 is gRPC's UNAVAILABLE, the code
    // prepareCall also uses for unsendable metadata.
    case SessionTokenSource::Token::Kind::RefreshFailed: break;
    }
    // Reported like any metadata provider that fails: the call ends before it is sent.
    co_return GrpcFailure::fromError(
        GrpcError{14, QStringLiteral("Error making call: the access token could not be refreshed."), std::nullopt});
}

QString currentClientId()
{
    return ClientId::instance().value();
}

TulmApiInterceptors sessionInterceptors(SessionProvider& session, std::shared_ptr<SessionTokenSource> tokens)
{
    // The lambdas keep this bare pointer, so the session must outlive the returned interceptors;
    // the token source is co-owned instead.
    SessionProvider* source = &session;
    return {
        std::make_shared<TulmApiTenantBranchInterceptor>([source] { return source->tenantId(); },
                                                         [source] { return source->branchId(); }),
        std::make_shared<TulmApiAuthenticationInterceptor>(std::move(tokens)),
    };
}

} // namespace movra
