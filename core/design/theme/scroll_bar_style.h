#pragma once

#include <QProxyStyle>

namespace movra {

// The platform style with scroll bars in the theme's colours: the handle stands at 3:1 on its
// track and on the surfaces around it in both brightnesses (the platform draws it in the button
// colour, which is the surface itself), darker under the pointer and while dragged.
class MovraScrollBarStyle : public QProxyStyle
{
    Q_OBJECT
public:
    MovraScrollBarStyle();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

// Makes the application's style draw scroll bars as above (once; later calls keep it).
void useThemedScrollBars();

} // namespace movra
