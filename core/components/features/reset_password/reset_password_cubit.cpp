#include "core/components/features/reset_password/reset_password_cubit.h"

#include "tulm_api/failures/unknown_failure.h"

namespace movra {

ResetPasswordState ResetPasswordState::copyWith(std::optional<FailurePtr> failure, std::optional<bool> isLoading,
                                                std::optional<bool> isComplete, std::optional<QString> oldPassword,
                                                std::optional<QString> newPassword,
                                                std::optional<QString> repeatedNewPassword) const
{
    ResetPasswordState copy = *this;
    if (failure) {
        copy.failure = *failure;
    }
    if (isLoading) {
        copy.isLoading = *isLoading;
    }
    if (isComplete) {
        copy.isComplete = *isComplete;
    }
    if (oldPassword) {
        copy.oldPassword = *oldPassword;
    }
    if (newPassword) {
        copy.newPassword = *newPassword;
    }
    if (repeatedNewPassword) {
        copy.repeatedNewPassword = *repeatedNewPassword;
    }
    return copy;
}

ResetPasswordCubit::ResetPasswordCubit(FormKey formKey, std::shared_ptr<MovraUserRepository> users, QObject* parent)
    : MovraSectionCubit<ResetPasswordState>(
          [&] {
              ResetPasswordState state;
              state.formKey = std::move(formKey);
              return state;
          }(),
          parent)
    , m_users(std::move(users))
{
}

void ResetPasswordCubit::updateOldPassword(const QString& text)
{
    emitState(state().copyWith({}, {}, {}, text));
}

void ResetPasswordCubit::updateNewPassword(const QString& text)
{
    emitState(state().copyWith({}, {}, {}, {}, text));
}

void ResetPasswordCubit::updateRepeatedNewPassword(const QString& text)
{
    emitState(state().copyWith({}, {}, {}, {}, {}, text));
}

QCoro::Task<> ResetPasswordCubit::resetPassword()
{
    if (isClosed() || state().isLoading || !isFormValid()) {
        co_return;
    }
    if (!m_users) {
        emitState(state().copyWith(
            makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: no user repository")),
            false));
        co_return;
    }
    const auto users = m_users;
    const QString newPassword = state().newPassword;
    const QString oldPassword = state().oldPassword;
    co_await loadInto([&] { return users->updateCurrentUserPassword(newPassword, oldPassword); },
                      [](ResetPasswordState& next, const UserId&) { next.isComplete = true; });
}

void ResetPasswordCubit::clearPasswords()
{
    emitState(state().copyWith({}, {}, {}, QString(), QString(), QString()));
}

void ResetPasswordCubit::emitIsComplete(bool isComplete)
{
    emitState(state().copyWith({}, {}, isComplete));
}

} // namespace movra
