#pragma once

#include "core/design/icons/icon_font.h"
#include "core/design/text/shown_language.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

class MovraButton;
class MovraNavigationBar;
class MovraUserAvatarProvider;

// Which optional entries the signed-in user sees.
struct NavigationVisibility
{
    bool showDeveloper = false; // the user is an administrator
    bool showTestGuide = false; // the practice has reference-lab accounts
    bool operator==(const NavigationVisibility&) const = default;
};

// One button of the navigation bar.
struct ShellNavigationEntry
{
    QString id;
    QString tooltip;
    IconGlyph icon = 0;
    QString routeName; // empty: opens `externalUrl` outside the application
    QList<QPair<QString, QString>> query;
    QUrl externalUrl;
    bool selected = false;
};

// The entries in their order, marked selected by the location's path prefix.
QList<ShellNavigationEntry> navigationEntries(const NavigationVisibility& visibility, const QString& location);
// The settings button at the end of the bar.
ShellNavigationEntry settingsEntry(const QString& location, const std::optional<QString>& tenantId);

// The frame of every signed-in page: the navigation bar with the signed-in user's avatar, the
// entries and the settings button, and the page. Give the parent at creation: the avatar finds
// the user repository and the change stream through it. A new language is shown in place.
class AuthenticatedAreaPageScaffold : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(const QString& routeName, const QList<QPair<QString, QString>>& query)> goNamed;
        std::function<void(const QUrl& url)> openExternal;
    };

    AuthenticatedAreaPageScaffold(QWidget* child, const QString& location, NavigationVisibility visibility,
                                  std::optional<QString> tenantId, Actions actions, QWidget* parent = nullptr);
    QWidget* child() const { return m_child; }
    MovraUserAvatarProvider* userAvatar() const { return m_userAvatar; }
    MovraNavigationBar* navigationBar() const;
    // The entries the signed-in user now sees, in place: the bar, its other buttons and the page
    // stay (and keep the focus); only the entries that come or go are made or discarded.
    void setVisibility(NavigationVisibility visibility);

protected:
    void changeEvent(QEvent* event) override;

private:
    MovraButton* makeButton(const ShellNavigationEntry& entry);

    QWidget* m_child;
    QString m_location;
    NavigationVisibility m_visibility;
    std::optional<QString> m_tenantId;
    Actions m_actions;
    QList<QPointer<MovraButton>> m_buttons;
    MovraUserAvatarProvider* m_userAvatar = nullptr;
    QPointer<MovraNavigationBar> m_bar;
    ShownLanguage m_language;
};

} // namespace movra
