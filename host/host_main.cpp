#include "host/host_main.h"

#include "host/platform/command_line.h"
#include "host/window/engine_window.h"

#include <cstdio>
#include <iostream>
#include <memory>

namespace movra::host {

void OpenDebugConsole(Platform& platform, EmbeddingApi& embedding)
{
    if (!platform.AllocateConsole()) {
        return;
    }
    // Nothing later depends on the streams, so a failed reopen only costs the debug output.
    platform.ReopenStandardStreamsOnConsole();
    std::ios::sync_with_stdio();
    embedding.ResyncOutputStreams();
}

int RunHost(Platform& platform, EmbeddingApi& embedding)
{
    if (!platform.AttachToParentConsole() && platform.IsDebuggerPresent()) {
        OpenDebugConsole(platform, embedding);
    }
    platform.InitializeCom();

    const EngineProject project = MakeEngineProject(CollectCommandLineArguments(platform));
    auto window = std::make_unique<EngineWindow>(platform, embedding, project);
    if (!window->CreateTopLevelWindow(QString::fromUtf16(kMainWindowTitle), Point{10, 10}, Size{1280, 720})) {
        window.reset();
        platform.UninitializeCom();
        return 1;
    }
    window->SetExitOnClose(true);

    platform.RunMessageLoop(); // the code the quit message carries does not matter

    platform.UninitializeCom();
    window.reset();
    return 0;
}

} // namespace movra::host
