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

    const BranchSelectionModel& model() const { return m_model; }
    MovraAuthenticationDialog* dialog() const { return m_dialog; }
    SimpleComboBox* tenantBox() const { return m_tenantBox; }
    SimpleComboBox* branchBox() const { return m_branchBox; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void logIn();

    BranchSelectionModel m_model;
    std::function<void(const auth::Tenant&, const auth::Branch&)> m_onSelected;
    std::function<void()> m_onBack;
    MovraAuthenticationDialog* m_dialog = nullptr;
    SimpleComboBox* m_tenantBox = nullptr;
    SimpleComboBox* m_branchBox = nullptr;
    bool m_couldLogIn = false;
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
    BranchSelectionForm* form() const { return m_form; }
    QWidget* current() const { return m_current; }

private:
    void render(const BranchState& state);

    std::function<void(const auth::Tenant&, const auth::Branch&)> m_onSelected;
    std::function<void()> m_onBack;
    bool m_stale;
    std::optional<auth::TenantBranches> m_shown;
    bool m_built = false;
    QPointer<QWidget> m_current;
    QPointer<BranchSelectionForm> m_form;
};

} // namespace auth_ui
} // namespace movra
