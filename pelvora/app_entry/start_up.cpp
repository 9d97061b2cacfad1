#include "pelvora/app_entry/start_up.h"

#include "core/authentication/platform/timers.h"
#include "core/authentication/platform/system_browser.h"
#include "core/authentication/previous_accounts/keychain_secure_store.h"
#include "core/authentication/previous_accounts/prefetching_secure_store.h"
#include "core/authentication/previous_accounts/user_data_source_secure_storage.h"
#include "core/bloc/provider_scope.h"
#include "core/common/helpers/url_launcher.h"
#include "core/common/logging/log.h"
#include "core/config/config_util.h"
#include "core/design/theme/kivo_theme.h"
#include "core/design/theme/toolkit_theme.h"
#include "host/app_abi/app_host.h"
#include "kivo_localization/kivo_localization.h"
#include "kivo_localization/l10n.h"
#include "pelvora/app/host_window_controls.h"
#include "pelvora/app/pelvora.h"
#include "pelvora/loading/loading_cubit.h"
#include "pelvora/loading/loading_page.h"
#include "pelvora/router/quarro_router.h"
#include "tulm_api/grpc/channel_factory.h"

#include <QCoreApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace movra {

namespace {

std::shared_ptr<AppLogger> setLogger(Environment environment, std::shared_ptr<CrashReportingClient> client)
{
    auto logger = makeLoggerForEnvironment(environmentName(environment), std::move(client));
    LoggerConfig::instance().setLogger(logger);
    return logger;
}

QString installedVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral(MOVRA_APP_VERSION) : version;
}

} // namespace

bool setUpOptionalServices(const AppConfig& config, OtaTranslationClient& translations)
{
    // No crash-reporting client is part of this build: said once, quietly.
    logInfo(config.crashReportingAddress.isEmpty()
                ? QStringLiteral("Crash reports are not sent: no crash-reporting address is configured")
                : QStringLiteral("Crash reports are not sent: this build has no crash-reporting client"),
            QStringLiteral("StartUp"));
    const bool configured = KivoLocalization::init(
        translations, OtaTranslationSettings{config.translation.distributionId, config.translation.accessToken});
    if (!configured && config.translation.accessToken.isEmpty()) {
        // Without its token the service cannot be asked; that is a set-up, not an error of each start.
        logInfo(QStringLiteral("Over-the-air translations are off: no translation-service token is configured"),
                QStringLiteral("StartUp"));
    } else if (!configured) {
        // A token was given but the settings are not usable (the token itself is never logged).
        logWarning(QStringLiteral("Over-the-air translations are off: the translation-service token or "
                                  "distribution identifier is not well-formed"),
                   QStringLiteral("StartUp"));
    }
    return configured;
}

void StartUp::reportStartFailure(const char* what)
{
    std::fprintf(stderr, "movra: the application could not start: %s\n", what);
}

StartUp::StartUp(const AppHost* host, QWidget* viewSlot)
    : m_config(ConfigUtil::createConfig())
    , m_crashReporting(std::make_shared<NoCrashReportingClient>())
{
    setLogger(m_config.environment, m_crashReporting);
    logDebug(QStringLiteral("Environment: ") + environmentName(m_config.environment));

    // A backend without TLS off this machine would get the bearer token in clear text: say so
    // and build nothing that could send a request.
    const QString refusal = m_config.grpcConfig.transportRefusal();
    if (!refusal.isEmpty()) {
        logError(refusal, nullptr, QStringLiteral("StartUp"));
        reportStartFailure(refusal.toLocal8Bit().constData());
        auto* layout = viewSlot->layout() != nullptr ? viewSlot->layout() : new QVBoxLayout(viewSlot);
        auto* message = new QLabel(refusal, viewSlot);
        message->setObjectName(QStringLiteral("startRefusal"));
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignCenter);
        message->setMargin(32);
        layout->addWidget(message);
        return;
    }

    // The saved accounts first: the platform's store answers over IPC on a thread of its own while
    // the connection is made and the loading page runs, and the sign-in page shows them in its
    // first frame.
    auto secureStore = std::make_shared<PrefetchingSecureStore>(std::make_shared<KeychainSecureStore>());
    secureStore->prefetch(QString::fromLatin1(UserDataSourceSecureStorage::kKey));
