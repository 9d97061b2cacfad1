/*
 * Checks how the mode of a box decides what the sidebar shows and allows, and what its controls
 * set off. The first test compares the mapping functions with a table; the others build a section
 * under a visible root widget. A route provider on that root records each requested dialog by name
 * and query and opens nothing, while the select and update callbacks append serial numbers to
 * lists. The tests compare these records straight after the action, without running the event
 * loop.
 */
#include "core/bloc/provider_scope.h"
#include "core/components/features/device_management/box_sidebar.h"
#include "core/components/features/device_management/device_management_routes.h"
#include "core/design/avatars/movra_avatar_accordion.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/dropdown/movra_dropdown_button.h"
#include "core/design/sidebar/movra_sidebar.h"
#include "kivo_localization/l10n.h"
#include "tests/core/components/features/device_management/box_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace movra {
namespace {

using testing::makeBox;

// The three editable modes are also the ones that offer addLabDevice; the other three leave remote
// access alone. Only BoxMode::update adds the update action, and it comes first: the lists are
// compared in order, so a changed order fails as well.
TEST(BoxStatusPresentation, EveryModeDecidesStyleActionsAndEditing)
{
    using A = BoxStatusAction;
    struct Case
    {
        BoxMode mode;
        AvatarStyle style;
        QList<BoxStatusAction> actions;
        bool editable;
    };
    const Case cases[] = {
        {BoxMode::online, AvatarStyle::success, {A::addLabDevice, A::remoteAccess}, true},
        {BoxMode::update, AvatarStyle::warning, {A::update, A::addLabDevice, A::remoteAccess}, true},
        {BoxMode::warningOutdated, AvatarStyle::warning, {A::addLabDevice, A::remoteAccess}, true},
        {BoxMode::maintenance, AvatarStyle::info, {A::remoteAccess}, false},
        {BoxMode::offline, AvatarStyle::error, {A::remoteAccess}, false},
        {BoxMode::errorNotReachable, AvatarStyle::error, {A::remoteAccess}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.mode).toStdString());
        EXPECT_EQ(boxAvatarStyle(c.mode), c.style);
        EXPECT_EQ(boxStatusActions(c.mode), c.actions);
        EXPECT_EQ(isBoxEditable(c.mode), c.editable);
    }
    EXPECT_EQ(toString(BoxMode::errorNotReachable), "BoxMode.errorNotReachable");
}

// One dialog request as it reached the route provider.
struct Pushed
{
    QString name;
    RouteQuery query;
};

class BoxSidebarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L10n::load(u"en");
        // The provider sits on the root because the sections are its children. The coroutine has
        // no suspension point, so the name and query, passed by reference, are copied into the
        // record before the caller goes on.
        ProviderScope::of(&root)->provide(std::make_shared<DeviceManagementRoutes>(
            [this](const QString& name, const RouteQuery& query) -> QCoro::Task<QVariant> {
                pushed.push_back({name, query});
                co_return QVariant();
            }));
        root.resize(1400, 900);
        root.show();
    }

    // Builds a section for one tenant with its callbacks wired to the fixture's lists. The root
    // owns it, so it lives until the end of the test unless the test deletes it earlier.
    BoxSidebarSection* section(QList<Box> boxes, std::optional<QString> selected, DisplaySize size)
    {
        BoxSidebarSection::Options options;
        options.boxes = std::move(boxes);
        options.tenantId = TenantId(QStringLiteral("tenant-1"));
        options.onSelect = [this](const BoxSerialNumber& serial) { selections.append(serial.value()); };
        options.onUpdateBoxVersion = [this](const BoxSerialNumber& serial) { updates.append(serial.value()); };
        // Without a selection the option stays unset, which is a different case from a serial
        // number that matches no box.
        if (selected) {
            options.selectedBoxSerialNumber = BoxSerialNumber(*selected);
        }
        options.displaySize = size;
        auto* made = new BoxSidebarSection(std::move(options), &root);
        // A child added to a parent that is already visible stays hidden until it is shown itself.
        made->show();
        return made;
    }

    QWidget root;
    std::vector<Pushed> pushed;
    QStringList selections;
    QStringList updates;
};

// Serial numbers of the items marked as selected, in list order; empty when the section has no
// list or no item is marked.
QStringList selectedItems(BoxSidebarSection* section)
{
    QStringList selected;
    if (section->list()) {
        for (BoxStatusSidebarItemLoaded* item : section->list()->items()) {
            if (item->options().isSelected) {
                selected.append(item->options().serialNumber.value());
            }
        }
    }
    return selected;
}

// With no boxes the section has no list at all, not an empty one, and the request for the new box
// carries only the tenant.
TEST_F(BoxSidebarTest, APracticeWithoutBoxesGetsTheAddButton)
{
    BoxSidebarSection* made = section({}, std::nullopt, DisplaySize::large);
    EXPECT_FALSE(made->list());
    ASSERT_TRUE(made->addBoxButton());
    EXPECT_EQ(made->addBoxButton()->button()->options().label, "Add Movra Tavrin box");
    EXPECT_FALSE(made->subtitle()->dropdown()) << "title and add button only";
    made->addBoxButton()->button()->click();
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].name, "createBox");
    EXPECT_EQ(pushed[0].query, (RouteQuery{{"tenantId", "tenant-1"}}));
}

