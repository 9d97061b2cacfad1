#pragma once

#include <QVBoxLayout>
#include <QWidget>

namespace movra {

// A vertical layout on `widget` without margins, its children `spacing` apart: for hosts that
// only stack what they hold and leave the spacing to it.
inline QVBoxLayout* bareColumn(QWidget* widget, int spacing = 0)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace movra
