#pragma once

#include "core/components/routes/route_arguments.h"
#include "core/repositories/user/domain/movra_user_repository.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace movra {

class DialogRoute;
class LoginDataCubit;
class LoginDataPasswordField;
class MovraProgressIndicatorOverlay;
class ResetPasswordCubit;

// The change-password dialog bound to its state holder: three password fields, "Change
// password" and "Cancel" (both idle while a change runs) and a progress veil over the form.
class ResetPasswordView : public QWidget
{
    Q_OBJECT
public:
    ResetPasswordView(ResetPasswordCubit& cubit, std::function<void()> close, QWidget* parent = nullptr);

    LoginDataPasswordField* oldPasswordField() const { return m_old; }
    LoginDataPasswordField* newPasswordField() const { return m_new; }
    LoginDataPasswordField* repeatedPasswordField() const { return m_repeated; }
    // The primary action, as the dialog's button runs it.
    void submit();
    void cancel();

private:
    ResetPasswordCubit& m_cubit;
    std::function<void()> m_close;
    QWidget* m_form = nullptr;
    LoginDataPasswordField* m_old = nullptr;
    LoginDataPasswordField* m_new = nullptr;
    LoginDataPasswordField* m_repeated = nullptr;
    QPointer<MovraProgressIndicatorOverlay> m_overlay;
};

// The dialog page: owns the state holder, shows failures in the error box, closes after a
// successful change and empties the passwords when it goes.
class ResetPasswordPage : public QWidget
{
    Q_OBJECT
public:
    // Without a repository, the one provided above `parent` is used. `onClosed` runs when the
    // dialog closes itself outside a dialog route (previews, tests).
    ResetPasswordPage(std::shared_ptr<MovraUserRepository> users, QWidget* parent = nullptr,
                      std::function<void()> onClosed = {});
    ~ResetPasswordPage() override;

    ResetPasswordCubit* cubit() const { return m_cubit; }
    LoginDataCubit* loginDataCubit() const { return m_loginData; }
    ResetPasswordView* view() const { return m_view; }
    void closeDialog();

private:
    ResetPasswordCubit* m_cubit = nullptr;
    LoginDataCubit* m_loginData = nullptr;
    ResetPasswordView* m_view = nullptr;
    std::function<void()> m_onClosed;
};

class ResetPasswordDialog
{
public:
    using Arguments = routes::ResetPasswordArguments;
    static constexpr const char* kRouteName = Arguments::kRouteName;

    // Pushes the route and completes when the dialog has closed (its result is not used).
    static QCoro::Task<> push(routes::Pusher pusher, Arguments arguments);
    static QWidget* build(QWidget* parent, std::shared_ptr<MovraUserRepository> users = nullptr);
};

} // namespace movra
