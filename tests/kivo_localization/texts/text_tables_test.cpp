// Checks on the text tables themselves: the texts we were given are kept byte for byte,
// every message of our groups has its five texts, and the rules that hold across
// languages (texts kept in English, product words, French punctuation) are not broken
// by a later edit.
#include "text_tables.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace movra::texts_test {
namespace {

// Reads and merges the tables on the first call and hands out the same object afterwards. If
// loading fails, the failure is recorded in the test that happened to call first; later callers
// get the empty table and no second message.
const Table& allTables()
{
    static const Table table = [] {
        QString error;
        std::optional<Table> t = readAllTables(&error);
        if (!t) {
            ADD_FAILURE() << error.toStdString();
            return Table{};
        }
        return *t;
    }();
    return table;
}

// Reads the file again on each call and returns a copy, empty if reading failed. Tests that go
// file by file can name the file in their messages, which the merged table no longer tells.
Table ownTable(const char* file)
{
    QString error;
    std::optional<Table> t =
        readTextTable(sourceDir() + QStringLiteral("/kivo_localization/data/texts/") + QLatin1String(file), &error);
    if (!t) {
        ADD_FAILURE() << error.toStdString();
        return {};
    }
    return *t;
}

// Gives an empty string for an unknown key or language, because QHash::value falls back to a row
// of empty strings. A missing key thus looks like an empty text, so a test that must tell them
// apart has to ask rows.contains first.
QString cell(const QString& key, const QString& language)
{
    const TableRow row = allTables().rows.value(key);
    const int index = languageIndex(language);
    return index < 0 ? QString() : row[std::size_t(index)];
}

QString cell(const QString& key, const char* language)
{
    return cell(key, QString::fromLatin1(language));
}

std::string show(const QString& text)
{
    // Makes invisible differences visible in failure messages.
    QString s = text;
    // A no-break space prints like an ordinary blank, so "3<NBSP>MB" and "3 MB" would otherwise
    // look the same in a report.
    s.replace(QChar(0x00A0), QStringLiteral("<NBSP>")).replace(QLatin1Char('\n'), QStringLiteral("<LF>"));
    return s.toStdString();
}

// The tables held to the stricter rules on complete texts, key spelling, French punctuation and
// product names. readAllTables picks up a new file in data/texts by itself, but these tests cover
// it only once it is listed here.
constexpr const char* kOwnTables[] = {"shared.tsv", "medical.tsv", "lab_orders.tsv"};

// German is the only text of these: the other languages show nothing, on purpose.
const QSet<QString> kGermanOnly{
    QStringLiteral("external_pms_animal_data_incomplete_error"),
    QStringLiteral("external_pms_complete_animal_data_tooltip"),
    QStringLiteral("external_pms_complete_animal_hint_headline"),
    QStringLiteral("external_pms_complete_veterinarian_data_tooltip"),
    QStringLiteral("external_pms_complete_veterinarian_hint_headline"),
    QStringLiteral("external_pms_veterinarian_not_assigned_error"),
};

// Compares in one direction: each text of the fixture must be in the tables, while the tables may
// hold more.
TEST(GivenTexts, AreInTheTablesByteForByte)
{
    QString error;
    const std::optional<QList<GivenText>> given = readGivenTexts(QStringLiteral(MOVRA_TEXTS_FIXTURE), &error);
    // `given` is dereferenced below, so a failed read has to end the test here.
    ASSERT_TRUE(given.has_value()) << error.toStdString();
    // A fixture cut short would still pass the loop, having little to compare; the lower bound
    // guards against that.
    ASSERT_GT(given->size(), 500);
    for (const GivenText& g : *given) {
        SCOPED_TRACE(g.key.toStdString() + " / " + g.language.toStdString());
        // Without this check a missing key would be reported as an empty text, and would even pass
        // where the given text is empty.
        ASSERT_TRUE(allTables().rows.contains(g.key)) << "no table defines the key";
        EXPECT_EQ(show(cell(g.key, g.language)), show(g.text));
    }
}

TEST(OwnTables, EveryMessageHasItsFiveTexts)
{
    for (const char* file : kOwnTables) {
        const Table table = ownTable(file);
        // An empty table would let the loop below pass with nothing checked.
        ASSERT_FALSE(table.keys.isEmpty()) << file;
        for (const QString& key : table.keys) {
            const TableRow& row = table.rows[key];
            // German is required even for the keys in kGermanOnly, which are exempt in the other
            // languages alone.
            EXPECT_FALSE(row[0].isEmpty()) << file << ": " << key.toStdString() << " has no German text";
            for (std::size_t l = 1; l < row.size(); ++l) {
                if (kGermanOnly.contains(key)) {
                    // The exception is enforced too: filling in a translation fails until the key
                    // is taken out of kGermanOnly.
                    EXPECT_TRUE(row[l].isEmpty()) << key.toStdString() << " must stay empty in " << kLanguages[l];
                } else {
                    EXPECT_FALSE(row[l].isEmpty())
                        << file << ": " << key.toStdString() << " has no text in " << kLanguages[l];
                }
            }
        }
    }
}

TEST(OwnTables, KeysAreValidAndNotMessageMapKeys)
{
    // Capitals are allowed after the first letter, so lab_orderId would pass, while Lab_order and
    // 2nd_order would not.
    static const QRegularExpression snake(QStringLiteral("^[a-z][A-Za-z0-9_]*$"));
    for (const char* file : kOwnTables) {
        // Binding the loop to a data member keeps the temporary Table alive until the loop ends.
        for (const QString& key : ownTable(file).keys) {
            EXPECT_TRUE(snake.match(key).hasMatch()) << key.toStdString();
            EXPECT_FALSE(key.startsWith(QLatin1String("error_")) || key.startsWith(QLatin1String("reference_data_")))
                << key.toStdString() << " belongs in the message map";
        }
    }
}

// Where the Spanish text deliberately is the English one.
TEST(OwnTables, SpanishKeepsTheEnglishTextWhereIntended)
{
    // Changing just the Spanish or just the English text of a listed key breaks the test; edit
    // both together or take the key off the list.
    const QStringList keys{
        // shared
        "combo_box_invalid_option_selected_validation_message", "common_estimated_label",
        "common_partner_type_distributor", "common_partner_type_maintenance_operator", "common_role_veterinarian",
        "multi_select_combo_box_delete_selected_item_tooltip", "tooltip_action_toogle_stepper",
        "tooltip_clear_serach_field", "tooltip_delete_combo_box_item", "box_sidebar_add_box_button_label",
        "quarro_knowledge_page_tooltip", "quarro_knowledge_database_link",
        // medical cases and results
        "connect_patient_with_result_dialog_medical_case", "connect_patient_with_result_dialog_medical_cases",
        "connect_patient_with_result_dialog_title", "edit_medical_case_view_confirmation_dialog_text",
        "edit_medical_case_view_treatment_section_title_external_lab", "lab_order_info_dialog_title",
        "lab_order_result_dialog_assign_button_label", "medical_case_checkout_dialog_text",
        "medical_case_details_action_create_lab_order", "medical_case_details_process_title",
        "medical_case_details_view_case_already_deleted_description",
        "medical_case_dialog_patient_view_section_choose_lab_order",
        "medical_case_dialog_patient_view_section_choose_lab_order_external",
        "medical_case_dialog_patient_view_section_item_lab_order",
        "medical_case_dialog_patient_view_section_tilte_treatment", "medical_case_list_item_action_delete_patient",
        "medical_case_list_item_delete_patient_dialog_text", "medical_case_list_item_delete_patient_dialog_title",
        "medical_case_list_page_anchor_dialog_title_connect_patient_primary_label",
        "medical_case_list_page_anchor_dialog_title_primary_label", "medical_case_liste_item_action_open_details",
        "medical_case_process_external_lab_request", "medical_treatments_empty_state_action",
        "medical_treatments_empty_state_message", "medical_treatments_tab_bar_title", "ombrix_close_button",
        "ombrix_no_data_alert", "ombrix_not_active_alert", "patient_manager_search_hint_text",
        "remove_medical_treatment_dialog_text",
        // lab orders and test guide
        "external_lab_profile_breed", "external_lab_profile_edit_view_title",
        "external_lab_profile_edit_view_title_edit", "external_lab_profile_species",
        "external_lab_send_lab_results_dialog_combobox_veterinarian", "internal_lab_profile_edit_view_no_box_or_device",
        "lab_profile_edit_dialog_inactive_reference_lab", "lab_profile_edit_dialog_no_reference_lab",
        "lab_profile_edit_dialog_sample_barcode_validator_error_message", "lab_profile_edit_dialog_title",
        "lab_profile_edit_dialog_title_edit_mode", "lab_profile_internal_combo_box_label",
        "lab_profile_internal_delete_tooltip", "send_lab_results_dialog_add_email_button",
        "test_guide_combo_box_total_price_practice", "test_guide_tool_tip", "test_guide_search_hint_text"};
    for (const QString& key : keys) {
        // A missing key would give an empty text in both languages and compare as equal.
        ASSERT_TRUE(allTables().rows.contains(key)) << key.toStdString();
        EXPECT_EQ(cell(key, "es"), cell(key, "en")) << key.toStdString();
    }
    int testGuideTitles = 0;
    for (const QString& key : allTables().keys) {
        if (key.startsWith(QLatin1String("test_guide_header_large_title_")) ||
            key.startsWith(QLatin1String("test_guide_list_item_content_title_"))) {
            ++testGuideTitles;
            EXPECT_EQ(cell(key, "es"), cell(key, "en")) << key.toStdString();
        }
    }
    // The exact number makes sure that the two prefixes still match something. Adding or removing
    // such a title means changing it here as well.
    EXPECT_EQ(testGuideTitles, 19);
}

// Pairs of messages whose texts are meant to agree, or to differ, in some languages.
TEST(OwnTables, RelatedMessagesAgreeWhereIntended)
{
    struct Relation
    {
        const char* a;
        const char* b;
        // Language codes separated by single blanks, on which the loops below split.
        const char* equalIn;  // languages where the two texts are equal
        const char* differIn; // languages where they differ
    };
    // Each row places all five languages in one list or the other, so a text that wrongly becomes
    // equal is noticed as well as one that drifts apart. In the first row the two texts agree in
    // de, en, fr and nl and differ in es.
    const Relation relations[] = {
        {"tooltip_add_box", "box_sidebar_add_box_button_label", "de en fr nl", "es"},
        {"medical_case_list_page_anchor_dialog_title_primary_label", "medical_case_list_page_button_title",
         "de en fr nl", "es"},
        {"medical_case_list_page_anchor_dialog_title", "medical_case_list_page_anchor_dialog_title_connect_patient",
         "es fr nl", "de en"},
        {"connect_patient_with_result_dialog_medical_cases",
         "medical_case_dialog_patient_view_section_item_patient_examination", "de en", "es fr nl"},
        {"common_role_administrator", "common_partner_type_administrator", "de en", "es fr nl"},
        {"medical_case_dialog_patient_view_section_choose_lab_order_external",
         "medical_case_process_external_lab_request", "de en es fr", "nl"},
    };
    // If both keys of a row were missing, the equalities would hold between empty strings, but the
    // languages in differIn would then fail, since empty texts do not differ.
    for (const Relation& r : relations) {
        for (const QString& l : QString::fromLatin1(r.equalIn).split(QLatin1Char(' '))) {
            EXPECT_EQ(cell(r.a, l), cell(r.b, l)) << r.a << " / " << r.b << " in " << l.toStdString();
        }
        for (const QString& l : QString::fromLatin1(r.differIn).split(QLatin1Char(' '))) {
            EXPECT_NE(cell(r.a, l), cell(r.b, l)) << r.a << " / " << r.b << " in " << l.toStdString();
        }
    }
    // The Dutch order button keeps its trailing blank, the menu entry has none.
    EXPECT_EQ(cell("medical_case_dialog_patient_view_section_choose_lab_order_external", "nl"),
              cell("medical_case_process_external_lab_request", "nl") + QLatin1Char(' '));
    // The no-data alert ends without a full stop and the no-items alert with one, in each
    // language, so the two must not be brought into line. The learn-more link is the same for all
    // languages.
    for (const char* l : kLanguages) {
        EXPECT_FALSE(cell("ombrix_no_data_alert", l).endsWith(QLatin1Char('.'))) << l;
        EXPECT_TRUE(cell("ombrix_no_items_alert", l).endsWith(QLatin1Char('.'))) << l;
        EXPECT_TRUE(cell("ombrix_not_active_alert", l).contains(QLatin1String("Ombrix"))) << l;
        EXPECT_EQ(cell("learn_more_button_link", l), cell("learn_more_button_link", "en")) << l;
        EXPECT_TRUE(cell("quarro_knowledge_database_link", l).startsWith(QLatin1String("https://"))) << l;
    }
}

// French typography: a no-break space before : ? ! and inside guillemets, never an
// ordinary blank there, and typographic apostrophes except in the two team-member tooltips.
TEST(OwnTables, FrenchPunctuationUsesNoBreakSpaces)
{
    // Finds an ordinary blank before one of the listed signs or after an opening guillemet: "Box
    // :" matches, the same text with U+00A0 before the colon does not. A sign with no space before
    // it does not match either.
    static const QRegularExpression looseBlank(QStringLiteral(" [:?!»]|« "));
    // The check works both ways: the French texts of these two keys must contain the straight
    // apostrophe and those of other keys must not, so replacing it here fails too.
    const QSet<QString> straightApostrophe{QStringLiteral("tooltip_delete_team_member"),
                                           QStringLiteral("tooltip_edit_team_member")};
    for (const char* file : kOwnTables) {
        const Table table = ownTable(file);
        for (const QString& key : table.keys) {
            const QString& fr = table.rows[key][3];
            EXPECT_FALSE(looseBlank.match(fr).hasMatch()) << key.toStdString() << ": " << show(fr);
            EXPECT_EQ(fr.contains(QLatin1Char('\'')), straightApostrophe.contains(key))
                << key.toStdString() << ": " << show(fr);
        }
    }
}

// Product names stay untranslated: a message that names one in English names it in every
// language (error texts included).
TEST(OwnTables, ProductNamesStayUntranslated)
{
    // Searched as exact, case-sensitive substrings, so "Tavrin box" without the first word does
    // not count.
    const QStringList products{QStringLiteral("Movra Tavrin box"), QStringLiteral("Ombrix"),
                               QStringLiteral("Movra Quarro")};
    QStringList keys;
    for (const char* file : kOwnTables) {
        keys += ownTable(file).keys;
    }
    // No error key enters the list twice as long as KeysAreValidAndNotMessageMapKeys holds,
    // because the own tables then have no keys with this prefix.
    for (const QString& key : allTables().keys) {
        if (key.startsWith(QLatin1String("error_"))) {
            keys.append(key);
        }
    }
    // Counts pairs of message and product, so a text that names two products adds two.
    int checked = 0;
    for (const QString& key : keys) {
        for (const QString& product : products) {
            // The English text decides whether the rule applies; a name that occurs just in
            // another language is not followed up.
            if (!cell(key, "en").contains(product)) {
                continue;
            }
            ++checked;
            for (const char* l : kLanguages) {
                const QString text = cell(key, l);
                // An empty text passes here; for the own tables, EveryMessageHasItsFiveTexts deals
                // with missing translations.
                EXPECT_TRUE(text.isEmpty() || text.contains(product))
                    << key.toStdString() << " in " << l << ": " << show(text);
            }
        }
    }
    // Fails if hardly any message was examined, for instance because the tables could not be read
    // or a product is spelled differently in the English texts.
    EXPECT_GT(checked, 10);
}

} // namespace
} // namespace movra::texts_test
