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

void ThemedContainer::paintEvent(QPaintEvent* event)
{
    if (fill_) {
        const QRgb fill = fill_(movraOf(this).color);
        if (options().color != fill) {
            auto o = options();
            o.color = fill;
            setOptions(o);
        }
    }
    MovraContainer::paintEvent(event);
}

} // namespace movra
