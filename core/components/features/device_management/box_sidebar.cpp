/*
 * Builds the sidebar part that lists a tenant's boxes and starts the work on them. The section
 * resolves the selection against its boxes, then fills its body with either the list or, with no
 * boxes, an add button; the list makes the items, and an item turns its box's mode into a colour,
 * buttons and an edit entry. Presses travel back up through the callbacks given in the options,
 * while dialogs are pushed through the DeviceManagementRoutes found from the widget. The widgets
 * are built once in their constructors, and nothing here updates them in place.
 */
#include "core/components/features/device_management/box_sidebar.h"

#include "core/components/display_texts/display_texts.h"
#include "core/components/features/box_dialogs/create_box_dialog.h"
#include "core/components/features/box_dialogs/edit_box_dialog.h"
#include "core/components/features/device_management/device_management_routes.h"
#include "core/components/features/device_management/lab_devices_page.h"
#include "core/components/features/device_management/remote_box_access.h"
#include "core/components/features/lab_device_dialog/add_laboratory_device_dialog.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/avatars/movra_avatar_accordion.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/layout/bare_column.h"
#include "core/design/sidebar/movra_sidebar.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kBoxIcon = 57397;
constexpr IconGlyph kSerialNumberIcon = 57398;
constexpr IconGlyph kVersionIcon = 57384;
constexpr IconGlyph kAddIcon = 57411;

} // namespace

// There is no default case, so a compiler that checks enum switches can point out a newly added
// mode. The return after the switch covers values outside the enum and treats them as an error.
AvatarStyle boxAvatarStyle(BoxMode mode)
{
    switch (mode) {
    case BoxMode::online: return AvatarStyle::success;
    case BoxMode::update:
    case BoxMode::warningOutdated: return AvatarStyle::warning;
    case BoxMode::maintenance: return AvatarStyle::info;
    case BoxMode::offline:
    case BoxMode::errorNotReachable: return AvatarStyle::error;
    }
    return AvatarStyle::error;
}

// The order matters: the item makes the first entry its primary button, the second the secondary
// and the third the tertiary. Remote access is in each list, so a box that can't be used still has
// one button.
QList<BoxStatusAction> boxStatusActions(BoxMode mode)
{
    // Tested before isBoxUsable(), since the general list has no update entry.
    if (mode == BoxMode::update) {
        return {BoxStatusAction::update, BoxStatusAction::addLabDevice, BoxStatusAction::remoteAccess};
    }
    if (isBoxUsable(mode)) {
        return {BoxStatusAction::addLabDevice, BoxStatusAction::remoteAccess};
    }
    return {BoxStatusAction::remoteAccess};
}

// Decides both whether the item gets an edit entry and whether openEditBox() goes ahead, so the
// two can't disagree.
bool isBoxEditable(BoxMode mode)
{
    return isBoxUsable(mode);
}

// --- one box --------------------------------------------------------------------------------

