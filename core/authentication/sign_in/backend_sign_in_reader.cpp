/*
 * Makes the unary reads a sign-in needs while no session exists, so the caller's token and tenant
 * id travel as metadata on each call. The reads share one shape: build the call options, await the
 * data source, turn a failed response into a logged failure of the method's own result type, or
 * map the protobuf message to the application's types. The user reads go through one data source
 * and the tenant and branch reads through another, both built from the same configuration. No
 * result is kept between calls, so the methods do not depend on an order among themselves.
 */
#include "core/authentication/sign_in/backend_sign_in_reader.h"

#include "core/common/error_object.h"
#include "core/common/logging/log.h"
#include "tulm_api/data_sources/tulm_data_sources.h"
#include "tulm_api/failures/unknown_failure.h"

#include <google/protobuf/empty.pb.h>

namespace movra {

namespace {

const QString kLogName = QStringLiteral("BackendSignInReader");

using UserApi = UserService::StubInterface::async_interface;
using TenantApi = TenantService::StubInterface::async_interface;

// Options for the two user reads, which send the token unconditionally. The tenant and branch
// reads build theirs by hand because they leave out the authorization entry when the token is
// empty.
CallOptions withToken(const QString& accessToken)
{
    CallOptions options;
    options.metadata.set(TulmMetadata::authorization, TulmMetadata::bearer(accessToken));
    options.metadata.set(TulmMetadata::noCacheFirstRequest, QStringLiteral("true"));
    return options;
}

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// Passes the result through unchanged, so a failing return can be wrapped in place; a success is
// not logged.
template<class T>
Result<T> logged(Result<T> result)
{
    if (result.isFailure()) {
        logError(result.failure()->message(), result.failure(), kLogName);
    }
    return result;
}

} // namespace

BackendSignInReader::BackendSignInReader(const GrpcConfig& config)
    : m_users(std::make_shared<UserDataSourceTulmApi>(config))
    , m_tenants(std::make_shared<TenantDataSourceTulmApi>(config))
{
}

BackendSignInReader::~BackendSignInReader() = default;

QCoro::Task<Result<SignedInUser>> BackendSignInReader::readCurrentUser(QString accessToken)
{
    using R = Result<SignedInUser>;
    // The local copy keeps the data source alive while the coroutine is suspended, even if this
    // reader is destroyed meanwhile; nothing after the await touches a member.
    const auto users = m_users;
    // Arguments are named values: GCC 12 may destroy a temporary passed to a coroutine twice.
    const google::protobuf::Empty request;
    CallOptions options = withToken(accessToken);
    const Result<ReadCurrentUserResponse> response =
        co_await users->call(&UserApi::ReadCurrentUser, request, std::move(options));
    if (response.isFailure()) {
        co_return logged(R::failure(response.failure()));
    }
    const User_UserServiceDto& user = response.data().user();
    // Only the listed types count as people. Any other value, including one added to the enum
    // later, falls to the default and fails the sign-in until it is listed here.
    switch (user.user_type_id()) {
    case TULM_TENANT_USER:
    case PIMS_TENANT_USER:
    case PARTNER_USER:
        co_return R::success(SignedInUser{UserId(text(user.user_id())), text(user.email()),
                                          text(user.human_user_data().first_name()),
                                          text(user.human_user_data().last_name())});
    default:
        // A technical account cannot work in the application.
        co_return logged(R::failure(makeFailure<UnknownFailure>(
            std::make_shared<ExceptionError>(QStringLiteral("UnknownEntityTypeFailure: not a person's account")))));
    }
}

QCoro::Task<Result<QList<TenantId>>> BackendSignInReader::readAllTenantsForCurrentUser(QString accessToken)
{
    using R = Result<QList<TenantId>>;
    const auto users = m_users;
    const google::protobuf::Empty request;
    CallOptions options = withToken(accessToken);
    const Result<ReadAllTenantsForCurrentUserResponse> response =
        co_await users->call(&UserApi::ReadAllTenantsForCurrentUser, request, std::move(options));
    if (response.isFailure()) {
        co_return logged(R::failure(response.failure()));
    }
    // Ids keep the order of the response, and a user without tenants gives a successful empty
    // list, not a failure.
    QList<TenantId> ids;
    for (const Tenant_UserServiceDto& tenant : response.data().tenant_list()) {
        ids.append(TenantId(text(tenant.id())));
    }
    co_return R::success(ids);
}

QCoro::Task<Result<auth::Tenant>> BackendSignInReader::readTenant(TenantId tenantId, QString accessToken)
{
    using R = Result<auth::Tenant>;
    const auto tenants = m_tenants;
    CallOptions options;
    // The request message is empty, so this metadata entry alone tells the backend which tenant is
    // meant.
    options.metadata.set(TulmMetadata::tenantId, tenantId.value());
    if (!accessToken.isEmpty()) {
        options.metadata.set(TulmMetadata::authorization, TulmMetadata::bearer(accessToken));
    }
    const google::protobuf::Empty request;
    const Result<ReadCurrentTenantResponse> response =
        co_await tenants->call(&TenantApi::ReadCurrentTenant, request, std::move(options));
    if (response.isFailure()) {
        co_return logged(R::failure(response.failure()));
    }
    const Tenant_TenantServiceDto& tenant = response.data().tenant();
    // The id comes from the answer, not from the argument, so id and name belong to the same
    // record.
    co_return R::success(auth::Tenant{TenantId(text(tenant.id())), text(tenant.name())});
}

QCoro::Task<Result<QList<auth::Branch>>> BackendSignInReader::readAllBranchesForTenant(QString accessToken,
                                                                                       QString tenantId)
{
    using R = Result<QList<auth::Branch>>;
    const auto tenants = m_tenants;
    CallOptions options;
    if (!accessToken.isEmpty()) {
        options.metadata.set(TulmMetadata::authorization, TulmMetadata::bearer(accessToken));
    }
    // The tenant entry and the no-cache flag go together: with an empty tenant id neither is sent,
    // and the call carries at most the token.
    if (!tenantId.isEmpty()) {
        options.metadata.set(TulmMetadata::tenantId, tenantId);
        options.metadata.set(TulmMetadata::noCacheFirstRequest, QStringLiteral("true"));
    }
    const google::protobuf::Empty request;
    const Result<ReadAllBranchesForTenantResponse> response =
        co_await tenants->call(&TenantApi::ReadAllBranchesForTenant, request, std::move(options));
    if (response.isFailure()) {
        co_return logged(R::failure(response.failure()));
    }
    // A tenant without branches is a success with an empty list; callers must handle that case
    // themselves.
    QList<auth::Branch> branches;
    for (const Branch_TenantServiceDto& branch : response.data().branch_list()) {
        branches.append(auth::Branch{BranchId(text(branch.id())), text(branch.name())});
    }
    co_return R::success(branches);
}

} // namespace movra
