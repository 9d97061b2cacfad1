/*
 * Shows one medical case as a list tile and keeps it current. The cubit holds the state; each
 * change in what it shows leads to rebuild(), which asks buildTile() for a new tile and swaps it
 * for the old one inside a host widget that stays. Both tiles with case content use the same
 * helpers for the date, the process bar, the arrangement by display size and the buttons. They act
 * only through callbacks, which buildTile() wires to the item's own navigation methods or to the
 * hooks in PatientManagerActions. Change events and reconnections make the cubit read again, while
 * a new display size only rebuilds from the state already held.
 */
#include "core/components/features/patient_manager/medical_case_list_item.h"

#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/change_stream/change_stream_follower.h"
#include "core/components/display_texts/display_texts.h"
#include "core/components/features/medical_treatment_dialog/medical_treatment_dialog.h"
#include "core/components/paged_list/list_tiles.h"
#include "core/components/person_display/person_display.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/focus/screen_order.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/tiles/movra_list_tile.h"
#include "core/design/value_elements/value_elements.h"
#include "kivo_localization/l10n.h"

#include <QBoxLayout>
#include <QLayout>
#include <QPointer>

#include <algorithm>
#include <limits>

namespace movra {

namespace {

constexpr IconGlyph kOwnerAndPatientGlyph = 57455;
constexpr double kActionWidth = 220;

// Two buttons of 220 side by side, or on a small display as wide as the tile.
double actionWidthFor(DisplaySize size)
{
    return size == DisplaySize::small ? std::numeric_limits<double>::infinity() : kActionWidth;
}
constexpr int kTimestampWidth = 100;
// Serves as the owner block's lower bound and also as the narrowest width WrappingCaseRow reports,
// so the two stay in step.
constexpr int kOwnerMinimumWidth = 330;
constexpr int kVeterinarianWidth = 230;
// The tile's texts take at most two lines each and end in an ellipsis; the whole text is in the
// tooltip, so a long name never makes a row taller than its neighbours.
constexpr int kTileTextLines = 2;

// The check-out date counts only when the case is checked out and the date is present. A
// checked-out case without one falls back to the case date, so the tile has a date to show in
// either situation.
QDateTime shownDate(const MedicalCase& medicalCase)
{
    if (medicalCase.state == MedicalCaseStatus::checkedOut && medicalCase.checkOutDateUtc) {
        return medicalCase.checkOutDateUtc->toQDateTime();
    }
    return medicalCase.medicalCaseDateUtc.toQDateTime();
}

QWidget* timestamp(const MedicalCase& medicalCase)
{
    auto* stamp = new MovraTimestamp(shownDate(medicalCase));
    stamp->setObjectName(QStringLiteral("medicalCaseTimestamp"));
    stamp->setFixedWidth(kTimestampWidth);
    return stamp;
}

QWidget* processBar(const PatientManagerActions& actions, MedicalCaseProcessRequest request)
{
    QWidget* bar = actions.process ? actions.process(request, nullptr) : nullptr;
    // The hook may be unset or may return null. An empty widget stands in for the bar, so callers
    // can place it and use it in the tab order without a null check.
    if (!bar) {
        bar = new QWidget;
    }
    bar->setObjectName(QStringLiteral("medicalCaseProcess"));
    return bar;
}

// The large arrangement: one row that wraps, 24 pixels between the parts and 16 between runs. The
// owner-and-patient block takes 0.3 of the width but at least 330 pixels, the others their own
// width; the process bar follows in the same run when its whole bar fits there and fills the rest
// of it, else it starts the next run (it is never squeezed into a scrolled strip).
class WrappingCaseRow : public QLayout
{
public:
    // The margins must stay zero: arrange() works on the full rectangle and subtracts none.
    // Passing the parent to QLayout also installs this layout on it.
    explicit WrappingCaseRow(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    ~WrappingCaseRow() override
    {
        // QLayout leaves deleting the items to its subclass. takeAt(0) returns null once the list
        // is empty, which ends the loop; the widgets belong to their parent widget and are not
        // deleted here.
        while (QLayoutItem* item = takeAt(0)) {
            delete item;
        }
    }
    // addWidget() ends up here, and the layout owns the item from then on. The order of adding
    // matters: arrange() treats the first item as the owner block and the last as the process bar.
    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // value() gives null for an index out of range, as QLayout expects of itemAt(); at() would not
    // allow such an index.
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the same code that places the items, so the height asked for matches the one
    // used later.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override
    {
        int width = 0;
        for (int i = 0; i < m_items.size(); ++i) {
            // The preferred width puts all parts in one run, with the owner block at its minimum.
            // With a process bar of 200 that is 330 + 24 + 230 + 24 + 100 + 24 + 200 = 932.
            width += (i == 0 ? kOwnerMinimumWidth : m_items[i]->sizeHint().width()) + (i > 0 ? kGap : 0);
        }
        return {width, heightForWidth(width)};
    }
    QSize minimumSize() const override { return {kOwnerMinimumWidth, heightForWidth(kOwnerMinimumWidth)}; }
    void setGeometry(const QRect& rect) override
    {
        // The base class records the rectangle that geometry() returns, so this call has to stay
        // beside the placing.
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    static constexpr int kGap = 24;
    static constexpr int kRunGap = 16;

    // Walks the items once, starting a new run when one doesn't fit, and returns the total height;
    // only with `apply` does it move anything. At a width of 1400 the owner block gets 420, the
    // veterinarian starts at 444, the timestamp at 698 and the process bar at 822. A bar of 500
    // ends at 1322, so it stays and is widened to 578. A bar of 600 would end at 1422, so it moves
    // to the next run and gets all 1400.
    int arrange(const QRect& rect, bool apply) const
    {
        const int right = rect.x() + rect.width();
        int x = rect.x();
        int y = rect.y();
        int line = 0;
        for (int i = 0; i < m_items.size(); ++i) {
            QLayoutItem* item = m_items[i];
            const bool last = i == m_items.size() - 1;
            int width = i == 0 ? std::min(rect.width(), std::max(int(rect.width() * 0.3), kOwnerMinimumWidth))
                               : item->sizeHint().width();
            // The first test keeps an item at the start of a run where it is, even if it is wider
            // than the row; otherwise it would leave an empty run above it.
            if (x > rect.x() && x + width > right) {
                x = rect.x();
                y += line + kRunGap;
                line = 0;
            }
            // Widening comes after the wrap test, so the bar's own width decides whether it fits
            // and only then does it take the rest of the run.
            if (last) {
                width = std::max(width, right - x);
            }
            // An item that wants more than the whole row is cut to the row's width. This must
            // precede the height, which can depend on the final width.
            width = std::min(width, rect.width());
            const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
            if (apply) {
                item->setGeometry(QRect(x, y, width, height));
            }
            x += width + kGap;
            // The tallest item sets the height of the run; the items keep their own heights and
            // align at the top.
            line = std::max(line, height);
        }
        // The result is relative to the rectangle's top, so it is the same for measuring at zero
        // and placing elsewhere. No run gap is counted after the last run.
        return y + line - rect.y();
    }

    QList<QLayoutItem*> m_items;
};

// The three arrangements of the tile's parts: one wrapping row on large displays, a row and the
// process below on medium ones, a column on small ones.
QWidget* arrange(DisplaySize size, QWidget* first, QWidget* second, QWidget* stamp, QWidget* process)
{
    auto* content = new QWidget;
    if (size == DisplaySize::large) {
        auto* row = new WrappingCaseRow(content);
        // The wrapping row takes this part's width from its size hint, and the fixed width is what
        // makes that hint 230 whatever the length of the name.
        second->setFixedWidth(kVeterinarianWidth);
        row->addWidget(first);
        row->addWidget(second);
        row->addWidget(stamp);
        row->addWidget(process);
        return content;
    }
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (size == DisplaySize::medium) {
        auto* row = new QHBoxLayout;
        row->setSpacing(24);
        // Equal stretch splits the room left by the fixed-width timestamp evenly between the two
        // text blocks.
        row->addWidget(first, 1, Qt::AlignTop);
        row->addWidget(second, 1, Qt::AlignTop);
        row->addWidget(stamp, 0, Qt::AlignTop);
        // The row was filled before it belonged to a widget; adding it to the column makes
        // `content` the parent of its widgets.
        column->addLayout(row);
    } else {
        column->addWidget(first);
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        row->addWidget(second, 1, Qt::AlignTop);
        row->addWidget(stamp, 0, Qt::AlignTop);
        column->addLayout(row);
    }
    column->addWidget(process);
    return content;
}

MovraButtonAction buttonAction(const QString& label, std::function<void()> onPressed)
{
    // Calling an empty std::function throws, so the check happens at the press: a button without a
    // callback still appears but does nothing.
    return MovraButtonAction(label, ActionCallback([onPressed = std::move(onPressed)] {
                                 if (onPressed) {
                                     onPressed();
                                 }
                             }));
}

} // namespace

QString medicalCaseListItemActionLabel(MedicalCaseListItemAction action)
{
    const auto& texts = L10n::current();
    switch (action) {
    case MedicalCaseListItemAction::openDetails: return texts.medical_case_liste_item_action_open_details();
    case MedicalCaseListItemAction::checkOut: return texts.medical_case_checkout_dialog_button_continue();
    case MedicalCaseListItemAction::deleteCase: return texts.medical_case_list_item_action_delete_patient();
    case MedicalCaseListItemAction::createLabOrder: return texts.medical_case_details_action_create_lab_order();
    case MedicalCaseListItemAction::none: return {};
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets
    // compilers warn when a new action lacks a label.
    return {};
}

MedicalCaseListItemLoaded::MedicalCaseListItemLoaded(const MedicalCaseListItemState& state, Callbacks callbacks,
                                                     const PatientManagerActions& actions, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("medicalCaseListItemLoaded"));
    // The state must hold a case here; buildTile() checks hasContent() before it creates this
    // tile.
    const MedicalCase& medicalCase = *state.medicalCase;
    // Read once, at construction. The tile doesn't rearrange itself later; the item builds a new
    // one when its DisplaySizeWatcher reports a change.
    const DisplaySize size = displaySizeOf(parent ? parent : this);

    auto* ownerAndPatient = new PatientOwnerAndPatientItem(
        state.patientOwner, state.patient,
        MovraButtonActionIcon(kOwnerAndPatientGlyph, ActionCallback(callbacks.openDetails)), kTileTextLines);
    ownerAndPatient->setObjectName(QStringLiteral("medicalCaseOwnerAndPatient"));

    MovraAvatarBarOptions vet;
    // Without a veterinarian the names and the subtitle are empty, but the bar still shows the
    // reason for the case as its title.
    const HumanUserData person = state.veterinarian ? state.veterinarian->humanUserData() : HumanUserData{};
    vet.avatar = MovraCircularAvatar::initials(person.firstName, person.lastName);
    vet.title = medicalCase.reason;
    vet.subtitle = state.veterinarian ? displayName(*state.veterinarian) : QString();
    vet.maxLines = kTileTextLines;
    auto* veterinarian = new MovraAvatarBar(std::move(vet));
    veterinarian->setObjectName(QStringLiteral("medicalCaseVeterinarian"));

    MedicalCaseProcessRequest request;
    request.medicalCase = medicalCase;
    request.onTreatmentPressed = callbacks.openTreatment;
    request.onCheckOut = callbacks.checkOut;
    request.showCheckIn = size != DisplaySize::small;

    QWidget* process = processBar(actions, request);
    QWidget* content = arrange(size, ownerAndPatient, veterinarian, timestamp(medicalCase), process);

    QList<MovraButtonAction> buttons;
    // The primary action comes first, then the secondary. A missing one becomes `none` and is
    // skipped, so there are zero to two buttons, and m_actionLabels holds their labels in the same
    // order.
    for (const auto action : {state.primaryAction.value_or(MedicalCaseListItemAction::none),
                              state.secondaryAction.value_or(MedicalCaseListItemAction::none)}) {
        std::function<void()> effect;
        switch (action) {
        case MedicalCaseListItemAction::openDetails: effect = callbacks.openDetails; break;
        case MedicalCaseListItemAction::checkOut: effect = callbacks.checkOut; break;
        case MedicalCaseListItemAction::deleteCase: effect = callbacks.deleteCase; break;
        // Creating a lab order runs the edit callback, which buildTile() connects to editCase():
        // the order is made in the dialog for editing the case.
        case MedicalCaseListItemAction::createLabOrder: effect = callbacks.edit; break;
        // `continue` applies to the loop, not to the switch, so neither a label nor a button is
        // added.
        case MedicalCaseListItemAction::none: continue;
        }
        m_actionLabels.append(medicalCaseListItemActionLabel(action));
        buttons.append(buttonAction(m_actionLabels.last(), effect));
    }
    auto* trailing = new MovraListTileActions(2, buttons, actionWidthFor(size));
    trailing->setObjectName(QStringLiteral("medicalCaseActions"));
    // The treatments' icon row wraps below the case's buttons on the right: Tab reads the card
    // from top to bottom, the buttons before it.
    walkAfterWhenBelow(process, trailing);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tile = new MovraListTile(state.status.value_or(MovraTileStatus::standard), nullptr, content, trailing,
                                   callbacks.openDetails);
    layout->addWidget(tile);
}

MedicalCaseListItemLoadedUnassigned::MedicalCaseListItemLoadedUnassigned(const MedicalCase& medicalCase,
                                                                         Callbacks callbacks,
                                                                         const PatientManagerActions& actions,
                                                                         QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("medicalCaseListItemUnassigned"));
    const DisplaySize size = displaySizeOf(parent ? parent : this);

