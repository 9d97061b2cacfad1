#include "pelvora/app/pelvora.h"

#include "core/authentication/presentation/authentication_page.h"
#include "core/components/edit_image/edit_image_dialog.h"
#include "core/components/features/lab_device_dialog/add_laboratory_device_dialog.h"
#include "core/components/features/invite_team_members/invite_team_member_dialog.h"
#include "core/components/features/box_dialogs/create_box_dialog.h"
#include "core/components/features/box_dialogs/edit_box_dialog.h"
#include "core/components/features/device_management/device_manager_page.h"
#include "core/components/features/lab_order_info/lab_order_info_dialog.h"
#include "core/components/features/reset_password/reset_password_dialog.h"
#include "core/components/features/lab_result_connect/lab_result_connect_dialog.h"
#include "core/components/features/medical_treatment_dialog/medical_treatment_dialog.h"
#include "core/components/features/tenant_settings/tenant_settings_page.h"
#include "core/components/features/patient_history/presentation/patient_history_dialog.h"
#include "core/bloc/provider_scope.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/components/change_stream/change_stream_scaffold.h"
#include "core/components/change_stream/change_stream_session_link.h"
#include "core/components/features/push_navigation/push_navigation_handler.h"
#include "core/components/features/push_navigation/push_notification_cubit.h"
#include "core/components/features/recovery_mode/asset_bundle.h"
#include "core/components/features/recovery_mode/recovery_access_gate.h"
#include "core/config/recovery_key.h"
#include "core/components/features/recovery_mode/recovery_mode_page.h"
#include "core/components/features/recovery_mode/script_runner.h"
#ifndef MOVRA_PRODUCTION
#include "core/components/features/developer/developer_page.h"
#endif
#include "core/repositories/notification/domain/notification_repository.h"
#include "core/common/logging/log.h"
#include "core/components/settings/settings_cubit.h"
#include "core/components/use_cases/pdf_document_store.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/avatars/network_image_cache.h"
#include "core/design/focus/focus_path.h"
#include "core/design/focus/screen_order.h"
#include "core/design/theme/theme_transition.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/movra_error_box_presenter.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/shortcuts/movra_shortcuts.h"
#include "core/design/text/shown_language.h"
#include "core/repositories/change_stream/domain/change_stream_repository.h"
#include "core/repositories/reference_data/domain/reference_data_repositories.h"
#include "kivo_localization/l10n.h"
#include "kivo_localization/toolkit_translations.h"
#include "pelvora/app/after_queued_events.h"
#include "pelvora/loading/loading_cubit.h"
#include "pelvora/loading/loading_page.h"
#include "pelvora/pages/shell_pages.h"
#include "pelvora/router/dialog_route_builders.h"
#include "pelvora/router/quarro_router.h"
#include "pelvora/router/redirect.h"
#include "pelvora/router/router_outlet.h"
#include "pelvora/update_check/update_check.h"
#include "pelvora/window/custom_window_bar.h"

#include <QApplication>
#include <QEvent>
#include <QProcessEnvironment>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>

namespace movra {

namespace {

#ifndef MOVRA_PRODUCTION
// Start-up measurements to the sign-in page: once the page has painted without its waiting box
// (the saved accounts not yet read) and a whole turn of the event loop passes without another
// paint, layout or queued call, the page the user sees is final. That is reported on the
// standard output and ends the run.
class SettledPageReporter final : public QObject
{
public:
    explicit SettledPageReporter(QWidget* page) : QObject(page), m_page(page) { qApp->installEventFilter(this); }
    ~SettledPageReporter() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The check's own queued call is no work of the page's.
        if (m_reported || watched == this) {
            return false;
        }
        ++m_events;
        if (event->type() == QEvent::Paint && !m_painted) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget != nullptr && (widget == m_page || m_page->isAncestorOf(widget))) {
                m_painted = true;
                check();
            }
        }
        return false;
    }

