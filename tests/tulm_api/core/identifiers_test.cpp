/*
 * Checks the identifier types: which may be compared or converted, how equality and hashing fit
 * together, and how a reference identifier becomes a displayed text. That last path runs from the
 * identifier to a translation key and from there to the loaded catalogue, with the key itself as
 * the fallback. Type rules are checked while compiling, the rest at run time.
 */
#include "kivo_localization/l10n.h"
#include "kivo_localization/l10n_map.h"
#include "tulm_api/identifiers/identifiers.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <concepts>
#include <unordered_set>

namespace movra {
namespace {

static_assert(!std::equality_comparable_with<UniqueId, QString>, "an identifier never equals a bare text");
// A text has to be turned into an identifier explicitly, so a bare string cannot slip into a
// parameter that expects a TenantId.
static_assert(!std::is_convertible_v<QString, TenantId>);
static_assert(!std::is_convertible_v<PatientId, TenantId>, "kinds cannot be mixed up");
static_assert(std::derived_from<LabProfileReferenceId, ReferenceDataId>);
static_assert(std::derived_from<TypedAnimalId, PatientId>);

// The kinds do not convert into each other, but they compare by text across kinds. Equal
// identifiers must therefore hash alike whatever their type, which the two hash checks cover for
// Qt and for the standard containers.
TEST(UniqueId, equalsAnyIdentifierTypeWithTheSameText)
{
    const UniqueId plain(QStringLiteral("abc"));
    const TenantId tenant(QStringLiteral("abc"));
    const PatientOwnerId owner(QStringLiteral("abc"));
    EXPECT_EQ(plain, tenant);
    EXPECT_EQ(tenant, plain);
    EXPECT_EQ(tenant, owner);
    EXPECT_NE(tenant, TenantId(QStringLiteral("abd")));
    EXPECT_EQ(qHash(plain), qHash(tenant));
    EXPECT_EQ(std::hash<UniqueId>()(plain), std::hash<TenantId>()(tenant));
    EXPECT_EQ(tenant.toString(), QStringLiteral("abc"));

    QSet<TenantId> set{tenant, TenantId(QStringLiteral("abc")), TenantId(QStringLiteral("x"))};
    // Three entries, two of them "abc", leave two elements.
    EXPECT_EQ(set.size(), 2);
    std::unordered_set<MedicalCaseId> cases{MedicalCaseId(QStringLiteral("1")), MedicalCaseId(QStringLiteral("1"))};
    EXPECT_EQ(cases.size(), 1u);
}

// Only the two exact spellings count as empty: a space is not trimmed, and the nil UUID without
// dashes is an ordinary text.
TEST(UniqueId, isEmptyUuidOnlyForEmptyTextAndTheNilUuid)
{
    const struct
    {
        const char* value;
        bool empty;
    } cases[] = {
        {"", true},
        {"00000000-0000-0000-0000-000000000000", true},
        {"00000000000000000000000000000000", false},
        {"00000000-0000-0000-0000-000000000001", false},
        {" ", false},
        {"abc", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UniqueId(QString::fromLatin1(c.value)).isEmptyUuid(), c.empty) << c.value;
    }
    EXPECT_TRUE(UniqueId().isEmptyUuid());
}

TEST(TypedAnimalId, equalityIsDecidedByTheLeftOperand)
{
    const TypedAnimalId livestock(QStringLiteral("p1"), true);
    const TypedAnimalId single(QStringLiteral("p1"), false);
    const PatientId patient(QStringLiteral("p1"));

    EXPECT_NE(livestock, single);
    EXPECT_NE(qHash(livestock), qHash(single));
    EXPECT_EQ(livestock, TypedAnimalId(QStringLiteral("p1"), true));
    // The flag selects the constant that is XORed into the text's hash. With the same text and two
    // different constants, the two results can never coincide.
    EXPECT_EQ(qHash(livestock), qHash(QStringLiteral("p1")) ^ 1231u);
    EXPECT_EQ(qHash(single), qHash(QStringLiteral("p1")) ^ 1237u);

    // A plain patient identifier on the left compares texts only ...
    EXPECT_TRUE(patient == livestock);
    EXPECT_TRUE(patient == single);
    EXPECT_TRUE(UniqueId(QStringLiteral("p1")) == single);
    // ... while a typed one on the left wants a typed one.
    EXPECT_FALSE(livestock == patient);
    EXPECT_FALSE(single == patient);
}

// The key is "reference_data_" followed by the identifier with its dashes turned into underscores.
// The empty text and the nil UUID still have a key, but translate to an empty text instead of
// showing it.
TEST(ReferenceDataId, translationKeyAndTranslation)
{
    const struct
    {
        const char* value;
        const char* key;
        const char* translation;
    } cases[] = {
        // Not in the catalogue: its key is shown.
        {"0f0e0d0c-0000-4000-8000-00000000beef", "reference_data_0f0e0d0c_0000_4000_8000_00000000beef",
         "reference_data_0f0e0d0c_0000_4000_8000_00000000beef"},
        // Upper case keeps its case, which the catalogue never has.
        {"9FEAB994-A012-4DF1-AC64-28E960EE28E5", "reference_data_9FEAB994_A012_4DF1_AC64_28E960EE28E5",
         "reference_data_9FEAB994_A012_4DF1_AC64_28E960EE28E5"},
        {"en", "reference_data_en", "reference_data_en"},
        {"00000000-0000-0000-0000-000000000000", "reference_data_00000000_0000_0000_0000_000000000000", ""},
        {"", "reference_data_", ""},
    };
    for (const auto& c : cases) {
        const ReferenceDataId id(QString::fromLatin1(c.value));
        EXPECT_EQ(id.translationKey(), QString::fromLatin1(c.key)) << c.value;
        EXPECT_EQ(id.translation(), QString::fromLatin1(c.translation)) << c.value;
    }
    EXPECT_EQ(ReferenceDataHelper::idToTranslationKey(u"a-b-c"), QStringLiteral("reference_data_a_b_c"));
    EXPECT_EQ(ReferenceDataHelper::keyToTranslatedText(QStringLiteral("reference_data_unknown")),
              QStringLiteral("reference_data_unknown"));
}

TEST(ReferenceDataId, aKnownKeyShowsTheTextOfTheCurrentCatalogue)
{
    // The catalogue has to be loaded first, because the expected text is taken from it.
    L10n::load(u"en");
    const ReferenceDataId id(QStringLiteral("9feab994-a012-4df1-ac64-28e960ee28e5"));
    const L10nAccessor accessor = L10nMap::find(id.translationKey());
    // The accessor is called on the next line, so a key that is not found must end the test here.
    ASSERT_NE(accessor, nullptr);
    EXPECT_EQ(id.translation(), accessor());
    EXPECT_FALSE(id.translation().isEmpty());
}

TEST(ReferenceDataId, comparesByTranslation)
{
    // Neither identifier is in the catalogue, so their keys are compared, and "reference_data_a"
    // sorts before "reference_data_b". The next line shows that case is ignored.
    EXPECT_LT(ReferenceDataId(QStringLiteral("a")).compareLexicalTo(ReferenceDataId(QStringLiteral("b"))), 0);
    EXPECT_EQ(ReferenceDataId(QStringLiteral("A")).compareLexicalTo(ReferenceDataId(QStringLiteral("a"))), 0);
    // An unset reference translates to the empty text and sorts first.
    EXPECT_LT(ReferenceDataId(UniqueId::nilUuid()).compareLexicalTo(ReferenceDataId(QStringLiteral("a"))), 0);
}

TEST(ClientId, isOneCanonicalVersionFourUuidPerProcess)
{
    const QString first = ClientId::instance().value();
    EXPECT_EQ(ClientId::instance().value(), first);
    // The same address both times: one object serves the whole process.
    EXPECT_EQ(&ClientId::instance(), &ClientId::instance());
    // The fixed 4 is the version digit and [89ab] the variant digit of a random UUID. Upper case
    // and surrounding braces do not match.
    static const QRegularExpression v4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    EXPECT_TRUE(v4.match(first).hasMatch()) << first.toStdString();
}

} // namespace
} // namespace movra
