// The engine on Qt: loading the application library from the program folder and running it.
#include "host/app_abi/movra_app_abi.h"
#include "host/linux/library_embedding.h"
#include "host/linux/qt_platform.h"
#include "host/window/engine_window.h"
#include "tests/host/program_folder.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace movra::host {
namespace {

// Loads a test application library from a program folder through LibraryEmbedding and checks the
// view, arguments, channels and frames that result. Populate has to put the files in place before
// Start creates the controller. From there a test plays both sides: it registers handlers through
// the engine's registrar, and it calls the MovraAppHost functions that the library was given, as
// an application would. Releasing the controller destroys the view, so the host structure and the
// registrar are used only while it is alive.
struct EngineFixture : ::testing::Test
{
    QtPlatform platform{{}, QString()};
    ProgramFolder folder;

    std::unique_ptr<ViewController> Start(EngineProject project = MakeEngineProject({"one", "", "three"}))
    {
        // The embedding ends with this function while the controller is used long after it, so the
        // controller must not depend on it.
        LibraryEmbedding embedding(platform, folder.Path());
        return embedding.CreateViewController(640, 480, project);
    }

    // The host structure that the copy of the test library in our folder received.
    const MovraAppHost* AppHost() const
    {
        // RTLD_NOLOAD gives a handle only if this very file is already loaded, so the lookup never
        // starts a second copy and gives null when no engine is running from this folder.
        void* library =
            dlopen(QFile::encodeName(folder.Data(QStringLiteral("app.so"))).constData(), RTLD_NOW | RTLD_NOLOAD);
        if (library == nullptr) {
            return nullptr;
        }
        // The function is still called after dlclose, which works because whoever loaded the
        // library keeps it in memory.
        auto hostOf = reinterpret_cast<const MovraAppHost* (*)()>(dlsym(library, "movra_test_app_host"));
        dlclose(library); // only drops the reference taken above
        return hostOf != nullptr ? hostOf() : nullptr;
    }
};

TEST_F(EngineFixture, MissingOrMisplacedFilesLeaveNoEngine)
{
    struct Case
    {
        const char* name;
        bool icu;
        bool assets;
        bool app;
        QString libraryPath;
        QString entrypoint;
    };
    // Each case has one thing wrong. The path with ".." leads back to the library that does exist,
    // so it has to be refused for its form and not because the file is missing.
    const std::vector<Case> cases{
        {"no icu data", false, true, true, "data/app.so", {}},
        {"no asset folder", true, false, true, "data/app.so", {}},
        {"no library", true, true, false, "data/app.so", {}},
        {"leaves the folder", true, true, true, "data/../data/app.so", {}},
        {"absolute path", true, true, true, "/tmp/app.so", {}},
        {"no such entry point", true, true, true, "data/app.so", "no_such_entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new folder, so files from an earlier one cannot stand in for those left
        // out here.
        ProgramFolder own;
        ASSERT_TRUE(own.Populate(c.app ? QStringLiteral(MOVRA_TEST_APP_OK) : QString(), c.icu, c.assets));
        EngineProject project = MakeEngineProject({});
        project.aotLibraryPath = c.libraryPath;
        project.entrypoint = c.entrypoint;
        LibraryEmbedding embedding(platform, own.Path());
        const std::unique_ptr<ViewController> controller = embedding.CreateViewController(10, 10, project);
        // Failure is not reported by a null controller: the caller always gets one here and has to
        // check its engine and view.
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->engine(), nullptr);
        EXPECT_EQ(controller->view(), nullptr);
    }
}

TEST_F(EngineFixture, ApplicationWithoutViewLeavesNoView)
{
    ASSERT_TRUE(folder.Populate(QStringLiteral(MOVRA_TEST_APP_NO_VIEW)));
    const std::unique_ptr<ViewController> controller = Start();
    // The library loaded and its engine exists, so a caller that checked only the engine would go
    // on without a view.
    EXPECT_NE(controller->engine(), nullptr);
    EXPECT_EQ(controller->view(), nullptr);
}

TEST_F(EngineFixture, ApplicationFillsItsViewAndGetsItsArguments)
{
    ASSERT_TRUE(folder.Populate(QStringLiteral(MOVRA_TEST_APP_OK)));
    std::unique_ptr<ViewController> controller = Start();
    ASSERT_NE(controller->engine(), nullptr);
    ASSERT_NE(controller->view(), nullptr);

    // A QPointer becomes null when its widget is destroyed, which makes the last check possible
    // without touching a deleted object.
    QPointer<QWidget> view = platform.WidgetFor(controller->view()->NativeWindow());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->findChildren<QLabel*>().size(), 1);

    const MovraAppHost* host = AppHost();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->abi_version, MOVRA_APP_ABI_VERSION);
    // The application fills the same widget that the host places in its window, so no copy or
    // extra container lies between them.
    EXPECT_EQ(host->view_slot, view.data());
    // Stops the test if the count is wrong, because the lines below index the array directly. The
    // empty argument in the middle must keep its place.
    ASSERT_EQ(host->argument_count, 3);
    EXPECT_STREQ(host->arguments[0], "one");
    EXPECT_STREQ(host->arguments[1], "");
    EXPECT_STREQ(host->arguments[2], "three");

    controller.reset();
    EXPECT_FALSE(view) << "releasing the controller destroys the view";
}

