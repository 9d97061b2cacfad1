#pragma once

#include "core/components/features/tenant_settings/tenant_settings_cubit.h"
#include "core/components/features/tenant_settings/tenant_settings_services.h"
#include "core/design/page_layouts/movra_master_detail_layout.h"
#include "core/design/page_layouts/movra_tab_page_view.h"
#include "core/design/text/shown_language.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace movra {

struct MovraAvatarAccordionOptions;

// A part of a view that can be built anew in place (for a new language) while its neighbours
// stay. A part that is not shown (the other form of a responsive layout) is built anew only when
// it is shown next.
class ViewSlot : public QWidget
{
    Q_OBJECT
public:
    explicit ViewSlot(std::function<QWidget*()> builder, QWidget* parent = nullptr);
    QWidget* content() const { return m_content; }
    void rebuild();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();

    std::function<QWidget*()> m_builder;
    QPointer<QWidget> m_content;
    bool m_stale = false;
};

// The settings page of the signed-in area ("/user_manager"): a sidebar with the user, the
// practice and the software, and beside it the tabs of the selected section. It creates its
// state holder, loads at once and reloads when the change stream reports a change of the user or
// the practice. A new language is shown in place, without reading anything again.
class TenantSettingsPage : public QWidget
{
    Q_OBJECT
public:
    TenantSettingsPage(TenantId tenantId, TenantSettingsServices services, QWidget* parent = nullptr);

    TenantSettingsCubit* cubit() const { return m_cubit; }
    // The tab view of the loaded page (null while another view is shown).
    MovraTabPageView* tabs() const { return m_tabs; }
    TenantSettingsViewKind shownKind() const { return m_kind; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void onState(const TenantSettingsState& previous, const TenantSettingsState& current);
    void showLanguage(const TenantSettingsState& state);
    void rebuild(const TenantSettingsState& state);
    QWidget* loadedView(const TenantSettingsState& state);
    QWidget* errorView(const TenantSettingsState& state);
    QWidget* sidebar(const TenantSettingsState& state);
    // The options of the sidebar's entries (my data, the practice, the software) in the current language.
    QList<MovraAvatarAccordionOptions> sidebarEntries(const TenantSettingsState& state);
    // The sidebar `slot` shows, in the current language on its own widgets; false where it cannot
    // be (not shown, or an entry's details dialog open): the slot builds it anew then.
    bool showLanguageInSidebar(ViewSlot* slot);
    QWidget* collapsedHeader(const TenantSettingsState& state);
    MovraTabPageView* tabView(const TenantSettingsState& state);
    QWidget* tabPage(TenantSettingsTab tab, const TenantSettingsState& state, QWidget* parent);
    void showAboutDialog(const std::optional<PackageInfo>& packageInfo);

    TenantSettingsServices m_services;
    TenantSettingsCubit* m_cubit;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
    QPointer<MovraTabPageView> m_tabs;
    QPointer<MovraMasterDetailLayout> m_loaded;
    QPointer<ViewSlot> m_sidebar;
    QPointer<ViewSlot> m_expandedHeader;
    QPointer<ViewSlot> m_collapsedHeader;
    // What the loaded view shows (its parts may be built anew later).
    std::optional<TenantSettingsState> m_viewState;
    TenantSettingsViewKind m_kind = TenantSettingsViewKind::loading;
    ShownLanguage m_language;
};

// The page for the route "/user_manager" with the practice of its "tenantId".
QWidget* createTenantSettingsPage(const TenantId& tenantId, const TenantSettingsServices& services, QWidget* parent);

} // namespace movra
