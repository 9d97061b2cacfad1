#pragma once

#include "core/components/features/tenant_settings/tenant_settings_cubit.h"
#include "core/components/features/tenant_settings/tenant_settings_services.h"
#include "core/design/page_layouts/movra_tab_page_view.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace movra {

// The settings page of the signed-in area ("/user_manager"): a sidebar with the user, the
// practice and the software, and beside it the tabs of the selected section. It creates its
// state holder, loads at once and reloads when the change stream reports a change of the user or
// the practice.
class TenantSettingsPage : public QWidget
{
    Q_OBJECT
public:
    TenantSettingsPage(TenantId tenantId, TenantSettingsServices services, QWidget* parent = nullptr);

    TenantSettingsCubit* cubit() const { return m_cubit; }
    // The tab view of the loaded page (null while another view is shown).
    MovraTabPageView* tabs() const { return m_tabs; }
    TenantSettingsViewKind shownKind() const { return m_kind; }

private:
    void onState(const TenantSettingsState& previous, const TenantSettingsState& current);
    void rebuild(const TenantSettingsState& state);
    QWidget* loadedView(const TenantSettingsState& state);
    QWidget* errorView(const TenantSettingsState& state);
    QWidget* sidebar(const TenantSettingsState& state);
    QWidget* collapsedHeader(const TenantSettingsState& state);
    MovraTabPageView* tabView(const TenantSettingsState& state);
    QWidget* tabPage(TenantSettingsTab tab, const TenantSettingsState& state, QWidget* parent);
    void showAboutDialog(const std::optional<PackageInfo>& packageInfo);

    TenantSettingsServices m_services;
    TenantSettingsCubit* m_cubit;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
    QPointer<MovraTabPageView> m_tabs;
    TenantSettingsViewKind m_kind = TenantSettingsViewKind::loading;
};

// The page for the route "/user_manager" with the practice of its "tenantId".
QWidget* createTenantSettingsPage(const TenantId& tenantId, const TenantSettingsServices& services, QWidget* parent);

} // namespace movra