private:
    void check()
    {
        m_seen = m_events;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_events != m_seen) {
                    check();
                    return;
                }
                if (const auto* waiting = m_page->findChild<QWidget*>(QStringLiteral("sign-in-loading-view"));
                    waiting != nullptr && waiting->isVisible()) {
                    // The final page comes with the next paint.
                    m_painted = false;
                    return;
                }
                m_reported = true;
                std::fprintf(stdout, "movra: sign-in page\n");
                std::fflush(stdout);
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    }

    QWidget* m_page;
    long m_events = 0;
    long m_seen = 0;
    bool m_painted = false;
    bool m_reported = false;
};
#endif

// The country list reads every country.
class CountryListReader final : public ReferenceListReader
{
public:
    explicit CountryListReader(std::shared_ptr<CountryRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Result<qsizetype>> readAllCount() override
    {
        auto repository = m_repository;
        auto result = co_await repository->readAll(false);
        if (!result.isSuccess()) {
            co_return Result<qsizetype>::failure(result.failure());
        }
        co_return Result<qsizetype>::success(result.data().size());
    }

private:
    std::shared_ptr<CountryRepository> m_repository;
};

template<class Repository>
std::shared_ptr<Repository> shared(const ProviderScope& scope)
{
    Repository* found = scope.get<Repository>();
    // The scope owns it for the whole run; share without taking ownership.
    return std::shared_ptr<Repository>(found, [](Repository*) {});
}

} // namespace

bool Pelvora::focusNextPrevChild(bool next)
{
    focusNextRound(this, next);
    return true;
}

