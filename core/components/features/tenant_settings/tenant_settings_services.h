#pragma once

#include "core/components/features/tenant_settings/tenant_settings_cubit.h"
#include "core/components/routes/route_arguments.h"
#include "core/bloc/state_holder.h"
#include "core/components/change_stream/change_stream_state.h"
#include "core/design/text/shown_language.h"
#include "core/repositories/lab_data/domain/lab_data_repository.h"
#include "core/repositories/notification/domain/notification_repository.h"
#include "core/repositories/tenant/domain/tenant_repository.h"
#include "core/repositories/user/domain/movra_user_repository.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

namespace movra {

class SettingsCubit;

// What the settings page needs from the application: the repositories, the settings state
// holder, the change stream, navigation and the sign-out. The shell fills it once.
struct TenantSettingsServices
{
    using Query = QList<QPair<QString, QString>>;

    std::shared_ptr<MovraUserRepository> users;
    std::shared_ptr<TenantRepository> tenants;
    std::shared_ptr<NotificationRepository> notifications;
    std::shared_ptr<LabDataRepository> labData;
    QPointer<SettingsCubit> settings;
    // The application's change stream; the page and its tabs re-read what it changes. Without
    // one they read once.
    QPointer<StateHolder<ChangeStreamState>> changeStream;
    // Opens a dialog route by name; the dialogs' results are not used here.
    routes::Pusher pushRoute;
    // Opens an address outside the application; the outcome is not reported.
    std::function<void(const QUrl& url)> openUrl;
    std::function<void()> signOut;
    TenantSettingsCubit::VersionReader version;
    // Replaces the "Team" tab's own team list when given (tests, previews).
    std::function<QWidget*(QWidget* parent)> teamPage;
};

// Builds its content when it is shown and destroys it when it is hidden, so a tab's state
// holder lives only while its tab is shown.
class MountWhileShown : public QWidget
{
    Q_OBJECT
public:
    explicit MountWhileShown(std::function<QWidget*(QWidget* parent)> builder, QWidget* parent = nullptr);
    QWidget* content() const { return m_content; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // A content that does not show a new language in place is built anew.
    void changeEvent(QEvent* event) override;

private:
    std::function<QWidget*(QWidget* parent)> m_builder;
    QPointer<QWidget> m_content;
    ShownLanguage m_language;
};

} // namespace movra
