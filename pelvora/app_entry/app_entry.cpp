// The application's entry point: the host calls it once with the widget to fill.
#include "host/app_abi/app_host.h"
#include "host/app_abi/movra_app_abi.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

extern "C" MOVRA_APP_EXPORT int movra_app_main(const MovraAppHost* host)
{
    if (!movra::AppHost::IsCompatible(host)) {
        return MOVRA_APP_ERROR;
    }
    auto* slot = static_cast<QWidget*>(host->view_slot);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* placeholder = new QLabel(QStringLiteral("Movra Quarro"), slot);
    placeholder->setObjectName(QStringLiteral("movraPlaceholderView"));
    placeholder->setAlignment(Qt::AlignCenter);
    layout->addWidget(placeholder);
    return MOVRA_APP_OK;
}
