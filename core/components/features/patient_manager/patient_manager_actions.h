#pragma once

#include "core/components/routes/route_arguments.h"
#include "core/bloc/state_holder.h"
#include "core/components/change_stream/change_stream_state.h"
#include "core/repositories/medical_care/domain/medical_case.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace movra {

// What the medical-case process bar of an entry is built from.
struct MedicalCaseProcessRequest
{
    MedicalCase medicalCase;
    std::function<void(const MedicalTreatmentId&)> onTreatmentPressed;
    // Empty: the check-out step cannot be pressed.
    std::function<void()> onCheckOut;
    bool showCheckIn = true;
};

// What the patient manager page and its entries need from the application: navigation, dialog
// routes, the change stream, and the parts other features build (the process bar, the case
// actions). Every member may be empty; the page then leaves that part out.
struct PatientManagerActions
{
    using Query = routes::Query;
    using PathParameters = routes::PathParameters;

    // Goes to a page route, replacing the current location.
    routes::Navigator goNamed;
    // Opens a dialog route; its result is not used here.
    routes::Pusher pushDialog;
    // The application's change stream, which the page and its entries follow.
    QPointer<StateHolder<ChangeStreamState>> changeStream;
    // The process bar of a case.
    std::function<QWidget*(const MedicalCaseProcessRequest& request, QWidget* parent)> process;
    // Gives one entry its own state holder for checking out and removing cases, provided on
    // `entry`, and wraps `content` in that holder's failure listener; returns what the entry
    // shows (`content` itself when nothing wraps it).
    std::function<QWidget*(QWidget* entry, QWidget* content)> careActionsScope;
    // The confirmation boxes of those two actions, run through the holder provided at or above
    // `anchor`.
    std::function<void(QWidget* anchor, const MedicalCaseId& id)> confirmCheckOut;
    std::function<void(QWidget* anchor, const MedicalCaseId& id)> confirmDelete;
};

} // namespace movra
