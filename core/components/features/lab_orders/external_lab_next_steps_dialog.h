#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include "core/components/routes/route_arguments.h"
#include "core/bloc/kivo_cubit_base.h"
#include "core/components/use_cases/external_lab_pdf_use_case.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace movra {

class DialogRoute;
class MovraSimpleDialog;

struct ExternalLabNextStepsDialogState : KivoCubitBaseState
{
    MedicalTreatmentId medicalTreatmentId;
    // The language of the document: the application's when the dialog opened.
    QString languageCode;

    bool operator==(const ExternalLabNextStepsDialogState&) const = default;
};

// Prints the order document of a new reference-lab order.
class ExternalLabNextStepsDialogCubit final : public KivoCubitBase<ExternalLabNextStepsDialogState>
{
public:
    ExternalLabNextStepsDialogCubit(std::shared_ptr<ExternalLabPdfUseCase> documents, QString languageCode,
                                    MedicalTreatmentId medicalTreatmentId, QObject* parent = nullptr);

    // Requests, stores and opens the document; a failure becomes the state's failure.
    QCoro::Task<> openLabOrderPdf();

private:
    std::shared_ptr<ExternalLabPdfUseCase> m_documents;
};

// "What to do next:" and the three steps of sending a sample.
class ExternalLabNextSteps : public QWidget
{
    Q_OBJECT
public:
    explicit ExternalLabNextSteps(QWidget* parent = nullptr);
};

// The dialog over the state holder provided above it: "Print" requests the document and closes
// the dialog once the request has finished, successful or not.
class ExternalLabNextStepsView : public QWidget
{
    Q_OBJECT
public:
    ExternalLabNextStepsView(ExternalLabNextStepsDialogCubit& cubit, QWidget* parent = nullptr);
    MovraSimpleDialog* dialog() const { return m_dialog; }
    void print();

private:
    ExternalLabNextStepsDialogCubit& m_cubit;
    MovraSimpleDialog* m_dialog = nullptr;
};

// The route page: owns the state holder.
class ExternalLabNextStepsPage : public QWidget
{
    Q_OBJECT
public:
    // Without a use case, one over the document repository provided above `parent`; without a
    // language code, the application language provided above `parent` (English without one).
    ExternalLabNextStepsPage(MedicalTreatmentId medicalTreatmentId, std::shared_ptr<ExternalLabPdfUseCase> documents,
                             std::optional<QString> languageCode, QWidget* parent = nullptr);
    ~ExternalLabNextStepsPage() override;

    ExternalLabNextStepsDialogCubit* cubit() const { return m_cubit; }
    ExternalLabNextStepsView* view() const { return m_view; }

private:
    ExternalLabNextStepsDialogCubit* m_cubit = nullptr;
    ExternalLabNextStepsView* m_view = nullptr;
};

class ExternalLabNextStepsDialog
{
public:
    static constexpr const char* kRouteName = routes::ExternalLabNextStepsArguments::kRouteName;
    using Query = QList<QPair<QString, QString>>;
    using Presenter = std::function<DialogRoute*(const QString& routeName, const Query& query)>;
    using RoutePusher = std::function<QCoro::Task<QVariant>(const QString& routeName, const Query& query)>;

    // Pushes the route and completes when the dialog has closed.
    static QCoro::Task<> push(Presenter presenter, MedicalTreatmentId treatmentId);
    static QCoro::Task<> open(RoutePusher pusher, MedicalTreatmentId treatmentId);
    static QWidget* build(QWidget* parent, MedicalTreatmentId treatmentId);
};

} // namespace movra
