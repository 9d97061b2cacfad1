#pragma once

// Geometry checks for widget tests: whether a widget is shown whole, not cut by its own size or
// by an ancestor's edge.

#include <QString>
#include <QWidget>

namespace movra::testing {

// Empty when `widget` is as tall as its content needs at its width and every ancestor up to
// `top` holds it whole; otherwise what cuts it, for the failure message.
inline QString cutOf(const QWidget* widget, const QWidget* top)
{
    const auto describe = [](const QWidget* w) {
        return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
    };
    if (widget->hasHeightForWidth() && widget->height() < widget->heightForWidth(widget->width())) {
        return QStringLiteral("%1 is %2 px tall, its content needs %3 at %4 px wide")
            .arg(describe(widget))
            .arg(widget->height())
            .arg(widget->heightForWidth(widget->width()))
            .arg(widget->width());
    }
    QRect rect = widget->rect();
    for (const QWidget* w = widget; w && w != top; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent) {
            break;
        }
        rect.translate(w->pos());
        if (!parent->rect().contains(rect)) {
            return QStringLiteral("%1 at (%2,%3 %4x%5) is cut by %6 (%7x%8)")
                .arg(describe(widget))
                .arg(rect.x())
                .arg(rect.y())
                .arg(rect.width())
                .arg(rect.height())
                .arg(describe(parent))
                .arg(parent->width())
                .arg(parent->height());
        }
    }
    return {};
}

} // namespace movra::testing
