/*
 * Shows the steps that follow a new laboratory order and prints the order's document. The page
 * settles the document service and the language, creates the cubit, provides it to its subtree and
 * then builds the view on it. A press of the primary action runs from the view to the cubit, which
 * makes the request and puts a failure into its state; afterwards the view pops the dialog's
 * route. The static functions at the end open the route or build its page.
 */
#include "core/components/features/lab_orders/external_lab_next_steps_dialog.h"

#include "core/components/routes/route_arguments.h"
#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/provider_scope.h"
#include "core/components/settings/settings_cubit.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/text/movra_text.h"
#include "core/design/value_elements/value_elements.h"
#include "kivo_localization/l10n.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QPointer>
#include <QVBoxLayout>

namespace movra {

ExternalLabNextStepsDialogCubit::ExternalLabNextStepsDialogCubit(std::shared_ptr<ExternalLabPdfUseCase> documents,
                                                                 QString languageCode,
                                                                 MedicalTreatmentId medicalTreatmentId, QObject* parent)
    : KivoCubitBase<ExternalLabNextStepsDialogState>(
          [&] {
              ExternalLabNextStepsDialogState state;
              state.medicalTreatmentId = std::move(medicalTreatmentId);
              state.languageCode = std::move(languageCode);
              return state;
          }(),
          parent)
    , m_documents(std::move(documents))
{
}

// No load(): an action that shows only its failure, and as a load it would drop the answer of a
// read under way; its calls are awaited through guard().
QCoro::Task<> ExternalLabNextStepsDialogCubit::openLabOrderPdf()
{
    // The page closes the cubit in its destructor; a call after that must not request or emit.
    if (isClosed()) {
        co_return;
    }
    try {
        // Starting out as a failure lets a missing service take the same path as a failed request:
        // the branch below is skipped and the check after it reports this message.
        Result<ExternalLabPDF> result = Result<ExternalLabPDF>::failure(
            makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: no document service")));
        if (m_documents) {
            // The service, language and id are copied into locals, which live in the coroutine's
            // frame across the wait, so the request does not depend on members or on a state
            // replaced meanwhile.
            std::shared_ptr<ExternalLabPdfUseCase> documents = m_documents;
            const QString language = state().languageCode;
            const MedicalTreatmentId id = state().medicalTreatmentId;
            auto request = owned([&] { return documents->createLabOrderPDF(language, id); });
            result = co_await guard(std::move(request));
        }
        // Success emits nothing. A cancelled wait jumps to the empty handler below, so no state is
        // emitted for it either.
        if (result.isFailure()) {
            ExternalLabNextStepsDialogState next = state();
            next.failure = result.failure();
            emitState(std::move(next));
        }
    } catch (const OperationCancelled&) {
    }
}

ExternalLabNextSteps::ExternalLabNextSteps(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("externalLabNextSteps"));
    const L10nInternal& texts = L10n::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new MovraText(MovraTextDef::headlineSmall(texts.external_lab_next_steps_head()), this));
    column->addWidget(
        new MovraEnumeration({texts.external_lab_next_steps_first_step(), texts.external_lab_next_steps_second_step(),
                              texts.external_lab_next_steps_third_step()},
                             this));
    // As tall as its content: a taller dialog leaves its room below the steps, not between them.
    column->addStretch(1);
}