Pelvora::Pelvora(QuarroRouter& router, AppCaches caches, PelvoraServices services, QWidget* parent)
    : QWidget(parent)
    , m_router(router)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("pelvora"));
    // A control that goes with the part that held it leaves the keyboard on its successor.
    keepFocusInPlace(this);
    ProviderScope* scope = ProviderScope::of(this);

    // The application's keyboard table in place of the toolkit's defaults.
    m_shortcuts = std::make_unique<ApplicationShortcuts>();
    qApp->installEventFilter(m_shortcuts.get());

    // Level 1: the session.
    scope->provide<AuthenticationCubit>(m_services.session.get());
    scope->provide<QuarroRouter>(&m_router);

    // Level 2: every repository.
    m_repositories = std::make_unique<RepositoriesProvider>(m_services.config.grpcConfig, caches, *m_services.session);
    m_repositories->provideTo(*scope);
    // One folder for the documents the user opens, for the whole run: an opened document stays
    // readable after the screen that fetched it has gone.
    const auto documents = std::make_shared<PdfDocumentStore>(PdfDocumentStore::defaultApplicationFolder(),
                                                              std::make_shared<DesktopDocumentOpener>());
    scope->provide<PdfDocumentStore>(documents);
    // One cache of avatar pictures for the whole run; an avatar without it shows only initials.
    NetworkImageCache::setShared(new NetworkImageCache(this));

    // Level 3: the application-wide state holders; the settings first and at once.
    SettingsCubit::Platform platform = SettingsCubit::systemPlatform();
    if (m_services.platformBrightness) {
        platform.brightness = m_services.platformBrightness;
    }
    if (m_services.platformLanguage) {
        platform.languageCode = m_services.platformLanguage;
    }
    m_themeTransition = new ThemeTransition(this);
    m_settings = new SettingsCubit(platform, std::make_shared<const QuarroThemeData>(),
                                   shared<CountryRepository>(*scope), shared<SystemLanguageRepository>(*scope),
                                   shared<MovraUserRepository>(*scope), shared<ReferenceLabRepository>(*scope), this);
    scope->provide<SettingsCubit>(m_settings);
    applySettings();
    // Qt's own texts (context menus, standard buttons, file dialogs) follow the language too.
    m_toolkitTexts = std::make_unique<ToolkitTranslations>();
    useToolkitTexts(m_settings->state().appSystemLanguage.languageCode);
    m_settings->subscribe(this, [this](const SettingsState& previous, const SettingsState& current) {
        if (previous.brightness != current.brightness) {
            applySettings();
        }
        const bool roleChanged = previous.userRole != current.userRole;
        const bool navigationChanged = roleChanged || previous.userHasReferenceLabs != current.userHasReferenceLabs;
        const bool languageChanged = !(previous.appSystemLanguage == current.appSystemLanguage);
        if (languageChanged) {
            useToolkitTexts(current.appSystemLanguage.languageCode);
            announceLanguageChange();
        }
        // Only the signed-in pages depend on these; a page with work in progress is left alone. A
        // page that shows a new language in place keeps its state and what it has read. The role
        // and the reference labs arrive after the first page is shown: the bar takes its entries
        // in place, and only the settings page, whose tabs follow the role, is built anew.
        const bool onSignedInPage = m_router.match() && m_router.match()->route->kind == router::RouteKind::shellPage;
        if (!onSignedInPage || m_outlet == nullptr) {
            return;
        }
        const bool pageFollowsRole = roleChanged && m_router.match()->route->name == router::names::userManagerPage;
        if (pageFollowsRole || (languageChanged && !shellPageShowsLanguageInPlace())) {
            m_outlet->refreshPage();
        } else if (navigationChanged) {
            if (AuthenticatedAreaPageScaffold* scaffold = shownScaffold()) {
                scaffold->setVisibility(navigationVisibility());
            } else {
                m_outlet->refreshPage();
            }
        }
    });
    m_updateChecker = new UpdateChecker(QUrl(m_services.config.updateFeedAddress), m_services.installedVersion,
                                        m_services.updateFeed, m_services.updateRecord, m_services.openUrl, this);
    std::vector<std::shared_ptr<ReferenceListReader>> lists{
        std::make_shared<CountryListReader>(shared<CountryRepository>(*scope)),
        std::make_shared<RepositoryListReader<EMailTypeRepository>>(shared<EMailTypeRepository>(*scope)),
        std::make_shared<RepositoryListReader<PhoneNumberTypeRepository>>(shared<PhoneNumberTypeRepository>(*scope)),
        std::make_shared<RepositoryListReader<AnimalSpeciesRepository>>(shared<AnimalSpeciesRepository>(*scope)),
        std::make_shared<RepositoryListReader<AnimalCoatOfHairRepository>>(shared<AnimalCoatOfHairRepository>(*scope)),
        std::make_shared<RepositoryListReader<IdentificationFeatureTypeRepository>>(
            shared<IdentificationFeatureTypeRepository>(*scope)),
    };
    auto rule = std::shared_ptr<UpdateDisplayRule>(m_updateChecker, [](UpdateDisplayRule*) {});
    m_loading = new LoadingCubit(std::move(lists), rule, m_services.startTranslationUpdate, this);
    scope->provide<LoadingCubit>(m_loading);
    m_changeStream = new ChangeStreamBloc(shared<ChangeStreamRepository>(*scope),
                                          ChangeStreamBloc::applicationStreamTypes(),
                                          sessionCheckOf(*m_services.session), std::make_shared<QtAsyncDelay>(), this);
    scope->provide<ChangeStreamBloc>(m_changeStream);
    // Push messaging never starts on the desktop; the state holder is there for the pages.
    m_push = new PushNotificationCubit(shared<NotificationRepository>(*scope), currentTargetPlatform(), nullptr, this);
    scope->provide<PushNotificationCubit>(m_push);

    // The routed content inside the window bar; dialogs open over the content, below the bar.
    m_outlet = new RouterOutlet(m_router, [this](const auto& match, const QString& location, QWidget* p) {
        return buildPage(match, location, p);
    });
    DialogNavigator::markAsHost(m_outlet);
    scope->provide<ErrorMessageBoxPresenter>(std::make_shared<MovraErrorBoxPresenter>(m_outlet));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The disconnect alert lies over the routed content and the dialogs opened over it.
    QPointer<AuthenticationCubit> session(m_services.session.get());
    auto* changeStreamScaffold = new ChangeStreamScaffold(*m_changeStream, m_outlet, [session] {
        if (session) {
            session->unauthorized();
        }
    });
    layout->addWidget(
        new CustomWindowBar(changeStreamScaffold, QStringLiteral("Movra Quarro"), m_services.window, this));

    m_updateCheck = new UpdateCheck(
        *m_updateChecker, m_outlet, [this] { m_loading->onUpdateDialogFinished(); },
        [this] { m_loading->onUpdateDialogFinished(); }, this);

    m_router.setGuard([this](const router::RouteMatch& match) {
        return router::redirect(m_services.session->state(), m_loading->state().isLoading, match,
                                router::unauthenticatedPaths(), m_endedSession);
    });
    m_dialogs = new DialogRouteBuilders(this);
    scope->provide<DialogRouteBuilders>(m_dialogs);
    registerFeatureDialogs();
    m_router.setDialogPresenter([this](const router::RouteMatch& match, const QVariant& attached) {
        // A modal dialog over a black barrier at 54 % that a click does not close.
        DialogRouteOptions options;
        options.barrierDismissible = false;
        options.barrierColor = qRgba(0, 0, 0, 0x8A);
        const QString name = match.route->name;
        const DialogRouteBuilders::Builder builder = m_dialogs->builderFor(name);
        return showMovraDialog(
            m_outlet,
            [name, builder, match, attached](QWidget* p) {
                return builder ? builder(match, attached, p) : makePendingDialog(name, p);
            },
            options);
    });
    connect(&m_router, &QuarroRouter::locationChanged, this,
            [this](const QString& location, const QString& previous) { onLocationChanged(location, previous); });

    // Every change of the session (not the initial state) runs the guard again.
    m_services.session->subscribe(this, [this](const AuthenticationState& previous,
                                               const AuthenticationState& current) {
        // The session's end (a sign-out, a refresh that failed) closes its dialogs: what they
        // show and what they would still send belong to it, not to whoever signs in next.
        if (std::holds_alternative<AuthorizedState>(previous) && !std::holds_alternative<AuthorizedState>(current)) {
            m_endedSession = router::EndedSession{std::get<AuthorizedState>(previous).userId};
            if (DialogNavigator* dialogs = DialogNavigator::of(m_outlet)) {
                dialogs->popAll();
            }
            m_settings->forgetUser();
        }
        m_router.onAuthenticationStateChange();
    });

    // Signing in starts the change stream, anything else stops it. What one session read (the
    // entity caches, avatar pictures, opened documents) goes when it ends, when another signs
    // in, and when the practice or branch changes.
    RepositoriesProvider* repositories = m_repositories.get();
    followSession(*m_services.session, *m_changeStream, [repositories, documents] {
        repositories->clearEntityCaches();
        documents->clear();
        if (NetworkImageCache* pictures = NetworkImageCache::shared()) {
            pictures->clear();
        }
    });

    if (m_router.location().isEmpty()) {
        m_router.go(router::kInitialLocation);
    }
    // The settings and the update check read the backend: that starts with the event loop, after
    // the first frame, and after the loading page has asked for its first reference list (queued
    // as the page was built above), which the sign-in page waits for. Their own set-up then runs
    // while that answer is on its way.
    runAfterQueuedEvents(this, [this] { m_settings->initialize(); });
    runAfterQueuedEvents(this, [this] { m_updateCheck->start(); });
}

