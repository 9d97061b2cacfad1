// The host's start-up, main window and engine window, driven through the recording fakes.
#include "host/host_main.h"
#include "host/window/engine_window.h"
#include "host/window/win32_window.h"
#include "tests/host/fakes/recording_fakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace movra::host {
namespace {

using ::testing::ElementsAre;
using testing::Recorder;
using testing::RecordingEngine;
using testing::RecordingPlatform;

// Drives the host's start-up and windows against a fake platform and a fake engine that write
// their calls as text into one shared Recorder, so the position of an entry shows the order of
// calls across both. Some tests go through RunHost, where platform.loopScript acts while the
// message loop runs; others build an EngineWindow directly and send it messages. In the recorded
// text 100 is the first top-level window and 7 is the engine's view. A window must be gone before
// its test ends, because the fixture's tear-down checks that no window or window class is left.
const std::string kThemeRead =
    "read_registry Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize AppsUseLightTheme";

struct HostFixture : ::testing::Test
{
    // Declared before the two fakes because both are constructed with a reference to it.
    Recorder recorder;
    RecordingPlatform platform{recorder};
    RecordingEngine engine{recorder};

    void TearDown() override
    {
        // Every test leaves the process-wide window state as it found it.
        EXPECT_EQ(Win32Window::live_window_count(), 0);
        EXPECT_TRUE(platform.registeredClasses.empty());
    }
};

TEST_F(HostFixture, NormalRunShowsAtFirstFrameAndReleasesTheEngineBeforeQuitting)
{
    // Runs inside RunHost during its message loop, when the window exists but has not been shown
    // yet.
    platform.loopScript = [&] {
        const WindowHandle window = platform.TopLevel();
        EXPECT_FALSE(platform.windows[window].visible) << "no empty window before the first frame";
        // Drawing the frame fires the callback that start-up left with the engine, and that
        // callback shows the window.
        engine.DrawFrame();
        EXPECT_TRUE(platform.windows[window].visible);
        platform.Send(window, MessageOf(message::kClose)); // the user closes the window
    };

    EXPECT_EQ(RunHost(platform, engine), 0);

    ASSERT_TRUE(platform.lastCreation);
    EXPECT_EQ(platform.lastCreation->title, QStringLiteral("Movra Quarro ")) << "title keeps its trailing blank";
    EXPECT_EQ(recorder.Count("show_normal 100"), 1);
    const int release = recorder.IndexOf("release_controller");
    const int quit = recorder.IndexOf("post_quit 0");
    // IndexOf gives -1 for an entry that was never recorded, and -1 would pass the "less than"
    // checks below, so both positions are first required to exist.
    ASSERT_GE(release, 0);
    ASSERT_GE(quit, 0);
    EXPECT_LT(release, quit) << "the engine goes before the loop ends";
    EXPECT_LT(quit, recorder.IndexOf("loop_ended"));
    EXPECT_LT(recorder.IndexOf("loop_ended"), recorder.IndexOf("uninit_com"));
    EXPECT_EQ(recorder.Count("release_controller"), 1);
    EXPECT_FALSE(engine.controllerAlive);
}

TEST_F(HostFixture, StartUpOrder)
{
    // There is no loop script here, so no frame is drawn and the window stays hidden for the whole
    // run.
    EXPECT_EQ(RunHost(platform, engine), 0);
    const auto at = [&](const std::string& event) { return recorder.IndexOf(event); };
    // The four numbers are left, top, right and bottom. At 96 dpi the origin 10, 10 and the size
    // 1280 by 720 give 10 + 1280 = 1290 and 10 + 720 = 730.
    EXPECT_LT(at("init_com"), at("create_window 10 10 1290 730"));
    EXPECT_LT(at("create_window 10 10 1290 730"), at(kThemeRead));
    EXPECT_LT(at(kThemeRead), at("create_controller 1280 720"));
    EXPECT_LT(at("create_controller 1280 720"), at("registrar WindowChromePlugin"));
    // The view can be placed in the window only after the last plug-in has its registrar; it is
    // then sized to the client area before it gets the focus.
    EXPECT_LT(at("registrar WindowToFrontPlugin"), at("set_parent 7 100"));
    EXPECT_LT(at("set_parent 7 100"), at("move_window 7 0 0 1280 720 repaint"));
    EXPECT_LT(at("move_window 7 0 0 1280 720 repaint"), at("set_focus 7"));
    // The callback has to be in place before the redraw is forced, or the first frame could pass
    // without showing the window.
    EXPECT_LT(at("set_focus 7"), at("set_next_frame"));
    EXPECT_LT(at("set_next_frame"), at("force_redraw"));
    EXPECT_LT(at("force_redraw"), at("run_loop"));
    EXPECT_EQ(recorder.Count("show_normal 100"), 0) << "shown only by the first frame";

    ASSERT_TRUE(engine.project);
    EXPECT_EQ(engine.project->aotLibraryPath, QStringLiteral("data/app.so"));
    EXPECT_EQ(engine.project->icuDataPath, QStringLiteral("data/icudtl.dat"));
    EXPECT_TRUE(engine.project->entrypoint.isEmpty());
}

TEST_F(HostFixture, WindowIsScaledToTheMonitorsDpi)
{
    struct Case
    {
        unsigned dpi;
        Rect bounds;
    };
    // Origin and size are scaled separately and fractions are cut off. At 120 dpi the factor is
    // 1.25, so 10 becomes 12 (from 12.5), 1280 becomes 1600 and 720 becomes 900, which puts the
    // right edge at 1612 and the bottom at 912.
    for (const Case& c :
         {Case{96, {10, 10, 1290, 730}}, Case{120, {12, 12, 1612, 912}}, Case{144, {15, 15, 1935, 1095}}}) {
        SCOPED_TRACE(c.dpi);
        engine.dpi = c.dpi;
        {
            EngineWindow window(platform, engine, MakeEngineProject({}));
            ASSERT_TRUE(window.CreateTopLevelWindow(QStringLiteral("Movra Quarro "), {10, 10}, {1280, 720}));
            ASSERT_TRUE(platform.lastCreation);
            EXPECT_EQ(platform.lastCreation->bounds, c.bounds);
            // The multiplication has to come first: 1280 * 120 / 96 is 1600, whereas 120 / 96 in
            // integers would be 1.
            EXPECT_EQ(platform.lastCreation->bounds.width(), static_cast<int>(1280 * c.dpi / 96));
        }
    }
    // The lookup uses the unscaled origin in all three cases, since the monitor must be known
    // before there is a dpi to scale by.
    EXPECT_EQ(recorder.Count("monitor_from_point 10 10"), 3);
}

TEST_F(HostFixture, ControllerWithoutViewOrEngineEndsWithCodeOneAndShowsNothing)
{
    for (const bool missingEngine : {false, true}) {
        SCOPED_TRACE(missingEngine ? "no engine" : "no view");
        recorder.events.clear();
        engine.failEngine = missingEngine;
        // Exactly one of the two parts is missing in each round, so a check for only the engine or
        // only the view would not pass both.
        engine.failView = !missingEngine;
        platform.loopScript = [] { ADD_FAILURE() << "no message loop may run"; };

        EXPECT_EQ(RunHost(platform, engine), 1);

        EXPECT_TRUE(recorder.WithPrefix("show_normal").empty());
        EXPECT_TRUE(recorder.WithPrefix("registrar").empty());
        EXPECT_EQ(recorder.IndexOf("run_loop"), -1);
        // Even a controller that came back incomplete is released, and just once, and the window
        // already created for it is destroyed.
        EXPECT_EQ(recorder.Count("release_controller"), 1);
        EXPECT_EQ(recorder.WithPrefix("destroy_window").size(), 1u);
        EXPECT_EQ(recorder.WithPrefix("post_quit").size(), 0u) << "exit-on-close is set only after creation";
    }
}

TEST_F(HostFixture, FailedWindowCreationEndsWithCodeOneWithoutAnEngine)
{
    // The tear-down applies here too, so a failed creation must not leave the window class
    // registered.
    platform.failCreate = true;
    EXPECT_EQ(RunHost(platform, engine), 1);
    EXPECT_EQ(recorder.WithPrefix("create_controller").size(), 0u);
    EXPECT_EQ(recorder.IndexOf("run_loop"), -1);
}

TEST_F(HostFixture, PluginsAreRegisteredInOrderAndCrashReportingRegistersNothing)
{
    EXPECT_EQ(RunHost(platform, engine), 0);
    EXPECT_THAT(recorder.WithPrefix("registrar "),
                ElementsAre("registrar WindowChromePlugin", "registrar FileDropPlugin", "registrar WebViewWindowPlugin",
                            "registrar PushMessagingPlugin", "registrar SecureStoragePlugin",
                            "registrar VectorAnimationPlugin", "registrar ScreenInfoPlugin",
                            "registrar CrashReportingPlugin", "registrar UrlLauncherPlugin",
                            "registrar WindowManagerPlugin", "registrar WindowToFrontPlugin"));
    EXPECT_TRUE(recorder.WithPrefix("channel CrashReportingPlugin").empty());
    // Channels appear in registration order. The other six plug-ins, crash reporting among them,
    // get a registrar but open no method channel here.
    EXPECT_THAT(recorder.WithPrefix("channel "), ElementsAre("channel WindowChromePlugin movra/window_chrome",
                                                             "channel ScreenInfoPlugin movra/screen_info",
                                                             "channel UrlLauncherPlugin movra/url_launcher",
                                                             "channel WindowManagerPlugin movra/window_manager",
                                                             "channel WindowToFrontPlugin movra/window_to_front"));
}

TEST_F(HostFixture, TitleBarFollowsTheThemeSetting)
{
    struct Case
    {
        std::optional<std::uint32_t> appsUseLightTheme;
        std::optional<bool> dark; // nullopt: the title bar is left as the system draws it
    };
    // Only 0 means dark; the 2 shows that the test is for zero and not for one. An absent setting
    // produces no call at all, which differs from a call that asks for a light title bar.
    for (const Case& c : {Case{0u, true}, Case{1u, false}, Case{2u, false}, Case{std::nullopt, std::nullopt}}) {
        SCOPED_TRACE(c.appsUseLightTheme ? std::to_string(*c.appsUseLightTheme) : "absent");
        // Cleared before the window is created, because creation itself reads the setting and that
        // single read is counted below.
        recorder.events.clear();
        platform.appsUseLightTheme = c.appsUseLightTheme;
        EngineWindow window(platform, engine, MakeEngineProject({}));
        ASSERT_TRUE(window.CreateTopLevelWindow(QStringLiteral("t"), {10, 10}, {1280, 720}));
        std::vector<std::string> expected;
        if (c.dark) {
            // The handle is taken from the window, since each case creates a new one and its
            // handle need not be 100.
            expected.push_back("dark_title_bar " + std::to_string(window.window_handle()) + (*c.dark ? " 1" : " 0"));
        }
        EXPECT_EQ(recorder.WithPrefix("dark_title_bar"), expected);
        EXPECT_EQ(recorder.Count(kThemeRead), 1);
    }
}

TEST_F(HostFixture, ThemeSwitchWhileRunningRereadsTheSetting)
{
    platform.appsUseLightTheme = 1u;
    EngineWindow window(platform, engine, MakeEngineProject({}));
    ASSERT_TRUE(window.CreateTopLevelWindow(QStringLiteral("t"), {10, 10}, {1280, 720}));
    platform.appsUseLightTheme = 0u;
    // Creation recorded a light title bar from the value 1. The second entry can be dark only if
    // the message makes the window read the setting again instead of keeping the first answer.
    platform.Send(window.window_handle(), MessageOf(message::kColorizationChanged));
    EXPECT_THAT(recorder.WithPrefix("dark_title_bar"), ElementsAre("dark_title_bar 100 0", "dark_title_bar 100 1"));
}

// One message together with the single recorded call that proves the host handled it.
struct MessageCase
{
    // Becomes part of the generated test name, so it must be unique and made of letters, digits or
    // underscores only.
    const char* name;
    WindowMessage msg;
    std::string hostReaction; // what the host's own handling records
};

// Adds the parameter to the common fixture, so the tear-down checks cover each message case as
// well.
class WindowMessages : public HostFixture, public ::testing::WithParamInterface<MessageCase>
{
};

// Sends the same message twice: first with the engine passing on it, where the host reacts and
// answers 0, then with the engine claiming it, where the host must do nothing. The engine
// therefore has to be asked before the host's own handling.
TEST_P(WindowMessages, HostHandlesUnlessTheEngineClaimsIt)
{
    const MessageCase& c = GetParam();
    EngineWindow window(platform, engine, MakeEngineProject({}));
    ASSERT_TRUE(window.CreateTopLevelWindow(QStringLiteral("t"), {10, 10}, {1280, 720}));
    // The theme and the client area change after creation, so a reaction has to use current
    // values: the view is resized to 800 by 600 and not to the 1280 by 720 the window was created
    // with.
    platform.appsUseLightTheme = 0u;
    platform.clientRect = Rect{0, 0, 800, 600};

    // Creating the window records calls of its own, which would spoil the exact count.
    recorder.events.clear();
    EXPECT_EQ(platform.Send(window.window_handle(), c.msg), 0);
    EXPECT_EQ(recorder.Count(c.hostReaction), 1) << "without the engine claiming it";

    engine.claimedMessages.insert(c.msg.id);
    recorder.events.clear();
    // 42 is the fake engine's answer, which has to come back unchanged as the result of the
    // message.
    EXPECT_EQ(platform.Send(window.window_handle(), c.msg), 42);
    EXPECT_EQ(recorder.Count(c.hostReaction), 0) << "a claimed message never reaches the host";
}

// Builds the message with the rectangle that the system suggests for the new dpi, here 1600 by 900
// at 30, 40. The host is expected to take it over as it is, without scaling it again.
WindowMessage DpiChange()
{
    WindowMessage msg = MessageOf(message::kDpiChanged);
    msg.suggestedRect = Rect{30, 40, 1630, 940};
    return msg;
}

INSTANTIATE_TEST_SUITE_P(
    Host, WindowMessages,
    ::testing::Values(MessageCase{"size", MessageOf(message::kSize), "move_window 7 0 0 800 600 repaint"},
                      MessageCase{"activate", MessageOf(message::kActivate), "set_focus 7"},
                      MessageCase{"dpi", DpiChange(), "set_bounds 100 30 40 1630 940"},
                      MessageCase{"theme", MessageOf(message::kColorizationChanged), "dark_title_bar 100 1"},
                      MessageCase{"fonts", MessageOf(message::kFontChange), "reload_fonts"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostFixture, FontChangeAfterReleaseOnlyReachesTheBaseHandling)
{
    EngineWindow window(platform, engine, MakeEngineProject({}));
    ASSERT_TRUE(window.CreateTopLevelWindow(QStringLiteral("t"), {10, 10}, {1280, 720}));
    // Destroying the window also releases the controller, while the EngineWindow object itself
    // lives on.
    window.DestroyTopLevelWindow();
    EXPECT_FALSE(engine.controllerAlive);
    // The window is gone; a late message to the object must not touch the released engine.
    recorder.events.clear();
    // Calls the object directly, since there is no window left to send to. Font handling has to
    // check that a controller still exists before it asks for a reload.
    window.HandleMessage(kNoWindow, MessageOf(message::kFontChange));
    EXPECT_EQ(recorder.Count("reload_fonts"), 0);
}

TEST_F(HostFixture, ClassIsRegisteredOnceAndUnregisteredWithTheLastWindow)
{
    {
        EngineWindow first(platform, engine, MakeEngineProject({}));
        ASSERT_TRUE(first.CreateTopLevelWindow(QStringLiteral("a"), {10, 10}, {10, 10}));
        {
            // The inner block destroys this window first, which must not take the class away from
            // the one still open.
            EngineWindow second(platform, engine, MakeEngineProject({}));
            ASSERT_TRUE(second.CreateTopLevelWindow(QStringLiteral("b"), {10, 10}, {10, 10}));
        }
        EXPECT_EQ(platform.registeredClasses.size(), 1u) << "the first window still lives";
        // A second creation replaces the first window.
        const WindowHandle before = first.window_handle();
        // At this point the object owns the only window, and creating again destroys that one and
        // gives a new handle.
        ASSERT_TRUE(first.CreateTopLevelWindow(QStringLiteral("c"), {10, 10}, {10, 10}));
        EXPECT_NE(first.window_handle(), before);
        EXPECT_EQ(platform.windows.count(before), 0u);
    }
    // Three windows were created, yet there is one registration and one removal, so the class also
    // survived the replacement of the only window.
    EXPECT_EQ(recorder.WithPrefix("register_class").size(), 1u);
    EXPECT_EQ(recorder.WithPrefix("unregister_class").size(), 1u);
}

TEST_F(HostFixture, DebugConsoleOpensOnlyWithoutParentConsoleAndWithADebugger)
{
    struct Case
    {
        bool attach;
        bool debugger;
        bool alloc;
        std::vector<std::string> expected;
    };
    // An attached parent console ends the matter, and so does a missing debugger. If allocating a
    // console fails, the streams are left alone, because there is nothing to connect them to.
    const std::vector<Case> cases{
        {true, true, true, {}},
        {false, false, true, {}},
        {false, true, true, {"alloc_console", "reopen_streams", "resync_streams"}},
        {false, true, false, {"alloc_console"}},
    };
    for (const Case& c : cases) {
        recorder.events.clear();
        platform.attachConsole = c.attach;
        platform.debugger = c.debugger;
        platform.allocConsole = c.alloc;
        // The console is optional: the run ends with 0 even when allocating it fails.
        EXPECT_EQ(RunHost(platform, engine), 0);
        std::vector<std::string> console;
        // Keeps only the console calls in their recorded order, so the comparison also checks that
        // the streams are reopened before they are resynchronised.
        for (const std::string& e : recorder.events) {
            if (e == "alloc_console" || e == "reopen_streams" || e == "resync_streams") {
                console.push_back(e);
            }
        }
        EXPECT_EQ(console, c.expected) << c.attach << c.debugger << c.alloc;
    }
}

TEST_F(HostFixture, EntryPointReceivesTheArgumentsAfterTheProgramName)
{
    // The null string at the end still counts as an argument and arrives as an empty one; only the
    // program name is dropped.
    platform.commandLine =
        QStringList{QStringLiteral("C:\\pelvora.exe"), QStringLiteral("a"), QStringLiteral("b c"), QString()};
    EXPECT_EQ(RunHost(platform, engine), 0);
    ASSERT_TRUE(engine.project);
    EXPECT_EQ(engine.project->entrypointArguments, (std::vector<std::string>{"a", "b c", ""}));
}

} // namespace
} // namespace movra::host
