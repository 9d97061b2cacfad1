#pragma once

#include "kivo_localization/l10n.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// The catalogue the validators and fields read their texts from.
class EnglishCatalogue : public ::testing::Test
{
protected:
    void SetUp() override { movra::L10n::load(u"en"); }
};

// Shows a window and waits until it is active, so that focus and shortcuts work.
inline bool showActive(QWidget& window)
{
    window.resize(window.sizeHint().expandedTo(QSize(480, 200)));
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

// Runs the deferred work (validation after focus changes, values put in after a rebuild).
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}
