/*
 * Provides window handles, window procedures and numbered messages on top of Qt widgets. Each
 * window is an entry in m_windows: top-level ones carry a procedure, adopted widgets have a null
 * one, and that difference decides who deletes the widget. Qt events become messages that go
 * through Send to Dispatch, which calls the procedure. Callers give and receive bounds in physical
 * pixels while Qt works in logical ones, so both directions are scaled by the screen's ratio.
 * m_dispatchDepth counts the procedure calls in progress, so that no widget is deleted in the
 * middle of its own event.
 */
#include "host/linux/qt_platform.h"

#include "host/linux/registry_store.h"
#include "host/platform/command_line.h"
#include "host/plugins/native_plugins.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QRect>
#include <QResizeEvent>
#include <QScreen>
#include <QVariant>
#include <QWindow>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <limits>

namespace movra::host {

namespace {

double RatioOf(const QWidget* widget)
{
    const QScreen* screen = widget->screen();
    return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

// Position and size are rounded separately. At a ratio of 1.5, a left edge of 10 becomes 7 and a
// width of 1280 becomes 853.
QRect ToLogical(const Rect& bounds, double ratio)
{
    return QRect(qRound(bounds.left / ratio), qRound(bounds.top / ratio), qRound(bounds.width() / ratio),
                 qRound(bounds.height() / ratio));
}

Rect ToPhysical(const QRect& bounds, double ratio)
{
    const int left = qRound(bounds.x() * ratio);
    const int top = qRound(bounds.y() * ratio);
    // The right edge is the rounded left edge plus the rounded width, so the size does not vary
    // with the position. At 1.5, x 1 and width 3 give left 2 and right 7, a width of 5.
    return Rect{left, top, left + qRound(bounds.width() * ratio), top + qRound(bounds.height() * ratio)};
}

} // namespace

PlatformTopLevelWidget::PlatformTopLevelWidget(QtPlatform* platform, WindowHandle handle)
    : m_platform(platform)
    , m_handle(handle)
{
}

void PlatformTopLevelWidget::Send(const WindowMessage& msg)
{
    // With no platform set, events from the widget reach no procedure.
    if (m_platform != nullptr) {
        m_platform->Dispatch(m_handle, msg);
    }
}

// Runs whenever the widget's native window changes. The old connection is dropped first, so that
// one screen change does not send several messages.
void PlatformTopLevelWidget::WatchScreen()
{
    QObject::disconnect(m_screenConnection);
    m_dpi = QtPlatform::DpiOf(screen());
    if (QWindow* window = windowHandle()) {
        m_screenConnection = connect(window, &QWindow::screenChanged, this, [this](QScreen* newScreen) {
            const unsigned dpi = QtPlatform::DpiOf(newScreen);
            // Moving between screens of equal density needs no message. The null test matters
            // because DpiOf answers 96 for no screen, which would look like a real change.
            if (dpi == m_dpi || newScreen == nullptr) {
                return;
            }
            m_dpi = dpi;
            WindowMessage msg;
            msg.id = message::kDpiChanged;
            // The same value goes into both halves of the word, one for each axis: 144 gives
            // 0x00900090.
            msg.wparam = (static_cast<std::uintptr_t>(dpi) << 16) | dpi;
            // The logical size is kept and scaled by the new screen's ratio: a window 800 wide is
            // suggested 1200 physical pixels at 1.5.
            msg.suggestedRect = ToPhysical(geometry(), newScreen->devicePixelRatio());
            Send(msg);
        });
    }
}

bool PlatformTopLevelWidget::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WinIdChange: WatchScreen(); break;
    case QEvent::ThemeChange: Send(MessageOf(message::kColorizationChanged)); break;
    case QEvent::ApplicationFontChange: Send(MessageOf(message::kFontChange)); break;
    default: break;
    }
    // The cases above only send a message; the event still goes on to QWidget, whose own handling
    // is needed as well.
    return QWidget::event(event);
}

void PlatformTopLevelWidget::closeEvent(QCloseEvent* event)
{
    // Closing is a message like any other: the default handling destroys the window.
    event->ignore();
    // The procedure runs inside Dispatch, so destroying the window there uses deleteLater and this
    // widget still exists when Send returns.
    Send(MessageOf(message::kClose));
}

void PlatformTopLevelWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const double ratio = RatioOf(this);
    WindowMessage msg;
    msg.id = message::kSize;
    const auto width = static_cast<std::intptr_t>(qRound(event->size().width() * ratio));
    const auto height = static_cast<std::intptr_t>(qRound(event->size().height() * ratio));
    // Height in the upper part, width in the lower 16 bits: 1280x720 gives (720 << 16) | 1280. The
    // mask keeps the width from spilling into the height.
    msg.lparam = (height << 16) | (width & 0xFFFF);
    Send(msg);
}

void PlatformTopLevelWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Qt sends this event for gaining and for losing activation; only the gain is passed on.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        WindowMessage msg;
        msg.id = message::kActivate;
        msg.wparam = 1;
        Send(msg);
    }
}

QtPlatform::QtPlatform(std::vector<QByteArray> rawArguments, QString registryFile)
    : m_rawArguments(std::move(rawArguments))
    , m_registryFile(std::move(registryFile))
{
    // The host decides when the program ends (when its main window is destroyed).
    QApplication::setQuitOnLastWindowClosed(false);
}

QtPlatform::~QtPlatform()
{
    for (auto& [handle, window] : m_windows) {
        // Deletes top-level windows only, since adopted widgets belong to whoever registered them.
        // Detach comes first, so that events raised by the deletion do not come back into Dispatch
        // while the table is being walked.
        if (window.procedure != nullptr && window.widget) {
            static_cast<PlatformTopLevelWidget*>(window.widget.data())->Detach();
            delete window.widget.data();
        }
    }
}

WindowHandle QtPlatform::AdoptWidget(QWidget* widget)
{
    // The counter only goes up, so a handle is not given out twice and an old one finds no entry.
    const WindowHandle handle = m_nextHandle++;
    m_windows[handle] = Window{widget, nullptr, nullptr};
    return handle;
}

void QtPlatform::ForgetWindow(WindowHandle window)
{
    // Removes the entry and leaves the widget itself alone.
    m_windows.erase(window);
}

QWidget* QtPlatform::WidgetFor(WindowHandle window) const
{
    const auto it = m_windows.find(window);
    // Null both for an unknown handle and for a widget that has been deleted while its entry
    // remains.
    return it != m_windows.end() ? it->second.widget.data() : nullptr;
}

QScreen* QtPlatform::ScreenFor(MonitorHandle monitor)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // A monitor handle is the screen's index plus one: 1 is the first screen. Zero and numbers
    // past the end fall back to the primary screen.
    if (monitor == 0 || monitor > static_cast<MonitorHandle>(screens.size())) {
        return QGuiApplication::primaryScreen();
    }
    return screens.at(static_cast<qsizetype>(monitor - 1));
}

unsigned QtPlatform::DpiOf(const QScreen* screen)
{
    if (screen == nullptr) {
        return 96;
    }
    // A ratio of 1 stands for 96 DPI, so 1.25 gives 120 and 2 gives 192.
    return static_cast<unsigned>(std::lround(96.0 * screen->devicePixelRatio()));
}

bool QtPlatform::AttachToParentConsole()
{
    // Output already goes wherever the parent process pointed it.
    return fcntl(STDERR_FILENO, F_GETFD) != -1;
}

bool QtPlatform::IsDebuggerPresent()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    while (!status.atEnd()) {
        const QByteArray line = status.readLine();
        if (line.startsWith("TracerPid:")) {
            // The label is ten characters long; what follows is the tracing process's id, which is
            // 0 when there is none.
            return line.mid(10).trimmed() != "0";
        }
    }
    return false;
}

bool QtPlatform::AllocateConsole()
{
    return false; // a desktop program here has no console of its own to open
}

bool QtPlatform::ReopenStandardStreamsOnConsole()
{
    return true;
}

void QtPlatform::InitializeCom() {}

void QtPlatform::UninitializeCom() {}

std::optional<QStringList> QtPlatform::SplitCommandLine()
{
    QStringList arguments;
    arguments.reserve(static_cast<qsizetype>(m_rawArguments.size()));
    for (const QByteArray& raw : m_rawArguments) {
        arguments.append(DecodeProgramArgument(raw));
    }
    return arguments;
}

std::optional<std::uint32_t> QtPlatform::ReadRegistryDword(RegistryRoot root, const QString& key,
                                                           const QString& valueName)
{
    // Read on every call: the theme can change while the program runs.
    return RegistryStore::Load(m_registryFile).ReadDword(root, key, valueName);
}

