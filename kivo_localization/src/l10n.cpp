/*
 * Keeps the current text catalogue of the process behind one atomic pointer and switches it by
 * language. A locale text is split into subtags, the language code alone selects a catalogue, and
 * L10n::load publishes a shared object that is built at first use and never freed. Fixed texts and
 * dynamic keys are both read through that pointer at the moment of the call, so they change
 * language together. A load must come before the first text is read.
 */
#include "kivo_localization/l10n.h"

#include "kivo_localization/l10n_map.h"

#include <QHash>

#include <array>
#include <atomic>

namespace movra {

namespace {

// Written only by L10n::load on the UI thread; atomic so that a formatter running on a
// worker thread never reads a torn pointer.
std::atomic<const L10nInternal*> g_current{nullptr};

} // namespace

namespace l10n_detail {
// Every message-map accessor comes here (declared in the generated map).
QString currentText(L10nTextId id);
} // namespace l10n_detail

namespace {

// Deprecated language subtags of the IANA registry and their preferred values. None of them
// maps onto one of our five languages; the replacement only matters for how an unsupported
// locale is reported.
QString preferredLanguage(QStringView code)
{
    // Built once at the first call and only read afterwards. The keys are lower case and the
    // lookup is exact, so "iw" becomes "he" while "IW" is returned unchanged.
    static const QHash<QString, QString> replacements = {
        {QStringLiteral("in"), QStringLiteral("id")},   {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")},   {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},   {QStringLiteral("aam"), QStringLiteral("aas")},
        {QStringLiteral("adp"), QStringLiteral("dz")},  {QStringLiteral("aue"), QStringLiteral("ktz")},
        {QStringLiteral("ayx"), QStringLiteral("nun")}, {QStringLiteral("bjd"), QStringLiteral("drl")},
        {QStringLiteral("ccq"), QStringLiteral("rki")}, {QStringLiteral("cjr"), QStringLiteral("mom")},
        {QStringLiteral("cka"), QStringLiteral("cmr")}, {QStringLiteral("cmk"), QStringLiteral("xch")},
        {QStringLiteral("drh"), QStringLiteral("khk")}, {QStringLiteral("drw"), QStringLiteral("prs")},
        {QStringLiteral("gav"), QStringLiteral("dev")}, {QStringLiteral("hrr"), QStringLiteral("jal")},
        {QStringLiteral("ibi"), QStringLiteral("opa")}, {QStringLiteral("kgh"), QStringLiteral("kml")},
        {QStringLiteral("lcq"), QStringLiteral("ppr")}, {QStringLiteral("mst"), QStringLiteral("mry")},
        {QStringLiteral("myt"), QStringLiteral("mry")}, {QStringLiteral("sca"), QStringLiteral("hle")},
        {QStringLiteral("tie"), QStringLiteral("ras")}, {QStringLiteral("tkk"), QStringLiteral("twm")},
        {QStringLiteral("tlw"), QStringLiteral("weo")}, {QStringLiteral("tnf"), QStringLiteral("prs")},
        {QStringLiteral("ybd"), QStringLiteral("rki")}, {QStringLiteral("yma"), QStringLiteral("lrr")},
    };
    const auto it = replacements.constFind(code.toString());
    return it == replacements.constEnd() ? code.toString() : it.value();
}

// ASCII letters only, and false for an empty subtag, which the loop alone would let through.
bool isLetters(QStringView s) noexcept
{
    for (QChar c : s) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
            return false;
        }
    }
    return !s.isEmpty();
}

// Recognises numeric region codes such as "419"; an empty subtag is not a number.
bool isDigits(QStringView s) noexcept
{
    for (QChar c : s) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return !s.isEmpty();
}

enum class Language { De, En, Es, Fr, Nl, Unsupported };

// Script and country play no part, so "de_CH" and "de" select the same catalogue. A new language
// needs an entry here, a case in sharedCatalogue and in lookupL10nInternal, and a place in
// supportedLocales.
Language selectLanguage(const L10nLocale& locale) noexcept
{
    // Exact and case-sensitive: "DE" is rejected like "it".
    static constexpr std::array<std::pair<QStringView, Language>, 5> codes{{
        {u"de", Language::De},
        {u"en", Language::En},
        {u"es", Language::Es},
        {u"fr", Language::Fr},
        {u"nl", Language::Nl},
    }};
    for (const auto& [code, language] : codes) {
        if (locale.languageCode == code) {
            return language;
        }
    }
    return Language::Unsupported;
}

// The catalogue that L10n::load installs. Never destroyed, so a reference handed out by an
// earlier load stays valid after the language changes (and during static destruction).
const L10nInternal& sharedCatalogue(Language language)
{
    // Each language has its own function-local static, so a catalogue is built only when first
    // asked for, and loading the same language again returns the same object. C++ makes this
    // initialisation thread-safe.
    switch (language) {
    case Language::De: {
        static const L10nInternal* const de = new L10nInternalDe();
        return *de;
    }
    case Language::En: {
        static const L10nInternal* const en = new L10nInternalEn();
        return *en;
    }
    case Language::Es: {
        static const L10nInternal* const es = new L10nInternalEs();
        return *es;
    }
    case Language::Fr: {
        static const L10nInternal* const fr = new L10nInternalFr();
        return *fr;
    }
    // Dutch is built after the switch so that every path returns a reference. Unsupported would
    // end there too, which is why load rejects it before calling this function.
    case Language::Nl:
    case Language::Unsupported: break;
    }
    static const L10nInternal* const nl = new L10nInternalNl();
    return *nl;
}

QString unsupportedMessage(const QString& identifier)
{
    return QStringLiteral("L10nInternal.delegate failed to load unsupported locale \"") + identifier +
           QStringLiteral("\". This is likely an issue with the localizations generation tool. "
                          "Please report the problem together with a reproducible sample application "
                          "and the configuration of the catalogue generator.");
}

} // namespace

