#include "core/design/alerts/themed_container.h"

#include "core/design/theme/toolkit_theme.h"

namespace movra {

ThemedContainer::ThemedContainer(QWidget* child, MovraContainerOptions options, Fill fill, Border border,
                                 QWidget* parent)
    : MovraContainer(child, std::move(options), parent)
    , m_fill(std::move(fill))
    , m_border(std::move(border))
{
}

std::optional<MovraContainerBorder> ThemedContainer::effectiveBorder() const
{
    return m_border ? m_border(movraOf(this).color) : MovraContainer::effectiveBorder();
}

QRgb ThemedContainer::resolvedColor() const
{
    // Read as it paints, without changing anything: a change from within the paint would ask
    // for a second frame.
    return m_fill ? m_fill(movraOf(this).color) : MovraContainer::resolvedColor();
}

} // namespace movra
