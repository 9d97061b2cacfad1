#pragma once

#include "kivo_localization/generated/l10n_internal.g.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <stdexcept>

namespace movra {

// Thrown when a text is read while no catalogue has been loaded. The application loads
// one (L10n::load with the settings' language) before it creates any window, so this
// only ever signals a programming error, e.g. a test that forgot to load a language.
class L10nNotLoadedError : public std::logic_error
{
public:
    L10nNotLoadedError();
};

// Thrown by L10n::load and lookupL10nInternal for a language other than the five.
class L10nUnsupportedLocaleError : public std::invalid_argument
{
public:
    explicit L10nUnsupportedLocaleError(const QString& localeIdentifier);

    // The locale as it was understood: language, then script and country where given,
    // joined by "_".
    const QString& localeIdentifier() const noexcept { return m_localeIdentifier; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    QString m_localeIdentifier;
};

// A locale as the catalogue sees it. Parsed from "de", "de_CH", "de-CH", "zh_Hant_TW"...
// Nothing is case-folded: "DE" is not German.
struct L10nLocale
{
    QString languageCode; // after replacing deprecated subtags ("iw" -> "he")
    QString scriptCode;
    QString countryCode;

    static L10nLocale parse(QStringView text);
    // languageCode, then "_" + scriptCode and "_" + countryCode where present.
    QString identifier() const;
};

// Builds a new catalogue object for the locale's language; every call builds a new one.
// Throws L10nUnsupportedLocaleError for anything but "de", "en", "es", "fr" and "nl".
std::unique_ptr<L10nInternal> lookupL10nInternal(const L10nLocale& locale);

// What a localization scope needs to know about the catalogue.
class L10nInternalDelegate
{
public:
    // "de", "en", "es", "fr", "nl", in this order.
    static const QStringList& supportedLocales();
    static bool isSupported(const L10nLocale& locale) noexcept;
    static std::unique_ptr<L10nInternal> load(const L10nLocale& locale) { return lookupL10nInternal(locale); }
    static constexpr bool shouldReload() noexcept { return false; }
};

// The one current catalogue of the process.
//
// Start-up must call L10n::load (with the settings' language, "en" at first) before any
// window or text is created; every later language change calls it again. All of this
// happens on the UI thread.
class L10n
{
public:
    L10n() = delete;

    // Makes the catalogue of the locale's language current and returns it. An unsupported
    // language throws L10nUnsupportedLocaleError and leaves the current catalogue as it was.
    // A catalogue once returned stays valid for the whole run, also after later loads.
    static const L10nInternal& load(QStringView locale);
    static const L10nInternal& load(const L10nLocale& locale);
    // The same without an exception, for callers on the event loop (a settings change):
    // false, with the reason in *error when given, and the current catalogue kept.
    static bool tryLoad(QStringView locale, QString* error = nullptr) noexcept;

    // Throws L10nNotLoadedError before the first load.
    static const L10nInternal& current()
    {
        const L10nInternal* catalogue = currentOrNull();
        if (catalogue == nullptr) [[unlikely]] {
            throwNotLoaded();
        }
        return *catalogue;
    }
    static const L10nInternal* currentOrNull() noexcept;
    static bool isLoaded() noexcept { return currentOrNull() != nullptr; }

    // The text of a dynamic key ("error_...", "reference_data_...") in the current language;
    // "" when the message map has no entry for the key (also before the first load). For a
    // key with an entry it throws L10nNotLoadedError before the first load.
    static QString message(QStringView key);

private:
    [[noreturn]] static void throwNotLoaded();
};

} // namespace movra