bool QtPlatform::RegisterWindowClass(const WindowClass& windowClass)
{
    // The name must be new and not empty. A null procedure is refused because in m_windows it
    // marks an adopted widget.
    if (windowClass.name.isEmpty() || windowClass.procedure == nullptr || m_classes.contains(windowClass.name)) {
        return false;
    }
    m_classes.insert(windowClass.name, windowClass);
    return true;
}

void QtPlatform::UnregisterWindowClass(const QString& name)
{
    // Windows already created from the class keep working, as each entry holds its own copy of the
    // procedure pointer.
    m_classes.remove(name);
}

WindowHandle QtPlatform::CreateNativeWindow(const WindowCreation& creation)
{
    const auto windowClass = m_classes.constFind(creation.className);
    if (windowClass == m_classes.constEnd()) {
        return kNoWindow;
    }
    const WindowHandle handle = m_nextHandle++;
    auto* widget = new PlatformTopLevelWidget(this, handle);
    widget->setProperty(kWindowClassProperty, creation.className);
    widget->setWindowTitle(creation.title);
    widget->setAttribute(Qt::WA_DeleteOnClose, false);
    // Entered before the create message is sent, because Dispatch looks the handle up here and the
    // procedure may store its user data while handling that message.
    m_windows[handle] = Window{widget, windowClass->procedure, nullptr};

    WindowMessage create;
    create.id = message::kNcCreate;
    create.creationParameter = creation.creationParameter;
    Dispatch(handle, create);

    QScreen* screen = QGuiApplication::screenAt(QPoint(creation.bounds.left, creation.bounds.top));
    // Where no screen contains the top left corner, the widget's own screen supplies the ratio. At
    // a ratio of 2, bounds at 10,10 of 1280x720 become 5,5 and 640x360.
    const double ratio = screen != nullptr ? screen->devicePixelRatio() : RatioOf(widget);
    widget->setGeometry(ToLogical(creation.bounds, ratio));
    return handle;
}

void QtPlatform::DestroyNativeWindow(WindowHandle window)
{
    const auto it = m_windows.find(window);
    if (it == m_windows.end()) {
        return;
    }
    if (it->second.procedure != nullptr) {
        // Sent while the entry still exists, so the procedure can still read its user data and use
        // the handle.
        Dispatch(window, MessageOf(message::kDestroy));
    }
    const auto again = m_windows.find(window); // the procedure may have changed the table
    if (again == m_windows.end()) {
        return;
    }
    QPointer<QWidget> widget = again->second.widget;
    const bool topLevel = again->second.procedure != nullptr;
    // The entry goes before the widget is hidden or deleted, so a further call for the same handle
    // finds nothing and returns. The widget pointer and the top-level flag are copied out first
    // because the entry holds them.
    m_windows.erase(again);
    if (!widget) {
        return;
    }
    if (topLevel) {
        // Cuts the widget off before hide(), whose events would otherwise be sent as messages for
        // a handle that is gone.
        static_cast<PlatformTopLevelWidget*>(widget.data())->Detach();
    }
    widget->hide();
    // A window destroyed from inside one of its own events goes once that event is done.
    if (m_dispatchDepth > 0) {
        widget->deleteLater();
    } else {
        delete widget.data();
    }
}

std::intptr_t QtPlatform::DefaultWindowProcedure(WindowHandle window, const WindowMessage& msg)
{
    // Closing is the only message with a default action; all others are answered with 0.
    if (msg.id == message::kClose) {
        DestroyNativeWindow(window);
    }
    return 0;
}

void QtPlatform::SetWindowUserData(WindowHandle window, void* data)
{
    if (const auto it = m_windows.find(window); it != m_windows.end()) {
        it->second.userData = data;
    }
}

void* QtPlatform::WindowUserData(WindowHandle window)
{
    const auto it = m_windows.find(window);
    return it != m_windows.end() ? it->second.userData : nullptr;
}

bool QtPlatform::EnableNonClientDpiScaling(WindowHandle)
{
    return false; // Qt scales the whole window itself
}

bool QtPlatform::ShowWindowNormal(WindowHandle window)
{
    QWidget* widget = WidgetFor(window);
    if (widget == nullptr) {
        return false;
    }
    const bool wasVisible = widget->isVisible();
    widget->showNormal();
    // Reports whether the window was visible before the call, not whether showing it succeeded.
    return wasVisible;
}

