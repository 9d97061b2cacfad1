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

    bool isHorizontal() const { return horizontal_; }
    // The scaffold turns its one bar between rail and bottom bar.
    void setHorizontal(bool horizontal);
    QList<QWidget*> focusStops() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void leave(bool forward);
    void move(QWidget* from, int step);

    QList<MovraButton*> entries_;
    QPointer<QWidget> userAvatar_;
    QPointer<MovraButton> settings_;
    bool horizontal_;
    QBoxLayout* layout_;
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

    MovraNavigationBar* navigationBar() const { return bar_; }
    QWidget* body() const { return body_; }
    bool showsRail() const { return !bar_->isHorizontal(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void arrange(int width);

    MovraNavigationBar* bar_;
    QWidget* body_;
    QBoxLayout* layout_;
};

// The head of the list pages: title, search field and one action; on small displays the
// action shows only its icon and the search field takes its own row.
class MovraTopBar : public QWidget
{
    Q_OBJECT
public:
    MovraTopBar(const QString& title, std::optional<MovraButtonAction> action, const QString& searchText,
                std::function<void(const QString&)> onSearch, const QString& searchHint, QWidget* parent = nullptr);

    MovraButton* actionButton() const { return actionButton_; }
    MovraSearchBar* searchBar() const { return search_; }
    QWidget* actionSlot() const { return actionSlot_; }
    bool searchOnOwnRow() const;

protected:
    bool event(QEvent* event) override;

private:
    void arrange();

    QString title_;
    std::optional<MovraButtonAction> action_;
    std::function<void(const QString&)> onSearch_;
    QWidget* titleWidget_ = nullptr;
    MovraSearchBar* search_ = nullptr;
    QWidget* actionSlot_ = nullptr;
    MovraButton* actionButton_ = nullptr;
    int arrangedFor_ = -1;
};

} // namespace movra
