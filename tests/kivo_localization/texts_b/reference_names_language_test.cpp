// Reference data shown in a German, Spanish, French or Dutch screen speaks that language: a
// name may equal its English text only where the name is the same word in both languages.
#include "kivo_localization/l10n.h"
#include "tests/kivo_localization/texts_b/table_reading.h"

#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

namespace movra::texts_b_test {
namespace {

// One exemption from the rule that a translated name differs from the English one. It covers every
// pairing of its keys and languages: two keys with de, fr and nl permit six pairs. One test uses
// the pairs to excuse equal texts, the other demands that each pair is really equal, so an entry
// may list only languages in which all its keys match English.
struct SameAsEnglish
{
    QStringList keys;      // without the prefix "reference_data_"
    QStringList languages; // de, es, fr, nl
    // Printed when an entry turns out to be stale; it plays no part in deciding whether a name is
    // allowed.
    const char* reason;
};

// English is left out because it is the text compared against. The order matters: the test for
// stale entries turns a position in this list into a column of the text table, so the codes must
// keep the order of kLanguages without "en".
const QStringList kAll{QStringLiteral("de"), QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("nl")};

// Adjacent string literals join without a separator, so each literal of a longer list needs its
// closing blank. Without it two keys would fuse into one that has no table row, and the test for
// stale entries would stop there.
QStringList split(const char* text)
{
    // Skipping empty parts lets a doubled or trailing blank pass without adding an empty key.
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Every name that may read as its English text, and why.
const QList<SameAsEnglish>& sameAsEnglish()
{
    // Built on the first call, which comes while the tests run and kAll is already initialised,
    // and then shared by reference. A name that equals English in a further language needs that
    // language in its entry or in a second entry for the same key, as mayEqualEnglish merges them.
    static const QList<SameAsEnglish> list{
        {split("0000d9a2_3047_464f_a6ce_000cf94d092e 03dce41a_3fd0_41d7_9901_c0c62aa74d07 "
               "0c8caa19_bb01_4459_88f2_3a021bd0abc7 14d5ae8c_50bd_461b_a036_80ac2bcaa3e7 "
               "19dc9a3d_c79b_42f1_b3a4_ea7b14351875 1c0c2c47_5c75_46f1_9347_ebc04acd75cd "
               "1f5cfc69_bc3b_4419_8d81_c1f2649cd411 21758b50_df72_49c5_a4d1_ad846a26f2f1 "
               "27db31cf_461d_4751_846d_c813b077e130 2ae91df2_dbae_40d4_afeb_409d8b970f2b "
               "35d28d55_b116_46dc_bb5b_d815d882f046 4112e45a_c9d2_4d03_8902_fbc04fe974c0 "
               "4413970b_2bff_4bfe_8745_3afa9012c53a 53452d6d_b948_4b11_8b2c_1892f7d217ec "
               "59e88af3_6f27_417c_acc9_59f31b2a8b82 5ba2cf4d_3ae8_4342_9fee_d0d9c54f4021 "
               "645ae3c3_a21d_49a0_9fb1_6e9d949fa844 66ef474b_37c5_46fe_9462_d5a2b13df043 "
               "67093cc9_eb4a_47bf_a303_f772530f8679 6a79b214_b037_4b57_a208_295a08a21fe6 "
               "73c30db9_34f1_4aa2_9796_60fbf7e0bcd9 7615ad34_4758_45af_8305_779c8a120fea "
               "764db4fd_f750_484e_bac1_5156765e4956 7eedb648_d76c_46e5_870a_1c7e37e2528e "
               "8402b905_150f_40f9_89f6_2df8b0a12693 854237f9_3826_4167_a184_2015ad524677 "
               "88bd4f41_5f66_48a8_9a0d_e6b5efba2233 8a56c5ae_f482_44de_976f_9b7f40343a8e "
               "8e577893_0674_4d59_bf77_fbc6870cdb6c 92e97b5a_97dd_446d_b0c4_6a4c9af81ecd "
               "9b1bbc2d_48c5_4fbc_81d1_7d2995d182bd a636714b_ae8c_4bd5_9b1e_a0311057ad51 "
               "ab16029a_d68c_4ee1_b035_53d60d95f708 b3889190_861a_4a65_a048_7ae686c41de7 "
               "b7a06c30_d84b_4543_a1e2_42756892326a ba0eb96e_4ef2_48a2_9272_c8592634636b "
               "babc4375_dfc2_4e61_b0dc_a06b6aea3528 c07199e4_50d7_410c_93a2_802bf6999383 "
               "c7c0c9a4_298d_4cd8_97c2_33f83132f018 ca39ba3c_6622_4c70_96f2_d7ada99f2886 "
               "ca604c22_3bd8_4cb0_a218_c8b69dcdca0b d29cf80c_a954_4c4c_a5be_f2852433c90d "
               "d2ae120e_3146_449e_9ea7_e39c91786975 d60cfb1f_0dde_41ba_b687_31c71b487ace "
               "d90d5869_d0f4_4bb6_b7bd_7e1e31d9923e dbca5915_43eb_4f9c_a7d2_620ed2f8e5cb "
               "e076c447_18a0_40d9_918a_8c4a71def0f4 eb359a2f_3ddf_46a4_8394_fde4aec4ff6f "
               "f0365c61_d96a_43de_9f4a_4c9010c3e432 f6ecd24b_4c28_4b85_acb9_5bd9545600ed "
               "fab7298b_50f6_4d59_885c_45fa441e936f"),
         kAll, "imaging modalities keep their names of the DICOM standard in every language"},
        {split("10acef59_e72c_470a_b709_c409fe27a55b"), split("es fr nl"),
         "an imaging modality; only its German text differs, by a leading blank"},
        {split("1aab34a3_bda2_4e21_8a99_380d0783f4a0 87c90b86_3c93_4a27_a3f5_fe2369dc7559 "
               "e0b301be_a26b_4e69_a454_c53f2700991f e8b3000f_0b9f_4818_a990_cb0bc67692c7 "
               "f07b9fb0_fe0a_485d_a74e_31ba068ac11b"),
         kAll, "a language named in itself, as a box offers it"},
        {split("0b950d7a_b28d_4c0d_b06e_6e307b52d015 67f4a686_c105_4a7f_8431_76d3c091b21e "
               "d5d2416c_3528_48c7_9cb0_54a046cf98f0 e0b3ee17_2a44_4f56_b06c_3f662a5f6707"),
         split("es"), "Polish, Slovenian, Spanish and Norwegian keep their English names in Spanish"},
        {split("1ad39f96_5d52_4efb_bef5_2d8cc79dfe2d"), split("de nl"),
         "North Carolina keeps its name in German and Dutch"},
        {split("mid_2980c84d_3850_4ab9_8055_b019a690d7f2"), split("de nl"),
         "the standard name of a time zone, kept in German and Dutch"},
        {split("c2d32648_4371_4ade_ab81_fa4398d9a2d5"), split("fr nl"),
         "Yangon (Rangoon) reads the same in French and Dutch"},
        {split("1744be96_1fe0_4664_821d_c4428f49d620"), kAll, "\"Ra\" is an abbreviation"},
        {split("231530d8_c9c6_4da9_8f81_b26d1aaca093 606900cc_b79b_41d4_90a2_4faffcb40400"), kAll,
         "a breed's proper name (Kyi Leo, Maine Coon)"},
        {split("d6b8b148_d0fe_40ef_9aee_f989deddd9b3 93088ddc_b831_45ea_a7f3_9b7731e32769"), kAll,
         "an analyser or connection named as its maker names it"},
        {split("a1fc0ea0_a774_4996_85ce_603b3ecd513c"), split("de es fr"), "a rapid test's product name"},
        {split("d07a1a52_3d9d_47bc_8a6f_2b9c06de6b9e"), split("es"),
         "the Spanish text of the Bactrian camel is the English one"},
        {split("39220a2f_e454_4b81_840d_e8e47bda6273"), kAll, "Alaska is Alaska in every language"},
        // Words that are spelt the same in the other language.
        {split("23cdb6fa_22fa_426b_9354_a653b835014e 4b1f0713_bec1_470f_85c9_7d90556e2989 "
               "7e54e2db_7055_47a5_bbe7_698bc714a177 fabc5334_b3c2_44ab_97ed_c8e43763d373"),
         kAll, "Jaguar, Wombat, Tapir, Chinchilla"},
        {split("01c390e0_5111_49ce_a0dc_9ba092fd7ec4 500bd16f_20b6_4802_8723_69c38bbd76f2 "
               "cade6184_819c_42d1_9033_5bf79ad09f5b b7f9553a_5dd1_4571_98e9_5d6af727bc2c"),
         split("de"), "German Leopard, Tiger, Degu, Interpretation"},
        {split("02a66aba_812c_4dc5_bffd_58943027cce4 0e0716fb_5296_4605_aeb4_4e64ad95bba3 "
               "4759cf9b_c83e_4ddb_9d27_138325c40498"),
         split("de nl"), "German and Dutch Zebra, Wolf, Otter"},
        {split("c4095b66_b38e_49ea_9621_63d9e1eb6474 ee45fe1b_d82a_465d_8b88_4af5ea4d9306"), split("de fr nl"),
         "German, French and Dutch Hamster, Lama"},
        {split("dd92ad01_b2ae_477c_9bac_aba6dcb446ec"), split("de fr"), "German and French Orange"},
        {split("386495ef_5ac4_4750_8529_be27f0d08ec9 5d0e883f_d635_468a_ac98_f83f26b6d2b1"), split("fr nl"),
         "French and Dutch Lynx, Rat"},
        {split("99517b44_9221_45b9_a331_5c6fb740e2ab"), split("es nl"), "Spanish and Dutch Alpaca"},
        {split("42137316_089b_4957_a465_56766360f8c2"), split("es"), "Spanish Iguana"},
        {split(
             "00034f65_d157_4bd8_9f70_62c7bc2a2d52 091cb7e8_a7e2_4b12_95b6_59b9ae759c96 0c1097db_255f_4b1f_967f_335fa2f9e459 106ce4fa_7b36_4863_86c7_64453affe07c"),
         kAll, "breeds named after a person, a place or a breeder read the same in every language"},
        {split("0c9be457_37bb_48c2_8cf5_b23d286d826e 1275dc5a_cfb1_474c_aff9_fa476014d2ce"), split("es fr"),
         "Simmental and Texel are the breeds' names in Spanish and French"},
        {split("11d2cf34_e187_48b4_8af3_edfe2d459d0b"), split("es"),
         "the Spanish name of the Merino Landschaf is the breed's own"},
        {split("1dab56a5_7c1b_4147_a74b_8e9dced18140 588113d7_cc45_401d_8f19_e2298e695d7a "
               "ef6dba50_e90e_460c_94ca_56b4e61c41f4 0189973c_e341_4e0a_8753_26af0cfd52a5 "
               "fe6d810f_2cbf_4477_9d3f_d5c9991aef81"),
         split("fr"), "French Crocodile, Hermaphrodite, Lion, Description, Solution"},
        {split(
             "14dc6494_9e41_4509_a747_28bd241df4fe 14ddde25_a209_40b7_85f5_544eb1bfb83c 15047ba2_eec2_445a_abf1_f68b9289fa07 1517c780_e1da_4868_b86b_707910c21e6d "
             "15278b52_87d2_482f_bd38_6bdae57e74b8 153825d9_1644_44a7_8ce1_62be092e2fbe 15486f29_b524_4394_952d_8f4338c48de8 157631c7_7536_4083_8bda_1106270d5f31 "
             "1577ecf7_2d9e_4836_84d6_8ce937c75fd1 157d550c_de26_4bd1_9c34_30ec681ce24f 158b9379_663e_453d_bf5a_c2c56a3859f0 159fa74b_b031_45f1_be77_6604d5ae29f7 "
             "15a1c388_f4f8_46c0_9be6_4e4d34869f82 15c631e8_fbd9_482a_bb55_7ef2065108d9 15c9cddf_ae1c_4832_971d_b20ea999bd59 15d61e5c_fd77_4947_89ad_5d879d6879dd "
             "160cb1c3_3f02_4d81_b295_7f4f644fd7ca 16315a8a_d982_46e8_90e7_101828e3778e 1637b89a_3485_49aa_aaba_17d57a24b14f 164c5734_41e7_4910_9d8a_e379f9aa587d "
             "16ab21e2_04a2_4f5c_adb9_f43db32f0a6d 16cba47c_9636_43d1_b773_55450a21d525 16f43a2c_6186_4a3c_8e1b_e70481808c84 172f37ee_c662_402e_9cc8_75b8fa00e1b7 "
             "174593d2_7475_4ed5_8650_ba674f02d68a 17484a5b_d682_4ef0_a7ef_511f63f1a697 176d4bdf_4c53_4330_974d_5908a1bee8cf 17d8fb41_9bc1_4187_baed_d48cf7601015 "
             "181467ad_7b3b_4dea_8572_a3757e665ba1 18225a33_493b_4a09_af21_a814819598e3"),
         kAll, "a state of the United States keeps its English name in de, es, fr, nl"},
        {split(
             "1557d617_924a_43d9_b4ae_7ff61e0a5bb2 15ab7a42_2fad_4b75_9754_969659e5aad7 16780a3c_9caa_4c11_b3b3_232947aa17ad 1695c412_ff42_4162_b013_3880250de28d "
             "16974ad7_718b_461b_9f9c_812e897f5c8b 16f2a64e_686b_4e20_a068_f73a9d33dcb5 172ab818_b9b1_4eeb_9c07_ad0b7e72df21 172b1977_9824_4eba_b404_0fee0efd1861 "
             "17fdbe78_5e33_4f77_97ce_899a62c07573"),
         split("de nl"), "a state of the United States keeps its English name in de, nl"},
        {split(
             "15596d57_f74e_4121_8c8f_87934e417744 15608668_3784_4e19_bd7f_72eb45053698 17aab7d7_6678_4b15_959f_2cb39b7b78b9"),
         split("de es nl"), "a state of the United States keeps its English name in de, es, nl"},
        {split("1561779e_e9e5_4498_ac18_0e01001c39ae"), split("de"),
         "a state of the United States keeps its English name in de"},
        {split(
             "15f1db98_e8d8_4728_83b6_6dfbe46222f0 160cf279_efb2_4a24_91aa_e8279bdc5fc1 161ca2c2_d3dc_4923_b44c_848e32485e27 16535b42_58f5_4abc_b8e2_a435ddb0152c "
             "166e5a45_9911_449d_9c44_bd96d004ae3b 167e6ed8_904d_4bd3_9dc4_5e0c30cd17d7 16d687f8_a2e1_4035_8673_8414ebdd4e51"),
         split("de fr nl"), "a state of the United States keeps its English name in de, fr, nl"},
        {split("1524c0f7_69e3_413f_a371_07a28317757a"), split("es"),
         "a state of the United States keeps its English name in es"},
        {split("13eb29b7_0470_42ab_ad9e_36e1062d8792"), split("es"), "the country's own name in es"},
        {split("14405572_dc2f_46f0_be2e_b3494478002f 1440e9a4_76b0_4b9e_9536_92706ab67fc4"), split("fr"),
         "the country's own name in fr"},
    };
    return list;
}

// Takes the full key with its prefix, unlike the keys in the list, and a language code as kAll
// spells it.
bool mayEqualEnglish(const QString& key, const QString& language)
{
    // The lambda runs once, on the first call, and captures nothing, so the map does not depend on
    // the arguments of that call. The hash spares a search through the whole list for each name
    // that equals its English text.
    static const QHash<QString, QStringList> allowed = [] {
        QHash<QString, QStringList> byKey;
        for (const SameAsEnglish& entry : sameAsEnglish()) {
            for (const QString& key : entry.keys) {
                // The index operator creates an empty list for a new key and += extends an
                // existing one, so a key found in several entries gathers the languages of all of
                // them. A plain assignment would keep only those of the last entry.
                byKey[QStringLiteral("reference_data_") + key] += entry.languages;
            }
        }
        return byKey;
    }();
    // A key without an entry yields an empty list, so such a name may not equal English in any
    // language.
    return allowed.value(key).contains(language);
}

// Reads the source table rather than the catalogue, so the tests compare with the cells as they
// are written. A failed read records a test failure but still returns an empty list, so callers
// need a check that an empty list cannot pass.
QList<TableRow> namedReferenceData()
{
    QString error;
    const auto rows = readTextTable(QStringLiteral(MOVRA_TEXTS_DIR "/../message_keys.tsv"), &error);
    // The fatal ASSERT macros work only in functions that return void, so this one records the
    // failure and carries on.
    EXPECT_TRUE(rows.has_value()) << error.toStdString();
    QList<TableRow> named;
    // After a failed read there is no value to dereference, so value_or supplies an empty list and
    // the loop does nothing.
    for (const TableRow& row : rows.value_or(QList<TableRow>{})) {
        // Index 1 is the English cell, as kLanguages begins with de, en. A row without English
        // text has nothing to be compared with and is left out, so it does not count towards the
        // expected number of names.
        if (row.key.startsWith(QLatin1String("reference_data_")) && !row.texts[1].isEmpty()) {
            named.append(row);
        }
    }
    return named;
}

// The catalogue's own text in each language, so a cell left empty (which the catalogue fills
// with the English text) counts as English.
TEST(ReferenceNamesLanguage, NoNameIsItsEnglishTextUnlessTheWordIsTheSame)
{
    const QList<TableRow> rows = namedReferenceData();
    // Guards against a hollow pass: with an empty list the loops would do nothing and no name
    // would be reported. Adding or removing a reference name that has an English text means
    // changing this number.
    ASSERT_EQ(rows.size(), 349);
    QStringList english;
    for (const char* language : {"de", "es", "fr", "nl"}) {
        // Sets the language in which the L10n::message calls below answer, so it has to come
        // before the inner loop.
        L10n::load(QString::fromLatin1(language));
        for (const TableRow& row : rows) {
            const QString text = L10n::message(row.key);
            // The comparison is exact, so case, accents and blanks count. One imaging modality
            // shows this: a leading blank makes its German text differ, so its entry lists only
            // es, fr and nl. The exemptions are consulted only when the texts are equal.
            if (text == row.texts[1] && !mayEqualEnglish(row.key, QString::fromLatin1(language))) {
                // One arg call with three strings fills all the places in a single pass. Chained
                // calls could also replace a marker such as %2 that happens to occur inside a text
                // already inserted.
                english.append(QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(language), row.key, text));
            }
        }
    }
    // Checked once after all four languages, so a single run lists every offending name with its
    // language and key.
    EXPECT_TRUE(english.isEmpty()) << english.size() << " names in English:\n"
                                   << english.join(QLatin1Char('\n')).toStdString();
}

// An entry of the list above that no longer matches its name is stale and would hide a fault.
TEST(ReferenceNamesLanguage, EveryAllowedSameNameIsStillTheSame)
{
    QHash<QString, TableRow> byKey;
    for (const TableRow& row : namedReferenceData()) {
        byKey.insert(row.key, row);
    }
    for (const SameAsEnglish& entry : sameAsEnglish()) {
        for (const QString& shortKey : entry.keys) {
            const QString key = QStringLiteral("reference_data_") + shortKey;
            // Fatal because the index operator below would insert an empty row for an unknown key.
            // All texts of such a row are equal, so the comparison would pass for a name that does
            // not exist.
            ASSERT_TRUE(byKey.contains(key)) << key.toStdString() << " (" << entry.reason << ")";
            for (const QString& language : entry.languages) {
                // Converts a position in kAll to one in TableRow::texts, which also holds English
                // at 1. German stays at 0 and the others move up by one: es from 1 to 2, fr from 2
                // to 3, nl from 3 to 4. Entries must use codes from kAll only, since indexOf
                // returns -1 for others.
                const int l = int(kAll.indexOf(language)) + (language == QLatin1String("de") ? 0 : 1);
                // Compares the raw table cells. The English cell is known to be filled, so an
                // empty cell differs from it and fails here: an exemption cannot stand in for a
                // missing text, and the cell has to repeat the English word.
                EXPECT_EQ(byKey[key].texts[std::size_t(l)], byKey[key].texts[1])
                    << key.toStdString() << " in " << language.toStdString() << " (" << entry.reason << ")";
            }
        }
    }
}

// Languages are listed by their names in the language shown (the settings' language list).
TEST(ReferenceNamesLanguage, LanguageNamesAreWrittenInTheLanguageShown)
{
    // These keys carry their prefix because they go straight to L10n::message, whereas the keys of
    // the exemption list get it added in code.
    const char* german = "reference_data_b0b81182_99e3_4cd9_aa88_51bc04a6e5f1";
    const char* dutch = "reference_data_98240284_dc0c_4372_8966_7fbf6e8f52e8";
    const char* french = "reference_data_520a7dc8_1de2_41d3_a148_4fc3b4b9abac";
    // Each case holds the same three names as one language writes them. The expectations below
    // pick them by position, so the order must be the same in every case.
    const struct
    {
        const char* language;
        std::array<const char*, 3> names; // German, Dutch, French
    } cases[] = {
        {"de", {"Deutsch", "Niederländisch", "Französisch"}},
        {"es", {"Alemán", "Neerlandés", "Francés"}},
        {"fr", {"Allemand", "Néerlandais", "Français"}},
        {"nl", {"Duits", "Nederlands", "Frans"}},
    };
    for (const auto& c : cases) {
        L10n::load(QString::fromLatin1(c.language));
        // The names contain letters outside ASCII and are read as UTF-8; fromLatin1 would turn the
        // two bytes of the ö in Französisch into two characters. Keys and language codes are plain
        // ASCII, so fromLatin1 is enough for them.
        EXPECT_EQ(L10n::message(QString::fromLatin1(german)), QString::fromUtf8(c.names[0])) << c.language;
        EXPECT_EQ(L10n::message(QString::fromLatin1(dutch)), QString::fromUtf8(c.names[1])) << c.language;
        EXPECT_EQ(L10n::message(QString::fromLatin1(french)), QString::fromUtf8(c.names[2])) << c.language;
    }
}

} // namespace
} // namespace movra::texts_b_test
