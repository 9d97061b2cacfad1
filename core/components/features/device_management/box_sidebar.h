#pragma once

#include <QWidget>

#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/theme/movra_theme_data.h"
#include "core/repositories/box/domain/box_entities.h"

#include <QList>

#include <functional>
#include <optional>

namespace movra {

class MovraAvatarAccordion;
class MovraButton;
class MovraSidebarSubtitle;

// What a box's state allows on its status item, in display order.
enum class BoxStatusAction { update, addLabDevice, remoteAccess };

AvatarStyle boxAvatarStyle(BoxMode mode);
QList<BoxStatusAction> boxStatusActions(BoxMode mode);
// Only a usable box can be edited.
bool isBoxEditable(BoxMode mode);

using BoxSerialCallback = std::function<void(const BoxSerialNumber& serialNumber)>;

// One box in the sidebar: avatar in the colour of its state, name, status text, serial number,
// software version, the actions its state allows, and the edit control while it is usable.
class BoxStatusSidebarItemLoaded : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        bool isSelected = false;
        BoxSerialNumber serialNumber;
        QString name;
        BoxStatusEntity status;
        BoxSerialCallback onUpdateBoxVersion;
        TenantId tenantId;
        std::function<void()> onPressed;
        DisplaySize displaySize = DisplaySize::large;
    };

    explicit BoxStatusSidebarItemLoaded(Options options, QWidget* parent = nullptr);

    // Made from a box: serial number, name and tenant of its configuration, and its status.
    static BoxStatusSidebarItemLoaded* fromBox(const Box& box, bool isSelected, std::function<void()> onPressed,
                                               BoxSerialCallback onUpdateBoxVersion, DisplaySize displaySize,
                                               QWidget* parent = nullptr);

    const Options& options() const { return m_options; }
    MovraAvatarAccordion* accordion() const { return m_accordion; }

    // The actions (each also reachable through the accordion's buttons).
    void openRemoteAccess();
    void openAddLabDevice();
    void openEditBox();
    // Informs that the box is being updated and sends the request at once, without waiting
    // for the message box.
    void updateVersion();

private:
    Options m_options;
    MovraAvatarAccordion* m_accordion;
};

// The status items of the boxes: on a small display only the selected (else the first) box,
// otherwise every box, 8 apart.
class BoxSidebarList : public QWidget
{
    Q_OBJECT
public:
    BoxSidebarList(const QList<Box>& boxes, std::optional<BoxSerialNumber> selectedBoxSerialNumber,
                   BoxSerialCallback onUpdateBoxVersion, std::optional<BoxSerialNumber> selection,
                   BoxSerialCallback onSelect, DisplaySize displaySize, QWidget* parent = nullptr);

    QList<BoxStatusSidebarItemLoaded*> items() const { return m_items; }

private:
    QList<BoxStatusSidebarItemLoaded*> m_items;
};

// A bordered frame around the wide "Add Movra Tavrin box" button.
class AddTavrinBoxButton : public QWidget
{
    Q_OBJECT
public:
    explicit AddTavrinBoxButton(std::function<void()> onPressed, QWidget* parent = nullptr);
    MovraButton* button() const { return m_button; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MovraButton* m_button;
};

// The left column of the device-manager page: the subtitle with the add button (a drop-down of
// the boxes on a small display with two or more boxes) above the list of boxes, or the add
// button alone for a practice without boxes. Stateless: the page builds it anew whenever its
// boxes, its selection or the display size change.
class BoxSidebarSection : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QList<Box> boxes;
        TenantId tenantId;
        BoxSerialCallback onSelect;
        BoxSerialCallback onUpdateBoxVersion;
        std::optional<BoxSerialNumber> selectedBoxSerialNumber;
        DisplaySize displaySize = DisplaySize::large;
    };

    explicit BoxSidebarSection(Options options, QWidget* parent = nullptr);

    // The first box with the selected serial number, if any.
    static std::optional<Box> selectedBox(const QList<Box>& boxes, const std::optional<BoxSerialNumber>& selection);
    // The index preselected in the drop-down: that of the selected box, else 0.
    static int selectedIndex(const QList<Box>& boxes, const std::optional<BoxSerialNumber>& selection);

    MovraSidebarSubtitle* subtitle() const { return m_subtitle; }
    BoxSidebarList* list() const { return m_list; }
    AddTavrinBoxButton* addBoxButton() const { return m_addBox; }
    // Opens the create box dialog for the section's tenant.
    void addBox();

private:
    Options m_options;
    MovraSidebarSubtitle* m_subtitle = nullptr;
    BoxSidebarList* m_list = nullptr;
    AddTavrinBoxButton* m_addBox = nullptr;
};

} // namespace movra
