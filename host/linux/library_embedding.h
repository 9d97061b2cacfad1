#pragma once

#include "host/linux/qt_platform.h"
#include "host/platform/engine_api.h"

#include <QString>

#include <memory>

namespace movra::host {

// The engine of this platform: loads the application library from the program's own folder, gives
// it a widget to fill and the native plug-ins' channels, and runs it on the Qt event loop.
class LibraryEmbedding final : public EmbeddingApi
{
public:
    // programFolder: the folder the project's relative paths are resolved against.
    LibraryEmbedding(QtPlatform& platform, QString programFolder);

    // The folder of the running executable (never the working directory); "" if unknown.
    static QString ProgramFolder();

    std::unique_ptr<ViewController> CreateViewController(int width, int height, const EngineProject& project) override;
    unsigned DpiForMonitor(MonitorHandle monitor) override;
    void ResyncOutputStreams() override;

private:
    QtPlatform& m_platform;
    QString m_programFolder;
};

} // namespace movra::host