TEST_F(EngineFixture, ChannelsCarryJsonBothWays)
{
    ASSERT_TRUE(folder.Populate(QStringLiteral(MOVRA_TEST_APP_OK)));
    const std::unique_ptr<ViewController> controller = Start();
    ASSERT_NE(controller->engine(), nullptr);
    PluginRegistrar* registrar = controller->engine()->RegistrarForPlugin(QStringLiteral("TestPlugin"));
    registrar->SetMethodHandler(QStringLiteral("test/echo"), [](const QString& method, const QJsonValue& arguments) {
        if (method == QLatin1String("echo")) {
            return MethodResult::Success(arguments);
        }
        if (method == QLatin1String("fail")) {
            return MethodResult::Failure(QStringLiteral("boom"));
        }
        if (method == QLatin1String("throw")) {
            // The handler is reached through a C interface, so the exception must be caught before
            // it gets there. The application sees a fixed text in its place and not the word
            // "thrown".
            throw std::runtime_error("thrown");
        }
        return MethodResult::NotImplemented();
    });
    const MovraAppHost* host = AppHost();
    ASSERT_NE(host, nullptr);

    struct Reply
    {
        int status = -1;
        std::string json;
    };
    // The callback captures nothing, so it can be passed as a C function pointer, and the reply
    // travels through the user pointer. It is a local that is read right after the call, so the
    // answer has to arrive before invoke_method returns.
    const auto invoke = [host](const char* channel, const char* method, const char* arguments, Reply& reply) {
        return host->invoke_method(
            host->host_data, channel, method, arguments,
            [](void* user, int status, const char* json, size_t length) {
                *static_cast<Reply*>(user) = Reply{status, std::string(json, length)};
            },
            &reply);
    };
    struct Case
    {
        const char* channel;
        const char* method;
        const char* arguments;
        int status;
        std::string reply; // "" when no reply is expected
    };
    // Arguments are one JSON value of any kind: a bare 7 is accepted and a null pointer counts as
    // null. "1] , [2" has to be refused although putting brackets around it would balance them.
    // Unimplemented methods and bad arguments leave the reply empty.
    const std::vector<Case> cases{
        {"test/echo", "echo", "{\"a\":[1,2,\"\xC3\xA4\"]}", MOVRA_APP_OK, "{\"a\":[1,2,\"\xC3\xA4\"]}"},
        {"test/echo", "echo", "7", MOVRA_APP_OK, "7"},
        {"test/echo", "echo", nullptr, MOVRA_APP_OK, "null"},
        {"test/echo", "fail", "{}", MOVRA_APP_ERROR, "{\"error\":\"boom\"}"},
        {"test/echo", "throw", "{}", MOVRA_APP_ERROR, "{\"error\":\"The plug-in failed.\"}"},
        {"test/echo", "other", "{}", MOVRA_APP_NOT_IMPLEMENTED, ""},
        {"test/none", "echo", "{}", MOVRA_APP_NOT_IMPLEMENTED, ""},
        {"test/echo", "echo", "{not json", MOVRA_APP_BAD_ARGUMENTS, ""},
        {"test/echo", "echo", "1] , [2", MOVRA_APP_BAD_ARGUMENTS, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + (c.arguments ? c.arguments : "(null)"));
        Reply reply;
        EXPECT_EQ(invoke(c.channel, c.method, c.arguments, reply), c.status);
        EXPECT_EQ(reply.json, c.reply);
    }
    // The reply callback is optional; without it the caller still gets the status.
    EXPECT_EQ(host->invoke_method(host->host_data, "test/echo", "echo", "1", nullptr, nullptr), MOVRA_APP_OK);

    std::vector<std::string> events;
    ASSERT_EQ(host->set_event_handler(
                  host->host_data, "test/events",
                  [](void* user, const char* channel, const char* json, size_t length) {
                      static_cast<std::vector<std::string>*>(user)->push_back(std::string(channel) + " " +
                                                                              std::string(json, length));
                  },
                  &events),
              MOVRA_APP_OK);
    registrar->SendEvent(QStringLiteral("test/events"), QJsonObject{{"files", QJsonArray{"/tmp/a b.pdf"}}});
    // No handler listens on this channel, so the event is dropped and must not reach the one for
    // "test/events".
    registrar->SendEvent(QStringLiteral("test/other"), 1);
    // A null handler ends the subscription, so the event with 2 is lost. It also matters for
    // lifetime: the vector is destroyed before the controller, which must not keep a pointer to
    // it.
    host->set_event_handler(host->host_data, "test/events", nullptr, nullptr);
    registrar->SendEvent(QStringLiteral("test/events"), 2);
    EXPECT_EQ(events, std::vector<std::string>{"test/events {\"files\":[\"/tmp/a b.pdf\"]}"});
}

TEST_F(EngineFixture, NextFrameCallbackRunsOnceAndNeverAfterRelease)
{
    ASSERT_TRUE(folder.Populate(QStringLiteral(MOVRA_TEST_APP_OK)));
    std::unique_ptr<ViewController> controller = Start();
    ASSERT_NE(controller->engine(), nullptr);

    int frames = 0;
    controller->engine()->SetNextFrameCallback([&frames] { ++frames; });
    // Only asks for a frame; the callback runs once the event loop is processed, which is why the
    // count is still 0 on the next line.
    controller->ForceRedraw();
    EXPECT_EQ(frames, 0) << "the frame comes from the event loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(frames, 1);
    // The second frame finds no callback, because the first one used it up.
    controller->ForceRedraw();
    QCoreApplication::processEvents();
    EXPECT_EQ(frames, 1) << "one shot";

    // Adds 10 instead of 1, so a late call would show as 11 and could not be mistaken for the
    // earlier callback.
    controller->engine()->SetNextFrameCallback([&frames] { frames += 10; });
    controller->ForceRedraw();
    // The controller goes while the requested frame is still pending, so processing events
    // afterwards must not run the callback.
    controller.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(frames, 1) << "a released engine draws no frame";
}

} // namespace
} // namespace movra::host
