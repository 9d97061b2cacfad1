/*
 * Checks the combo box for choosing test guides, from search pages to chosen entries and their
 * total price. FakeSearch supplies ids and FakeTestGuides the entries behind them, and Fixture
 * joins the two with two priced entries. The use case is tested on those fakes alone, the price
 * sum on plain values, and the widget by finding its child buttons and totals. A single params
 * object is changed between boxes, so what a box shows depends on the values set before it was
 * built.
 */
#include "core/components/combo_box_domain/test_guide_combo_box.h"
#include "core/components/combo_box_domain/movra_lab_profile_combo_box_content.h"
#include "core/design/buttons/movra_button.h"
#include "kivo_localization/formatter/number_formatter.h"
#include "kivo_localization/l10n.h"
#include "testing/fakes/fake_elastic_search_repository.h"
#include "testing/fakes/fake_test_guide_repository.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QCoreApplication>
#include <QMap>

#include <gtest/gtest.h>

namespace movra {
namespace {

// The symbol is read as UTF-8 because the euro sign is not part of Latin-1; id and name are plain
// ASCII. Both prices default to zero for entries whose price does not matter.
TestGuide entry(const char* id, const char* name, double list = 0, double owner = 0, const char* symbol = "€")
{
    TestGuide t;
    t.id = TestGuideId(QString::fromLatin1(id));
    t.name = QString::fromLatin1(name);
    t.price = Price{Currency{QStringLiteral("X"), QString::fromUtf8(symbol)}, list, owner};
    return t;
}

// A search that finds `ids` on its first page, or fails when `fail` is set.
class FakeSearch final : public testing::FakeElasticSearchRepository
{
public:
    FakeSearch()
    {
        // Only page 1 has ids; later pages succeed with none, like a search that has run out.
        // `ids` and `fail` are looked at on each call, so a test can switch them after building
        // the use case.
        onSearchTestGuides.answersWith([this](int page, int pageSize, const QString&) {
            if (fail) {
                return Result<TestGuidePage>::failure(std::make_shared<UnknownFailure>(500, QStringLiteral("search")));
            }
            TestGuidePage result;
            result.page = page;
            result.pageSize = pageSize;
            if (page == 1) {
                for (const QString& id : ids) {
                    result.ids.append(TestGuideId(id));
                }
            }
            return Result<TestGuidePage>::success(result);
        });
    }

    // Every test-guide search as "page/page size 'query'".
    QStringList calls() const
    {
        QStringList made;
        for (const auto& [page, pageSize, query] : onSearchTestGuides.calls()) {
            // The query is filled in last, so placeholders inside it are left alone. The quotes
            // make an empty query visible, as in "1/10 ''".
            made.append(QStringLiteral("%1/%2 '%3'").arg(page).arg(pageSize).arg(query));
        }
        return made;
    }

    QStringList ids;
    bool fail = false;
};

// Test-guide entries read from `entries`; an unknown one is missing.
class FakeTestGuides final : public testing::FakeTestGuideRepository
{
public:
    FakeTestGuides()
    {
        onReadTestGuide.answersWith([this](const TestGuideId& id) {
            // An unknown id becomes a failure; QMap::value alone would give back an empty entry as
            // if it had been found.
            if (!entries.contains(id.value())) {
                return Result<TestGuide>::failure(std::make_shared<UnknownFailure>(500, QStringLiteral("missing")));
            }
            return Result<TestGuide>::success(entries.value(id.value()));
        });
    }

