#pragma once

#include "host/platform/engine_api.h"
#include "host/window/win32_window.h"

#include <memory>

namespace movra::host {

class EngineWindow;

// Shows the engine window once the engine has drawn its first frame, so no empty window flashes.
struct ShowOnFirstFrame
{
    EngineWindow* window = nullptr; // not owned
    void operator()() const;
};

// The main window: a top-level window whose client area is the engine's view.
class EngineWindow : public Win32Window
{
public:
    EngineWindow(Platform& platform, EmbeddingApi& embedding, const EngineProject& project);
    ~EngineWindow() override;

    std::intptr_t HandleMessage(WindowHandle window, const WindowMessage& msg) override;

    const EngineProject& project() const { return m_project; }
    bool has_view_controller() const { return m_view_controller != nullptr; }

protected:
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    EngineProject m_project;
    std::unique_ptr<ViewController> m_view_controller;
};

// The engine project of the host: the engine's files in the folder "data" beside the program.
EngineProject MakeEngineProject(std::vector<std::string> entrypointArguments);

} // namespace movra::host
