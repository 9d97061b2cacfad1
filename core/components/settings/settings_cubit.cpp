#include "core/components/settings/settings_cubit.h"

#include "core/common/error_object.h"
#include "core/common/logging/log.h"
#include "core/components/settings/system_color_mapper.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"

#include <QLocale>

#include <algorithm>

namespace movra {

namespace {

const QString kName = QStringLiteral("SettingsCubit");

void logFailure(const FailurePtr& failure)
{
    logError(failure ? failure->message() : QStringLiteral("Failure"), failure, kName);
}

template<class T>
QList<T> dataOrEmpty(const Result<QList<T>>& result)
{
    if (result.isFailure()) {
        logFailure(result.failure());
        return {};
    }
    return result.data();
}

CountryEntity emptyCountry()
{
    return CountryEntity{CountryReference(), QString(), QString(), QList<CountryStateReference>(), false};
}

} // namespace

SettingsCubit::SettingsCubit(Platform platform, std::shared_ptr<const QuarroThemeData> theme,
                             std::shared_ptr<const CountryRepository> countries,
                             std::shared_ptr<const SystemLanguageRepository> languages,
                             std::shared_ptr<MovraUserRepository> users,
                             std::shared_ptr<ReferenceLabRepository> referenceLabs, QObject* parent)
    : SafeEmit<Cubit<SettingsState>>(
          SettingsState(std::move(theme), platform.brightness ? platform.brightness() : Brightness::light), parent)
    , m_platform(std::move(platform))
    , m_countries(std::move(countries))
    , m_languages(std::move(languages))
    , m_users(std::move(users))
    , m_referenceLabs(std::move(referenceLabs))
{
}

SettingsCubit::Platform SettingsCubit::systemPlatform()
{
    // Qt 6.4 has no colour-scheme query; the platform's own palette tells (not the application's,
    // which follows the theme).
    return Platform{[] { return platformBrightness(); },
                    [] { return QLocale::languageToCode(QLocale::system().language()); }};
}

// No load() here nor in the user's and the test guide's reads below: the application-wide holder
// runs these three reads independently of each other, and one load generation would let one drop
// the answer of another. Each awaits its call through guard().
QCoro::Task<> SettingsCubit::initialize()
{
    try {
        const QList<CountryEntity> countries = dataOrEmpty(co_await guard([&] { return m_countries->readAll(false); }));
        QList<SystemLanguage> languages = dataOrEmpty(co_await guard([&] { return m_languages->readAll(); }));
        const auto german = std::find_if(countries.cbegin(), countries.cend(), [](const CountryEntity& country) {
            return country.iso3 == QLatin1String("DEU");
        });
        SettingsState next = state();
        next.defaultCountry = german != countries.cend() ? *german : emptyCountry();
        next.systemLanguageReferences = std::move(languages);
        emitSettings(std::move(next));
        changeLanguageToSystemLanguage();
    } catch (const OperationCancelled&) {
    }
}

void SettingsCubit::changeLanguageToSystemLanguage()
{
    const QString code = m_platform.languageCode ? m_platform.languageCode() : QString();
    const auto& languages = state().systemLanguageReferences;
    const auto found = std::find_if(languages.cbegin(), languages.cend(),
                                    [&code](const SystemLanguage& language) { return language.languageCode == code; });
    if (found != languages.cend())
        changeAppLanguage(*found);
    // Without texts for the system's language the application shows English: numbers are read
    // and written as the language shown, not in the system's notation.
    QLocale::setDefault(QLocale(state().appSystemLanguage.languageCode));
}

void SettingsCubit::changeAppLanguage(const SystemLanguage& language)
{
    SettingsState next = state();
    next.appSystemLanguage = language;
    emitSettings(std::move(next));
}

void SettingsCubit::reloadAppLanguage()
{
    loadCatalogue(state().appSystemLanguage);
}

QCoro::Task<> SettingsCubit::fetchCurrentUserSettings(std::optional<QString> accessToken)
{
    try {
        const auto users = m_users;
        const Result<std::shared_ptr<const MovraUserHuman>> result =
            co_await guard([&] { return users->readCurrentUser<MovraUserHuman>(std::move(accessToken)); });
        initializeUser(result);
    } catch (const OperationCancelled&) {
    }
}

void SettingsCubit::initializeUser(const Result<std::shared_ptr<const MovraUserHuman>>& result)
{
    if (result.isFailure()) {
        logFailure(result.failure());
        // A role read for someone else earlier is no role of whoever this read was for.
        forgetUser();
        return;
    }
    const std::shared_ptr<const MovraUserHuman>& user = result.data();
    if (!user)
        return;
    SettingsState next = state();
    const HumanUserData& person = user->humanUserData();
    next.brightness = SystemColorMapper::toBrightness(person.systemColor, m_platform.brightness);
    const auto& languages = next.systemLanguageReferences;
    const auto found = std::find_if(languages.cbegin(), languages.cend(), [&person](const SystemLanguage& language) {
        return person.systemLanguageId && language.reference == *person.systemLanguageId;
    });
    if (found != languages.cend())
        next.appSystemLanguage = *found;
    if (const auto* tenantUser = dynamic_cast<const MovraUserTenant*>(user.get()))
        next.userRole = tenantUser->tenantUserData().tenantUserType;
    else
        next.userRole.reset();
    emitSettings(std::move(next));
}

void SettingsCubit::forgetUser()
{
    if (!state().userRole) {
        return;
    }
    SettingsState next = state();
    next.userRole.reset();
    emitSettings(std::move(next));
}

QCoro::Task<> SettingsCubit::checkTestGuide()
{
    try {
        const auto referenceLabs = m_referenceLabs;
        const Result<QList<ReferenceLabClient>> clients =
            co_await guard([&] { return referenceLabs->readReferenceLabClientsByCurrentTenant(); });
        SettingsState next = state();
        if (clients.isFailure()) {
            logFailure(clients.failure());
            next.userHasReferenceLabs = false;
        } else {
            next.userHasReferenceLabs = !clients.data().isEmpty();
        }
        emitSettings(std::move(next));
    } catch (const OperationCancelled&) {
    }
}

bool SettingsCubit::loadCatalogue(const SystemLanguage& language)
{
    QString error;
    if (L10n::tryLoad(language.languageCode, &error)) {
        // Numbers are read and written as the chosen language writes them (a weight of 12,5 kg
        // in German), not as the operating system's language does.
        QLocale::setDefault(QLocale(language.languageCode));
        return true;
    }
    logError(QStringLiteral("No texts for the language ") + language.languageCode,
             std::make_shared<ExceptionError>(error), kName);
    return false;
}

void SettingsCubit::emitSettings(SettingsState next)
{
    if (isClosed())
        return;
    if (!(next.appSystemLanguage == state().appSystemLanguage) && !loadCatalogue(next.appSystemLanguage))
        next.appSystemLanguage = state().appSystemLanguage;
    // The languages are offered by their names in the language shown, so their order follows it:
    // sorted once at start-up they would stand in English order under German names.
    std::stable_sort(
        next.systemLanguageReferences.begin(), next.systemLanguageReferences.end(),
        [](const SystemLanguage& a, const SystemLanguage& b) { return a.reference.compareLexicalTo(b.reference) < 0; });
    emitState(std::move(next));
}

} // namespace movra
