/*
 * Tests how lab profiles are shown, ordered, searched, paged and removed in the profile picker.
 * The first fixture calls the functions that turn a profile or a test guide into display data; the
 * second covers the group functions, the paged use case over FakeBoxes and the widget itself.
 * Small builders make the profiles and groups, and helpers reduce groups to lists of strings so
 * that order and content are compared in one assertion. Expected names pass through the same
 * translation lookup as reference data, so the tests don't spell out translated text.
 */
#include "core/components/combo_box_domain/movra_lab_profile_combo_box_content.h"
#include "core/components/features/lab_orders/lab_profile_combo_box.h"

#include "core/design/buttons/movra_button.h"
#include "kivo_localization/l10n.h"
#include "tests/core/components/features/lab_orders/fake_lab_order_repositories.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace testing_lab_orders;

// An empty short name or reference leaves the field at its default instead of storing an empty
// value. The two sort keys decide where the parameter is listed, group first, then key.
LabProfileParameter parameter(const QString& shortName, bool inProfile, qint64 group = 1, qint64 key = 1,
                              const QString& reference = QString())
{
    LabProfileParameter p;
    if (!shortName.isEmpty()) {
        p.shortName = shortName;
    }
    if (!reference.isEmpty()) {
        p.labParameterId = LabProfileParameterReferenceId(reference);
    }
    p.deviceSpecificName = QStringLiteral("dev-") + shortName;
    p.includedInKivoProfile = inProfile;
    p.parameterGroupSortKey = group;
    p.sortKey = key;
    return p;
}

// Parameters of the profile are K0, K1 and so on in sort group 1, additional ones A0, A1 and so on
// in group 2, so the profile's own come first. With 10 and 2 this gives K0 to K9, then A0 and A1.
// The `own` id doubles as the device identifier, which profileIds reads back.
LabProfile standardProfile(const QString& kivo, const QString& own, int inProfile, int additional,
                           const QString& box = QStringLiteral("Box 1"))
{
    LabProfile profile;
    profile.kivoProfileReferenceId = KivoProfileReferenceId(kivo);
    profile.labProfileReferenceId = LabProfileReferenceId(own);
    profile.deviceSpecificIdentifier = own;
    profile.boxName = box;
    profile.deviceName = QStringLiteral("Analyser");
    for (int i = 0; i < inProfile; ++i) {
        profile.parameters.append(parameter(QStringLiteral("K%1").arg(i), true, 1, i));
    }
    for (int i = 0; i < additional; ++i) {
        profile.parameters.append(parameter(QStringLiteral("A%1").arg(i), false, 2, i));
    }
    return profile;
}

// Sets no standard-profile id and no box or device name, and its one parameter is not part of a
// standard profile. This is the shape that lab_profile_groups::groupOf classes as single.
LabProfile singleProfile(const QString& shortName, const QString& reference)
{
    LabProfile profile;
    profile.deviceSpecificIdentifier = shortName;
    profile.parameters.append(parameter(shortName, false, 1, 1, reference));
    return profile;
}

// The type is not derived from the profiles, so a group of single parameters must ask for it
// explicitly and is given an empty id.
LabProfileGroup group(const QString& kivo, QList<LabProfile> profiles,
                      LabProfileGroupType type = LabProfileGroupType::kivo)
{
    LabProfileGroup g;
    g.kivoProfileId = KivoProfileReferenceId(kivo);
    g.deviceSpecificLabProfiles = std::move(profiles);
    g.groupType = type;
    return g;
}

// Looks the id up as reference data, so expected titles follow whatever the loaded language
// yields.
QString name(const QString& id)
{
    return ReferenceDataId(id).translation();
}

// Single groups here have an empty id, so they are shown by a marker word instead. Order is kept,
// since the sorting tests compare it.
QStringList groupKeys(const QList<LabProfileGroup>& groups)
{
    QStringList keys;
    for (const LabProfileGroup& g : groups) {
        keys << (g.groupType == LabProfileGroupType::single ? QStringLiteral("single") : g.kivoProfileId.value());
    }
    return keys;
}

// Keeps the order within the group, so one comparison checks both which profiles remain and how
// they are sorted.
QStringList profileIds(const LabProfileGroup& g)
{
    QStringList ids;
    for (const LabProfile& p : g.deviceSpecificLabProfiles) {
        ids << p.deviceSpecificIdentifier;
    }
    return ids;
}

// The language is loaded before each test because titles and the empty-value text come from the
// localization.
class LabProfileEntryTest : public ::testing::Test
{
protected:
    void SetUp() override { L10n::load(u"en"); }
};

