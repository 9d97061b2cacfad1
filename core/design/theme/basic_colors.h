#pragma once

#include <QRgb>

#include <array>
#include <utility>

namespace movra {

// A colour ramp: its own value (the 500 shade) and the shades that exist.
// Asking for a shade that is not listed is a programming error.
class ColorSwatch
{
public:
    struct Shade
    {
        int number = 0;
        QRgb color = 0;
        bool operator==(const Shade&) const = default;
    };

    constexpr ColorSwatch() = default;
    constexpr ColorSwatch(QRgb value, std::array<Shade, 8> shades, int count)
        : m_value(value)
        , m_shades(shades)
        , m_count(count)
    {
    }

    constexpr QRgb value() const { return m_value; }
    bool has(int shade) const;
    // Throws std::out_of_range for a shade the swatch does not have.
    QRgb shade(int shade) const;
    QRgb operator[](int s) const { return shade(s); }

    bool operator==(const ColorSwatch& other) const;

private:
    QRgb m_value = 0;
    std::array<Shade, 8> m_shades{};
    int m_count = 0;
};

// The fixed swatches every colour of the design system comes from.
struct BasicColors
{
    static const ColorSwatch& neutral();
    static const ColorSwatch& systemInfo();
    static const ColorSwatch& systemSuccess();
    static const ColorSwatch& systemCaution();
    static const ColorSwatch& systemCritical();
    static const ColorSwatch& tulmPrimary();
    static const ColorSwatch& quarroPrimary();
    static const ColorSwatch& tavrinPrimary();
};

} // namespace movra
