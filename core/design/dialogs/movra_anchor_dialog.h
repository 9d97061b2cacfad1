#pragma once

#include "core/design/buttons/button_actions.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/movra_dialog_sidebar.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QScrollArea;
class QVariantAnimation;

namespace movra {

class MovraBasicDialog;
class MovraSidebarSection;
class MovraText;

struct NavigationEntry
{
    QString title;
    bool isSelected = false;
    std::function<void()> onTap;
};

// The label of an anchor entry: a 4 x 20 primary bar and the title at headlineSmall when
// selected, the title alone at bodyLarge in textSelectionOff otherwise.
class MovraAnchorSidebarEntry : public QWidget
{
    Q_OBJECT
public:
    MovraAnchorSidebarEntry(bool isSelected, const QString& title, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    MovraText* titleText() const { return m_title; }
    // How far the selection bar has appeared: it fades in over 100 ms when the entry becomes
    // selected (1 once it has), and is gone at once when it is no longer selected.
    double barOpacity() const { return m_barOpacity; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected;
    MovraText* m_title;
    double m_barOpacity = 0;
    QVariantAnimation* m_barAnimation;
};

// One navigation entry: a full-width anchor-sidebar button.
class MovraAnchorNavigationListItem : public MovraButton
{
    Q_OBJECT
public:
    explicit MovraAnchorNavigationListItem(const NavigationEntry& entry, QWidget* parent = nullptr);
    void setEntrySelected(bool selected);
    MovraAnchorSidebarEntry* entry() const { return m_entry; }

private:
    MovraAnchorSidebarEntry* m_entry;
};

// A group's entries under its title.
class MovraAnchorNavigationList : public QWidget
{
    Q_OBJECT
public:
    MovraAnchorNavigationList(const QList<NavigationEntry>& entries, std::optional<QString> title,
                              QWidget* parent = nullptr);
    QList<MovraAnchorNavigationListItem*> items() const { return m_items; }

private:
    QList<MovraAnchorNavigationListItem*> m_items;
};

struct MovraAnchorDialogOptions
{
    QString title;
    IconGlyph icon = 0;
    QList<MovraDialogOptionGroup<MovraDialogOption>> groups;
    std::function<bool()> hasDataChanged;
    std::optional<MovraBottomButtonBarAction> primaryAction;
    std::optional<MovraBottomButtonBarAction> secondaryAction;
    std::optional<MovraBottomButtonBarAction> tertiaryAction;
    QWidget* sidebarSection = nullptr;
    bool showCloseButton = true;
};

// The form dialog of entities with several sections: all sections in one scrolling content,
// a sidebar listing them. Choosing an entry moves the focus into its section; focus entering a
// section (Tab or click) selects its entry.
class MovraAnchorDialog : public QWidget
{
    Q_OBJECT
public:
    using Index = std::pair<int, int>; // (group, option)

    explicit MovraAnchorDialog(MovraAnchorDialogOptions options, QWidget* parent = nullptr);
    ~MovraAnchorDialog() override;

    Index focusedIndex() const { return m_focused; }
    MovraBasicDialog* basicDialog() const { return m_dialog; }
    QScrollArea* contentScrollArea() const { return m_scroll; }
    // The section widget of an option (what the option's focus node observes).
    QWidget* section(Index index) const;
    // The navigation item of an option, or null when the option has an empty title.
    MovraAnchorNavigationListItem* navigationItem(Index index) const;
    // Go to a section: focus its first focusable element after the current frame.
    void goToSection(Index index);

signals:
    void focusedIndexChanged(int group, int option);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QMetaObject::Connection m_focusWatch;
    void setFocused(Index index);
    void onFocusChanged(QWidget* now);

    MovraAnchorDialogOptions m_options;
    MovraBasicDialog* m_dialog = nullptr;
    QScrollArea* m_scroll = nullptr;
    QList<QList<QPointer<QWidget>>> m_sections;
    QList<QList<QPointer<MovraAnchorNavigationListItem>>> m_items;
    Index m_focused{0, 0};
    bool m_shownOnce = false;
};

} // namespace movra