// The title comes from the parameter's reference id, while the tag keeps the raw short name.
TEST_F(LabProfileEntryTest, ASingleProfileIsNamedByItsParameterAndTaggedWithItsShortName)
{
    const auto data = MovraLabProfileComboBoxContent::internalData(
        singleProfile(QStringLiteral("GLU"), QStringLiteral("p-glu")), false);
    EXPECT_EQ(data.title, name(QStringLiteral("p-glu")));
    EXPECT_EQ(data.tag, QStringLiteral("GLU"));
    EXPECT_FALSE(data.titleTrailing);
    // A single parameter is not listed again under the title.
    EXPECT_TRUE(data.parameterLine().isEmpty());
    EXPECT_FALSE(data.boxLine()) << "no box name, no box line";
    EXPECT_FALSE(data.isExternal);

    // With no parameter and no ids there is nothing to take a name from, so the title falls back
    // to the localized empty-value text.
    LabProfile bare;
    EXPECT_EQ(MovraLabProfileComboBoxContent::internalData(bare, false).title, L10n::current().common_empty_value());
}

// The number in the title counts only the profile's own parameters; additional ones go into the
// trailing text. 10 and 2 give "| 10" and "(+2)", while 12 and 0 give "| 12" and an empty trailing
// text.
TEST_F(LabProfileEntryTest, AStandardProfileCountsItsOwnAndItsAdditionalParameters)
{
    const struct
    {
        int inProfile;
        int additional;
        // When set, the title leads with the standard profile's name and puts the profile's own
        // name in brackets; otherwise the own name stands alone.
        bool wrapped;
        QString title;
        QString trailing;
    } cases[] = {
        {10, 2, false, name(QStringLiteral("own")) + QStringLiteral(" | 10"), QStringLiteral("(+2)")},
        {12, 0, false, name(QStringLiteral("own")) + QStringLiteral(" | 12"), QString()},
        {10, 2, true,
         name(QStringLiteral("kivo")) + QStringLiteral(" (") + name(QStringLiteral("own")) + QStringLiteral(") | 10"),
         QStringLiteral("(+2)")},
    };
    for (const auto& c : cases) {
        const auto data = MovraLabProfileComboBoxContent::internalData(
            standardProfile(QStringLiteral("kivo"), QStringLiteral("own"), c.inProfile, c.additional), c.wrapped);
        EXPECT_EQ(data.title, c.title);
        EXPECT_EQ(data.titleTrailing, c.trailing);
        EXPECT_FALSE(data.tag);
        EXPECT_EQ(data.boxLine(), QStringLiteral("Box 1  |  Analyser"));
        const auto line = data.parameterLine();
        // Both kinds of parameter are listed, so the first case expects 12 entries. Stopping here
        // on a mismatch keeps first() and last() from being called on an empty list.
        ASSERT_EQ(line.size(), c.inProfile + c.additional);
        // The separator belongs to each entry's text except the last, so joining the entries needs
        // no further punctuation.
        EXPECT_TRUE(line.first().first.endsWith(QStringLiteral(", ")));
        EXPECT_FALSE(line.last().first.endsWith(QStringLiteral(", ")));
        // The flag marks a parameter of the standard profile. The first entry is K0, from sort
        // group 1, so it has to be set.
        EXPECT_TRUE(line.first().second);
    }
}

TEST_F(LabProfileEntryTest, ParametersAreListedByTheirSortKeysComparedAsText)
{
    // Built without parameters so that the three assigned next are the only ones. They are given
    // out of order, and "first" leads the result because its group key is 0 while the others have
    // 1.
    LabProfile profile = standardProfile(QStringLiteral("kivo"), QStringLiteral("own"), 0, 0);
    profile.parameters = {parameter(QStringLiteral("two"), true, 1, 2), parameter(QStringLiteral("ten"), true, 1, 10),
                          parameter(QStringLiteral("first"), true, 0, 5)};
    QStringList order;
    for (const auto& [text, inProfile] : MovraLabProfileComboBoxContent::internalData(profile, false).parameterLine()) {
        order << text;
    }
    // "1_10" sorts before "1_2".
    EXPECT_EQ(order, (QStringList{QStringLiteral("first, "), QStringLiteral("ten, "), QStringLiteral("two")}));
}

TEST_F(LabProfileEntryTest, ATestGuideEntryShowsThePriceOfTheInvoicedPartyOnlyWithACurrencySymbol)
{
    TestGuide entry;
    entry.name = QStringLiteral("Thyroid panel");
    entry.regionalCode = QStringLiteral("T4");
    // The amounts are the practice's price, then the owner's: the assertions below expect 20 for
    // the practice and 30 for the owner.
    entry.price = Price{Currency::euro(), 20.0, 30.0};
    const auto practice = MovraLabProfileComboBoxContent::externalData(InvoiceRecipientType::practice, entry);
    const auto owner = MovraLabProfileComboBoxContent::externalData(InvoiceRecipientType::owner, entry);
    EXPECT_EQ(practice.title, QStringLiteral("Thyroid panel"));
    EXPECT_EQ(practice.tag, QStringLiteral("T4"));
    EXPECT_TRUE(practice.isExternal);
    // Both texts must exist before they are dereferenced in the next comparison.
    ASSERT_TRUE(practice.priceText() && owner.priceText());
    EXPECT_NE(*practice.priceText(), *owner.priceText());
    EXPECT_EQ(practice.price, 20.0);
    EXPECT_EQ(owner.price, 30.0);

    // The amounts stay in place; removing just the symbol is enough to suppress the price text.
    entry.price.currency.symbol.clear();
    EXPECT_FALSE(MovraLabProfileComboBoxContent::externalData(InvoiceRecipientType::owner, entry).priceText());
}

