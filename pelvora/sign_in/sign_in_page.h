#pragma once

#include "core/authentication/sign_in/sign_in_page_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QVBoxLayout;

namespace movra {

class MovraButton;
class MovraText;

// The sign-in page of "/login": starts the browser sign-in and, when the user has a choice,
// lists the practices and branches to sign in to. Its state holders live as long as the page.
class SignInPage : public QWidget {
    Q_OBJECT

public:
    SignInPage(const AppConfig& config, AuthenticationCubit& session, SignInPageModel::Platform platform,
               std::function<void()> onRecoveryMode, QWidget* parent = nullptr);
    ~SignInPage() override;

private:
    void showBranchChoice(const auth::TenantBranches& tenants);

    std::unique_ptr<SignInPageModel> m_model;
    QLineEdit* m_email = nullptr;
    MovraButton* m_signIn = nullptr;
    MovraText* m_status = nullptr;
    QWidget* m_choices = nullptr;
    QVBoxLayout* m_choiceLayout = nullptr;
};

} // namespace movra
