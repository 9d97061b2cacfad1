#pragma once

#include "core/design/focus/focus_path.h"
#include "pelvora/router/quarro_router.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace movra {

// Shows the router's current page: builds it anew for every new location and drops the old one
// after the current event (the old page may be the one that asked to navigate).
class RouterOutlet : public QWidget
{
    Q_OBJECT

public:
    using PageBuilder = std::function<QWidget*(const std::optional<router::RouteMatch>& match, const QString& location,
                                               QWidget* parent)>;

    RouterOutlet(QuarroRouter& router, PageBuilder builder, QWidget* parent = nullptr);
    QWidget* currentPage() const { return m_page; }
    // Builds the current page again (what it shows depends on more than the location).
    void refreshPage() { rebuild(); }

private:
    void rebuild();
    // Gives the keyboard a place on the new page when it was on the old one.
    void placeKeyboard(const FocusPath& place);

    QuarroRouter& m_router;
    PageBuilder m_builder;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_page;
    QString m_pageLocation;
    // The keyboard's last place on each location left, the latest last.
    QList<std::pair<QString, FocusPath>> m_places;
    static constexpr qsizetype kRememberedPlaces = 16;
};

} // namespace movra
