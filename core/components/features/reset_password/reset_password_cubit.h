#pragma once

#include "core/components/form_sections/movra_section_cubit.h"
#include "core/repositories/user/domain/movra_user_repository.h"

#include <QString>

#include <memory>
#include <optional>

namespace movra {

// The three passwords of the change-password dialog. They live only here, in memory, while
// the dialog is open; the state has no text form, so they are never logged.
struct ResetPasswordState : MovraSectionState
{
    QString oldPassword;
    QString newPassword;
    QString repeatedNewPassword;

    // The form key and hasDataChanged always stay.
    ResetPasswordState copyWith(std::optional<FailurePtr> failure = std::nullopt,
                                std::optional<bool> isLoading = std::nullopt,
                                std::optional<bool> isComplete = std::nullopt,
                                std::optional<QString> oldPassword = std::nullopt,
                                std::optional<QString> newPassword = std::nullopt,
                                std::optional<QString> repeatedNewPassword = std::nullopt) const;

    bool operator==(const ResetPasswordState&) const = default;
};

// Changes the signed-in user's password once the form is valid; isComplete closes the dialog.
class ResetPasswordCubit final : public MovraSectionCubit<ResetPasswordState>
{
public:
    ResetPasswordCubit(FormKey formKey, std::shared_ptr<MovraUserRepository> users, QObject* parent = nullptr);

    void updateOldPassword(const QString& text);
    void updateNewPassword(const QString& text);
    void updateRepeatedNewPassword(const QString& text);

    // Validates the form; a valid one is sent. Does nothing while a change is running.
    QCoro::Task<> resetPassword();
    // Empties the three passwords (the dialog is closing).
    void clearPasswords();

    void emitIsComplete(bool isComplete) override;

private:
    std::shared_ptr<MovraUserRepository> m_users;
};

} // namespace movra
