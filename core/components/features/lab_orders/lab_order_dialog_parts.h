#pragma once

// What the internal and the reference-lab order dialogs build the same way.

#include "core/components/routes/route_arguments.h"
#include "core/components/combo_box_domain/responsible_user_combo_box.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/validation/movra_form_validator.h"
#include "core/repositories/medical_care/domain/medical_case.h"
#include "kivo_localization/l10n.h"

#include <QLayout>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra::lab_order_parts {

// Hides what the view shows and lets it go; the next part takes its place.
inline void retire(QPointer<QWidget>& current)
{
    if (current) {
        current->hide();
        current->deleteLater();
    }
}

// The loading overlay, named `objectName`, in place of what the view showed.
inline void showLoading(QPointer<QWidget>& current, QWidget* content, const QString& objectName)
{
    retire(current);
    auto* overlay = new MovraProgressIndicatorOverlay(L10n::current().common_loading_label(), content);
    overlay->setObjectName(objectName);
    content->layout()->addWidget(overlay);
    current = overlay;
}

// The vet who orders: required, and each choice goes to the state holder while it lives.
template<class Holder>
ResponsibleUserComboBoxParams orderedByParams(QList<HumanUserPtr> users, HumanUserPtr selected, QPointer<Holder> holder)
{
    ResponsibleUserComboBoxParams params;
    params.label = L10n::current().medical_case_edit_view_examination_section_veterinarian_label();
    params.users = std::move(users);
    params.selectedUser = std::move(selected);
    params.validator = MovraFormValidator(ValidatorList{std::make_shared<ResponsibleUserValidator>(
        [holder]() -> HumanUserPtr { return holder ? holder->state().orderedByUser : nullptr; },
        L10n::current().common_field_validation_error_message())});
    params.onChanged = [holder](const HumanUserPtr& user) {
        if (holder) {
            holder->setOrderedByUser(user);
        }
    };
    return params;
}

// The query of an order dialog's route: the case to order for, and the treatment when an order
// is changed.
using RouteQuery = QList<QPair<QString, QString>>;
inline RouteQuery routeQuery(const MedicalCaseId& medicalCaseId, const std::optional<MedicalTreatmentId>& treatmentId)
{
    return routes::LabOrderArguments{medicalCaseId, treatmentId}.query();
}

// Presents the route and completes with the dialog's result: none without a presenter, or when
// the dialog closes without one.
template<class Result, class Presenter>
QCoro::Task<std::optional<Result>> presentRoute(Presenter presenter, QString routeName, RouteQuery items)
{
    if (!presenter) {
        co_return std::nullopt;
    }
    QPointer<DialogRoute> route = presenter(routeName, items);
    QCoro::Task<std::optional<Result>> closed = dialogResult<Result>(route);
    std::optional<Result> result = co_await std::move(closed);
    co_return result;
}

// The same through the router's pusher, which completes with the popped value.
template<class Result, class RoutePusher>
QCoro::Task<std::optional<Result>> pushRoute(RoutePusher pusher, QString routeName, RouteQuery items)
{
    if (!pusher) {
        co_return std::nullopt;
    }
    QCoro::Task<QVariant> pushed = pusher(routeName, items);
    const QVariant value = co_await std::move(pushed);
    if (!value.isValid() || !value.canConvert<Result>()) {
        co_return std::nullopt;
    }
    co_return value.value<Result>();
}

} // namespace movra::lab_order_parts
