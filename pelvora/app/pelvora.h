#pragma once

#include "core/authentication/sign_in/sign_in_page_model.h"
#include "core/components/routes/route_arguments.h"
#include "core/config/app_config.h"
#include "core/design/theme/movra_color.h"
#include "pelvora/authenticated_area/authenticated_area_page_scaffold.h"
#include "pelvora/platform/platform_services.h"
#include "pelvora/repositories/repositories_provider.h"
#include "pelvora/router/redirect.h"
#include "pelvora/router/route_table.h"
#include "pelvora/update_check/update_checker.h"

#include <QByteArray>
#include <QPair>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace movra {

class ApplicationShortcuts;
class ChangeStreamBloc;
struct CustomersNavigation;
struct MedicalCaseDialogActions;
struct TreatmentTimelineActions;
class DialogRouteBuilders;
class PushNotificationCubit;
class SettingsCubit;
class ThemeTransition;
class ToolkitTranslations;
class LoadingCubit;
class QuarroRouter;
class RouterOutlet;
class UpdateCheck;

// What the root element needs from start-up and the platform.
struct PelvoraServices
{
    AppConfig config;
    std::unique_ptr<AuthenticationCubit> session;
    WindowControls* window = nullptr;
    std::shared_ptr<const RegistryReader> registry;
    SignInPageModel::Platform signInPlatform;
    std::shared_ptr<UpdateFeedSource> updateFeed;
    std::shared_ptr<UpdateRecordStore> updateRecord;
    UpdateChecker::Opener openUrl;
    QString installedVersion;
    std::function<void()> startTranslationUpdate;
    // The platform's appearance and language (tests pass fixed ones).
    std::function<Brightness()> platformBrightness;
    std::function<QString()> platformLanguage;
};

// The root element: provides the session, the repositories and the application-wide state
// holders to everything below it, ties the session to the router and the change stream, and
// shows the routed page inside the window bar.
class Pelvora : public QWidget
{
    Q_OBJECT

public:
    // Opens a dialog route and completes with its result.
    using RoutePusher = routes::Pusher;

    Pelvora(QuarroRouter& router, AppCaches caches, PelvoraServices services, QWidget* parent = nullptr);
    ~Pelvora() override;

    AuthenticationCubit& session() { return *m_services.session; }
    LoadingCubit& loading() { return *m_loading; }
    UpdateChecker& updateChecker() { return *m_updateChecker; }
    RouterOutlet* outlet() const { return m_outlet; }
    ChangeStreamBloc& changeStream() { return *m_changeStream; }
    SettingsCubit& settings() { return *m_settings; }
    DialogRouteBuilders& dialogs() { return *m_dialogs; }

protected:
    // Tab and Shift+Tab follow the screen, not the order in which pages and their parts were
    // built and rebuilt (Qt's focus chain).
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* buildPage(const std::optional<router::RouteMatch>& match, const QString& location, QWidget* parent);
    QWidget* buildBarePage(const std::optional<router::RouteMatch>& match, const QString& location, QWidget* parent);
    void registerFeatureDialogs();
    QWidget* buildShellPage(const router::RouteMatch& match, QWidget* parent);
    QWidget* buildSettingsPage();
    RoutePusher routePusher();
    using ImageEditor = std::function<QCoro::Task<std::optional<QByteArray>>(
        QWidget* context, std::optional<QByteArray> image, bool isCircular)>;
    ImageEditor imageEditor();
    static QCoro::Task<std::optional<QByteArray>> editImageFlow(QPointer<Pelvora> self, std::optional<QByteArray> image,
                                                                bool isCircular);
    TreatmentTimelineActions timelineActions();
    MedicalCaseDialogActions medicalCaseDialogActions();
    CustomersNavigation customersNavigation();
    QWidget* buildPatientManagerPage(QWidget* parent);
    QWidget* buildMedicalCaseDetailsPage(const router::RouteMatch& match, QWidget* parent);
    void onLocationChanged(const QString& location, const QString& previous);
    void applySettings();
    void useToolkitTexts(const QString& languageCode);
    // The frame of the signed-in page shown, if one is.
    AuthenticatedAreaPageScaffold* shownScaffold() const;
    // The navigation entries the signed-in user sees now.
    NavigationVisibility navigationVisibility() const;
    // The signed-in page shown reads a new language in place (else it is built anew).
    bool shellPageShowsLanguageInPlace() const;
    // The frame of every routed page: push navigation (the change stream's disconnect alert lies
    // over the whole outlet, dialogs included).
    QWidget* wrapPage(QWidget* page, QWidget* parent);

    QuarroRouter& m_router;
    PelvoraServices m_services;
    std::unique_ptr<RepositoriesProvider> m_repositories;
    LoadingCubit* m_loading = nullptr;
    UpdateChecker* m_updateChecker = nullptr;
    UpdateCheck* m_updateCheck = nullptr;
    ChangeStreamBloc* m_changeStream = nullptr;
    PushNotificationCubit* m_push = nullptr;
    DialogRouteBuilders* m_dialogs = nullptr;
    SettingsCubit* m_settings = nullptr;
    // Who the last ended session was: the page it ended on is only theirs to return to.
    std::optional<router::EndedSession> m_endedSession;
    // Light and dark: the tokens switch at once, the toolkit's colours over 200 ms.
    ThemeTransition* m_themeTransition = nullptr;
    RouterOutlet* m_outlet = nullptr;
    // The application's keyboard table, installed for as long as the root lives.
    std::unique_ptr<ApplicationShortcuts> m_shortcuts;
    std::unique_ptr<ToolkitTranslations> m_toolkitTexts;
};

} // namespace movra
