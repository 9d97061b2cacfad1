/*
 * Builds the sections that describe a case (owner, animal, admission, process) and the header item
 * that opens the same sections in a dialog. Links and buttons hold copies of the ids they need and
 * open their dialogs through the PushDialog in the given actions. For the dialog, showOverlay()
 * wraps these callbacks, so that choosing one closes the details first and then runs the original.
 * The header item keeps its data for that moment and tracks the open dialog in m_overlay.
 */
#include "core/components/features/medical_case_details/medical_case_sidebar.h"

#include "core/components/routes/route_arguments.h"
#include "core/components/display_texts/display_texts.h"
#include "core/components/features/medical_case_dialog/medical_case_edit_dialog.h"
#include "core/components/glyphs/domain_glyphs.h"
#include "core/components/person_display/person_display.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/sidebar/movra_sidebar.h"
#include "kivo_localization/l10n.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace movra {

namespace {

// Names and addresses take two lines each in the sidebar; a longer text ends in an ellipsis and
// shows whole in its tooltip.
constexpr int kSidebarTextLines = 2;

constexpr IconGlyph kEditGlyph = 0xE012;
constexpr IconGlyph kReasonGlyph = 0xE097;
constexpr IconGlyph kShowDetailsGlyph = 0xE011;

MovraButton* editLink(const QString& tooltip, std::function<void()> onPressed, const QString& objectName)
{
    auto* button = MovraButton::link(
        MovraButtonOptions().withIcon(kEditGlyph).withTooltip(tooltip).withOnPressed(std::move(onPressed)));
    button->setObjectName(objectName);
    return button;
}

MovraSidebarSection* section(const QString& title, MovraButton* link, const QList<QWidget*>& items)
{
    return new MovraSidebarSection(new MovraSidebarSubtitle(title, link), items);
}

} // namespace

// Gives two or three lines: name, address and the first phone number if there is one. An owner
// with the numbers A and B yields three lines ending in A, and B is not shown. The position of
// each line matters, because the sidebar assigns title and subtitles by index.
QStringList MedicalCaseSideBarContent::ownerLines(const PatientOwner& owner)
{
    QStringList lines{displayName(owner), displayAddress(owner)};
    if (!owner.phoneNumbers().isEmpty()) {
        lines.append(displayPhoneNumber(owner.phoneNumbers().first()));
    }
    return lines;
}

// data.owner and data.patient must be set, since both are dereferenced unchecked; the veterinarian
// may be null. A null `header` is allowed and is what the details dialog passes.
MedicalCaseSideBarContent::MedicalCaseSideBarContent(MedicalCaseSideBarData data, QWidget* header,
                                                     TreatmentsScrollController* scrollController,
                                                     MedicalCaseDetailsActions actions,
                                                     std::function<void()> onCheckOut, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("medicalCaseSideBarContent"));
    const L10nInternal& texts = L10n::current();
    const PushDialog push = actions.pushDialog;
    QList<QWidget*> sections;

    // Client
    const PatientOwnerId ownerId = data.owner->id();
    MovraAvatarBarOptions client;
    client.avatar = MovraCircularAvatar::initials(data.owner->firstName(), data.owner->lastName());
    const QStringList lines = ownerLines(*data.owner);
    client.title = lines.value(0);
    client.subtitle = lines.value(1);
    // The third line exists only for an owner with a phone number; otherwise the second subtitle
    // stays unset.
    if (lines.size() > 2) {
        client.secondSubtitle = lines.value(2);
    }
    client.maxLines = kSidebarTextLines;
    auto* clientBar = new MovraAvatarBar(std::move(client));
    clientBar->setObjectName(QStringLiteral("sidebarClient"));
    sections.append(section(texts.medical_case_combo_box_add_owner_patient_button(),
                            editLink(
                                texts.tooltip_edit_patient_owner(),
                                [push, ownerId] {
                                    routes::push(push, routes::EditCustomerArguments{ownerId, true});
                                },
                                QStringLiteral("editClientLink")),
                            {clientBar}));

    // Animal
    const TypedAnimalId animalId = data.patient->typedAnimalId();
    sections.append(section(texts.medical_case_combo_box_add_patient_button(),
                            editLink(
                                texts.tooltip_edit_patient(),
                                [push, ownerId, animalId] {
                                    routes::push(push, routes::EditAnimalArguments{ownerId, false, animalId});
                                },
                                QStringLiteral("editAnimalLink")),
                            {new MedicalCasePatientSidebarItem(data.patient, data.owner, push)}));

    // Admission details
    const MedicalCaseId caseId = data.medicalCase.id;
    auto* reason = MovraInfoBar::sidebar(kReasonGlyph, data.medicalCase.reason,
                                         texts.medical_case_details_examination_section_reason_label());
    reason->setObjectName(QStringLiteral("sidebarReason"));
    QList<QWidget*> admission{reason};
    // Without a veterinarian the admission section holds just the reason.
    if (data.veterinarian) {
        MovraAvatarBarOptions vet;
        vet.avatar = MovraCircularAvatar::initials(data.veterinarian->humanUserData().firstName,
                                                   data.veterinarian->humanUserData().lastName);
        vet.title = displayName(*data.veterinarian);
        vet.subtitle = displayRole(*data.veterinarian);
        vet.maxLines = kSidebarTextLines;
        auto* vetBar = new MovraAvatarBar(std::move(vet));
        vetBar->setObjectName(QStringLiteral("sidebarVeterinarian"));
        admission.append(vetBar);
    }
    sections.append(section(texts.medical_case_details_treatment_title(),
                            editLink(
                                texts.tooltip_info_owner_patient(),
                                [push, caseId] {
                                    // Opens the case through MedicalCaseEditDialog, not through a
                                    // route with arguments as the two links above do. The returned
                                    // task is not awaited, since nothing here uses the dialog's
                                    // result.
                                    QCoro::Task<std::optional<MedicalCaseEditDialogResult>> opened =
                                        MedicalCaseEditDialog::push(push, false, caseId);
                                    Q_UNUSED(opened);
                                },
                                QStringLiteral("showCaseDetailsLink")),
                            admission));

    // Treatment process
    QList<QWidget*> process;
    // The section is added even if there is no factory or it returns null; it then has a title and
    // no items.
    if (actions.processBar) {
        std::function<void(const MedicalTreatmentId&)> scrollTo = [scrollController](const MedicalTreatmentId& id) {
            if (scrollController) {
                scrollController->scrollTo(id);
            }
        };
        // onCheckOut is passed on as received. In the details dialog it is the wrapped version,
        // which closes the details before asking.
        if (QWidget* bar = actions.processBar(data.medicalCase, scrollTo, onCheckOut, nullptr)) {
            bar->setObjectName(QStringLiteral("sidebarProcess"));
            process.append(bar);
        }
    }
    sections.append(
        new MovraSidebarSection(new MovraSidebarSubtitle(texts.medical_case_details_process_title()), process));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MovraMasterDetailSidebar(header, sections, this));
}