#ifndef MOVRA_PRODUCTION
    // Start-up measurements of the reference reads: from the connection's start to the last answer.
    const auto readsStarted = std::chrono::steady_clock::now();
#endif
    // The backend's connection: its TCP and TLS round trips run on a thread of their own while the
    // root element and the loading page are built, and the loading page's first read finds it up.
    m_backend = std::make_unique<EarlyTulmConnection>(m_config.grpcConfig);

    // Texts first: every element below reads the catalogue when it is built.
    L10n::load(u"en");
    // The platform's language at once when it is one of ours: the loading and sign-in pages are
    // built before the settings have read the list of languages, and must not show English for a
    // moment first. The settings choose the same language once the list is there.
    (void)L10n::tryLoad(QLocale::languageToCode(QLocale::system().language()));
    m_translations = std::make_unique<UnavailableOtaTranslationClient>();
    const bool translationsConfigured = setUpOptionalServices(m_config, *m_translations);
    setApplicationTheme(std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));

    m_router = std::make_unique<QuarroRouter>();
    // The router's refresh notifier; nothing notifies it today, the root element refreshes the
    // router itself on every change of the session.
    m_router->setRefreshListenable(new RouterRefreshListenable(m_router.get()));
    m_router->setObserver([client = m_crashReporting](const QString& from, const QString& to) {
        client->addNavigationBreadcrumb(from, to);
    });
    AppCaches caches = AppCaches::create();

    m_network = std::make_unique<QNetworkAccessManager>();
    m_browser = std::make_unique<auth::DesktopSystemBrowser>();
    m_timers = std::make_unique<auth::QtTimerFactory>();
    m_window = std::make_unique<HostWindowControls>(host, viewSlot);

    PelvoraServices services;
    services.config = m_config;
    services.session = makeAuthenticationCubit(m_config, m_network.get());
    services.window = m_window.get();
    services.registry = std::make_shared<RegFileRegistryReader>();
    services.signInPlatform.browser = m_browser.get();
    services.signInPlatform.network = m_network.get();
    services.signInPlatform.secureStore = std::move(secureStore);
    services.signInPlatform.clock = std::make_shared<SystemClock>();
    services.signInPlatform.timers = m_timers.get();
    services.updateFeed = std::make_shared<NetworkUpdateFeedSource>(m_network.get());
    services.updateRecord = std::make_shared<SettingsUpdateRecordStore>();
    services.openUrl = [](const QUrl& url) { return UrlLauncher::instance().launch(url.toString()); };
    services.installedVersion = installedVersion();
    OtaTranslationClient* translations = m_translations.get();
    if (translationsConfigured) {
        services.startTranslationUpdate = [translations] {
            KivoLocalization::updateTranslations(*translations, [](const QString& error) {
                logError(QStringLiteral("Updating the translations failed: ") + error, nullptr,
                         QStringLiteral("LoadingCubit"));
            });
        };
    }

#ifndef MOVRA_PRODUCTION
    // Start-up measurements: report the loading page's first frame and end the run.
    if (qEnvironmentVariableIsSet("MOVRA_TEST_QUIT_AFTER_FIRST_FRAME")) {
        // Told while the frame is painted: the clock stops there, and the run ends after it.
        LoadingScaffold::setFirstFrameObserver([] {
            std::fprintf(stdout, "movra: first frame\n");
            std::fflush(stdout);
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        });
    }
#endif

    auto* layout = viewSlot->layout() != nullptr ? viewSlot->layout() : new QVBoxLayout(viewSlot);
    layout->setContentsMargins(0, 0, 0, 0);
    m_root = new Pelvora(*m_router, caches, std::move(services), viewSlot);
    layout->addWidget(m_root);
#ifndef MOVRA_PRODUCTION
    if (qEnvironmentVariableIsSet("MOVRA_TEST_QUIT_AFTER_START_UP_READS")) {
        LoadingCubit* loading = ProviderScope::of(m_root)->get<LoadingCubit>();
        loading->subscribe(m_root, [readsStarted](const LoadingState& previous, const LoadingState& current) {
            if (current.referenceDataLoadedCount == current.referenceDataTotalCount &&
                previous.referenceDataLoadedCount != current.referenceDataLoadedCount) {
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - readsStarted).count();
                std::fprintf(stdout, "movra: start-up reads %.1f ms\n", ms);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            }
        });
    }
#endif
}

StartUp::~StartUp()
{
    delete m_root.data();
}

} // namespace movra