Pelvora::~Pelvora()
{
    m_router.setGuard({});
    m_router.setDialogPresenter({});
    // Pages first, then the state holders, while the repositories and the session they use are
    // still there.
    delete m_outlet;
    m_outlet = nullptr;
    delete m_updateCheck;
    delete m_loading;
    delete m_settings;
    delete m_changeStream;
    delete m_push;
    delete m_updateChecker;
}

void Pelvora::useToolkitTexts(const QString& languageCode)
{
    if (!m_toolkitTexts->use(languageCode)) {
        // Qt's texts then stay English; the application's own texts are not affected.
        logInfo(QStringLiteral("No translations of the toolkit's own texts for \"") + languageCode +
                    QStringLiteral("\" in ") + m_toolkitTexts->directory(),
                QStringLiteral("Pelvora"));
    }
}

void Pelvora::applySettings()
{
    const SettingsState& state = m_settings->state();
    m_themeTransition->setTheme(std::make_shared<const ToolkitTheme>(state.theme()->forBrightness(state.brightness)));
}

void Pelvora::onLocationChanged(const QString& location, const QString& previous)
{
    const bool leftLoadingPage = QUrl(previous).path() == QLatin1String("/") &&
                                 QUrl(location).path() != QLatin1String("/");
    if (!leftLoadingPage || m_services.window == nullptr) {
        return;
    }
    // Before the new page's first frame, so that the page is painted once, at the window's
    // final size, and not a second time when the window grows.
    WindowSizeManager::resizeWindow(*m_services.window, CheckPlatformDependencies(m_services.registry));
}

