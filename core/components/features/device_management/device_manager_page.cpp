/*
 * Shows the boxes of a tenant beside the lab devices of the active box. The page fills in its
 * dependencies, creates the cubit and the view, and then starts the first read. The view turns
 * each state into one content widget: progress, error or the loaded list, and it asks for new
 * reads when the change stream reports a box or a reconnection. The loaded widget owns the active
 * serial number and rebuilds its master column and its detail from it. User actions go back
 * through callbacks that check whether their target still exists.
 */
#include "core/components/features/device_management/device_manager_page.h"

#include "core/common/logging/log.h"
#include "core/bloc/error_message_box_presenter.h"
#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/change_stream/change_stream_follower.h"
#include "core/components/display_texts/display_texts.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/grid/grid.h"
#include "core/design/layout/bare_column.h"
#include "core/design/page_layouts/movra_master_detail_layout.h"
#include "core/design/page_layouts/movra_tab_page_view.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/sidebar/movra_sidebar.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kBoxHeaderIcon = 0xE035;

// Empties a host whose layout must already be set. Widgets are hidden at once but deleted only
// from the event loop, since one of them may still be running the handler that led here. takeAt()
// hands the layout item over to the caller, which is why it is deleted separately from its widget.
void clear(QWidget* host)
{
    while (QLayoutItem* item = host->layout()->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

// The object name matters beyond styling: DeviceManagerView::rebuild() recognises progress that is
// already shown by it.
QWidget* centredProgress()
{
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("deviceManagerLoading"));
    auto* layout = bareColumn(holder);
    layout->addStretch(1);
    layout->addWidget(new MovraProgressIndicator(true), 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return holder;
}

} // namespace

// --- collapsed header -------------------------------------------------------------------------

BoxDetailsCollapsedHeader::BoxDetailsCollapsedHeader(const std::optional<Box>& box, QWidget* parent)
    : QWidget(parent)
    , m_style(box ? boxAvatarStyle(box->status.mode) : AvatarStyle::standard)
{
    setObjectName(QStringLiteral("boxDetailsCollapsedHeader"));
    const QString noBox = L10n::current().tenant_partner_item_no_box();
    // Without a box, title and subtitle show the same text and the avatar keeps the standard
    // style.
    m_title = box ? box->config.name : noBox;
    m_subtitle = box ? displayStatus(box->status.mode) : noBox;
    MovraCircularAvatarOptions avatar;
    avatar.style = m_style;
    MovraAvatarBarOptions options;
    options.avatar = MovraCircularAvatar::icon(kBoxHeaderIcon, avatar);
    options.title = m_title;
    options.subtitle = m_subtitle;
    // A long box name ends in an ellipsis, whole in the tooltip.
    options.maxLines = 2;
    bareColumn(this)->addWidget(new MovraAvatarBar(std::move(options), this));
}

// --- error ------------------------------------------------------------------------------------

DeviceManagerErrorView::DeviceManagerErrorView(const FailurePtr& failure, std::function<void()> onRetry,
                                               QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("deviceManagerErrorView"));
    MovraAlertOptions options;
    // A null failure is allowed and gets the text of the default error code.
    options.text = failure ? errorBoxContent(*failure).description : L10n::message(Failure::defaultErrorCode());
    options.size = AlertSize::large;
    options.style = AlertStyle::error;
    options.actionLabel = L10n::current().device_manager_retry_loading_devices();
    options.onPressed = std::move(onRetry);
    auto* layout = bareColumn(this);
    auto* alert = new MovraAlert(std::move(options), this);
    alert->setObjectName(QStringLiteral("deviceManagerErrorAlert"));
    layout->addWidget(alert, 0, Qt::AlignTop | Qt::AlignHCenter);
    layout->addStretch(1);
}

// --- loaded -----------------------------------------------------------------------------------

