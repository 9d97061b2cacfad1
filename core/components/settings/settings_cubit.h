#pragma once

#include "core/bloc/safe_emit.h"
#include "core/components/settings/settings_state.h"
#include "core/bloc/state_holder.h"
#include "core/repositories/reference_data/domain/reference_data_repositories.h"
#include "core/repositories/reference_lab/domain/reference_lab_repositories.h"
#include "core/repositories/user/domain/movra_user_repository.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

// The application-wide settings. Carries no failure: every failed read is logged and otherwise
// ignored, and a language without a text catalogue keeps the previous language. Created once by
// the root element and never closed while the application runs.
class SettingsCubit : public SafeEmit<Cubit<SettingsState>>
{
public:
    struct Platform
    {
        // The platform's appearance now (asked again for a user whose scheme is `system`).
        std::function<Brightness()> brightness;
        // The operating system's language code in canonical form ("he", never "iw").
        std::function<QString()> languageCode;
    };

    SettingsCubit(Platform platform, std::shared_ptr<const QuarroThemeData> theme,
                  std::shared_ptr<const CountryRepository> countries,
                  std::shared_ptr<const SystemLanguageRepository> languages, std::shared_ptr<MovraUserRepository> users,
                  std::shared_ptr<ReferenceLabRepository> referenceLabs, QObject* parent = nullptr);

    // The platform's values as the toolkit reports them.
    static Platform systemPlatform();

    // Reads the countries and languages, then follows the operating system's language.
    QCoro::Task<> initialize();
    void changeLanguageToSystemLanguage();
    void changeAppLanguage(const SystemLanguage& language);
    // Makes the current language's catalogue current again, whether or not it changed.
    void reloadAppLanguage();
    // The signed-in person's appearance, language and role (with the token during sign-in).
    QCoro::Task<> fetchCurrentUserSettings(std::optional<QString> accessToken = std::nullopt);
    void initializeUser(const Result<std::shared_ptr<const MovraUserHuman>>& result);
    // The session ended: its user's role in the practice goes with it (appearance and language
    // stay until the next user is read).
    void forgetUser();
    QCoro::Task<> checkTestGuide();

private:
    // Every emission goes through here: a new language loads its catalogue first; when it has none
    // the language stays as it was (logged) and the other fields are applied.
    void emitSettings(SettingsState next);
    static bool loadCatalogue(const SystemLanguage& language);

    Platform m_platform;
    std::shared_ptr<const CountryRepository> m_countries;
    std::shared_ptr<const SystemLanguageRepository> m_languages;
    std::shared_ptr<MovraUserRepository> m_users;
    std::shared_ptr<ReferenceLabRepository> m_referenceLabs;
};

} // namespace movra
