#include "core/components/features/tenant_settings/user_settings_view.h"

#include "core/components/features/reset_password/reset_password_dialog.h"
#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/provider_scope.h"
#include "core/components/change_stream/change_stream_follower.h"
#include "core/components/settings/settings_cubit.h"
#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/choice/movra_checkbox.h"
#include "core/design/focus/focus_path.h"
#include "core/design/layout/layout_utilities.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/text/movra_text.h"
#include "core/design/text/shown_language.h"
#include "kivo_localization/l10n.h"

#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace movra {

TenantSettingsSettings::TenantSettingsSettings(std::shared_ptr<const MovraUserHuman> user,
                                               const TenantSettingsServices& services, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_services(services)
    , m_cubit(new UserSettingsCubit(services.users, services.notifications, services.settings, this))
{
    ProviderScope::of(this)->provide<UserSettingsCubit>(m_cubit);
    markShowsLanguageInPlace(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BlocFailureListener<UserSettingsCubit>(body, this));

    m_cubit->subscribe(this, [this](const UserSettingsState& previous, const UserSettingsState& current) {
        if (!previous.isSaved && current.isSaved) {
            // What the backend holds now: a later pick is compared with it, also before the
            // user read back reaches the page (the page and its state stay across the language).
            m_saved = m_saving;
        }
        if (previous.isLoading && !current.isLoading && current.failure) {
            // A failed save: the lists show the stored values again.
            showStoredAppSettings();
        }
        if (previous.isLoading != current.isLoading) {
            rebuild(current);
        } else if (previous.notificationSettings != current.notificationSettings) {
            // Only the two boxes show the channels: set them in place, so that a list the user
            // has open stays open.
            showNotificationSettings(current);
        }
    });
    const QPointer<UserSettingsCubit> cubit(m_cubit);
    if (m_user) {
        // Our own save of the language or the scheme comes back as such an event too.
        followChangeEvents(services.changeStream, this, ChangeEventFilter::forId(m_user->userId()),
                           [cubit](const ChangeEvent&) {
                               if (cubit) {
                                   cubit->refresh();
                               }
                           });
    }
    followReconnections(services.changeStream, this, [cubit] {
        if (cubit) {
            cubit->refresh();
        }
    });
    showStoredAppSettings();
    rebuild(m_cubit->state());
    m_cubit->start(m_cubit->initialize());
}

void TenantSettingsSettings::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The section in the new language, on the widgets it shows: nothing is read again, nothing
    // is built anew. A progress indicator has no text; the section shown after it reads the new
    // one. What the section shows counts, not the holder's latest state: its listeners may not
    // have heard of that state yet (the end of a save), and will show the section in the new
    // language.
    if (event->type() == QEvent::LanguageChange && m_language.update() && !m_showsProgress) {
        retranslate();
    }
}

void TenantSettingsSettings::retranslate()
{
    if (!loadedWhole()) {
        rebuild(m_cubit->state());
        return;
    }
    showTexts();
}

bool TenantSettingsSettings::loadedWhole() const
{
    return m_loaded && m_generalHeadline && m_languageBox && m_colorBox && m_resetPassword && m_notificationsHeadline &&
           m_notifyBy && m_email && m_push;
}

void TenantSettingsSettings::showTexts()
{
    const L10nInternal& texts = L10n::current();
    m_generalHeadline->setText(texts.settings_page_general_headline());
    m_languageBox->update(languageParams());
    m_colorBox->update(colorParams());
    MovraButtonOptions reset = m_resetPassword->options();
    reset.label = texts.settings_page_reset_password();
    m_resetPassword->setOptions(reset);
    m_notificationsHeadline->setText(texts.settings_page_notifications_headline());
    m_notifyBy->setText(texts.settings_page_notifications_label());
    m_email->setLabel(texts.settings_page_notifications_email());
    m_push->setLabel(texts.settings_page_notifications_pushmessage());
}

