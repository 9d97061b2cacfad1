#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/components/settings/settings_state.h"
#include "core/repositories/tenant/domain/tenant_repository.h"
#include "core/repositories/user/domain/movra_user_repository.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

// The sections of the settings sidebar, in their order.
enum class TenantSettingsSidebarType { user, tenant, software };

// "TenantSettingsSidebarType.user"
QString toString(TenantSettingsSidebarType type);
// "user": the identity of the section's tab view.
QString sectionName(TenantSettingsSidebarType type);

// The application's version as the about dialog shows it.
struct PackageInfo
{
    QString version;
    QString buildNumber;

    // "1.2.3 (45)"; empty without a version.
    QString displayText() const;
    bool operator==(const PackageInfo&) const = default;
};

struct TenantSettingsState : KivoCubitBaseState
{
    TenantSettingsState() { isLoading = true; }

    std::shared_ptr<const MovraUserHuman> user;
    std::optional<TenantTenant> tenant;
    TenantSettingsSidebarType activeSidebarItem = TenantSettingsSidebarType::user;
    std::optional<PackageInfo> packageInfo;
    std::optional<QString> avatar;

    bool operator==(const TenantSettingsState& other) const
    {
        const bool sameUser = user == other.user || (user && other.user && *user == *other.user);
        return KivoCubitBaseState::operator==(other) && sameUser && tenant == other.tenant &&
               activeSidebarItem == other.activeSidebarItem && packageInfo == other.packageInfo &&
               avatar == other.avatar;
    }
};

// Which of the page's views the state asks for.
enum class TenantSettingsViewKind { loaded, loading, error };
TenantSettingsViewKind tenantSettingsViewKind(const TenantSettingsState& state);

// The tab pages of the sections.
enum class TenantSettingsTab { userSettings, userLegal, team, tenantLegal, integrations, units };
// The tabs of a section in their order; "Integrations" only for an administrator by the settings'
// role.
QList<TenantSettingsTab> tenantSettingsTabs(TenantSettingsSidebarType section, bool isTabAdministrator);
QString tenantSettingsTabTitle(TenantSettingsTab tab);

// The practice accordion's edit button and "Add team member" follow the loaded user's own role.
bool isSidebarAdministrator(const MovraUserHuman* user);
// The "Integrations" tab follows the role the application's settings hold.
bool isTabAdministrator(const SettingsState& settings);


// The settings page: the signed-in user, the practice and the application's version, and the
// selected sidebar section.
class TenantSettingsCubit : public KivoCubitBase<TenantSettingsState>
{
public:
    using VersionReader = std::function<PackageInfo()>;

    TenantSettingsCubit(TenantId tenantId, std::shared_ptr<TenantRepository> tenants,
                        std::shared_ptr<MovraUserRepository> users, VersionReader version = {},
                        QObject* parent = nullptr);

    // The version of the running application (its name and version as set at start-up).
    static PackageInfo applicationVersion();

    // Reads the user, the practice and the version at once; each result is applied when it
    // arrives, and one failed read does not stop the others.
    QCoro::Task<> init();
    void changeActiveSidebarItem(TenantSettingsSidebarType section);

    const TenantId& tenantId() const { return m_tenantId; }

private:
    QCoro::Task<> readAll(LoadRun run);
    QCoro::Task<> loadUser(LoadRun run);
    QCoro::Task<> loadTenant(LoadRun run);
    QCoro::Task<> loadVersion();
    void update(const std::function<void(TenantSettingsState&)>& change);

    TenantId m_tenantId;
    std::shared_ptr<TenantRepository> m_tenants;
    std::shared_ptr<MovraUserRepository> m_users;
    VersionReader m_version;
};

} // namespace movra
