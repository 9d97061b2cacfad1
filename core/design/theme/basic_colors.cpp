/*
 * Holds the fixed colour ramps and the lookup by shade number. Each ramp is a static local built
 * on its first call, so callers share one instance and may keep the reference while the program
 * runs. Lookups scan only the first m_count entries, because shorter ramps leave the rest of the
 * eight-entry array zeroed.
 */
#include "core/design/theme/basic_colors.h"

#include <stdexcept>
#include <string>

namespace movra {

// Lets a caller test for a shade first, since shade() throws on a missing one.
bool ColorSwatch::has(int shade) const
{
    for (int i = 0; i < m_count; ++i) {
        if (m_shades[i].number == shade) {
            return true;
        }
    }
    return false;
}

QRgb ColorSwatch::shade(int shade) const
{
    for (int i = 0; i < m_count; ++i) {
        if (m_shades[i].number == shade) {
            return m_shades[i].color;
        }
    }
    throw std::out_of_range("colour swatch has no shade " + std::to_string(shade));
}

// Shades are compared by position, so the same shades listed in another order make unequal
// swatches. Checking the counts first lets one loop bound serve both arrays.
bool ColorSwatch::operator==(const ColorSwatch& other) const
{
    if (m_value != other.m_value || m_count != other.m_count) {
        return false;
    }
    for (int i = 0; i < m_count; ++i) {
        if (!(m_shades[i] == other.m_shades[i])) {
            return false;
        }
    }
    return true;
}

namespace {
using S = ColorSwatch::Shade;
} // namespace

// The last argument must equal the number of shades listed: a smaller one hides the final entries,
// a larger one exposes zeroed padding. The first argument repeats the 500 shade.
const ColorSwatch& BasicColors::neutral()
{
    static const ColorSwatch s(0xFFAEAEAE,
                               {S{200, 0xFFF5F5F5}, S{300, 0xFFE5E5E5}, S{400, 0xFFC7C7C7}, S{500, 0xFFAEAEAE},
                                S{600, 0xFF666666}, S{700, 0xFF474747}, S{800, 0xFF333333}, S{900, 0xFF242424}},
                               8);
    return s;
}

// The four system ramps have 200, 500, 600 and 700 only; asking for 400 throws.
const ColorSwatch& BasicColors::systemInfo()
{
    static const ColorSwatch s(0xFF49AECC,
                               {S{200, 0xFFC8E6EF}, S{500, 0xFF49AECC}, S{600, 0xFF378299}, S{700, 0xFF335B67}}, 4);
    return s;
}

const ColorSwatch& BasicColors::systemSuccess()
{
    static const ColorSwatch s(0xFF64C774,
                               {S{200, 0xFFD0EED5}, S{500, 0xFF64C774}, S{600, 0xFF4B9557}, S{700, 0xFF3E6544}}, 4);
    return s;
}

const ColorSwatch& BasicColors::systemCaution()
{
    static const ColorSwatch s(0xFFE1A100,
                               {S{200, 0xFFFFE5BE}, S{500, 0xFFE1A100}, S{600, 0xFFA97900}, S{700, 0xFF705100}}, 4);
    return s;
}

const ColorSwatch& BasicColors::systemCritical()
{
    static const ColorSwatch s(0xFFDC586E,
                               {S{200, 0xFFF4CCD3}, S{500, 0xFFDC586E}, S{600, 0xFFA54253}, S{700, 0xFF6E3942}}, 4);
    return s;
}

// The primary ramps start at 400 and have no 200, unlike the system ramps, so the two kinds are
// not interchangeable in code that picks shades by number.
const ColorSwatch& BasicColors::tulmPrimary()
{
    static const ColorSwatch s(0xFF00A3A3,
                               {S{400, 0xFF00BDBD}, S{500, 0xFF00A3A3}, S{600, 0xFF008A8A}, S{700, 0xFF005E5E}}, 4);
    return s;
}

const ColorSwatch& BasicColors::quarroPrimary()
{
    static const ColorSwatch s(0xFFA35A8C,
                               {S{400, 0xFFBD68A2}, S{500, 0xFFA35A8C}, S{600, 0xFF8A4C76}, S{700, 0xFF5E3451}}, 4);
    return s;
}

const ColorSwatch& BasicColors::tavrinPrimary()
{
    static const ColorSwatch s(0xFFE47C33,
                               {S{400, 0xFFFC8938}, S{500, 0xFFE47C33}, S{600, 0xFFC96E2D}, S{700, 0xFF9E5623}}, 4);
    return s;
}

} // namespace movra
