/*
 * Turns a failure into text in the current language and wraps it in a large error alert. The
 * variant with a retry action starts from the same options, so both alerts look alike.
 */
#include "core/components/failure_alert/failure_alert.h"

#include "core/design/alerts/movra_alert.h"
#include "kivo_localization/l10n.h"

namespace movra {

QString failureText(const FailurePtr& failure)
{
    // A null failure counts as the default error code, so callers may pass one.
    const QString key = failure ? failure->errorCode() : Failure::defaultErrorCode();
    QString text = L10n::message(key);
    if (text.isEmpty()) {
        text = L10n::message(Failure::defaultErrorCode());
    }
    return text.isEmpty() ? key : text;
}

namespace {

MovraAlertOptions failureAlertOptions(const FailurePtr& failure)
{
    MovraAlertOptions alert;
    alert.text = failureText(failure);
    alert.size = AlertSize::large;
    alert.style = AlertStyle::error;
    return alert;
}

} // namespace

MovraAlert* failureAlert(const FailurePtr& failure, QWidget* parent)
{
    return new MovraAlert(failureAlertOptions(failure), parent);
}

MovraAlert* loadFailureAlert(const FailurePtr& failure, std::function<void()> retry, QWidget* parent)
{
    // Only the label and the callback are added to the shared options.
    MovraAlertOptions alert = failureAlertOptions(failure);
    alert.actionLabel = L10n::current().device_manager_retry_loading_devices();
    alert.onPressed = std::move(retry);
    return new MovraAlert(std::move(alert), parent);
}

} // namespace movra
