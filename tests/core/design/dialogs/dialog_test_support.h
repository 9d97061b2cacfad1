#pragma once

#include "core/design/dialogs/dialog_navigator.h"
#include "tests/support/qt_wait.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace movra::testing {

// A shown, active top-level window of a given size that hosts dialogs.
inline std::unique_ptr<QWidget> makeWindow(int width, int height)
{
    auto window = std::make_unique<QWidget>();
    window->resize(width, height);
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(window.get());
    return window;
}

// Lets queued calls (initial focus, queued results) run.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}


inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "nothing has the focus";
    QTest::keyClick(focus, key, modifiers);
    settle();
}

} // namespace movra::testing