    const auto& texts = L10n::current();
    // The names the lab device gave; a result it sent without any is still a lab result.
    MovraAvatarBarOptions names;
    names.avatar = MovraCircularAvatar::initialsOf(medicalCase.patientOwnerName);
    names.title = medicalCase.patientOwnerName.isEmpty() ? texts.lab_order_result_dialog_title()
                                                         : medicalCase.patientOwnerName;
    if (!medicalCase.patientName.isEmpty()) {
        names.subtitle = medicalCase.patientName;
    }
    names.maxLines = kTileTextLines;
    auto* ownerAndPatient = new MovraAvatarBar(std::move(names));
    ownerAndPatient->setObjectName(QStringLiteral("medicalCaseUnassignedNames"));

    MovraAvatarBarOptions vet;
    vet.avatar = MovraCircularAvatar::initialsOf(medicalCase.veterinarianName);
    vet.subtitle = medicalCase.veterinarianName;
    vet.maxLines = kTileTextLines;
    auto* veterinarian = new MovraAvatarBar(std::move(vet));
    veterinarian->setObjectName(QStringLiteral("medicalCaseUnassignedVeterinarian"));

    MedicalCaseProcessRequest request;
    request.medicalCase = medicalCase;
    // An unassigned case has no details callback: pressing a treatment opens that treatment's
    // dialog. No check-out callback is set either.
    request.onTreatmentPressed = callbacks.showTreatment;
    request.showCheckIn = size != DisplaySize::small;

