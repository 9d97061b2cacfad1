/*
 * Shows the lab orders of one medical case, either the internal or the external ones, grouped by
 * day. The section creates its own cubit, which starts reading after the constructor through a
 * post-frame callback. Each state the subscription delivers is passed on to the owner first, and
 * the widgets are rebuilt only when loading, initialization or the presence of a list flips. Row
 * actions go back to the cubit for documents or out through the dialog opener for editing.
 */
#include "core/components/features/medical_case_dialog/treatment_section.h"

#include "core/components/routes/route_arguments.h"
#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/provider_scope.h"
#include "core/bloc/safe_post_frame_callback.h"
#include "core/components/features/lab_results/medical_treatment_expander.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/grid/grid.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/text/movra_text.h"
#include "kivo_localization/formatter/date_time_format.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kEditGlyph = 0xE012;
constexpr IconGlyph kAddGlyph = 0xE043;

// Days follow the local time zone, not UTC: an order at 23:30 UTC on 1 March falls on 2 March in a
// zone one hour ahead.
QDate localDay(const MedicalTreatment& treatment)
{
    return treatment.treatmentDateUtc.toQDateTime().toLocalTime().date();
}

} // namespace

TreatmentSection::TreatmentSection(TreatmentSectionParams params, MedicalCaseDialogDependencies dependencies,
                                   QWidget* parent)
    : QWidget(parent)
    , m_params(std::move(params))
    , m_dependencies(std::move(dependencies))
{
    setObjectName(m_params.isExternal ? QStringLiteral("externalLabSection") : QStringLiteral("internalLabSection"));
    // Without a PDF source there is no use case at all. A store given in the dependencies wins;
    // otherwise it is looked up from this widget upwards, so the parent has to be set at
    // construction.
    auto pdfUseCase = m_dependencies.pdfs
                          ? std::make_shared<ExternalLabPdfUseCase>(
                                m_dependencies.pdfs, m_dependencies.pdfStore ? m_dependencies.pdfStore
                                                                             : PdfDocumentStore::providedAbove(this))
                          : nullptr;
    m_cubit = new TreatmentSectionCubit(std::move(pdfUseCase), m_params.isExternal, m_dependencies.medicalCare,
                                        m_params.medicalCaseId, m_dependencies.medicalTreatmentUseCase(), this);
    // Provided on this widget's scope so that widgets below it can find this section's cubit; the
    // internal and external sections each have their own.
    ProviderScope::of(this)->provide<TreatmentSectionCubit>(m_cubit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget;
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    // Failed reads and refused documents are shown here; the dialog shows only its own failures.
    layout->addWidget(new BlocFailureListener<TreatmentSectionCubit>(m_content, this));

    // Subscribed before init() is scheduled, so the states of the first read reach the owner as
    // well.
    m_cubit->subscribe(this, [this](const TreatmentSectionState& previous, const TreatmentSectionState& current) {
        if (m_params.onChanged) {
            m_params.onChanged(current);
        }
        if (previous.isInitialized != current.isInitialized || previous.isLoading != current.isLoading ||
            previous.treatments.has_value() != current.treatments.has_value()) {
            rebuild(current);
        }
    });
    rebuild(m_cubit->state());
    // The callback runs later, when the cubit may be gone, closed or already initialized by
    // someone else; the guarded pointer and the checks cover each case.
    const QPointer<TreatmentSectionCubit> holder(m_cubit);
    safePostFrameCallback(this, [holder, id = m_params.medicalCaseId] {
        if (holder && !holder->isClosed() && !holder->state().isInitialized) {
            holder->init(id);
        }
    });
}

// Closed here while m_params still exists. The cubit is a child object, and Qt deletes children
// only after this class's members have been destroyed.
TreatmentSection::~TreatmentSection()
{
    m_cubit->close();
}

// Lets the owner stop the section ahead of its destruction; the destructor then closes the same
// cubit again.
void TreatmentSection::closeSection()
{
    m_cubit->close();
}

// Replaces the whole content: nothing before initialization, a progress indicator while loading,
// else the list and the button for adding an order.
void TreatmentSection::rebuild(const TreatmentSectionState& state)
{
    QLayout* layout = m_content->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once, deleted later: a rebuild can start from a signal of one of these
            // very widgets, which must outlive its own handler.
            widget->hide();
            widget->deleteLater();
        }
        // Taking an item out of the layout hands over its ownership. Deleting it frees the item,
        // not the widget it held.
        delete item;
    }
    if (!state.isInitialized) {
        return;
    }
    if (state.isLoading) {
        auto* loading = new MovraProgressIndicator(false, std::nullopt, L10n::current().common_loading_label());
        loading->setObjectName(QStringLiteral("treatmentSectionLoading"));
        layout->addWidget(loading);
        return;
    }
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("treatmentSectionList"));
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    listLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    std::optional<QDate> previousDay;
    const QPointer<TreatmentSectionCubit> holder(m_cubit);
    // After a failed read there may be no list; it is then drawn as empty, and the button below
    // remains available.
    const QList<MedicalTreatmentRecord> treatments = state.treatments.value_or(QList<MedicalTreatmentRecord>{});
    for (const MedicalTreatmentRecord& record : treatments) {
        const QDate day = localDay(record.medicalTreatment);
        // Compares with the previous row only, so the list's order decides the grouping. Orders of
        // days 5, 5 and 4 give a date line and two rows 8 pixels apart, then a second date line
        // and one row; a day that returns later gets another line.
        if (!previousDay || *previousDay != day) {
            listLayout->addSpacing(6);
            auto* dateLine =
                new MovraText(DateTimeExtension::formattedDate(record.medicalTreatment.treatmentDateUtc.toQDateTime()),
                              TextLevel::bodyMedium);
            dateLine->setObjectName(QStringLiteral("treatmentDateLine"));
            listLayout->addWidget(dateLine);
            listLayout->addSpacing(6);
        } else {
            listLayout->addSpacing(8);
        }
        previousDay = day;

        TreatmentExpanderArguments arguments;
        arguments.record = record;
        arguments.isExternal = m_params.isExternal;
        const MedicalTreatmentId treatmentId = record.medicalTreatment.id;
        const MedicalCaseId caseId = record.medicalTreatment.medicalCaseId;
        // The row actions capture copies and a guarded pointer instead of this section, so they do
        // not depend on its lifetime.
        std::function<QString()> languageCode = m_dependencies.languageCode;
        arguments.openDocument = [holder, languageCode, treatmentId] {
            if (holder) {
                // The language is asked for at the moment of opening, so a change since the list
                // was built takes effect; English is the fallback.
                holder->openLabOrderPdf(languageCode ? languageCode() : QStringLiteral("en"), treatmentId);
            }
        };
        PushDialog push = m_params.pushDialog;
        const bool external = m_params.isExternal;
        arguments.editLabOrder = [push, external, caseId, treatmentId] {
            // Without a dialog opener the edit button still appears, but pressing it does nothing.
            if (push) {
                const QString route =
                    QString::fromLatin1(external ? lab_order_routes::kExternal : lab_order_routes::kInternal);
                // Its result is not needed: changes come back through the change stream.
                push(route, lab_order_routes::query(caseId, treatmentId));
            }
        };
        // A builder supplied by the owner replaces the standard row and receives the same
        // arguments. If it returns null, the order gets no row.
        QWidget* row = m_params.treatmentExpander ? m_params.treatmentExpander(arguments, list)
                                                  : orderExpander(arguments, push, list);
        if (row) {
            row->setObjectName(QStringLiteral("treatmentRow"));
            listLayout->addWidget(row);
        }
    }
    layout->addWidget(list);
    // The owner switches the button on by supplying the handler. It follows the list, so it is
    // absent while loading.
    if (m_params.addOrder) {
        layout->addItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Fixed));
        const QString label = m_params.isExternal
                                  ? L10n::current().medical_case_dialog_patient_view_section_choose_lab_order_external()
                                  : L10n::current().medical_case_dialog_patient_view_section_choose_lab_order();
        auto* add = MovraButton::link(
            MovraButtonOptions().withLabel(label).withIcon(kAddGlyph).withOnPressed(m_params.addOrder));
        add->setObjectName(QStringLiteral("addLabOrderButton"));
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(add, 0, Qt::AlignLeft);
        rowLayout->addStretch();
        layout->addWidget(new GridContainer(new GridWrap({new GridItem(12, std::nullopt, std::nullopt, row)})));
    }
}

