/*
 * Checks how a test guide entry becomes titled rows, and how the page, view and cubit around it
 * deal with loading, failure and retry. A fake repository hands out scripted read results, the
 * cubit turns them into state, and the view shows either the failure tile or the content. The
 * reads are asynchronous, so tests on the page wait for named child widgets instead of looking
 * once. The language is global state: it has to be loaded before any text is built or compared.
 */
#include "core/components/features/lab_order_info/test_guide_entry_cubit.h"
#include "core/components/features/lab_order_info/lab_order_info_dialog.h"
#include "core/components/features/lab_order_info/test_guide_content.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/text/movra_text.h"
#include "core/repositories/test_guide/domain/test_guide_repository.h"
#include "kivo_localization/l10n.h"
#include "testing/fakes/fake_test_guide_repository.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QCoreApplication>
#include <QTest>

#include "tests/support/qt_wait.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

using testing::FakeTestGuideRepository;

// Every text field gets its own letter, from a to o in the order of the rows, so a row in the
// wrong place shows up by its value. The 15 texts and the two prices make the 17 rows that the
// tests count.
TestGuide fullEntry()
{
    TestGuide e;
    e.name = QStringLiteral("Thyroxine");
    e.regionalCode = QStringLiteral("T4");
    e.price = Price{Currency::euro(), 12.5, 0.0};
    e.sampleCollectionMethod = QStringLiteral("a");
    e.clinicalSignificance = QStringLiteral("b");
    e.interferences = QStringLiteral("c");
    e.transportTemperature = QStringLiteral("d");
    e.specimenStability = QStringLiteral("e");
    e.methodology = QStringLiteral("f");
    e.methodologyAbbreviation = QStringLiteral("g");
    e.clientFacingDescription = QStringLiteral("h");
    e.components = QStringLiteral("i");
    e.storage = QStringLiteral("j");
    e.acceptableSpecimenRequirement = QStringLiteral("k");
    e.rejectCriteria = QStringLiteral("l");
    e.species = QStringLiteral("m");
    e.specimenTubeType = QStringLiteral("n");
    e.additionalInformation = QStringLiteral("o");
    return e;
}

class LabOrderInfoTest : public ::testing::Test
{
protected:
    // Runs before each test, so the last language loaded by the close button test cannot leak into
    // the English titles expected elsewhere.
    void SetUp() override { L10n::load(u"en"); }
};

TEST_F(LabOrderInfoTest, ContentLabelsInOrderWithPricesOnlyInTheDialog)
{
    const QList<TestGuideContentEntryData> dialog = testGuideContentEntries(fullEntry(), true);
    QStringList titles;
    for (const auto& e : dialog) {
        titles << e.title;
    }
    EXPECT_EQ(titles,
              (QStringList{"Price (practice)", "Price (client)", "Sample collection", "Clinical significance",
                           "Interferences", "Transport temperature", "Sample stability", "Test method",
                           "Test method abbreviation", "Test", "Test content", "Storage", "Accepted sample material",
                           "Rejection criteria", "Species", "Sample container", "Additional Information"}));
    // Index 2 is the first text row because the two price rows take 0 and 1.
    EXPECT_EQ(dialog[2].value, QStringLiteral("a"));
    EXPECT_EQ(dialog.last().value, QStringLiteral("o"));
    // A price of 0 is still shown.
    EXPECT_FALSE(dialog[1].value.isEmpty());
    EXPECT_TRUE(dialog[0].value.contains(QStringLiteral("€")));

    const QList<TestGuideContentEntryData> page = testGuideContentEntries(fullEntry(), false);
    // Without the prices 17 rows become 15, and the first row is the one that had index 2 in the
    // dialog.
    EXPECT_EQ(page.size(), 15);
    EXPECT_EQ(page.first().title, QStringLiteral("Sample collection"));

    // Empty texts count as absent: only the prices remain in the dialog, nothing on the page.
    TestGuide bare;
    // A price of 0 counts as present while an empty text does not, which leaves 2 rows with prices
    // and 0 without.
    bare.price = Price{Currency::euro(), 0.0, 0.0};
    EXPECT_EQ(testGuideContentEntries(bare, true).size(), 2);
    EXPECT_TRUE(testGuideContentEntries(bare, false).isEmpty());
    TestGuideContent pageContent(bare, false);
    EXPECT_EQ(pageContent.entryCount(), 0);
}

