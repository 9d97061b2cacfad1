#include "core/components/charts/chart_plot_loader.h"

#include "core/common/logging/log.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

namespace movra {

namespace {

// Where the library may lie, by full path only (never through the working directory or the
// library path): beside the library or program holding this code (data/app_main.so beside
// data/app_charts.so), and in a build that is not the product's also where the build put it, for
// the tests and measures whose programs lie elsewhere.
QStringList candidatePaths()
{
    QStringList paths;
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&candidatePaths), &info) != 0 && info.dli_fname != nullptr) {
        const QFileInfo self(QFile::decodeName(info.dli_fname));
        if (self.isAbsolute()) {
            paths << self.absolutePath() + QStringLiteral("/app_charts.so");
        }
    }
#if defined(MOVRA_CHARTS_BUILD_LIBRARY) && !defined(MOVRA_PRODUCTION)
    paths << QStringLiteral(MOVRA_CHARTS_BUILD_LIBRARY);
#endif
    return paths;
}

MakeChartPlotFn openLibrary()
{
    QStringList failures;
    for (const QString& path : candidatePaths()) {
        if (!QFileInfo::exists(path)) {
            continue;
        }
        void* library = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr) {
            const char* error = dlerror();
            failures << QString::fromLocal8Bit(error != nullptr ? error : "unknown error");
            continue;
        }
        if (auto make = reinterpret_cast<MakeChartPlotFn>(dlsym(library, MOVRA_MAKE_CHART_PLOT_SYMBOL))) {
            return make;
        }
        failures << QStringLiteral("%1 has no entry point %2").arg(path, QLatin1String(MOVRA_MAKE_CHART_PLOT_SYMBOL));
    }
    logError(QStringLiteral("Charts cannot be drawn: %1")
                 .arg(failures.isEmpty() ? QStringLiteral("app_charts.so was not found") : failures.join(u"; ")),
             nullptr, QStringLiteral("KivoChart"));
    return nullptr;
}

} // namespace

std::unique_ptr<ChartPlot> makeChartPlot(const ChartPlotDrawing& drawing, ChartPlot::Tapped tapped)
{
    static const MakeChartPlotFn make = openLibrary();
    if (make == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<ChartPlot>(make(drawing, std::move(tapped)));
}

} // namespace movra