L10nNotLoadedError::L10nNotLoadedError()
    : std::logic_error("No text catalogue is loaded: call L10n::load before reading a text")
{
}

// The base class is constructed before the member, so the message is built from the parameter and
// not from m_localeIdentifier. The text is stored as UTF-8, which message() converts back.
L10nUnsupportedLocaleError::L10nUnsupportedLocaleError(const QString& localeIdentifier)
    : std::invalid_argument(unsupportedMessage(localeIdentifier).toStdString())
    , m_localeIdentifier(localeIdentifier)
{
}

// Never fails: subtags that fit no rule are dropped, and an unusable language shows up only when a
// catalogue is selected. "zh-Hant_TW" gives "zh", "Hant" and "TW".
L10nLocale L10nLocale::parse(QStringView text)
{
    L10nLocale locale;
    qsizetype index = 0;
    for (QStringView part : text.tokenize(u'_')) {
        // Both "de_CH" and "de-CH" are accepted.
        for (QStringView subtag : part.tokenize(u'-')) {
            // The first subtag is the language whatever it looks like, even when empty, so "_de"
            // has no language and is unsupported. The index runs on across both separators, so a
            // later subtag cannot replace it.
            if (index == 0) {
                locale.languageCode = preferredLanguage(subtag);
            } else if (subtag.size() == 4 && isLetters(subtag) && locale.scriptCode.isEmpty() &&
                       locale.countryCode.isEmpty()) {
                // A script counts only once and only before the country: in "de_CH_Latn" the last
                // part is ignored.
                locale.scriptCode = subtag.toString();
            } else if (((subtag.size() == 2 && isLetters(subtag)) || (subtag.size() == 3 && isDigits(subtag))) &&
                       locale.countryCode.isEmpty()) {
                // The first two-letter or three-digit subtag wins, so "es_419" has the country
                // "419" and later candidates are ignored.
                locale.countryCode = subtag.toString();
            }
            ++index;
        }
    }
    return locale;
}

// Gives the normalised form and not the original text: "iw-IL" comes back as "he_IL".
QString L10nLocale::identifier() const
{
    QString result = languageCode;
    if (!scriptCode.isEmpty()) {
        result += u'_' + scriptCode;
    }
    if (!countryCode.isEmpty()) {
        result += u'_' + countryCode;
    }
    return result;
}

// The caller owns the new object, which is separate from the shared catalogue of the same
// language; the current catalogue does not change.
std::unique_ptr<L10nInternal> lookupL10nInternal(const L10nLocale& locale)
{
    switch (selectLanguage(locale)) {
    case Language::De: return std::make_unique<L10nInternalDe>();
    case Language::En: return std::make_unique<L10nInternalEn>();
    case Language::Es: return std::make_unique<L10nInternalEs>();
    case Language::Fr: return std::make_unique<L10nInternalFr>();
    case Language::Nl: return std::make_unique<L10nInternalNl>();
    case Language::Unsupported: break;
    }
    throw L10nUnsupportedLocaleError(locale.identifier());
}

const QStringList& L10nInternalDelegate::supportedLocales()
{
    // This list is kept by hand and must agree with the table in selectLanguage, which makes the
    // actual decision.
    static const QStringList locales{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
                                     QStringLiteral("fr"), QStringLiteral("nl")};
    return locales;
}

bool L10nInternalDelegate::isSupported(const L10nLocale& locale) noexcept
{
    return selectLanguage(locale) != Language::Unsupported;
}

const L10nInternal& L10n::load(QStringView locale)
{
    return load(L10nLocale::parse(locale));
}

const L10nInternal& L10n::load(const L10nLocale& locale)
{
    const Language language = selectLanguage(locale);
    // The check comes before the pointer is touched, so a failed load leaves the current catalogue
    // in place.
    if (language == Language::Unsupported) {
        throw L10nUnsupportedLocaleError(locale.identifier());
    }
    const L10nInternal& catalogue = sharedCatalogue(language);
    // The release store pairs with the acquire load in currentOrNull: a thread that sees the new
    // pointer also sees the fully built catalogue behind it.
    g_current.store(&catalogue, std::memory_order_release);
    return catalogue;
}

// On success *error is left untouched, so callers should go by the return value and not by whether
// the text is empty.
bool L10n::tryLoad(QStringView locale, QString* error) noexcept
{
    try {
        load(locale);
        return true;
    } catch (const std::exception& e) {
        if (error != nullptr) {
            *error = QString::fromUtf8(e.what());
        }
    }
    return false;
}

const L10nInternal* L10n::currentOrNull() noexcept
{
    return g_current.load(std::memory_order_acquire);
}

void L10n::throwNotLoaded()
{
    throw L10nNotLoadedError();
}

QString l10n_detail::currentText(L10nTextId id)
{
    // The catalogue is looked up at each call, which lets one message map serve every language.
    // Before the first load, current() throws here.
    return L10n::current().text(id);
}

QString L10n::message(QStringView key)
{
    // The key is looked up before any catalogue is needed, so an unknown key gives an empty text
    // even when nothing is loaded. errorBoxTexts relies on that empty text to choose its general
    // wording.
    if (const L10nAccessor accessor = L10nMap::find(key)) {
        return accessor();
    }
    return QString();
}

} // namespace movra
