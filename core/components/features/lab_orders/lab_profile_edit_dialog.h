#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/components/routes/route_arguments.h"
#include "core/design/dialogs/movra_simple_dialog.h"

#include "core/components/features/lab_orders/lab_profile_edit_cubit.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

class DialogRoute;
class LabProfileComboBox;
class MovraAlert;
class MovraTextFormField;
class ResponsibleUserComboBox;

// The internal lab-order dialog over the state holder provided above it: the loading overlay,
// or the form with reason, responsible user and (create mode) the lab profiles, (edit mode) the
// ordered profile and the delete action.
class LabProfileEditView : public QWidget
{
    Q_OBJECT
public:
    LabProfileEditView(LabProfileEditFormCubit& cubit, QWidget* parent = nullptr);

    MovraSimpleDialog* dialog() const { return m_dialog; }
    bool isEditMode() const { return m_cubit.isEditMode(); }

    // The dialog's actions.
    void saveOrUpdate();
    void confirmDelete();
    // Closes at once when nothing changed or the work is complete, else after the data-loss
    // confirmation.
    void onClose(bool isComplete = false);

private:
    void onState(const LabProfileEditFormState& previous, const LabProfileEditFormState& current);
    void showLoading();
    void showDialog(const LabProfileEditFormState& state);
    void updateFields(const LabProfileEditFormState& previous, const LabProfileEditFormState& current);
    void pop(const QVariant& result = {});

    LabProfileEditFormCubit& m_cubit;
    QWidget* m_content = nullptr;
    QPointer<QWidget> m_current;
    QPointer<MovraSimpleDialog> m_dialog;
    QPointer<MovraTextFormField> m_reason;
    QPointer<ResponsibleUserComboBox> m_responsible;
    QPointer<LabProfileComboBox> m_profiles;
    bool m_closing = false;
};

// Where the dialog takes its services from; each missing one is taken from above the parent.
struct LabProfileEditDependencies
{
    std::shared_ptr<MovraUserRepository> users;
    std::shared_ptr<BoxRepository> boxes;
    std::shared_ptr<MedicalCaseUseCase> medicalCases;
    std::shared_ptr<MedicalTreatmentUseCase> medicalTreatments;
    LabProfileEditFormCubit::Clock now;
};

// The route page: owns the state holder and starts loading.
class LabProfileEditPage : public QWidget
{
    Q_OBJECT
public:
    LabProfileEditPage(MedicalCaseId medicalCaseId, std::optional<MedicalTreatmentId> treatmentId,
                       LabProfileEditDependencies dependencies, QWidget* parent = nullptr);
    ~LabProfileEditPage() override;

    LabProfileEditFormCubit* cubit() const { return m_cubit; }
    LabProfileEditView* view() const { return m_view; }

private:
    LabProfileEditFormCubit* m_cubit = nullptr;
    LabProfileEditView* m_view = nullptr;
};

class LabProfileEditDialog
{
public:
    static constexpr const char* kRouteName = routes::LabProfileArguments::kRouteName;
    using Query = QList<QPair<QString, QString>>;
    using Presenter = std::function<DialogRoute*(const QString& routeName, const Query& query)>;
    // The router's way: opens the route and completes with the popped value.
    using RoutePusher = std::function<QCoro::Task<QVariant>(const QString& routeName, const Query& query)>;

    static Query query(const MedicalCaseId& medicalCaseId, const std::optional<MedicalTreatmentId>& treatmentId);
    // Pushes the route; completes with the result after a create, else with none.
    static QCoro::Task<std::optional<LabProfileEditDialogResult>> push(
        Presenter presenter, MedicalCaseId medicalCaseId, std::optional<MedicalTreatmentId> treatmentId = std::nullopt);
    static QCoro::Task<std::optional<LabProfileEditDialogResult>> open(
        RoutePusher pusher, MedicalCaseId medicalCaseId, std::optional<MedicalTreatmentId> treatmentId = std::nullopt);
    static QWidget* build(QWidget* parent, MedicalCaseId medicalCaseId, std::optional<MedicalTreatmentId> treatmentId);
};

} // namespace movra