Rect QtPlatform::ClientRect(WindowHandle window)
{
    const QWidget* widget = WidgetFor(window);
    if (widget == nullptr) {
        return {};
    }
    const double ratio = RatioOf(widget);
    return Rect{0, 0, qRound(widget->width() * ratio), qRound(widget->height() * ratio)};
}

void QtPlatform::SetParentWindow(WindowHandle child, WindowHandle parent)
{
    QWidget* childWidget = WidgetFor(child);
    if (childWidget == nullptr) {
        return;
    }
    // An unknown parent handle yields null, which makes the child a window of its own. Qt hides a
    // widget when its parent changes, hence the show() that follows.
    childWidget->setParent(WidgetFor(parent));
    childWidget->show();
}

void QtPlatform::MoveWindow(WindowHandle window, const Rect& bounds, bool repaint)
{
    QWidget* widget = WidgetFor(window);
    if (widget == nullptr) {
        return;
    }
    // For a widget with a parent, Qt takes the position relative to that parent, not to the
    // screen.
    widget->setGeometry(ToLogical(bounds, RatioOf(widget)));
    if (repaint) {
        widget->update();
    }
}

void QtPlatform::SetWindowBounds(WindowHandle window, const Rect& bounds)
{
    if (QWidget* widget = WidgetFor(window)) {
        widget->setGeometry(ToLogical(bounds, RatioOf(widget)));
    }
}

void QtPlatform::SetFocus(WindowHandle window)
{
    if (QWidget* widget = WidgetFor(window)) {
        widget->setFocus(Qt::OtherFocusReason);
    }
}

void QtPlatform::SetDarkTitleBar(WindowHandle window, bool dark)
{
    // There is no system title bar attribute here; the flag is kept on the window for whoever
    // draws the frame.
    if (QWidget* widget = WidgetFor(window)) {
        widget->setProperty("movraDarkTitleBar", dark);
    }
}

// Measures the distance to each screen's rectangle and keeps the smallest. Without any screen the
// result is 0, which ScreenFor turns into the primary screen.
MonitorHandle QtPlatform::MonitorNearestPoint(Point point)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QPoint target(point.x, point.y);
    MonitorHandle nearest = 0;
    long long nearestDistance = std::numeric_limits<long long>::max();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QRect area = screens.at(i)->geometry();
        // Zero when the point lies within the screen on this axis. For a screen covering 0 to
        // 1919, x 2000 gives 81 and x -5 gives 5.
        const long long dx = target.x() < area.left()    ? area.left() - target.x()
                             : target.x() > area.right() ? target.x() - area.right()
                                                         : 0;
        const long long dy = target.y() < area.top()      ? area.top() - target.y()
                             : target.y() > area.bottom() ? target.y() - area.bottom()
                                                          : 0;
        // The squared distance is enough for comparing. It is kept in long long because 50000
        // squared no longer fits a 32-bit int.
        const long long distance = dx * dx + dy * dy;
        // The strict comparison keeps the earlier screen when two are equally near.
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = static_cast<MonitorHandle>(i + 1);
        }
    }
    return nearest;
}

int QtPlatform::RunMessageLoop()
{
    if (m_quitCode) {
        return *m_quitCode; // the quit message was posted before the loop ran
    }
    return QApplication::exec();
}

void QtPlatform::PostQuitMessage(int exitCode)
{
    // Stored as well as passed to Qt, because exit() has no effect while no event loop is running;
    // RunMessageLoop then finds the code here.
    m_quitCode = exitCode;
    QCoreApplication::exit(exitCode);
}

std::intptr_t QtPlatform::Dispatch(WindowHandle window, const WindowMessage& msg)
{
    const auto it = m_windows.find(window);
    // Unknown handles and adopted widgets have no procedure to call and are answered with 0.
    if (it == m_windows.end() || it->second.procedure == nullptr) {
        return 0;
    }
    // Copied out because the call may destroy the window and erase its entry, after which the
    // iterator is no longer valid.
    const WindowProcedure procedure = it->second.procedure;
    // A count and not a flag, since a procedure can cause further messages; after an inner call
    // ends, the outer one still holds the count above zero.
    ++m_dispatchDepth;
    const std::intptr_t result = procedure(*this, window, msg);
    --m_dispatchDepth;
    return result;
}

} // namespace movra::host
