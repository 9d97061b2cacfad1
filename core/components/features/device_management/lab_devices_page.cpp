/*
 * Builds the tab that shows a box's lab devices as a grid of cards. The page creates the list's
 * state holder and starts its read; the view below it swaps between progress, error and loaded
 * content as states arrive. The loaded content makes one card per identifier, and each card owns a
 * state holder that reads its own device. Changes to boxes therefore refresh the list, while
 * changes to a device refresh just its card. Holders are provided and bound to their views before
 * the first read starts, and are closed when their owning widget is destroyed.
 */
#include "core/components/features/device_management/lab_devices_page.h"

#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/components/change_stream/change_stream_follower.h"
#include "core/components/features/device_management/device_management_routes.h"
#include "core/components/features/lab_device_dialog/add_laboratory_device_dialog.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/grid/grid.h"
#include "core/design/layout/bare_column.h"
#include "core/design/layout/layout_utilities.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "kivo_localization/l10n.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kLabDeviceIcon = 57354;
constexpr IconGlyph kDeletedLabDeviceIcon = 57355;
constexpr IconGlyph kEditIcon = 57362;

// "Close" of an error box shown inside a page: closes the route above the page, if any.
MovraBottomButtonBarAction closeCurrentRouteAction(QWidget* context)
{
    // The button can be pressed after the page is gone; the QPointer is null by then and the
    // callback does nothing.
    const QPointer<QWidget> guard(context);
    return MovraBottomButtonBarAction(L10n::current().recovery_mode_script_page_close_button(), [guard] {
        if (!guard) {
            return;
        }
        if (DialogNavigator* navigator = DialogNavigator::of(guard); navigator && navigator->top()) {
            navigator->top()->pop();
        }
    });
}

MovraCircularAvatar* largeIcon(IconGlyph glyph)
{
    MovraCircularAvatarOptions options;
    options.size = AvatarSize::large;
    return MovraCircularAvatar::icon(glyph, options);
}

// The returned widget has no parent yet, so the caller has to place it; the child comes to belong
// to it through the layout.
QWidget* centred(QWidget* child)
{
    auto* box = new QWidget;
    auto* layout = bareColumn(box);
    layout->addWidget(child, 0, Qt::AlignCenter);
    return box;
}

} // namespace

// Relies on the order of the BoxMode enumerators: a mode counts as usable if its value is lower
// than that of maintenance. Maintenance itself isn't usable, because the comparison is strict. A
// new enumerator's position therefore decides whether devices can be edited and whether the alert
// above the grid appears.
bool isBoxUsable(BoxMode mode)
{
    return static_cast<int>(mode) < static_cast<int>(BoxMode::maintenance);
}

LabDevicesAlertContent noLabDevicesAlertContent(const Box& box)
{
    const L10nInternal& l10n = L10n::current();
    switch (box.status.mode) {
    case BoxMode::maintenance: return {AlertStyle::info, l10n.tenant_partner_lab_device_non_connected_maintenance()};
    case BoxMode::offline:
    case BoxMode::errorNotReachable: return {AlertStyle::error, l10n.tenant_partner_lab_device_non_connected_offline()};
    // Every mode without a case of its own lands here, and the text names the box.
    default: return {AlertStyle::info, l10n.tenant_partner_lab_device_non_connected(box.config.name)};
    }
}

std::optional<LabDevicesAlertContent> labDevicesAlertContent(const Box& box)
{
    if (isBoxUsable(box.status.mode)) {
        return std::nullopt;
    }
    const L10nInternal& l10n = L10n::current();
    // Usable modes have already returned, so what is left is maintenance, shown as information,
    // and all modes ordered after it, shown as an error with the offline text.
    if (box.status.mode == BoxMode::maintenance) {
        return LabDevicesAlertContent{AlertStyle::info, l10n.tenant_partner_lab_device_connected_but_maintenance()};
    }
    return LabDevicesAlertContent{AlertStyle::error, l10n.tenant_partner_lab_device_connected_but_offline()};
}

LabDevicesDependencies LabDevicesDependencies::fromProvided(const QWidget* context)
{
    return {borrowProvided<LabDeviceRepository>(context), borrowProvided<BoxRepository>(context),
            findProvided<ChangeStreamBloc>(context)};
}

