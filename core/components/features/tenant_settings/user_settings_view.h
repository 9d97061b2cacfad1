#pragma once

#include "core/components/features/tenant_settings/tenant_settings_services.h"
#include "core/components/features/tenant_settings/user_settings_cubit.h"
#include "core/design/focus/focus_path.h"
#include "core/design/text/shown_language.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace movra {

class MovraButton;
class MovraCheckbox;
class MovraText;
template<class T>
class MovraSimpleComboBox;
template<class T>
struct MovraSimpleComboBoxParams;

// The user's own settings tab: language, colour scheme, the change-password link and the
// notification channels. A saved language or scheme makes the application re-read the user. A new
// language is shown in place.
class TenantSettingsSettings : public QWidget
{
    Q_OBJECT
public:
    TenantSettingsSettings(std::shared_ptr<const MovraUserHuman> user, const TenantSettingsServices& services,
                           QWidget* parent = nullptr);
    UserSettingsCubit* cubit() const { return m_cubit; }
    // The signed-in user as stored now. The tab is built anew only when it shows another colour
    // scheme than the stored one (changed elsewhere).
    void setUser(std::shared_ptr<const MovraUserHuman> user);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild(const UserSettingsState& state);
    QWidget* loaded(const UserSettingsState& state);
    // The loaded section's texts in the current language, on the widgets it shows.
    void retranslate();
    bool loadedWhole() const;
    // The loaded section's texts, and the choices of its lists, as they are now.
    void showTexts();
    MovraSimpleComboBoxParams<QString> languageParams();
    MovraSimpleComboBoxParams<int> colorParams();
    void showNotificationSettings(const UserSettingsState& state);
    HumanUserData storedPerson() const;
    void showStoredAppSettings();

    std::shared_ptr<const MovraUserHuman> m_user;
    TenantSettingsServices m_services;
    UserSettingsCubit* m_cubit;
    QVBoxLayout* m_body = nullptr;
    // What the section shows: the loaded section, or the progress indicator in front of it.
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_loaded;
    QPointer<QWidget> m_progress;
    bool m_showsProgress = false;
    // Where the keyboard was in the content being replaced, until the content that follows it
    // can take it back.
    FocusPath m_focusPlace;
    QPointer<MovraCheckbox> m_email;
    QPointer<MovraCheckbox> m_push;
    // The other parts of the loaded section that hold texts.
    QPointer<MovraText> m_generalHeadline;
    QPointer<MovraSimpleComboBox<QString>> m_languageBox;
    QPointer<MovraSimpleComboBox<int>> m_colorBox;
    QPointer<MovraButton> m_resetPassword;
    QPointer<MovraText> m_notificationsHeadline;
    QPointer<MovraText> m_notifyBy;
    // The colour scheme the list shows: the stored one, or the user's pick. The language list
    // shows the language the application speaks.
    SystemColor m_shownColor = SystemColor::system;
    // The language and colour scheme sent last, and those the backend confirmed last (they stand
    // for the stored ones until the page hands in the user read back).
    std::optional<UserAppSettingsChoice> m_saving;
    std::optional<UserAppSettingsChoice> m_saved;
    ShownLanguage m_language;
};

} // namespace movra
