/*
 * Holds the state of the sign-in section and the two changes its cubit makes: marking the section
 * complete or not, and clearing a failure. Both copy the current state with one field replaced and
 * emit the copy, so the other fields carry over.
 */
#pragma once

#include "core/components/form_sections/movra_section_cubit.h"

#include <QString>

#include <optional>

namespace movra {

// The three roles of a password field.
enum class PasswordFieldType { main, repeat, old };

// The sign-in data section. Its values live in the dialog's state; hasDataChanged stays false.
struct LoginDataState : MovraSectionState
{
    QString password;
    QString repeatPassword;

    // An argument left out keeps the present value, while an empty string does replace a password.
    // For failure this makes two kinds of nothing: nullopt keeps the failure, a null FailurePtr
    // inside the optional removes it.
    LoginDataState copyWith(std::optional<FormKey> formKey = std::nullopt, std::optional<bool> isLoading = std::nullopt,
                            std::optional<bool> isComplete = std::nullopt,
                            std::optional<FailurePtr> failure = std::nullopt,
                            std::optional<QString> password = std::nullopt,
                            std::optional<QString> repeatPassword = std::nullopt) const
    {
        LoginDataState copy = *this;
        if (formKey) {
            copy.formKey = *formKey;
        }
        if (isLoading) {
            copy.isLoading = *isLoading;
        }
        if (isComplete) {
            copy.isComplete = *isComplete;
        }
        if (failure) {
            copy.failure = *failure;
        }
        if (password) {
            copy.password = *password;
        }
        if (repeatPassword) {
            copy.repeatPassword = *repeatPassword;
        }
        return copy;
    }

    bool operator==(const LoginDataState&) const = default;
};

class LoginDataCubit final : public MovraSectionCubit<LoginDataState>
{
public:
    explicit LoginDataCubit(QObject* parent = nullptr) : MovraSectionCubit<LoginDataState>(LoginDataState{}, parent) {}

    void emitIsComplete(bool isComplete) override { emitState(state().copyWith({}, {}, isComplete)); }

    QCoro::Task<> resetFailure() override
    {
        // The null pointer is passed explicitly, because {} in this place would leave the old
        // failure standing.
        emitState(state().copyWith({}, {}, {}, FailurePtr()));
        // Nothing is awaited, but co_return is what makes this function a coroutine.
        co_return;
    }
};

} // namespace movra