// --- one card -------------------------------------------------------------------------------

LabDeviceView::LabDeviceView(LabDeviceCubit* cubit, Box box, StateHolder<ChangeStreamState>* changeStream,
                             QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_box(std::move(box))
{
    setObjectName(QStringLiteral("labDeviceView"));
    bareColumn(this);
    buildFrom<LabDeviceState>(*cubit, this, [this](const LabDeviceState& state) { rebuild(state); });
    follow(changeStream);
}

void LabDeviceView::follow(StateHolder<ChangeStreamState>* changeStream)
{
    if (!changeStream) {
        return;
    }
    m_changeStream = changeStream;
    // The callbacks hold the holder through a QPointer, so an event that arrives after it was
    // destroyed is ignored. They also skip a device already marked deleted, for which another read
    // would change nothing.
    const QPointer<LabDeviceCubit> cubit(m_cubit);
    m_changeSubscription = followChangeEvents(changeStream, this, ChangeEventFilter::forId(m_cubit->labDeviceId()),
                                              [cubit](const ChangeEvent& event) {
                                                  if (cubit && !cubit->state().isDeleted) {
                                                      cubit->refresh(event);
                                                  }
                                              });
    // A device removed while the stream was down is gone by now: read like after its event.
    followReconnections(changeStream, this, [cubit] {
        if (cubit && !cubit->state().isDeleted) {
            // Any ChangedBy value would do: giving one is what makes a device that can't be found
            // count as deleted instead of failed.
            cubit->fetch(ChangedBy::otherClient);
        }
    });
}

// Picks the card's content from the state, and the order of the branches matters. A loaded device
// comes before a failure: if a device was read once and reading it again fails, the state holds
// both, and the card is built from the earlier data instead of an error box. The error box appears
// when there is no device to show.
void LabDeviceView::rebuild(const LabDeviceState& state)
{
    if (state.isLoading && state.labDevice && m_content && m_content->objectName() == QStringLiteral("labDeviceCard")) {
        // A read again keeps the card in place until its answer comes.
        return;
    }
    const L10nInternal& l10n = L10n::current();
    QWidget* next = nullptr;
    if (!state.isLoading && !state.isDeleted && state.labDevice) {
        const LabDevice& device = *state.labDevice;
        // An unusable box gives the edit button an empty callback. The mode comes from the box
        // copied when the card was made, so a later change of mode shows up only in a newly built
        // card.
        const ActionCallback edit = isBoxUsable(m_box.status.mode) ? ActionCallback([this] { openEditDialog(); })
                                                                   : ActionCallback();
        auto* title = new MovraAvatarTitle(largeIcon(kLabDeviceIcon), device.displayName, device.deviceTypeIdentifier);
        next = new MovraInfoCard(
            title, MovraButtonActionIcon(kEditIcon, edit, l10n.box_edit_labor_device_dialog_anchor_label()),
            std::nullopt, {}, MovraInfoCardStyle::small);
        // This name is more than a label: the check at the top of the method recognises a shown
        // card by it, so both places have to change together.
        next->setObjectName(QStringLiteral("labDeviceCard"));
    } else if (state.isDeleted) {
        // A deleted device no longer changes.
        if (m_changeSubscription && m_changeStream) {
            m_changeStream->unsubscribe(*m_changeSubscription);
        }
        m_changeSubscription.reset();
        const QString text = l10n.tenant_partner_lab_device_deleted_state_title();
        auto* title = new MovraAvatarTitle(largeIcon(kDeletedLabDeviceIcon), text, text);
        next = new MovraInfoCard(title, std::nullopt, std::nullopt, {}, MovraInfoCardStyle::small);
        next->setObjectName(QStringLiteral("deletedLabDeviceCard"));
    } else if (state.failure) {
        const ErrorBoxContent texts = errorBoxContent(*state.failure);
        next =
            new MovraMessageBox(texts.title, texts.description, MessageBoxStyle::error, closeCurrentRouteAction(this));
        next->setObjectName(QStringLiteral("labDeviceError"));
    } else {
        // Reached while the first read is running, when there is neither a device nor a failure
        // yet.
        next = centred(new MovraProgressIndicator(false));
        next->setObjectName(QStringLiteral("labDeviceLoading"));
    }
    replaceContent(this, m_content, next);
}

void LabDeviceView::openEditDialog()
{
    // Looks at the state when the button is pressed, not when the card was built, and opens
    // nothing if no device or no route holder is found.
    const LabDeviceState& state = m_cubit->state();
    DeviceManagementRoutes* routes = DeviceManagementRoutes::of(this);
    if (!routes || !state.labDevice) {
        return;
    }
    AddLaboratoryDeviceDialog::push(routes->pusher(), {m_box.config.serialNumber, m_box.status.version,
                                                       m_box.status.mode == BoxMode::update, state.labDevice->id});
}

DashboardLabDevice::DashboardLabDevice(LabDeviceId id, Box box, const LabDevicesDependencies& dependencies,
                                       QWidget* parent)
    : QWidget(parent)
    , m_cubit(new LabDeviceCubit(std::move(id), dependencies.labDevices, this))
{
    setObjectName(QStringLiteral("dashboardLabDevice"));
    // The holder is provided before the view is created, so that it can already be looked up from
    // widgets made inside it. The read comes last, when the view is bound and sees the states it
    // emits.
    ProviderScope::of(this)->provide(m_cubit);
    m_view = new LabDeviceView(m_cubit, std::move(box), dependencies.changeStream, this);
    bareColumn(this)->addWidget(m_view);
    m_cubit->fetch();
}

DashboardLabDevice::~DashboardLabDevice()
{
    // The holder is a child of this widget and is deleted by the base class destructor, which runs
    // after this body, so it is still valid here.
    m_cubit->close();
}

// --- the tab --------------------------------------------------------------------------------

LabDevicesLoadedView::LabDevicesLoadedView(const QList<LabDeviceId>& ids, const Box& box,
                                           const LabDevicesDependencies& dependencies, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("labDevicesLoadedView"));
    QVBoxLayout* column = bareColumn(this);
    // A box without devices gets the large alert alone. No grid is built, and the list of cards
    // stays empty.
    if (ids.isEmpty()) {
        const LabDevicesAlertContent content = noLabDevicesAlertContent(box);
        MovraAlertOptions options;
        options.text = content.text;
        options.style = content.style;
        options.size = AlertSize::large;
        auto* alert = new MovraAlert(options);
        alert->setObjectName(QStringLiteral("noLabDevicesAlert"));
        column->addWidget(alert, 0, Qt::AlignTop | Qt::AlignLeft);
        column->addStretch(1);
        return;
    }
    // The cells find their container while they are made, so they are made inside it.
    column->addWidget(GridContainer::builder(
        [&](QWidget* container, const GridConfig&) -> QWidget* {
            auto* inner = new QWidget(container);
            QVBoxLayout* innerColumn = bareColumn(inner);
            // The alert sits outside the scroll area and so stays visible while the cards scroll.
            // For a usable box there is no content, and neither the alert nor its spacing is
            // added.
            if (const auto content = labDevicesAlertContent(box)) {
                MovraAlertOptions options;
                options.text = content->text;
                options.style = content->style;
                options.size = AlertSize::small;
                auto* alert = new MovraAlert(options, inner);
                alert->setObjectName(QStringLiteral("labDevicesAlert"));
                innerColumn->addWidget(alert, 0, Qt::AlignTop | Qt::AlignLeft);
                innerColumn->addSpacing(12);
            }
            auto* scroll = new QScrollArea(inner);
            scroll->setFrameShape(QFrame::NoFrame);
            // Lets the host follow the width of the viewport, so the grid is laid out for the
            // space available instead of keeping a fixed size.
            scroll->setWidgetResizable(true);
            auto* wrapHost = new QWidget(scroll->viewport());
            QVBoxLayout* wrapColumn = bareColumn(wrapHost);
            QList<GridItem*> items;
            // Cards are made and recorded in the order of the identifiers. Each one starts its own
            // read in its constructor, so a box with 5 devices starts 5 reads here.
            for (const LabDeviceId& id : ids) {
                auto* card = new DashboardLabDevice(id, box, dependencies);
                m_cards.append(card);
                items.append(new GridItem(12, 4, 3, card, wrapHost));
            }
            auto* wrap = new GridWrap(items, std::nullopt, wrapHost);
            wrap->setObjectName(QStringLiteral("labDeviceGrid"));
            wrap->setUniformCells(true);
            wrapColumn->addWidget(wrap);
            // Takes up spare height so that a few cards stay at the top.
            wrapColumn->addStretch(1);
            // QScrollArea takes ownership of the host here. It is set after its layout is in
            // place, since Qt requires the layout to be added before this call.
            scroll->setWidget(wrapHost);
            innerColumn->addWidget(scroll, 1);
            return inner;
        },
        this));
}

