// The start in two steps: the window bar and the loading page are painted by code that needs only
// the design system, then the application part is opened and takes the window over.
#include "core/authentication/platform/timers.h"
#include "core/authentication/platform/system_browser.h"
#include "core/authentication/previous_accounts/in_memory_secure_store.h"
#include "core/config/config_util.h"
#include "kivo_localization/l10n.h"
#include "pelvora/app/pelvora.h"
#include "pelvora/app_entry/early_start.h"
#include "pelvora/router/quarro_router.h"
#include "pelvora/window/custom_window_bar.h"
#include "tests/pelvora/root_platform_stubs.h"
#include "tests/pelvora/start_up_sources.h"
#include "tests/support/qt_wait.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace movra {
namespace {

using testing::IgnoredWindow;
using testing::NoBrowser;
using testing::NoRefresh;
using testing::NoRegistry;

// A host as the program gives it: a view slot and plug-in channels that answer nothing.
struct FakeHost
{
    FakeHost()
    {
        slot.resize(1024, 768);
        host.abi_version = MOVRA_APP_ABI_VERSION;
        host.struct_size = sizeof(MovraAppHost);
        host.view_slot = &slot;
        host.invoke_method = [](void*, const char*, const char*, const char*, MovraAppReplyFn, void*) {
            return static_cast<int>(MOVRA_APP_NOT_IMPLEMENTED);
        };
        host.set_event_handler = [](void*, const char*, MovraAppEventFn, void*) {
            return static_cast<int>(MOVRA_APP_OK);
        };
    }
    QWidget slot;
    MovraAppHost host{};
};

// The application part: a root element that fills the slot as the real one does.
struct FakePart
{
    enum class Start { builds, fails, throws };
    static inline Start start = Start::builds;
    static inline int starts = 0;
    static inline int shutdowns = 0;
    static inline QPointer<QLabel> root;

