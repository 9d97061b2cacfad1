#pragma once

#include "core/components/features/tenant_settings/team_member_cubits.h"
#include "core/components/features/tenant_settings/tenant_settings_services.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace movra {

// One member's card; reads the member and the signed-in user and follows the member's changes.
class TenantTeamMemberItem : public QWidget
{
    Q_OBJECT
public:
    TenantTeamMemberItem(UserId userId, const TenantSettingsServices& services, std::function<void()> reloadList,
                         QWidget* parent = nullptr);
    TenantTeamMemberItemCubit* cubit() const { return m_cubit; }
    // Wide enough for the member's whole e-mail address: the grid puts fewer cards in a line rather
    // than cut it, and cuts it (with the whole address as tooltip) only where one card fills the line.
    QSize minimumSizeHint() const override;

private:
    void rebuild(const TenantTeamMemberItemState& state);

    TenantSettingsServices m_services;
    std::function<void()> m_reloadList;
    TenantTeamMemberItemCubit* m_cubit;
    QVBoxLayout* m_body;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_email;
    TeamMemberCardKind m_shownKind = TeamMemberCardKind::loading;
};

// The "Team" tab: one card per user of the practice, four to a row on medium and large displays.
class TenantTeamMember : public QWidget
{
    Q_OBJECT
public:
    TenantTeamMember(const TenantSettingsServices& services, QWidget* parent = nullptr);
    TenantTeamMemberCubit* cubit() const { return m_cubit; }

private:
    void rebuild(const TenantTeamMemberState& state);

    TenantSettingsServices m_services;
    TenantTeamMemberCubit* m_cubit;
    QVBoxLayout* m_body;
    QPointer<QWidget> m_content;
    TenantTeamMemberViewKind m_shownKind = TenantTeamMemberViewKind::loading;
    QList<UserId> m_shownIds;
};

} // namespace movra
