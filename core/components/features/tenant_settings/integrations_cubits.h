#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/repositories/user/domain/movra_user_repository.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <iosfwd>
#include <memory>
#include <optional>

namespace movra {

// The key through which the maker's own practice-management system reaches the backend.
struct MovraApiItemState : KivoCubitBaseState
{
    std::optional<QString> webApiKey;
    bool operator==(const MovraApiItemState&) const = default;
};
// Test output shows whether a key is there, never the key.
void PrintTo(const MovraApiItemState& state, std::ostream* out);

class MovraApiItemCubit : public KivoCubitBase<MovraApiItemState>
{
public:
    explicit MovraApiItemCubit(std::shared_ptr<MovraUserRepository> users, QObject* parent = nullptr);

    QCoro::Task<> init();

private:
    QCoro::Task<> readItem(LoadRun run);
    std::shared_ptr<MovraUserRepository> m_users;
};

// What the client credentials of other providers' systems are at the moment: `base` for a state
// that is loading or carries a failure, else how the credentials were obtained.
enum class AntechApiStateKind { base, read, request, renew };

struct AntechApiItemState : KivoCubitBaseState
{
    AntechApiStateKind kind = AntechApiStateKind::base;
    std::optional<QString> secret;
    std::optional<QString> id;

    static AntechApiItemState read(QString id, QString secret);
    static AntechApiItemState request(std::optional<QString> id = {}, std::optional<QString> secret = {});
    static AntechApiItemState renew(QString id, QString secret);

    // Always the base kind, keeping id and secret.
    AntechApiItemState copyWith(std::optional<FailurePtr> failure, std::optional<bool> isLoading) const;
    bool hasCredentials() const { return id.has_value() && secret.has_value(); }
    // The secret may be copied only right after it was created or replaced.
    bool isSecretCopyable() const { return kind == AntechApiStateKind::request || kind == AntechApiStateKind::renew; }

    bool operator==(const AntechApiItemState&) const = default;
};
void PrintTo(const AntechApiItemState& state, std::ostream* out);

// What the credential item shows for a state.
enum class AntechApiContent { failure, loading, freshCredentials, storedCredentials, addButton };
AntechApiContent antechApiContent(const AntechApiItemState& state);

// The backend's key for "this user has no client credentials yet".
inline QString uagAccessNotFoundKey()
{
    return QStringLiteral("error_UserUagAccessNotFound");
}

class AntechApiCubit : public KivoCubitBase<AntechApiItemState>
{
public:
    explicit AntechApiCubit(std::shared_ptr<MovraUserRepository> users, QObject* parent = nullptr);

    QCoro::Task<> init() { return read(); }
    QCoro::Task<> read();
    QCoro::Task<> request();
    QCoro::Task<> renew();
    QCoro::Task<> resetFailure() override;

private:
    QCoro::Task<> readAccess(LoadRun run);
    enum class Call { request, renew };
    QCoro::Task<> create(Call call);

    std::shared_ptr<MovraUserRepository> m_users;
};

} // namespace movra