DeviceManagerLoaded::DeviceManagerLoaded(QList<Box> boxes, TenantId tenantId, BoxSerialCallback onUpdateBoxVersion,
                                         LabDevicesDependencies labDevices, QWidget* parent)
    : QWidget(parent)
    , m_boxes(std::move(boxes))
    , m_tenantId(std::move(tenantId))
    , m_onUpdateBoxVersion(std::move(onUpdateBoxVersion))
    , m_dependencies(std::move(labDevices))
    , m_active(activeBoxFor(m_boxes, std::nullopt))
{
    setObjectName(QStringLiteral("deviceManagerLoaded"));
    // These four hosts stay for the life of the widget. rebuildMaster() and rebuildDetail() swap
    // only what is inside them, so the surrounding layout and its tabs are built once. Each needs
    // its layout now, because clear() and the rebuilds use it unchecked.
    m_sidebarHost = new QWidget;
    bareColumn(m_sidebarHost);
    m_masterHost = new QWidget;
    bareColumn(m_masterHost);
    m_headerHost = new QWidget;
    bareColumn(m_headerHost);
    m_tabHost = new QWidget;
    bareColumn(m_tabHost);
    // The tab's content is swapped inside one host, so the tab view keeps its page.
    QPointer<QWidget> tabHost(m_tabHost);
    auto* tabs = new MovraTabPageView({MovraTabPageEntry{L10n::current().tenant_partner_lab_device_lab_device(),
                                                         [tabHost](QWidget*) -> QWidget* { return tabHost.data(); }}});
    MovraMasterDetailLayoutOptions options;
    options.title = L10n::current().device_manager_title();
    options.sidebar = new MovraMasterDetailSidebar(nullptr, {m_sidebarHost});
    options.expandedHeader = m_masterHost;
    options.collapsedHeader = m_headerHost;
    options.tabs = tabs;
    m_layout = new MovraMasterDetailLayout(std::move(options), this);
    bareColumn(this)->addWidget(m_layout);
    tabs->page(0);
    rebuildMaster();
    rebuildDetail();
}

// The order matters: the active box is chosen from the new list, and both rebuilds read the two
// members. The master column is rebuilt even if the active box stays, as names or states may have
// changed; the detail is not.
void DeviceManagerLoaded::setBoxes(const QList<Box>& boxes)
{
    m_boxes = boxes;
    m_active = activeBoxFor(m_boxes, m_active);
    rebuildMaster();
    rebuildDetail();
}

void DeviceManagerLoaded::select(const BoxSerialNumber& serialNumber)
{
    m_active = serialNumber;
    rebuildMaster();
    rebuildDetail();
}

// Builds the section twice, large for the sidebar and small for the expanded header, plus the
// collapsed header of the active box. m_section points to the large one only. All three are
// replaced on each call, so pointers taken from the getters earlier must not be kept.
void DeviceManagerLoaded::rebuildMaster()
{
    // The callbacks below may be called after this widget has gone, so they hold a guarded pointer
    // instead of `this`.
    const QPointer<DeviceManagerLoaded> self(this);
    const auto makeSection = [&](DisplaySize size) {
        BoxSidebarSection::Options options;
        options.boxes = m_boxes;
        options.tenantId = m_tenantId;
        options.onSelect = [self](const BoxSerialNumber& serialNumber) {
            if (!self) {
                return;
            }
            // Rebuilding replaces the item that is calling: after its handler has finished.
            QMetaObject::invokeMethod(
                self,
                [self, serialNumber] {
                    if (self) {
                        self->select(serialNumber);
                    }
                },
                Qt::QueuedConnection);
        };
        options.onUpdateBoxVersion = m_onUpdateBoxVersion;
        options.selectedBoxSerialNumber = m_active;
        options.displaySize = size;
        return new BoxSidebarSection(std::move(options));
    };
    clear(m_sidebarHost);
    clear(m_masterHost);
    clear(m_headerHost);
    m_section = makeSection(DisplaySize::large);
    m_sidebarHost->layout()->addWidget(m_section);
    m_masterHost->layout()->addWidget(makeSection(DisplaySize::small));
    // Empty when no box is active; the header then shows its text for no box.
    std::optional<Box> active = BoxSidebarSection::selectedBox(m_boxes, m_active);
    m_header = new BoxDetailsCollapsedHeader(active);
    m_headerHost->layout()->addWidget(m_header);
}

