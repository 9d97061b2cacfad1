// Representative texts of each group read through the generated catalogue, byte for byte:
// the blanks, no-break spaces (written \u00a0 here so they stay visible), apostrophes,
// line breaks and the texts that are deliberately "????" or empty.
#include "kivo_localization/l10n.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace movra {
namespace {

using Getter = QString (L10nInternal::*)() const noexcept;

// One text of the catalogue with its expected value in each language. The getter does the reading;
// the key only names the text in a failure message.
struct NamedCase
{
    const char* key;
    // Since C++17 noexcept is part of a function's type, so only getters that are const and
    // noexcept can be stored here.
    Getter getter;
    // Indexed together with kLanguages. A row with fewer than five texts still compiles: the rest
    // become null pointers, which QString::fromUtf16 turns into empty strings, so a forgotten
    // language would be read as one expected to be empty.
    std::array<const char16_t*, 5> texts; // de, en, es, fr, nl
};

// Fills the first two members of a NamedCase from one name: TEXT(common_error) becomes
// "common_error", &L10nInternal::common_error. The printed key therefore cannot differ from the
// getter called, and a name that the catalogue lacks does not compile.
#define TEXT(name) #name, &L10nInternal::name

// The position in this list is the index into the texts of a case, so reordering it means
// reordering the texts in all the tables below.
constexpr std::array<const char*, 5> kLanguages{"de", "en", "es", "fr", "nl"};

// Makes no-break spaces and line feeds visible, because a failure message would otherwise print
// two strings that look the same. Both sides of a comparison go through it: "modification<NBSP>?"
// and "modification ?" differ in the output as well as in the check.
std::string show(const QString& text)
{
    // replace() changes the string in place, so it works on a copy.
    QString s = text;
    s.replace(QChar(0x00A0), QStringLiteral("<NBSP>")).replace(QLatin1Char('\n'), QStringLiteral("<LF>"));
    return s.toStdString();
}

// Reads each case through its getter in all five languages. It builds a separate catalogue per
// language instead of calling L10n::load, so the current language of the process plays no part.
// Differences are reported with EXPECT, so one run lists all the texts that do not match.
void expectNamedTexts(const std::vector<NamedCase>& cases)
{
    for (std::size_t l = 0; l < kLanguages.size(); ++l) {
        // Owned by this pass of the loop and freed before the next language is built.
        const std::unique_ptr<L10nInternal> catalogue =
            lookupL10nInternal(L10nLocale::parse(QString::fromLatin1(kLanguages[l])));
        for (const NamedCase& c : cases) {
            const QString expected = QString::fromUtf16(c.texts[l]);
            // unique_ptr has no ->* operator, hence get(). The outer parentheses are needed
            // because a call binds more tightly than ->*.
            const QString actual = (catalogue.get()->*c.getter)();
            EXPECT_EQ(show(actual), show(expected)) << c.key << " in " << kLanguages[l];
        }
    }
}

TEST(CatalogueTexts, SharedTexts)
{
    // Keys with similar wording are separate texts and may differ in one language: tooltip_add_box
    // is translated into Spanish while box_sidebar_add_box_button_label stays English there, and
    // the two administrator texts differ in Spanish, French and Dutch. French uses both the
    // typographic apostrophe (l’édition) and the straight one (l'équipe), and each has to stay as
    // it is. The date format is compared as a plain string; no date is formatted.
    expectNamedTexts({
        {TEXT(common_date_format), {u"dd.MM.yyyy", u"yMd", u"d/M/y", u"dd/MM/yyyy", u"d-M-y"}},
        {TEXT(common_unit_kg), {u"kg", u"kg", u"kg", u"kg", u"kg"}},
        {TEXT(common_empty_value), {u"N/A", u"N/A", u"N/A", u"N/A", u"N.v.t."}},
        {TEXT(common_error), {u"Fehler", u"Error", u"Error", u"Erreur", u"Fout"}},
        {TEXT(common_loading_label),
         {u"Bitte warten", u"Please wait", u"Por favor, espere", u"Veuillez patienter", u"Even geduld a.u.b"}},
        {TEXT(common_confirmation_dialog_title),
         {u"Bearbeitung abbrechen?", u"Cancel editing?", u"¿Desea cancelar la edición?",
          u"Annuler la modification\u00a0?", u"Bewerking annuleren?"}},
        {TEXT(common_confirmation_dialog_button_cancel),
         {u"Bearbeitung abbrechen", u"Cancel editing", u"Cancelar edición", u"Annuler l’édition",
          u"Bewerking annuleren"}},
        {TEXT(common_role_veterinarian),
         {u"Tierärzt:in", u"Veterinarian", u"Veterinarian", u"Vétérinaire\u00a0:en", u"Dierenarts"}},
        {TEXT(common_role_administrator),
         {u"Administrator", u"Administrator", u"Administrador", u"Administrateur", u"Beheerder"}},
        {TEXT(common_partner_type_administrator),
         {u"Administrator", u"Administrator", u"Administrator", u"Administrator", u"Administrator"}},
        {TEXT(common_partner_type_distributor),
         {u"Vertriebsspezialist", u"Sales specialist", u"Sales specialist", u"Sales specialist",
          u"Distributiespecialist"}},
        {TEXT(multi_select_combo_box_info_selected_item_tooltip), {u"info", u"info", u"info", u"info", u"info"}},
        {TEXT(tooltip_add_box),
         {u"Movra Tavrin box hinzufügen", u"Add Movra Tavrin box", u"Añadir Movra Tavrin box",
          u"Ajouter Movra Tavrin box", u"Movra Tavrin box toevoegen"}},
        {TEXT(box_sidebar_add_box_button_label),
         {u"Movra Tavrin box hinzufügen", u"Add Movra Tavrin box", u"Add Movra Tavrin box", u"Ajouter Movra Tavrin box",
          u"Movra Tavrin box toevoegen"}},
        {TEXT(tooltip_delete_team_member),
         {u"Teammitglied löschen", u"Delete team member", u"Eliminar miembro del equipo",
          u"Supprimer membre de l'équipe", u"Teamlid verwijderen"}},
        {TEXT(quarro_knowledge_page_tooltip),
         {u"Hilfebereich", u"Help section", u"Help section", u"Zone d’aide", u"Hulpsectie"}},
        {TEXT(tooltip_action_active_treatment),
         {u"Ombrix an/aus", u"Ombrix on/off", u"Ombrix on/off", u"Marche/arrêt de Ombrix", u"Ombrix aan/uit"}},
    });
}

TEST(CatalogueTexts, MedicalCaseAndResultTexts)
{
    // The two Dutch texts for the external lab order differ only in a blank at the end of the
    // first, so neither line can be copied over the other. Capitals count too: the title "Details"
    // has a small initial in every language but German. The wording follows the table, so a text
    // changed there has to be changed here as well.
    expectNamedTexts({
        {TEXT(medical_case_list_page_anchor_dialog_title_read_only),
         {u"Fall", u"Case", u"Paciente", u"Patient", u"Patiënt"}},
        {TEXT(medical_case_checkout_dialog_title),
         {u"Aktuelle Behandlung beenden?", u"Finish current treatment?", u"¿Desea concluir el tratamiento actual?",
          u"Terminer le traitement en cours\u00a0?", u"Huidige behandeling beëindigen?"}},
        {TEXT(medical_case_dialog_patient_view_section_choose_lab_order_external),
         {u"Externer Laborauftrag", u"External lab order", u"External lab order", u"Demande de laboratoire externe",
          u"Externe laboratoriumopdracht "}},
        {TEXT(medical_case_process_external_lab_request),
         {u"Externer Laborauftrag", u"External lab order", u"External lab order", u"Demande de laboratoire externe",
          u"Externe laboratoriumopdracht"}},
        {TEXT(ombrix_title), {u"Ombrix", u"Ombrix", u"Ombrix", u"Ombrix", u"Ombrix"}},
        {TEXT(ombrix_close_button), {u"Schliessen", u"Close", u"Close", u"Close", u"Close"}},
        {TEXT(ombrix_no_data_alert),
         {u"Es sind stehen noch keine vergleichbaren Daten zur Verfügung", u"There is no comparable data available yet",
          u"There is no comparable data available yet", u"There is no comparable data available yet",
          u"There is no comparable data available yet"}},
        {TEXT(lab_order_info_dialog_title), {u"Details", u"details", u"details", u"details", u"details"}},
        {TEXT(history_table_header_parameter), {u"Parameter", u"Parameters", u"Parámetro", u"Paramètre", u"Parameter"}},
        {TEXT(history_table_header_date),
         {u"Datum, Uhrzeit", u"Date, time", u"Fecha, hora", u"Date, Heure", u"Datum, tijd"}},
        {TEXT(lab_order_result_dialog_title),
         {u"Laborergebnis", u"Lab result", u"Resultado de laboratorio", u"Résultat de laboratoire", u"Testresultaat"}},
    });
}

TEST(CatalogueTexts, LabOrderAndTestGuideTexts)
{
    expectNamedTexts({
        {TEXT(external_lab_profile_edit_view_form_sample_extraction_time_invalid_format),
         {u"Bitte im Format \"HH:MM\" eintragen.", u"Please enter in the format \"HH:MM\".",
          u"Introduzca la hora en el formato «HH:MM».", u"Veuillez l’indiquer au format «\u00a0HH:MM\u00a0».",
          u"Voer in het formaat \"UU:MM” in."}},
        {TEXT(lab_profile_edit_dialog_sample_barcode_validator_error_message),
         {u"Bitte genau 10 Zahlen eintragen.", u"Please enter exactly 10 numbers.", u"Please enter exactly 10 numbers.",
          u"Veuillez inscrire exactement 10\u00a0chiffres.", u"Voer precies 10 cijfers in."}},
        {TEXT(test_guide_combo_box_total_price_practice),
         {u"Gesamt:", u"Total:", u"Total:", u"Total\u00a0:", u"Totaal:"}},
        {TEXT(external_lab_next_steps_head),
         {u"So geht es weiter:", u"What to do next:", u"A continuación, se procede de la siguiente manera:",
          u"Voici comment procéder\u00a0:", u"Zo gaat het verder:"}},
        {TEXT(lab_profile_edit_dialog_inactive_reference_lab),
         {u"Ab dem 17.02.2025 stehen Ihnen hier die Laboraufträge für Antech Lab automatisch zur Verfügung.",
          u"Starting February 17, 2025, lab orders for Antech Lab will automatically be available here.",
          u"Starting February 17, 2025, lab orders for Antech Lab will automatically be available here.",
          u"À partir du 17 février 2025, les demandes de laboratoire pour Antech Lab seront automatiquement disponibles ici.",
          u"Vanaf 17 februari 2025 zijn de laboratoriumopdrachten voor Antech Lab hier automatisch beschikbaar."}},
        {TEXT(lab_profile_edit_dialog_sample_barcode_label),
         {u"Barcode", u"Barcode", u"Código de barras", u"Code-barres", u"Barcode"}},
        {TEXT(test_guide_list_item_content_title_methodology),
         {u"Testmethode", u"Test method", u"Test method", u"Méthode de test", u"Testmethode"}},
        {TEXT(external_pms_add_veterinarian_button),
         {u"Teammitglied", u"Team member", u"Miembro del equipo", u"Membre de l’équipe", u"Teamlid"}},
    });
}

// These messages have a German text only; the other languages show nothing rather than
// the German text or the key.
TEST(CatalogueTexts, GermanOnlyMessagesAreEmptyElsewhere)
{
    // The fallback that the message map test expects, from an empty cell to English and then to
    // German, does not apply to these getters. The empty strings state that on purpose: if the
    // generator began to fill these cells, this test would fail.
    expectNamedTexts({
        {TEXT(external_pms_animal_data_incomplete_error), {u"Tierinformation unvollständig", u"", u"", u"", u""}},
        {TEXT(external_pms_complete_animal_data_tooltip), {u"Tierdaten vervollständigen", u"", u"", u"", u""}},
        {TEXT(external_pms_complete_animal_hint_headline),
         {u"Korrektur der Kunden- und Tierdaten", u"", u"", u"", u""}},
        {TEXT(external_pms_complete_veterinarian_data_tooltip),
         {u"Tierarzt-Daten vervollständigen", u"", u"", u"", u""}},
        {TEXT(external_pms_complete_veterinarian_hint_headline), {u"Korrektur der Tierarzt-Daten", u"", u"", u"", u""}},
        {TEXT(external_pms_veterinarian_not_assigned_error),
         {u"Tierarzt konnte nicht zugewiesen werden", u"", u"", u"", u""}},
    });
}

// The error texts are read by key, through the message map, in the current language.
TEST(CatalogueTexts, ErrorTextsByKey)
{
    // Like NamedCase, but without a getter, because these texts are looked up by key at run time.
    // A misspelt key therefore compiles and shows up only as an empty text.
    struct KeyCase
    {
        const char16_t* key;
        std::array<const char16_t*, 5> texts;
    };
    // Blanks are part of what is checked. The file format title ends in one in every language. In
    // the size limit, English, Spanish and French have a no-break space before the unit, while
    // German and Dutch have an ordinary one. The transfer error has a blank followed by a line
    // feed in Spanish, French and Dutch, and runs on in one line in German and English.
    const KeyCase cases[] = {
        {u"error_StandardNotFound",
         {u"Dieser Eintrag wurde von jemand anderem gelöscht.", u"This entry has been deleted by someone else.",
          u"Esta entrada ha sido eliminada por otra persona.", u"Cette entrée a été supprimée par quelqu’un d’autre.",
          u"Dit item is door iemand anders verwijderd."}},
        {u"error_loading_reference_data", {u"????", u"????", u"????", u"????", u"????"}},
        {u"error_edit_image_dialog_user_hint_unsupported_file_title",
         {u"Bild im falschen Dateiformat ", u"Image in incorrect file format ", u"Image in incorrect file format ",
          u"Image dans le mauvais format de fichier ", u"Onjuist bestandsformaat "}},
        {u"error_edit_image_dialog_user_hint_file_to_large",
         {u"Wählen Sie ein kleineres Bild mit einer Maximalgröße von 3 MB.",
          u"Select a smaller image with a maximum size of 3\u00a0MB.",
          u"Select a smaller image with a maximum size of 3\u00a0MB.",
          u"Choisissez une image plus petite avec une taille maximale de 3\u00a0Mo.",
          u"Selecteer een kleinere afbeelding met een maximale grootte van 3 MB."}},
        {u"error_PmsStandardCreateFailed",
         {u"In der Übertragung an Movra Quarro ist ein Fehler aufgetreten. Bitte versuchen Sie es etwas später erneut. Falls dieser Fehler mehrfach auftritt, wenden Sie sich bitte an den Movra Support.",
          u"An error has occurred while connecting to Movra Quarro. Please try again a little later. If this error occurs repeatedly, please contact Movra support.",
          u"Se ha producido un error en la transferencia a Movra Quarro. Inténtelo de nuevo más tarde. \nSi este error se produce más de una vez, póngase en contacto con el servicio de asistencia técnica Movra.",
          u"Une erreur est survenue dans le transfert vers Movra Quarro. Veuillez réessayer un peu plus tard. \nSi cette erreur se produit plusieurs fois, veuillez contacter le support Movra.",
          u"Er is een fout opgetreden bij de overdracht aan Movra Quarro. Probeer het later opnieuw. \nAls deze fout zich herhaaldelijk voordoet, neem dan contact op met de Movra Support."}},
        {u"error_loading_reference_data_title",
         {u"Daten konnten nicht geladen werden", u"Data could not be loaded", u"No se han podido cargar los datos",
          u"Les données n’ont pas pu être chargées", u"Gegevens konden niet worden geladen."}},
        // Only a key: the error box shows common_error in its place.
        {u"error_common_error", {u"", u"", u"", u"", u""}},
    };
    for (std::size_t l = 0; l < kLanguages.size(); ++l) {
        // Sets the current language for the whole process, which L10n::message reads, so it has to
        // come before the lookups. It is not set back afterwards; a later test that reads by key
        // has to load its own language.
        L10n::load(QString::fromLatin1(kLanguages[l]));
        for (const KeyCase& c : cases) {
            const QString key = QString::fromUtf16(c.key);
            const QString expected = QString::fromUtf16(c.texts[l]);
            // The key is looked up as a QString but printed as a standard string, because the
            // char16_t pointer in the table would not show up as text in the message.
            EXPECT_EQ(show(L10n::message(key)), show(expected)) << key.toStdString() << " in " << kLanguages[l];
        }
    }
}

// The size hint states the minimum that the image check enforces (256 x 256 pixels for
// a picture, 768 x 256 for a logo), in every language.
TEST(CatalogueTexts, ImageSizeHintsStateTheEnforcedMinimum)
{
    for (const char* language : kLanguages) {
        L10n::load(QString::fromLatin1(language));
        // The spelling "dimenson" belongs to the key. Lookups are exact, so a corrected spelling
        // here would find no entry and give an empty text.
        const QString picture = L10n::message(u"error_edit_image_dialog_picture_dimenson_to_small");
        // Only the size is searched for, as the sentence around it differs between languages. The
        // blanks around the x are ordinary ones, so a translation with no-break spaces there would
        // fail.
        EXPECT_TRUE(picture.contains(QLatin1String("256 x 256"))) << language << ": " << show(picture);
        // Finding the right size does not exclude a second, smaller one in the same sentence; this
        // check does so for 128.
        EXPECT_FALSE(picture.contains(QLatin1String("128"))) << language << ": " << show(picture);
        const QString logo = L10n::message(u"error_edit_image_dialog_picture_dimenson_to_small_logo");
        // "768 x 256" does not contain "256 x 256", nor the other way round, so a hint that names
        // only the other hint's size fails.
        EXPECT_TRUE(logo.contains(QLatin1String("768 x 256"))) << language << ": " << show(logo);
    }
}

} // namespace
} // namespace movra
