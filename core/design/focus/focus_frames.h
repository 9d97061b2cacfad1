#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace movra {

// When focus frames are drawn. A frame shows the keyboard user where the next key goes; after a
// click the pointer shows that already, and a frame left on the clicked control (or on the first
// control of a dialog a click opened) only looks like a stray mark. So frames are drawn while the
// keyboard is in use: from the first key pressed (Tab, the arrows, a shortcut, typing) until the
// next press of the mouse or a touch, and again from the next key. A focus moved by the program
// in between (a dialog that opens, a list that closes) is framed or not as the last input was.
// Before any input they are drawn, so the focus is never hidden from someone who has not touched
// the mouse.
//
// Every element that draws a focus frame or a keyboard mark asks here, and repaints when told.
// Text fields are the exception: the field being typed in stays marked after a click.
class FocusFrames : public QObject
{
    Q_OBJECT
public:
    // The one instance, made on first use; it watches the application's input.
    static FocusFrames* instance();

    // Whether focus frames are drawn now.
    static bool shown();
    // Whether `widget`'s own keyboard focus is framed now: it has the focus and frames are drawn.
    static bool shownOn(const QWidget* widget);
    // Runs `onChange` (in `receiver`'s context) whenever frames appear or vanish.
    static void watch(QObject* receiver, std::function<void()> onChange);

signals:
    void changed(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusFrames(QObject* parent);
    void set(bool shown);

    bool m_shown = true;
};

} // namespace movra