AuthenticatedAreaPageScaffold* Pelvora::shownScaffold() const
{
    QWidget* page = m_outlet != nullptr ? m_outlet->currentPage() : nullptr;
    return page != nullptr ? page->findChild<AuthenticatedAreaPageScaffold*>() : nullptr;
}

NavigationVisibility Pelvora::navigationVisibility() const
{
    const SettingsState& settings = m_settings->state();
    return {settings.userRole == MovraTenantUserType::administrator, settings.userHasReferenceLabs};
}

bool Pelvora::shellPageShowsLanguageInPlace() const
{
    AuthenticatedAreaPageScaffold* scaffold = shownScaffold();
    return scaffold != nullptr && showsLanguageInPlace(scaffold->child());
}

QWidget* Pelvora::wrapPage(QWidget* page, QWidget* parent)
{
    return new PushNavigationHandler(*m_services.session, m_push, page, parent);
}

QWidget* Pelvora::buildPage(const std::optional<router::RouteMatch>& match, const QString& location, QWidget* parent)
{
    return wrapPage(buildBarePage(match, location, parent), parent);
}

QWidget* Pelvora::buildBarePage(const std::optional<router::RouteMatch>& match, const QString& location,
                                QWidget* parent)
{
    if (!match) {
        return new RouteErrorPage(
            location, [this] { m_router.go(QStringLiteral("/")); }, parent);
    }
    const QString& name = match->route->name;
    if (name == router::names::loadingPage) {
        const auto carried = match->queryValue(QStringLiteral("redirect"));
        const QString redirect =
            carried && !carried->isEmpty() && router::isSafeTarget(*carried) ? *carried : router::kInitialLocation;
        return new LoadingScaffold(redirect, m_router, parent);
    }
    if (name == router::names::authenticationPage) {
        AuthenticationPageOptions options;
        if (CheckPlatformDependencies(m_services.registry).isDeviceATavrinBox()) {
            options.recoveryMode = [this] { m_router.goNamed(router::names::recoveryMode); };
        }
        options.openUrl = [this](const QUrl& url) {
            if (m_services.openUrl) {
                m_services.openUrl(url);
            }
        };
        QPointer<SettingsCubit> settings(m_settings);
        options.userAuthorized = [settings](const QString& accessToken) {
            if (settings) {
                settings->fetchCurrentUserSettings(accessToken);
            }
        };
        options.sessionStarted = [settings] {
            if (settings) {
                settings->fetchCurrentUserSettings();
                settings->checkTestGuide();
            }
        };
        AuthenticationPage* page =
            createSignInPage(m_services.config, *m_services.session, m_services.signInPlatform, options).release();
        page->setObjectName(QStringLiteral("signInPage"));
        page->setParent(parent);
#ifndef MOVRA_PRODUCTION
        if (qEnvironmentVariableIsSet("MOVRA_TEST_QUIT_AFTER_SIGN_IN_PAGE")) {
            new SettledPageReporter(page);
        }
#endif
        return page;
    }
    if (name == router::names::recoveryMode) {
        auto* page = createRecoveryModeScaffold(
            std::make_shared<ResourceAssetBundle>(),
            std::make_shared<RecoveryAccessGate>(loadRecoveryAccessKey(QProcessEnvironment::systemEnvironment()),
                                                 std::make_shared<SystemClock>()),
            std::make_shared<ProcessScriptRunner>(), [this] { m_router.goNamed(router::names::authenticationPage); },
            parent);
        page->setObjectName(QStringLiteral("recoveryModePage"));
        return page;
    }
    return buildShellPage(*match, parent);
}

} // namespace movra