    QWidget* process = processBar(actions, request);
    QWidget* content = arrange(size, ownerAndPatient, veterinarian, timestamp(medicalCase), process);

    // Both buttons act on the newest treatment. A case without any holds nothing to assign or
    // show: it can only be removed.
    QList<MovraButtonAction> buttons;
    if (!medicalCase.medicalTreatmentsWithoutChilds.isEmpty()) {
        // Relies on the list having its newest treatment first. first() needs a non-empty list,
        // which the condition above ensures. The id is copied because the button's callback
        // outlives this constructor and its reference to the case.
        const MedicalTreatmentId newest = medicalCase.medicalTreatmentsWithoutChilds.first().id;
        m_actionLabels = {texts.lab_order_result_dialog_assign_button_label(),
                          texts.medical_case_item_unassigned_patient_open_treatment_CTA()};
        buttons.append(buttonAction(m_actionLabels[0], callbacks.assign));
        const auto show = callbacks.showTreatment;
        buttons.append(buttonAction(m_actionLabels[1], [show, newest] {
            if (show) {
                show(newest);
            }
        }));
    } else {
        m_actionLabels = {medicalCaseListItemActionLabel(MedicalCaseListItemAction::deleteCase)};
        buttons.append(buttonAction(m_actionLabels[0], callbacks.remove));
    }
    auto* trailing = new MovraListTileActions(2, buttons, actionWidthFor(size));
    trailing->setObjectName(QStringLiteral("medicalCaseActions"));
    walkAfterWhenBelow(process, trailing);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MovraListTile(MovraTileStatus::warning, nullptr, content, trailing));
}

MedicalCaseListItem::MedicalCaseListItem(MedicalCaseId id, std::shared_ptr<MedicalCaseUseCase> useCase,
                                         PatientManagerActions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("medicalCaseListItem"));
    m_cubit = new MedicalCaseListItemCubit(std::move(id), std::move(useCase), this);
    // Provided before the care-actions scope and any tile exist, so that widgets created below
    // this item can look the cubit up.
    ProviderScope::of(this)->provide<MedicalCaseListItemCubit>(m_cubit);

