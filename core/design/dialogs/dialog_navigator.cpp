#include "core/design/dialogs/dialog_navigator.h"

#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/focus/screen_order.h"
#include "core/design/theme/toolkit_theme.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace movra {

namespace {

const char* const kHostProperty = "movraDialogHost";
const char* const kRouteProperty = "movraDialogRoute";

// Resumes the waiters of a finished route from the event loop, never from inside pop().
void resumeLater(std::vector<std::coroutine_handle<>> waiters)
{
    for (auto handle : waiters) {
        if (QCoreApplication::instance() != nullptr) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        } else {
            handle.resume();
        }
    }
}

// Holds a plain pointer: the coroutine's parameter keeps the state alive, and GCC 12 moves
// co_await operands, which must therefore own nothing.
struct ResultAwaiter
{
    detail::DialogResultState* state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
    void await_resume() const noexcept {}
};

QCoro::Task<QVariant> awaitState(std::shared_ptr<detail::DialogResultState> state)
{
    ResultAwaiter awaiter{state.get()};
    co_await awaiter;
    // A copy: QCoro moves from an lvalue handed to co_return, and a route's result may be read twice.
    QVariant result = state->result;
    co_return result;
}

} // namespace

// The modal layer: covers the host, paints the barrier, takes barrier clicks and keeps Tab
// inside the dialog (the focus chain of a window would otherwise walk into the page below).
class DialogLayer : public QWidget
{
public:
    DialogLayer(DialogRoute* route, QWidget* host) : QWidget(host), m_route(route)
    {
        setObjectName(QStringLiteral("movra-dialog-layer"));
        setAttribute(Qt::WA_NoMousePropagation);
        setFocusPolicy(Qt::NoFocus);
        setProperty(kRouteProperty, QVariant::fromValue<QObject*>(route));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRgb color = m_route && m_route->options().barrierColor ? *m_route->options().barrierColor
                                                                      : movraOf(this).color.barrier;
        p.fillRect(rect(), QColor::fromRgba(color));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (!m_route || !m_route->options().barrierDismissible || !m_route->isActive()) {
            return;
        }
        // A dialog frame takes its own close path, so a click beside an edit dialog with
        // unsaved changes asks before anything is lost; a message box closes at once as before.
        QWidget* dialog = m_route->dialog();
        auto* frame = qobject_cast<MovraBasicDialog*>(dialog);
        if (frame == nullptr && dialog != nullptr) {
            frame = dialog->findChild<MovraBasicDialog*>(QString(), Qt::FindDirectChildrenOnly);
        }
        if (frame != nullptr) {
            frame->requestClose();
        } else {
            m_route->pop();
        }
    }

    bool focusNextPrevChild(bool next) override
    {
        // In screen order, as everywhere: the chain holds widgets in the order they were made.
        focusNextRound(this, next);
        return true;
    }

private:
    QPointer<DialogRoute> m_route;
};

DialogRoute::DialogRoute(DialogNavigator* navigator, DialogRouteOptions options)
    : QObject(navigator)
    , m_navigator(navigator)
    , m_options(options)
    , m_state(std::make_shared<detail::DialogResultState>())
{
}

DialogRoute::~DialogRoute()
{
    complete({});
    if (m_layer) {
        delete m_layer.data();
    }
}

DialogRoute* DialogRoute::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kRouteProperty);
        if (v.isValid()) {
            return qobject_cast<DialogRoute*>(v.value<QObject*>());
        }
    }
    return nullptr;
}

DialogNavigator* DialogRoute::navigator() const
{
    return m_navigator;
}

QWidget* DialogRoute::layer() const
{
    return m_layer;
}

