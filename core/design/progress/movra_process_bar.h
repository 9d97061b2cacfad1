#pragma once

#include "core/design/buttons/button_actions.h"
#include "core/design/icons/icon_font.h"

#include <QList>
#include <QWidget>

namespace movra {

enum class MovraProcessStateType { success, unknown, negative, progress, pending };

// One step of a process; equal by value (the callback by identity).
struct MovraProcessAction
{
    IconGlyph iconData = 0;
    ActionCallback onPressed;
    bool hasDottedBorder = false;
    MovraProcessStateType state = MovraProcessStateType::pending;
    bool showBadge = false;
    bool operator==(const MovraProcessAction&) const = default;
};

enum class AvatarStyle;
AvatarStyle processAvatarStyle(MovraProcessStateType state);

// A slot of the process group: an action (by index), the fold of the actions from the fourth
// on, or an empty place.
struct ProcessSlot
{
    enum class Kind { action, fold, empty };
    Kind kind = Kind::empty;
    int index = -1;         // action
    QList<int> foldIndices; // fold: a3, a4, ... (the first two are drawn, dots from three on)
    bool operator==(const ProcessSlot&) const = default;
};
// The four slots from the left: the latest actions last-first, older ones folded.
QList<ProcessSlot> processGroupSlots(int actionCount);

// The round state icon of a step, with the warning badge when asked for.
class MovraProcessItem : public QWidget
{
    Q_OBJECT
public:
    explicit MovraProcessItem(const MovraProcessAction& action, QWidget* parent = nullptr);
    QWidget* avatar() const { return m_avatar; }

private:
    QWidget* m_avatar;
};

// The pill of the latest steps with the more button at its end.
class MovraProcessGroup : public QWidget
{
    Q_OBJECT
public:
    MovraProcessGroup(QList<MovraProcessAction> actions, MovraButtonActionMore<MovraButtonAction> moreAction,
                      QWidget* parent = nullptr);
    // The five slot boxes from the left (the last holds the more button).
    QList<QWidget*> slotBoxes() const { return m_slots; }

private:
    QList<QWidget*> m_slots;
};

// The course of a case: start steps, the group of treatments, and the end step.
class MovraProcessBar : public QWidget
{
    Q_OBJECT
public:
    MovraProcessBar(QList<MovraProcessAction> startActions, QList<MovraProcessAction> groupActions,
                    MovraProcessAction endAction, MovraButtonActionMore<MovraButtonAction> moreAction,
                    bool showStartActions, QWidget* parent = nullptr);
};

} // namespace movra
