#pragma once

#include <QList>

#include <optional>
#include <type_traits>

namespace movra {

// f(element, index) for each element, in order. Used to turn a list of values into
// a list of display elements.
template<class T, class F>
auto mapToWidgets(const QList<T>& list, F&& f)
{
    using R = std::decay_t<std::invoke_result_t<F&, const T&, qsizetype>>;
    QList<R> out;
    out.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        out.append(f(list[i], i));
    }
    return out;
}

// As mapToWidgets; an absent list maps to an empty list.
template<class T, class F>
auto mapToList(const std::optional<QList<T>>& list, F&& f)
{
    using R = std::decay_t<std::invoke_result_t<F&, const T&, qsizetype>>;
    if (!list) {
        return QList<R>{};
    }
    return mapToWidgets(*list, std::forward<F>(f));
}

// The element before `index`; nothing when `index` is below 1 or past the end + 1.
template<class T>
std::optional<T> previousElement(const QList<T>& list, qsizetype index)
{
    if (index < 1 || index > list.size()) {
        return std::nullopt;
    }
    return list[index - 1];
}

} // namespace movra
