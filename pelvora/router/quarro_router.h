#pragma once

#include "pelvora/router/route_table.h"

#include "core/common/helpers/change_notifier.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace movra {

class DialogRoute;

// The application's router: its current location, the guard every navigation passes, a refresh
// that re-runs the guard (on each authentication change), and dialogs pushed as routes whose
// push completes with the dialog's result.
class QuarroRouter : public QObject
{
    Q_OBJECT

public:
    // The guard: where to go instead of `match`, or nothing to stay.
    using Guard = std::function<std::optional<QString>(const router::RouteMatch& match)>;
    // Shows a dialog route; the route's result is the push's result.
    using DialogPresenter = std::function<DialogRoute*(const router::RouteMatch& match, const QVariant& attached)>;
    // Records navigation (crash reporting's breadcrumbs).
    using Observer = std::function<void(const QString& from, const QString& to)>;

    static constexpr int kRedirectLimit = 5;

    explicit QuarroRouter(QObject* parent = nullptr);

    void setGuard(Guard guard) { m_guard = std::move(guard); }
    void setDialogPresenter(DialogPresenter presenter) { m_dialogs = std::move(presenter); }
    void setObserver(Observer observer) { m_observer = std::move(observer); }
    // Every notification of `notifier` re-runs the guard, as refresh() does.
    void setRefreshListenable(ChangeNotifier* notifier)
    {
        connect(notifier, &ChangeNotifier::changed, this, &QuarroRouter::refresh);
    }

    // Replaces the current location (after the guard).
    void go(const QString& location);
    // The same by route name; an unknown name or missing parameter leads to the error page.
    void goNamed(const QString& name, const QMap<QString, QString>& pathParameters = {},
                 const QList<QPair<QString, QString>>& query = {});
    // Re-runs the guard for the current location.
    void refresh();
    // The root element calls this for every change of the session.
    void onAuthenticationStateChange() { refresh(); }

    // Opens a dialog route by name and completes with its result when it is popped (an invalid
    // QVariant for "no result"; also when the guard turned the navigation elsewhere).
    QCoro::Task<QVariant> push(const QString& name, const QList<QPair<QString, QString>>& query = {},
                               const QVariant& attached = {});

    const QString& location() const { return m_location; }
    // Nothing while the location matches no route (the error page is shown).
    const std::optional<router::RouteMatch>& match() const { return m_match; }

signals:
    void locationChanged(const QString& location, const QString& previous);

private:
    QString m_location;
    std::optional<router::RouteMatch> m_match;
    Guard m_guard;
    DialogPresenter m_dialogs;
    Observer m_observer;
};

} // namespace movra