BoxStatusSidebarItemLoaded::BoxStatusSidebarItemLoaded(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("boxStatusSidebarItem_") + m_options.serialNumber.value());
    const L10nInternal& l10n = L10n::current();
    const QPointer<BoxStatusSidebarItemLoaded> self(this);
    // Wraps a member function into a callback that does nothing once the item is gone. The
    // accordion's buttons may fire after the sidebar was rebuilt, so they must not hold a bare
    // this.
    const auto call = [self](void (BoxStatusSidebarItemLoaded::*action)()) {
        return ActionCallback([self, action] {
            if (self) {
                (self->*action)();
            }
        });
    };

    MovraAvatarAccordionOptions accordion;
    const AvatarStyle style = boxAvatarStyle(m_options.status.mode);
    // The accordion gets functions that make the avatar and info bars, not finished widgets. They
    // capture plain values, so they don't depend on this item when they run.
    accordion.avatar = [style] {
        MovraCircularAvatarOptions avatar;
        avatar.style = style;
        return MovraCircularAvatar::icon(kBoxIcon, avatar);
    };
    accordion.title = m_options.name;
    accordion.subtitle = displayStatus(m_options.status.mode);
    accordion.dialogTitle = l10n.tenant_partner_details_view_box_status_sidebar_item_mobile_expanded_dialog_title();
    const QString serial = m_options.serialNumber.value();
    const QString version = m_options.status.version;
    // Looks the texts up when called instead of capturing the l10n reference from the constructor.
    accordion.infoBars = [serial, version] {
        const L10nInternal& texts = L10n::current();
        return QList<QWidget*>{
            MovraInfoBar::sidebar(kSerialNumberIcon, serial,
                                  texts.tenant_partner_details_view_box_status_sidebar_item_info_item_serial_number()),
            MovraInfoBar::sidebar(
                kVersionIcon, version,
                texts.tenant_partner_details_view_box_status_sidebar_item_subtilte_info_item_software_version())};
    };
    QList<MovraButtonAction> actions;
    // Turns the kinds into labelled callbacks and keeps their order, which sets the rank of the
    // buttons below.
    for (BoxStatusAction action : boxStatusActions(m_options.status.mode)) {
        switch (action) {
        case BoxStatusAction::update:
            actions.append(MovraButtonAction(l10n.box_status_update_box_button_label(),
                                             call(&BoxStatusSidebarItemLoaded::updateVersion)));
            break;
        case BoxStatusAction::addLabDevice:
            actions.append(MovraButtonAction(l10n.box_status_add_laboratory_device_button_label(),
                                             call(&BoxStatusSidebarItemLoaded::openAddLabDevice)));
            break;
        case BoxStatusAction::remoteAccess:
            actions.append(MovraButtonAction(l10n.box_status_remote_access_button_label(),
                                             call(&BoxStatusSidebarItemLoaded::openRemoteAccess)));
            break;
        }
    }
    // The list has one to three entries. In update mode the update is primary, adding a device
    // secondary and remote access tertiary; an unusable box has remote access as its primary
    // action and leaves the other two unset.
    if (actions.size() > 0) {
        accordion.primaryAction = actions[0];
    }
    if (actions.size() > 1) {
        accordion.secondaryAction = actions[1];
    }
    if (actions.size() > 2) {
        accordion.tertiaryAction = actions[2];
    }
    // Left unset for a box that may not be edited.
    if (isBoxEditable(m_options.status.mode)) {
        accordion.onEdit = call(&BoxStatusSidebarItemLoaded::openEditBox).function();
    }
    // Passed on as given, without the guard used above: it belongs to the caller and doesn't touch
    // this item.
    accordion.onTap = m_options.onPressed;
    accordion.isActive = m_options.isSelected;
    // Two lines on every display: a long name ends in an ellipsis, whole in the tooltip.
    accordion.maxLines = 2;
    m_accordion = new MovraAvatarAccordion(std::move(accordion), this);
    bareColumn(this)->addWidget(m_accordion);
}

// Copies what the item needs out of the box, so the item doesn't depend on the caller's box
// staying alive. The tenant comes from the box's own config.
BoxStatusSidebarItemLoaded* BoxStatusSidebarItemLoaded::fromBox(const Box& box, bool isSelected,
                                                                std::function<void()> onPressed,
                                                                BoxSerialCallback onUpdateBoxVersion,
                                                                DisplaySize displaySize, QWidget* parent)
{
    Options options;
    options.isSelected = isSelected;
    options.serialNumber = box.config.serialNumber;
    options.name = box.config.name;
    options.status = box.status;
    options.onUpdateBoxVersion = std::move(onUpdateBoxVersion);
    options.tenantId = box.config.tenantId;
    options.onPressed = std::move(onPressed);
    options.displaySize = displaySize;
    return new BoxStatusSidebarItemLoaded(std::move(options), parent);
}

// Needs no DeviceManagementRoutes, unlike adding a device or editing, so it also works where none
// is found.
void BoxStatusSidebarItemLoaded::openRemoteAccess()
{
    RemoteBoxAccessDialog::show(this, m_options.serialNumber);
}

void BoxStatusSidebarItemLoaded::openAddLabDevice()
{
    // Without routes for this widget the press does nothing.
    if (DeviceManagementRoutes* routes = DeviceManagementRoutes::of(this)) {
        // Not awaited: the dialog's changes reach the page through the change stream.
        AddLaboratoryDeviceDialog::push(routes->pusher(), {m_options.serialNumber, m_options.status.version,
                                                           m_options.status.mode == BoxMode::update, std::nullopt});
    }
}

// Checks the mode again, so a direct call obeys the same rule as the edit entry.
void BoxStatusSidebarItemLoaded::openEditBox()
{
    if (!isBoxEditable(m_options.status.mode)) {
        return;
    }
    if (DeviceManagementRoutes* routes = DeviceManagementRoutes::of(this)) {
        EditBoxDialog::push(routes->pusher(), {m_options.tenantId, m_options.serialNumber});
    }
}

