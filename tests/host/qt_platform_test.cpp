// The main window on the Qt platform layer: creation, content, resizing, theme and closing.
#include "host/linux/qt_platform.h"
#include "host/window/engine_window.h"
#include "tests/host/fakes/recording_fakes.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QVariant>
#include <QWidget>

#include <gtest/gtest.h>

namespace movra::host {
namespace {

using testing::Recorder;
using testing::RecordingEngine;

// Members are built in the order declared, and the later ones use the earlier: the registry path
// needs config, the platform needs the path, the engine needs the recorder. Keep that order.
struct QtWindowFixture : ::testing::Test
{
    QTemporaryDir config;
    QString registryFile = config.filePath(QStringLiteral("registry.reg"));
    QtPlatform platform{{QByteArray("pelvora")}, registryFile};
    Recorder recorder;
    RecordingEngine engine{recorder};
    // Becomes null when the widget is destroyed along with its parent window, so TearDown deletes
    // the view only if it still exists.
    QPointer<QWidget> view = new QWidget();

    void SetUp() override { engine.viewHandle = platform.AdoptWidget(view); }
    void TearDown() override { delete view.data(); }

    // The value is appended to seven zeros, so it must be a single digit to give the eight digits
    // of a dword. Truncating lets a second call replace the first theme.
    void WriteLightTheme(int value)
    {
        QFile file(registryFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize]\n");
        file.write(QByteArray("\"AppsUseLightTheme\"=dword:0000000") + QByteArray::number(value) + "\n");
    }
};

TEST_F(QtWindowFixture, MainWindowHostsTheViewAndFollowsItsEvents)
{
    // Written before the window is created, because the title bar is checked for the light theme
    // straight after creation.
    WriteLightTheme(1);
    EngineWindow window(platform, engine, MakeEngineProject({}));
    ASSERT_TRUE(window.CreateTopLevelWindow(QStringLiteral("Movra Quarro "), {10, 10}, {1280, 720}));
    window.SetExitOnClose(true);
    QPointer<QWidget> top = platform.WidgetFor(window.window_handle());
    ASSERT_TRUE(top);

    EXPECT_EQ(top->windowTitle(), QStringLiteral("Movra Quarro "));
    EXPECT_FALSE(top->isVisible()) << "hidden until the first frame";
    EXPECT_EQ(top->geometry(), QRect(10, 10, 1280, 720)); // the offscreen screen is at 96 DPI
    EXPECT_EQ(view->parentWidget(), top.data());
    EXPECT_EQ(view->geometry(), QRect(0, 0, 1280, 720));
    EXPECT_FALSE(top->property("movraDarkTitleBar").toBool());

    engine.DrawFrame();
    EXPECT_TRUE(top->isVisible());

    top->resize(800, 600);
    QApplication::processEvents();
    EXPECT_EQ(view->geometry(), QRect(0, 0, 800, 600)) << "the view covers the whole client area";

    WriteLightTheme(0);
    // Changing the file alone sends no event, so the test delivers the theme change itself to have
    // the new value picked up.
    QEvent themeChange(QEvent::ThemeChange);
    QApplication::sendEvent(top, &themeChange);
    EXPECT_TRUE(top->property("movraDarkTitleBar").toBool());

    top->close();
    EXPECT_EQ(window.window_handle(), kNoWindow);
    EXPECT_FALSE(engine.controllerAlive) << "closing destroys the window and releases the engine";
    // A widget deleted with deleteLater survives processEvents when no event loop is running, so
    // the deferred deletions are flushed explicitly before top is expected to be null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(top);
    EXPECT_EQ(platform.RunMessageLoop(), 0) << "the quit message is waiting for the loop";
}

// Index 0 is the program name, so the arguments start at 1. The byte 0xFF is not valid UTF-8 and
// comes back as the lone surrogate 0xDC00 + 0xFF = 0xDCFF, so it is neither dropped nor replaced.
TEST_F(QtWindowFixture, ArgumentsComeFromTheRawCommandLine)
{
    QtPlatform withArguments({QByteArray("pelvora"), QByteArray("a"), QByteArray(), QByteArray("\xFF")}, QString());
    const std::optional<QStringList> split = withArguments.SplitCommandLine();
    ASSERT_TRUE(split);
    ASSERT_EQ(split->size(), 4);
    EXPECT_EQ(split->at(1), QStringLiteral("a"));
    EXPECT_TRUE(split->at(2).isEmpty());
    EXPECT_EQ(split->at(3), QString(QChar(0xDCFF)));
}

} // namespace
} // namespace movra::host
