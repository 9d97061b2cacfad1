#pragma once

#include "core/common/logging/log.h"
#include "core/bloc/error_message_box_presenter.h"
#include "core/bloc/kivo_cubit_base.h"
#include "core/bloc/provider_scope.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace movra {

namespace detail {

template<class Holder>
using HolderState = std::decay_t<decltype(std::declval<const Holder&>().state())>;

// Shows the box, then finds the holder again, awaits its reset and reports the state.
// Touches nothing after an await without checking it is still there.
template<class Holder>
QCoro::Task<> showFailureThenReset(QPointer<QWidget> context, ErrorMessageBoxPresenter* presenter, FailurePtr failure,
                                   std::function<void(const HolderState<Holder>&)> onClosed)
{
    try {
        co_await presenter->showMovraErrorMessageBox(context.data(), failure);
        if (!context) {
            co_return;
        }
        QPointer<Holder> holder = findProvided<Holder>(context);
        if (!holder || holder->isClosed()) {
            co_return;
        }
        co_await holder->resetFailure();
        if (holder && onClosed) {
            onClosed(holder->state());
        }
    } catch (...) {
        logError(QStringLiteral("Showing a failure failed"), failure, QStringLiteral("BlocFailureListener"));
    }
}

} // namespace detail

// Wraps a view's content and shows every new failure of the state holder C provided above
// it in the error box, once; when the box is closed the holder resets its failure and
// `onClosed` (when set) receives the holder's state. A failure equal to the one shown
// before is not shown again until it has been cleared. The holder and the error box are
// found through the provider scope from `parent` upwards, so give the parent at creation.
template<class C>
class BlocFailureListener : public QWidget
{
public:
    using State = detail::HolderState<C>;
    using OnClosed = std::function<void(const State&)>;

    BlocFailureListener(QWidget* child, QWidget* parent, OnClosed onClosed = {})
        : QWidget(parent)
        , m_onClosed(std::move(onClosed))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        if (child) {
            layout->addWidget(child);
        }
        C* holder = findProvided<C>(this);
        if (!holder) {
            logWarning(QStringLiteral("No state holder above the failure listener"),
                       QStringLiteral("BlocFailureListener"));
            return;
        }
        holder->subscribe(this, [this](const State& previous, const State& current) {
            if (current.failure && !sameFailure(previous.failure, current.failure)) {
                show(current.failure);
            }
        });
    }

private:
    void show(const FailurePtr& failure)
    {
        auto* presenter = findProvided<ErrorMessageBoxPresenter>(this);
        if (!presenter) {
            logError(QStringLiteral("No error box to show a failure in"), failure,
                     QStringLiteral("BlocFailureListener"));
            return;
        }
        detail::showFailureThenReset<C>(QPointer<QWidget>(this), presenter, failure, m_onClosed);
    }

    OnClosed m_onClosed;
};

} // namespace movra
