#pragma once

#include "core/authentication/previous_accounts/previous_user.h"

#include <QList>
#include <QWidget>

#include <functional>

class QScrollArea;

namespace movra {

class MovraTileBuilder;

namespace auth_ui {

// One previous account: initials avatar, name and e-mail address; a click, Space or Enter
// signs in as that account.
class UserListTile : public QWidget
{
    Q_OBJECT
public:
    UserListTile(const User& user, std::function<void()> onTap, QWidget* parent = nullptr);
    const User& user() const { return m_user; }
    MovraTileBuilder* tile() const { return m_tile; }

private:
    User m_user;
    MovraTileBuilder* m_tile;
};

// The accounts that signed in on this PC, newest first, under an explanation. The list is
// one stop for Tab: Tab and Shift+Tab leave it, Up and Down move between its accounts.
class PreviousUserListView : public QWidget
{
    Q_OBJECT
public:
    PreviousUserListView(const QList<User>& users, std::function<void(const User&)> onSelected,
                         QWidget* parent = nullptr);
    QList<UserListTile*> tiles() const { return m_tiles; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void leaveList(bool forward);

    QScrollArea* m_scroll;
    QList<UserListTile*> m_tiles;
};

} // namespace auth_ui
} // namespace movra
