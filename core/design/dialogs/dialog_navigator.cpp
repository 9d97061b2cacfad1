#include "core/design/dialogs/dialog_navigator.h"

#include "core/design/dialogs/movra_basic_dialog.h"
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

bool canTakeTabFocus(const QWidget* w, const QWidget* within)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(within) &&
           (w == within || within->isAncestorOf(w));
}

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
    DialogLayer(DialogRoute* route, QWidget* host) : QWidget(host), route_(route)
    {
        setObjectName(QStringLiteral("movra-dialog-layer"));
        setAttribute(Qt::WA_NoMousePropagation);
        setFocusPolicy(Qt::NoFocus);
        setProperty(kRouteProperty, QVariant::fromValue<QObject*>(route));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }

    // The next focusable widget of this layer in chain order, wrapping around.
    QWidget* nextInside(QWidget* from, bool next) const
    {
        QWidget* start = from && isAncestorOf(from) ? from : nullptr;
        QWidget* w = start ? start : const_cast<DialogLayer*>(this);
        for (int guard = 0; guard < 10000; ++guard) {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (w == nullptr || w == start) {
                break;
            }
            if (w != this && canTakeTabFocus(w, this)) {
                return w;
            }
            if (start == nullptr && w == this) {
                break;
            }
        }
        return nullptr;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRgb color = route_ && route_->options().barrierColor ? *route_->options().barrierColor
                                                                     : movraOf(this).color.barrier;
        p.fillRect(rect(), QColor::fromRgba(color));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (!route_ || !route_->options().barrierDismissible || !route_->isActive()) {
            return;
        }
        // A dialog frame takes its own close path, so a click beside an edit dialog with
        // unsaved changes asks before anything is lost; a message box closes at once as before.
        QWidget* dialog = route_->dialog();
        auto* frame = qobject_cast<MovraBasicDialog*>(dialog);
        if (frame == nullptr && dialog != nullptr) {
            frame = dialog->findChild<MovraBasicDialog*>(QString(), Qt::FindDirectChildrenOnly);
        }
        if (frame != nullptr) {
            frame->requestClose();
        } else {
            route_->pop();
        }
    }

    bool focusNextPrevChild(bool next) override
    {
        if (QWidget* target = nextInside(QApplication::focusWidget(), next)) {
            target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        }
        return true;
    }

private:
    QPointer<DialogRoute> route_;
};

DialogRoute::DialogRoute(DialogNavigator* navigator, DialogRouteOptions options)
    : QObject(navigator), navigator_(navigator), options_(options),
      state_(std::make_shared<detail::DialogResultState>())
{
}

DialogRoute::~DialogRoute()
{
    complete({});
    if (layer_) {
        delete layer_.data();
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
    return navigator_;
}

QWidget* DialogRoute::layer() const
{
    return layer_;
}

void DialogRoute::pop(const QVariant& result)
{
    if (!isActive()) {
        return;
    }
    complete(result);
    // The focus goes back to the control that opened the dialog before the layer goes: hidden
    // first, the layer would hand the focus to whatever follows it in the window meanwhile.
    QWidget* back = nullptr;
    if (previousFocus_ && previousFocus_->isVisible() && previousFocus_->isEnabled() &&
        !(layer_ && layer_->isAncestorOf(previousFocus_))) {
        back = previousFocus_;
    } else if (QWidget* successor = previousFocusPath_.resolve(); successor && !(layer_ && layer_->isAncestorOf(successor))) {
        back = successor;
    } else if (navigator_ && navigator_->top() && navigator_->top() != this && navigator_->top()->dialog()) {
        back = navigator_->top()->dialog();
    }
    if (back) {
        back->setFocus(Qt::OtherFocusReason);
    }
    if (layer_) {
        layer_->hide();
        layer_->setProperty(kRouteProperty, QVariant());
        layer_->deleteLater();
    }
    if (navigator_) {
        navigator_->removeRoute(this);
    }
    deleteLater();
}

void DialogRoute::complete(const QVariant& result)
{
    if (state_->done) {
        return;
    }
    state_->done = true;
    state_->result = result;
    resumeLater(std::exchange(state_->waiters, {}));
    emit finished(result);
}

QCoro::Task<QVariant> DialogRoute::result() const
{
    return awaitState(state_);
}

DialogNavigator::DialogNavigator(QWidget* host) : QObject(host), host_(host)
{
    host->installEventFilter(this);
}

DialogNavigator::~DialogNavigator()
{
    for (const auto& route : routes_) {
        if (route) {
            route->complete({});
        }
    }
}

void DialogNavigator::markAsHost(QWidget* host)
{
    host->setProperty(kHostProperty, true);
}

DialogNavigator* DialogNavigator::of(QWidget* context)
{
    if (context == nullptr) {
        return nullptr;
    }
    QWidget* host = nullptr;
    for (QWidget* w = context; w; w = w->parentWidget()) {
        if (w->property(kHostProperty).toBool()) {
            host = w;
            break;
        }
    }
    if (host == nullptr) {
        host = context->window();
    }
    if (auto* existing = host->findChild<DialogNavigator*>(QString(), Qt::FindDirectChildrenOnly)) {
        return existing;
    }
    return new DialogNavigator(host);
}

DialogRoute* DialogNavigator::push(const std::function<QWidget*(QWidget* parent)>& builder, DialogRouteOptions options)
{
    auto* route = new DialogRoute(this, options);
    route->previousFocus_ = QApplication::focusWidget();
    route->previousFocusPath_ = FocusPath::of(route->previousFocus_, host_->window());
    auto* layer = new DialogLayer(route, host_);
    route->layer_ = layer;
    layer->setGeometry(host_->rect());
    QWidget* dialog = builder ? builder(layer) : nullptr;
    if (dialog != nullptr) {
        dialog->setParent(layer);
        layer->layout()->addWidget(dialog);
        route->dialog_ = dialog;
    }
    routes_.append(route);
    layer->raise();
    layer->show();
    // The dialog takes the focus away from the page below at once; its own initial focus
    // (the first focusable element) follows after the first frame.
    if (QWidget* first = layer->nextInside(nullptr, true)) {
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
    for (const auto& r : routes_) {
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

void DialogNavigator::removeRoute(DialogRoute* route)
{
    routes_.removeAll(QPointer<DialogRoute>(route));
}

bool DialogNavigator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && event->type() == QEvent::Resize) {
        for (const auto& r : routes_) {
            if (r && r->layer()) {
                r->layer()->setGeometry(host_->rect());
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace movra
