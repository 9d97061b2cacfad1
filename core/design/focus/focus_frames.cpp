/*
 * Turns the application's input events into one flag that says whether focus frames are drawn. The
 * first call that reaches instance() installs the event filter, so input before it goes unseen and
 * the flag keeps its initial true. From then on eventFilter() feeds set(), whose signal runs the
 * callbacks registered through watch().
 */
#include "core/design/focus/focus_frames.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace movra {

namespace {

// Modifiers alone (a Shift held before a click) say nothing about how the user works.
bool isModifierOnly(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R: return true;
    default: return false;
    }
}

} // namespace

FocusFrames::FocusFrames(QObject* parent) : QObject(parent) {}

FocusFrames* FocusFrames::instance()
{
    static QPointer<FocusFrames> current;
    // The application owns the object and deletes it; the QPointer then turns null, so a later
    // application gets a new instance.
    if (!current) {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) {
            return nullptr;
        }
        current = new FocusFrames(app);
        app->installEventFilter(current);
    }
    return current;
}

bool FocusFrames::shown()
{
    const FocusFrames* frames = instance();
    return frames == nullptr || frames->m_shown;
}

bool FocusFrames::shownOn(const QWidget* widget)
{
    return widget != nullptr && widget->hasFocus() && shown();
}

void FocusFrames::watch(QObject* receiver, std::function<void()> onChange)
{
    // Without an application nothing is connected, and the callback is dropped.
    if (FocusFrames* frames = instance()) {
        connect(frames, &FocusFrames::changed, receiver, [onChange = std::move(onChange)](bool) { onChange(); });
    }
}

void FocusFrames::set(bool shown)
{
    // One key can pass the filter several times, as override request and then as press; only the
    // first flips the flag, so watchers repaint once.
    if (m_shown == shown) {
        return;
    }
    m_shown = shown;
    emit changed(m_shown);
}

bool FocusFrames::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    // A key taken by a shortcut (Escape, Ctrl+Enter) never arrives as a key press; its override
    // request does.
    case QEvent::ShortcutOverride:
        if (!isModifierOnly(static_cast<QKeyEvent*>(event)->key())) {
            set(true);
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress: set(false); break;
    default: break;
    }
    // The base returns false, so the filter observes input without consuming it.
    return QObject::eventFilter(watched, event);
}

} // namespace movra
