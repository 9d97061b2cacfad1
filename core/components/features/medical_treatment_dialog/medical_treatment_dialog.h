#pragma once

// Qt first: moc cannot parse the standard library's concept headers that come before it.
#include <QObject>
#include <QWidget>

#include "core/components/routes/route_arguments.h"
#include "core/components/features/lab_result_connect/lab_result_connect_dialog.h"
#include "core/components/features/medical_treatment_dialog/medical_treatment_dialog_cubit.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace movra {

class DialogRoute;

// "Lab result": the case's owner and patient as header, the treatment's results read-only, or
// the error alert with "Reload", or the progress indicator; "Assign case" hands the treatment
// to the connect dialog.
class MedicalTreatmentDialogView : public QWidget
{
    Q_OBJECT
public:
    // Opens the connect dialog for a treatment once this dialog has closed.
    using AssignCase = std::function<void(const MedicalTreatmentId&)>;
    MedicalTreatmentDialogView(MedicalTreatmentDialogCubit& cubit, AssignCase assignCase, QWidget* parent = nullptr);

    QWidget* header() const { return m_header; }
    QWidget* content() const { return m_content; }
    // Runs the primary action as its button does.
    void assignCase();

private:
    void rebuild(const MedicalTreatmentDialogState& state);

    QPointer<MedicalTreatmentDialogCubit> m_cubit;
    AssignCase m_assignCase;
    QWidget* m_headerHost = nullptr;
    QWidget* m_contentHost = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_content = nullptr;
};

struct MedicalTreatmentDialogPageOptions
{
    MedicalTreatmentId medicalTreatmentId;
    // From the providers above the page when empty.
    MedicalTreatmentDialogCubit::ReadTreatment read;
    // By default nothing opens; the shell passes LabResultConnectDialog::push over its router.
    MedicalTreatmentDialogView::AssignCase assignCase;
};

// The dialog page: owns the state holder and starts the read at once.
class MedicalTreatmentDialogPage : public QWidget
{
    Q_OBJECT
public:
    explicit MedicalTreatmentDialogPage(MedicalTreatmentDialogPageOptions options, QWidget* parent = nullptr);
    ~MedicalTreatmentDialogPage() override;

    MedicalTreatmentDialogCubit* cubit() const { return m_cubit; }
    MedicalTreatmentDialogView* view() const { return m_view; }

private:
    MedicalTreatmentDialogCubit* m_cubit = nullptr;
    MedicalTreatmentDialogView* m_view = nullptr;
};

class MedicalTreatmentDialog
{
public:
    using Arguments = routes::MedicalTreatmentDialogArguments;
    static constexpr const char* kRouteName = Arguments::kRouteName;
    using Presenter = LabResultConnectDialog::Presenter;

    // Pushes the route; completes when the dialog has closed (callers ignore its result).
    static QCoro::Task<> push(routes::Pusher pusher, Arguments arguments);
    // The page for the route; "Assign case" opens the connect dialog through `presenter`.
    static QWidget* build(QWidget* parent, MedicalTreatmentId medicalTreatmentId, Presenter presenter);
    // The same with the opening of the connect dialog given directly (a router push, say).
    static QWidget* build(QWidget* parent, MedicalTreatmentId medicalTreatmentId,
                          MedicalTreatmentDialogView::AssignCase assignCase);
};

} // namespace movra
