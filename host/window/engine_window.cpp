#include "host/window/engine_window.h"

#include "host/plugins/native_plugins.h"

namespace movra::host {

void ShowOnFirstFrame::operator()() const
{
    if (window != nullptr) {
        window->ShowNormal();
    }
}

EngineProject MakeEngineProject(std::vector<std::string> entrypointArguments)
{
    EngineProject project;
    project.assetsPath = QStringLiteral("data/app_assets");
    project.icuDataPath = QStringLiteral("data/icudtl.dat");
    project.aotLibraryPath = QStringLiteral("data/app.so");
    project.entrypointArguments = std::move(entrypointArguments);
    return project;
}

EngineWindow::EngineWindow(Platform& platform, EmbeddingApi& embedding, const EngineProject& project)
    : Win32Window(platform, embedding)
    , m_project(project)
{
}

EngineWindow::~EngineWindow()
{
    m_view_controller.reset();
}

bool EngineWindow::OnWindowCreated()
{
    if (!Win32Window::OnWindowCreated()) {
        return false;
    }
    const Rect frame = ClientAreaRect();
    // Release a controller from an earlier window before the new one starts.
    m_view_controller.reset();
    m_view_controller = embedding().CreateViewController(frame.width(), frame.height(), m_project);
    if (!m_view_controller || m_view_controller->engine() == nullptr || m_view_controller->view() == nullptr) {
        return false;
    }
    RegisterNativePlugins(*m_view_controller->engine());
    AttachContentWindow(m_view_controller->view()->NativeWindow());
    m_view_controller->engine()->SetNextFrameCallback(ShowOnFirstFrame{this});
    m_view_controller->ForceRedraw();
    return true;
}

void EngineWindow::OnWindowDestroyed()
{
    if (m_view_controller) {
        // Moved out first so that messages sent while the engine shuts down see no controller.
        std::unique_ptr<ViewController> released = std::move(m_view_controller);
        released.reset();
    }
    Win32Window::OnWindowDestroyed();
}

std::intptr_t EngineWindow::HandleMessage(WindowHandle window, const WindowMessage& msg)
{
    // A controller whose engine failed to start is kept until the window goes, but has no hook.
    Engine* engine = m_view_controller ? m_view_controller->engine() : nullptr;
    if (engine != nullptr) {
        if (const std::optional<std::intptr_t> result = engine->HandleTopLevelWindowMessage(window, msg)) {
            return *result;
        }
    }
    if (msg.id == message::kFontChange && engine != nullptr) {
        engine->ReloadSystemFonts();
    }
    return Win32Window::HandleMessage(window, msg);
}

} // namespace movra::host