// --- the profile picker -------------------------------------------------------------------------

class LabProfileComboBoxTest : public ::testing::Test
{
protected:
    void SetUp() override { L10n::load(u"en"); }

    // Created anew for each test, so groups, failures and call counts don't carry over.
    std::shared_ptr<FakeBoxes> boxes = std::make_shared<FakeBoxes>();
};

TEST_F(LabProfileComboBoxTest, StandardGroupsComeFirstByNameCaseSensitivelyThenTheSingleGroups)
{
    LabProfile a = standardProfile(QStringLiteral("a"), QStringLiteral("a1"), 1, 0);
    LabProfileGroup single =
        group(QString(), {singleProfile(QStringLiteral("NA"), QStringLiteral("na"))}, LabProfileGroupType::single);
    // The single group is passed first and still has to end up last. Capital B (66) precedes small
    // a (97) by character code; ignoring case would put a first.
    const QList<LabProfileGroup> sorted =
        lab_profile_groups::sorted({single, group(QStringLiteral("a"), {a}), group(QStringLiteral("B"), {})});
    EXPECT_EQ(groupKeys(sorted), (QStringList{QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("single")}));
}

TEST_F(LabProfileComboBoxTest, ProfilesOfAStandardGroupAreOrderedByTheirSortKeyHighestFirst)
{
    // 10.12 reads as a number below 10.3.
    const QList<LabProfileGroup> sorted = lab_profile_groups::sorted(
        {group(QStringLiteral("k"), {standardProfile(QStringLiteral("k"), QStringLiteral("p10.3"), 10, 3),
                                     standardProfile(QStringLiteral("k"), QStringLiteral("p10.12"), 10, 12),
                                     standardProfile(QStringLiteral("k"), QStringLiteral("p12.0"), 12, 0)})});
    EXPECT_EQ(profileIds(sorted.first()),
              (QStringList{QStringLiteral("p12.0"), QStringLiteral("p10.3"), QStringLiteral("p10.12")}));
}

// The kidney group holds two profiles with UREA but only one with CREA, so a match on the group's
// name, which keeps both, can be told from a match on a parameter, which keeps one.
TEST_F(LabProfileComboBoxTest, ASearchFindsWholeGroupsByNameFirstThenProfilesByTheirParameters)
{
    LabProfile liver = standardProfile(QStringLiteral("liver"), QStringLiteral("l1"), 2, 0);
    LabProfile kidney = standardProfile(QStringLiteral("kidney"), QStringLiteral("k1"), 0, 0);
    kidney.parameters = {parameter(QStringLiteral("CREA"), true), parameter(QStringLiteral("UREA"), true)};
    LabProfile kidneyBasic = standardProfile(QStringLiteral("kidney"), QStringLiteral("k2"), 0, 0);
    kidneyBasic.parameters = {parameter(QStringLiteral("UREA"), true)};
    LabProfile creaSingle = singleProfile(QStringLiteral("CREA"), QStringLiteral("crea"));
    LabProfile gluSingle = singleProfile(QStringLiteral("GLU"), QStringLiteral("glu"));
    const QList<LabProfileGroup> groups{group(QStringLiteral("liver"), {liver}),
                                        group(QStringLiteral("kidney"), {kidney, kidneyBasic}),
                                        group(QString(), {creaSingle, gluSingle}, LabProfileGroupType::single)};

    // The group's own name, in any case: the whole group.
    const QString kidneyName = name(QStringLiteral("kidney"));
    QList<LabProfileGroup> found = lab_profile_groups::filtered(groups, kidneyName.toUpper());
    ASSERT_EQ(groupKeys(found), QStringList{QStringLiteral("kidney")});
    EXPECT_EQ(profileIds(found.first()), (QStringList{QStringLiteral("k1"), QStringLiteral("k2")}));

    // A short name: every group reduced to the profiles holding that parameter, singles last.
    found = lab_profile_groups::filtered(groups, QStringLiteral("crea"));
    ASSERT_EQ(groupKeys(found), (QStringList{QStringLiteral("kidney"), QStringLiteral("single")}));
    EXPECT_EQ(profileIds(found[0]), QStringList{QStringLiteral("k1")});
    EXPECT_EQ(profileIds(found[1]), QStringList{QStringLiteral("CREA")});

    // Groups left without profiles are dropped, so a search without a hit yields no groups at all
    // rather than empty ones.
    EXPECT_TRUE(lab_profile_groups::filtered(groups, QStringLiteral("nothing like it")).isEmpty());
}