TEST_F(LabOrderInfoTest, FailureTileRetriesAndThenShowsTheEntry)
{
    auto repository = std::make_shared<FakeTestGuideRepository>();
    // The first read fails and the second succeeds, so the entry can only appear if a second read
    // really takes place.
    repository->onReadTestGuide.inTurn(
        {Result<TestGuide>::failure(makeFailure<UnknownFailure>(500, QStringLiteral("down"))),
         Result<TestGuide>::success(fullEntry())});
    LabOrderInfoPage page(TestGuideId(QStringLiteral("tg1")), repository);
    page.resize(900, 700);
    page.show();
    QTRY_VERIFY(page.findChild<QWidget*>(QStringLiteral("labOrderInfoFailure")) != nullptr);
    EXPECT_TRUE(page.cubit()->state().failure);
    auto* tile = page.findChild<QWidget*>(QStringLiteral("labOrderInfoFailure"));
    // A failure without a title of its own reads as the generic title, never as its key.
    QStringList shown;
    for (const MovraText* text : tile->findChildren<MovraText*>()) {
        shown << text->text();
    }
    for (const MovraButton* button : tile->findChildren<MovraButton*>()) {
        shown << button->options().label.value_or(QString());
    }
    // Texts are collected before buttons, so the expected order is title, description, button
    // label. The button repeats the title's wording, which is why common_error appears twice.
    EXPECT_EQ(shown, (QStringList{L10n::current().common_error(), L10n::message(u"error_common_error_description"),
                                  L10n::current().common_error()}));
    // The click lands in the middle of the tile, not on its button: the whole tile acts as the
    // retry control.
    QTest::mouseClick(tile, Qt::LeftButton);
    QTRY_VERIFY(page.findChild<QWidget*>(QStringLiteral("testGuideContent")) != nullptr);
    // One failed read plus one retry makes 2. A higher count would mean that the page reads again
    // without being asked.
    EXPECT_EQ(repository->onReadTestGuide.count(), 2);
    EXPECT_FALSE(page.cubit()->state().failure);
    EXPECT_EQ(page.findChild<TestGuideContent*>()->entryCount(), 17);
}

TEST_F(LabOrderInfoTest, NothingReadShowsTheUnknownFailure)
{
    auto repository = std::make_shared<FakeTestGuideRepository>();
    repository->onReadTestGuide.inTurn({Result<TestGuide>::success(fullEntry())});
    TestGuideEntryCubit cubit(TestGuideId(QStringLiteral("tg1")), repository);
    // Constructing the cubit starts no read. Until init runs it holds no entry, no failure and no
    // loading flag, and the view has to cope with that state.
    EXPECT_FALSE(cubit.state().isLoading);
    // Before init the view already has something to show: the failure tile.
    LabOrderInfoView view(cubit);
    EXPECT_NE(view.findChild<QWidget*>(QStringLiteral("labOrderInfoFailure")), nullptr);
    QCoro::waitFor(cubit.init());
    ASSERT_TRUE(cubit.state().testGuideEntry.has_value());
    EXPECT_EQ(cubit.state().testGuideEntry->name, QStringLiteral("Thyroxine"));
}

// The dialog's only action is the catalogue's general close word in the current language, not the
// Ombrix panel's own text (English in Spanish, French and Dutch, Swiss spelling in German).
TEST_F(LabOrderInfoTest, CloseSpeaksTheLanguageOfTheScreen)
{
    const std::pair<const char16_t*, QString> cases[] = {{u"de", QStringLiteral("Schließen")},
                                                         {u"en", QStringLiteral("Close")},
                                                         {u"es", QStringLiteral("Cerrar")},
                                                         {u"fr", QStringLiteral("Fermer")},
                                                         {u"nl", QStringLiteral("Sluiten")}};
    for (const auto& [language, close] : cases) {
        // The language must be set before the page is built, since the labels are compared without
        // any later language change.
        L10n::load(language);
        auto repository = std::make_shared<FakeTestGuideRepository>();
        repository->onReadTestGuide.inTurn({Result<TestGuide>::success(fullEntry())});
        LabOrderInfoPage page(TestGuideId(QStringLiteral("tg1")), repository);
        page.resize(900, 700);
        page.show();
        // Both conditions are needed: the view starts with the failure tile, and the label of a
        // tile that is still there would end up in the list below.
        QTRY_VERIFY(page.findChild<QWidget*>(QStringLiteral("testGuideContent")) != nullptr &&
                    page.findChild<QWidget*>(QStringLiteral("labOrderInfoFailure")) == nullptr);
        QStringList labels;
        for (const MovraButton* button : page.findChildren<MovraButton*>()) {
            // Hidden buttons and buttons without text are skipped, so the comparison covers just
            // the words a user can read.
            if (button->isVisible() && button->options().label && !button->options().label->isEmpty()) {
                labels << *button->options().label;
            }
        }
        EXPECT_EQ(labels, QStringList{close}) << QString::fromUtf16(language).toStdString();
    }
}

} // namespace
} // namespace movra
