/*
 * Checks the messages that take arguments: plural forms by count, the place of each argument in
 * the sentence, and the literal text around it. L10n::load returns the catalogue of a language,
 * and the message methods are called on that reference. Results are mostly compared as whole
 * strings, so a changed space, quotation mark or argument order makes a test fail. Several Spanish
 * messages are expected to equal the English ones, and those rows pin that down.
 */
#include "kivo_localization/l10n.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>

namespace movra {
namespace {

// The comparison tells this no-break space from an ordinary one. French puts it between number and
// word for the counts 0 and 1, but expects a plain space from 2 upwards.
const QChar kNbsp(0x00A0);

// Decodes as UTF-8, which the accented expectations need: fromLatin1 would turn the two bytes of
// "é" into two characters.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// The message is held as a callable that receives the catalogue, so one table can mix units and
// languages and the loop decides which catalogue to load.
struct PluralCase
{
    const char* language;
    std::function<QString(const L10nInternal&, qint64)> message;
    qint64 count;
    QString expected;
};

// French treats 0 like 1 ("0 Jour"), while German gives 0 the other form ("0 Tage"). The rows with
// 1000000 also show that numbers are written without grouping separators.
TEST(ArgumentMessagesTest, PluralFormsFollowZeroOneOther)
{
    const auto days = [](const L10nInternal& l, qint64 n) { return l.common_days(n); };
    const auto weeks = [](const L10nInternal& l, qint64 n) { return l.common_weeks(n); };
    const auto months = [](const L10nInternal& l, qint64 n) { return l.common_months(n); };
    const auto years = [](const L10nInternal& l, qint64 n) { return l.common_years(n); };
    const PluralCase cases[] = {
        {"fr", days, 0, u8("0") + kNbsp + u8("Jour")},
        {"fr", days, 1, u8("1") + kNbsp + u8("Jour")},
        {"fr", days, 2, u8("2 Jours")},
        {"fr", days, 1000000, u8("1000000 Jours")},
        {"fr", weeks, 3, u8("3 Semaine")},
        {"fr", months, 5, u8("5 Mois")},
        {"fr", years, 2, u8("2 Années")},
        {"nl", years, 0, u8("0 jaar")},
        {"nl", years, 1, u8("1 jaar")},
        {"nl", years, 7, u8("7 jaar")},
        {"nl", weeks, 1, u8("1 week")},
        {"de", days, 1, u8("1 Tag")},
        {"de", days, 0, u8("0 Tage")},
        {"de", months, 2, u8("2 Monate")},
        {"en", weeks, 1, u8("1 week")},
        {"en", years, 1000000, u8("1000000 years")},
        {"es", years, 1, u8("1 año")},
        {"es", days, 4, u8("4 días")},
        // Negative counts take the other form in every language, never the one form.
        {"de", days, -1, u8("-1 Tage")},
        {"en", years, -1, u8("-1 years")},
        {"es", months, -2, u8("-2 meses")},
        {"fr", days, -1, u8("-1 Jours")},
        {"nl", weeks, -1, u8("-1 weken")},
    };
    for (const PluralCase& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.count));
        // The catalogue is loaded anew for each row, since neighbouring rows can differ in
        // language.
        EXPECT_EQ(c.message(L10n::load(QString::fromLatin1(c.language)), c.count), c.expected);
    }
}

// Empty arguments and surrounding spaces are kept as they are; the fixed text around them is
// neither trimmed nor shortened.
TEST(ArgumentMessagesTest, TextsAreJoinedWithoutAnythingInBetween)
{
    const L10nInternal& en = L10n::load(u"en");
    EXPECT_EQ(en.order_details_header_order_id(u""), QStringLiteral("Order number: "));
    // The parameters are not in the order of the file name. The fifth comes first, then the first,
    // fourth, second and third: Bello, Anna, Berg, the date, and the empty third one between the
    // last "_" and ".pdf".
    EXPECT_EQ(en.lab_result_email_dispatch_form_file_name(u"Anna", u"2024-03-05", u"", u"Berg", u"Bello"),
              QStringLiteral("Bello_Anna-Berg_2024-03-05_.pdf"));
    EXPECT_EQ(en.customer_details_view_patient_label_birthdate_subtitle(u"3 years", u"1/2/2021"),
              QStringLiteral("3 years, 1/2/2021"));
    EXPECT_EQ(en.chart_marker_lable(1000), QStringLiteral("Marker 1000"));
    EXPECT_EQ(en.chart_marker_lable(-3), QStringLiteral("Marker -3"));
    EXPECT_EQ(en.movra_onboarding_team_members_counter(12), QStringLiteral("Team member 12"));
    EXPECT_EQ(en.common_date_field_error_message(u" 5/3/2024 "),
              QStringLiteral("Please enter in the format \" 5/3/2024 \"."));
    // Arguments are inserted unchanged, never interpreted.
    EXPECT_EQ(en.legal_document_accepted_on(u"{dateTime} %1"), QStringLiteral("Accepted on {dateTime} %1"));
}

