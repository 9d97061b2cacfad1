// The dynamic keys: the error texts the error box shows and the names of reference data,
// read through the message map.
#include "kivo_localization/l10n.h"
#include "kivo_localization/l10n_map.h"
#include "tests/kivo_localization/texts_b/table_reading.h"

#include <QSet>

#include <gtest/gtest.h>

namespace movra::texts_b_test {
namespace {

// The one reference key with "mid_" between the prefix and the identifier, which makes it 55
// characters long instead of 51. The shape test uses it twice: to exempt it from the length check
// and to expect it as the last entry, since "m" sorts after every hexadecimal digit.
const QString kMidKey = QStringLiteral("reference_data_mid_2980c84d_3850_4ab9_8055_b019a690d7f2");

// One pass over the map checks grouping, key length and order together, comparing each entry with
// the one before it. The totals are fixed numbers, so adding or removing a key means changing them
// here, and for an error key also the count in the translation test below.
TEST(MessageMapShape, ErrorKeysThenReferenceKeysInCaseInsensitiveOrder)
{
    const auto entries = L10nMap::entries();
    // 56 error keys and 4647 reference keys make 4703. A wrong size ends the test at once, so
    // back() is not called on an empty map further down.
    ASSERT_EQ(entries.size(), 4703u);

    std::size_t errorKeys = 0;
    std::size_t referenceKeys = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QStringView key = entries[i].key;
        if (key.startsWith(u"error_")) {
            ++errorKeys;
            // referenceKeys never falls back to zero, so a single reference key makes any later
            // error key fail. That keeps the error keys together at the front.
            EXPECT_EQ(referenceKeys, 0u) << "error key after a reference-data key: " << key.toString().toStdString();
        } else if (key.startsWith(u"reference_data_")) {
            ++referenceKeys;
            if (key != kMidKey) {
                // "reference_data_" has 15 characters and the identifier 36 (32 hexadecimal digits
                // and 4 underscores), which gives 51.
                EXPECT_EQ(key.size(), 51) << key.toString().toStdString();
            }
        } else {
            ADD_FAILURE() << "unexpected key " << key.toString().toStdString();
        }
        if (i > 0) {
            // The comparison is strict, so a duplicate fails as well as a wrong order, and so do
            // two keys that differ only in case. The guard on i is needed because i is unsigned:
            // at 0, i - 1 would wrap round to a huge index.
            EXPECT_LT(entries[i - 1].key.compare(key, Qt::CaseInsensitive), 0)
                << entries[i - 1].key.toString().toStdString() << " before " << key.toString().toStdString();
        }
    }
    EXPECT_EQ(errorKeys, 56u);
    EXPECT_EQ(referenceKeys, 4647u);
    EXPECT_EQ(entries.back().key, kMidKey);
    // "error_common_error_description" < "error_Critical" only when case is ignored.
    EXPECT_NE(L10nMap::find(u"error_Critical"), nullptr);
}

TEST(MessageMapShape, KeysAreExactAndCaseSensitive)
{
    // message() answers in the language loaded last, so the load has to come before the lookups.
    L10n::load(u"de");
    // Default title key of failures: not a message; the error box shows common_error instead.
    EXPECT_EQ(L10n::message(u"error_common_error"), QString());
    // The lookup gives an empty text here, not the key. That keeps it distinct from the nameless
    // record at the end of this test, whose text is its own key.
    EXPECT_EQ(L10n::message(u"error_UserUagAccessNotFound"), QString());
    // The same identifier as the North Carolina entry below, in capitals. The map is sorted
    // without regard to case, but a lookup must still not match a key that differs in case.
    EXPECT_EQ(L10n::message(u"reference_data_1AD39F96_5D52_4EFB_BEF5_2D8CC79DFE2D"), QString());
    // Hyphens are not turned into underscores either, so a caller holding an identifier in the
    // usual hyphenated form has to convert it first.
    EXPECT_EQ(L10n::message(u"reference_data_1ad39f96-5d52-4efb-bef5-2d8cc79dfe2d"), QString());
    EXPECT_EQ(L10n::message(u"reference_data_1ad39f96_5d52_4efb_bef5_2d8cc79dfe2d"), QStringLiteral("North Carolina"));
    // A record whose name comes with the backend's reference data: the key stands for it.
    EXPECT_EQ(L10n::message(u"reference_data_0003265e_e951_465e_8fdf_cd5c0345aca5"),
              QStringLiteral("reference_data_0003265e_e951_465e_8fdf_cd5c0345aca5"));
}

// One row of expected names. A text's position is its language, so the columns must stay in the
// order of kLanguages; otherwise a name would be compared with that of another language.
struct LanguageTexts
{
    const char* key;
    std::array<QStringView, 5> texts; // de, en, es, fr, nl
};

TEST(ReferenceDataTexts, NamesFollowTheCurrentLanguage)
{
    const LanguageTexts table[] = {
        {"reference_data_mid_2980c84d_3850_4ab9_8055_b019a690d7f2",
         {u"Mid-Atlantic Standard Time", u"Mid-Atlantic Standard Time", u"Hora estándar del Atlántico",
          u"Heure standard de la région du Mid-Atlantique", u"Mid-Atlantic Standard Time"}},
        // Same identifier without "mid_": the zone's display name.
        {"reference_data_2980c84d_3850_4ab9_8055_b019a690d7f2",
         {u"(UTC-02:00) Mittelatlantik - Alt", u"(UTC-02:00) Mid-Atlantic - Old",
          u"(UTC-02:00) Hora estándar del Atlántico", u"(UTC-02:00) Moyen-Atlantique - Ancien",
          u"(UTC-02:00) Midden-Atlantisch - oud"}},
        {"reference_data_1ad39f96_5d52_4efb_bef5_2d8cc79dfe2d",
         {u"North Carolina", u"North Carolina", u"Carolina del Norte", u"Caroline du Nord", u"North Carolina"}},
        {"reference_data_c9a52e80_798f_41a3_ae08_e81c88dbae16",
         {u"Rind (Milchprobe)", u"Bovine (milk)", u"Rind (Milchprobe)", u"Bovin (échantillon de lait)",
          u"Rund (melk)"}},
        {"reference_data_87c90b86_3c93_4a27_a3f5_fe2369dc7559",
         {u"Español", u"Español", u"Español", u"Español", u"Español"}},
        // A language is named in the language shown; in Spanish this one keeps its English name.
        {"reference_data_d5d2416c_3528_48c7_9cb0_54a046cf98f0",
         {u"Spanisch", u"Spanish", u"Spanish", u"Espagnol", u"Spaans"}},
        {"reference_data_b0b81182_99e3_4cd9_aa88_51bc04a6e5f1",
         {u"Deutsch", u"German", u"Alemán", u"Allemand", u"Duits"}},
        // Leading blanks are part of the names.
        {"reference_data_10acef59_e72c_470a_b709_c409fe27a55b",
         {u" Autorefraction", u"Autorefraction", u"Autorefraction", u"Autorefraction", u"Autorefraction"}},
        {"reference_data_7eedb648_d76c_46e5_870a_1c7e37e2528e",
         {u" Other", u" Other", u" Other", u" Other", u" Other"}},
        {"reference_data_1744be96_1fe0_4664_821d_c4428f49d620", {u"Ra", u"Ra", u"Ra", u"Ra", u"Ra"}},
    };
    // Language is the outer loop, so each one is loaded once for the whole table. With i = 3
    // French is loaded and the fourth column is compared: the North Carolina row then expects
    // "Caroline du Nord".
    for (std::size_t i = 0; i < kLanguages.size(); ++i) {
        L10n::load(QString::fromLatin1(kLanguages[i]));
        for (const LanguageTexts& row : table) {
            EXPECT_EQ(L10n::message(QString::fromLatin1(row.key)), row.texts[i].toString())
                << row.key << " in " << kLanguages[i];
        }
    }
}

TEST(ErrorTexts, KeysThatShareTheirTextsDoSoInEveryLanguage)
{
    // Each group is a source key and the keys that must show the same text. They are compared
    // within one language at a time, so the wording is free to change as long as the whole group
    // changes with it.
    const std::pair<const char*, std::vector<const char*>> groups[] = {
        {"error_common_error_description",
         {"error_StandardAzureB2CService", "error_StandardPartnerService", "error_StandardTenantService",
          "error_StandardTranslationService", "error_StandardUserService", "error_TenantNotFound",
          "error_UserNotFound"}},
        {"error_BoxAlreadyInUse", {"error_tavrin_box_dialog_configuration_serialnumber_error"}},
        {"error_StandardDatabaseService", {"error_StandardTypeNotSupported"}},
    };
    for (const char* language : kLanguages) {
        L10n::load(QString::fromLatin1(language));
        for (const auto& [source, sharing] : groups) {
            const QString text = L10n::message(QString::fromLatin1(source));
            // Without this check a group whose texts were all missing would pass, because empty
            // texts equal each other.
            ASSERT_FALSE(text.isEmpty()) << source;
            for (const char* key : sharing) {
                EXPECT_EQ(L10n::message(QString::fromLatin1(key)), text) << key << " in " << language;
            }
        }
    }
}

// An error text missing in a language would silently show the English one; only the texts the
// product deliberately keeps in English may equal it.
TEST(ErrorTexts, EveryErrorKeyIsTranslatedUnlessKeptInEnglishOnPurpose)
{
    // These must equal the English text in Spanish, French and Dutch.
    const QSet<QString> keptInAllThree{QStringLiteral("error_BoxAlreadyUpToDate"),
                                       QStringLiteral("error_BoxInMaintenanceMode"),
                                       QStringLiteral("error_edit_image_dialog_picture_dimenson_to_small_logo"),
                                       QStringLiteral("error_loading_reference_data")};
    // These are kept in English in Spanish only; French and Dutch must still differ from the
    // English text.
    const QSet<QString> keptInSpanish{QStringLiteral("error_ExternalLabAccountInactive"),
                                      QStringLiteral("error_PetOwnerCountryNotSupported"),
                                      QStringLiteral("error_edit_image_dialog_picture_dimenson_to_small"),
                                      QStringLiteral("error_edit_image_dialog_picture_dimenson_to_small_title"),
                                      QStringLiteral("error_edit_image_dialog_user_hint_file_to_large"),
                                      QStringLiteral("error_edit_image_dialog_user_hint_file_to_large_title"),
                                      QStringLiteral("error_edit_image_dialog_user_hint_unsupported_file"),
                                      QStringLiteral("error_edit_image_dialog_user_hint_unsupported_file_title"),
                                      QStringLiteral("error_form_field_not_completed_title"),
                                      QStringLiteral("error_form_field_not_completed_description")};

    // The keys come from the map itself, so a new error key is checked without being listed here.
    QStringList keys;
    for (const L10nMapEntry& entry : L10nMap::entries()) {
        if (entry.key.startsWith(u"error_")) {
            keys.append(entry.key.toString());
        }
    }
    // Guards the loops below, which would pass without checking anything if no key had been
    // collected.
    ASSERT_EQ(keys.size(), 56);

    // The English texts are copied out first, because message() stops returning them once another
    // language is loaded.
    L10n::load(u"en");
    QHash<QString, QString> english;
    for (const QString& key : keys) {
        english.insert(key, L10n::message(key));
        // An empty English text would make the comparison below meaningless: any translation would
        // differ from it.
        EXPECT_FALSE(english.value(key).isEmpty()) << key.toStdString();
    }
    for (const char* language : {"es", "fr", "nl"}) {
        L10n::load(QString::fromLatin1(language));
        for (const QString& key : keys) {
            // The exception works both ways: a listed text that gets translated fails too, so its
            // key must then leave the set. For example, error_form_field_not_completed_title has
            // to equal the English text in Spanish but differ from it in French and Dutch.
            const bool kept = keptInAllThree.contains(key) ||
                              (QLatin1String(language) == QLatin1String("es") && keptInSpanish.contains(key));
            const QString text = L10n::message(key);
            if (kept) {
                EXPECT_EQ(text, english.value(key)) << key.toStdString() << " in " << language;
            } else {
                EXPECT_NE(text, english.value(key)) << key.toStdString() << " is untranslated in " << language;
            }
        }
    }
}

TEST(ErrorTexts, BlanksAndLineBreaksAreKept)
{
    L10n::load(u"en");
    // The blank before the line break belongs to the text, so trimming line ends in the catalogue
    // would fail here.
    EXPECT_EQ(L10n::message(u"error_StandardBoxService"),
              QStringLiteral(
                  "An error has occurred during connection to the Movra Tavrin box. Please try again a little later. \n"
                  "If this error occurs repeatedly, please contact Movra support."));
    EXPECT_EQ(L10n::message(u"error_edit_image_dialog_user_hint_file_to_large"),
              QString::fromUtf16(u"Select a smaller image with a maximum size of 3\u00A0MB."));
    for (const char* language : kLanguages) {
        L10n::load(QString::fromLatin1(language));
        // The title ends in a blank in all five languages, and a caller that appends to it gets
        // the separator from the text.
        EXPECT_TRUE(
            L10n::message(u"error_edit_image_dialog_user_hint_unsupported_file_title").endsWith(QLatin1Char(' ')))
            << language;
        EXPECT_EQ(L10n::message(u"error_loading_reference_data"), QStringLiteral("????")) << language;
    }
    L10n::load(u"fr");
    EXPECT_TRUE(
        L10n::message(u"error_PmsStandardCreateFailed").contains(QStringLiteral("plus tard. \nSi cette erreur")));
}

} // namespace
} // namespace movra::texts_b_test
