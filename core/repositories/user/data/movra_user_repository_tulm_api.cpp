/*
 * Turns the calls of MovraUserRepository into requests to the user service and the answers into
 * domain values. Apart from a cache hit, each call takes the same path: a coroutine lambda fills
 * the request, m_dataSource sends it, takeOrThrow unwraps the reply or throws, and
 * runRepositoryCall delivers the Result. The two single-user reads then pass through ofKind, which
 * rejects a user of another class than asked for. Only readUserOfKind uses the cache; the writes
 * neither fill nor clear it. The lambdas capture this, so the repository must outlive its running
 * tasks.
 */
#include "core/repositories/user/data/movra_user_repository_tulm_api.h"

#include "core/repositories/reference_data/data/repository_call.h"
#include "core/repositories/user/data/user_mappers.h"
#include "tulm_api/conversions/proto_values.h"
#include "tulm_api/failures/unknown_failure.h"

#include <google/protobuf/empty.pb.h>

namespace movra {

namespace {

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// For calls made with a token the caller supplies: it travels in the metadata of that one call and
// is not kept in the repository.
CallOptions bearer(const QString& accessToken)
{
    CallOptions options;
    options.metadata.set(TulmMetadata::authorization, TulmMetadata::bearer(accessToken));
    options.metadata.set(TulmMetadata::noCacheFirstRequest, QStringLiteral("true"));
    return options;
}

// A user read that answered with a user of another class than the caller asked for. The read
// itself succeeded, so this is no error of the repository and is not logged here: the caller
// decides (lists of people leave such users out and say so once).
Result<MovraUserPtr> ofKind(Result<MovraUserPtr> read, MovraUserKind kind, const QString& userId)
{
    // The order of the tests matters: the user is dereferenced only once the read is known to be
    // successful and the pointer non-null. A failed read and a success without a user both go back
    // unchanged.
    if (read.isFailure() || !read.data() || isOfKind(*read.data(), kind))
        return read;
    // Carries the class really found and the id asked for. A partner read with
    // MovraUserKind::tenant ends here, for example. The mismatch is wrapped in an UnknownFailure,
    // so code that looks for it has to look inside.
    return Result<MovraUserPtr>::failure(std::make_shared<const UnknownFailure>(
        std::make_shared<const UnknownEntityTypeFailure>(read.data()->className(), userId)));
}

// Generated getters return a default instance for an unset wrapper, so missing credentials come
// out as empty strings and not as a failure.
AntechUserAuthenticationAccess accessOf(const UagApiAccessInformation_UserServiceDto& message)
{
    return AntechUserAuthenticationAccess{text(message.clientid().value()), text(message.clientsecret().value())};
}

} // namespace

// dynamic_cast accepts derived classes too, so the kinds overlap: a MovraUserTenant or
// MovraUserPartner also counts as human, while a plain MovraUserHuman is no tenant.
bool isOfKind(const MovraUser& user, MovraUserKind kind)
{
    switch (kind) {
    case MovraUserKind::any: return true;
    case MovraUserKind::human: return dynamic_cast<const MovraUserHuman*>(&user) != nullptr;
    case MovraUserKind::tenant: return dynamic_cast<const MovraUserTenant*>(&user) != nullptr;
    case MovraUserKind::partner: return dynamic_cast<const MovraUserPartner*>(&user) != nullptr;
    case MovraUserKind::tenantSystem: return dynamic_cast<const MovraUserTenantSystem*>(&user) != nullptr;
    case MovraUserKind::partnerSystem: return dynamic_cast<const MovraUserPartnerSystem*>(&user) != nullptr;
    }
    // The switch has no default, so a compiler can warn about a kind that was left out. A value
    // outside the enumeration ends here and matches no user.
    return false;
}

MovraUserRepositoryTulmApi::MovraUserRepositoryTulmApi(std::shared_ptr<const UserDataSourceTulmApi> dataSource,
                                                       std::shared_ptr<CacheDataSourceInMemory<MovraUser>> cache)
    : m_dataSource(std::move(dataSource))
    , m_cache(std::move(cache))
{
}

// The user's id is known only from the answer, so there is no key for a cache lookup and the
// service is asked each time.
QCoro::Task<Result<MovraUserPtr>> MovraUserRepositoryTulmApi::readCurrentUserOfKind(MovraUserKind kind,
                                                                                    std::optional<QString> accessToken)
{
    // The call is made in its own statement: GCC 12 mishandles temporaries (here the body) inside a
    // co_await expression.
    QCoro::Task<Result<MovraUserPtr>> pending =
        runRepositoryCall<MovraUserPtr>(repositoryName(), [this, accessToken]() -> QCoro::Task<MovraUserPtr> {
            const google::protobuf::Empty request;
            // A token that is present but empty still counts as a token and is sent; only nullopt
            // leaves the options at their defaults.
            CallOptions options = accessToken ? bearer(*accessToken) : CallOptions{};
            const auto response =
                takeOrThrow(co_await m_dataSource->call(&Api::ReadCurrentUser, request, std::move(options)));
            co_return MovraUserMapper::toEntity(response.user());
        });
    Result<MovraUserPtr> read = co_await std::move(pending);
    // Copied out before read is moved into ofKind, because the arguments of one call have no fixed
    // order of evaluation. After a failed or empty read the id is empty, and ofKind then returns
    // without using it.
    const QString userId = read.isSuccess() && read.data() ? read.data()->userId().value() : QString();
    co_return ofKind(std::move(read), kind, userId);
}

// Tries the cache, then the service. The lambda returns a user of the wrong class as a success;
// only ofKind at the end, outside runRepositoryCall, turns it into a failure.
QCoro::Task<Result<MovraUserPtr>> MovraUserRepositoryTulmApi::readUserOfKind(UserId userId, MovraUserKind kind)
{
    QCoro::Task<Result<MovraUserPtr>> pending =
        runRepositoryCall<MovraUserPtr>(repositoryName(), [this, userId, kind]() -> QCoro::Task<MovraUserPtr> {
            if (m_cache) {
                // A cached user of another class counts as a miss, so the service and not an old
                // entry decides whether the kind is wrong.
                if (MovraUserPtr cached = m_cache->getItem(userId.value()); cached && isOfKind(*cached, kind))
                    co_return cached;
            }
            // Has to be taken before the request goes out: it ties the later entry to the state of
            // the cache when the user was asked for, not when the answer arrived. Without a cache
            // the 0 is never used.
            const quint64 asked = m_cache ? m_cache->generation() : 0;
            ReadUserRequest request;
            request.set_user_id(userId.value().toStdString());
            const auto response = takeOrThrow(co_await m_dataSource->call(&Api::ReadUser, std::move(request)));
            MovraUserPtr user = MovraUserMapper::toEntity(response.user());
            // If a tenant is asked for and a partner comes back, nothing is stored and the next
            // read goes to the service again. MovraUserMapper::toEntity returns a user on each of
            // its paths, so the pointer needs no test.
            if (m_cache && isOfKind(*user, kind))
                m_cache->setItemAskedIn(asked, user, userId.value());
            co_return user;
        });
    Result<MovraUserPtr> read = co_await std::move(pending);
    co_return ofKind(std::move(read), kind, userId.value());
}

// Gives the ids alone, in the order of the answer and with any duplicates kept. An empty answer is
// a success with an empty list.
QCoro::Task<Result<QList<UserId>>> MovraUserRepositoryTulmApi::readAllUsers()
{
    return runRepositoryCall<QList<UserId>>(repositoryName(), [this]() -> QCoro::Task<QList<UserId>> {
        const google::protobuf::Empty request;
        const auto response = takeOrThrow(co_await m_dataSource->call(&Api::ReadAllUsers, request));
        QList<UserId> ids;
        ids.reserve(response.id_size());
        for (const std::string& id : response.id())
            ids.push_back(UserId(text(id)));
        co_return ids;
    });
}

QCoro::Task<Result<QList<TenantState>>> MovraUserRepositoryTulmApi::readAllTenantsForCurrentUser(QString accessToken)
{
    return runRepositoryCall<QList<TenantState>>(
        repositoryName(), [this, accessToken]() -> QCoro::Task<QList<TenantState>> {
            const google::protobuf::Empty request;
            CallOptions options = bearer(accessToken);
            const auto response = takeOrThrow(
                co_await m_dataSource->call(&Api::ReadAllTenantsForCurrentUser, request, std::move(options)));
            QList<TenantState> tenants;
            tenants.reserve(response.tenant_list_size());
            for (const auto& tenant : response.tenant_list())
                tenants.push_back(MovraTenantMapper::toEntity(tenant));
            co_return tenants;
        });
}

// All four values are set on each request, so a caller who changes one has to supply the others
// too. An unspecified salutation makes toDto throw while the request is being filled, before
// anything is sent.
QCoro::Task<Result<UserId>> MovraUserRepositoryTulmApi::updateCurrentUser(QString firstName, QString lastName,
                                                                          Salutation salutation, QString title)
{
    return runRepositoryCall<UserId>(
        repositoryName(), [this, firstName, lastName, salutation, title]() -> QCoro::Task<UserId> {
            UpdateCurrentUserRequest request;
            request.set_title(title.toStdString());
            request.set_salutation_id(UserEnumMapper::toDto(salutation));
            request.set_first_name(firstName.toStdString());
            request.set_last_name(lastName.toStdString());
            const auto response = takeOrThrow(co_await m_dataSource->call(&Api::UpdateCurrentUser, std::move(request)));
            co_return UserId(text(response.id()));
        });
}

// Only the id of the language reference is sent. Unlike a salutation, every listed colour has a
// wire value, so the mapping does not throw.
QCoro::Task<Result<UserId>> MovraUserRepositoryTulmApi::updateCurrentUserSettings(
    SystemColor systemColor, SystemLanguageReference systemLanguage)
{
    return runRepositoryCall<UserId>(repositoryName(), [this, systemColor, systemLanguage]() -> QCoro::Task<UserId> {
        UpdateCurrentUserSettingsRequest request;
        request.set_system_language_id(systemLanguage.id().value().toStdString());
        request.set_system_color_id(UserEnumMapper::toDto(systemColor));
        const auto response =
            takeOrThrow(co_await m_dataSource->call(&Api::UpdateCurrentUserSettings, std::move(request)));
        co_return UserId(text(response.id()));
    });
}

// The new password comes first and the old one second. Both are QStrings, so swapped arguments
// would still compile.
QCoro::Task<Result<UserId>> MovraUserRepositoryTulmApi::updateCurrentUserPassword(QString newPassword,
                                                                                  QString oldPassword)
{
    // The passwords live only in this frame and the request; neither is ever logged.
    return runRepositoryCall<UserId>(repositoryName(), [this, newPassword, oldPassword]() -> QCoro::Task<UserId> {
        UpdateCurrentUserPasswordRequest request;
        request.set_passwordold(oldPassword.toStdString());
        request.set_passwordnew(newPassword.toStdString());
        const auto response =
            takeOrThrow(co_await m_dataSource->call(&Api::UpdateCurrentUserPassword, std::move(request)));
        co_return UserId(text(response.id()));
    });
}

// An unspecified role throws in toDto before the request is sent.
QCoro::Task<Result<UserId>> MovraUserRepositoryTulmApi::updateUserType(TenantId tenantId, UserId userId,
                                                                       MovraTenantUserType tenantUserType)
{
    return runRepositoryCall<UserId>(
        repositoryName(), [this, tenantId, userId, tenantUserType]() -> QCoro::Task<UserId> {
            UpdateUserTypeRequest request;
            request.set_user_id(userId.value().toStdString());
            request.set_tenant_id(tenantId.value().toStdString());
            request.set_tenant_user_type_id(UserEnumMapper::toDto(tenantUserType));
            const auto response = takeOrThrow(co_await m_dataSource->call(&Api::UpdateUserType, std::move(request)));
            co_return UserId(text(response.id()));
        });
}

QCoro::Task<Result<void>> MovraUserRepositoryTulmApi::deleteUserFromTenant(TenantId tenantId, UserId userId)
{
    return runRepositoryCall<void>(repositoryName(), [this, tenantId, userId]() -> QCoro::Task<> {
        DeleteUserFromTenantRequest request;
        request.set_user_id(userId.value().toStdString());
        request.set_tenant_id(tenantId.value().toStdString());
        // The reply holds nothing to return, but takeOrThrow is still needed: without it a refused
        // deletion would be reported as a success.
        takeOrThrow(co_await m_dataSource->call(&Api::DeleteUserFromTenant, std::move(request)));
    });
}

// The tenant travels in the metadata of the call and not in the message, unlike in
// resendUserInvite. An invitation straight from InviteDataTenant::empty() cannot be sent, since
// its unspecified salutation makes the mapper throw.
QCoro::Task<Result<UserId>> MovraUserRepositoryTulmApi::inviteUser(InviteDataTenant inviteData, TenantId tenantId)
{
    return runRepositoryCall<UserId>(repositoryName(), [this, inviteData, tenantId]() -> QCoro::Task<UserId> {
        InviteUserRequest request;
        *request.mutable_invite_data() = InviteDataMapper::toDto(inviteData);
        CallOptions options;
        options.metadata.set(TulmMetadata::tenantId, tenantId.value());
        const auto response =
            takeOrThrow(co_await m_dataSource->call(&Api::InviteUser, std::move(request), std::move(options)));
        co_return UserId(text(response.id()));
    });
}

// The id in this reply is taken as the invite code, whereas the id in the reply to inviteUser is
// taken as a user id.
QCoro::Task<Result<InviteCode>> MovraUserRepositoryTulmApi::resendUserInvite(QString email, TenantId tenantId)
{
    return runRepositoryCall<InviteCode>(repositoryName(), [this, email, tenantId]() -> QCoro::Task<InviteCode> {
        ResendUserInviteRequest request;
        request.set_email(email.toStdString());
        *request.mutable_tenant_id() = ProtoStringValue::toStringValue(tenantId.value());
        const auto response = takeOrThrow(co_await m_dataSource->call(&Api::ResendUserInvite, std::move(request)));
        co_return InviteCode(text(response.id()));
    });
}

// This call and the two after it send an empty request and share accessOf; they differ only in the
// service method. The credentials are not kept here, so each call asks the service again.
QCoro::Task<Result<AntechUserAuthenticationAccess>> MovraUserRepositoryTulmApi::readUagAccess()
{
    return runRepositoryCall<AntechUserAuthenticationAccess>(
        repositoryName(), [this]() -> QCoro::Task<AntechUserAuthenticationAccess> {
            const google::protobuf::Empty request;
            const auto response = takeOrThrow(co_await m_dataSource->call(&Api::ReadUagAccess, request));
            co_return accessOf(response.access_information());
        });
}

QCoro::Task<Result<AntechUserAuthenticationAccess>> MovraUserRepositoryTulmApi::requestUagAccess()
{
    return runRepositoryCall<AntechUserAuthenticationAccess>(
        repositoryName(), [this]() -> QCoro::Task<AntechUserAuthenticationAccess> {
            const google::protobuf::Empty request;
            const auto response = takeOrThrow(co_await m_dataSource->call(&Api::RequestUagAccess, request));
            co_return accessOf(response.access_information());
        });
}

QCoro::Task<Result<AntechUserAuthenticationAccess>> MovraUserRepositoryTulmApi::renewUagAccess()
{
    return runRepositoryCall<AntechUserAuthenticationAccess>(
        repositoryName(), [this]() -> QCoro::Task<AntechUserAuthenticationAccess> {
            const google::protobuf::Empty request;
            const auto response = takeOrThrow(co_await m_dataSource->call(&Api::RenewUagAccess, request));
            co_return accessOf(response.access_information());
        });
}

// A reply without a key is a success with an empty string, so the caller has to check for
// emptiness.
QCoro::Task<Result<QString>> MovraUserRepositoryTulmApi::readWebApiKey()
{
    return runRepositoryCall<QString>(repositoryName(), [this]() -> QCoro::Task<QString> {
        const google::protobuf::Empty request;
        const auto response = takeOrThrow(co_await m_dataSource->call(&Api::ReadWebApiKey, request));
        co_return text(response.web_api_key().value());
    });
}

} // namespace movra
