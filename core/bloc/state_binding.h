#pragma once

#include "core/bloc/state_holder.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>

namespace movra {

// Helpers that bind a widget (the `context`) to a holder's state. Each binding ends
// when the context is destroyed or the holder closes. They call back only on a
// change, so a widget that is not affected is left alone (focus, caret and
// selection stay where the user put them).

// listener(previous, current) on every change that listenWhen (when given) accepts.
template<class State>
SubscriptionId listenTo(StateHolder<State>& holder, QObject* context,
                        std::function<void(const State& previous, const State& current)> listener,
                        std::function<bool(const State& previous, const State& current)> listenWhen = {})
{
    return holder.subscribe(context, [listener = std::move(listener),
                                      listenWhen = std::move(listenWhen)](const State& previous, const State& current) {
        if (!listenWhen || listenWhen(previous, current)) {
            listener(previous, current);
        }
    });
}

// build(state) at once with the current state, then on every change that buildWhen
// (when given) accepts.
template<class State>
SubscriptionId buildFrom(StateHolder<State>& holder, QObject* context, std::function<void(const State&)> build,
                         std::function<bool(const State& previous, const State& current)> buildWhen = {})
{
    build(holder.state());
    return holder.subscribe(context, [build = std::move(build),
                                      buildWhen = std::move(buildWhen)](const State& previous, const State& current) {
        if (!buildWhen || buildWhen(previous, current)) {
            build(current);
        }
    });
}

// onSelected(value) at once with select(state), then whenever the selected value
// changes (compared with ==).
template<class State, class Select, class OnSelected>
SubscriptionId selectFrom(StateHolder<State>& holder, QObject* context, Select select, OnSelected onSelected)
{
    using Value = std::decay_t<std::invoke_result_t<Select&, const State&>>;
    auto last = std::make_shared<Value>(select(holder.state()));
    onSelected(*last);
    return holder.subscribe(context, [select = std::move(select), onSelected = std::move(onSelected),
                                      last](const State&, const State& current) mutable {
        Value value = select(current);
        if (!(value == *last)) {
            *last = std::move(value);
            onSelected(*last);
        }
    });
}

// Keeps the text of a line edit (QLineEdit or alike) equal to a text selected from
// the state, without calling setText when it already shows that text, so typing
// that the state merely echoes back keeps its caret.
template<class State, class LineEdit, class Select>
SubscriptionId bindText(StateHolder<State>& holder, LineEdit* edit, Select select)
{
    return selectFrom(holder, edit, std::move(select), [edit](const QString& text) {
        if (edit->text() != text) {
            edit->setText(text);
        }
    });
}

// A callback for a form's field that hands what it is given to `change` of the holder, and
// does nothing once the holder is gone (a form may outlive the page that owns the holder).
template<class Holder, class Owner, class... Args>
requires std::derived_from<Holder, Owner> std::function<void(Args...)> forwardTo(QPointer<Holder> holder,
                                                                                 void (Owner::*change)(Args...))
{
    return [holder, change](Args... args) {
        if (holder) {
            (holder.data()->*change)(std::forward<Args>(args)...);
        }
    };
}

} // namespace movra
