#pragma once

#include "core/design/theme/movra_theme_data.h"

#include <QRgb>
#include <QString>

#include <optional>

namespace movra {

enum class TextLevel {
    labelMedium,
    labelLarge,
    bodySmall,
    bodyMedium,
    bodyLarge,
    hyperlink,
    headlineSmall,
    headlineMedium,
    headlineLarge,
    custom
};

enum class TextColor { primary, secondary, selectionOff, placeholder, white, error, custom };

// The style of one of the nine fixed levels; `custom` has none and throws std::invalid_argument.
const TextStyle& typographyStyle(const MovraTypography& typography, TextLevel level);

// The colour of a text: the custom colour for `custom` when one is set, else the role of the
// text colour; no text colour (or `custom` without a colour) is `textPrimary`.
QRgb movraTextColor(std::optional<TextColor> textColor, std::optional<QRgb> customColor, const MovraColor& colors);

struct MovraTextOptions
{
    std::optional<QRgb> customTextColor;
    std::optional<int> maxLines;
    bool softWrap = true;
    Qt::Alignment textAlign = Qt::AlignLeft;
    std::optional<TextColor> textColor;

    MovraTextOptions& withCustomColor(QRgb v)
    {
        customTextColor = v;
        return *this;
    }
    MovraTextOptions& withMaxLines(int v)
    {
        maxLines = v;
        return *this;
    }
    MovraTextOptions& withSoftWrap(bool v)
    {
        softWrap = v;
        return *this;
    }
    MovraTextOptions& withAlign(Qt::Alignment v)
    {
        textAlign = v;
        return *this;
    }
    MovraTextOptions& withColor(TextColor v)
    {
        textColor = v;
        return *this;
    }
};

// Everything that decides how a text looks and wraps. The element is a thin view over it.
struct MovraTextDef
{
    QString text;
    TextLevel level = TextLevel::bodyLarge;
    std::optional<int> maxLines;
    bool softWrap = true;
    std::optional<TextColor> textColor;
    std::optional<QRgb> customTextColor;
    Qt::Alignment textAlign = Qt::AlignLeft;
    std::optional<TextStyle> style; // only for `custom`

    using Options = MovraTextOptions;

    // The general form; a custom colour makes the text colour `custom`.
    static MovraTextDef make(const QString& text, TextLevel level, const Options& options = {});
    static MovraTextDef bodySmall(const QString& text, const Options& options = {});
    static MovraTextDef bodyMedium(const QString& text, const Options& options = {});
    static MovraTextDef bodyLarge(const QString& text, const Options& options = {});
    static MovraTextDef headlineSmall(const QString& text, const Options& options = {});
    static MovraTextDef headlineMedium(const QString& text, const Options& options = {});
    static MovraTextDef headlineLarge(const QString& text, const Options& options = {});
    // A caller-given style, used unchanged (neither text colour nor custom colour apply).
    static MovraTextDef forTextStyle(const QString& text, const TextStyle& style, const Options& options = {});
    // Throws std::invalid_argument("Use MovraText.forTextStyle for custom text styles") for `custom`.
    static MovraTextDef dynamic(const QString& text, std::optional<TextColor> textColor, TextLevel level);

    // The resolved colour and the style with that colour applied (for `custom` the given style
    // unchanged; a `custom` text definition without a style throws std::logic_error).
    QRgb color(const MovraColor& colors) const;
    TextStyle coloredStyle(const MovraThemeData& theme) const;

    bool operator==(const MovraTextDef&) const = default;
};

} // namespace movra