void DialogRoute::pop(const QVariant& result)
{
    if (!isActive()) {
        return;
    }
    complete(result);
    // The focus goes back to the control that opened the dialog before the layer goes: hidden
    // first, the layer would hand the focus to whatever follows it in the window meanwhile. The
    // keyboard keeps the opener's place after that: a save is followed by the page showing what
    // was saved, which may build the opener anew, and its successor takes the focus (not the
    // window's first control, nor nothing).
    const auto outsideLayer = [this](const QWidget* w) { return w && !(m_layer && m_layer->isAncestorOf(w)); };
    QWidget* back = nullptr;
    FocusPath place;
    if (m_previousFocus && m_previousFocus->isVisible() && m_previousFocus->isEnabled() &&
        outsideLayer(m_previousFocus)) {
        back = m_previousFocus;
        place = FocusPath::of(back, back->window());
    } else if (QWidget* successor = m_previousFocusPath.resolveExactly(); outsideLayer(successor)) {
        back = successor;
        place = m_previousFocusPath;
    } else if (m_navigator && m_navigator->top() && m_navigator->top() != this && m_navigator->top()->dialog()) {
        back = m_navigator->top()->dialog();
    } else if (outsideLayer(m_previousFocusPath.nearestContainer())) {
        place = m_previousFocusPath; // the opener is being built anew: its container waits with the focus
    }
    if (back) {
        back->setFocus(Qt::OtherFocusReason);
    }
    if (!place.isEmpty()) {
        focusOnArrival(nullptr, place);
    }
    if (m_layer) {
        m_layer->hide();
        m_layer->setProperty(kRouteProperty, QVariant());
        m_layer->deleteLater();
    }
    if (m_navigator) {
        m_navigator->removeRoute(this);
    }
    deleteLater();
}

void DialogRoute::complete(const QVariant& result)
{
    if (m_state->done) {
        return;
    }
    m_state->done = true;
    m_state->result = result;
    resumeLater(std::exchange(m_state->waiters, {}));
    emit finished(result);
}

QCoro::Task<QVariant> DialogRoute::result() const
{
    return awaitState(m_state);
}

DialogNavigator::DialogNavigator(QWidget* host) : QObject(host), m_host(host)
{
    host->installEventFilter(this);
}

DialogNavigator::~DialogNavigator()
{
    for (const auto& route : m_routes) {
        if (route) {
            route->complete({});
        }
    }
}

void DialogNavigator::markAsHost(QWidget* host)
{
    host->setProperty(kHostProperty, true);
}

QWidget* DialogNavigator::hostOf(const QWidget* context)
{
    if (context == nullptr) {
        return nullptr;
    }
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (w->property(kHostProperty).toBool()) {
            return const_cast<QWidget*>(w);
        }
    }
    return context->window();
}

DialogNavigator* DialogNavigator::of(QWidget* context)
{
    QWidget* host = hostOf(context);
    if (host == nullptr) {
        return nullptr;
    }
    if (auto* existing = host->findChild<DialogNavigator*>(QString(), Qt::FindDirectChildrenOnly)) {
        return existing;
    }
    return new DialogNavigator(host);
}

DialogRoute* DialogNavigator::push(const std::function<QWidget*(QWidget* parent)>& builder, DialogRouteOptions options)
{
    auto* route = new DialogRoute(this, options);
    route->m_previousFocus = QApplication::focusWidget();
    route->m_previousFocusPath = FocusPath::of(route->m_previousFocus, m_host->window());
    auto* layer = new DialogLayer(route, m_host);
    route->m_layer = layer;
    layer->setGeometry(m_host->rect());
    QWidget* dialog = builder ? builder(layer) : nullptr;
    if (dialog != nullptr) {
        dialog->setParent(layer);
        layer->layout()->addWidget(dialog);
        route->m_dialog = dialog;
    }
    m_routes.append(route);
    layer->raise();
    layer->show();
    // The dialog takes the focus away from the page below at once; its own initial focus
    // (the first focusable element) follows after the first frame.
    if (QWidget* first = firstStopOnArrival(layer)) {
        first->setFocus(Qt::OtherFocusReason);
    } else if (dialog != nullptr) {
        dialog->setFocus(Qt::OtherFocusReason);
    } else {
        layer->setFocus(Qt::OtherFocusReason);
    }
    return route;
}

QList<DialogRoute*> DialogNavigator::routes() const
{
    QList<DialogRoute*> result;
    for (const auto& r : m_routes) {
        if (r && r->isActive()) {
            result.append(r);
        }
    }
    return result;
}

DialogRoute* DialogNavigator::top() const
{
    const auto all = routes();
    return all.isEmpty() ? nullptr : all.last();
}

void DialogNavigator::popAll()
{
    for (DialogRoute* route = top(); route != nullptr; route = top()) {
        QWidget* layer = route->layer();
        route->pop();
        // Gone from the window now, not after the next turn of the event loop: nothing of the
        // ended session stays on screen nor takes a click meanwhile.
        if (layer) {
            layer->setEnabled(false);
        }
    }
}

void DialogNavigator::removeRoute(DialogRoute* route)
{
    m_routes.removeAll(QPointer<DialogRoute>(route));
}

bool DialogNavigator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        for (const auto& r : m_routes) {
            if (r && r->layer()) {
                r->layer()->setGeometry(m_host->rect());
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace movra