// Builds the standard row from the same arguments a custom builder gets, so document and edit
// actions behave alike in both.
QWidget* TreatmentSection::orderExpander(const TreatmentExpanderArguments& arguments, const PushDialog& pushDialog,
                                         QWidget* parent)
{
    MedicalTreatmentExpanderOptions options;
    options.treatment = arguments.record.medicalTreatment;
    options.patient = arguments.record.patient;
    options.user = arguments.record.veterinarian;
    options.testGuides = arguments.record.testGuides.value_or(QList<TestGuide>{});
    options.showResults = false;
    // Printing is offered for external orders only; for internal ones openDocument stays unused
    // here.
    if (arguments.isExternal) {
        options.onPrint = arguments.openDocument;
    }
    // Captures its own copy of the opener, because the reference parameter is gone by the time the
    // information is requested.
    options.onTestGuideInfo = [pushDialog](const TestGuideId& id) {
        if (pushDialog) {
            routes::push(pushDialog, routes::LabOrderInfoArguments{id});
        }
    };
    auto* edit = MovraButton::link(MovraButtonOptions()
                                       .withIcon(kEditGlyph)
                                       .withTooltip(L10n::current().tooltip_edit_lab_profile())
                                       .withOnPressed(arguments.editLabOrder));
    edit->setObjectName(QStringLiteral("editLabOrderButton"));
    options.actions = {edit};
    return new MedicalTreatmentExpander(std::move(options), parent);
}

} // namespace movra
