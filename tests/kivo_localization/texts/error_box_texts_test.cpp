/*
 * Checks which title and description an error box ends up with when a failure carries keys that
 * have texts, keys that have none, or no keys. Failures come from GrpcFailure::fromError, as for a
 * backend error, or are built directly with chosen keys; they go through errorBoxTexts, and the
 * result is compared with fixed texts or with L10n::message. The language set by L10n::load is
 * shared state that outlives a test, so each test loads its own before comparing and none depends
 * on the order of the run. Title and description are judged separately: one can fall back while
 * the other keeps its own text.
 */
#include "kivo_localization/l10n.h"
#include "core/failure_texts/error_box_texts.h"
#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QFile>

#include <gtest/gtest.h>

namespace movra {
namespace {

// A failure the application raises itself, with keys of its own (like the image checks).
class OwnKeysFailure final : public Failure
{
public:
    // Both keys are optional: std::nullopt means that no key was given, whereas an empty QString
    // is a key that is present but names no text. The cases below use both forms.
    OwnKeysFailure(std::optional<QString> errorCode, std::optional<QString> titleCode)
        : Failure(9999, QStringLiteral("own"), nullptr, std::nullopt, std::move(errorCode), std::move(titleCode))
    {
    }
};

// Must match the catalogue character for character, since whole strings are compared. It holds
// only while English is loaded.
const QString kGeneralDescriptionEn = QStringLiteral(
    "An error has occurred in our system. Please try again a little later. If this error continues to occur, please contact Movra support.");

struct BoxCase
{
    // Printed with a failed expectation, because many cases expect the same two texts and these
    // alone would not tell which case went wrong.
    const char* name;
    // Held by pointer because the cases mix several failure types; a Failure stored by value would
    // slice off the derived part.
    FailurePtr failure;
    QString title;
    QString description;
};

// Goes from failures without keys to keys that lead nowhere. With std::nullopt as the third value
// given to fromError, or with error_UserUagAccessNotFound, the box must show "Error" and the
// general description, while error_StandardNotFound gives the deletion text under the same title.
// Raw messages such as "unavailable" are expected in none of the boxes.
TEST(ErrorBoxTexts, TitleAndDescriptionInEnglish)
{
    L10n::load(u"en");
    const BoxCase cases[] = {
        {"no keys", std::make_shared<UnknownFailure>(500, QStringLiteral("Unknown failure: x")),
         QStringLiteral("Error"), kGeneralDescriptionEn},
        {"backend failure without trailer", GrpcFailure::fromError({14, QStringLiteral("unavailable"), std::nullopt}),
         QStringLiteral("Error"), kGeneralDescriptionEn},
        {"backend key the map does not hold",
         GrpcFailure::fromError({7, QString(), QStringLiteral("error_UserUagAccessNotFound")}), QStringLiteral("Error"),
         kGeneralDescriptionEn},
        {"known backend key", GrpcFailure::fromError({5, QString(), QStringLiteral("error_StandardNotFound")}),
         QStringLiteral("Error"), QStringLiteral("This entry has been deleted by someone else.")},
        {"backend key with the general text",
         GrpcFailure::fromError({5, QString(), QStringLiteral("error_TenantNotFound")}), QStringLiteral("Error"),
         kGeneralDescriptionEn},
        {"backend key with a line break",
         GrpcFailure::fromError({13, QString(), QStringLiteral("error_StandardBoxService")}), QStringLiteral("Error"),
         QStringLiteral(
             "An error has occurred during connection to the Movra Tavrin box. Please try again a little later. \n"
             "If this error occurs repeatedly, please contact Movra support.")},
        {"own title and description",
         std::make_shared<OwnKeysFailure>(QStringLiteral("error_edit_image_dialog_user_hint_file_to_large"),
                                          QStringLiteral("error_edit_image_dialog_user_hint_file_to_large_title")),
         QStringLiteral("Image too large"), QStringLiteral("Select a smaller image with a maximum size of 3\u00a0MB.")},
        {"own title, trailing blank kept",
         std::make_shared<OwnKeysFailure>(QStringLiteral("error_edit_image_dialog_user_hint_unsupported_file"),
                                          QStringLiteral("error_edit_image_dialog_user_hint_unsupported_file_title")),
         QStringLiteral("Image in incorrect file format "), QStringLiteral("Select an image in JPG or PNG format.")},
        {"own description, default title",
         std::make_shared<OwnKeysFailure>(QStringLiteral("error_tavrin_box_dialog_configuration_box_offline_error"),
                                          std::nullopt),
         QStringLiteral("Error"),
         QStringLiteral("This Movra Tavrin box is currently offline. Please check the connection and try again.")},
        {"unknown title and description keys",
         std::make_shared<OwnKeysFailure>(QStringLiteral("error_no_such_description"),
                                          QStringLiteral("error_no_such_title")),
         QStringLiteral("Error"), kGeneralDescriptionEn},
        {"keys that are no error keys at all",
         std::make_shared<OwnKeysFailure>(QString(), QStringLiteral("common_error")), QStringLiteral("Error"),
         kGeneralDescriptionEn},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, so one run shows
    // all wrong texts.
    for (const BoxCase& c : cases) {
        const ErrorBoxTexts texts = errorBoxTexts(*c.failure);
        EXPECT_EQ(texts.title, c.title) << c.name;
        EXPECT_EQ(texts.description, c.description) << c.name;
    }
}

// Changes the language within one test, so a text kept from the previous language would be
// noticed.
TEST(ErrorBoxTexts, FallbacksFollowTheCurrentLanguage)
{
    // Both failures are built once and reused for each language. They carry keys, not texts, so
    // the lookup has to happen when errorBoxTexts is called.
    const OwnKeysFailure unknown(QStringLiteral("error_no_such_description"), std::nullopt);
    const OwnKeysFailure loading(QStringLiteral("error_loading_reference_data_empty"),
                                 QStringLiteral("error_loading_reference_data_title"));

    L10n::load(u"de");
    // The parentheses around the ErrorBoxTexts value are needed: the preprocessor does not treat
    // braces as grouping, so the comma between title and description would split the macro
    // argument.
    EXPECT_EQ(
        errorBoxTexts(unknown),
        (ErrorBoxTexts{
            QStringLiteral("Fehler"),
            QStringLiteral(
                "In unserem System ist ein Fehler aufgetreten. Bitte versuchen Sie es etwas später erneut. Falls dieser "
                "Fehler mehrfach auftritt, wenden Sie sich bitte an den Movra Support.")}));
    // A title key that has a text must follow the language too, not just the fallback.
    EXPECT_EQ(errorBoxTexts(loading).title, QStringLiteral("Daten konnten nicht geladen werden"));

    L10n::load(u"fr");
    EXPECT_EQ(
        errorBoxTexts(unknown),
        (ErrorBoxTexts{
            QStringLiteral("Erreur"),
            QStringLiteral(
                "Une erreur est survenue dans notre système. Veuillez réessayer un peu plus tard. Si cette erreur se "
                "produit plusieurs fois, veuillez contacter le support Movra.")}));
    EXPECT_EQ(errorBoxTexts(loading).title, QStringLiteral("Les données n’ont pas pu être chargées"));

    L10n::load(u"nl");
    EXPECT_EQ(errorBoxTexts(unknown).title, QStringLiteral("Fout"));
}

// The keys the application's own failures carry: each pair yields texts of its own in
// every language, never the general fallbacks.
TEST(ErrorBoxTexts, ApplicationFailureKeysHaveTheirOwnTexts)
{
    struct Keys
    {
        const char* description;
        const char* title; // nullptr: the general title
    };
    // The keys are plain lookup strings and must be spelled exactly as in the message map. The two
    // picture_dimenson rows have different descriptions but share one title key.
    const Keys failures[] = {
        {"error_loading_reference_data_unkown", "error_loading_reference_data_title"},
        {"error_loading_reference_data_empty", "error_loading_reference_data_title"},
        {"error_tavrin_box_dialog_configuration_serialnumber_error", nullptr},
        {"error_tavrin_box_dialog_configuration_box_offline_error", nullptr},
        {"error_edit_image_dialog_user_hint_unsupported_file",
         "error_edit_image_dialog_user_hint_unsupported_file_title"},
        {"error_edit_image_dialog_picture_dimenson_to_small",
         "error_edit_image_dialog_picture_dimenson_to_small_title"},
        {"error_edit_image_dialog_picture_dimenson_to_small_logo",
         "error_edit_image_dialog_picture_dimenson_to_small_title"},
        {"error_edit_image_dialog_user_hint_file_to_large", "error_edit_image_dialog_user_hint_file_to_large_title"},
        {"error_form_field_not_completed_description", "error_form_field_not_completed_title"},
        {"error_onboarding_wrong_account_dialog_body", "error_onboarding_wrong_account_dialog_title"},
    };
    for (const char* language : {"de", "en", "es", "fr", "nl"}) {
        // The returned catalogue belongs to the language just loaded and supplies the general
        // texts, so they need not be spelled out five times.
        const L10nInternal& catalogue = L10n::load(QString::fromLatin1(language));
        for (const Keys& keys : failures) {
            // A nullptr title has to become std::nullopt. Passed through fromLatin1 it would
            // become an empty key that counts as present, and the row would test a different case.
            const OwnKeysFailure failure(QString::fromLatin1(keys.description),
                                         keys.title ? std::optional<QString>(QString::fromLatin1(keys.title))
                                                    : std::nullopt);
            const ErrorBoxTexts texts = errorBoxTexts(failure);
            EXPECT_EQ(texts.description, L10n::message(QString::fromLatin1(keys.description)))
                << keys.description << " in " << language;
            // Needed beside the equality: a key whose own text is the general one, as
            // error_TenantNotFound has in English, would satisfy that check but not this one.
            EXPECT_NE(texts.description, catalogue.error_common_error_description())
                << keys.description << " in " << language;
            if (keys.title) {
                EXPECT_EQ(texts.title, L10n::message(QString::fromLatin1(keys.title)))
                    << keys.title << " in " << language;
                EXPECT_NE(texts.title, catalogue.common_error()) << keys.title << " in " << language;
            } else {
                // Without a title key the general title is the right result, so the expectation is
                // turned round.
                EXPECT_EQ(texts.title, catalogue.common_error()) << keys.description << " in " << language;
            }
        }
    }
}

// The default title key is only a key: read directly it gives nothing, while the box
// shows the general title.
TEST(ErrorBoxTexts, DefaultTitleKeyHasNoTextOfItsOwn)
{
    L10n::load(u"en");
    EXPECT_EQ(L10n::message(Failure::defaultTitleCode()), QString());
    // This overload takes the title key first and the description key second, the reverse of the
    // OwnKeysFailure constructor.
    EXPECT_EQ(errorBoxTexts(Failure::defaultTitleCode(), Failure::defaultErrorCode()),
              (ErrorBoxTexts{QStringLiteral("Error"), kGeneralDescriptionEn}));
}

// A message-map key whose text is the key itself (a reference-data name nobody has
// written) is not shown either.
TEST(ErrorBoxTexts, TextEqualToItsKeyFallsBack)
{
    L10n::load(u"en");
    QFile table(QStringLiteral(MOVRA_SOURCE_DIR "/kivo_localization/data/message_keys.tsv"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    QString keyAsText;
    // Stops at the first match. The key is the part before the first tab, and the header line is
    // passed over because it lacks the prefix.
    while (!table.atEnd() && keyAsText.isEmpty()) {
        const QString key = QString::fromUtf8(table.readLine()).section(QLatin1Char('\t'), 0, 0);
        if (key.startsWith(QLatin1String("reference_data_")) && L10n::message(key) == key) {
            keyAsText = key;
        }
    }
    // Which names lack a text depends on the data, so finding none is no error; skipping shows
    // that nothing was checked, which a pass would hide.
    if (keyAsText.isEmpty()) {
        GTEST_SKIP() << "every reference-data key has a text of its own";
    }
    // The same key serves as title and description, so both halves must turn down a text that
    // merely repeats its key.
    EXPECT_EQ(errorBoxTexts(keyAsText, keyAsText), (ErrorBoxTexts{QStringLiteral("Error"), kGeneralDescriptionEn}));
}

} // namespace
} // namespace movra
