/*
 * Swaps the single widget shown in a view's layout; callers retire the old one before showing the
 * next, because showContent overwrites `current` without removing what it pointed to.
 */
#include "core/components/forms/section/replaced_content.h"

#include "core/design/progress/movra_progress_indicator.h"
#include "kivo_localization/l10n.h"

#include <QLayout>

namespace movra {

void retireContent(QWidget* view, QWidget*& current)
{
    if (current) {
        current->hide();
        view->layout()->removeWidget(current);
        current->deleteLater();
        // Cleared at once, since the widget itself is deleted later.
        current = nullptr;
    }
}

void showContent(QWidget* view, QWidget*& current, QWidget* next)
{
    current = next;
    view->layout()->addWidget(current);
    current->show();
}

QWidget* loadingContent(QWidget* view, const QString& objectName)
{
    auto* overlay = new MovraProgressIndicatorOverlay(L10n::current().common_loading_label(), view);
    overlay->setObjectName(objectName);
    return overlay;
}

} // namespace movra
