#pragma once

#include "core/design/surfaces/movra_surfaces.h"

#include <functional>
#include <optional>

namespace movra {

// A container whose fill and border are colour roles of the theme of its context, read when
// it paints (so it follows a theme or brightness change and the theme of the parent it is
// placed under later).
class ThemedContainer : public MovraContainer
{
    Q_OBJECT
public:
    using Fill = std::function<QRgb(const MovraColor&)>;
    using Border = std::function<std::optional<MovraContainerBorder>(const MovraColor&)>;

    ThemedContainer(QWidget* child, MovraContainerOptions options, Fill fill, Border border = {},
                    QWidget* parent = nullptr);

    QRgb resolvedColor() const override;
    std::optional<MovraContainerBorder> effectiveBorder() const override;

private:
    Fill m_fill;
    Border m_border;
};

} // namespace movra
