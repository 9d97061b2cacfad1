#pragma once

#include "core/components/routes/route_arguments.h"
#include "core/components/features/lab_result_email_dispatch/email_input_state.h"
#include "tulm_api/identifiers/identifiers.h"
#include "tulm_api/identifiers/typed_animal_id.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace movra {

class DialogRoute;
class LabResultEmailDispatchDialogCubit;
struct LabResultEmailDispatchDependencies;
struct SystemLanguage;

// Opens the customer dialog for an owner and completes when it has closed.
using OpenCustomerDialog = std::function<QCoro::Task<>(PatientOwnerId)>;

// One recipient row: its kind, then a stored address of the customer or a typed one, and a
// mark when the backend refused it or it cannot be sent to. Every change goes to the dialog.
class EmailInputView : public QWidget
{
    Q_OBJECT
public:
    EmailInputView(LabResultEmailDispatchDialogCubit& dialog, const EMailInputState& row, bool deletable,
                   OpenCustomerDialog openCustomerDialog, QWidget* parent = nullptr);

    EMailInputCubit& rowCubit() { return *m_row; }
    QString localId() const { return m_localId; }
    void showDelivery(RecipientDelivery delivery);
    // Follows a change of the row that did not come from this view.
    void adopt(const EMailInputState& row);

private:
    void rebuildAddress();
    int index() const;

    LabResultEmailDispatchDialogCubit& m_dialog;
    EMailInputCubit* m_row;
    QString m_localId;
    OpenCustomerDialog m_openCustomerDialog;
    QWidget* m_address = nullptr;
    QVBoxLayout* m_addressSlot = nullptr;
    QWidget* m_mark = nullptr;
};

// The recipient rows with the add button; rebuilt only when rows come or go.
class EmailListView : public QWidget
{
    Q_OBJECT
public:
    EmailListView(LabResultEmailDispatchDialogCubit& dialog, OpenCustomerDialog openCustomerDialog,
                  QWidget* parent = nullptr);

    QList<EmailInputView*> rows() const { return m_rows; }

private:
    void sync();

    LabResultEmailDispatchDialogCubit& m_dialog;
    OpenCustomerDialog m_openCustomerDialog;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<EmailInputView*> m_rows;
    QStringList m_shownIds;
};

// The progress cover while loading, else the dialog with the form and "Send result".
class LabResultEmailDispatchView : public QWidget
{
    Q_OBJECT
public:
    LabResultEmailDispatchView(LabResultEmailDispatchDialogCubit& cubit, OpenCustomerDialog openCustomerDialog,
                               QWidget* parent = nullptr);

    // Validates the form and, when it is valid, sends; closes the dialog once every recipient
    // was accepted.
    void send();
    QWidget* form() const { return m_form; }

private:
    void rebuild();

    LabResultEmailDispatchDialogCubit& m_cubit;
    OpenCustomerDialog m_openCustomerDialog;
    QWidget* m_current = nullptr;
    QWidget* m_form = nullptr;
};

class LabResultEmailDispatchPage : public QWidget
{
    Q_OBJECT
public:
    // Without repositories the ones provided above `parent` are used.
    LabResultEmailDispatchPage(MedicalTreatmentId medicalTreatmentId, PatientOwnerId patientOwnerId,
                               TypedAnimalId patientId, bool isExternalPms, SystemLanguage language,
                               std::shared_ptr<LabResultEmailDispatchDependencies> dependencies,
                               OpenCustomerDialog openCustomerDialog, QWidget* parent = nullptr);
    ~LabResultEmailDispatchPage() override;

    LabResultEmailDispatchDialogCubit* cubit() const { return m_cubit; }
    LabResultEmailDispatchView* view() const { return m_view; }

private:
    LabResultEmailDispatchDialogCubit* m_cubit = nullptr;
    LabResultEmailDispatchView* m_view = nullptr;
};

class LabResultEmailDispatchDialog
{
public:
    static constexpr const char* kRouteName = routes::LabResultEmailDispatchArguments::kRouteName;
    using Presenter =
        std::function<DialogRoute*(const QString& routeName, const QList<QPair<QString, QString>>& query)>;

    // Pushes the route and completes when the dialog has closed (it has no result).
    static QCoro::Task<> push(Presenter presenter, MedicalTreatmentId medicalTreatmentId, TypedAnimalId patientId,
                              PatientOwnerId patientOwnerId);
    // What the route shows; the customer dialog is offered only when it can be opened.
    static QWidget* build(QWidget* parent, MedicalTreatmentId medicalTreatmentId, PatientOwnerId patientOwnerId,
                          TypedAnimalId patientId, bool isExternalPms, SystemLanguage language,
                          OpenCustomerDialog openCustomerDialog);
};

} // namespace movra