TEST_F(LabProfileComboBoxTest, OnlyTheFirstPageHoldsOptionsAndAFailedReadIsPassedOn)
{
    boxes->groups = {group(QStringLiteral("k"), {standardProfile(QStringLiteral("k"), QStringLiteral("p"), 1, 0)})};
    LabProfileComboBoxUseCase useCase(boxes);
    // Pages count from 1; the first argument is the page size. waitFor runs the event loop until
    // the coroutine has finished, so the result is ready on the next line.
    auto first = QCoro::waitFor(useCase.get(10, 1));
    ASSERT_TRUE(first.isSuccess());
    ASSERT_EQ(first.data().size(), 1);
    EXPECT_EQ(first.data().first().options.size(), 1);
    // Everything is delivered on page 1, so any later page is an empty success, for reading and
    // for searching alike.
    EXPECT_TRUE(QCoro::waitFor(useCase.get(10, 2)).data().isEmpty());
    EXPECT_TRUE(QCoro::waitFor(useCase.search(10, 2, QStringLiteral("p"))).data().isEmpty());
    EXPECT_EQ(boxes->onReadAvailableLabProfileGroups.count(), 1) << "later pages read nothing";
    QCoro::waitFor(useCase.search(10, 1, QStringLiteral("p")));
    EXPECT_EQ(boxes->onReadAvailableLabProfileGroups.count(), 2) << "every first page reads again";
    // The position of a given element can't be asked for here; the call reports a failure rather
    // than a page.
    EXPECT_TRUE(QCoro::waitFor(useCase.getPageForElement({}, 10)).isFailure());

    // Set after the use case was built and had already read successfully: the fake consults the
    // field on each call, so the next search fails, and its code must arrive unchanged.
    boxes->groupsFailure = failure(QStringLiteral("error_Boxes"));
    const auto failed = QCoro::waitFor(useCase.search(10, 1, QStringLiteral("p")));
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.failure()->errorCode(), QStringLiteral("error_Boxes"));
}

// The group is worked out from the profile alone: one without a standard-profile id counts as
// single and gets an empty group id, the other keeps its own id.
TEST_F(LabProfileComboBoxTest, AChosenProfileIsListedUnderItsGroupAndItsDeleteButtonHandsBackTheRest)
{
    const LabProfile single = singleProfile(QStringLiteral("GLU"), QStringLiteral("glu"));
    const LabProfile standard = standardProfile(QStringLiteral("kivo"), QStringLiteral("own"), 2, 0);
    EXPECT_EQ(lab_profile_groups::groupOf(single).groupType, LabProfileGroupType::single);
    EXPECT_TRUE(lab_profile_groups::groupOf(single).kivoProfileId.isEmptyUuid());
    EXPECT_EQ(lab_profile_groups::groupOf(standard).groupType, LabProfileGroupType::kivo);
    EXPECT_EQ(lab_profile_groups::groupOf(standard).kivoProfileId, KivoProfileReferenceId(QStringLiteral("kivo")));

    QList<QList<LabProfile>> reported;
    LabProfileComboBoxParams params;
    params.boxes = boxes;
    params.selectedLabProfiles = {single, standard};
    // Each report is stored as a separate list, so the test can check how often the widget called
    // back as well as what it sent.
    params.onChanged = [&](const QList<LabProfile>& profiles) { reported.append(profiles); };
    QWidget host;
    host.resize(900, 700);
    // The host is the parent and deletes the widget. `reported` is declared before the host and so
    // outlives the widget whose callback refers to it.
    auto* box = new LabProfileComboBox(params, &host);
    host.show();
    // Lets pending show and layout events run before the children are looked up and clicked.
    QCoreApplication::processEvents();
    // The object name limits the search to the entries for chosen profiles, as the same content
    // class is also used for other entries.
    const auto chosen = box->findChildren<MovraLabProfileComboBoxContent*>(QStringLiteral("selectedLabProfile"));
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_TRUE(chosen.first()->isWrappedInContainer());
    ASSERT_EQ(chosen.first()->actionButtons().size(), 1);
    QTest::mouseClick(chosen.first()->actionButtons().first(), Qt::LeftButton);
    ASSERT_EQ(reported.size(), 1);
    // The first entry is the GLU profile, so clicking its only button must report exactly one
    // list, holding the standard profile that remains.
    EXPECT_EQ(reported.first(), QList<LabProfile>{standard});
}

} // namespace
} // namespace movra
