#include "core/design/progress/vector_animation.h"

#include <QFile>

#include <rlottie.h>

#include <cmath>

namespace movra {

VectorAnimation::VectorAnimation(const QString& resourcePath, const QString& name)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    // Our own asset from the resources; the size check keeps a broken build from feeding
    // rlottie something absurd. (Read whole after the check: a read of the limit itself would
    // reserve the whole limit for every indicator.)
    constexpr qint64 kLargestAnimation = 4 * 1024 * 1024;
    if (file.size() > kLargestAnimation) {
        return;
    }
    const QByteArray json = file.readAll();
    // Caching off: every indicator owns its animation and rlottie's shared cache is not
    // guarded across our threads.
    animation_ = rlottie::Animation::loadFromData(json.toStdString(), resourcePath.toStdString(), "", false);
    if (!animation_) {
        return;
    }
    frameRate_ = animation_->frameRate() > 0 ? animation_->frameRate() : 30;
    first_ = 0;
    last_ = static_cast<int>(animation_->totalFrame()) - 1;
    const auto& markers = animation_->markers();
    auto pick = [&](auto matches) {
        for (const auto& [marker, start, end] : markers) {
            if (matches(QString::fromStdString(marker))) {
                first_ = start;
                last_ = end > start ? end - 1 : start;
                return true;
            }
        }
        return false;
    };
    pick([&](const QString& m) { return m == name; }) ||
        pick([&](const QString& m) { return m.compare(name, Qt::CaseInsensitive) == 0; }) ||
        pick([&](const QString& m) { return !name.isEmpty() && m.startsWith(name, Qt::CaseInsensitive); });
}

VectorAnimation::~VectorAnimation() = default;

int VectorAnimation::durationMs() const
{
    return static_cast<int>(std::lround((last_ - first_ + 1) * 1000.0 / frameRate_));
}

QImage VectorAnimation::render(int elapsedMs, int side) const
{
    if (!animation_ || side <= 0) {
        return {};
    }
    const int frames = last_ - first_ + 1;
    const int step = static_cast<int>(std::floor(std::max(0, elapsedMs) * frameRate_ / 1000.0));
    const size_t frame = static_cast<size_t>(first_ + (frames > 0 ? step % frames : 0));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), static_cast<size_t>(side),
                             static_cast<size_t>(side), static_cast<size_t>(image.bytesPerLine()));
    animation_->renderSync(frame, surface);
    return image;
}

} // namespace movra
