#pragma once

#include "core/design/buttons/button_actions.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace movra {

class MovraButton;
class MovraDropdownButton;
class MovraText;
class MovraCircularAvatar;

// The headline of a sidebar or master column: an optional back button and the title, 47 high,
// with a divider below.
class MovraSidebarHeadlineBar : public QWidget
{
    Q_OBJECT
public:
    explicit MovraSidebarHeadlineBar(const QString& title, std::function<void()> onBack = {},
                                     QWidget* parent = nullptr);
    MovraButton* backButton() const { return m_back; }
    MovraText* titleText() const { return m_title; }

private:
    MovraButton* m_back = nullptr;
    MovraText* m_title;
};

// The row of a sidebar subtitle: title (one line), then the count badge and the chevron when
// given, and the button at the right end; at least 32 high.
class MovraSidebarSubtitleLayout : public QWidget
{
    Q_OBJECT
public:
    MovraSidebarSubtitleLayout(const QString& title, QWidget* countAvatar = nullptr, QWidget* button = nullptr,
                               QWidget* chevron = nullptr, QWidget* parent = nullptr);
    MovraText* titleText() const { return m_title; }

private:
    MovraText* m_title;
};

// A sidebar subtitle. With items it becomes a compact dropdown of them: the face shows the
// title, the number of items and a chevron that turns with the menu.
class MovraSidebarSubtitle : public QWidget
{
    Q_OBJECT
public:
    MovraSidebarSubtitle(const QString& title, MovraButton* button = nullptr,
                         QList<MovraButtonActionBuilder> items = {}, int selectedIndex = 0, QWidget* parent = nullptr);

    MovraDropdownButton* dropdown() const { return m_dropdown; }
    // The title in place (a new language); false, changing nothing, for a subtitle with items.
    bool setTitle(const QString& title);
    MovraCircularAvatar* countAvatar() const { return m_count; }
    QWidget* chevron() const { return m_chevron; }
    MovraButton* button() const { return m_button; }

private:
    MovraDropdownButton* m_dropdown = nullptr;
    MovraSidebarSubtitleLayout* m_plain = nullptr; // without items
    MovraCircularAvatar* m_count = nullptr;
    QWidget* m_chevron = nullptr;
    MovraButton* m_button;
};

// A subtitle (optional) above items, 8 apart.
class MovraSidebarSection : public QWidget
{
    Q_OBJECT
public:
    MovraSidebarSection(MovraSidebarSubtitle* subtitle, const QList<QWidget*>& items, QWidget* parent = nullptr);
    MovraSidebarSubtitle* subtitle() const { return m_subtitle; }

private:
    MovraSidebarSubtitle* m_subtitle;
};

// The content of a master column: an optional header above items, 16 apart.
class MovraMasterDetailSidebar : public QWidget
{
    Q_OBJECT
public:
    MovraMasterDetailSidebar(QWidget* header, const QList<QWidget*>& items, QWidget* parent = nullptr);
};

// The branded background of the sign-in and loading screens: the primary colour with the
// edition's background picture covering it, and the child centred above.
class MovraBackground : public QWidget
{
    Q_OBJECT
public:
    explicit MovraBackground(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return m_child; }
    QString backgroundAssetPath() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_child;
};

} // namespace movra
