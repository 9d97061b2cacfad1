#pragma once

#include "core/design/icons/icon_font.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace movra {

// The round badges the dialogs and sidebars need (step numbers, item counts, a dialog's
// icon): a circle in a style colour with a short text or a glyph, in white (or in the
// secondary text colour on the pale tertiary fill).
class CircleBadge : public QWidget
{
    Q_OBJECT
public:
    enum class Style { standard, primary, success, tertiary };
    enum class Size { large, medium, small }; // 64, 32, 24

    static CircleBadge* text(const QString& text, Style style, Size size, QWidget* parent = nullptr);
    static CircleBadge* icon(IconGlyph glyph, Style style, Size size, QWidget* parent = nullptr);

    Style style() const { return style_; }
    void setStyle(Style style);
    QString text() const { return text_; }
    static int diameter(Size size);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CircleBadge(Style style, Size size, QWidget* parent);

    Style style_;
    Size size_;
    QString text_;
    std::optional<IconGlyph> glyph_;
};

} // namespace movra
