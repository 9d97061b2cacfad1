#pragma once

#include "core/design/buttons/button_actions.h"
#include "core/design/theme/movra_theme_data.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QBoxLayout;

namespace movra {

class DisplaySizeWatcher;
class MovraNestedScrollView;
class MovraSidebarHeadlineBar;
class MovraTabPageView;

struct MovraMasterDetailLayoutOptions
{
    QString title;
    std::function<void()> onBack;
    QWidget* sidebar = nullptr;         // master column (medium and large displays)
    QWidget* expandedHeader = nullptr;  // summary above the tabs (small displays)
    QWidget* collapsedHeader = nullptr; // slim summary pinned once scrolled (small displays)
    MovraTabPageView* tabs = nullptr;
    QList<MovraBottomButtonBarAction> actions; // under the master column
};

// A master column (360 wide) beside tab pages on medium and large displays; on small ones a
// single scrolling page whose summary collapses into a slim pinned header above the tabs.
class MovraMasterDetailLayout : public QWidget
{
    Q_OBJECT
public:
    explicit MovraMasterDetailLayout(MovraMasterDetailLayoutOptions options, QWidget* parent = nullptr);

    bool isCompact() const { return m_compact; }
    QWidget* masterColumn() const { return m_master; }
    QWidget* actionRow() const { return m_actionRow; }
    MovraNestedScrollView* nestedScrollView() const { return m_nested; }
    MovraTabPageView* tabs() const { return m_options.tabs; }
    // The headline of both forms (a new language).
    void setTitle(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void arrange(DisplaySize size);

    MovraMasterDetailLayoutOptions m_options;
    QList<MovraSidebarHeadlineBar*> m_headlines;
    QWidget* m_wide = nullptr;
    QWidget* m_master = nullptr;
    QWidget* m_actionRow = nullptr;
    QWidget* m_tabsSlotWide = nullptr;
    QWidget* m_compactPage = nullptr;
    QWidget* m_tabsSlotCompact = nullptr;
    MovraNestedScrollView* m_nested = nullptr;
    DisplaySizeWatcher* m_watcher = nullptr;
    bool m_compact = false;
    bool m_arranged = false;
};

} // namespace movra
