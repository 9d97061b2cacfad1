#pragma once

#include <QHash>
#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QShortcut;
class QWidget;

namespace movra {

enum class Intent {
    activate,
    dismiss,
    nextFocus,
    previousFocus,
    directionalFocusLeft,
    directionalFocusRight,
    directionalFocusDown,
    directionalFocusUp,
    scrollUpLine,
    scrollDownLine,
    scrollLeftLine,
    scrollRightLine,
    scrollUpPage,
    scrollDownPage,
    activatePrimaryButton,
    nextFocusScope,
    previousFocusScope,
};

struct ShortcutEntry
{
    QKeyCombination keys;
    Intent intent;
    bool notInTextField = false; // the arrow keys leave text fields alone
    bool operator==(const ShortcutEntry&) const = default;
};

// The application's keyboard table, in order. Combinations ignore Num Lock and repeat.
struct MovraShortcuts
{
    static QList<ShortcutEntry> create();
    // The intent of a key event, if the table has one (Keypad modifier ignored).
    static std::optional<Intent> intentFor(const QList<ShortcutEntry>& table, const QKeyEvent& event,
                                           bool focusInTextField);
};

// Performs the application table's intents for keys that no element below took: the key goes
// to the focused control first and up through its parents; where it arrives unhandled at a
// scroll area or at the window, activate presses the focused button, the arrows move the focus
// to the nearest visible control in that direction, and Control+arrows and Page Up/Down scroll
// the scrollable that holds the focus. Controls that use the arrows themselves (text fields,
// combo boxes, lists, tables, sliders, tab bars) keep them.
class ApplicationShortcuts : public QObject
{
    Q_OBJECT
public:
    explicit ApplicationShortcuts(QObject* parent = nullptr);
    // Installs the table as an application-wide event filter; the filter belongs to `application`.
    static ApplicationShortcuts* install(QObject* application);

    static bool isTextInput(const QWidget* widget);
    // Whether the widget moves within itself with the arrow keys.
    static bool ownsArrowKeys(const QWidget* widget);
    // The nearest focusable control of the same window in a direction that is not covered by
    // another element (a dialog's barrier, an overlay), or nullptr.
    static QWidget* neighbourInDirection(QWidget* from, Intent direction);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool perform(Intent intent, QWidget* origin, QWidget* reached);

    QList<ShortcutEntry> m_table;
    // The key press being delivered: where it started and where it arrived last.
    const QEvent* m_current = nullptr;
    QPointer<QWidget> m_origin;
    QPointer<QWidget> m_lastReceiver;
};

// A shortcut layer with its action layer around a subtree: a key combination pressed anywhere
// below `scope` runs the action registered for its intent.
class ActionDetector : public QObject
{
    Q_OBJECT
public:
    using Actions = QHash<Intent, std::function<void()>>;
    ActionDetector(QWidget* scope, const QList<std::pair<QKeyCombination, Intent>>& shortcuts, Actions actions);

    QWidget* scope() const { return m_scope; }

private:
    QPointer<QWidget> m_scope;
    Actions m_actions;
};

} // namespace movra
