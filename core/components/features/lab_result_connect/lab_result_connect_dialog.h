#pragma once

// Qt first: moc cannot parse the standard library's concept headers that come before it.
#include <QObject>
#include <QWidget>

#include "core/components/routes/route_arguments.h"
#include "core/components/features/lab_result_connect/lab_result_connect_cubit.h"
#include "core/repositories/change_stream/domain/change_event.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

class ChangeStreamBloc;
class DialogRoute;
class ElasticSearchRepository;
class MedicalCaseUseCase;
class MovraUserRepository;
class PatientOwnerRepository;
class PatientRepository;

// The two choice fields of the form, made from outside so that the page can be given the real
// combo boxes (or simple stand-ins).
struct LabResultConnectFields
{
    using PatientChanged = std::function<void(const std::optional<LabResultConnectPatient>&)>;
    using CaseChanged = std::function<void(const std::optional<MedicalCaseWithResponsibleUser>&)>;

    // The required patient field showing `selected`.
    std::function<QWidget*(const std::optional<LabResultConnectPatient>& selected, PatientChanged onChanged,
                           QWidget* parent)>
        patientField;
    // The case field over the chosen patient: enabled and required only with a patient.
    std::function<QWidget*(const std::optional<LabResultConnectPatient>& patient,
                           const std::optional<MedicalCaseWithResponsibleUser>& selected, CaseChanged onChanged,
                           QWidget* parent)>
        medicalCaseField;
};

// What the real combo boxes need: the repositories, and the dialogs they open to add a
// customer, an animal or a case (pushed through the router by the shell).
struct LabResultConnectServices
{
    std::shared_ptr<const PatientOwnerRepository> owners;
    std::shared_ptr<const ElasticSearchRepository> search;
    std::shared_ptr<const PatientRepository> patients;
    std::shared_ptr<MedicalCareRepository> medicalCare;
    std::shared_ptr<MovraUserRepository> users;
    std::shared_ptr<const MedicalCaseUseCase> cases;
    std::function<QCoro::Task<std::optional<PatientOwnerId>>()> addOwner;
    std::function<QCoro::Task<QList<TypedAnimalId>>(PatientOwnerId)> addAnimal;
    std::function<QCoro::Task<std::optional<MedicalCaseId>>(PatientOwnerId, TypedAnimalId)> createCase;
    ChangeStreamBloc* changeStream = nullptr;

    // Everything from the providers at or above `from`; the actions stay empty.
    static LabResultConnectServices of(const QWidget* from);
};

// The patient and medical-case combo boxes over the services.
LabResultConnectFields standardLabResultConnectFields(LabResultConnectServices services);

// The heading, the patient field and the case field (started afresh for each patient); bound
// to the state's form key.
class LabResultConnectForm : public QWidget
{
    Q_OBJECT
public:
    LabResultConnectForm(LabResultConnectCubit& cubit, const LabResultConnectFields& fields, QWidget* parent = nullptr);

    QWidget* patientField() const { return m_patientField; }
    QWidget* medicalCaseField() const { return m_caseField; }

private:
    void buildCaseField();

    QPointer<LabResultConnectCubit> m_cubit;
    LabResultConnectFields m_fields;
    QWidget* m_patientField = nullptr;
    QWidget* m_caseField = nullptr;
    std::optional<PatientId> m_casePatient;
};

// The dialog: header with the current case's owner and patient, the form (or the progress
// indicator, or the error alert with "Reload"), and "Save". When the treatment has been moved
// it reports the target case and closes.
class LabResultConnectView : public QWidget
{
    Q_OBJECT
public:
    using OnConnected = std::function<void(const MedicalCaseId&)>;
    LabResultConnectView(LabResultConnectCubit& cubit, LabResultConnectFields fields, OnConnected onConnected,
                         QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    QWidget* header() const { return m_header; }
    LabResultConnectForm* form() const { return m_form; }
    // Runs the primary action as its button does.
    void save();

private:
    void rebuildHeader(const LabResultConnectState& state);
    void rebuildContent(const LabResultConnectState& state);
    void onState(const LabResultConnectState& previous, const LabResultConnectState& current);

    QPointer<LabResultConnectCubit> m_cubit;
    LabResultConnectFields m_fields;
    OnConnected m_onConnected;
    QWidget* m_headerHost = nullptr;
    QWidget* m_contentHost = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_content = nullptr;
    LabResultConnectForm* m_form = nullptr;
};

struct LabResultConnectPageOptions
{
    MedicalTreatmentId medicalTreatmentId;
    // Built from the providers above the page when empty.
    LabResultConnectCubit::ReadTreatment read;
    LabResultConnectCubit::Reassign reassign;
    std::optional<LabResultConnectFields> fields;
    // Told of the case the treatment was moved to; by default a local "created" event of that
    // case goes to the application's change stream, so lists of cases read again.
    LabResultConnectView::OnConnected onConnected;
    // The customer, animal and case dialogs the combo boxes open.
    std::function<QCoro::Task<std::optional<PatientOwnerId>>()> addOwner;
    std::function<QCoro::Task<QList<TypedAnimalId>>(PatientOwnerId)> addAnimal;
    std::function<QCoro::Task<std::optional<MedicalCaseId>>(PatientOwnerId, TypedAnimalId)> createCase;
};

// The dialog page: owns the state holder and starts the read at once.
class LabResultConnectPage : public QWidget
{
    Q_OBJECT
public:
    explicit LabResultConnectPage(LabResultConnectPageOptions options, QWidget* parent = nullptr);
    ~LabResultConnectPage() override;

    LabResultConnectCubit* cubit() const { return m_cubit; }
    LabResultConnectView* view() const { return m_view; }

private:
    LabResultConnectCubit* m_cubit = nullptr;
    LabResultConnectView* m_view = nullptr;
};

// The local event that makes open lists of medical cases read the target case again.
ChangeEvent labResultConnectedEvent(const MedicalCaseId& target);

class LabResultConnectDialog
{
public:
    static constexpr const char* kRouteName = routes::LabResultConnectArguments::kRouteName;
    using Presenter =
        std::function<DialogRoute*(const QString& routeName, const QList<QPair<QString, QString>>& query)>;

    // Pushes the route; completes when the dialog has closed. The dialog has no result.
    static QCoro::Task<> push(Presenter presenter, MedicalTreatmentId medicalTreatmentId);
    static QWidget* build(QWidget* parent, LabResultConnectPageOptions options);
};

} // namespace movra
