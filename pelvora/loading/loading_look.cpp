/*
 * Builds the loading page's picture: the logo and the progress bar sit in one column, centred
 * between two equal stretches, and the branded background wraps them. The caller gets the
 * background to place and the bar to update.
 */
#include "pelvora/loading/loading_look.h"

#include "core/design/brand/brand_assets.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/sidebar/movra_sidebar.h"
#include "core/design/theme/toolkit_theme.h"

#include <QVBoxLayout>
#include <QWidget>

namespace movra {

LoadingLook buildLoadingLook(QWidget* page, int loadedSteps, int lastStep)
{
    setThemeBrightnessOverride(page, Brightness::dark);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addStretch(1);
    // The logo's edition and brightness are read from the page.
    column->addWidget(new LoginLogo(page, 265), 0, Qt::AlignHCenter);
    column->addSpacing(48);
    auto* progress = new MovraLoadingIndicator(loadedSteps, lastStep, content);
    progress->setObjectName(QStringLiteral("loadingProgress"));
    progress->setMaximumWidth(265);
    progress->setMinimumWidth(265);
    column->addWidget(progress, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The background has no parent yet, so the caller must add it to a layout to give it an owner.
    return LoadingLook{new MovraBackground(content), progress};
}

} // namespace movra
