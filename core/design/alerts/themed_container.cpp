#include "core/design/alerts/themed_container.h"

#include "core/design/theme/toolkit_theme.h"

namespace movra {

ThemedContainer::ThemedContainer(QWidget* child, MovraContainerOptions options, Fill fill, Border border,
                                 QWidget* parent)
    : MovraContainer(child, std::move(options), parent), fill_(std::move(fill)), border_(std::move(border))
{
}

std::optional<MovraContainerBorder> ThemedContainer::effectiveBorder() const
{
    return border_ ? border_(movraOf(this).color) : MovraContainer::effectiveBorder();
}

QRgb ThemedContainer::resolvedColor() const
{
    // Read as it paints, without changing anything: a change from within the paint would ask
    // for a second frame.
    return fill_ ? fill_(movraOf(this).color) : MovraContainer::resolvedColor();
}

} // namespace movra