// Shows the lab devices of the active box, or an alert when there are no boxes. The content is
// keyed by serial number: going from A to A keeps the page with whatever state it holds, going
// from A to B builds a new one.
void DeviceManagerLoaded::rebuildDetail()
{
    const std::optional<BoxSerialNumber> serial = m_boxes.isEmpty() ? std::nullopt : m_active;
    // The second half is needed for the first call with an empty list: serial and m_detailSerial
    // are then both empty and so equal, yet nothing has been built. Only when a page or the alert
    // exists does equality mean that there is nothing to do.
    if (serial == m_detailSerial && (m_labDevices || m_noBoxes)) {
        return; // the same box keeps its page
    }
    m_detailSerial = serial;
    clear(m_tabHost);
    // clear() has just scheduled the old content for deletion, so both pointers are reset before
    // one of them is set again. labDevicesPage() thus returns null while the alert is shown.
    m_labDevices = nullptr;
    m_noBoxes = nullptr;
    if (serial) {
        m_labDevices = new LabDevicesPage(*serial, m_dependencies);
        m_tabHost->layout()->addWidget(m_labDevices);
        return;
    }
    MovraAlertOptions options;
    options.text = L10n::current().quarro_device_manager_no_boxes_available();
    options.style = AlertStyle::info;
    options.size = AlertSize::small;
    m_noBoxes = new QWidget;
    m_noBoxes->setObjectName(QStringLiteral("deviceManagerNoBoxes"));
    auto* layout = bareColumn(m_noBoxes);
    layout->addWidget(new MovraAlert(std::move(options)), 0, Qt::AlignTop | Qt::AlignLeft);
    layout->addStretch(1);
    m_tabHost->layout()->addWidget(m_noBoxes);
}

// --- view -------------------------------------------------------------------------------------