ExternalLabNextStepsView::ExternalLabNextStepsView(ExternalLabNextStepsDialogCubit& cubit, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
{
    setObjectName(QStringLiteral("externalLabNextStepsView"));
    const L10nInternal& texts = L10n::current();
    // The action's callback is stored in the dialog, so it holds a guarded pointer that turns null
    // with the view instead of a bare this.
    const QPointer<ExternalLabNextStepsView> self(this);
    MovraSimpleDialogOptions options;
    options.title = texts.tooltip_print_lab_data();
    options.content = new ExternalLabNextSteps;
    options.contentStyle = MovraDialogContentStyle::shrinked;
    options.primaryAction = MovraBottomButtonBarAction(texts.external_lab_next_steps_primary_actions(), [self] {
        if (self) {
            self->print();
        }
    });
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_dialog = new MovraSimpleDialog(std::move(options), content);
    m_dialog->setObjectName(QStringLiteral("externalLabNextStepsDialog"));
    contentLayout->addWidget(m_dialog);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The listener is given the cubit's type but not the object, so the cubit must be provided
    // above this view before the view is built.
    layout->addWidget(new BlocFailureListener<ExternalLabNextStepsDialogCubit>(content, this));
}

void ExternalLabNextStepsView::print()
{
    // Every press sends its own request; the first to finish closes the dialog.
    const QPointer<ExternalLabNextStepsView> self(this);
    // A failed request also ends the task normally, because the cubit turns it into state, so this
    // continuation closes the dialog in both cases. The view may be gone by then, hence the check.
    m_cubit.openLabOrderPdf().then([self] {
        if (!self) {
            return;
        }
        if (DialogRoute* route = DialogRoute::of(self)) {
            route->pop();
        }
    });
}

ExternalLabNextStepsPage::ExternalLabNextStepsPage(MedicalTreatmentId medicalTreatmentId,
                                                   std::shared_ptr<ExternalLabPdfUseCase> documents,
                                                   std::optional<QString> languageCode, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("externalLabNextStepsPage"));
    // A service passed in wins. If there is neither a service nor a repository, documents stays
    // null and the page still opens; the cubit reports the failure on printing.
    if (!documents) {
        if (auto repository = borrowProvided<ExternalLabPdfRepository>(parent)) {
            documents =
                std::make_shared<ExternalLabPdfUseCase>(std::move(repository), PdfDocumentStore::providedAbove(parent));
        }
    }
    if (!languageCode) {
        const SettingsCubit* settings = parent ? findProvided<SettingsCubit>(parent) : nullptr;
        languageCode = settings ? settings->state().appSystemLanguage.languageCode
                                : SettingsState::english().languageCode;
    }
    // Both cases above leave languageCode set, so it can be dereferenced. The page is the cubit's
    // parent and so deletes it.
    m_cubit =
        new ExternalLabNextStepsDialogCubit(std::move(documents), *languageCode, std::move(medicalTreatmentId), this);
    ProviderScope::of(this)->provide<ExternalLabNextStepsDialogCubit>(m_cubit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new ExternalLabNextStepsView(*m_cubit, this);
    layout->addWidget(m_view);
}

ExternalLabNextStepsPage::~ExternalLabNextStepsPage()
{
    // Qt deletes child objects only after this body has run, so the cubit is closed while it and
    // the view that refers to it still exist.
    m_cubit->close();
}

QCoro::Task<> ExternalLabNextStepsDialog::push(Presenter presenter, MedicalTreatmentId treatmentId)
{
    if (!presenter) {
        co_return;
    }
    const Query items = routes::ExternalLabNextStepsArguments{treatmentId}.query();
    // The presenter may return null when it shows no route; there is then no result to wait for
    // and the task completes at once.
    QPointer<DialogRoute> route = presenter(QString::fromLatin1(kRouteName), items);
    if (!route) {
        co_return;
    }
    co_await route->result();
}

// Differs from push() in what it waits for: the pusher returns a task of its own, which is awaited
// here and its value dropped. An empty pusher completes at once.
QCoro::Task<> ExternalLabNextStepsDialog::open(RoutePusher pusher, MedicalTreatmentId treatmentId)
{
    if (!pusher) {
        co_return;
    }
    const QString name = QString::fromLatin1(kRouteName);
    const Query items = routes::ExternalLabNextStepsArguments{treatmentId}.query();
    QCoro::Task<QVariant> pushed = pusher(name, items);
    co_await std::move(pushed);
}

QWidget* ExternalLabNextStepsDialog::build(QWidget* parent, MedicalTreatmentId treatmentId)
{
    // Passing no service and no language makes the page look both up from parent, so parent has to
    // lie below their providers.
    return new ExternalLabNextStepsPage(std::move(treatmentId), nullptr, std::nullopt, parent);
}

} // namespace movra
