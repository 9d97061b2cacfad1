#pragma once

// What the internal and the reference-lab order dialogs build the same way.

#include "core/components/combo_box_domain/responsible_user_combo_box.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/validation/movra_form_validator.h"
#include "kivo_localization/l10n.h"

#include <QLayout>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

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

} // namespace movra::lab_order_parts
