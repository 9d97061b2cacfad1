// Named texts of the settings, device manager, sign-in, frame, customer and animal screens,
// read through the generated catalogue exactly as the screens read them.
#include "kivo_localization/l10n.h"
#include "tests/kivo_localization/texts_b/named_text_getters.h"
#include "tests/kivo_localization/texts_b/table_reading.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <array>

namespace movra::texts_b_test {
namespace {

using Texts = std::array<QStringView, 5>; // de, en, es, fr, nl

// One row of a table: the name printed on failure, the getter to call and the five expected texts.
// The getter is a pointer to a member and is not bound to an object, so the same row can be
// applied to the catalogue of each language in turn.
struct Expected
{
    const char* key;
    NamedTextGetter getter;
    Texts texts;
};

// Builds a row from a single identifier, used both as the printed name and as the member to call,
// so the two cannot drift apart and a misspelt getter does not compile.
// MOVRA_EXPECT(customer_type_person, ...) gives "customer_type_person" and
// &L10nInternal::customer_type_person. The texts arrive as variable arguments because of the
// commas between them. A row with fewer than five still compiles; the remaining languages then
// expect an empty text.
#define MOVRA_EXPECT(key, ...)                                                                                         \
    Expected                                                                                                           \
    {                                                                                                                  \
#key, &L10nInternal::key, Texts                                                                                \
        {                                                                                                              \
            __VA_ARGS__                                                                                                \
        }                                                                                                              \
    }

// Makes blanks that look alike distinguishable in failure output. A text of 3, a no-break space
// and MB prints as [3<NBSP>MB], and the brackets show blanks at either end, as in [Seriennummer ].
std::string visible(const QString& text)
{
    // replace() changes the string in place, so it works on a copy and the caller's text stays as
    // it was.
    QString shown = text;
    shown.replace(QChar(0x00A0), QStringLiteral("<NBSP>"));
    shown.replace(QLatin1Char('\n'), QStringLiteral("<LF>"));
    return "[" + shown.toStdString() + "]";
}

// Compares every row in every language, character by character. Mismatches are reported with
// EXPECT, so one run lists all the texts that differ and not just the first.
void expectTexts(std::initializer_list<Expected> table)
{
    // The index is needed because it selects both the language and the column of expected texts;
    // the Texts order has to match kLanguages.
    for (std::size_t i = 0; i < kLanguages.size(); ++i) {
        const L10nInternal& catalogue = L10n::load(QString::fromLatin1(kLanguages[i]));
        for (const Expected& row : table) {
            // The inner parentheses are required: a call binds more tightly than .* does, so
            // without them the expression would not compile.
            const QString actual = (catalogue.*row.getter)();
            EXPECT_EQ(actual, row.texts[i].toString()) << row.key << " in " << kLanguages[i] << ": " << visible(actual);
        }
    }
}

TEST(SettingsTexts, RepresentativeTextsInEveryLanguage)
{
    expectTexts({
        MOVRA_EXPECT(settings_page_sidebar_title, u"Einstellungen", u"Settings", u"Ajustes", u"Réglages",
                     u"Instellingen"),
        // The English heading leaves out the word "box".
        MOVRA_EXPECT(tenant_partner_details_view_box_status_sidebar_item_mobile_expanded_dialog_title,
                     u"Movra Tavrin box", u"Movra Tavrin", u"Movra Tavrin box", u"Movra Tavrin box",
                     u"Movra Tavrin box"),
        // A value follows the label on the same line: trailing blank everywhere but in English.
        MOVRA_EXPECT(tenant_partner_details_view_box_status_sidebar_item_info_item_serial_number, u"Seriennummer ",
                     u"Serial number", u"Número de serie ", u"Numéro de série ", u"Serienummer "),
        MOVRA_EXPECT(remove_team_member_dialog_title, u"Teammitglied aus der Praxis entfernen?",
                     u"Remove team member from practice?", u"¿Eliminar a un miembro del equipo de la consulta?",
                     u"Supprimer le membre de l'équipe du cabinet\u00A0?", u"Teamlid uit de praktijk verwijderen?"),
        MOVRA_EXPECT(tenant_onboarding_dialog_password_validator_error_message,
                     u"Das Passwort muss mindestens 8 Zeichen enthalten.",
                     u"The password must contain at least 8 characters.",
                     u"La contraseña debe contener al menos 8 caracteres.",
                     u"Le mot de passe doit contenir au moins 8\u00A0caractères.",
                     u"Het wachtwoord moet minimaal 8 tekens bevatten."),
        // An ordinary blank before the French question mark, unlike the texts around it.
        MOVRA_EXPECT(settings_page_change_password_title, u"Passwort ändern?", u"Change password?",
                     u"Cambiar contraseña?", u"Modifier le mot de passe ?", u"Wachtwoord wijzigen?"),
        MOVRA_EXPECT(settings_page_notifications_pushmessage, u"Push-Nachricht", u"Push message", u"Push message",
                     u"Notification «\u00A0Push\u00A0»", u"Pushbericht"),
        MOVRA_EXPECT(tenant_settings_api_key_refresh_button, u"Aktualisieren", u"Refresh", u"Refresh", u"Refresh",
                     u"Refresh"),
        MOVRA_EXPECT(team_member_system_error_subtitle, u"In unserem System ist ein Fehler aufgetreten",
                     u"An system error has occured", u"An system error has occured", u"An system error has occured",
                     u"An system error has occured"),
        MOVRA_EXPECT(tenant_partner_lab_device_deleted_state_title, u"????", u"????", u"????", u"????", u"????"),
        MOVRA_EXPECT(settings_tab_bar_legal_title, u"Rechtliches", u"Legal", u"Información legal", u"Mentions légales",
                     u"Juridisch"),
        MOVRA_EXPECT(settings_page_about_dialog_content_title, u"Impressum", u"Legal notice", u"Legal notice",
                     u"Mentions légales", u"Colofon"),
    });
}

TEST(SettingsTexts, LegalDocumentsAreSectionsOfOnePageInEveryLanguage)
{
    // Each getter is paired with the section its address must end in. The fragments are the same
    // in all languages, including the German words among them, because they name anchors on the
    // page and are not shown text.
    const std::pair<NamedTextGetter, QLatin1String> documents[] = {
        {&L10nInternal::settings_legal_page_terms_of_use_url, QLatin1String("#Software")},
        {&L10nInternal::settings_legal_page_privacy_policy_url, QLatin1String("#Datenschutzbestimmungen")},
        {&L10nInternal::settings_tenant_legal_general_terms_url, QLatin1String("#AGB")},
    };
    // The page address is taken from the first English document and not written out here, so a new
    // host needs no change in this test.
    const QString english = (L10n::load(u"en").*documents[0].first)();
    // Everything before the "#" is the page. If there were no "#", indexOf() would give -1 and
    // left() would return the whole address; the comparison below would then fail, since it
    // appends the fragment to it.
    const QString page = english.left(english.indexOf(QLatin1Char('#')));
    // Only the start and the end of the page address are fixed. They make sure that the value used
    // as the yardstick below is itself a secure address of the expected page.
    EXPECT_TRUE(page.startsWith(QLatin1String("https://"))) << page.toStdString();
    EXPECT_TRUE(page.endsWith(QLatin1String("/kivo-datenschutzbestimmungen/"))) << page.toStdString();
    for (const char* language : kLanguages) {
        const L10nInternal& catalogue = L10n::load(QString::fromLatin1(language));
        for (const auto& [getter, fragment] : documents) {
            // Comparing the whole address means that a language with its own page, or a document
            // pointing at another section, fails.
            EXPECT_EQ((catalogue.*getter)(), page + fragment) << language;
        }
    }
}

TEST(DeviceAndSignInTexts, RepresentativeTextsInEveryLanguage)
{
    // Long texts are split into adjacent literals, which the compiler joins without adding
    // anything. The blank between two words therefore has to stand at the end of one piece, and
    // losing it when rewrapping a line would change the expected text. Quotation marks and
    // apostrophes count as well: the sign-in text has curly quotes in English and straight ones in
    // German.
    expectTexts({
        MOVRA_EXPECT(
            authentication_initial_login_text,
            u"Beginnen Sie, indem Sie Ihren Movra Zugang eingeben.\n\nWählen Sie \"Mehr erfahren\", wenn Sie noch keinen "
            u"Zugang haben und sich für das innovative Arbeiten mit Movra interessieren.",
            u"Start by entering your Movra account.\n\nSelect “Learn more” if you do not yet have access to Movra and are "
            u"interested in working in an innovative way with Movra.",
            u"Start by entering your Movra account.\n\nSelect “Learn more” if you do not yet have access to Movra and are "
            u"interested in working in an innovative way with Movra.",
            u"Pour commencer, saisissez votre accès Movra.\n\nCliquez sur «\u00A0En savoir plus\u00A0» si vous n’avez pas "
            u"encore d’accès et si vous êtes intéressé par le travail innovant avec Movra.",
            u"Begin met het invoeren van uw Movra-toegang.\n\nKies \"Meer informatie\" als u nog geen toegang heeft en "
            u"geïnteresseerd bent in innovatief werken met Movra."),
        MOVRA_EXPECT(server_network_type_local_ip, u"", u"", u"", u"", u""),
        MOVRA_EXPECT(server_network_type_tavrin_box_lan, u"Movra Tavrin box LAN (10.80.80.1)",
                     u"Movra Tavrin box LAN (10.80.80.1)", u"LAN de Movra Tavrin box",
                     u"Movra Tavrin box LAN (10.80.80.1)", u"Movra Tavrin box LAN"),
        MOVRA_EXPECT(server_network_type_tavrin_box_wifi_ip, u"192.168.137.1", u"192.168.137.1", u"192.168.137.1",
                     u"192.168.137.1", u"192.168.137.1"),
        MOVRA_EXPECT(tavrin_box_dialog_network_language_gateway_title, u"Gateway", u"Gateway", u"Pasarela",
                     u"Passerelle d’accès", u"Gateway"),
        MOVRA_EXPECT(localization_box_mode_online, u"Online", u"Online", u"Online", u"En ligne", u"Online"),
        MOVRA_EXPECT(localization_box_mode_offline, u"Offline", u"Offline", u"Offline", u"Hors ligne", u"Offline"),
        MOVRA_EXPECT(localization_box_mode_version_maintenance, u"Wird installiert...", u"Installing...",
                     u"Instalando...", u"Installation en cours...", u"Bezig met installeren..."),
        MOVRA_EXPECT(tooltip_action_recovery_mode, u"Erweiterte Funktionen", u"Advanced functions",
                     u"Funciones avanzadas", u"Fonctions avancées", u"Geavanceerde functies"),
        MOVRA_EXPECT(edit_box_dialog_title, u"Movra Tavrin box bearbeiten", u"Edit Movra Tavrin box",
                     u"Editar Movra Tavrin box", u"Modifier la Movra Tavrin box", u"Movra Tavrin box bewerken."),
        MOVRA_EXPECT(edit_box_dialog_delete_CTA, u"Movra Tavrin box löschen", u"Delete Movra Tavrin box",
                     u"Eliminar Movra Tavrin box", u"Supprimer la Movra Tavrin box", u"Movra Tavrin box verwijderen"),
        MOVRA_EXPECT(update_check_release_notes_empty, u"• Allgemeine Funktionsverbesserungen",
                     u"• General feature improvements", u"• Mejoras funcionales generales",
                     u"• Améliorations générales des fonctionnalités", u"• Algemene prestatieverbeteringen"),
        MOVRA_EXPECT(
            tavrin_box_dialog_network_language_validation_message_box_message,
            u"Vorsicht: Fehlerhafte Einstellungen können dazu führen, dass Ihre Movra Tavrin box nicht mehr erreichbar ist. "
            u"Bitte überprüfen Sie daher die folgenden Angaben sorgfältig:",
            u"Caution: Incorrect settings can result in your Movra Tavrin box no longer being accessible. Therefore, please "
            u"check the following details carefully:",
            u"Atención: La presencia de ajustes incorrectos puede provocar que ya no se pueda acceder a su Movra Tavrin box. "
            u"Por este motivo, compruebe atentamente los siguientes datos:",
            u"Attention\u00A0: Des paramètres erronés peuvent rendre votre Movra Tavrin box inaccessible. Veuillez donc "
            u"vérifier soigneusement les informations suivantes\u00A0:",
            u"Voorzichtig: Foute instellingen kunnen ervoor zorgen dat uw Movra Tavrin box niet meer bereikbaar is. "
            u"Controleer daarom de volgende gegevens zorgvuldig:"),
    });
}

TEST(CustomerTexts, RepresentativeTextsInEveryLanguage)
{
    // Neighbouring languages differ in small ways that must not be evened out. In the image hints
    // German uses ordinary blanks throughout, English has a no-break space only before the units,
    // and French has them around the "x" and before the colon too. The first two labels end in a
    // blank in all five languages.
    expectTexts({
        MOVRA_EXPECT(create_animal_view_anchor_title_single_animal_general_data_title, u"Allgemeine Daten ",
                     u"General data ", u"Datos generales ", u"Données générales ", u"Algemene gegevens "),
        MOVRA_EXPECT(create_animal_view_gender_field_label, u"Geschlecht ", u"Sex ", u"Sexo ", u"Sexe ", u"Geslacht "),
        MOVRA_EXPECT(edit_image_dialog_technical_hint_avatar, u"Formate: JPG, PNG\nGröße: min. 256 x 256 px, max. 3 MB",
                     u"Formats: JPG, PNG\nSize: min. 256 x 256\u00A0px, max. 3\u00A0MB",
                     u"Formats: JPG, PNG\nSize: min. 256 x 256\u00A0px, max. 3\u00A0MB",
                     u"Formats\u00A0: JPG, PNG\nTaille\u00A0: min. 256\u00A0x\u00A0256\u00A0px, max. 3\u00A0Mo",
                     u"Formaten: JPG, PNG\nAfmetingen: min. 256 x 256 pixels, max. 3 MB"),
        MOVRA_EXPECT(edit_image_dialog_technical_hint_logo, u"Formate: JPG, PNG\nGröße: min. 768 x 256 px, max. 3 MB",
                     u"Formats: JPG, PNG\nSize: min. 768 x 256\u00A0px, max. 3\u00A0MB",
                     u"Formats: JPG, PNG\nSize: min. 768 x 256\u00A0px, max. 3\u00A0MB",
                     u"Formats\u00A0: JPG, PNG\nTaille\u00A0: min. 768\u00A0x\u00A0256\u00A0px, max. 3\u00A0Mo",
                     u"Formaten: JPG, PNG\nAfmetingen: min. 768 x 256 pixels, max. 3 MB"),
        MOVRA_EXPECT(identification_feature_type_dialog_title, u"Art der Kennzeichnung", u"Type of characteristics",
                     u"Type of characteristics", u"Type d'identification", u"Type identificatie"),
        MOVRA_EXPECT(customer_type_person, u"Person", u"Person", u"Person", u"Personne", u"Persoon"),
        MOVRA_EXPECT(animal_weight_estimated_checkbox_content, u"Geschätzt", u"Estimate", u"Estimate", u"Estimé",
                     u"Geschat"),
        MOVRA_EXPECT(estimated_age_label, u"Geschätzt", u"Estimate", u"Estimado", u"Estimé", u"Geschat"),
        MOVRA_EXPECT(address_form_zip_code, u"PLZ", u"ZIP code", u"Código postal", u"CODE POSTAL", u"Postcode"),
        MOVRA_EXPECT(create_animal_view_title, u"Neues Tier", u"Add animal", u"Nuevo animal", u"Nouvel animal",
                     u"Nieuw dier"),
        MOVRA_EXPECT(personal_data_form_email, u"E-Mail-Adresse", u"Email address", u"Email address", u"Adresse e-mail",
                     u"E-mailadres"),
        MOVRA_EXPECT(email_input_field_error_message, u"Bitte im Format '\"max.mustermann@example.com\" eintragen.",
                     u"Please enter in the format \"john.doe@example.com\".",
                     u"Introduzca la dirección en el formato «juan.perez@example.com».",
                     u"Veuillez indiquer le format «\u00A0jean.dupont@example.com\u00A0».",
                     u"Voer het formaat '\"jan.jansen@example.com\""),
    });
}

// The image dialog refuses avatars under 256 x 256 and logos under 768 x 256 pixels; a hint or
// refusal that names a smaller size would have users pick images that are then rejected.
TEST(ImageSizeTexts, NameTheSizesTheCheckEnforces)
{
    // Captures two numbers around a lower-case "x", with either an ordinary or a no-break space on
    // each side, since the languages differ in this. In "min. 768 x 256 px, max. 3 MB" it captures
    // 768 and 256; the 3 cannot match because no "x" follows it.
    static const QRegularExpression size(QStringLiteral("(\\d+)[ \u00A0]x[ \u00A0](\\d+)"));
    // A text to check and the size it must name, written without blanks to match the form built in
    // the loop below.
    struct SizeText
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. The text is
        // fetched at each call, so it follows the language loaded at that moment; a stored string
        // would stay in one language.
        QString (*read)();
        QLatin1String expected;
    };
    // The hints come from the named catalogue and the refusals from the message map. Checking both
    // against the same numbers keeps what users are told beforehand in step with what they read
    // after a refusal.
    const SizeText texts[] = {
        {"avatar hint", [] { return L10n::current().edit_image_dialog_technical_hint_avatar(); },
         QLatin1String("256x256")},
        {"logo hint", [] { return L10n::current().edit_image_dialog_technical_hint_logo(); }, QLatin1String("768x256")},
        {"avatar refusal", [] { return L10n::message(u"error_edit_image_dialog_picture_dimenson_to_small"); },
         QLatin1String("256x256")},
        {"logo refusal", [] { return L10n::message(u"error_edit_image_dialog_picture_dimenson_to_small_logo"); },
         QLatin1String("768x256")},
    };
    for (const char* language : kLanguages) {
        // The returned catalogue is not needed here: the lambdas go through L10n::current() and
        // L10n::message(), which both follow this load.
        L10n::load(QString::fromLatin1(language));
        for (const SizeText& text : texts) {
            const QString value = text.read();
            const auto match = size.match(value);
            // A text without a size has nothing to compare, so the test stops here and prints the
            // text instead of going on with empty captures.
            ASSERT_TRUE(match.hasMatch()) << text.what << " in " << language << ": " << visible(value);
            // Joining the captures with a bare "x" removes the difference in blanks: "256 x 256"
            // and its no-break form both become "256x256". The order counts, so a logo text naming
            // 256 x 768 would fail.
            EXPECT_EQ(match.captured(1) + QLatin1Char('x') + match.captured(2), text.expected)
                << text.what << " in " << language << ": " << visible(value);
        }
    }
}

// Rules that hold across all named texts of these screens, in every language.
TEST(NamedTextRules, ProductNamesAndFrenchPunctuation)
{
    // The match is case-sensitive and lists only the wrong spellings, so the form with a separate,
    // lower-case "box" passes, while a capital B, a hyphen or the name in capitals fails.
    static const QRegularExpression wrongBox(QStringLiteral("Tavrin Box|Tavrin-box|TAVRIN"));
    // French puts a no-break space before ? : ! and inside guillemets; one given text keeps an
    // ordinary blank before its question mark.
    static const QRegularExpression plainBlankBeforeMark(QStringLiteral(" [?:!]|« | »"));
    // Exempt by key, and from the whole French check. Its text, "Modifier le mot de passe ?",
    // would otherwise match on the ordinary blank before the question mark.
    const QSet<QString> ordinaryBlankKept{QStringLiteral("settings_page_change_password_title")};

    for (const char* language : kLanguages) {
        const L10nInternal& catalogue = L10n::load(QString::fromLatin1(language));
        // Wrapped in QLatin1String to compare the characters; == on two plain char pointers would
        // compare addresses.
        const bool french = QLatin1String(language) == QLatin1String("fr");
        // Runs over the complete list of getters and not a selection, so a text added to
        // kNamedTexts comes under these rules with no change here.
        for (const NamedText& named : kNamedTexts) {
            const QString text = (catalogue.*named.getter)();
            EXPECT_FALSE(wrongBox.match(text).hasMatch()) << named.key.toString().toStdString() << " in " << language;
            if (french && !ordinaryBlankKept.contains(named.key.toString())) {
                EXPECT_FALSE(plainBlankBeforeMark.match(text).hasMatch())
                    << named.key.toString().toStdString() << ": " << visible(text);
            }
        }
    }
}

// Texts that the Spanish catalogue deliberately keeps in English; a "correction" to Spanish
// would contradict what the practices already see.
TEST(NamedTextRules, SpanishKeepsTheEnglishTextWhereStated)
{
    // Compared with the current English text and not with literals, so rewording one of these in
    // English means rewording it in Spanish as well. The sign-in text and the logo hint also have
    // rows with literal texts in the tables above, which then need the same change.
    const NamedTextGetter keptEnglish[] = {
        &L10nInternal::settings_api_page_title,
        &L10nInternal::settings_page_about_dialog_content_text,
        &L10nInternal::tenant_settings_antech_api_renew_dialog_text,
        &L10nInternal::tenant_sidebar_item_invite_team_member,
        &L10nInternal::authentication_initial_login_text,
        &L10nInternal::box_status_add_laboratory_device_button_label,
        &L10nInternal::localization_box_mode_version_not_reachable,
        &L10nInternal::customers_search_hint_text,
        &L10nInternal::edit_image_dialog_technical_hint_logo,
        &L10nInternal::lab_profile_edit_dialog_description_label,
    };
    // Both references are used side by side below, so the English catalogue has to stay valid and
    // unchanged when Spanish is loaded. If load() handed out one shared object, each comparison
    // would set a text against itself and could not fail.
    const L10nInternal& english = L10n::load(u"en");
    const L10nInternal& spanish = L10n::load(u"es");
    for (const NamedTextGetter getter : keptEnglish) {
        EXPECT_EQ((spanish.*getter)(), (english.*getter)());
    }
    // ...while the e-mail label of the cards is Spanish and the notification channel is not.
    EXPECT_EQ(spanish.settings_page_notifications_email(), QStringLiteral("Email"));
    // Two separate getters with different Spanish words, so one cannot stand in for the other even
    // though both label e-mail.
    EXPECT_EQ(spanish.tenant_sidebar_item_email(), QStringLiteral("Correo electrónico"));
}

} // namespace
} // namespace movra::texts_b_test