void TenantSettingsSettings::rebuild(const UserSettingsState& state)
{
    m_showsProgress = state.isLoading;
    // The keyboard stays in the section while its content is replaced: on the section itself
    // while the old content goes (Qt would otherwise hand it to the window's next control, found
    // by a walk through the whole window), then on the control in the same place of the content
    // shown next, unless the user has put it elsewhere meanwhile.
    QWidget* focused = QApplication::focusWidget();
    if (m_content && focused != nullptr && m_content->isAncestorOf(focused)) {
        m_focusPlace = FocusPath::of(focused, this);
        setFocus(Qt::OtherFocusReason);
    }
    QWidget* host = m_body->parentWidget();
    if (state.isLoading) {
        if (m_progress) {
            return;
        }
        // The loaded section waits behind the progress indicator, hidden, and shows again with
        // what the state holds then: the user sees the same section come back as one built anew
        // would show it, without its widgets being made again.
        if (m_loaded) {
            m_loaded->hide();
        }
        auto* progress = new MovraProgressIndicator(true);
        progress->setObjectName(QStringLiteral("userSettingsContent"));
        QWidget* none = nullptr;
        replaceContent(host, none, progress);
        m_progress = progress;
        m_content = progress;
        return;
    }
    QWidget* next = nullptr;
    if (loadedWhole()) {
        showTexts();
        showNotificationSettings(state);
        next = m_loaded;
    } else {
        // The old content leaves at once (its deletion later would lay out and paint the
        // section once more).
        discardLater(m_loaded);
        next = loaded(state);
        next->setObjectName(QStringLiteral("userSettingsContent"));
        host->layout()->addWidget(next);
        m_loaded = next;
    }
    QWidget* progress = m_progress;
    m_progress = nullptr;
    discardLater(progress);
    // Shown in the frame painted next (and with the section, when the section is not shown yet:
    // a loaded part hidden behind the progress indicator does not show by itself).
    next->show();
    m_content = next;
    if (!m_focusPlace.isEmpty()) {
        const FocusPath place = std::exchange(m_focusPlace, FocusPath());
        if (QApplication::focusWidget() == this) {
            place.restore();
        }
    }
}

HumanUserData TenantSettingsSettings::storedPerson() const
{
    HumanUserData person = m_user ? m_user->humanUserData() : HumanUserData{};
    if (m_saved) {
        person.systemLanguageId = m_saved->language;
        person.systemColor = m_saved->color;
    }
    return person;
}

void TenantSettingsSettings::showStoredAppSettings()
{
    m_shownColor = storedPerson().systemColor;
}

void TenantSettingsSettings::setUser(std::shared_ptr<const MovraUserHuman> user)
{
    m_user = std::move(user);
    m_saved.reset();
    // While a pick is saved the section shows progress; the end of the save shows the pick, or
    // the stored scheme when it failed. A user read before the save went through would
    // otherwise put the former scheme back.
    if (m_cubit->state().isLoading) {
        return;
    }
    if (storedPerson().systemColor != m_shownColor) {
        showStoredAppSettings();
        rebuild(m_cubit->state());
    }
}

void TenantSettingsSettings::showNotificationSettings(const UserSettingsState& state)
{
    if (!m_email || !m_push || state.isLoading) {
        if (!m_email || !m_push || !m_progress) {
            rebuild(state);
        }
        return;
    }
    const NotificationSettings flags = state.notificationSettings.value_or(NotificationSettings{});
    m_email->setValue(flags.isEmailNotificationActive);
    m_push->setValue(flags.isPushNotificationActive);
}

MovraSimpleComboBoxParams<QString> TenantSettingsSettings::languageParams()
{
    const L10nInternal& texts = L10n::current();
    QPointer<TenantSettingsSettings> self(this);
    QPointer<UserSettingsCubit> cubit(m_cubit);
    QPointer<SettingsCubit> settings = m_services.settings;
    // Language: the application's languages in the settings' order, the one it speaks chosen.
    // The user as this section holds it may be older (a read racing a save) or newer (changed
    // elsewhere, or a read-back that failed) than the language shown.
    MovraSimpleComboBoxParams<QString> language;
    language.label = texts.tavrin_box_dialog_network_language_language_title();
    language.isClearable = false;
    if (settings) {
        const SystemLanguageReference shown = settings->state().appSystemLanguage.reference;
        for (const SystemLanguage& entry : settings->state().systemLanguageReferences) {
            const MovraComboBoxOption<QString> option{entry.reference.name(), entry.reference.id().value()};
            language.options.append(option);
            if (entry.reference == shown) {
                language.selectedOption = option;
            }
        }
    }
    // A pick is compared with the user as stored now, which may be newer than this list.
    language.onChanged = [self, cubit, settings](const std::optional<MovraComboBoxOption<QString>>& picked) {
        if (!self || !cubit || !picked) {
            return;
        }
        const SystemLanguageReference shown = settings ? settings->state().appSystemLanguage.reference
                                                       : SystemLanguageReference(QString());
        if (const auto choice = languageChoice(self->storedPerson(), SystemLanguageReference(picked->value), shown)) {
            self->m_saving = choice;
            cubit->saveUserAppSettings(choice->language, choice->color);
        }
    };
    return language;
}

