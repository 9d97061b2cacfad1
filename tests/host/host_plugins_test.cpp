// The native plug-ins' channels against real (hidden) widgets.
#include "host/plugins/native_plugins.h"
#include "host/window/win32_window.h"
#include "tests/host/fakes/recording_fakes.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMimeData>
#include <QDropEvent>
#include <QUrl>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace movra::host {
namespace {

using testing::Recorder;
using testing::RecordingRegistrar;

// Registers one native plug-in at a time with a recording registrar and exercises it without an
// engine, while the widgets it acts on are real. A test either calls the handler that the
// registrar kept under a channel name and checks the MethodResult, or, for file drops, sends Qt
// events to a view and reads what the registrar recorded. The window plug-ins find their window
// through its class-name property, since no test hands them a pointer to it. The chrome
// configuration outlives a single test, so it is set before registering and put back afterwards.
struct PluginFixture : ::testing::Test
{
    Recorder recorder;
    RecordingRegistrar registrar{recorder, QStringLiteral("plugin")};

    MethodResult Call(const char16_t* channel, const char* method, QJsonValue arguments = {})
    {
        const auto it = registrar.handlers.find(QString::fromUtf16(channel));
        if (it == registrar.handlers.end()) {
            // The failure is reported separately because NotImplemented is also what a handler
            // answers to an unknown method, so a missing channel could otherwise satisfy an
            // expectation.
            ADD_FAILURE() << "no handler";
            return MethodResult::NotImplemented();
        }
        return it->second(QString::fromUtf8(method), arguments);
    }

    static std::unique_ptr<QWidget> HostWindow()
    {
        auto window = std::make_unique<QWidget>();
        // Without this property the window is just another widget to the plug-ins, as the second
        // window in the chrome test shows.
        window->setProperty(kWindowClassProperty, QString::fromUtf16(kHostWindowClassName));
        window->resize(400, 300);
        return window;
    }

    // Puts the flags back to 0, the state on which the test without a custom frame relies, since
    // it never configures the chrome itself.
    void TearDown() override { ConfigureWindowChrome(0); }
};

TEST_F(PluginFixture, WindowChromeAdoptsTheHostWindowWithCustomFrame)
{
    auto other = std::make_unique<QWidget>(); // a window of another class is left alone
    auto window = HostWindow();
    // The flag is set and the window exists before registration, and no event loop runs before the
    // expectations, so the window has to be adopted inside the register call itself.
    ConfigureWindowChrome(kChromeCustomFrame);
    RegisterWindowChromePlugin(&registrar);

    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(other->windowFlags() & Qt::FramelessWindowHint);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window->geometry().center(), area.center()) << "centred on the screen under the pointer";
    EXPECT_EQ(Call(kWindowChromeChannel, "hasCustomFrame").value, QJsonValue(true));
    EXPECT_EQ(Call(kWindowChromeChannel, "isMaximized").value, QJsonValue(false));
    EXPECT_EQ(Call(kWindowChromeChannel, "noSuchMethod").status, MethodResult::Status::NotImplemented);
}

TEST_F(PluginFixture, WindowChromeWithoutCustomFrameKeepsTheSystemFrame)
{
    auto window = HostWindow();
    RegisterWindowChromePlugin(&registrar);
    EXPECT_FALSE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Call(kWindowChromeChannel, "hasCustomFrame").value, QJsonValue(false));
}

TEST_F(PluginFixture, WindowManagerChecksItsArgumentsAndActsOnTheHostWindow)
{
    RegisterWindowManagerPlugin(&registrar);
    // The plug-in is registered before there is a window, so its handler has to look for one at
    // each call: this call fails, while those after HostWindow() work without registering again.
    EXPECT_EQ(Call(kWindowManagerChannel, "show").status, MethodResult::Status::Error) << "no window yet";

    auto window = HostWindow();
    // A missing argument and one of the wrong type are both errors; the string "yes" is not
    // converted to true.
    EXPECT_EQ(Call(kWindowManagerChannel, "setFullScreen", QJsonObject{}).status, MethodResult::Status::Error);
    EXPECT_EQ(Call(kWindowManagerChannel, "setFullScreen", QJsonObject{{"isFullScreen", "yes"}}).status,
              MethodResult::Status::Error);
    EXPECT_EQ(Call(kWindowManagerChannel, "setFullScreen", QJsonObject{{"isFullScreen", true}}).status,
              MethodResult::Status::Success);
    EXPECT_TRUE(window->isFullScreen());
    EXPECT_EQ(Call(kWindowManagerChannel, "isFullScreen").value, QJsonValue(true));
    EXPECT_EQ(Call(kWindowManagerChannel, "setFullScreen", QJsonObject{{"isFullScreen", false}}).status,
              MethodResult::Status::Success);
    EXPECT_FALSE(window->isFullScreen());
    // HostWindow() returns a hidden widget, so it is the full-screen calls that made it visible,
    // and leaving full screen does not hide it again.
    EXPECT_EQ(Call(kWindowManagerChannel, "isVisible").value, QJsonValue(true));
}

