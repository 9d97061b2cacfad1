// The checks and the crop run on the UI thread when a file is chosen and when "Save" is pressed:
// how long they take for the largest images the dialog accepts.
#include "core/components/edit_image/image_checks.h"
#include "core/components/edit_image/image_crop.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>

namespace {

// Noise compresses badly, so the file is close to the 3 MiB limit.
QByteArray noisyImage(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            line[x] = random.generate() | 0xFF000000u;
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, format == QByteArrayLiteral("JPEG") ? 95 : -1);
    return bytes;
}

struct Source
{
    const char* format;
    int width;
    int height;
};

// Roughly 3 MB each.
const Source kSources[] = {{"PNG", 1000, 780}, {"JPEG", 1800, 1200}};

void BM_CheckChosenImage(benchmark::State& state)
{
    const Source& source = kSources[state.range(0)];
    const QByteArray bytes = noisyImage(source.width, source.height, source.format);
    state.SetLabel(std::string(source.format) + " " + std::to_string(bytes.size()) + " bytes");
    for (auto _ : state) {
        benchmark::DoNotOptimize(movra::checkImageBytes(bytes, true));
    }
}
BENCHMARK(BM_CheckChosenImage)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_CropCircle(benchmark::State& state)
{
    const Source& source = kSources[state.range(0)];
    const QByteArray bytes = noisyImage(source.width, source.height, source.format);
    const int side = std::min(source.width, source.height);
    state.SetLabel(std::string(source.format) + " " + std::to_string(side) + " px square");
    for (auto _ : state) {
        benchmark::DoNotOptimize(movra::cropImageBytes(bytes, QRect(0, 0, side, side), true));
    }
}
BENCHMARK(BM_CropCircle)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
