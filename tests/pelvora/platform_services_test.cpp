// The box-PC check through the registry file and the window sizing it decides.
#include "pelvora/platform/platform_services.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace movra {
namespace {

// Checks how a registry file on disk decides between a full-screen and a maximized window. The
// reader takes the file's text, CheckPlatformDependencies turns it into yes or no, and
// WindowSizeManager makes the matching calls on the window. This window only notes each call by
// name, so a test can compare the calls and their order.
class RecordingWindow final : public WindowControls
{
public:
    void show() override { calls.append(QStringLiteral("show")); }
    void focus() override { calls.append(QStringLiteral("focus")); }
    void maximize() override { calls.append(QStringLiteral("maximize")); }
    void setFullScreen(bool on) override { calls.append(on ? QStringLiteral("fullScreen") : QStringLiteral("normal")); }
    void minimize() override { calls.append(QStringLiteral("minimize")); }
    void maximizeOrRestore() override { calls.append(QStringLiteral("maximizeOrRestore")); }
    void close() override { calls.append(QStringLiteral("close")); }
    void startDragging() override { calls.append(QStringLiteral("drag")); }
    QStringList calls;
};

TEST(BoxPcCheck, TheKeyInTheRegistryFileMakesABoxPc)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.reg"));
    const auto check = [&] {
        // A new reader for each call, so the answer reflects the file as last written.
        return CheckPlatformDependencies(std::make_shared<RegFileRegistryReader>(path)).isDeviceATavrinBox();
    };
    EXPECT_FALSE(check()) << "no file, no box";

    const auto write = [&](const QByteArray& text) {
        // The file is closed when the lambda ends, so its text is on disk before the next check
        // opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    write(
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\WOW6432Node\\Kivo GmbH\\MovraTavrin]\r\n");
    EXPECT_FALSE(check()) << "the key counts under HKEY_LOCAL_MACHINE only";
    write("[-HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Kivo GmbH\\MovraTavrin]\n");
    EXPECT_FALSE(check()) << "a deletion line is no key";
    // A key below the wanted one does not stand for it.
    write("[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Kivo GmbH\\MovraTavrin\\Sub]\n");
    EXPECT_FALSE(check());
    // Lower case and a value line after the key make no difference.
    write("[hkey_local_machine\\software\\wow6432node\\kivo gmbh\\movratavrin]\n\"x\"=dword:00000001\n");
    EXPECT_TRUE(check());

    // The file still holds the matching key here.
    RecordingWindow window;
    WindowSizeManager::resizeWindow(window, CheckPlatformDependencies(std::make_shared<RegFileRegistryReader>(path)));
    EXPECT_EQ(window.calls,
              (QStringList{QStringLiteral("show"), QStringLiteral("focus"), QStringLiteral("fullScreen")}));
    // The file now exists but is empty, which counts like a missing key: maximized instead of full
    // screen.
    write("");
    // Without this the new calls would follow the first three.
    window.calls.clear();
    WindowSizeManager::resizeWindow(window, CheckPlatformDependencies(std::make_shared<RegFileRegistryReader>(path)));
    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("show"), QStringLiteral("focus"), QStringLiteral("maximize")}));
}

} // namespace
} // namespace movra
