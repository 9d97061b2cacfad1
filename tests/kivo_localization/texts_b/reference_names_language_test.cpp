// Reference data shown in a German, Spanish, French or Dutch screen speaks that language: a
// name may equal its English text only where the name is the same word in both languages.
#include "kivo_localization/l10n.h"
#include "tests/kivo_localization/texts_b/table_reading.h"

#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

namespace movra::texts_b_test {
namespace {

struct SameAsEnglish
{
    QStringList keys;      // without the prefix "reference_data_"
    QStringList languages; // de, es, fr, nl
    const char* reason;
};

const QStringList kAll{QStringLiteral("de"), QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("nl")};

QStringList split(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Every name that may read as its English text, and why.
const QList<SameAsEnglish>& sameAsEnglish()
{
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
    };
    return list;
}

bool mayEqualEnglish(const QString& key, const QString& language)
{
    static const QHash<QString, QStringList> allowed = [] {
        QHash<QString, QStringList> byKey;
        for (const SameAsEnglish& entry : sameAsEnglish()) {
            for (const QString& key : entry.keys) {
                byKey[QStringLiteral("reference_data_") + key] += entry.languages;
            }
        }
        return byKey;
    }();
    return allowed.value(key).contains(language);
}

QList<TableRow> namedReferenceData()
{
    QString error;
    const auto rows = readTextTable(QStringLiteral(MOVRA_TEXTS_DIR "/../message_keys.tsv"), &error);
    EXPECT_TRUE(rows.has_value()) << error.toStdString();
    QList<TableRow> named;
    for (const TableRow& row : rows.value_or(QList<TableRow>{})) {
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
    ASSERT_EQ(rows.size(), 285);
    QStringList english;
    for (const char* language : {"de", "es", "fr", "nl"}) {
        L10n::load(QString::fromLatin1(language));
        for (const TableRow& row : rows) {
            const QString text = L10n::message(row.key);
            if (text == row.texts[1] && !mayEqualEnglish(row.key, QString::fromLatin1(language))) {
                english.append(QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(language), row.key, text));
            }
        }
    }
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
            ASSERT_TRUE(byKey.contains(key)) << key.toStdString() << " (" << entry.reason << ")";
            for (const QString& language : entry.languages) {
                const int l = int(kAll.indexOf(language)) + (language == QLatin1String("de") ? 0 : 1);
                EXPECT_EQ(byKey[key].texts[std::size_t(l)], byKey[key].texts[1])
                    << key.toStdString() << " in " << language.toStdString() << " (" << entry.reason << ")";
            }
        }
    }
}

// Languages are listed by their names in the language shown (the settings' language list).
TEST(ReferenceNamesLanguage, LanguageNamesAreWrittenInTheLanguageShown)
{
    const char* german = "reference_data_b0b81182_99e3_4cd9_aa88_51bc04a6e5f1";
    const char* dutch = "reference_data_98240284_dc0c_4372_8966_7fbf6e8f52e8";
    const char* french = "reference_data_520a7dc8_1de2_41d3_a148_4fc3b4b9abac";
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
        EXPECT_EQ(L10n::message(QString::fromLatin1(german)), QString::fromUtf8(c.names[0])) << c.language;
        EXPECT_EQ(L10n::message(QString::fromLatin1(dutch)), QString::fromUtf8(c.names[1])) << c.language;
        EXPECT_EQ(L10n::message(QString::fromLatin1(french)), QString::fromUtf8(c.names[2])) << c.language;
    }
}

} // namespace
} // namespace movra::texts_b_test
