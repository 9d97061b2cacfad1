/*
 * Shows one treatment's lab results in a dialog and hands the treatment on when the user assigns
 * it to a case. The page creates the cubit, builds the view on it and then starts the read; every
 * state the view receives goes to rebuild(), which replaces the header and content inside two
 * lasting host widgets. The primary action closes this route first and then calls the assign
 * callback with the treatment's id. The static functions at the end push the route and build the
 * page, with the callback given directly or made from a presenter.
 */
#include "core/components/features/medical_treatment_dialog/medical_treatment_dialog.h"

#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/failure_alert/failure_alert.h"
#include "core/components/features/lab_results/medical_treatment_table.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "kivo_localization/l10n.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace movra {

namespace {

// Hides the widget at once but leaves its deletion to the event loop, because a rebuild may be set
// off by a button inside that very widget. Taking the pointer by reference lets it null the
// member, so header() and content() do not return a widget about to go.
void dispose(QWidget*& child)
{
    if (child) {
        child->hide();
        child->deleteLater();
        child = nullptr;
    }
}

} // namespace

MedicalTreatmentDialogView::MedicalTreatmentDialogView(MedicalTreatmentDialogCubit& cubit, AssignCase assignCase,
                                                       QWidget* parent)
    : QWidget(parent)
    , m_cubit(&cubit)
    , m_assignCase(std::move(assignCase))
{
    setObjectName(QStringLiteral("medicalTreatmentDialogView"));
    // The hosts are handed to the dialog once and stay; rebuild() swaps just what is inside them,
    // so the dialog itself is not built again for a new state.
    m_headerHost = new QWidget;
    new QVBoxLayout(m_headerHost);
    m_headerHost->layout()->setContentsMargins(0, 0, 0, 0);
    m_contentHost = new QWidget;
    new QVBoxLayout(m_contentHost);
    m_contentHost->layout()->setContentsMargins(0, 0, 0, 0);

    // The action is stored in the dialog's options, so it checks that the view still exists
    // instead of relying on a bare this.
    const QPointer<MedicalTreatmentDialogView> self(this);
    MovraSimpleDialogOptions options;
    options.title = L10n::current().lab_order_result_dialog_title();
    options.header = m_headerHost;
    options.content = m_contentHost;
    options.fullWidth = false;
    options.contentStyle = MovraDialogContentStyle::expanded;
    options.primaryAction = MovraBottomButtonBarAction(L10n::current().lab_order_result_dialog_assign_button_label(),
                                                       ActionCallback([self] {
                                                           if (self) {
                                                               self->assignCase();
                                                           }
                                                       }));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MovraSimpleDialog(std::move(options)));
    // Bound last, because rebuild() writes into the layouts of both hosts.
    buildFrom<MedicalTreatmentDialogState>(cubit, this,
                                           [this](const MedicalTreatmentDialogState& state) { rebuild(state); });
}

void MedicalTreatmentDialogView::assignCase()
{
    // Before a treatment has been read there is no id to pass on, so the press does nothing and
    // the dialog stays open.
    if (!m_cubit || !m_cubit->state().treatment) {
        return;
    }
    // Copied before the pop, after which neither the view nor the cubit's state should be relied
    // on.
    const MedicalTreatmentId id = m_cubit->state().treatment->id;
    // Kept aside: closing the route may resume its caller before this returns.
    const AssignCase assign = m_assignCase;
    // Close first, so that only one of the two dialogs is on screen.
    if (DialogRoute* route = DialogRoute::of(this)) {
        route->pop();
    }
    // An empty callback is allowed: the action then merely closes the dialog. Without an enclosing
    // route the callback still runs.
    if (assign) {
        assign(id);
    }
}

