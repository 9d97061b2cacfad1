#pragma once

#include "core/design/buttons/button_actions.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;

namespace movra {

class MovraButton;
class MovraSearchBar;

// The bar of the signed-in area: the user's avatar at one end, the page entries in the
// middle, the settings button at the other end, on the primary colour. One keyboard stop:
// the arrow keys of its axis move between its buttons (wrapping), Tab and Shift+Tab leave it.
class MovraNavigationBar : public QWidget
{
    Q_OBJECT
public:
    MovraNavigationBar(const QList<MovraButton*>& entries, QWidget* userAvatar, MovraButton* settingsButton,
                       bool isHorizontal, QWidget* parent = nullptr);

    bool isHorizontal() const { return m_horizontal; }
    // The scaffold turns its one bar between rail and bottom bar.
    void setHorizontal(bool horizontal);
    // The page entries in their new order: an entry kept stays the same widget (with the focus it
    // holds), one dropped is discarded, one added is shown in its place.
    void setEntries(const QList<MovraButton*>& entries);
    QList<QWidget*> focusStops() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void leave(bool forward);
    void move(QWidget* from, int step);

    QList<MovraButton*> m_entries;
    QPointer<QWidget> m_userAvatar;
    QPointer<MovraButton> m_settings;
    bool m_horizontal;
    QBoxLayout* m_layout;
};

// The frame of the signed-in area: a navigation rail at the left from 1279 pixels of
// available width, a bottom bar below that.
class MovraAppScaffold : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRailWidth = 1279;

    MovraAppScaffold(const QList<MovraButton*>& entries, QWidget* userAvatar, MovraButton* settingsButton,
                     QWidget* body, QWidget* parent = nullptr);

    MovraNavigationBar* navigationBar() const { return m_bar; }
    QWidget* body() const { return m_body; }
    bool showsRail() const { return !m_bar->isHorizontal(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void arrange(int width);

    MovraNavigationBar* m_bar;
    QWidget* m_body;
    QBoxLayout* m_layout;
};

// The head of the list pages: title, search field and one action; on small displays the
// action shows only its icon and the search field takes its own row.
class MovraTopBar : public QWidget
{
    Q_OBJECT
public:
    MovraTopBar(const QString& title, std::optional<MovraButtonAction> action, const QString& searchText,
                std::function<void(const QString&)> onSearch, const QString& searchHint, QWidget* parent = nullptr);

    MovraButton* actionButton() const { return m_actionButton; }
    MovraSearchBar* searchBar() const { return m_search; }
    QWidget* actionSlot() const { return m_actionSlot; }
    bool searchOnOwnRow() const;

protected:
    bool event(QEvent* event) override;

private:
    void arrange();

    QString m_title;
    std::optional<MovraButtonAction> m_action;
    std::function<void(const QString&)> m_onSearch;
    QWidget* m_titleWidget = nullptr;
    MovraSearchBar* m_search = nullptr;
    QWidget* m_actionSlot = nullptr;
    MovraButton* m_actionButton = nullptr;
    int m_arrangedFor = -1;
};

} // namespace movra
