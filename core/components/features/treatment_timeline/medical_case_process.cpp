/*
 * Turns a medical case into a row of process steps in two stages. First a plain model is derived
 * from the case's state and its treatments, without any widget; then the widget translates that
 * model into actions for the process bar and places the bar in a horizontal scroll area. The
 * callbacks are copied out of the options into the actions, so a press works after construction
 * has ended. The model is computed once, so a changed case needs a new widget.
 */
#include "core/components/features/treatment_timeline/medical_case_process.h"

#include "core/components/features/lab_results/lab_result_table_model.h"
#include "core/components/glyphs/domain_glyphs.h"
#include "kivo_localization/l10n.h"

#include <QHBoxLayout>
#include <QScrollArea>

#include <algorithm>

namespace movra {

namespace {

constexpr IconGlyph kCaseOpenedGlyph = 0xE08F;
constexpr IconGlyph kCaseClosedGlyph = 0xE083;
constexpr IconGlyph kMoreGlyph = 0xE043;
constexpr IconGlyph kInternalOrderGlyph = 0xE037;
constexpr IconGlyph kExternalOrderGlyph = 0xE07C;

} // namespace

MedicalCaseProcessModel MedicalCaseProcessModel::of(const MedicalCase& medicalCase)
{
    MedicalCaseProcessModel model;
    const bool checkedOut = medicalCase.state == MedicalCaseStatus::checkedOut;
    const bool unassigned = medicalCase.state == MedicalCaseStatus::unassigned;
    const QList<MedicalTreatment>& treatments = medicalCase.medicalTreatmentsWithoutChilds;

    // Just an unassigned case leaves the check-in open; in any other state, checked out included,
    // it counts as done.
    model.checkInState = unassigned ? MovraProcessStateType::unknown : MovraProcessStateType::success;
    for (const MedicalTreatment& treatment : treatments) {
        // The values follow the declaration order of the step struct. The last two are both bool,
        // partial before unread, so swapping them would still compile.
        model.treatments.append(MedicalCaseProcessStep{
            treatment.id, icon(treatment.detailedType), lab_results::processStateOf(treatment),
            treatment.progressState == MedicalTreatmentProgressState::partialCompleted, treatment.unread});
    }
    // For an empty list any_of returns false, which is why the condition below tests for emptiness
    // separately.
    const bool anyProceeding = std::any_of(treatments.begin(), treatments.end(), [](const MedicalTreatment& t) {
        return t.progressState == MedicalTreatmentProgressState::proceeding;
    });
    // For example, an open case with one finished and one proceeding treatment has its check-out
    // disabled, yet the step's state is still pending. Once nothing is proceeding, the step stays
    // pending but can be pressed.
    model.isCheckOutDisabled = checkedOut || treatments.isEmpty() || anyProceeding;
    model.checkOutState = checkedOut ? MovraProcessStateType::success : MovraProcessStateType::pending;
    model.canAddLabOrders = !checkedOut && !unassigned;
    return model;
}

// The "more" action begins with an empty menu, because its entries depend on the model, and is
// replaced in the body once they are known.
MedicalCaseProcess::MedicalCaseProcess(MedicalCaseProcessOptions options, QWidget* parent)
    : QWidget(parent)
    , m_model(MedicalCaseProcessModel::of(options.medicalCase))
    , m_moreAction(kMoreGlyph, {}, MoreButtonType::avatar, {}, L10n::current().medical_treatments_empty_state_action())
{
    setObjectName(QStringLiteral("medicalCaseProcess"));
    const auto& texts = L10n::current();

    MovraProcessAction checkIn;
    checkIn.iconData = kCaseOpenedGlyph;
    checkIn.state = m_model.checkInState;

    const auto onTreatmentPressed = options.onTreatmentPressed;
    for (const MedicalCaseProcessStep& step : m_model.treatments) {
        MovraProcessAction action;
        action.iconData = step.icon;
        action.state = step.state;
        action.hasDottedBorder = step.isPartial;
        action.showBadge = step.isUnread;
        const MedicalTreatmentId id = step.treatmentId;
        // The handler and the id are captured by value, as the options and the loop variable are
        // gone by the time of a press. The action always has a callback; without a handler, a
        // press does nothing.
        action.onPressed = [onTreatmentPressed, id] {
            if (onTreatmentPressed) {
                onTreatmentPressed(id);
            }
        };
        m_treatmentActions.append(action);
    }

    QList<MovraButtonAction> menu;
    // When orders may not be added the menu stays empty, but the "more" action is still handed to
    // the bar.
    if (m_model.canAddLabOrders) {
        const MedicalCaseId caseId = options.medicalCase.id;
        const auto internal = options.actions.openLabProfileDialog;
        const auto external = options.actions.openExternalLabProfileDialog;
        menu.append(MovraButtonAction(
            texts.medical_case_dialog_patient_view_section_choose_lab_order(),
            [internal, caseId] {
                if (internal) {
                    // No treatment id is passed, because the dialog is opened for the case as a
                    // whole and not for an existing treatment.
                    internal(caseId, std::nullopt);
                }
            },
            kInternalOrderGlyph));
        menu.append(MovraButtonAction(
            texts.medical_case_process_external_lab_request(),
            [external, caseId] {
                if (external) {
                    external(caseId, std::nullopt);
                }
            },
            kExternalOrderGlyph));
    }
    m_moreAction = MovraButtonActionMore<MovraButtonAction>(kMoreGlyph, menu, MoreButtonType::avatar, {},
                                                            texts.medical_treatments_empty_state_action());

    m_checkOutAction.iconData = kCaseClosedGlyph;
    m_checkOutAction.state = m_model.checkOutState;
    // The callback is set only if the model allows check-out and the caller gave a handler;
    // otherwise it stays empty.
    if (!m_model.isCheckOutDisabled && options.onCheckOut) {
        m_checkOutAction.onPressed = options.onCheckOut;
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the bar grow to the full width of the viewport when there is room; when its minimum
    // width is larger, the area scrolls sideways.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* bar =
        new MovraProcessBar({checkIn}, m_treatmentActions, m_checkOutAction, m_moreAction, options.showCheckIn, scroll);
    bar->setObjectName(QStringLiteral("medicalCaseProcessBar"));
    scroll->setWidget(bar);
    // The bar stands on the page or header it is placed in: a filled viewport would show as a box
    // beside the bar, and through the collapsing header's fade where that header is hidden.
    scroll->viewport()->setAutoFillBackground(false);
    bar->setAutoFillBackground(false);
    // With vertical scrolling switched off, the area's height is tied to the bar's: a hint of 60
    // gives 64. The hint is read after the bar has received its steps, and just once.
    scroll->setFixedHeight(bar->sizeHint().height() + 4);
    layout->addWidget(scroll);
}

} // namespace movra