TEST_F(PluginFixture, UrlLauncherRefusesWhatItMustNotOpen)
{
    RegisterUrlLauncherPlugin(&registrar);
    // A call without a url is an error, while an address of a refused kind is a valid call whose
    // value is false.
    EXPECT_EQ(Call(kUrlLauncherChannel, "launch", QJsonObject{}).status, MethodResult::Status::Error);
    EXPECT_EQ(Call(kUrlLauncherChannel, "launch", QJsonObject{{"url", "file:///etc/passwd"}}).value, QJsonValue(false));
    // This only asks about the address, because launching an accepted one could start a browser on
    // the test machine.
    EXPECT_EQ(Call(kUrlLauncherChannel, "canLaunch", QJsonObject{{"url", "https://example.org"}}).value,
              QJsonValue(true));
}

TEST_F(PluginFixture, ScreenInfoDescribesTheScreens)
{
    RegisterScreenInfoPlugin(&registrar);
    const MethodResult all = Call(kScreenInfoChannel, "getAllDisplays");
    ASSERT_EQ(all.status, MethodResult::Status::Success);
    const QJsonArray displays = all.value.toObject().value("displays").toArray();
    ASSERT_EQ(displays.size(), QGuiApplication::screens().size());
    EXPECT_GT(displays.at(0).toObject().value("size").toObject().value("width").toInt(), 0);
    EXPECT_EQ(Call(kScreenInfoChannel, "getPrimaryDisplay").status, MethodResult::Status::Success);
}

TEST_F(PluginFixture, FileDropReportsOnlyLocalFiles)
{
    QWidget view;
    // The view has to be set before registering, because the plug-in switches on drops for it
    // during registration.
    registrar.view = &view;
    RegisterFileDropPlugin(&registrar);
    EXPECT_TRUE(view.acceptDrops());

    struct Case
    {
        const char* name;
        QList<QUrl> urls;
        bool accepted;
        QJsonArray files;
    };
    // The first case mixes a local file with a web address: the drag is accepted for the file's
    // sake, but only the file's path is reported.
    const std::vector<Case> cases{
        {"local files",
         {QUrl::fromLocalFile("/tmp/a b.pdf"), QUrl("https://example.org/x.png")},
         true,
         QJsonArray{"/tmp/a b.pdf"}},
        {"web address only", {QUrl("https://example.org/x.png")}, false, {}},
        {"nothing", {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The registrar keeps its events from case to case, so without this the count of one would
        // include earlier drops.
        registrar.sentEvents.clear();
        QMimeData mime;
        mime.setUrls(c.urls);
        // Qt's drag events hold a pointer to the mime data rather than a copy, so mime has to
        // outlive both events.
        QDragEnterEvent enter(QPoint(5, 6), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
        // The drop is sent even when the enter event was refused, so the drop handling has to
        // filter the addresses itself.
        QDropEvent drop(QPointF(5, 6), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QCoreApplication::sendEvent(&view, &drop);
        if (c.accepted) {
            ASSERT_EQ(registrar.sentEvents.size(), 1u);
            const QJsonObject event = registrar.sentEvents.front().toObject();
            EXPECT_EQ(event.value("type"), QJsonValue("drop"));
            EXPECT_EQ(event.value("files").toArray(), c.files);
            EXPECT_EQ(event.value("x").toDouble(), 5.0);
        } else {
            EXPECT_TRUE(registrar.sentEvents.empty());
        }
    }
}

} // namespace
} // namespace movra::host
