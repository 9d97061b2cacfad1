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
    // Where the keyboard was on this location: coming back to it (back from a customer to the
    // list) puts the keyboard on that control again, once the page has built it.
    if (!place.isEmpty() && !m_pageLocation.isEmpty()) {
        m_places.removeIf([&](const auto& entry) { return entry.first == m_pageLocation; });
        m_places.append({m_pageLocation, place});
        if (m_places.size() > kRememberedPlaces) {
            m_places.removeFirst();
        }
    }
    m_pageLocation = m_router.location();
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
    // The same control where the new page has it (a navigation entry chosen by keyboard), else
    // the control the keyboard left on this location before, else the page's first control
    // (after a back arrow), the content holding the focus while it still loads.
    QWidget* content = m_page;
    if (auto* scaffold = m_page->findChild<MovraAppScaffold*>(); scaffold && scaffold->body()) {
        content = scaffold->body();
    }
    if (QWidget* same = place.resolveExactly()) {
        same->setFocus(Qt::OtherFocusReason);
        return;
    }
    FocusPath before;
    for (qsizetype i = m_places.size() - 1; i >= 0; --i) {
        if (m_places[i].first == m_pageLocation) {
            before = m_places.takeAt(i).second;
            break;
        }
    }
    focusOnArrival(content, before.isEmpty() ? place : before);
}

} // namespace movra
