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
    , project_(project)
{
}

EngineWindow::~EngineWindow()
{
    view_controller_.reset();
}

bool EngineWindow::OnWindowCreated()
{
    if (!Win32Window::OnWindowCreated()) {
        return false;
    }
    const Rect frame = ClientAreaRect();
    // Release a controller from an earlier window before the new one starts.
    view_controller_.reset();
    view_controller_ = embedding().CreateViewController(frame.width(), frame.height(), project_);
    if (!view_controller_ || view_controller_->engine() == nullptr || view_controller_->view() == nullptr) {
        return false;
    }
    RegisterNativePlugins(*view_controller_->engine());
    AttachContentWindow(view_controller_->view()->NativeWindow());
    view_controller_->engine()->SetNextFrameCallback(ShowOnFirstFrame{this});
    view_controller_->ForceRedraw();
    return true;
}

void EngineWindow::OnWindowDestroyed()
{
    if (view_controller_) {
        // Moved out first so that messages sent while the engine shuts down see no controller.
        std::unique_ptr<ViewController> released = std::move(view_controller_);
        released.reset();
    }
    Win32Window::OnWindowDestroyed();
}

std::intptr_t EngineWindow::HandleMessage(WindowHandle window, const WindowMessage& msg)
{
    // A controller whose engine failed to start is kept until the window goes, but has no hook.
    Engine* engine = view_controller_ ? view_controller_->engine() : nullptr;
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
