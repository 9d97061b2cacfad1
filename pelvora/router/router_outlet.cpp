#include "pelvora/router/router_outlet.h"

#include "core/design/focus/focus_path.h"
#include "core/design/focus/screen_order.h"
#include "core/design/scaffold/movra_app_scaffold.h"

#include <QApplication>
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
    // The keyboard's place on the page that goes: the page built next gets the focus, or the
    // keyboard would be left on nothing (or on whatever follows the page in the window).
    QWidget* focus = QApplication::focusWidget();
    const FocusPath place = m_page && m_page->isAncestorOf(focus) ? FocusPath::of(focus, this) : FocusPath();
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
    if (!place.isEmpty()) {
        placeKeyboard(place);
    }
}

void RouterOutlet::placeKeyboard(const FocusPath& place)
{
    // The same control where the new page has it (a navigation entry chosen by keyboard).
    if (QWidget* same = place.resolveExactly()) {
        same->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Else the page's content: its first control (after a back arrow), or the content itself while it still loads,
    // from where Tab goes on into it.
    QWidget* content = m_page;
    if (auto* scaffold = m_page->findChild<MovraAppScaffold*>(); scaffold && scaffold->body()) {
        content = scaffold->body();
    }
    if (QWidget* first = firstStopOnArrival(content)) {
        first->setFocus(Qt::OtherFocusReason);
        return;
    }
    content->setFocus(Qt::OtherFocusReason);
}

} // namespace movra