LabDevicesView::LabDevicesView(LabDevicesCubit* cubit, LabDevicesDependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_dependencies(std::move(dependencies))
{
    setObjectName(QStringLiteral("labDevicesView"));
    bareColumn(this);
    buildFrom<LabDevicesState>(*cubit, this, [this](const LabDevicesState& state) { rebuild(state); });
    // Without a change stream the tab keeps what its first read brought. With one, an event for
    // any box starts a new read, not just an event for the box shown; rebuild then leaves the grid
    // alone if nothing differs.
    if (m_dependencies.changeStream) {
        const QPointer<LabDevicesCubit> guard(cubit);
        followChangeEvents(m_dependencies.changeStream, this, ChangeEventFilter::ofType<BoxSerialNumber>(),
                           [guard](const ChangeEvent&) {
                               if (guard) {
                                   guard->fetch();
                               }
                           });
        followReconnections(m_dependencies.changeStream, this, [guard] {
            if (guard) {
                guard->fetch();
            }
        });
    }
}

void LabDevicesView::rebuild(const LabDevicesState& state)
{
    // While a read again runs, and when it brings what is shown, the grid and its scroll
    // position stay: the cards read their devices again themselves.
    const bool showsLoaded = qobject_cast<LabDevicesLoadedView*>(m_content) != nullptr;
    // With devices a and b on screen, an answer of a and b with an equal box returns here, while
    // a, b and c, or the same devices with a changed box status, builds new content. A failure
    // always goes on, so the grid gives way to the error box.
    if (showsLoaded && !state.failure &&
        (state.isLoading || (state.labDeviceIds == m_shownIds && state.box == m_shownBox))) {
        return;
    }
    QWidget* next = nullptr;
    // What is remembered describes the content on screen, so it is cleared first and set again
    // only when a loaded view is built.
    m_shownIds.reset();
    m_shownBox.reset();
    if (!state.isLoading && state.labDeviceIds && state.box) {
        next = new LabDevicesLoadedView(*state.labDeviceIds, *state.box, m_dependencies);
        m_shownIds = state.labDeviceIds;
        // Reading again after an error keeps the old failure in the loading state, so the error
        // box, not the progress indicator, is shown until the answer comes.
        m_shownBox = state.box;
    } else if (state.failure) {
        const L10nInternal& l10n = L10n::current();
        next = new MovraMessageBox(l10n.common_error(), errorBoxContent(*state.failure).description,
                                   MessageBoxStyle::error, closeCurrentRouteAction(this));
        next->setObjectName(QStringLiteral("labDevicesError"));
    } else {
        next = centred(new MovraProgressIndicator(true));
        next->setObjectName(QStringLiteral("labDevicesLoading"));
    }
    replaceContent(this, m_content, next);
}

LabDevicesPage::LabDevicesPage(BoxSerialNumber serialNumber, LabDevicesDependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_cubit(new LabDevicesCubit(serialNumber, dependencies.labDevices, dependencies.boxes, this))
{
    // The serial number was copied into the holder, not moved, because it is still needed for this
    // name.
    setObjectName(QStringLiteral("labDevicesPage_") + serialNumber.value());
    ProviderScope::of(this)->provide(m_cubit);
    // The dependencies can be moved now because the holder took its copies of both repositories in
    // the initialiser list. Using them after this line would find them moved from.
    m_view = new LabDevicesView(m_cubit, std::move(dependencies), this);
    bareColumn(this)->addWidget(m_view);
    m_cubit->fetch();
}

LabDevicesPage::~LabDevicesPage()
{
    // As with a single card, the holder is closed while it still exists; it is deleted afterwards
    // together with the page's other children.
    m_cubit->close();
}

} // namespace movra