TEST_F(BoxSidebarTest, SelectionAndDisplaySizes)
{
    const QList<Box> two{makeBox("A", BoxMode::online, "Labor"), makeBox("B", BoxMode::update, "Empfang")};
    struct Case
    {
        const char* name;
        QList<Box> boxes;
        std::optional<QString> selected;
        DisplaySize size;
        bool dropdown;
        QStringList shown;
        QStringList selectedShown;
    };
    // A large display lists both boxes whatever is selected. A small one with two boxes shows one
    // item and a drop-down: with B selected that is B, with no selection it is A, shown but not
    // marked.
    const Case cases[] = {
        {"large, selection B", two, QStringLiteral("B"), DisplaySize::large, false, {"A", "B"}, {"B"}},
        {"large, selection matches none", two, QStringLiteral("X"), DisplaySize::large, false, {"A", "B"}, {}},
        {"small, one box: no drop-down", {two[0]}, QStringLiteral("A"), DisplaySize::small, false, {"A"}, {"A"}},
        {"small, two boxes: drop-down, only the selected",
         two,
         QStringLiteral("B"),
         DisplaySize::small,
         true,
         {"B"},
         {"B"}},
        {"small, no selection: the first, not selected", two, std::nullopt, DisplaySize::small, true, {"A"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxSidebarSection* made = section(c.boxes, c.selected, c.size);
        ASSERT_TRUE(made->list());
        QStringList shown;
        for (BoxStatusSidebarItemLoaded* item : made->list()->items()) {
            shown.append(item->options().serialNumber.value());
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(selectedItems(made), c.selectedShown);
        EXPECT_EQ(made->subtitle()->dropdown() != nullptr, c.dropdown);
        // Removes the section now, so the next row starts with none left under the root.
        delete made;
    }
    EXPECT_EQ(BoxSidebarSection::selectedIndex(two, BoxSerialNumber(QStringLiteral("B"))), 1);
    // An unmatched serial number gives 0, the same as a match on the first box, so the index alone
    // does not tell whether a box is selected.
    EXPECT_EQ(BoxSidebarSection::selectedIndex(two, BoxSerialNumber(QStringLiteral("X"))), 0);
}

TEST_F(BoxSidebarTest, ItemsOfferWhatTheirStateAllows)
{
    const QList<Box> boxes{makeBox("A", BoxMode::offline, "Stall", "3.9.7"),
                           makeBox("B", BoxMode::update, "Empfang", "4.1.0")};
    BoxSidebarSection* made = section(boxes, QStringLiteral("B"), DisplaySize::large);
    ASSERT_EQ(made->list()->items().size(), 2);
    BoxStatusSidebarItemLoaded* offline = made->list()->items()[0];
    BoxStatusSidebarItemLoaded* update = made->list()->items()[1];
    // Only the item of the selected box is open: the section was built with B selected, so A stays
    // closed.
    EXPECT_EQ(offline->accordion()->isActive(), false);
    EXPECT_EQ(update->accordion()->isActive(), true);

    // The open item shows its actions as buttons, in order, and an edit control.
    QStringList labels;
    for (MovraButton* button : update->findChildren<MovraButton*>()) {
        // Buttons without a label are skipped, as the label is read next. isVisibleTo looks only
        // at the widgets up to the item, so a button hidden inside it is left out.
        if (button->options().label && button->isVisibleTo(update)) {
            labels.append(*button->options().label);
        }
    }
    EXPECT_TRUE(labels.contains("Update")) << labels.join(", ").toStdString();

    // Selecting the other box goes to the page.
    offline->options().onPressed();
    EXPECT_EQ(selections, QStringList{"A"});

    // An unusable box cannot be edited; a usable one opens the edit dialog with its tenant.
    offline->openEditBox();
    // Still empty, so neither selecting A nor trying to edit it asked for a dialog.
    EXPECT_TRUE(pushed.empty());
    update->openEditBox();
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].name, "editBox");
    EXPECT_EQ(pushed[0].query, (RouteQuery{{"tenantId", "tenant-1"}, {"boxSerialNumber", "B"}}));

    update->openAddLabDevice();
    ASSERT_EQ(pushed.size(), 2u);
    // The query takes the serial number and the version 4.1.0 from the box of this item; its
    // values are all text, the flag included.
    EXPECT_EQ(pushed[1].name, "AddLaboratoryDeviceDialog");
    EXPECT_EQ(
        pushed[1].query,
        (RouteQuery{
            {"boxSerialNumber", "B"}, {"boxVersion", "4.1.0"}, {"isUpdatePossible", "true"}, {"labDeviceId", ""}}));
}

// One call has two effects: the update callback gets the serial number, and a message box opens on
// the navigator found from the section.
TEST_F(BoxSidebarTest, UpdateInformsAndSendsAtOnce)
{
    BoxSidebarSection* made =
        section({makeBox("B", BoxMode::update, "Empfang")}, QStringLiteral("B"), DisplaySize::large);
    made->list()->items()[0]->updateVersion();
    EXPECT_EQ(updates, QStringList{"B"}) << "sent without waiting for the message box";
    DialogNavigator* navigator = DialogNavigator::of(made);
    // Stops here if no dialog is open, because the next line reads through both pointers.
    ASSERT_TRUE(navigator && navigator->top());
    auto* box = qobject_cast<MovraMessageBox*>(navigator->top()->dialog());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title(), "Update in progress");
    EXPECT_EQ(box->text(),
              "You cannot send lab orders or receive results while your Movra Tavrin box is being updated.");
    // Closes the message box so that no dialog is open when the fixture's widgets are destroyed.
    navigator->top()->pop();
}

} // namespace
} // namespace movra