    m_host = new QWidget;
    m_hostLayout = new QVBoxLayout(m_host);
    m_hostLayout->setContentsMargins(0, 0, 0, 0);
    // The optional scope may wrap the host. Tiles are swapped inside the host, so the wrapper
    // survives each rebuild; with no hook, or a null result, the host is shown directly.
    QWidget* shown = m_actions.careActionsScope ? m_actions.careActionsScope(this, m_host) : m_host;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shown ? shown : m_host);

    followChangeEvents(m_actions.changeStream, this, [this](const ChangeEvent& event) { onChange(event); });
    const QPointer<MedicalCaseListItemCubit> cubit(m_cubit);
    followReconnections(m_actions.changeStream, this, [cubit] {
        if (cubit) {
            cubit->start(cubit->init());
        }
    });
    // A re-read keeps the loaded tile; only what it shows makes a new one.
    buildFrom<MedicalCaseListItemState>(
        *m_cubit, this, [this](const MedicalCaseListItemState&) { rebuild(); },
        [](const MedicalCaseListItemState& previous, const MedicalCaseListItemState& current) {
            // Evens out isLoading before comparing, so a state that differs only in that flag
            // builds nothing. Going from loading to loaded with the same case keeps the tile; if
            // the reason changed as well, the tile is replaced.
            MedicalCaseListItemState before = previous;
            before.isLoading = current.isLoading;
            return !(before == current);
        });
    m_watcher = new DisplaySizeWatcher(this);
    connect(m_watcher, &DisplaySizeWatcher::changed, this, [this] { rebuild(); });
    // Started last, when the state binding and the change followers are in place, so that no state
    // from the first read is missed.
    m_cubit->start(m_cubit->init());
}