    static int main(const MovraAppHost* host)
    {
        ++starts;
        if (start == Start::throws) {
            throw std::runtime_error("part threw");
        }
        if (start == Start::fails) {
            return MOVRA_APP_ERROR;
        }
        auto* slot = static_cast<QWidget*>(host->view_slot);
        auto* layout = slot->layout() != nullptr ? slot->layout() : new QVBoxLayout(slot);
        root = new QLabel(QStringLiteral("root"), slot);
        layout->addWidget(root);
        return MOVRA_APP_OK;
    }
    static void shutdown()
    {
        ++shutdowns;
        delete root.data();
    }
    static void reset(Start how)
    {
        start = how;
        starts = 0;
        shutdowns = 0;
    }
};

TEST(EarlyStart, PaintsTheLoadingPageFirstThenHandsTheSlotToTheApplicationPart)
{
    FakePart::reset(FakePart::Start::builds);
    FakeHost host;
    QStringList order;
    EarlyStart::Hooks hooks;
    hooks.firstFrame = [&order] { order << QStringLiteral("frame"); };
    bool rootShownAtOnce = false;
    hooks.handedOver = [&order, &rootShownAtOnce](bool started) {
        order << (started ? QStringLiteral("started") : QStringLiteral("failed"));
        // No frame between the preview and the root element shows an empty slot.
        rootShownAtOnce = FakePart::root && FakePart::root->isVisible();
    };
    auto start = std::make_unique<EarlyStart>(
        &host.host,
        [&order] {
            order << QStringLiteral("open");
            return ApplicationPart{&FakePart::main, &FakePart::shutdown, {}};
        },
        hooks, std::chrono::minutes(10)); // on a busy machine too, the paint comes first

    // Built at once, opened only after the preview's first frame.
    QPointer<QWidget> preview = start->preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_NE(qobject_cast<CustomWindowBar*>(preview), nullptr) << "the window bar is part of the first frame";
    EXPECT_TRUE(order.isEmpty());
    host.slot.show();
    QTRY_VERIFY(start->started());
    EXPECT_EQ(order, (QStringList{QStringLiteral("frame"), QStringLiteral("open"), QStringLiteral("started")}));
    EXPECT_EQ(FakePart::starts, 1);
    EXPECT_TRUE(rootShownAtOnce);

    // The root element alone fills the slot; the preview goes.
    QTRY_VERIFY(preview.isNull());
    ASSERT_NE(FakePart::root, nullptr);
    ASSERT_EQ(host.slot.layout()->count(), 1);
    EXPECT_EQ(host.slot.layout()->itemAt(0)->widget(), FakePart::root.data());
    QTRY_COMPARE(FakePart::root->geometry(), host.slot.rect());

    // Releasing the start shuts the part down, once.
    start.reset();
    EXPECT_EQ(FakePart::shutdowns, 1);
    EXPECT_TRUE(FakePart::root.isNull());
}

TEST(EarlyStart, AWindowThatIsNeverPaintedStillGetsTheApplication)
{
    FakePart::reset(FakePart::Start::builds);
    FakeHost host; // never shown
    EarlyStart start(
        &host.host,
        [] {
            return ApplicationPart{&FakePart::main, &FakePart::shutdown, {}};
        },
        {}, std::chrono::milliseconds(50));
    QTRY_VERIFY(start.started());
    EXPECT_EQ(FakePart::starts, 1);
}

// Whatever keeps the part from starting leaves the window bar (the window can still be moved and
// closed) with the reason in place of the loading page, and nothing to shut down.
TEST(EarlyStart, APartThatCannotStartLeavesTheWindowBarAndSaysWhy)
{
    struct Case
    {
        const char* name;
        bool opens;
        FakePart::Start start;
        const char* reason;
    };
    const Case cases[] = {
        {"missing library", false, FakePart::Start::builds, "cannot open shared object file"},
        {"start fails", true, FakePart::Start::fails, "its start failed"},
        {"start throws", true, FakePart::Start::throws, "its start failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePart::reset(c.start);
        FakeHost host;
        std::optional<bool> told;
        EarlyStart::Hooks hooks;
        hooks.handedOver = [&told](bool started) { told = started; };
        auto start = std::make_unique<EarlyStart>(
            &host.host,
            [&c] {
                return c.opens ? ApplicationPart{&FakePart::main, &FakePart::shutdown, {}}
                               : ApplicationPart{nullptr, nullptr, QString::fromLatin1(c.reason)};
            },
            hooks);
        host.slot.show();
        QTRY_VERIFY(told.has_value());
        EXPECT_FALSE(*told);
        EXPECT_FALSE(start->started());
        auto* bar = qobject_cast<CustomWindowBar*>(start->preview());
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->titleBar()->isVisible());
        auto* message = bar->findChild<QLabel*>(QStringLiteral("startFailure"));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->text().contains(QString::fromLatin1(c.reason))) << message->text().toStdString();
        QTRY_VERIFY(bar->findChild<QWidget*>(QStringLiteral("loadingProgress")) == nullptr);
        start.reset();
        EXPECT_EQ(FakePart::shutdowns, 0);
    }
}

// The part refuses a backend without TLS off this machine and shows only its message: no loading
// page is painted before it.
TEST(EarlyStart, ARefusedConfigurationGetsNoPreviewAndGoesStraightToThePart)
{
    FakePart::reset(FakePart::Start::builds);
    qputenv("MOVRA_TEST_BACKEND_TARGET", "203.0.113.5:443");
    qputenv("MOVRA_TEST_BACKEND_TLS", "false");
    FakeHost host;
    bool framed = false;
    EarlyStart::Hooks hooks;
    hooks.firstFrame = [&framed] { framed = true; };
    auto start = std::make_unique<EarlyStart>(
        &host.host,
        [] {
            return ApplicationPart{&FakePart::main, &FakePart::shutdown, {}};
        },
        hooks);
    qunsetenv("MOVRA_TEST_BACKEND_TARGET");
    qunsetenv("MOVRA_TEST_BACKEND_TLS");
    // Started inside the entry point: the slot is filled when the host looks at it.
    EXPECT_TRUE(start->started());
    EXPECT_EQ(start->preview(), nullptr);
    host.slot.show();
    QTRY_VERIFY(host.slot.isVisible());
    EXPECT_FALSE(framed);
    ASSERT_EQ(host.slot.layout()->count(), 1);
    EXPECT_EQ(host.slot.layout()->itemAt(0)->widget(), FakePart::root.data());
}

