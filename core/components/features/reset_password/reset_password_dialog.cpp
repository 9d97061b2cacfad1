#include "core/components/features/reset_password/reset_password_dialog.h"

#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/features/reset_password/reset_password_cubit.h"
#include "core/components/forms/login_data/login_data_cubit.h"
#include "core/components/forms/login_data/login_data_password_field.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

namespace {

constexpr int kOverlayHeight = 262;

} // namespace

ResetPasswordView::ResetPasswordView(ResetPasswordCubit& cubit, std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_close(std::move(close))
{
    setObjectName(QStringLiteral("resetPasswordView"));
    const ResetPasswordState& state = m_cubit.state();
    QPointer<ResetPasswordCubit> holder(&m_cubit);

    m_form = new QWidget;
    m_form->setObjectName(QStringLiteral("resetPasswordForm"));
    auto* fields = new QVBoxLayout(m_form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(8);
    m_old = new LoginDataPasswordField(PasswordFieldType::old, state.oldPassword, std::nullopt,
                                       [holder](const QString& text) {
                                           if (holder) {
                                               holder->updateOldPassword(text);
                                           }
                                       });
    m_old->setObjectName(QStringLiteral("oldPasswordField"));
    m_new = new LoginDataPasswordField(PasswordFieldType::main, state.newPassword, std::nullopt,
                                       [holder](const QString& text) {
                                           if (holder) {
                                               holder->updateNewPassword(text);
                                           }
                                       });
    m_new->setObjectName(QStringLiteral("newPasswordField"));
    m_repeated = new LoginDataPasswordField(PasswordFieldType::repeat, state.repeatedNewPassword, state.newPassword,
                                            [holder](const QString& text) {
                                                if (holder) {
                                                    holder->updateRepeatedNewPassword(text);
                                                }
                                            });
    m_repeated->setObjectName(QStringLiteral("repeatedPasswordField"));
    fields->addWidget(m_old);
    fields->addWidget(m_new);
    fields->addWidget(m_repeated);
    fields->addStretch(1);
    state.formKey.attach(m_form);

    const auto& texts = L10n::current();
    QPointer<ResetPasswordView> self(this);
    MovraSimpleDialogOptions options;
    options.title = texts.settings_page_change_password_title();
    options.content = m_form;
    options.contentStyle = MovraDialogContentStyle::shrinked;
    options.primaryAction = MovraBottomButtonBarAction(texts.settings_page_reset_password(), [self] {
        if (self) {
            self->submit();
        }
    });
    options.secondaryAction = MovraBottomButtonBarAction(texts.lab_device_delete_dialog_abort_button(), [self] {
        if (self) {
            self->cancel();
        }
    });
    auto* dialog = new MovraSimpleDialog(std::move(options), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dialog);

    // The fields show the state's texts; the repetition is checked against the new password.
    selectFrom(
        m_cubit, this, [](const ResetPasswordState& s) { return s.oldPassword; },
        [self](const QString& text) {
            if (self) {
                self->m_old->setText(text);
            }
        });
    selectFrom(
        m_cubit, this, [](const ResetPasswordState& s) { return s.newPassword; },
        [self](const QString& text) {
            if (self) {
                self->m_new->setText(text);
                self->m_repeated->setTextToRepeat(text);
            }
        });
    selectFrom(
        m_cubit, this, [](const ResetPasswordState& s) { return s.repeatedNewPassword; },
        [self](const QString& text) {
            if (self) {
                self->m_repeated->setText(text);
            }
        });
    selectFrom(
        m_cubit, this, [](const ResetPasswordState& s) { return s.isLoading; },
        [self](bool loading) {
            if (!self) {
                return;
            }
            if (loading && !self->m_overlay) {
                self->m_overlay = new MovraProgressIndicatorOverlay(std::nullopt, self->m_form);
                self->m_overlay->setObjectName(QStringLiteral("resetPasswordProgress"));
                self->m_overlay->setMaximumHeight(kOverlayHeight);
                self->m_overlay->show();
            } else if (!loading && self->m_overlay) {
                self->m_overlay->deleteLater();
                self->m_overlay = nullptr;
            }
        });
}

void ResetPasswordView::submit()
{
    if (!m_cubit.state().isLoading) {
        m_cubit.resetPassword();
    }
}

void ResetPasswordView::cancel()
{
    if (!m_cubit.state().isLoading && m_close) {
        m_close();
    }
}

ResetPasswordPage::ResetPasswordPage(std::shared_ptr<MovraUserRepository> users, QWidget* parent,
                                     std::function<void()> onClosed)
    : QWidget(parent)
    , m_onClosed(std::move(onClosed))
{
    setObjectName(QStringLiteral("resetPasswordPage"));
    if (!users) {
        users = borrowProvided<MovraUserRepository>(parent);
    }
    m_cubit = new ResetPasswordCubit(FormKey(), std::move(users), this);
    ProviderScope::of(this)->provide<ResetPasswordCubit>(m_cubit);
    // The sign-in data section beside the dialog's own holder, for the parts of the form that look
    // for it; the passwords themselves stay in the dialog's state.
    m_loginData = new LoginDataCubit(this);
    ProviderScope::of(this)->provide<LoginDataCubit>(m_loginData);

    QPointer<ResetPasswordPage> self(this);
    m_view = new ResetPasswordView(*m_cubit, [self] {
        if (self) {
            self->closeDialog();
        }
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BlocFailureListener<ResetPasswordCubit>(m_view, this));

    listenTo<ResetPasswordState>(
        *m_cubit, this,
        [self](const ResetPasswordState&, const ResetPasswordState&) {
            if (self) {
                self->closeDialog();
            }
        },
        [](const ResetPasswordState& previous, const ResetPasswordState& current) {
            return current.isComplete && !previous.isComplete;
        });
}

ResetPasswordPage::~ResetPasswordPage()
{
    m_cubit->clearPasswords();
    m_cubit->close();
    m_loginData->close();
}

void ResetPasswordPage::closeDialog()
{
    if (DialogRoute* route = DialogRoute::of(this)) {
        route->pop();
        return;
    }
    if (m_onClosed) {
        m_onClosed();
    }
}

QCoro::Task<> ResetPasswordDialog::push(routes::Pusher pusher, Arguments arguments)
{
    QCoro::Task<QVariant> pushed = routes::push(std::move(pusher), std::move(arguments));
    co_await std::move(pushed);
}

QWidget* ResetPasswordDialog::build(QWidget* parent, std::shared_ptr<MovraUserRepository> users)
{
    return new ResetPasswordPage(std::move(users), parent);
}

} // namespace movra
