// design_gallery [output-dir]: renders every page in light and dark at the three display sizes.
#include "testing/design_gallery/gallery_pages.h"

#include "core/design/theme/kivo_theme.h"
#include "core/design/theme/design_resources.h"
#include "core/design/theme/toolkit_theme.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTextStream>
#include <QVBoxLayout>

#include <cstdio>

using namespace movra;

// Renders each page six times, once for every pairing of two brightnesses and three widths, in a
// fresh window each time. Returns 2 when the output directory cannot be made, 1 when at least one
// image failed, and 0 otherwise.
int main(int argc, char** argv)
{
    // Has to happen before QApplication is constructed, since Qt picks its platform plugin there.
    // A value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ensureDesignResources();
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("design_gallery");
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(outDir));
        return 2;
    }
    struct Size
    {
        const char* name;
        int width;
    };
    const Size sizes[] = {{"small", 600}, {"medium", 1024}, {"large", 1440}};
    const QuarroThemeData older;
    QTextStream out(stdout);
    int failures = 0;
    for (const auto& page : gallery::pages()) {
        for (Brightness b : {Brightness::light, Brightness::dark}) {
            for (const Size& s : sizes) {
                QWidget window;
                // Lets show() run polishing and layout without a window appearing on the screen.
                window.setAttribute(Qt::WA_DontShowOnScreen);
                setWidgetTheme(&window, std::make_shared<const ToolkitTheme>(older.forBrightness(b)));
                window.setAutoFillBackground(true);
                // The height of 400 is provisional; the real one is worked out after the content
                // has been laid out at this width.
                window.resize(s.width, 400);
                page.build(&window);
                if (window.layout()) {
                    // The page is drawn at exactly the display width, whatever its content asks.
                    window.layout()->setSizeConstraint(QLayout::SetNoConstraint);
                }
                window.show();
                QApplication::processEvents();
                // A layout's height is held between 200 and 6000: 150 becomes 200, 900 stays, and
                // 7000 is cut to 6000. A page without a layout keeps 400.
                const int height = qMax(200, window.layout() ? window.layout()->totalHeightForWidth(s.width) : 400);
                window.resize(s.width, qMin(height, 6000));
                QApplication::processEvents();
                QApplication::processEvents();
                // A page named "cards" in dark at 600 wide gives "cards_dark_small.png" inside the
                // output directory.
                const QString file = QStringLiteral("%1/%2_%3_%4.png")
                                         .arg(outDir, page.name,
                                              b == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark"),
                                              QString::fromLatin1(s.name));
                const QImage img = window.grab().toImage();
                // A failed image is counted and skipped, so the remaining ones are still written.
                if (img.isNull() || !img.save(file)) {
                    std::fprintf(stderr, "failed to render %s\n", qPrintable(file));
                    ++failures;
                    continue;
                }
                out << file << '\n';
            }
        }
    }
    out.flush();
    return failures == 0 ? 0 : 1;
}
