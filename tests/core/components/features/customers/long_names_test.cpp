// A name of thousands of characters (accepted by the forms) in the customer list and the
// customer's sidebar: every row and card keeps the height of its lines, ends the name in an
// ellipsis and shows it whole in the tooltip of the text under the mouse.
#include "core/components/features/customers/customer_details_page.h"
#include "core/components/features/customers/customer_list_item.h"
#include "kivo_localization/l10n.h"
#include "tests/core/components/features/customers/customer_test_data.h"

#include <QTest>

#include "tests/support/qt_wait.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace testing_customers;

const QString kHugeName(5000, QLatin1Char('W'));

// The texts under `root` that show the huge name.
QList<QWidget*> hugeTexts(QWidget* root)
{
    QList<QWidget*> found;
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if ((child->inherits("movra::MovraText") || child->inherits("movra::MovraTextWithTrailing")) &&
            child->accessibleName().contains(kHugeName) && child->isVisibleTo(root)) {
            found << child;
        }
    }
    return found;
}

// The tooltip the mouse finds over the middle of `text`: the first one up from the widget there.
QString toolTipUnderMouse(QWidget* window, QWidget* text)
{
    const QPoint point = text->mapTo(window, text->rect().center());
    for (QWidget* at = window->childAt(point); at != nullptr; at = at->parentWidget()) {
        if (!at->toolTip().isEmpty()) {
            return at->toolTip();
        }
    }
    return {};
}

class LongNamesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L10n::load(u"en");
        owners->reads.add(QStringLiteral("o-1"),
                          Result<PatientOwnerPtr>::success(
                              owner(QStringLiteral("o-1"), {animalId(QStringLiteral("a-1"))}, kHugeName)));
        patients->reads.add(QStringLiteral("a-1"),
                            Result<PatientPtr>::success(animal(QStringLiteral("a-1"), kHugeName)));
    }

    CustomersDependencies dependencies() { return {owners, patients, search, &changes}; }

    // Each text of the name is cut and whole in the tooltip where the mouse is.
    void expectElided(QWidget* window, QWidget* root, int texts)
    {
        const QList<QWidget*> shown = hugeTexts(root);
        EXPECT_EQ(shown.size(), texts);
        for (QWidget* text : shown) {
            EXPECT_LE(text->height(), 48) << text->metaObject()->className();
            EXPECT_TRUE(toolTipUnderMouse(window, text).contains(kHugeName)) << text->metaObject()->className();
        }
    }

    std::shared_ptr<ScriptedOwners> owners = std::make_shared<ScriptedOwners>();
    std::shared_ptr<ScriptedPatients> patients = std::make_shared<ScriptedPatients>();
    std::shared_ptr<ScriptedSearch> search = std::make_shared<ScriptedSearch>();
    TestChangeStream changes;
};

TEST_F(LongNamesTest, CustomerRowKeepsItsHeight)
{
    for (int width : {800, 1400}) {
        QWidget window;
        auto* item = new CustomerListItem(
            PatientOwnerId(QStringLiteral("o-1")), dependencies(), CustomersNavigation{}, [](const PatientOwnerId&) {},
            &window);
        window.resize(width, 700);
        item->setGeometry(0, 0, width, item->heightForWidth(width));
        window.show();
        QTRY_VERIFY(item->findChild<QWidget*>(QStringLiteral("animalItemLoaded")));
        QTRY_VERIFY(hugeTexts(item).size() == 2);
        const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
        EXPECT_LT(height, 300) << width;
        EXPECT_LE(item->minimumSizeHint().width(), width) << width;
        item->setGeometry(0, 0, width, height);
        QCoreApplication::processEvents();
        expectElided(&window, item, 2);
    }
}

TEST_F(LongNamesTest, SidebarCardsKeepTheirHeight)
{
    CustomerDetailsPage page(PatientOwnerId(QStringLiteral("o-1")), std::nullopt, dependencies(),
                             CustomersNavigation{});
    page.resize(1400, 900);
    page.show();
    // The cards shown now (a rebuild replaces them): the customer's, open, and the animal's.
    const auto shownCard = [&](const QString& prefix) -> QWidget* {
        for (QWidget* card : page.findChildren<QWidget*>()) {
            if (card->objectName().startsWith(prefix) && card->isVisible() && !hugeTexts(card).isEmpty() &&
                hugeTexts(card).constFirst()->height() > 0) {
                return card;
            }
        }
        return nullptr;
    };
    QTRY_VERIFY(shownCard(QStringLiteral("patientOwnerSidebarItem")) &&
                shownCard(QStringLiteral("patientSidebarItem-")));
    QCoreApplication::processEvents();
    QWidget* ownerCard = shownCard(QStringLiteral("patientOwnerSidebarItem"));
    QWidget* animalCard = shownCard(QStringLiteral("patientSidebarItem-"));
    // The open card of the customer holds its name, the contact rows and the action.
    EXPECT_LT(ownerCard->height(), 300);
    expectElided(&page, ownerCard, 1);
    EXPECT_LT(animalCard->height(), 150);
    expectElided(&page, animalCard, 1);
}

} // namespace
} // namespace movra
