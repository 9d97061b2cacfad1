/*
 * Compares the compiled message map with the table it was generated from and checks the ways of
 * reading it. L10nMap::find turns a key into an accessor, L10n::message goes from key to text, and
 * ReferenceDataNames first builds the key from an identifier. Texts come from the language last
 * set with L10n::load, which is shared state, so the tests that read texts load a language first.
 * The expected texts are worked out from the table rows, not from the generator's output.
 */
#include "kivo_localization/generated/l10n_reference_data.g.h"
#include "kivo_localization/l10n.h"
#include "kivo_localization/l10n_map.h"
#include "kivo_localization/reference_data_names.h"
#include "tests/kivo_localization/test_tables.h"

#include <QString>

#include <gtest/gtest.h>

namespace movra {
namespace {

// Read once and kept for the tests that share it. readTable returns no rows when the file cannot
// be opened, which shows up as a size mismatch in the first test.
const std::vector<test::TableRow>& keyTable()
{
    static const std::vector<test::TableRow> rows =
        test::readTable(QStringLiteral(MOVRA_L10N_DATA_DIR "/message_keys.tsv"));
    return rows;
}

TEST(MessageMapTest, HoldsEveryDynamicKeyInTableOrder)
{
    const auto entries = L10nMap::entries();
    ASSERT_EQ(entries.size(), 4703u);
    // Has to hold before the loop, which uses one index for both lists.
    ASSERT_EQ(keyTable().size(), entries.size());
    std::size_t errors = 0;
    std::size_t references = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ASSERT_EQ(entries[i].key, keyTable()[i].key) << i;
        ASSERT_EQ(L10nMap::find(entries[i].key), entries[i].accessor) << i;
        errors += entries[i].key.startsWith(u"error_") ? 1 : 0;
        references += entries[i].key.startsWith(u"reference_data_") ? 1 : 0;
        // Strictly less also rules out duplicates, including two keys that differ only in the case
        // of their letters.
        if (i > 0) {
            // Ascending without regard to the case of ASCII letters.
            ASSERT_LT(QStringView(entries[i - 1].key).compare(entries[i].key, Qt::CaseInsensitive), 0) << i;
        }
    }
    // The two counts add up to the 4703 entries, and a key cannot have both prefixes, so there is
    // no entry outside these two groups.
    EXPECT_EQ(errors, 56u);
    EXPECT_EQ(references, 4647u);
    EXPECT_EQ(entries.back().key, QStringLiteral("reference_data_mid_2980c84d_3850_4ab9_8055_b019a690d7f2"));
}

// The whole catalogue against its source table, in every language: escapes, blanks,
// no-break spaces and typographic apostrophes come through byte for byte; empty cells are
// filled from English, else German; a reference-data key without any text keeps the key.
TEST(MessageMapTest, EveryTextEqualsItsTableCellInEveryLanguage)
{
    // The index selects both the language and the cell, so languages() and TableRow::texts need
    // the same order: 0 is German, 1 is English.
    for (std::size_t l = 0; l < 5; ++l) {
        L10n::load(test::languages()[l]);
        for (const test::TableRow& row : keyTable()) {
            QString expected = row.texts[l];
            if (expected.isEmpty()) {
                // For an empty English cell, texts[1] is that same empty cell, so the choice falls
                // through to German.
                expected = !row.texts[1].isEmpty() ? row.texts[1] : row.texts[0];
            }
            // Limited to reference data: an error key without any text is expected to read as an
            // empty string, not as its key.
            if (expected.isEmpty() && row.key.startsWith(u"reference_data_")) {
                expected = row.key;
            }
            ASSERT_EQ(L10n::message(row.key), expected) << row.key.toStdString() << " " << l;
        }
    }
}

TEST(MessageMapTest, SwitchingTheLanguageChangesTheNextRead)
{
    struct Case
    {
        const char* language;
        const char* notFound;
        const char* midAtlantic;
    };
    const Case cases[] = {
        {"en", "This entry has been deleted by someone else.", "Mid-Atlantic Standard Time"},
        {"de", "Dieser Eintrag wurde von jemand anderem gelöscht.", "Mid-Atlantic Standard Time"},
        {"es", "Esta entrada ha sido eliminada por otra persona.", "Hora estándar del Atlántico"},
        {"fr", "Cette entrée a été supprimée par quelqu’un d’autre.", "Heure standard de la région du Mid-Atlantique"},
        {"nl", "Dit item is door iemand anders verwijderd.", "Mid-Atlantic Standard Time"},
    };
    // Looked up once, before the loop loads any language, and called again after each load. This
    // shows that an accessor reads the current language and is not bound to the one set at lookup,
    // so callers may keep it.
    const L10nAccessor notFound = L10nMap::find(u"error_StandardNotFound");
    ASSERT_NE(notFound, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        L10n::load(QString::fromLatin1(c.language));
        EXPECT_EQ(L10n::message(u"error_StandardNotFound"), QString::fromUtf8(c.notFound));
        EXPECT_EQ(notFound(), QString::fromUtf8(c.notFound));
        EXPECT_EQ(L10n::message(u"reference_data_mid_2980c84d_3850_4ab9_8055_b019a690d7f2"),
                  QString::fromUtf8(c.midAtlantic));
        EXPECT_EQ(L10n::message(u"reference_data_0000d9a2_3047_464f_a6ce_000cf94d092e"),
                  QStringLiteral("Computed Radiography"));
        EXPECT_EQ(L10n::message(u"error_loading_reference_data"), QStringLiteral("????"));
    }
}

TEST(MessageMapTest, KeysWithoutEntryGiveTheReadersFallbacks)
{
    L10n::load(u"de");
    // The default title key has no entry; lookups are exact and case-sensitive.
    for (const char16_t* key : {u"error_common_error", u"", u"ERROR_StandardNotFound", u"error_standardnotfound",
                                u"common_date_format", u"error_StandardNotFound ", u"reference_data_"}) {
        EXPECT_EQ(L10nMap::find(key), nullptr) << QString::fromUtf16(key).toStdString();
        // The empty result means that message() does not hand back the unknown key; nameOf(),
        // tested below, does. Comparing with QString() accepts a null or an empty string, since Qt
        // treats them as equal.
        EXPECT_EQ(L10n::message(key), QString());
    }
}

TEST(MessageMapTest, ReferenceDataIdentifiersAreNamedThroughTheirKey)
{
    L10n::load(u"en");
    struct Case
    {
        const char16_t* id;
        const char16_t* name;
    };
    // The key is "reference_data_" followed by the identifier with each hyphen turned into an
    // underscore and everything else kept. The first case thus looks up
    // reference_data_0000d9a2_3047_464f_a6ce_000cf94d092e. An empty or all-zero identifier gives
    // an empty name instead of a key.
    const Case cases[] = {
        {u"0000d9a2-3047-464f-a6ce-000cf94d092e", u"Computed Radiography"},
        // Upper-case digits form a key of their own, which has no entry: the key is the name.
        {u"0000D9A2-3047-464F-A6CE-000CF94D092E", u"reference_data_0000D9A2_3047_464F_A6CE_000CF94D092E"},
        {u"00000000-0000-0000-0000-000000000000", u""},
        {u"", u""},
        // No identifier of the usual form reaches the "mid_" key.
        {u"2980c84d-3850-4ab9-8055-b019a690d7f2", u"(UTC-02:00) Mid-Atlantic - Old"},
        {u"mid-2980c84d-3850-4ab9-8055-b019a690d7f2", u"Mid-Atlantic Standard Time"},
        {u"not a uuid", u"reference_data_not a uuid"},
    };
    for (const Case& c : cases) {
        const QString id = QString::fromUtf16(c.id);
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(ReferenceDataNames::nameOf(id), QString::fromUtf16(c.name));
    }
    // An identifier longer than the stack buffer takes the allocating path with the same result.
    const QString longId = QString(200, u'a') + u'-';
    EXPECT_EQ(ReferenceDataNames::nameOf(longId), QStringLiteral("reference_data_") + QString(200, u'a') + u'_');
    // Neighbouring hyphens are not merged: two of them give two underscores.
    EXPECT_EQ(ReferenceDataNames::keyOf(u"Ab-c--d"), QStringLiteral("reference_data_Ab_c__d"));
}

TEST(MessageMapTest, AccessorsReturnWhatTheNamedGettersReturn)
{
    // The returned catalogue is the one just made current, so reading by key, by member getter, by
    // free function and by text id must agree. No other language is loaded while the reference is
    // in use.
    const L10nInternal& german = L10n::load(u"de");
    EXPECT_EQ(L10n::message(u"error_StandardNotFound"), german.error_StandardNotFound());
    EXPECT_EQ(L10n::message(u"reference_data_0000d9a2_3047_464f_a6ce_000cf94d092e"),
              l10n_reference_data::reference_data_0000d9a2_3047_464f_a6ce_000cf94d092e(german));
    EXPECT_EQ(german.text(L10nTextId::error_StandardNotFound), german.error_StandardNotFound());
}

TEST(MessageMapTest, BlanksAndNoBreakSpacesAreKept)
{
    L10n::load(u"en");
    // The blank at the end belongs to the text and must not be trimmed.
    EXPECT_EQ(L10n::message(u"error_edit_image_dialog_user_hint_unsupported_file_title"),
              QStringLiteral("Image in incorrect file format "));
    EXPECT_EQ(L10n::message(u"error_StandardBoxService"),
              QStringLiteral("An error has occurred during connection to the Movra Tavrin box. Please try again a "
                             "little later. \nIf this error occurs repeatedly, please contact Movra support."));
    L10n::load(u"fr");
    EXPECT_TRUE(L10n::message(u"error_edit_image_dialog_user_hint_file_to_large").contains(QChar(0x00A0)));
}

} // namespace
} // namespace movra
