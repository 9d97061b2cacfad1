#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/components/routes/route_arguments.h"
#include "core/design/dialogs/movra_simple_dialog.h"

#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/components/features/lab_orders/external_lab_profile_edit_cubit.h"
#include "core/components/features/lab_orders/external_lab_profile_edit_form.h"
#include "core/repositories/search/domain/elastic_search_repository.h"
#include "core/repositories/test_guide/domain/test_guide_repository.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace movra {

class DialogRoute;
class MovraCheckboxFormField;
class MovraRadioButtonFormField;
class MovraTextFormField;
class ResponsibleUserComboBox;
class TestGuideComboBox;

// The dialog over the state holder provided above it: the loading overlay until the case, its
// people and the users are there (and while saving), else the form in a simple dialog.
class ExternalLabProfileEditView : public QWidget
{
    Q_OBJECT
public:
    ExternalLabProfileEditView(ExternalLabProfileEditFormCubit& cubit, bool isCreateMode,
                               ExternalLabTestGuideServices services, QWidget* parent = nullptr);

    MovraSimpleDialog* dialog() const { return m_dialog; }
    ExternalLabProfileEditForm* form() const { return m_form; }
    // Validates the form and, when it is valid, sends the order.
    void save();

private:
    void onState(const ExternalLabProfileEditFormState& previous, const ExternalLabProfileEditFormState& current);
    void showLoading();
    void showDialog(const ExternalLabProfileEditFormState& state);
    void applyActions(const ExternalLabProfileEditFormState& state);
    void pop(const QVariant& result = {});

    ExternalLabProfileEditFormCubit& m_cubit;
    bool m_isCreateMode;
    ExternalLabTestGuideServices m_services;
    QWidget* m_content = nullptr;
    QPointer<QWidget> m_current;
    QPointer<MovraSimpleDialog> m_dialog;
    QPointer<ExternalLabProfileEditForm> m_form;
};

// Where the dialog takes its services from; each missing one is taken from above the parent.
struct ExternalLabProfileEditDependencies
{
    ExternalLabProfileEditFormCubit::Dependencies repositories;
    ExternalLabTestGuideServices testGuides;
    ExternalLabProfileEditFormCubit::Clock now;
};

// The route page: owns the state holder and starts loading.
class ExternalLabProfileEditPage : public QWidget
{
    Q_OBJECT
public:
    ExternalLabProfileEditPage(MedicalCaseId medicalCaseId, std::optional<MedicalTreatmentId> treatmentId,
                               ExternalLabProfileEditDependencies dependencies, QWidget* parent = nullptr);
    ~ExternalLabProfileEditPage() override;

    ExternalLabProfileEditFormCubit* cubit() const { return m_cubit; }
    ExternalLabProfileEditView* view() const { return m_view; }

private:
    ExternalLabProfileEditFormCubit* m_cubit = nullptr;
    ExternalLabProfileEditView* m_view = nullptr;
};

class ExternalLabProfileEditDialog
{
public:
    static constexpr const char* kRouteName = routes::ExternalLabProfileArguments::kRouteName;
    using Query = QList<QPair<QString, QString>>;
    using Presenter = std::function<DialogRoute*(const QString& routeName, const Query& query)>;
    using RoutePusher = std::function<QCoro::Task<QVariant>(const QString& routeName, const Query& query)>;

    static Query query(const MedicalCaseId& medicalCaseId, const std::optional<MedicalTreatmentId>& treatmentId);
    // Pushes the route and awaits its result. After a new order with tests, and while `caller`
    // still exists, the next-steps dialog follows (awaited). Completes with the dialog's result.
    static QCoro::Task<std::optional<ExternalLabProfileEditDialogResult>> push(
        Presenter presenter, QPointer<QObject> caller, MedicalCaseId medicalCaseId,
        std::optional<MedicalTreatmentId> treatmentId = std::nullopt);
    // The same through the router's pusher, which also opens the next steps.
    static QCoro::Task<std::optional<ExternalLabProfileEditDialogResult>> open(
        RoutePusher pusher, QPointer<QObject> caller, MedicalCaseId medicalCaseId,
        std::optional<MedicalTreatmentId> treatmentId = std::nullopt);
    // `onTestGuideInfo` opens the lab-order information of a test (the info action of its rows).
    static QWidget* build(QWidget* parent, MedicalCaseId medicalCaseId, std::optional<MedicalTreatmentId> treatmentId,
                          std::function<void(const TestGuideId&)> onTestGuideInfo = {});
};

} // namespace movra
