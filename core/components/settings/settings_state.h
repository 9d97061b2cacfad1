#pragma once

#include "core/design/theme/kivo_theme.h"
#include "core/design/theme/movra_color.h"
#include "core/repositories/reference_data/domain/reference_entities.h"
#include "core/repositories/user/domain/user_types.h"

#include <QList>

#include <memory>
#include <optional>

namespace movra {

// What the whole user interface adapts to. The theme is fixed at creation; the copy cannot change
// it, so it is compared by identity.
class SettingsState
{
    std::shared_ptr<const QuarroThemeData> m_theme;

public:
    explicit SettingsState(std::shared_ptr<const QuarroThemeData> theme, Brightness brightness)
        : m_theme(std::move(theme))
        , brightness(brightness)
    {
    }

    // English until a user or the platform says otherwise.
    static SystemLanguage english()
    {
        return SystemLanguage{SystemLanguageReference(QStringLiteral("en")), QStringLiteral("english"),
                              QStringLiteral("en")};
    }

    const std::shared_ptr<const QuarroThemeData>& theme() const { return m_theme; }

    std::optional<CountryEntity> defaultCountry;
    SystemLanguage appSystemLanguage = english();
    QList<SystemLanguage> systemLanguageReferences;
    Brightness brightness;
    std::optional<MovraTenantUserType> userRole;
    bool userHasReferenceLabs = false;

    bool operator==(const SettingsState& other) const
    {
        return m_theme == other.m_theme && defaultCountry == other.defaultCountry &&
               appSystemLanguage == other.appSystemLanguage &&
               systemLanguageReferences == other.systemLanguageReferences && brightness == other.brightness &&
               userRole == other.userRole && userHasReferenceLabs == other.userHasReferenceLabs;
    }
};

} // namespace movra
