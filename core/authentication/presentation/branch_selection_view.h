#pragma once

#include "core/authentication/sign_in/branch_cubit.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace movra {

class MovraAuthenticationDialog;

namespace auth_ui {

class SimpleComboBox;

// The choice of practice and location: two combo boxes, "Log in" once both are chosen,
// "Back" and "Cancel" to return to the start. Enter logs in when it can.
class BranchSelectionForm : public QWidget
{
    Q_OBJECT
public:
    BranchSelectionForm(auth::TenantBranches tenants,
                        std::function<void(const auth::Tenant&, const auth::Branch&)> onSelected,
                        std::function<void()> onBack, QWidget* parent = nullptr);

    const BranchSelectionModel& model() const { return model_; }
    MovraAuthenticationDialog* dialog() const { return dialog_; }
    SimpleComboBox* tenantBox() const { return tenantBox_; }
    SimpleComboBox* branchBox() const { return branchBox_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void logIn();

    BranchSelectionModel model_;
    std::function<void(const auth::Tenant&, const auth::Branch&)> onSelected_;
    std::function<void()> onBack_;
    MovraAuthenticationDialog* dialog_ = nullptr;
    SimpleComboBox* tenantBox_ = nullptr;
    SimpleComboBox* branchBox_ = nullptr;
    bool couldLogIn_ = false;
};

// Follows the branch holder while the user is known: the loading view until the practices
// are loaded, then the form. A list left over from an earlier sign-in on this page is never
// offered: until the holder changes again it counts as still loading.
class BranchSelectionView : public QWidget
{
    Q_OBJECT
public:
    BranchSelectionView(BranchCubit& branches, bool startsStale,
                        std::function<void(const auth::Tenant&, const auth::Branch&)> onSelected,
                        std::function<void()> onBack, QWidget* parent = nullptr);

    // The form, or null while the loading view is shown.
    BranchSelectionForm* form() const { return form_; }
    QWidget* current() const { return current_; }

private:
    void render(const BranchState& state);

    std::function<void(const auth::Tenant&, const auth::Branch&)> onSelected_;
    std::function<void()> onBack_;
    bool stale_;
    std::optional<auth::TenantBranches> shown_;
    bool built_ = false;
    QPointer<QWidget> current_;
    QPointer<BranchSelectionForm> form_;
};

} // namespace auth_ui
} // namespace movra
