#pragma once

#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/buttons/button_actions.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/movra_dialog_sidebar.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QStackedWidget;

namespace movra {

class DialogRoute;
class MovraBasicDialog;
class MovraText;

struct MovraStepperDialogOption : MovraDialogOption
{
    // The step's check, run when its primary button is pressed.
    std::function<QCoro::Task<bool>()> validate;
    // Its label is the step's primary button; its callback, when set, runs after a successful check.
    MovraBottomButtonBarAction primaryAction{QString(), ActionCallback()};
    // Only the label is used: the step's back button.
    std::optional<MovraBottomButtonBarAction> secondaryAction;
    bool isCompleted = false;
};

enum class MovraStepperState { success, active, inactive };

// One step as the navigation shows it; equal by value over everything but onTap.
struct StepperEntry
{
    QString title;
    int number = 1;
    bool isActive = false;
    bool isFirst = false;
    bool isLast = false;
    bool isCompleted = false;
    std::function<QWidget*(QWidget*)> summaryBuilder;
    std::function<void()> onTap; // present only when every earlier step is completed

    MovraStepperState state() const;
    bool operator==(const StepperEntry& o) const
    {
        return title == o.title && number == o.number && isActive == o.isActive && isFirst == o.isFirst &&
               isLast == o.isLast && isCompleted == o.isCompleted;
    }
};

// The numbered avatar of a step in the style of its state: primary while active, success once
// completed, tertiary otherwise.
class MovraStepAvatar : public QWidget
{
    Q_OBJECT
public:
    MovraStepAvatar(int number, MovraStepperState state, AvatarSize size, QWidget* parent = nullptr);
    void setState(MovraStepperState state);
    AvatarStyle style() const { return m_style; }
    MovraCircularAvatar* avatar() const { return m_avatar; }
    static AvatarStyle styleFor(MovraStepperState state);

private:
    int m_number;
    AvatarSize m_size;
    AvatarStyle m_style;
    MovraCircularAvatar* m_avatar = nullptr;
};

// The entries of a step list for the current index and the options' completion marks.
QList<StepperEntry> stepperEntries(const QList<MovraStepperDialogOption>& options, int currentIndex,
                                   const std::function<void(int)>& jump);

// A step of the sidebar's list: the joining step line, the numbered badge and the title
// (with the summary of a completed step).
class MovraStepperNavigationListItem : public MovraButton
{
    Q_OBJECT
public:
    explicit MovraStepperNavigationListItem(const StepperEntry& entry, QWidget* parent = nullptr);
    void setEntry(const StepperEntry& entry);
    const StepperEntry& entry() const { return m_entry; }
    MovraStepAvatar* badge() const { return m_badge; }

private:
    StepperEntry m_entry;
    MovraStepAvatar* m_badge = nullptr;
    MovraText* m_title = nullptr;
    QWidget* m_topLine = nullptr;
    QWidget* m_bottomLine = nullptr;
    QWidget* m_summaryBox = nullptr;
};

class MovraStepperNavigationList : public QWidget
{
    Q_OBJECT
public:
    MovraStepperNavigationList(const QList<StepperEntry>& entries, std::optional<QString> title,
                               QWidget* parent = nullptr);
    void setEntries(const QList<StepperEntry>& entries);
    QList<MovraStepperNavigationListItem*> items() const { return m_items; }

private:
    QList<MovraStepperNavigationListItem*> m_items;
};

// The compact step row of small displays: numbered step buttons joined by lines, and a
// button that opens the full list.
class MovraStepperHorizontal : public QWidget
{
    Q_OBJECT
public:
    MovraStepperHorizontal(const QList<StepperEntry>& entries, std::function<void()> onShowSteps,
                           QWidget* parent = nullptr);
    void setEntries(const QList<StepperEntry>& entries);
    QList<MovraButton*> stepButtons() const { return m_buttons; }
    MovraButton* showStepsButton() const { return m_showSteps; }

private:
    QList<MovraButton*> m_buttons;
    QList<MovraStepAvatar*> m_badges;
    MovraButton* m_showSteps;
};

struct MovraStepperDialogOptions
{
    QString title;
    IconGlyph icon = 0;
    MovraDialogOptionGroup<MovraStepperDialogOption> optionGroup;
    std::function<bool()> hasDataChanged;
};

// A fixed sequence of steps, one page each, with a check before the next step opens.
class MovraStepperDialog : public QWidget
{
    Q_OBJECT
public:
    explicit MovraStepperDialog(MovraStepperDialogOptions options, QWidget* parent = nullptr);

    // The page's new state: completion marks and reachability follow it.
    void setOptions(const QList<MovraStepperDialogOption>& options);

    int currentIndex() const { return m_currentIndex; }
    QList<StepperEntry> entries() const;
    MovraBasicDialog* basicDialog() const { return m_dialog; }
    MovraStepperNavigationList* navigationList() const { return m_list; }
    MovraStepperHorizontal* horizontalStepper() const { return m_horizontal; }
    QStackedWidget* pages() const { return m_pages; }
    DialogRoute* stepListOverlay() const;

    // The step's primary button: check, then the callback and the next page.
    void pressPrimary();
    // The step's back button (no check).
    void pressBack();
    // Shows a step at once (a jump from the step list).
    void jumpTo(int index);
    void showStepList();

signals:
    void currentIndexChanged(int index);

private:
    // Next and back slide the new page in over 100 ms.
    // `byItsButtons`: moved by the bottom bar's Next or Back, whose press takes the keyboard along
    // to the step it shows.
    void moveTo(int index, bool animated, bool byItsButtons = false);
    void refresh();
    void applyActions();
    // The step buttons of the step list (sidebar, overlay or compact row) that `widget` is one
    // of, in step order; empty when it is none of them.
    QList<QWidget*> stepButtonsHolding(const QWidget* widget) const;
    void focusCurrentStep(const QList<QWidget*>& stepButtons);
    void focusCurrentPage();
    std::optional<MovraBottomButtonBarAction> primaryButtonAction();
    std::optional<MovraBottomButtonBarAction> backButtonAction();

    MovraStepperDialogOptions m_options;
    int m_currentIndex = 0;
    bool m_checking = false;
    MovraBasicDialog* m_dialog = nullptr;
    QStackedWidget* m_pages = nullptr;
    MovraStepperNavigationList* m_list = nullptr;
    MovraStepperHorizontal* m_horizontal = nullptr;
    QPointer<DialogRoute> m_overlay;
    QPointer<MovraStepperNavigationList> m_overlayList;
};

} // namespace movra
