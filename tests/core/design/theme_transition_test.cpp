/*
 * Follows a theme change from ThemeTransition on a root widget down to a child line edit. Two
 * results are watched apart: the tokens read through movraOf, which switch at once, and the
 * QPalette colours, which take time to blend. A first theme has to be set before any motion can be
 * seen, because it is applied without one. The second test checks the blend arithmetic alone, with
 * no widget.
 */
#include "core/design/theme/kivo_theme.h"
#include "core/design/theme/theme_transition.h"
#include "core/design/theme/toolkit_theme.h"
#include "tests/support/qt_wait.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace movra;

namespace {

ToolkitThemePtr theme(Brightness brightness)
{
    return std::make_shared<const ToolkitTheme>(QuarroThemeData().forBrightness(brightness));
}

} // namespace

TEST(ThemeTransition, TokensSwitchAtOnceWhileTheToolkitColoursBlend)
{
    QWidget root;
    auto* field = new QLineEdit(&root);
    (new QVBoxLayout(&root))->addWidget(field);
    auto* transition = new ThemeTransition(&root);
    const ToolkitThemePtr light = theme(Brightness::light);
    const ToolkitThemePtr dark = theme(Brightness::dark);
    // The checks below tell the themes apart by their Base colour, so the test stops here if both
    // share one.
    ASSERT_NE(light->palette.color(QPalette::Base), dark->palette.color(QPalette::Base));

    transition->setTheme(light);
    EXPECT_FALSE(transition->isRunning()) << "the first theme is taken as it is";
    EXPECT_EQ(field->palette().color(QPalette::Base), light->palette.color(QPalette::Base));
    root.show();

    transition->setTheme(dark);
    EXPECT_EQ(movraOf(field).color.surface, dark->movra().color.surface) << "the tokens switch at once";
    EXPECT_TRUE(transition->isRunning());
    EXPECT_NE(field->palette().color(QPalette::Base), dark->palette.color(QPalette::Base)) << "the colours move";
    QTRY_VERIFY(!transition->isRunning());
    EXPECT_EQ(field->palette().color(QPalette::Base), dark->palette.color(QPalette::Base));

    // Back to light before the motion ends: it ends in light.
    transition->setTheme(light);
    // Nothing waits between these calls, so each one arrives while the motion before it is still
    // under way.
    transition->setTheme(dark);
    transition->setTheme(light);
    QTRY_VERIFY(!transition->isRunning());
    EXPECT_EQ(field->palette().color(QPalette::Base), light->palette.color(QPalette::Base));
    EXPECT_EQ(movraOf(field).color.surface, light->movra().color.surface);
}

TEST(ThemeTransition, BlendIsLinearInEveryChannel)
{
    QPalette black;
    QPalette white;
    black.setColor(QPalette::Window, QColor(0, 0, 0, 0));
    white.setColor(QPalette::Window, QColor(200, 100, 50, 255));
    const QColor halfway = ThemeTransition::blend(black, white, 0.5).color(QPalette::Window);
    // Half of alpha 255 is 127.5 and is expected as 128, so the blend rounds instead of cutting
    // off.
    EXPECT_EQ(halfway, QColor(100, 50, 25, 128));
    EXPECT_EQ(ThemeTransition::blend(black, white, 0).color(QPalette::Window), QColor(0, 0, 0, 0));
    EXPECT_EQ(ThemeTransition::blend(black, white, 1).color(QPalette::Window), QColor(200, 100, 50, 255));
}
