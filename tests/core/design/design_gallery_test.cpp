/*
 * Checks an external program by its output: a child process writes PNG files into a temporary
 * folder and prints their paths, and the test compares both with the names it builds itself. The
 * process has to end normally before the files are read. Each picture must then load, have the
 * width of its size class and show more than one colour, and the printed paths must match the
 * expected set.
 */
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Runs the design gallery into a temporary folder and checks that every page rendered.
TEST(DesignGallery, RendersEveryPageInBothBrightnessesAndThreeSizes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess gallery;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable goes into the child's environment alone, and offscreen lets the program render
    // without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    gallery.setProcessEnvironment(env);
    gallery.start(QStringLiteral(DESIGN_GALLERY_PATH), {dir.path()});
    ASSERT_TRUE(gallery.waitForFinished(150000));
    ASSERT_EQ(gallery.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(gallery.exitCode(), 0) << gallery.readAllStandardError().toStdString();

    // A newline after the last path would otherwise leave an empty entry, which the set comparison
    // at the end would count as an extra file.
    const QStringList reported = QString::fromUtf8(gallery.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QStringList pages = {"tokens",
                               "icons",
                               "text",
                               "buttons",
                               "button_bar",
                               "surfaces",
                               "dropdown",
                               "grid",
                               "focus_and_borders",
                               "brand",
                               "older_theme",
                               "form_text_fields",
                               "form_choice",
                               "form_dropdown_and_values",
                               "dialog_message_boxes",
                               "dialog_simple",
                               "dialog_authentication_about",
                               "dialog_anchor",
                               "dialog_stepper",
                               "scaffold_top_bar",
                               "master_detail",
                               "sidebar_background",
                               "display_avatars",
                               "display_tiles_alerts",
                               "display_progress",
                               "display_lab_table",
                               "display_paged_table"};
    const QList<std::pair<QString, int>> sizes = {{"small", 600}, {"medium", 1024}, {"large", 1440}};
    // Fills up to 27 pages x 2 brightnesses x 3 sizes = 162 paths.
    QSet<QString> expected;
    for (const QString& page : pages) {
        for (const QString& brightness : {QStringLiteral("light"), QStringLiteral("dark")}) {
            for (const auto& [size, width] : sizes) {
                // For the page tokens this gives names such as tokens_light_small.png, a picture
                // that must be 600 pixels wide.
                const QString file = QStringLiteral("%1/%2_%3_%4.png").arg(dir.path(), page, brightness, size);
                expected.insert(file);
                const QImage img(file);
                ASSERT_FALSE(img.isNull()) << file.toStdString();
                EXPECT_EQ(img.width(), width) << file.toStdString();
                EXPECT_GE(img.height(), 200);
                // Something was drawn: the picture is not a single flat colour.
                const QRgb corner = img.pixel(0, 0);
                bool varied = false;
                // Samples every seventh pixel in both directions and stops at the first one that
                // differs from the corner.
                for (int y = 0; y < img.height() && !varied; y += 7) {
                    for (int x = 0; x < img.width() && !varied; x += 7) {
                        varied = img.pixel(x, y) != corner;
                    }
                }
                EXPECT_TRUE(varied) << file.toStdString();
            }
        }
    }
    // Sets ignore order and repeated lines, but a missing path or an additional one fails.
    EXPECT_EQ(QSet<QString>(reported.begin(), reported.end()), expected);
}