TEST(EarlyStart, OpensOnlyAnApplicationPartGivenByItsFullPath)
{
    const ApplicationPart relative = openApplicationPart(QStringLiteral("data/app_main.so"));
    EXPECT_EQ(relative.main, nullptr);
    EXPECT_TRUE(relative.error.contains(QStringLiteral("full path")));

    const ApplicationPart missing = openApplicationPart(QDir::temp().filePath(QStringLiteral("no_such_part.so")));
    EXPECT_EQ(missing.main, nullptr);
    EXPECT_FALSE(missing.error.isEmpty());

    // A library without the entry point is not taken for the application.
    Dl_info qtCore{};
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&qVersion), &qtCore), 0);
    const ApplicationPart foreign = openApplicationPart(QFile::decodeName(qtCore.dli_fname));
    EXPECT_EQ(foreign.main, nullptr);
    EXPECT_EQ(foreign.shutdown, nullptr);
    EXPECT_TRUE(foreign.error.contains(QLatin1String(MOVRA_APP_ENTRY_SYMBOL)));

    const ApplicationPart entry = openApplicationPart(QStringLiteral(MOVRA_FIRST_FRAME_LIBRARY));
    EXPECT_NE(entry.main, nullptr) << entry.error.toStdString();
    EXPECT_NE(entry.shutdown, nullptr);
}

// The hand-over must not be seen: the preview's frame is the root element's first frame, pixel for
// pixel, at the sizes a window starts in and whatever the platform's appearance.
TEST(EarlyStart, ThePreviewPaintsTheRootElementsFirstFrame)
{
    L10n::load(u"en");
    struct Case
    {
        QSize size;
        Brightness platform;
    };
    for (const Case& c : {Case{{1024, 768}, Brightness::light}, Case{{800, 600}, Brightness::light},
                          Case{{1600, 900}, Brightness::light}, Case{{1024, 768}, Brightness::dark}}) {
        const QSize size = c.size;
        SCOPED_TRACE(QStringLiteral("%1x%2 %3")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(c.platform == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light"))
                         .toStdString());
        FakeHost preview;
        preview.slot.resize(size);
        EarlyStart start(&preview.host, [] { return ApplicationPart{}; });
        const QImage early = preview.slot.grab().toImage();

        IgnoredWindow window;
        NoBrowser browser;
        QNetworkAccessManager network;
        auth::QtTimerFactory timers;
        QuarroRouter router;
        AppConfig config = ConfigUtil::storedConfig(Environment::dev);
        config.grpcConfig.grpcHost = QStringLiteral("127.0.0.1");
        config.grpcConfig.grpcPort = 1;
        config.grpcConfig.grpcTransportSecure = false;
        PelvoraServices services;
        services.config = config;
        services.session =
            std::make_unique<AuthenticationCubit>(std::make_shared<NoRefresh>(), std::make_shared<SystemClock>());
        services.window = &window;
        services.registry = std::make_shared<NoRegistry>();
        services.signInPlatform = {
            &browser, &network, std::make_shared<InMemorySecureStore>(), std::make_shared<SystemClock>(), &timers,
            nullptr,  nullptr};
        services.updateFeed = std::make_shared<testing::StaticFeed>();
        services.updateRecord = std::make_shared<InMemoryUpdateRecordStore>();
        services.installedVersion = QStringLiteral("1.0.6");
        services.platformLanguage = [] { return QStringLiteral("en"); };
        services.platformBrightness = [platform = c.platform] { return platform; };
        QWidget slot;
        slot.resize(size);
        auto* layout = new QVBoxLayout(&slot);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* root = new Pelvora(router, AppCaches::create(), std::move(services), &slot);
        layout->addWidget(root);
        ASSERT_NE(root->findChild<QWidget*>(QStringLiteral("loadingScaffold")), nullptr);
        const QImage real = slot.grab().toImage();
        delete root;

        ASSERT_EQ(early.size(), real.size());
        qsizetype differing = 0;
        for (int y = 0; y < real.height(); ++y) {
            for (int x = 0; x < real.width(); ++x) {
                differing += early.pixel(x, y) != real.pixel(x, y) ? 1 : 0;
            }
        }
        if (differing != 0) {
            early.save(QDir::temp().filePath(QStringLiteral("early_start_preview.png")));
            real.save(QDir::temp().filePath(QStringLiteral("early_start_root.png")));
        }
        EXPECT_EQ(differing, 0) << "pictures saved in " << QDir::tempPath().toStdString();
    }
}

// The real program: the first frame comes from data/app.so, then the application part beside it
// starts, or the run ends with the reason.
class EarlyStartProgram : public ::testing::Test
{
protected:
    struct Run
    {
        int exitCode = -1;
        QByteArray output;
        QByteArray errors;
    };

    // Started to its first frame against a backend that is not there, or with `environment`
    // instead (where the run ends, and the backend).
    Run start(const QString& program, const QList<QPair<QString, QString>>& environmentGiven = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        if (environmentGiven.isEmpty()) {
            environment.insert(QStringLiteral("MOVRA_TEST_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
            environment.insert(QStringLiteral("MOVRA_TEST_BACKEND_TARGET"), QStringLiteral("127.0.0.1:9"));
        }
        for (const auto& [name, value] : environmentGiven) {
            environment.insert(name, value);
        }
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(home.path());
        process.start(program, {});
        Run run;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the program did not end";
            return run;
        }
        // A crash or an abort on the way out counts as a failed run.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.output = process.readAllStandardOutput();
        run.errors = process.readAllStandardError();
        return run;
    }

    QTemporaryDir home;
};

TEST_F(EarlyStartProgram, PaintsTheLoadingPageThenStartsTheApplicationPart)
{
    const Run run = start(QStringLiteral(MOVRA_PELVORA_PROGRAM));
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output, QByteArray("movra: first frame\nmovra: application started\n")) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains("could not start")) << run.errors.toStdString();
}

