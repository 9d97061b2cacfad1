/*
 * Moves the application between locations and opens dialogs over them. A navigation is matched
 * against the route table, redirected by the guard as often as the limit allows, then stored,
 * reported to the observer and signalled. A pushed dialog passes the same guard but leaves the
 * stored location alone. Guard, presenter and observer may each be unset; without a presenter
 * push() opens nothing.
 */
#include "pelvora/router/quarro_router.h"

#include "core/common/logging/log.h"
#include "core/design/dialogs/dialog_navigator.h"

namespace movra {

QuarroRouter::QuarroRouter(QObject* parent) : QObject(parent) {}

void QuarroRouter::go(const QString& location)
{
    QString next = location;
    std::optional<router::RouteMatch> match;
    bool settled = false;
    // The guard runs at most six times (steps 0 to 5). A location without a route, or one naming a
    // dialog, settles at once with no match, since dialogs open through push().
    for (int step = 0; step <= kRedirectLimit && !settled; ++step) {
        match = router::matchLocation(next);
        if (!match || match->route->kind == router::RouteKind::dialog) {
            match.reset();
            settled = true;
            break;
        }
        const std::optional<QString> redirected = m_guard ? m_guard(*match) : std::nullopt;
        if (!redirected || router::sameLocation(*redirected, next)) {
            settled = true;
            break;
        }
        next = *redirected;
    }
    if (!settled) {
        logWarning(QStringLiteral("Too many redirects from ") + location, QStringLiteral("QuarroRouter"));
        match.reset();
    }
    // Only a matched location is skipped when unchanged; an unmatched one is stored and signalled
    // again.
    if (match && m_match && next == m_location) {
        return;
    }
    const QString previous = m_location;
    m_location = next;
    m_match = match;
    if (m_observer) {
        m_observer(previous, next);
    }
    emit locationChanged(next, previous);
}

void QuarroRouter::goNamed(const QString& name, const QMap<QString, QString>& pathParameters,
                           const QList<QPair<QString, QString>>& query)
{
    // No route's first segment starts with "!", so this location matches nothing and match()
    // becomes empty.
    go(router::locationOf(name, pathParameters, query).value_or(QStringLiteral("/!") + name));
}

void QuarroRouter::refresh()
{
    go(m_location.isEmpty() ? router::kInitialLocation : m_location);
}

QCoro::Task<QVariant> QuarroRouter::push(const QString& name, const QList<QPair<QString, QString>>& query,
                                         const QVariant& attached)
{
    const std::optional<QString> location = router::locationOf(name, {}, query);
    const std::optional<router::RouteMatch> match = location ? router::matchLocation(*location) : std::nullopt;
    if (!match || match->route->kind != router::RouteKind::dialog || !m_dialogs) {
        logWarning(QStringLiteral("No dialog route named ") + name, QStringLiteral("QuarroRouter"));
        co_return QVariant();
    }
    if (m_guard) {
        if (const auto redirected = m_guard(*match); redirected && !router::sameLocation(*redirected, *location)) {
            go(*redirected);
            co_return QVariant();
        }
    }
    QPointer<DialogRoute> route = m_dialogs(*match, attached);
    if (!route) {
        co_return QVariant();
    }
    // The dialog's location is reported but not stored, so a later refresh() puts the page below
    // to the guard and not the dialog.
    if (m_observer) {
        m_observer(m_location, *location);
    }
    co_return co_await route->result();
}

} // namespace movra
