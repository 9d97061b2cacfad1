#include "pelvora/router/router_outlet.h"

#include <QVBoxLayout>

namespace movra {

RouterOutlet::RouterOutlet(QuarroRouter& router, PageBuilder builder, QWidget* parent)
    : QWidget(parent)
    , m_router(router)
    , m_builder(std::move(builder))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("routerOutlet"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    connect(&m_router, &QuarroRouter::locationChanged, this, [this] { rebuild(); });
    if (!m_router.location().isEmpty()) {
        rebuild();
    }
}

void RouterOutlet::rebuild()
{
    if (m_page) {
        m_layout->removeWidget(m_page);
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = m_builder ? m_builder(m_router.match(), m_router.location(), this) : nullptr;
    if (m_page == nullptr) {
        m_page = new QWidget(this); // nothing routed: an empty element
        m_page->setFixedSize(0, 0);
    }
    m_layout->addWidget(m_page);
    // Dialogs open over the page as layers of this outlet: a page built anew while one is open
    // goes below it instead of covering it.
    m_page->lower();
    m_page->show();
}

} // namespace movra
