#pragma once

#include <QImage>
#include <QString>

#include <memory>

namespace rlottie {
class Animation;
}

namespace movra {

// One named segment of a vector animation file, rendered with rlottie.
class VectorAnimation
{
public:
    // Loads the JSON of `resourcePath` and picks the marker `name` (exact, else ignoring case,
    // else the first marker starting with it); without a match the whole animation plays.
    VectorAnimation(const QString& resourcePath, const QString& name);
    ~VectorAnimation();

    bool isValid() const { return m_animation != nullptr; }
    int durationMs() const;
    // The frame at `elapsedMs` (looping), `side` pixels square; a null image when invalid.
    QImage render(int elapsedMs, int side) const;
    int firstFrame() const { return m_first; }
    int lastFrame() const { return m_last; }

private:
    std::unique_ptr<rlottie::Animation> m_animation;
    int m_first = 0;
    int m_last = 0;
    double m_frameRate = 30;
};

} // namespace movra
