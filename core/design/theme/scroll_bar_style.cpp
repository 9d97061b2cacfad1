/*
 * Draws scroll bars in the theme's surface and outline colours and leaves other complex controls
 * to the base style. The installer puts this style on the application once; the colours are looked
 * up for the widget at each paint, so a theme change needs no new style.
 */
#include "core/design/theme/scroll_bar_style.h"

#include "core/design/theme/toolkit_theme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

namespace movra {

MovraScrollBarStyle::MovraScrollBarStyle() = default;

void MovraScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                             QPainter* painter, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr || widget == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const MovraColor& c = movraOf(widget).color;
    // The track in the surface colour, the handle in the control outline's.
    painter->save();
    painter->fillRect(bar->rect, QColor::fromRgba(c.surface));
    // The base style gets a copy without slider, groove and page areas, as it would otherwise
    // paint its own over the track.
    QStyleOptionSlider rest(*bar);
    rest.subControls &= ~(SC_ScrollBarSlider | SC_ScrollBarGroove | SC_ScrollBarAddPage | SC_ScrollBarSubPage);
    if (rest.subControls != SC_None) {
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
    }
    const QRect slider = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    // Equal minimum and maximum leave nothing to scroll, so no handle is drawn.
    if ((bar->subControls & SC_ScrollBarSlider) && slider.isValid() && bar->minimum != bar->maximum) {
        const bool active = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_MouseOver);
        const bool pressed = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_Sunken);
        const QRgb handle = pressed || active
                                ? distinctFrom(controlOutline(c), c.textPrimary, {c.surface, c.background}, 4.5)
                                : controlOutline(c);
        const QRectF r = QRectF(slider).adjusted(2, 2, -2, -2);
        // Half the shorter side rounds the ends fully: a slider 12 wide is inset to 8 and gets
        // radius 4.
        const double radius = std::min(r.width(), r.height()) / 2.0;
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgba(handle));
        painter->drawRoundedRect(r, radius, radius);
    }
    painter->restore();
}

// setApplicationTheme calls this at each theme change, hence the early return once the style is in
// place.
void useThemedScrollBars()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr ||
        qobject_cast<MovraScrollBarStyle*>(QApplication::style()) != nullptr) {
        return;
    }
    // The application takes ownership of the style.
    QApplication::setStyle(new MovraScrollBarStyle);
}

} // namespace movra
