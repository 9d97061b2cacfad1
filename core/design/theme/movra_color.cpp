#include "core/design/theme/movra_color.h"

namespace movra {

namespace {
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kTransparent = 0x00000000;

QRgb withOpacity(QRgb color, double opacity)
{
    return qRgba(qRed(color), qGreen(color), qBlue(color), static_cast<int>(opacity * 255 + 0.5));
}

void fillShared(MovraColor& c, const ColorSwatch& brand)
{
    const auto& crit = BasicColors::systemCritical();
    const auto& caut = BasicColors::systemCaution();
    const auto& succ = BasicColors::systemSuccess();
    const auto& info = BasicColors::systemInfo();
    c.black = kBlack;
    c.white = kWhite;
    c.transparent = kTransparent;
    c.systemCritical = crit;
    c.systemCaution = caut;
    c.systemSuccess = succ;
    c.primary = brand[500];
    c.brand = brand[500];
    c.brandHovered = brand[600];
    c.brandPressed = brand[700];
    c.success = succ[500];
    c.successHovered = succ[600];
    c.successPressed = succ[700];
    c.caution = caut[500];
    c.cautionHovered = caut[600];
    c.cautionPressed = caut[700];
    c.critical = crit[500];
    c.criticalHovered = crit[600];
    c.criticalPressed = crit[700];
    c.info = info[500];
    c.infoHovered = info[600];
    c.infoPressed = info[700];
}
} // namespace

MovraColor MovraColor::light(const ColorSwatch& brand)
{
    const auto& n = BasicColors::neutral();
    MovraColor c;
    fillShared(c, brand);
    c.primaryHovered = brand[600];
    c.primaryPressed = brand[700];
    c.textPrimary = kBlack;
    c.textSecondary = n[600];
    c.textSelectionOff = n[700];
    c.textPlaceholder = n[400];
    c.focus = brand[700];
    c.border = n[400];
    c.divider = n[300];
    c.cardBorder = kWhite;
    c.surface = kWhite;
    c.background = n[200];
    c.surfaceVariant = n[300];
    c.borderVariant = n[400];
    c.disabled = n[300];
    c.criticalBackground = BasicColors::systemCritical()[200];
    c.cautionBackground = BasicColors::systemCaution()[200];
    c.successBackground = BasicColors::systemSuccess()[200];
    c.infoBackground = BasicColors::systemInfo()[200];
    c.barrier = withOpacity(kBlack, 0.5);
    c.neutral = n[500];
    c.neutralHovered = n[600];
    c.neutralPressed = n[700];
    return c;
}

MovraColor MovraColor::dark(const ColorSwatch& brand)
{
    const auto& n = BasicColors::neutral();
    MovraColor c;
    fillShared(c, brand);
    c.primaryHovered = brand[400];
    c.primaryPressed = brand[600];
    c.textPrimary = kWhite;
    c.textSecondary = n[500];
    c.textSelectionOff = n[500];
    c.textPlaceholder = n[600];
    c.focus = kWhite;
    c.border = n[600];
    c.divider = n[700];
    c.cardBorder = n[800];
    c.surface = n[800];
    c.background = n[900];
    c.surfaceVariant = n[700];
    c.borderVariant = n[700];
    c.disabled = n[700];
    c.criticalBackground = BasicColors::systemCritical()[700];
    c.cautionBackground = BasicColors::systemCaution()[700];
    c.successBackground = BasicColors::systemSuccess()[700];
    c.infoBackground = BasicColors::systemInfo()[700];
    c.barrier = withOpacity(n[600], 0.5);
    c.neutral = n[700];
    c.neutralHovered = n[600];
    c.neutralPressed = n[500];
    return c;
}

MovraColor MovraColor::movra(Brightness brightness)
{
    return brightness == Brightness::light ? light(BasicColors::tulmPrimary()) : dark(BasicColors::tulmPrimary());
}

MovraColor MovraColor::quarro(Brightness brightness)
{
    return brightness == Brightness::light ? light(BasicColors::quarroPrimary())
                                           : dark(BasicColors::quarroPrimary());
}

MovraColor MovraColor::tavrin(Brightness brightness)
{
    return brightness == Brightness::light ? light(BasicColors::tavrinPrimary())
                                           : dark(BasicColors::tavrinPrimary());
}

QList<std::pair<const char*, QRgb>> MovraColor::namedRoles() const
{
    return {
        {"black", black},
        {"primary", primary},
        {"primaryHovered", primaryHovered},
        {"primaryPressed", primaryPressed},
        {"systemCritical", systemCritical.value()},
        {"systemCaution", systemCaution.value()},
        {"systemSuccess", systemSuccess.value()},
        {"textPrimary", textPrimary},
        {"textSecondary", textSecondary},
        {"textSelectionOff", textSelectionOff},
        {"textPlaceholder", textPlaceholder},
        {"white", white},
        {"focus", focus},
        {"border", border},
        {"divider", divider},
        {"cardBorder", cardBorder},
        {"surface", surface},
        {"background", background},
        {"surfaceVariant", surfaceVariant},
        {"borderVariant", borderVariant},
        {"disabled", disabled},
        {"criticalBackground", criticalBackground},
        {"cautionBackground", cautionBackground},
        {"successBackground", successBackground},
        {"infoBackground", infoBackground},
        {"barrier", barrier},
        {"brand", brand},
        {"brandHovered", brandHovered},
        {"brandPressed", brandPressed},
        {"success", success},
        {"successHovered", successHovered},
        {"successPressed", successPressed},
        {"caution", caution},
        {"cautionHovered", cautionHovered},
        {"cautionPressed", cautionPressed},
        {"critical", critical},
        {"criticalHovered", criticalHovered},
        {"criticalPressed", criticalPressed},
        {"info", info},
        {"infoHovered", infoHovered},
        {"infoPressed", infoPressed},
        {"neutral", neutral},
        {"neutralHovered", neutralHovered},
        {"neutralPressed", neutralPressed},
        {"transparent", transparent},
    };
}

} // namespace movra
