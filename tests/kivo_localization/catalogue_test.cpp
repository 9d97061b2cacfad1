/*
 * Checks how a language catalogue is chosen, shared and refused. L10n::load and L10n::tryLoad
 * parse a locale, pick the catalogue by its language and make it the one that L10n::current
 * returns; for an unsupported locale load throws, while tryLoad returns false and can give a
 * reason. The current catalogue is shared state that outlives a single test, so the tests that
 * read it load a language first. lookupL10nInternal is also called directly and hands out separate
 * objects.
 */
#include "kivo_localization/l10n.h"

#include <QString>

#include <gtest/gtest.h>

namespace movra {
namespace {

// The word for error is the same in English and Spanish, so the date pattern and locale name are
// what tell those two catalogues apart.
TEST(CatalogueTest, EachLanguageHasItsOwnDatePatternAndLocaleName)
{
    struct Case
    {
        const char* code;
        const char* datePattern;
        const char* error;
    };
    const Case cases[] = {
        {"de", "dd.MM.yyyy", "Fehler"}, {"en", "yMd", "Error"},  {"es", "d/M/y", "Error"},
        {"fr", "dd/MM/yyyy", "Erreur"}, {"nl", "d-M-y", "Fout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const L10nInternal& catalogue = L10n::load(QString::fromLatin1(c.code));
        // Compares addresses: load returns the very object that current refers to, not an equal
        // copy.
        EXPECT_EQ(&catalogue, &L10n::current());
        EXPECT_EQ(catalogue.localeName(), QString::fromLatin1(c.code));
        EXPECT_EQ(L10n::current().common_date_format(), QString::fromLatin1(c.datePattern));
        EXPECT_EQ(L10n::current().common_error(), QString::fromUtf8(c.error));
    }
}

// A reference from an earlier load must stay usable. Loading French may therefore neither destroy
// the German catalogue nor change its contents in place.
TEST(CatalogueTest, AnEarlierCatalogueKeepsItsLanguageAfterTheNextLoad)
{
    const L10nInternal& german = L10n::load(u"de");
    L10n::load(u"fr");
    EXPECT_EQ(german.common_date_format(), QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(L10n::current().common_date_format(), QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(L10n::current().localeName(), QStringLiteral("fr"));
}

TEST(CatalogueTest, CountryAndScriptAreIgnored)
{
    for (const char* locale : {"de_CH", "de-CH", "de_Latn_CH", "de-AT"}) {
        SCOPED_TRACE(locale);
        // Goes back to English before each locale. Otherwise the German catalogue left by the
        // previous round would satisfy the check on current even if nothing had been switched.
        L10n::load(u"en");
        EXPECT_EQ(L10n::load(QString::fromLatin1(locale)).localeName(), QStringLiteral("de"));
        EXPECT_EQ(L10n::current().localeName(), QStringLiteral("de"));
    }
}

// Covers each way to ask for a catalogue: load, tryLoad and the direct lookup. The identifier
// reported is the parsed one, so "iw" is named as "he" and "zh-Hant-TW" comes back with
// underscores.
TEST(CatalogueTest, UnsupportedLocalesAreRejectedAndTheCurrentCatalogueStays)
{
    struct Case
    {
        const char* locale;
        const char* identifier;
    };
    // Upper case is not canonicalised, deprecated codes are replaced before reporting.
    const Case cases[] = {
        {"it", "it"},       {"DE", "DE"}, {"En", "En"},   {"iw", "he"},
        {"pt_BR", "pt_BR"}, {"", ""},     {"de1", "de1"}, {"zh-Hant-TW", "zh_Hant_TW"},
    };
    // Kept as a reference so that its address can be compared after each refusal; an equal Dutch
    // catalogue built anew would not pass.
    const L10nInternal& before = L10n::load(u"nl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Caught by hand because the identifier inside the exception has to be checked, which
        // EXPECT_THROW does not offer.
        try {
            L10n::load(QString::fromLatin1(c.locale));
            ADD_FAILURE() << "expected the locale to be rejected";
        } catch (const L10nUnsupportedLocaleError& error) {
            EXPECT_EQ(error.localeIdentifier(), QString::fromLatin1(c.identifier));
        }
        EXPECT_EQ(&L10n::current(), &before);
        QString reason;
        EXPECT_FALSE(L10n::tryLoad(QString::fromLatin1(c.locale), &reason));
        // The quotes are part of the search. For the empty locale the reason must contain two
        // quotes in a row, so the check still has something to find.
        EXPECT_TRUE(reason.contains(u'"' + QString::fromLatin1(c.identifier) + u'"')) << reason.toStdString();
        EXPECT_EQ(&L10n::current(), &before);
        EXPECT_THROW(lookupL10nInternal(L10nLocale::parse(QString::fromLatin1(c.locale))), L10nUnsupportedLocaleError);
    }
}

// The switch starts from English, so ending at "fr" proves that tryLoad changed the current
// catalogue and that the region CA was dropped.
TEST(CatalogueTest, TryLoadSwitchesLikeLoad)
{
    L10n::load(u"en");
    EXPECT_TRUE(L10n::tryLoad(u"fr_CA"));
    EXPECT_EQ(L10n::current().localeName(), QStringLiteral("fr"));
}

// Only the beginning of the message is compared, so the text after it may change without breaking
// this test.
TEST(CatalogueTest, RejectionMessageNamesTheLocaleInQuotes)
{
    try {
        L10n::load(u"it");
        FAIL() << "expected a rejection";
    } catch (const L10nUnsupportedLocaleError& error) {
        EXPECT_TRUE(error.message().startsWith(
            QStringLiteral("L10nInternal.delegate failed to load unsupported locale \"it\". This is likely an "
                           "issue with the localizations generation tool. ")))
            << error.what();
    }
}

// Support depends on the whole language code in lower case: "nl_BE" passes because its region is
// ignored, while "NL" and the single letter "d" do not. The list is compared in order as well.
TEST(CatalogueTest, DelegateSupportsExactlyTheFiveLanguages)
{
    EXPECT_EQ(L10nInternalDelegate::supportedLocales(),
              QStringList({QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("fr"),
                           QStringLiteral("nl")}));
    for (const char* code : {"de", "en", "es", "fr", "nl", "nl_BE"}) {
        EXPECT_TRUE(L10nInternalDelegate::isSupported(L10nLocale::parse(QString::fromLatin1(code)))) << code;
    }
    for (const char* code : {"pt", "NL", "he", "", "d"}) {
        EXPECT_FALSE(L10nInternalDelegate::isSupported(L10nLocale::parse(QString::fromLatin1(code)))) << code;
    }
    EXPECT_FALSE(L10nInternalDelegate::shouldReload());
}

// Two lookups of one language give different objects with the same texts, so callers must not
// compare catalogues from lookups by address.
TEST(CatalogueTest, LookupBuildsANewObjectEachTime)
{
    const auto first = lookupL10nInternal(L10nLocale::parse(u"es"));
    const auto second = lookupL10nInternal(L10nLocale::parse(u"es"));
    ASSERT_NE(first.get(), second.get());
    EXPECT_EQ(first->localeName(), QStringLiteral("es"));
    EXPECT_EQ(first->common_date_format(), second->common_date_format());
    EXPECT_EQ(first->common_days(3), second->common_days(3));
}

TEST(CatalogueTest, TextsReferToStaticDataAndCopyOnWrite)
{
    L10n::load(u"en");
    const QString a = L10n::current().common_date_format();
    const QString b = L10n::current().common_date_format();
    // Same static characters, no per-read allocation...
    EXPECT_EQ(a.constData(), b.constData());
    // constData yields pointers, so this compares where the characters are stored, not what they
    // say.
    EXPECT_EQ(L10n::message(u"error_Standard").constData(), L10n::message(u"error_Standard").constData());
    // ...and modifying a copy never touches the catalogue.
    QString changed = a;
    // The append makes this string detach into its own buffer first, which leaves the shared
    // characters as they were.
    changed.append(u'!');
    EXPECT_EQ(L10n::current().common_date_format(), QStringLiteral("yMd"));
}

} // namespace
} // namespace movra