MovraSimpleComboBoxParams<int> TenantSettingsSettings::colorParams()
{
    const L10nInternal& texts = L10n::current();
    QPointer<TenantSettingsSettings> self(this);
    QPointer<UserSettingsCubit> cubit(m_cubit);
    QPointer<SettingsCubit> settings = m_services.settings;
    // Colour scheme: light, dark, system.
    MovraSimpleComboBoxParams<int> color;
    color.label = texts.settings_page_color_scheme();
    color.isClearable = false;
    for (const SystemColor scheme : {SystemColor::light, SystemColor::dark, SystemColor::system}) {
        const MovraComboBoxOption<int> option{system_color::name(scheme), int(scheme)};
        color.options.append(option);
        if (m_shownColor == scheme) {
            color.selectedOption = option;
        }
    }
    color.onChanged = [self, cubit, settings](const std::optional<MovraComboBoxOption<int>>& picked) {
        if (!self || !cubit || !picked) {
            return;
        }
        self->m_shownColor = SystemColor(picked->value);
        const SystemLanguageReference current = settings ? settings->state().appSystemLanguage.reference
                                                         : SystemLanguageReference(QString());
        if (const auto choice = colorChoice(self->storedPerson(), SystemColor(picked->value), current)) {
            self->m_saving = choice;
            cubit->saveUserAppSettings(choice->language, choice->color);
        }
    };
    return color;
}

QWidget* TenantSettingsSettings::loaded(const UserSettingsState& state)
{
    const L10nInternal& texts = L10n::current();
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget(scroll);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto* general = new MovraText(MovraTextDef::headlineSmall(texts.settings_page_general_headline()));
    m_generalHeadline = general;
    layout->addWidget(general);

    auto* languageBox = new MovraSimpleComboBox<QString>(languageParams());
    languageBox->setObjectName(QStringLiteral("languageComboBox"));
    languageBox->setFixedWidth(300);
    m_languageBox = languageBox;
    layout->addWidget(languageBox);

    auto* colorBox = new MovraSimpleComboBox<int>(colorParams());
    colorBox->setObjectName(QStringLiteral("colorSchemeComboBox"));
    colorBox->setFixedWidth(300);
    m_colorBox = colorBox;
    layout->addWidget(colorBox);

    const routes::Pusher pusher = m_services.pushRoute;
    auto* resetPassword =
        MovraButton::link(MovraButtonOptions().withLabel(texts.settings_page_reset_password()).withOnPressed([pusher] {
            ResetPasswordDialog::push(pusher, {});
        }));
    resetPassword->setObjectName(QStringLiteral("resetPasswordButton"));
    m_resetPassword = resetPassword;
    layout->addWidget(resetPassword, 0, Qt::AlignLeft);

    auto* notifications = new MovraText(MovraTextDef::headlineSmall(texts.settings_page_notifications_headline()));
    m_notificationsHeadline = notifications;
    layout->addWidget(notifications);
    auto* notifyBy = new MovraText(MovraTextDef::bodySmall(texts.settings_page_notifications_label()));
    m_notifyBy = notifyBy;
    layout->addWidget(notifyBy);
    QPointer<UserSettingsCubit> cubit(m_cubit);
    // The boxes show the stored flags only: a click shows once the backend has answered.
    const NotificationSettings flags = state.notificationSettings.value_or(NotificationSettings{});
    auto* email = new MovraCheckbox(texts.settings_page_notifications_email(), flags.isEmailNotificationActive,
                                    [cubit](bool value) {
                                        if (cubit) {
                                            cubit->saveNotificationSettings(value, std::nullopt);
                                        }
                                    });
    email->setObjectName(QStringLiteral("emailNotificationCheckbox"));
    m_email = email;
    layout->addWidget(email);
    auto* push = new MovraCheckbox(texts.settings_page_notifications_pushmessage(), flags.isPushNotificationActive,
                                   [cubit](bool value) {
                                       if (cubit) {
                                           cubit->saveNotificationSettings(std::nullopt, value);
                                       }
                                   });
    push->setObjectName(QStringLiteral("pushNotificationCheckbox"));
    m_push = push;
    layout->addWidget(push);
    layout->addStretch(1);
    scroll->setWidget(column);
    return scroll;
}

} // namespace movra