MedicalCaseListItem::~MedicalCaseListItem()
{
    // The cubit is a child of this item and is deleted only after this body has run, so it is
    // still valid here.
    m_cubit->close();
}

void MedicalCaseListItem::onChange(const ChangeEvent& event)
{
    const MedicalCaseListItemState& state = m_cubit->state();
    // An event for the case itself goes to refresh(), and the return prevents a second read for
    // the same event.
    if (ChangeEventFilter::forId(m_cubit->medicalCaseId()).matches(event)) {
        m_cubit->refresh(event);
        return;
    }
    // The tile also shows patient and owner data, so a change to either reads everything again,
    // once even if both match. Until they are loaded there is no id to compare, and such events
    // are ignored.
    const bool ofPatient = state.patient && ChangeEventFilter::forId(state.patient->id()).matches(event);
    const bool ofOwner = state.patientOwner && ChangeEventFilter::forId(state.patientOwner->id()).matches(event);
    if (ofPatient || ofOwner) {
        m_cubit->start(m_cubit->init());
    }
}

void MedicalCaseListItem::rebuild()
{
    // The new tile is complete before the old one is taken out.
    QWidget* next = buildTile();
    if (m_tile) {
        m_hostLayout->removeWidget(m_tile);
        m_tile->hide();
        // A rebuild can start from a callback of the old tile, such as its retry button, so
        // deletion waits for the event loop. Removing it from the layout doesn't hide it, hence
        // the hide() before.
        m_tile->deleteLater();
    }
    m_tile = next;
    m_hostLayout->addWidget(next);
}