// For the argument "12" the prefix message gives "012", or "#012" in French and Dutch. The
// internal number has the 0 but no "#" in any of the languages, and the external number shows the
// argument bare.
TEST(ArgumentMessagesTest, OrderNumberPrefixes)
{
    struct Case
    {
        const char* language;
        const char* prefix;
        const char* internal;
        const char* external;
    };
    const Case cases[] = {
        {"de", "012", "Auftragsnummer: 012", "Auftragsnummer: 12"},
        {"en", "012", "Order number: 012", "Order number: 12"},
        {"es", "012", "Order number: 012", "Order number: 12"},
        {"fr", "#012", "Numéro de commande\u00A0: 012", "Numéro de commande\u00A0: 12"},
        {"nl", "#012", "Opdrachtnummer: 012", "Opdrachtnummer: 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const L10nInternal& l = L10n::load(QString::fromLatin1(c.language));
        EXPECT_EQ(l.common_order_number_prefix(u"12"), u8(c.prefix));
        EXPECT_EQ(l.internal_lab_order_number(u"12"), u8(c.internal));
        EXPECT_EQ(l.external_lab_order_number(u"12"), u8(c.external));
    }
    // Spanish has its own text for this message, although its two lab order numbers above are
    // expected in English.
    EXPECT_EQ(L10n::load(u"es").order_details_header_order_id(u"7"), u8("Número de pedido: 7"));
}

// The method takes the password first and the identifier second, but the text shows them the other
// way round. Both are strings, so swapping them at a call would compile and show the password as
// the ID.
TEST(ArgumentMessagesTest, RemoteAccessShowsTheIdentifierBeforeThePassword)
{
    const QString en = L10n::load(u"en").remote_box_access_box_info_dialog_body(u"secret", u"4711");
    EXPECT_EQ(en, QStringLiteral("Start TeamViewer and connect to the Movra Tavrin box with this information:\n\n"
                                 "ID: 4711\nPassword: secret"));
    EXPECT_EQ(L10n::load(u"es").remote_box_access_box_info_dialog_body(u"secret", u"4711"), en);
    const QString fr = L10n::load(u"fr").remote_box_access_box_info_dialog_body(u"pw", u"id");
    EXPECT_TRUE(fr.endsWith(u8("\n\nID\u00A0: id\nMot de passe\u00A0: pw"))) << fr.toStdString();
}

// Here too the order is reversed: the list of changes is the first parameter and the version the
// second, while the sentence opens with the version.
TEST(ArgumentMessagesTest, UpdateBodyAndBoxAlertPlaceTheirArguments)
{
    const QString en = L10n::load(u"en").update_check_body(u"- faster", u"2.1.0");
    EXPECT_EQ(en, QStringLiteral("2.1.0 is available now. Update now to use all new functions straight away. "
                                 "What we have improved for you:\n- faster"));
    EXPECT_EQ(L10n::load(u"es").update_check_body(u"- faster", u"2.1.0"), en);
    // Quotation marks belong to the language: French sets no-break spaces inside the guillemets,
    // German uses straight quotes, and Spanish uses guillemets without spaces.
    EXPECT_EQ(L10n::load(u"fr").tenant_partner_lab_device_non_connected(u"Box 1"),
              u8("Aucun appareil de laboratoire n’a encore été ajouté à la Movra Tavrin box «\u00A0Box 1\u00A0»."));
    EXPECT_EQ(L10n::load(u"de").tenant_partner_lab_device_non_connected(u"A"),
              u8("Der Movra Tavrin box \"A\" wurden noch keine Laborgeräte hinzugefügt."));
    EXPECT_EQ(L10n::load(u"es").common_date_field_error_message(u"x"),
              u8("Introduzca la información en el formato «x»."));
}

} // namespace
} // namespace movra