    QMap<QString, TestGuide> entries;
};

// The two entries differ in list price, owner price and currency, so a mix-up of any of these
// changes a result.
struct Fixture
{
    std::shared_ptr<FakeSearch> search = std::make_shared<FakeSearch>();
    std::shared_ptr<FakeTestGuides> guides = std::make_shared<FakeTestGuides>();
    Fixture()
    {
        guides->entries.insert(QStringLiteral("t1"), entry("t1", "Blood count", 10.0, 12.0));
        guides->entries.insert(QStringLiteral("t2"), entry("t2", "Thyroid", 5.5, 6.0, "$"));
    }
};

TEST(TestGuideComboBoxUseCase, PagesAreOneGroupInIdentifierOrderAndAnyFailureFailsThePage)
{
    Fixture f;
    TestGuideComboBoxUseCase useCase(f.search, f.guides);
    // Deliberately not in the order of the map, which sorts its keys: t2 has to stay ahead of t1
    // because the search said so.
    f.search->ids = {QStringLiteral("t2"), QStringLiteral("t1")};
    const auto page = QCoro::waitFor(useCase.get(10, 1));
    ASSERT_TRUE(page.isSuccess());
    ASSERT_EQ(page.data().size(), 1);
    const auto& options = page.data()[0].options;
    ASSERT_EQ(options.size(), 2);
    EXPECT_EQ(options[0].label, QStringLiteral("Thyroid"));
    EXPECT_EQ(options[1].value.id, TestGuideId(QStringLiteral("t1")));
    // Test guides have no heading above them, so the single group comes without a parent.
    EXPECT_FALSE(page.data()[0].parent.has_value());
    EXPECT_EQ(f.search->calls(), QStringList{QStringLiteral("1/10 ''")}) << "get is the search with the empty text";

    // The fake has nothing on page 2. The result is a list without groups, not one group without
    // options.
    EXPECT_TRUE(QCoro::waitFor(useCase.search(10, 2, QStringLiteral("x"))).data().isEmpty())
        << "no identifiers: no groups";

    f.search->ids = {QStringLiteral("t1"), QStringLiteral("gone")};
    EXPECT_TRUE(QCoro::waitFor(useCase.search(10, 1, QStringLiteral("b"))).isFailure())
        << "one failing entry read fails the whole page";
    // Now the search itself fails before an entry is read, and get has to pass that on just as
    // search does.
    f.search->fail = true;
    EXPECT_TRUE(QCoro::waitFor(useCase.get(10, 1)).isFailure());
}

TEST(TestGuideComboBoxTotalPrice, SumsBothPricesAndShowsWhatTheInvoicedPartyPays)
{
    L10n::load(u"en");
    const QList<TestGuide> entries{entry("a", "A", 10.0, 12.0, "€"), entry("b", "B", 5.5, 6.0, "$")};
    const Price total = totalTestGuidePrice(entries);
    // List prices add up to 10.0 + 5.5 = 15.5 and owner prices to 12.0 + 6.0 = 18.0, each in its
    // own sum.
    EXPECT_DOUBLE_EQ(total.listPrice, 15.5);
    EXPECT_DOUBLE_EQ(total.petOwnerListPrice, 18.0);
    EXPECT_EQ(total.currency.symbol, QStringLiteral("$")) << "the last entry's currency";
    // The recipient decides which of the two sums is due: a practice pays the list price, an owner
    // the owner price.
    EXPECT_DOUBLE_EQ(invoicedAmount(total, InvoiceRecipientType::practice), 15.5);
    EXPECT_DOUBLE_EQ(invoicedAmount(total, InvoiceRecipientType::owner), 18.0);
    // An empty list is allowed and gives a zero price with no currency symbol, as there is no last
    // entry to take one from.
    const Price none = totalTestGuidePrice({});
    EXPECT_DOUBLE_EQ(none.listPrice, 0.0);
    EXPECT_TRUE(none.currency.symbol.isEmpty());

    TestGuideComboBoxTotalPrice owner(InvoiceRecipientType::owner, entries);
    // The expected text comes from the formatter, so the check covers the amount and the symbol
    // but not how a number is written.
    EXPECT_EQ(owner.amountText(), NumberFormatterExtension::toCurrencyString(18.0, u"$"));
}

TEST(TestGuideComboBox, ChosenEntriesShowTheirActionsAndTheTotalOnlyWhenSomethingIsChosen)
{
    L10n::load(u"en");
    Fixture f;
    f.search->ids = {QStringLiteral("t1"), QStringLiteral("t2")};
    QList<TestGuideId> infos;
    TestGuideComboBoxParams params;
    params.search = f.search;
    params.testGuides = f.guides;
    params.onInfo = [&](const TestGuideId& id) { infos.append(id); };

    {
        // Built before an entry is selected in the params, and gone again before the next box is
        // made.
        TestGuideComboBox empty(params);
        EXPECT_FALSE(empty.findChild<TestGuideComboBoxTotalPrice*>()) << "no entry chosen: no total";
    }

    params.selectedOptions = {testGuideComboBoxSelectedOption(f.guides->entries.value(QStringLiteral("t1")))};
    params.isEnabled = false;
    TestGuideComboBox disabled(params);
    EXPECT_TRUE(disabled.findChild<TestGuideComboBoxTotalPrice*>());
    // A disabled box keeps the total and the info button but has no remove button at all, rather
    // than a greyed one.
    EXPECT_FALSE(disabled.findChild<MovraButton*>(QStringLiteral("testGuideRemove")));
    auto* info = disabled.findChild<MovraButton*>(QStringLiteral("testGuideInfo"));
    ASSERT_TRUE(info);
    // Information has to stay reachable while the choice is locked, so this click must still call
    // `onInfo`.
    info->click();
    EXPECT_EQ(infos, QList<TestGuideId>{TestGuideId(QStringLiteral("t1"))});
    // The chosen entry is kept out of the list on offer, so it cannot be picked a second time.
    EXPECT_EQ(disabled.multiSelect()->excludedValues().size(), 1);

    QList<QList<TestGuideComboBoxSelectedOption>> reports;
    params.isEnabled = true;
    params.onChanged = [&](const auto& list) { reports.append(list); };
    // A new box is built for the enabled case, with the same entry selected and `onChanged` now
    // set.
    TestGuideComboBox enabled(params);
    auto* remove = enabled.findChild<MovraButton*>(QStringLiteral("testGuideRemove"));
    ASSERT_TRUE(remove);
    remove->click();
    // The report may arrive only through the event loop, so it runs before the reports are
    // counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(reports.size(), 1);
    // The callback gets the list that remains after the removal, not the removed entry; with one
    // entry chosen that list is empty.
    EXPECT_TRUE(reports[0].isEmpty());
}

// A chosen entry is the reference-lab variant of the lab-profile entry inside its list tile:
// name with the regional code as tag, specimen, turnaround time and the invoiced party's price.
TEST(TestGuideComboBox, ChosenEntriesAreReferenceLabLabProfileEntries)
{
    L10n::load(u"en");
    Fixture f;
    // A copy, so the code, specimen and time added below leave the fixture's entry as it was.
    TestGuide blood = f.guides->entries.value(QStringLiteral("t1"));
    blood.regionalCode = QStringLiteral("BB12");
    blood.preferredSpecimenRequirement = QStringLiteral("1 ml EDTA blood");
    blood.turnAroundTime = QStringLiteral("1 day");
    // Runs the same entry for both recipients; only the price and the label of the total may
    // differ between the two passes.
    for (const InvoiceRecipientType recipient : {InvoiceRecipientType::practice, InvoiceRecipientType::owner}) {
        TestGuideComboBoxParams params;
        params.search = f.search;
        params.testGuides = f.guides;
        params.invoiceRecipient = recipient;
        params.selectedOptions = {testGuideComboBoxSelectedOption(blood)};
        TestGuideComboBox box(params);
        auto* content = box.findChild<MovraLabProfileComboBoxContent*>(QStringLiteral("testGuideEntry"));
        ASSERT_TRUE(content);
        EXPECT_TRUE(content->isWrappedInContainer());
        const MovraLabProfileComboBoxContentData& data = content->data();
        EXPECT_TRUE(data.isExternal);
        EXPECT_EQ(data.title, QStringLiteral("Blood count"));
        EXPECT_EQ(data.tag, QStringLiteral("BB12"));
        EXPECT_EQ(data.subtitle, QStringLiteral("1 ml EDTA blood"));
        EXPECT_EQ(data.secondSubtitle, QStringLiteral("1 day"));
        // The entry shows the price for the chosen recipient, 12.0 for the owner and 10.0 for the
        // practice, in line with the total below it.
        EXPECT_EQ(data.price, recipient == InvoiceRecipientType::owner ? 12.0 : 10.0);
        // Info first, then remove; both reachable on the entry.
        ASSERT_EQ(content->actionButtons().size(), 2);
        // The order is part of the check, since the buttons are read by position.
        EXPECT_EQ(content->actionButtons()[0]->objectName(), QStringLiteral("testGuideInfo"));
        EXPECT_EQ(content->actionButtons()[1]->objectName(), QStringLiteral("testGuideRemove"));
        auto* total = box.findChild<TestGuideComboBoxTotalPrice*>();
        ASSERT_TRUE(total);
        // The label names who is paying, so it has to follow the recipient along with the amount.
        EXPECT_EQ(total->labelText(), recipient == InvoiceRecipientType::owner
                                          ? L10n::current().test_guide_combo_box_total_price_owner()
                                          : L10n::current().test_guide_combo_box_total_price_practice());
    }
    L10n::load(u"fr");
    // French sets a space before the colon. It has to be the no-break one, or the colon could wrap
    // onto a line of its own.
    EXPECT_EQ(TestGuideComboBoxTotalPrice(InvoiceRecipientType::owner, {blood}).labelText(),
              QStringLiteral("Total\u00a0:"));
    // The loaded language is shared state that outlasts the test, so English is put back for
    // whatever runs next.
    L10n::load(u"en");
}

} // namespace
} // namespace movra
