#pragma once

#include "tulm_api/interceptors/tulm_api_interceptor.h"
#include "tulm_api/session/session_token_source.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

// Sets "client-id" on every call.
class TulmApiClientIdInterceptor final : public TulmApiInterceptor
{
public:
    explicit TulmApiClientIdInterceptor(std::function<QString()> clientId) : m_clientId(std::move(clientId)) {}
    QCoro::Task<FailurePtr> provide(CallMetadata& metadata) const override;

private:
    std::function<QString()> m_clientId;
};

// Sets "tenant-id" and "branchid-id" from the session when it has them, read once when the call is
// created (a call made just before a change of practice carries the old one).
class TulmApiTenantBranchInterceptor final : public TulmApiInterceptor
{
public:
    using Source = std::function<std::optional<QString>()>;
    TulmApiTenantBranchInterceptor(Source tenantId, Source branchId)
        : m_tenantId(std::move(tenantId))
        , m_branchId(std::move(branchId))
    {
    }
    void onCallCreated(CallMetadata& metadata) const override;

private:
    Source m_tenantId;
    Source m_branchId;
};

// Sets "authorization" to the session's bearer token, refreshing an expired one first. Signed out:
// adds nothing. A refresh that fails fails the call instead of sending it without a token.
class TulmApiAuthenticationInterceptor final : public TulmApiInterceptor
{
public:
    explicit TulmApiAuthenticationInterceptor(std::shared_ptr<SessionTokenSource> tokens) : m_tokens(std::move(tokens))
    {
    }
    QCoro::Task<FailurePtr> provide(CallMetadata& metadata) const override;

private:
    std::shared_ptr<SessionTokenSource> m_tokens;
};

// The text of this run's client identifier.
QString currentClientId();

// [tenant-branch, authentication] over one session: the list of every signed-in data source.
// The token source is shared so that all of them share one refresh.
TulmApiInterceptors sessionInterceptors(SessionProvider& session, std::shared_ptr<SessionTokenSource> tokens);

} // namespace movra
