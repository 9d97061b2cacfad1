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
    m_animation = rlottie::Animation::loadFromData(json.toStdString(), resourcePath.toStdString(), "", false);
    if (!m_animation) {
        return;
    }
    m_frameRate = m_animation->frameRate() > 0 ? m_animation->frameRate() : 30;
    m_first = 0;
    m_last = static_cast<int>(m_animation->totalFrame()) - 1;
    const auto& markers = m_animation->markers();
    auto pick = [&](auto matches) {
        for (const auto& [marker, start, end] : markers) {
            if (matches(QString::fromStdString(marker))) {
                m_first = start;
                m_last = end > start ? end - 1 : start;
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
    return static_cast<int>(std::lround((m_last - m_first + 1) * 1000.0 / m_frameRate));
}

QImage VectorAnimation::render(int elapsedMs, int side) const
{
    if (!m_animation || side <= 0) {
        return {};
    }
    const int frames = m_last - m_first + 1;
    const int step = static_cast<int>(std::floor(std::max(0, elapsedMs) * m_frameRate / 1000.0));
    const size_t frame = static_cast<size_t>(m_first + (frames > 0 ? step % frames : 0));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), static_cast<size_t>(side),
                             static_cast<size_t>(side), static_cast<size_t>(image.bytesPerLine()));
    m_animation->renderSync(frame, surface);
    return image;
}

} // namespace movra
