#pragma once

#include "core/design/focus/focus_path.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRgb>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace movra {

class DialogNavigator;

namespace detail {
// What a route shares with everyone who waits for its result; it outlives the route.
struct DialogResultState
{
    bool done = false;
    QVariant result;
    std::vector<std::coroutine_handle<>> waiters;
};
} // namespace detail

struct DialogRouteOptions
{
    // A click on the barrier pops the route without a result.
    bool barrierDismissible = true;
    // The barrier's colour; the theme's `barrier` role when absent.
    std::optional<QRgb> barrierColor;
};

// One modal dialog on a navigator: a layer over the host with a barrier and the dialog's
// element. Its result (an invalid QVariant for "no result") is delivered exactly once, when it
// is popped or when its host goes away.
class DialogRoute : public QObject
{
    Q_OBJECT
public:
    ~DialogRoute() override;

    // The route whose layer holds `widget`, or null when the widget is not inside a dialog.
    static DialogRoute* of(const QWidget* widget);

    DialogNavigator* navigator() const;
    QWidget* layer() const;
    QWidget* dialog() const { return m_dialog; }
    const DialogRouteOptions& options() const { return m_options; }
    // Pushed and not popped yet.
    bool isActive() const { return !m_state->done; }

    // Closes the dialog with a result (none by default). Popping twice does nothing.
    void pop(const QVariant& result = {});

    // The result, when the route has been popped (at once when it already has).
    QCoro::Task<QVariant> result() const;

signals:
    void finished(const QVariant& result);

private:
    friend class DialogNavigator;
    DialogRoute(DialogNavigator* navigator, DialogRouteOptions options);
    void complete(const QVariant& result);

    QPointer<DialogNavigator> m_navigator;
    QPointer<QWidget> m_layer;
    QPointer<QWidget> m_dialog;
    // The control that had the focus when the dialog opened, and its place, which finds its
    // successor when a rebuild replaced it meanwhile.
    QPointer<QWidget> m_previousFocus;
    FocusPath m_previousFocusPath;
    DialogRouteOptions m_options;
    std::shared_ptr<detail::DialogResultState> m_state;
};

// The stack of modal dialogs over one host widget (the root navigator of a window). Dialogs
// never open a nested event loop: their results arrive through `finished` or `result()`.
class DialogNavigator : public QObject
{
    Q_OBJECT
public:
    ~DialogNavigator() override;

    // The navigator of the nearest host at or above `context` (a widget marked with
    // markAsHost, else the context's window); made on first use, owned by the host.
    // Null for a null context.
    static DialogNavigator* of(QWidget* context);
    // The host `of` would choose for `context`, without making its navigator; null for a null
    // context.
    static QWidget* hostOf(const QWidget* context);
    // Makes `host` the place where dialogs opened from below it appear.
    static void markAsHost(QWidget* host);

    QWidget* host() const { return m_host; }
    // Builds the dialog's element into a new layer over the host and gives it the focus.
    DialogRoute* push(const std::function<QWidget*(QWidget* parent)>& builder, DialogRouteOptions options = {});
    // Active routes, bottom first.
    QList<DialogRoute*> routes() const;
    DialogRoute* top() const;
    bool canPop() const { return top() != nullptr; }
    // Closes every dialog without a result, the top one first, at once and without asking
    // anything (no data-loss question): what the dialogs showed belongs to a session that ended.
    void popAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DialogNavigator(QWidget* host);
    void removeRoute(DialogRoute* route);

    friend class DialogRoute;
    QWidget* m_host;
    QList<QPointer<DialogRoute>> m_routes;
};

// The result of a route as the caller's type: none when the dialog closed without a result,
// with a result of another type, or when there is no route.
template<class T>
QCoro::Task<std::optional<T>> dialogResult(QPointer<DialogRoute> route)
{
    if (!route) {
        co_return std::nullopt;
    }
    QCoro::Task<QVariant> pending = route->result();
    const QVariant value = co_await pending;
    if (!value.isValid() || !value.canConvert<T>()) {
        co_return std::nullopt;
    }
    co_return value.value<T>();
}

} // namespace movra