QWidget* MedicalCaseListItem::buildTile()
{
    const MedicalCaseListItemState& state = m_cubit->state();
    // The callbacks are kept by tiles and dialogs' buttons and may run late; the QPointer turns
    // null when the item is destroyed, and each callback checks it first.
    QPointer<MedicalCaseListItem> self(this);
    // The order of the checks sets the priority. Content wins over a failure, so a failed re-read
    // leaves the loaded tile in place. A deleted case never shows its content, and a failure is
    // shown before the deleted notice. With none of these, the loading tile remains.
    if (!state.isDeleted && state.hasContent()) {
        // Copied, so the callbacks keep their id even when the cubit's state is replaced.
        const MedicalCaseId id = state.medicalCase->id;
        if (state.medicalCase->state == MedicalCaseStatus::unassigned) {
            MedicalCaseListItemLoadedUnassigned::Callbacks callbacks;
            const MedicalCase medicalCase = *state.medicalCase;
            callbacks.assign = [self, medicalCase] {
                if (self && !medicalCase.medicalTreatmentsWithoutChilds.isEmpty()) {
                    self->connectResult(medicalCase.medicalTreatmentsWithoutChilds.first().id);
                }
            };
            callbacks.showTreatment = [self](const MedicalTreatmentId& treatment) {
                if (self) {
                    self->openTreatmentDialog(treatment);
                }
            };
            // The hook is copied into the callback; if it isn't set, pressing the button does
            // nothing.
            const auto confirmDelete = m_actions.confirmDelete;
            callbacks.remove = [self, confirmDelete, id] {
                if (self && confirmDelete) {
                    confirmDelete(self, id);
                }
            };
            return new MedicalCaseListItemLoadedUnassigned(*state.medicalCase, std::move(callbacks), m_actions, m_host);
        }
        MedicalCaseListItemLoaded::Callbacks callbacks;
        callbacks.openDetails = [self] {
            if (self) {
                self->openDetails(std::nullopt);
            }
        };
        callbacks.openTreatment = [self](const MedicalTreatmentId& treatment) {
            if (self) {
                self->openDetails(treatment);
            }
        };
        const auto confirmCheckOut = m_actions.confirmCheckOut;
        callbacks.checkOut = [self, confirmCheckOut, id] {
            if (self && confirmCheckOut) {
                confirmCheckOut(self, id);
            }
        };
        const auto confirmDelete = m_actions.confirmDelete;
        callbacks.deleteCase = [self, confirmDelete, id] {
            if (self && confirmDelete) {
                confirmDelete(self, id);
            }
        };
        callbacks.edit = [self] {
            if (self) {
                self->editCase();
            }
        };
        return new MedicalCaseListItemLoaded(state, std::move(callbacks), m_actions, m_host);
    }
    if (state.failure) {
        auto* tile = new ListTileFailure(state.failure, [self] {
            if (self) {
                // Retrying repeats the same read as the first start; the resulting state then
                // replaces this tile through rebuild().
                self->m_cubit->start(self->m_cubit->init());
            }
        });
        tile->setObjectName(QStringLiteral("medicalCaseListItemFailure"));
        return tile;
    }
    if (state.isDeleted) {
        const auto& texts = L10n::current();
        auto* tile = new ListTileDeleted(texts.medical_case_details_view_case_already_deleted_title(),
                                         texts.medical_case_list_item_deleted_sub_title());
        tile->setObjectName(QStringLiteral("medicalCaseListItemDeleted"));
        return tile;
    }
    auto* tile = new ListTileShimmerLoading(2);
    tile->setObjectName(QStringLiteral("medicalCaseListItemLoading"));
    return tile;
}

void MedicalCaseListItem::openDetails(std::optional<MedicalTreatmentId> treatment) const
{
    // The case id comes from the cubit, not from the loaded state. Without a treatment the route
    // carries only the case; a press on a treatment in the process bar adds its id.
    routes::go(m_actions.goNamed, routes::MedicalCaseDetailsArguments{m_cubit->medicalCaseId(), std::move(treatment)});
}

void MedicalCaseListItem::editCase() const
{
    routes::CreateEditMedicalCaseArguments arguments;
    // Setting the id ties the shared create-and-edit route to this existing case.
    arguments.medicalCaseId = m_cubit->medicalCaseId();
    routes::push(m_actions.pushDialog, std::move(arguments));
}

void MedicalCaseListItem::openTreatmentDialog(const MedicalTreatmentId& id) const
{
    MedicalTreatmentDialog::push(m_actions.pushDialog, {id});
}

void MedicalCaseListItem::connectResult(const MedicalTreatmentId& id) const
{
    routes::push(m_actions.pushDialog, routes::LabResultConnectArguments{id});
}

} // namespace movra
