#pragma once

#include "tulm_api/identifiers/identifiers.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

namespace movra {

class DialogRoute;

// What the timeline opens outside itself. The application plugs in its router; every action
// may be left empty, and its button then does nothing.
struct TreatmentTimelineActions
{
    using Presenter =
        std::function<DialogRoute*(const QString& routeName, const QList<QPair<QString, QString>>& query)>;
    // `pushDialog` in the shape the dialogs' own push functions take; null when it is empty.
    Presenter presenter() const
    {
        if (!pushDialog) {
            return nullptr;
        }
        return [push = pushDialog](const QString& routeName, const QList<QPair<QString, QString>>& query) {
            push(routeName, query);
            return static_cast<DialogRoute*>(nullptr);
        };
    }

    // Opens a named dialog route with its query; its result is not used (the e-mail dispatch,
    // the patient history and the lab-order information build their own queries through it).
    std::function<void(const QString& routeName, const QList<QPair<QString, QString>>& query)> pushDialog;
    // The dialog of a new (no treatment) or existing internal lab order of a case.
    std::function<void(const MedicalCaseId&, const std::optional<MedicalTreatmentId>&)> openLabProfileDialog;
    // The same for a reference-lab order.
    std::function<void(const MedicalCaseId&, const std::optional<MedicalTreatmentId>&)> openExternalLabProfileDialog;
    // The medical-case dialog, read-only.
    std::function<void(const MedicalCaseId&)> openMedicalCaseReadOnly;
    // The language code sent with document requests; empty: the settings' application language.
    std::function<QString()> languageCode;
};

} // namespace movra