void MedicalTreatmentDialogView::rebuild(const MedicalTreatmentDialogState& state)
{
    // Both parts are built anew for every state; nothing is carried over from the previous one.
    dispose(m_header);
    dispose(m_content);
    // The header depends on the case alone, so it can stand above a failure alert as well as above
    // results.
    if (!state.isLoading && state.medicalCase) {
        MovraAvatarBarOptions bar;
        bar.avatar = MovraCircularAvatar::initialsOf(state.medicalCase->patientOwnerName);
        bar.title = state.medicalCase->patientOwnerName;
        bar.subtitle = state.medicalCase->patientName;
        m_header = new MovraAvatarBar(std::move(bar), m_headerHost);
        m_header->setObjectName(QStringLiteral("medicalTreatmentDialogHeader"));
        m_headerHost->layout()->addWidget(m_header);
    }
    // Tested before the failure, so a state that holds both a treatment and a failure shows the
    // treatment.
    if (!state.isLoading && state.treatment) {
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(new MedicalTreatmentTable(*state.treatment, {}, {}));
        m_content = new MovraCard(area, false, m_contentHost);
        m_content->setObjectName(QStringLiteral("medicalTreatmentDialogLoaded"));
        m_contentHost->layout()->addWidget(m_content);
        // Leaves before the centring below, so the card can fill the host while the alert and the
        // progress indicator sit in its middle.
        return;
    }
    if (!state.isLoading && state.failure) {
        // The alert's reload callback may be called after the cubit is gone, hence the guarded
        // pointer.
        const QPointer<MedicalTreatmentDialogCubit> holder(m_cubit);
        m_content = loadFailureAlert(
            state.failure,
            [holder] {
                if (holder) {
                    holder->start(holder->init());
                }
            },
            m_contentHost);
        m_content->setObjectName(QStringLiteral("medicalTreatmentDialogFailure"));
    } else {
        // Also reached when nothing is loading yet and there is neither treatment nor failure, as
        // in the state before the first read.
        m_content = new MovraProgressIndicator(false, std::nullopt, std::nullopt, m_contentHost);
        m_content->setObjectName(QStringLiteral("medicalTreatmentDialogLoading"));
    }
    m_contentHost->layout()->addWidget(m_content);
    m_contentHost->layout()->setAlignment(m_content, Qt::AlignCenter);
}

MedicalTreatmentDialogPage::MedicalTreatmentDialogPage(MedicalTreatmentDialogPageOptions options, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("medicalTreatmentDialogPage"));
    // A reader given in the options wins; otherwise the use case is looked up from the parent.
    // This must precede the cubit's construction, which takes the reader over.
    if (!options.read) {
        options.read = MedicalTreatmentDialogCubit::readThrough(MedicalTreatmentUseCase::of(parent));
    }
    m_cubit = new MedicalTreatmentDialogCubit(std::move(options.read), std::move(options.medicalTreatmentId), this);
    ProviderScope::of(this)->provide<MedicalTreatmentDialogCubit>(m_cubit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new MedicalTreatmentDialogView(*m_cubit, std::move(options.assignCase), this);
    layout->addWidget(m_view);
    // Started once the view is bound, so the view is there for the states the read emits.
    m_cubit->start(m_cubit->init());
}

MedicalTreatmentDialogPage::~MedicalTreatmentDialogPage()
{
    // The cubit and the view are children that QWidget's destructor deletes later, so the cubit is
    // closed while both still exist.
    m_cubit->close();
}

QCoro::Task<> MedicalTreatmentDialog::push(routes::Pusher pusher, Arguments arguments)
{
    QCoro::Task<QVariant> pushed = routes::push(std::move(pusher), std::move(arguments));
    // The route's result is dropped here; awaiting it serves to finish when the route does.
    co_await std::move(pushed);
}

QWidget* MedicalTreatmentDialog::build(QWidget* parent, MedicalTreatmentId medicalTreatmentId, Presenter presenter)
{
    // The presenter is captured by value because the button is pressed long after this function
    // has returned.
    return build(parent, std::move(medicalTreatmentId), [presenter](const MedicalTreatmentId& id) {
        // Not awaited: the connect dialog lives on its own.
        LabResultConnectDialog::push(presenter, id);
    });
}

QWidget* MedicalTreatmentDialog::build(QWidget* parent, MedicalTreatmentId medicalTreatmentId,
                                       MedicalTreatmentDialogView::AssignCase assignCase)
{
    // The reader is left empty, which makes the page take the use case from the providers above
    // it.
    MedicalTreatmentDialogPageOptions options;
    options.medicalTreatmentId = std::move(medicalTreatmentId);
    options.assignCase = std::move(assignCase);
    return new MedicalTreatmentDialogPage(std::move(options), parent);
}

} // namespace movra
