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
    // Opens a named dialog route with its query (the e-mail dispatch, the patient history and
    // the lab-order information push themselves through it).
    std::function<DialogRoute*(const QString& routeName, const QList<QPair<QString, QString>>& query)> presenter;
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
