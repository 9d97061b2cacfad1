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

    bool isCompact() const { return compact_; }
    QWidget* masterColumn() const { return master_; }
    QWidget* actionRow() const { return actionRow_; }
    MovraNestedScrollView* nestedScrollView() const { return nested_; }
    MovraTabPageView* tabs() const { return options_.tabs; }
    // The headline of both forms (a new language).
    void setTitle(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void arrange(DisplaySize size);

    MovraMasterDetailLayoutOptions options_;
    QList<MovraSidebarHeadlineBar*> headlines_;
    QWidget* wide_ = nullptr;
    QWidget* master_ = nullptr;
    QWidget* actionRow_ = nullptr;
    QWidget* tabsSlotWide_ = nullptr;
    QWidget* compactPage_ = nullptr;
    QWidget* tabsSlotCompact_ = nullptr;
    MovraNestedScrollView* nested_ = nullptr;
    DisplaySizeWatcher* watcher_ = nullptr;
    bool compact_ = false;
    bool arranged_ = false;
};

} // namespace movra