// The run that ends right after the start-up reads (the measure of those reads) ends as a user's
// quit does, with the calls' channel still open: cleanly, whatever gRPC still holds then.
TEST_F(EarlyStartProgram, QuittingRightAfterTheStartUpReadsEndsCleanly)
{
    QProcess backend;
    backend.start(QStringLiteral(MOVRA_SEEDED_BACKEND), {QStringLiteral("--port"), QStringLiteral("0")});
    QByteArray said;
    QString port;
    while (port.isEmpty() && backend.waitForReadyRead(60000)) {
        said += backend.readAllStandardOutput();
        const int at = said.indexOf("listening on 127.0.0.1:");
        const int end = at < 0 ? -1 : said.indexOf('\n', at);
        if (end > at) {
            port = QString::fromLatin1(said.mid(at + 23, end - at - 23)).trimmed();
        }
    }
    ASSERT_FALSE(port.isEmpty()) << said.toStdString();
    for (int i = 0; i < 2; ++i) {
        const Run run = start(QStringLiteral(MOVRA_PELVORA_PROGRAM),
                              {{QStringLiteral("MOVRA_TEST_QUIT_AFTER_START_UP_READS"), QStringLiteral("1")},
                               {QStringLiteral("MOVRA_TEST_BACKEND_TARGET"), QStringLiteral("127.0.0.1:") + port},
                               {QStringLiteral("MOVRA_TEST_BACKEND_TLS"), QStringLiteral("true")},
                               {QStringLiteral("MOVRA_TEST_CA_FILE"), QStringLiteral(MOVRA_TEST_CA_FILE)}});
        EXPECT_TRUE(run.output.contains("movra: start-up reads "))
            << run.output.toStdString() << run.errors.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    }
    backend.terminate();
    backend.waitForFinished(10000);
}

TEST_F(EarlyStartProgram, WithoutTheApplicationPartTheRunSaysWhyAndFails)
{
    // The program folder as built, less the application part.
    QTemporaryDir folder;
    const QString built = QFileInfo(QStringLiteral(MOVRA_PELVORA_PROGRAM)).absolutePath();
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("data")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MOVRA_PELVORA_PROGRAM), folder.filePath(QStringLiteral("pelvora"))));
    ASSERT_TRUE(QFile::setPermissions(folder.filePath(QStringLiteral("pelvora")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    for (const char* name : {"data/app.so", "data/icudtl.dat", "data/app_assets"}) {
        ASSERT_TRUE(QFile::link(built + QLatin1Char('/') + QLatin1String(name), folder.filePath(QLatin1String(name))));
    }
    const Run run = start(folder.filePath(QStringLiteral("pelvora")));
    EXPECT_EQ(run.exitCode, 0) << "the run still ends";
    EXPECT_EQ(run.output, QByteArray("movra: first frame\n")) << "the loading page is painted, nothing started";
    EXPECT_TRUE(run.errors.contains("movra: the application could not start")) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("app_main.so")) << run.errors.toStdString();
}

} // namespace
} // namespace movra