DeviceManagerView::DeviceManagerView(DeviceManagerCubit* cubit, TenantId tenantId, LabDevicesDependencies labDevices,
                                     QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_tenantId(std::move(tenantId))
    , m_labDevices(std::move(labDevices))
{
    setObjectName(QStringLiteral("deviceManagerView"));
    // The layout has to exist before the binding, because rebuild() adds its content to it.
    bareColumn(this);
    buildFrom<DeviceManagerState>(*cubit, this, [this](const DeviceManagerState& state) { rebuild(state); });
    // Reads never mark the shown list loading; only a software update does. Its failure would
    // otherwise go unseen after the box had said "Update in progress", so it is shown.
    listenTo<DeviceManagerState>(
        *cubit, this,
        [this](const DeviceManagerState&, const DeviceManagerState& current) {
            if (auto* presenter = findProvided<ErrorMessageBoxPresenter>(this)) {
                presenter->showMovraErrorMessageBox(this, current.failure);
            }
        },
        [](const DeviceManagerState& previous, const DeviceManagerState& current) {
            // Example: an update goes from loading with a list to not loading with failure F, and
            // F is shown. If the next update succeeds, its states still carry F, copied from the
            // state before, and sameFailure() keeps it from being shown again. A failed first read
            // has no previous list and is left to the error view.
            return previous.isLoading && !current.isLoading && previous.boxes && current.failure &&
                   !sameFailure(previous.failure, current.failure);
        });
    // The change stream is optional; without one, no read is triggered from outside.
    if (StateHolder<ChangeStreamState>* changeStream = m_labDevices.changeStream) {
        const QPointer<DeviceManagerCubit> holder(cubit);
        followChangeEvents(changeStream, this, ChangeEventFilter::ofType<BoxSerialNumber>(),
                           [holder](const ChangeEvent&) {
                               // An event can arrive when the cubit is closed or deleted, and no
                               // read may be started then.
                               if (holder && !holder->isClosed()) {
                                   holder->start(holder->init());
                               }
                           });
        // Changes made while the connection was down may have brought no event, so the whole list
        // is read again.
        followReconnections(changeStream, this, [holder] {
            if (holder && !holder->isClosed()) {
                holder->start(holder->init());
            }
        });
    }
}

// Chooses the content for a state, with m_content as the one widget shown. A list takes precedence
// over loading and failure, so once m_loaded exists a failed update or read no longer replaces it.
void DeviceManagerView::rebuild(const DeviceManagerState& state)
{
    if (state.boxes) {
        // The list stays on screen; a new list keeps the active box where it can.
        if (m_loaded) {
            m_loaded->setBoxes(*state.boxes);
            return;
        }
        // Here the old content is progress or the error view, since a loaded list has returned
        // above.
        if (m_content) {
            m_content->hide();
            m_content->deleteLater();
        }
        const QPointer<DeviceManagerCubit> holder(m_cubit);
        m_loaded = new DeviceManagerLoaded(
            *state.boxes, m_tenantId,
            [holder](const BoxSerialNumber& serialNumber) {
                if (holder && !holder->isClosed()) {
                    holder->updateBoxVersion(serialNumber);
                }
            },
            m_labDevices, this);
        m_content = m_loaded;
        layout()->addWidget(m_content);
        return;
    }
    QWidget* next = nullptr;
    // A failure counts only when loading has ended; any other state without a list shows progress.
    if (!state.isLoading && state.failure) {
        const QPointer<DeviceManagerCubit> holder(m_cubit);
        next = new DeviceManagerErrorView(state.failure, [holder] {
            if (holder && !holder->isClosed()) {
                holder->start(holder->init());
            }
        });
    } else {
        // Progress that is already on screen stays, instead of being replaced by an identical
        // widget.
        if (m_content && m_content->objectName() == QStringLiteral("deviceManagerLoading")) {
            return;
        }
        next = centredProgress();
    }
    // The retry handler of the error view may have led here, so the old view is hidden now and
    // deleted later.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = next;
    layout()->addWidget(m_content);
}

// --- page -------------------------------------------------------------------------------------

DeviceManagerPage::DeviceManagerPage(DeviceManagerActions actions, LabDevicesDependencies labDevices, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("deviceManagerPage"));
    // Each dependency is filled in separately: one passed by the caller wins, and only a null one
    // is taken from the providers above the parent.
    const LabDevicesDependencies provided = LabDevicesDependencies::fromProvided(parent);
    if (!labDevices.boxes) {
        labDevices.boxes = provided.boxes;
    }
    if (!labDevices.labDevices) {
        labDevices.labDevices = provided.labDevices;
    }
    if (!labDevices.changeStream) {
        labDevices.changeStream = provided.changeStream;
    }
    // Asked once; the cubit and the view keep this tenant for the life of the page.
    const TenantId tenantId = actions.tenantId ? actions.tenantId() : TenantId(QString());
    // Provided before the view is built, so that widgets below the page can find the routes
    // through DeviceManagementRoutes::of().
    if (actions.pushRoute) {
        ProviderScope::of(this)->provide(std::make_shared<DeviceManagementRoutes>(actions.pushRoute));
    }
    m_cubit = new DeviceManagerCubit(BoxUseCase(labDevices.boxes), tenantId, this);
    ProviderScope::of(this)->provide<DeviceManagerCubit>(m_cubit);
    m_view = new DeviceManagerView(m_cubit, tenantId, labDevices, this);
    // A grid container without outer padding around the view.
    bareColumn(this)->addWidget(new GridContainer(m_view, GridPadding{}, this));
    // The read calls the repository without a null check, so it starts only when there is one. It
    // comes after the view is bound, which therefore follows the read from its start.
    if (labDevices.boxes) {
        m_cubit->start(m_cubit->init());
    } else {
        logWarning(QStringLiteral("No box repository above the device manager"), QStringLiteral("DeviceManagerPage"));
    }
}

// Closes the cubit while the page is still whole. The cubit and the view's widgets are children
// and are destroyed only after this body, so callbacks that run in between see isClosed() and do
// nothing.
DeviceManagerPage::~DeviceManagerPage()
{
    m_cubit->close();
}

} // namespace movra
