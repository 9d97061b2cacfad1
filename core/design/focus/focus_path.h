#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace movra {

// Where a widget stands under a root: at each level its class, its name and how many shown
// siblings of that class and name come before it on screen. A rebuild replaces widgets but puts
// their successors in the same places, so the place finds the widget again after the original
// has gone: the focus can go back to "the edit button of the second animal" once the sidebar
// that held it was built anew.
class FocusPath
{
public:
    FocusPath() = default;
    // The place of `widget` under `root` (empty when it is not under it).
    static FocusPath of(QWidget* widget, QWidget* root);
    // The place of the focused widget under `root` (empty when the focus is elsewhere).
    static FocusPath ofFocus(QWidget* root);

    bool isEmpty() const { return !m_root || m_steps.isEmpty(); }
    // Whether `widget` stands at this place now.
    bool isAt(const QWidget* widget) const;
    QWidget* root() const { return m_root; }

    // The shown widget at the place now; when the place is gone, the first stop of Tab in the
    // nearest container of it that is still there (never the root itself); null when none.
    QWidget* resolve() const;
    // The shown widget at the place now, only when the whole place is still there.
    QWidget* resolveExactly() const;
    // Gives the focus to what resolve() finds; false when it finds nothing that takes the focus.
    bool restore(Qt::FocusReason reason = Qt::OtherFocusReason) const;
    // The deepest shown widget of the place that is still there (the root when none is).
    QWidget* nearestContainer() const;

private:
    struct Step
    {
        QByteArray className;
        QString objectName;
        int ordinal = 0;
        QString key; // see setFocusKey
    };

    bool isSamePlace(QWidget* widget) const;
    QWidget* walkDown(bool* whole) const;

    QPointer<QWidget> m_root;
    QList<Step> m_steps;
};

// Names what `widget` shows (a list row's customer): a place through it finds the widget that
// shows the same again, wherever a rebuild or a new order has put it among its siblings.
void setFocusKey(QWidget* widget, const QString& key);

// Gives the keyboard its place on a part arriving on screen (a page built anew, a form in place
// of its loading view, the page under a dialog that closed): the control at `place` as soon as it
// is shown, else the first stop of `part` after its back arrow, else `part` itself (or, without a
// part, the nearest container of the place) until one of them comes. The place is kept while
// the keyboard stays there: when a rebuild that follows (a save announced by the backend)
// replaces the control, the focus goes to its successor instead of the window's first stop.
// Ends once the focus goes elsewhere; a later call replaces an earlier one.
void focusOnArrival(QWidget* part, const FocusPath& place = {});

// Keeps the keyboard under `root` from being left on nothing: when the focused control goes with
// the part that held it (a section or a row built anew), the focus goes to the control built in
// its place (see focusOnArrival), or to the nearest container still there until it comes.
void keepFocusInPlace(QWidget* root);

// Keeps the focus where it was while a part of the screen is built anew: notes the focused
// widget's place under `root` when made, and gives the focus back to the widget in that place
// when destroyed, if the focus went from the place meanwhile. Nothing happens when the focus was
// elsewhere.
class KeepFocusAcrossRebuild
{
public:
    explicit KeepFocusAcrossRebuild(QWidget* root);
    ~KeepFocusAcrossRebuild();
    KeepFocusAcrossRebuild(const KeepFocusAcrossRebuild&) = delete;
    KeepFocusAcrossRebuild& operator=(const KeepFocusAcrossRebuild&) = delete;

private:
    FocusPath m_path;
    QPointer<QWidget> m_focused;
};

} // namespace movra
