/*
 * Loads the signed-in user, the tenant and the application's version for the settings, and decides
 * which view, tabs and titles to show. init() runs the three loads side by side; each writes its
 * part into the shared state through update(), and isLoading is cleared only after the last one.
 * Changing the section alters the same state without loading anything. The free functions derive
 * their answers from their arguments and the current language alone.
 */
#include "core/components/features/tenant_settings/tenant_settings_cubit.h"

#include "kivo_localization/l10n.h"

#include <QCoreApplication>

namespace movra {

QString toString(TenantSettingsSidebarType type)
{
    // The tenant section, for example, gives "TenantSettingsSidebarType.tenant".
    return QStringLiteral("TenantSettingsSidebarType.") + sectionName(type);
}

QString sectionName(TenantSettingsSidebarType type)
{
    switch (type) {
    case TenantSettingsSidebarType::user: return QStringLiteral("user");
    case TenantSettingsSidebarType::tenant: return QStringLiteral("tenant");
    case TenantSettingsSidebarType::software: return QStringLiteral("software");
    }
    // A value outside the enum is treated as the user section.
    return QStringLiteral("user");
}

QString PackageInfo::displayText() const
{
    // Without a version the text is empty, even if a build number is known. Version "1.4.0" with
    // build "812" gives "1.4.0 (812)".
    if (version.isEmpty()) {
        return QString();
    }
    return version + QStringLiteral(" (") + buildNumber + QLatin1Char(')');
}

TenantSettingsViewKind tenantSettingsViewKind(const TenantSettingsState& state)
{
    // The loaded view stays during a reload; a failure replaces it.
    if (state.user && state.tenant && !state.failure) {
        return TenantSettingsViewKind::loaded;
    }
    // Until the data is complete, loading wins over a failure: if the tenant read fails first, the
    // error appears only once isLoading is cleared.
    if (state.isLoading) {
        return TenantSettingsViewKind::loading;
    }
    if (state.failure) {
        return TenantSettingsViewKind::error;
    }
    // Loading has ended without a failure, yet the user or the tenant is missing, for example
    // after a successful read that held no user.
    return TenantSettingsViewKind::loading;
}

QList<TenantSettingsTab> tenantSettingsTabs(TenantSettingsSidebarType section, bool isTabAdministrator)
{
    switch (section) {
    case TenantSettingsSidebarType::user: return {TenantSettingsTab::userSettings, TenantSettingsTab::userLegal};
    case TenantSettingsSidebarType::tenant:
        // Integrations is the only tab that depends on the role. It comes last, so the other two
        // keep their positions for everyone.
        if (isTabAdministrator) {
            return {TenantSettingsTab::team, TenantSettingsTab::tenantLegal, TenantSettingsTab::integrations};
        }
        return {TenantSettingsTab::team, TenantSettingsTab::tenantLegal};
    case TenantSettingsSidebarType::software: return {TenantSettingsTab::units};
    }
    return {};
}

QString tenantSettingsTabTitle(TenantSettingsTab tab)
{
    const L10nInternal& texts = L10n::current();
    switch (tab) {
    case TenantSettingsTab::userSettings: return texts.settings_page_sidebar_title();
    case TenantSettingsTab::userLegal:
    case TenantSettingsTab::tenantLegal: return texts.settings_tab_bar_legal_title();
    case TenantSettingsTab::team: return texts.settings_tab_bar_member_title();
    case TenantSettingsTab::integrations: return texts.settings_api_page_title();
    case TenantSettingsTab::units: return texts.settings_parameter_page_title();
    }
    return QString();
}

bool isSidebarAdministrator(const MovraUserHuman* user)
{
    // The cast gives null both for a null user and for one that is not a tenant user, and either
    // way the answer is false.
    const auto* member = dynamic_cast<const MovraUserTenant*>(user);
    return member && member->tenantUserData().tenantUserType == MovraTenantUserType::administrator;
}

bool isTabAdministrator(const SettingsState& settings)
{
    // Relies on the role in the settings state, whereas isSidebarAdministrator() looks at a user
    // object. The two answers come from different sources and need not change at the same moment.
    return settings.userRole == MovraTenantUserType::administrator;
}

// An empty version reader is replaced by applicationVersion(), so loadVersion() can call m_version
// without a check.
TenantSettingsCubit::TenantSettingsCubit(TenantId tenantId, std::shared_ptr<TenantRepository> tenants,
                                         std::shared_ptr<MovraUserRepository> users, VersionReader version,
                                         QObject* parent)
    : KivoCubitBase<TenantSettingsState>(TenantSettingsState(), parent)
    , m_tenantId(std::move(tenantId))
    , m_tenants(std::move(tenants))
    , m_users(std::move(users))
    , m_version(version ? std::move(version) : VersionReader(&TenantSettingsCubit::applicationVersion))
{
}

PackageInfo TenantSettingsCubit::applicationVersion()
{
    // The build number travels as the version's last part after a "+" ("1.4.0+812").
    const QString full = QCoreApplication::applicationVersion();
    const qsizetype plus = full.indexOf(QLatin1Char('+'));
    // Without a "+" the whole text is the version and the build number stays empty.
    if (plus < 0) {
        return PackageInfo{full, QString()};
    }
    // In "1.4.0+812" the plus is at position 5: the first 5 characters give "1.4.0", and the text
    // from position 6 on gives "812".
    return PackageInfo{full.left(plus), full.mid(plus + 1)};
}

void TenantSettingsCubit::update(const std::function<void(TenantSettingsState&)>& change)
{
    // Nothing suspends between copying and emitting, so loads that finish one after the other each
    // build on the newest state and keep the other's fields.
    TenantSettingsState next = state();
    change(next);
    emitState(std::move(next));
}

QCoro::Task<> TenantSettingsCubit::init()
{
    return loadInSteps([this](const LoadRun& run) { return readAll(run); });
}

QCoro::Task<> TenantSettingsCubit::readAll(LoadRun run)
{
    update([](TenantSettingsState& s) { s.isLoading = true; });
    // Started together; each applies its own result when it arrives.
    auto user = run.begin([&] { return loadUser(run); });
    auto tenant = run.begin([&] { return loadTenant(run); });
    auto version = run.begin([&] { return loadVersion(); });
    // The loads have already been begun, so the order of waiting decides nothing about which
    // result appears first.
    co_await run.read(std::move(user));
    co_await run.read(std::move(tenant));
    co_await run.read(std::move(version));
    update([](TenantSettingsState& s) { s.isLoading = false; });
}

QCoro::Task<> TenantSettingsCubit::loadUser(LoadRun run)
{
    const auto users = m_users;
    const Result<std::shared_ptr<const MovraUserHuman>> result =
        co_await run.read([&] { return users->readCurrentUser<MovraUserHuman>(); });
    if (result.isFailure()) {
        // Capturing by reference is fine here, because update() runs the change before it returns.
        update([&](TenantSettingsState& s) { s.failure = result.failure(); });
    } else if (result.data()) {
        update([&](TenantSettingsState& s) { s.user = result.data(); });
    }
}

QCoro::Task<> TenantSettingsCubit::loadTenant(LoadRun run)
{
    // The copy keeps the repository alive while the read is under way, independently of this
    // cubit.
    const auto tenants = m_tenants;
    const Result<TenantTenant> result = co_await run.read([&] { return tenants->readTenant(m_tenantId); });
    if (result.isFailure()) {
        update([&](TenantSettingsState& s) { s.failure = result.failure(); });
    } else {
        update([&](TenantSettingsState& s) {
            s.tenant = result.data();
            // Taken from the same answer as the tenant and emitted with it, so the two always
            // match after a read.
            s.avatar = result.data().avatarLink;
        });
    }
}

QCoro::Task<> TenantSettingsCubit::loadVersion()
{
    const PackageInfo info = m_version();
    update([&](TenantSettingsState& s) { s.packageInfo = info; });
    // Makes this function a coroutine although it awaits nothing, so readAll() can begin it and
    // wait for it like the other two loads.
    co_return;
}

void TenantSettingsCubit::changeActiveSidebarItem(TenantSettingsSidebarType section)
{
    // Only the selection changes; the loaded data, a failure and isLoading stay as they are.
    update([section](TenantSettingsState& s) { s.activeSidebarItem = section; });
}

} // namespace movra
