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
    QWidget* root() const { return m_root; }

    // The shown widget at the place now; when the place is gone, the first stop of Tab in the
    // nearest container of it that is still there (never the root itself); null when none.
    QWidget* resolve() const;
    // The shown widget at the place now, only when the whole place is still there.
    QWidget* resolveExactly() const;
    // Gives the focus to what resolve() finds; false when it finds nothing that takes the focus.
    bool restore(Qt::FocusReason reason = Qt::OtherFocusReason) const;

private:
    struct Step
    {
        QByteArray className;
        QString objectName;
        int ordinal = 0;
    };

    bool isSamePlace(QWidget* widget) const;

    QPointer<QWidget> m_root;
    QList<Step> m_steps;
};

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
