#pragma once

#include "tulm_api/failures/failure.h"
#include "tulm_api/failures/unknown_failure.h"

#include <qcoro/qcorotask.h>

#include <concepts>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace movra {

// The outcome of an operation that can fail in an expected way: either the data
// (success) or a Failure. Immutable; equal when both are the same variant with equal
// contents (failures compared by value). Result<void> carries no data.
template<class T>
class Result
{
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

public:
    // A result that was never set is a failure, so reading it can never pass for data.
    // (Containers and awaiting helpers need a default.)
    Result()
        : m_value(std::in_place_index<1>,
                  std::make_shared<const UnknownFailure>(UnknownFailure::kCode, QStringLiteral("No result")))
    {
    }

    static Result success(Stored data) requires(!std::is_void_v<T>)
    {
        return Result(std::in_place_index<0>, std::move(data));
    }
    static Result success() requires std::is_void_v<T> { return Result(std::in_place_index<0>, std::monostate{}); }
    // A null failure is a programming error; it is kept as a failure all the same.
    static Result failure(FailurePtr failure) { return Result(std::in_place_index<1>, std::move(failure)); }

    bool isSuccess() const { return m_value.index() == 0; }
    bool isFailure() const { return m_value.index() == 1; }

    // Precondition: isSuccess().
    const Stored& data() const requires(!std::is_void_v<T>) { return std::get<0>(m_value); }
    // The failure; null on a success.
    FailurePtr failure() const { return isFailure() ? std::get<1>(m_value) : nullptr; }

    // Calls `onSuccess(data)` (no argument for Result<void>) or `onFailure(failure)`
    // and returns what it returned.
    template<class S, class F>
    decltype(auto) when(S&& onSuccess, F&& onFailure) const
    {
        if (isFailure()) {
            return std::invoke(std::forward<F>(onFailure), std::get<1>(m_value));
        }
        return invokeSuccess(std::forward<S>(onSuccess));
    }

    // Only the success branch: on a failure nothing is called and nothing returned
    // (an empty optional, or nothing at all for a void callback).
    template<class S>
    auto whenSuccess(S&& onSuccess) const
    {
        using R = decltype(invokeSuccess(std::forward<S>(onSuccess)));
        if constexpr (std::is_void_v<R>) {
            if (isSuccess()) {
                invokeSuccess(std::forward<S>(onSuccess));
            }
        } else {
            return isSuccess() ? std::optional<std::decay_t<R>>(invokeSuccess(std::forward<S>(onSuccess)))
                               : std::nullopt;
        }
    }

    // Only the failure branch, the mirror of whenSuccess.
    template<class F>
    auto whenFailure(F&& onFailure) const
    {
        using R = std::invoke_result_t<F, const FailurePtr&>;
        if constexpr (std::is_void_v<R>) {
            if (isFailure()) {
                std::invoke(std::forward<F>(onFailure), std::get<1>(m_value));
            }
        } else {
            return isFailure()
                       ? std::optional<std::decay_t<R>>(std::invoke(std::forward<F>(onFailure), std::get<1>(m_value)))
                       : std::nullopt;
        }
    }

    // The data, or the very failure object thrown as a FailurePtr.
    const Stored& dataOrThrow() const
    {
        if (isFailure()) {
            throw std::get<1>(m_value);
        }
        return std::get<0>(m_value);
    }

    friend bool operator==(const Result& lhs,
                           const Result& rhs) requires(std::is_void_v<T> || std::equality_comparable<T>)
    {
        if (lhs.m_value.index() != rhs.m_value.index()) {
            return false;
        }
        if (lhs.isFailure()) {
            return sameFailure(std::get<1>(lhs.m_value), std::get<1>(rhs.m_value));
        }
        return std::get<0>(lhs.m_value) == std::get<0>(rhs.m_value);
    }

private:
    template<std::size_t I, class V>
    Result(std::in_place_index_t<I> index, V&& value) : m_value(index, std::forward<V>(value))
    {
    }

    template<class S>
    decltype(auto) invokeSuccess(S&& onSuccess) const
    {
        if constexpr (std::is_void_v<T>) {
            return std::invoke(std::forward<S>(onSuccess));
        } else {
            return std::invoke(std::forward<S>(onSuccess), std::get<0>(m_value));
        }
    }

    std::variant<Stored, FailurePtr> m_value;
};

namespace detail {

template<class T>
struct IsTask : std::false_type
{
};
template<class T>
struct IsTask<QCoro::Task<T>> : std::true_type
{
};

// Owns the callback (and so its captures) until the work it started has finished.
template<class F, class... Args>
QCoro::Task<> runKeepingAlive(F callback, Args... args)
{
    co_await std::invoke(callback, args...);
}

template<class F, class... Args>
void callWithoutWaiting(F& callback, const Args&... args)
{
    using R = std::decay_t<std::invoke_result_t<F&, const Args&...>>;
    if constexpr (IsTask<R>::value) {
        runKeepingAlive(std::move(callback), args...);
    } else {
        static_cast<void>(std::invoke(callback, args...));
    }
}

} // namespace detail

// The awaiting form of `when`: waits for the result, calls the matching callback and
// completes as soon as it has returned. A callback that starts asynchronous work
// (returns a task) is not waited for; it is kept alive until that work is done.
template<class T, class S, class F>
QCoro::Task<> when(QCoro::Task<Result<T>> pending, S onSuccess, F onFailure)
{
    const Result<T> result = co_await std::move(pending);
    if (result.isFailure()) {
        detail::callWithoutWaiting(onFailure, result.failure());
    } else if constexpr (std::is_void_v<T>) {
        detail::callWithoutWaiting(onSuccess);
    } else {
        detail::callWithoutWaiting(onSuccess, result.data());
    }
}

// For chains of calls: the data of a success; on a failure the very FailurePtr of the
// result is thrown, so one catch around the chain receives the first failure as is.
template<class T>
QCoro::Task<T> resultOrThrowFailure(QCoro::Task<Result<T>> pending)
{
    const Result<T> result = co_await std::move(pending);
    if constexpr (std::is_void_v<T>) {
        result.dataOrThrow();
    } else {
        co_return result.dataOrThrow();
    }
}

} // namespace movra
