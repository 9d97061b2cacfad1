/*
 * Shows a failure in the error box and suspends until the box's route delivers its result; without
 * a host widget, a failure or a route it completes at once.
 */
#include "core/design/dialogs/movra_error_box_presenter.h"

#include "core/design/dialogs/movra_message_box.h"

namespace movra {

MovraErrorBoxPresenter::MovraErrorBoxPresenter(QWidget* fallbackHost) : m_fallbackHost(fallbackHost) {}

QCoro::Task<> MovraErrorBoxPresenter::showMovraErrorMessageBox(QWidget* context, FailurePtr failure)
{
    QWidget* host = context != nullptr ? context : m_fallbackHost.data();
    if (host == nullptr || failure == nullptr) {
        co_return;
    }
    DialogRoute* route = movra::showMovraErrorMessageBox(host, *failure);
    if (route != nullptr) {
        co_await route->result();
    }
}

} // namespace movra
