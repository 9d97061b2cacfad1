/*
 * Builds a scrollable column with one alert per legal document, in the order of the list.
 * Everything is made in the constructor, and only the button callbacks, which hold their own
 * copies, are used afterwards.
 */
#include "core/components/features/tenant_settings/legal_documents_view.h"

#include "core/design/alerts/movra_alert.h"
#include "core/design/grid/grid.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace movra {

namespace {
constexpr IconGlyph kDocumentIcon = 57458;
}

LegalDocumentsView::LegalDocumentsView(const QList<LegalDocument>& documents, std::function<void(const QUrl&)> openUrl,
                                       QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Lets the column follow the width of the view instead of staying at its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* column = new QWidget(scroll);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    int index = 0;
    for (const LegalDocument& document : documents) {
        MovraAlertOptions options;
        options.title = document.title;
        options.text = document.acceptedText;
        options.iconData = kDocumentIcon;
        options.actionLabel = document.title;
        options.size = AlertSize::small;
        options.style = AlertStyle::info;
        // Without an address or an opener onPressed stays unset. The address is copied because
        // document refers into the caller's list, which may be gone when the button is pressed.
        if (document.url && openUrl) {
            const QUrl url = *document.url;
            options.onPressed = [openUrl, url] { openUrl(url); };
        }
        auto* alert = new MovraAlert(options);
        // Counts from 0 in list order: legalDocument0, then legalDocument1.
        alert->setObjectName(QStringLiteral("legalDocument%1").arg(index++));
        auto* row = new GridRow({new GridItem(12, 12, 4, alert)}, GridRow::MainAxisAlignment::start);
        layout->addWidget(row);
    }
    // Takes up the spare height, so that a few alerts stay together at the top.
    layout->addStretch(1);
    scroll->setWidget(new GridContainer(column));
}

} // namespace movra