// Shows the notice first, then hands the serial number to the owner, which does the actual update.
// Without a callback only the notice appears. The button for this is offered in update mode only.
void BoxStatusSidebarItemLoaded::updateVersion()
{
    const L10nInternal& l10n = L10n::current();
    showMessageBox(this, popAction(l10n.recovery_mode_script_page_close_button()),
                   l10n.box_status_update_dialog_description(), l10n.box_status_update_dialog_title());
    // The box only informs: the request goes out at once.
    if (m_options.onUpdateBoxVersion) {
        m_options.onUpdateBoxVersion(m_options.serialNumber);
    }
}

// --- the list -------------------------------------------------------------------------------

BoxSidebarList::BoxSidebarList(const QList<Box>& boxes, std::optional<BoxSerialNumber> selectedBoxSerialNumber,
                               BoxSerialCallback onUpdateBoxVersion, std::optional<BoxSerialNumber> selection,
                               BoxSerialCallback onSelect, DisplaySize displaySize, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("boxSidebarList"));
    // Binds a box's serial number to the shared select callback. Both are captured by value,
    // because the handler runs long after the constructor's parameters are gone.
    const auto pressOf = [onSelect](const BoxSerialNumber& serial) {
        return std::function<void()>([onSelect, serial] {
            if (onSelect) {
                onSelect(serial);
            }
        });
    };
    // Selected only when the list's selected box is the one handed to the section.
    const auto isSelected = [&](const Box& box) {
        return selectedBoxSerialNumber && selection && box.config.serialNumber == *selectedBoxSerialNumber &&
               *selectedBoxSerialNumber == *selection;
    };
    QVBoxLayout* column = bareColumn(this, 8);
    // Has to come before the small display's branch, which takes the first box. The column stays
    // empty.
    if (boxes.isEmpty()) {
        return;
    }
    if (displaySize == DisplaySize::small) {
        // Falls back to the first box: of A, B and C with B selected it shows B, and with nothing
        // selected it shows A, which isn't marked as selected. The pointer into the caller's list
        // is used only within this constructor.
        const Box* shown = &boxes.first();
        for (const Box& box : boxes) {
            if (selectedBoxSerialNumber && box.config.serialNumber == *selectedBoxSerialNumber) {
                shown = &box;
                break;
            }
        }
        auto* item = BoxStatusSidebarItemLoaded::fromBox(
            *shown, isSelected(*shown), pressOf(shown->config.serialNumber), onUpdateBoxVersion, displaySize, this);
        m_items.append(item);
        column->addWidget(item);
        return;
    }
    for (const Box& box : boxes) {
        // The update callback is passed as a copy, not moved, since the next round needs it again.
        auto* item = BoxStatusSidebarItemLoaded::fromBox(box, isSelected(box), pressOf(box.config.serialNumber),
                                                         onUpdateBoxVersion, displaySize, this);
        m_items.append(item);
        column->addWidget(item);
    }
}

AddTavrinBoxButton::AddTavrinBoxButton(std::function<void()> onPressed, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("addTavrinBoxButton"));
    auto* layout = bareColumn(this);
    // Leaves room between the button and the border that paintEvent() draws along the widget's
    // edge.
    layout->setContentsMargins(8, 8, 8, 8);
    m_button = MovraButton::primary(MovraButtonOptions()
                                        .withLabel(L10n::current().tooltip_add_box())
                                        .withOnPressed(std::move(onPressed))
                                        .withExpanded(true));
    layout->addWidget(m_button);
}

void AddTavrinBoxButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The colour is read from the theme at each paint, so a repaint picks up a changed theme.
    painter.setPen(QPen(QColor::fromRgba(movraOf(this).color.border), 1));
    painter.setBrush(Qt::NoBrush);
    // A pen one wide is centred on its path, so the path is moved in by half. At a width of 100 it
    // runs from 0.5 to 99.5 and the line covers 0 to 1 and 99 to 100, inside the widget and sharp.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

// --- the section ----------------------------------------------------------------------------

std::optional<Box> BoxSidebarSection::selectedBox(const QList<Box>& boxes,
                                                  const std::optional<BoxSerialNumber>& selection)
{
    if (!selection) {
        return std::nullopt;
    }
    for (const Box& box : boxes) {
        if (box.config.serialNumber == *selection) {
            return box;
        }
    }
    return std::nullopt;
}