// `patient` must be set, whereas `owner` may be null.
MedicalCasePatientSidebarItem::MedicalCasePatientSidebarItem(PatientPtr patient, PatientOwnerPtr owner,
                                                             PushDialog pushDialog, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("medicalCasePatientSidebarItem"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    MovraAvatarBarOptions bar;
    bar.avatar = MovraCircularAvatar::icon(icon(patient->speciesReference()));
    bar.title = patient->name();
    bar.subtitle = patient->breedReference().name();
    bar.secondSubtitle = displayGender(*patient);
    bar.maxLines = kSidebarTextLines;
    auto* head = new MovraAvatarBar(std::move(bar), this);
    head->setObjectName(QStringLiteral("sidebarAnimal"));
    layout->addWidget(head);
    // Without an owner object, the id stored in the patient serves the "add weight" route instead.
    const PatientOwnerId ownerId = owner ? owner->id() : patient->patientOwnerId();
    const TypedAnimalId animalId = patient->typedAnimalId();
    // Leads to the same route as the edit link in the animal section's title, but with the second
    // argument true where that link passes false.
    const ActionCallback addWeight([pushDialog, ownerId, animalId] {
        routes::push(pushDialog, routes::EditAnimalArguments{ownerId, true, animalId});
    });
    // items() receives the callback and decides which rows there are and where the callback is
    // used; this loop only adopts the rows in the given order.
    for (MovraInfoBar* info : PatientSidebarItemInfoItem::items(addWeight, *patient)) {
        info->setParent(this);
        layout->addWidget(info);
    }
}

// Stores everything showOverlay() needs, because the details are built only when they are opened.
// The scroll controller is kept as a raw pointer and must outlive this item.
PatientOwnerAndPatientSideBarItem::PatientOwnerAndPatientSideBarItem(MedicalCaseSideBarData data,
                                                                     QList<MovraBottomButtonBarAction> pageActions,
                                                                     TreatmentsScrollController* scrollController,
                                                                     MedicalCaseDetailsActions actions,
                                                                     std::function<void()> onCheckOut,
                                                                     bool isSmallDisplay, QWidget* parent)
    : QWidget(parent)
    , m_data(std::move(data))
    , m_pageActions(std::move(pageActions))
    , m_scrollController(scrollController)
    , m_actions(std::move(actions))
    , m_onCheckOut(std::move(onCheckOut))
{
    setObjectName(QStringLiteral("patientOwnerAndPatientSideBarItem"));
    const QPointer<PatientOwnerAndPatientSideBarItem> self(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The button's callback goes through the guarded pointer, so a press that arrives after the
    // item is gone does nothing.
    auto* item = new PatientOwnerAndPatientItem(m_data.owner, m_data.patient,
                                                MovraButtonActionIcon(kShowDetailsGlyph, ActionCallback([self] {
                                                                          if (self) {
                                                                              self->showOverlay();
                                                                          }
                                                                      }),
                                                                      L10n::current().tooltip_info_owner_patient()),
                                                isSmallDisplay ? 1 : 0, this);
    layout->addWidget(item);
}

// Takes the first action button of the item's bar as "Show details". The result is null if the
// item, its bar or the button is missing, so callers have to check it.
QWidget* PatientOwnerAndPatientSideBarItem::detailsButton() const
{
    auto* item = findChild<PatientOwnerAndPatientItem*>();
    return item != nullptr && item->bar() != nullptr ? item->bar()->actionButtons().value(0) : nullptr;
}

// Opens the sections in a dialog whose links, check-out and page actions are wrapped to close it
// first. Pressing the edit link of the client, for example, runs the wrapped pushDialog, then
// leave(), then hideOverlay(), and last the original push, so the edit dialog opens over the page
// and not over the details.
void PatientOwnerAndPatientSideBarItem::showOverlay()
{
    // Keeps it to one dialog at a time; a route that is no longer active does not count as open.
    if (m_overlay && m_overlay->isActive()) {
        return;
    }
    const QPointer<PatientOwnerAndPatientSideBarItem> self(this);
    // Choosing an action leaves the details for it: they close with the keyboard back on "Show
    // details", which the action's own dialog then gives the focus back to.
    const auto leave = [self] {
        // A rebuild can replace this item while its dialog is open. Then there is nothing left to
        // focus or close, but the chosen action still runs after this returns.
        if (!self) {
            return;
        }
        if (QWidget* details = self->detailsButton(); details != nullptr && details->isVisible()) {
            details->setFocus(Qt::OtherFocusReason);
        }
        self->hideOverlay();
    };
    // Turns a callback into one that closes the details and then runs it; with an empty callback
    // it just closes them.
    const auto leavingFor = [leave](std::function<void()> action) {
        return [leave, action] {
            leave();
            if (action) {
                action();
            }
        };
    };
    // Local copies let the dialog builder below capture values and not `this`, so the content does
    // not reach back into an item that a rebuild may have deleted.
    MedicalCaseSideBarData data = m_data;
    TreatmentsScrollController* scrollController = m_scrollController;
    MedicalCaseDetailsActions actions = m_actions;
    // An empty pushDialog stays empty and is not wrapped, so it can still be recognised as
    // missing.
    if (PushDialog push = actions.pushDialog) {
        // Every link of the sections opens its dialog through this.
        actions.pushDialog = [leave, push](const QString& route, const DialogQuery& query) -> QCoro::Task<QVariant> {
            leave();
            return push(route, query);
        };
    }
    // As with pushDialog, a missing callback stays empty instead of becoming a wrapper around
    // nothing.
    const std::function<void()> onCheckOut = m_onCheckOut ? leavingFor(m_onCheckOut) : std::function<void()>();
    QList<MovraBottomButtonBarAction> pageActions;
    for (const MovraBottomButtonBarAction& action : m_pageActions) {
        // Label, icon and tooltip are taken over; only the callback changes.
        pageActions.append(MovraBottomButtonBarAction(action.label(),
                                                      ActionCallback(leavingFor(action.onPressed().function())),
                                                      action.iconData(), action.tooltip()));
    }
    // Closed by its own route, so the close button works whatever became of this item.
    const auto route = std::make_shared<QPointer<DialogRoute>>();
    // The close callback needs the route that this very call returns. The builder therefore
    // captures a shared holder, which is filled right after the call and read only when the dialog
    // is closed.
    m_overlay = showMovraDialog(this, [=](QWidget* parent) -> QWidget* {
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        // No header here: the dialog's title already carries the text that the page's sidebar
        // shows in its header.
        area->setWidget(new MedicalCaseSideBarContent(data, nullptr, scrollController, actions, onCheckOut));
        MovraSimpleDialogOptions options;
        options.title = L10n::current().medical_case_list_page_anchor_dialog_title_read_only();
        options.content = area;
        options.contentStyle = MovraDialogContentStyle::expanded;
        options.onClose = [route] {
            if (*route) {
                (*route)->pop();
            }
        };
        // The list fills the dialog's three places in order, and a fourth action would not appear.
        // An open case brings one action, so just the primary place is set; a checked-out case
        // brings none.
        if (pageActions.size() > 0) {
            options.primaryAction = pageActions.at(0);
        }
        if (pageActions.size() > 1) {
            options.secondaryAction = pageActions.at(1);
        }
        if (pageActions.size() > 2) {
            options.tertiaryAction = pageActions.at(2);
        }
        auto* dialog = new MovraSimpleDialog(std::move(options), parent);
        dialog->setObjectName(QStringLiteral("medicalCaseOverlay"));
        return dialog;
    });
    *route = m_overlay;
}

// Pops the dialog if there is one and forgets the route, so the next showOverlay() opens a new
// dialog. Calling it with nothing open is allowed, as rebuild() and leave() may both ask for the
// close.
void PatientOwnerAndPatientSideBarItem::hideOverlay()
{
    if (m_overlay) {
        m_overlay->pop();
    }
    m_overlay = nullptr;
}

} // namespace movra