// The position for the subtitle's entries: of A, B and C, a selection of C gives 2. No selection,
// an unknown one and an empty list all give 0, so 0 alone doesn't prove that the first box is
// selected. This matches the small list, which falls back to its first box too.
int BoxSidebarSection::selectedIndex(const QList<Box>& boxes, const std::optional<BoxSerialNumber>& selection)
{
    const std::optional<Box> selected = selectedBox(boxes, selection);
    if (!selected) {
        return 0;
    }
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        if (boxes[i].config.serialNumber == selected->config.serialNumber) {
            return int(i);
        }
    }
    return 0;
}

BoxSidebarSection::BoxSidebarSection(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("boxSidebarSection"));
    const L10nInternal& l10n = L10n::current();
    const QPointer<BoxSidebarSection> self(this);
    // Shared by the small button in the subtitle and the large one in the body, and guarded
    // because either may fire after the section is gone.
    const auto addBoxCallback = [self] {
        if (self) {
            self->addBox();
        }
    };
    // Drops a selection that isn't among the boxes, so the list below receives none for it and
    // marks no item.
    const std::optional<Box> selected = selectedBox(m_options.boxes, m_options.selectedBoxSerialNumber);
    const std::optional<BoxSerialNumber> selectedSerial =
        selected ? std::optional<BoxSerialNumber>(selected->config.serialNumber) : std::nullopt;

    QList<MovraButtonActionBuilder> entries;
    // On a small display the list shows a single box, so the subtitle carries an entry for each
    // box to switch between them. With one box there is nothing to switch, and larger displays
    // list the boxes anyway.
    if (m_options.boxes.size() >= 2 && m_options.displaySize == DisplaySize::small) {
        for (const Box& box : m_options.boxes) {
            // Local copies for the lambdas below, which run after the constructor and so must not
            // reach the options through this. The box is captured by value as well.
            const BoxSerialCallback onUpdate = m_options.onUpdateBoxVersion;
            const BoxSerialCallback onSelect = m_options.onSelect;
            const DisplaySize size = m_options.displaySize;
            const BoxSerialNumber serial = box.config.serialNumber;
            entries.append(MovraButtonActionBuilder(
                [box, onUpdate, size](QWidget* parent, bool isSelected, std::function<void()> onPressed) -> QWidget* {
                    // Whether the entry is marked and what a press does come from the caller of
                    // the builder, not from the list's own selection rule.
                    return BoxStatusSidebarItemLoaded::fromBox(box, isSelected, std::move(onPressed), onUpdate, size,
                                                               parent);
                },
                ActionCallback([onSelect, serial] {
                    if (onSelect) {
                        onSelect(serial);
                    }
                })));
        }
    }
    auto* addButton = MovraButton::link(
        MovraButtonOptions().withIcon(kAddIcon).withTooltip(l10n.tooltip_add_box()).withOnPressed(addBoxCallback));
    addButton->setObjectName(QStringLiteral("addBoxSubtitleButton"));
    // The index counts within the full box list. It lines up with the entries because they are
    // made from the same list in the same order.
    m_subtitle = new MovraSidebarSubtitle(
        l10n.tenant_partner_details_view_box_status_sidebar_item_mobile_expanded_dialog_title(), addButton, entries,
        selectedIndex(m_options.boxes, m_options.selectedBoxSerialNumber));

    QWidget* body = nullptr;
    // Only one of the two bodies is made. They get no parent here, as the section widget below
    // takes the body in.
    if (!m_options.boxes.isEmpty()) {
        m_list = new BoxSidebarList(m_options.boxes, selectedSerial, m_options.onUpdateBoxVersion,
                                    m_options.selectedBoxSerialNumber, m_options.onSelect, m_options.displaySize);
        body = m_list;
    } else {
        m_addBox = new AddTavrinBoxButton(addBoxCallback);
        body = m_addBox;
    }
    auto* section = new MovraSidebarSection(m_subtitle, {body});
    bareColumn(this)->addWidget(section);
}

// The new box goes to the section's tenant. Without routes for this widget the press does nothing.
void BoxSidebarSection::addBox()
{
    if (DeviceManagementRoutes* routes = DeviceManagementRoutes::of(this)) {
        CreateBoxDialog::push(routes->pusher(), {m_options.tenantId});
    }
}

} // namespace movra
