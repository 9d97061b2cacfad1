#include "core/design/focus/focus_path.h"

#include "core/design/focus/screen_order.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>
#include <QPointer>

namespace movra {

namespace {

bool sameKind(const QWidget* widget, const QByteArray& className, const QString& objectName)
{
    return widget->metaObject()->className() == className && widget->objectName() == objectName;
}

const char* const kFocusKey = "movraFocusKey";

QString keyOf(const QWidget* widget)
{
    return widget->property(kFocusKey).toString();
}

// Whether `widget` or a widget inside it shows what `key` names.
bool holdsKey(const QWidget* widget, const QString& key)
{
    if (keyOf(widget) == key) {
        return true;
    }
    const QList<QWidget*> inner = widget->findChildren<QWidget*>();
    return std::any_of(inner.cbegin(), inner.cend(), [&](const QWidget* w) { return keyOf(w) == key; });
}

bool canTakeFocus(const QWidget* widget)
{
    return widget->focusPolicy() != Qt::NoFocus && widget->isEnabled() && widget->isVisible();
}

} // namespace

FocusPath FocusPath::of(QWidget* widget, QWidget* root)
{
    FocusPath path;
    if (widget == nullptr || root == nullptr || !root->isAncestorOf(widget)) {
        return path;
    }
    path.m_root = root;
    for (QWidget* w = widget; w != root; w = w->parentWidget()) {
        Step step;
        step.className = w->metaObject()->className();
        step.objectName = w->objectName();
        step.key = keyOf(w);
        for (QWidget* sibling : childrenInScreenOrder(w->parentWidget())) {
            if (sibling == w) {
                break;
            }
            if (!sibling->isHidden() && sameKind(sibling, step.className, step.objectName)) {
                ++step.ordinal;
            }
        }
        path.m_steps.prepend(step);
    }
    return path;
}

FocusPath FocusPath::ofFocus(QWidget* root)
{
    return of(QApplication::focusWidget(), root);
}

QWidget* FocusPath::resolveExactly() const
{
    QWidget* found = resolve();
    return found != nullptr && isSamePlace(found) ? found : nullptr;
}

bool FocusPath::isSamePlace(QWidget* widget) const
{
    const FocusPath other = FocusPath::of(widget, m_root);
    if (other.m_steps.size() != m_steps.size()) {
        return false;
    }
    for (qsizetype i = 0; i < m_steps.size(); ++i) {
        if (other.m_steps[i].className != m_steps[i].className ||
            other.m_steps[i].objectName != m_steps[i].objectName) {
            return false;
        }
    }
    return true;
}

QWidget* FocusPath::walkDown(bool* whole) const
{
    QWidget* at = m_root;
    *whole = true;
    // The deepest step that names what it shows: the steps above it follow that, not the count.
    QString key;
    qsizetype keyed = -1;
    for (qsizetype i = 0; i < m_steps.size(); ++i) {
        if (!m_steps[i].key.isEmpty()) {
            key = m_steps[i].key;
            keyed = i;
        }
    }
    for (qsizetype i = 0; i < m_steps.size(); ++i) {
        const Step& step = m_steps[i];
        QList<QWidget*> candidates;
        for (QWidget* child : childrenInScreenOrder(at)) {
            if (!child->isHidden() && !child->isWindow() && sameKind(child, step.className, step.objectName)) {
                candidates.append(child);
            }
        }
        if (candidates.isEmpty()) {
            *whole = false;
            break;
        }
        QWidget* showing = nullptr;
        if (i <= keyed) {
            for (QWidget* candidate : std::as_const(candidates)) {
                if (i == keyed ? keyOf(candidate) == key : holdsKey(candidate, key)) {
                    showing = candidate;
                    break;
                }
            }
        }
        // A place further down than there are siblings now is the last of them.
        at = showing != nullptr ? showing : candidates.at(std::min<qsizetype>(step.ordinal, candidates.size() - 1));
    }
    return at;
}

QWidget* FocusPath::resolve() const
{
    if (isEmpty()) {
        return nullptr;
    }
    bool whole = true;
    QWidget* at = walkDown(&whole);
    if (at == m_root) {
        return nullptr;
    }
    if (whole && canTakeFocus(at)) {
        return at;
    }
    for (QWidget* stop : tabStopsInScreenOrder(at)) {
        if (stop->isVisible()) {
            return stop;
        }
    }
    return nullptr;
}

QWidget* FocusPath::nearestContainer() const
{
    if (isEmpty()) {
        return nullptr;
    }
    bool whole = true;
    QWidget* at = walkDown(&whole);
    // The place itself, when whole, is no container of it.
    if (whole && at != m_root) {
        at = at->parentWidget();
    }
    while (at != nullptr && at != m_root && !at->isVisible()) {
        at = at->parentWidget();
    }
    return at != nullptr ? at : m_root.data();
}

bool FocusPath::isAt(const QWidget* widget) const
{
    return widget != nullptr && !isEmpty() && resolveExactly() == widget;
}

bool FocusPath::restore(Qt::FocusReason reason) const
{
    QWidget* target = resolve();
    if (target == nullptr || !canTakeFocus(target)) {
        return false;
    }
    target->setFocus(reason);
    return true;
}

KeepFocusAcrossRebuild::KeepFocusAcrossRebuild(QWidget* root)
    : m_path(FocusPath::ofFocus(root))
    , m_focused(QApplication::focusWidget())
{
}

KeepFocusAcrossRebuild::~KeepFocusAcrossRebuild()
{
    if (m_path.isEmpty()) {
        return;
    }
    QWidget* now = QApplication::focusWidget();
    // Still on the widget it was on (the rebuild kept it): nothing to do.
    if (m_focused && now == m_focused && m_focused->isVisible()) {
        return;
    }
    m_path.restore();
}

void setFocusKey(QWidget* widget, const QString& key)
{
    widget->setProperty(kFocusKey, key);
}

namespace {

// The one keyboard placement under way (see focusOnArrival).
class ArrivalFocus final : public QObject
{
public:
    ArrivalFocus(QWidget* part, FocusPath place)
        : QObject(part != nullptr ? static_cast<QObject*>(part) : qApp)
        , m_part(part)
        , m_place(std::move(place))
        , m_window(part != nullptr ? part->window() : (m_place.root() ? m_place.root()->window() : nullptr))
    {
        current() = this;
        qApp->installEventFilter(this);
        m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                               [this](QWidget* old, QWidget* now) { onFocusChanged(old, now); });
        arrive();
    }

    ~ArrivalFocus() override
    {
        if (current() == this) {
            current() = nullptr;
        }
    }

    // Ends the placement: it does nothing more and goes after the current event.
    void retire()
    {
        if (m_done) {
            return;
        }
        m_done = true;
        qApp->removeEventFilter(this);
        disconnect(m_focusWatch);
        deleteLater();
    }

    static QPointer<ArrivalFocus>& current()
    {
        static QPointer<ArrivalFocus> instance;
        return instance;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The user acts (a click on a control that takes no focus, a key): the keyboard is theirs
        // now, and a control that comes on screen later must not pull it away.
        if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) && !m_done &&
            watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == m_window) {
            retire();
            return false;
        }
        // Something came on screen (or can be used now): the place may be there.
        if ((event->type() == QEvent::Show || event->type() == QEvent::EnabledChange) && !m_pending && !m_done &&
            watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == m_window) {
            m_pending = true;
            QMetaObject::invokeMethod(
                this, [this] { arrive(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void onFocusChanged(QWidget* old, QWidget* now)
    {
        if (m_done || m_placing || m_lost || (now != nullptr && now == m_placedRaw)) {
            return;
        }
        // The control the keyboard was on went (hidden or deleted by a rebuild): its successor
        // takes the focus, not whatever Qt chose meanwhile.
        if (old != nullptr && old == m_placedRaw && (!m_placed || !m_placed->isVisible())) {
            m_lost = true;
            QMetaObject::invokeMethod(
                this, [this] { arrive(); }, Qt::QueuedConnection);
            return;
        }
        retire(); // the user (or a dialog over the page) moved the keyboard elsewhere
    }

    void focusOn(QWidget* target)
    {
        m_placedRaw = target;
        m_placed = target;
        if (target->window()->focusWidget() != target || QApplication::focusWidget() != target) {
            m_placing = true;
            target->setFocus(Qt::OtherFocusReason);
            m_placing = false;
        }
        // A stop may hand the focus on as it gets it (a list to its row): that is the place now.
        if (QWidget* focused = target->window()->focusWidget(); focused != nullptr && focused != target) {
            m_placedRaw = focused;
            m_placed = focused;
        }
    }

    void arrive()
    {
        m_pending = false;
        if (m_done) {
            return;
        }
        if (m_window == nullptr) {
            retire();
            return;
        }
        QWidget* focus = m_window->focusWidget();
        if (!m_lost && m_placedRaw != nullptr && focus != m_placedRaw) {
            retire();
            return;
        }
        m_lost = false;
        const bool onPlaced = m_placed != nullptr && focus == m_placed && m_placed->isVisible();
        if (onPlaced && m_onPlace) {
            return; // on the place already: a new widget of its kind elsewhere does not pull it away
        }
        if (QWidget* exact = m_place.resolveExactly();
            exact != nullptr && exact->focusPolicy() != Qt::NoFocus && exact->isEnabled()) {
            focusOn(exact);
            m_onPlace = true;
            return;
        }
        m_onPlace = false;
        if (onPlaced && m_placed != m_holder) {
            return; // on the part's first stop, waiting for the place
        }
        // Without a part, the nearest container of the place still there stands for it (never
        // the whole window, whose first control would be a navigation entry far away).
        QWidget* within = m_part ? m_part.data() : m_place.nearestContainer();
        QWidget* first = within != nullptr && within != m_place.root() ? firstStopOnArrival(within) : nullptr;
        if (first != nullptr && isBackControl(first)) {
            first = nullptr; // the page's own controls are still to come
        }
        if (first != nullptr) {
            focusOn(first);
            return;
        }
        QWidget* holder = m_part ? m_part.data() : m_place.nearestContainer();
        m_holder = holder;
        if (holder != nullptr && !onPlaced) {
            focusOn(holder);
        }
    }

    QPointer<QWidget> m_part;
    FocusPath m_place;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_placed;
    const QWidget* m_placedRaw = nullptr; // compared only: the widget may be gone
    QPointer<QWidget> m_holder;
    bool m_pending = false;
    bool m_placing = false;
    bool m_lost = false;
    bool m_onPlace = false;
    bool m_done = false;
    QMetaObject::Connection m_focusWatch;
};

} // namespace

namespace {

class FocusKeeper final : public QObject
{
public:
    explicit FocusKeeper(QWidget* root) : QObject(root), m_root(root)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now != nullptr) {
                // Noted once the current events are done: the focus moves also while widgets are
                // being destroyed, when the tree is no place to walk.
                m_focused = now;
                if (!m_notePending) {
                    m_notePending = true;
                    QMetaObject::invokeMethod(
                        this, [this] { note(); }, Qt::QueuedConnection);
                }
                return;
            }
            // Nothing has the focus while the window is still the active one: the control was
            // deleted. Once the current events are done (the part's successor may be built by
            // then), its place gets the focus.
            if (!m_last.isEmpty() && m_root && QApplication::activeWindow() == m_root->window()) {
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (QApplication::focusWidget() == nullptr && m_root &&
                            QApplication::activeWindow() == m_root->window()) {
                            focusOnArrival(nullptr, m_last);
                        }
                    },
                    Qt::QueuedConnection);
            }
        });
    }

private:
    void note()
    {
        m_notePending = false;
        QWidget* now = QApplication::focusWidget();
        if (m_root && now != nullptr && now == m_focused && (now == m_root || m_root->isAncestorOf(now))) {
            m_last = FocusPath::of(now, m_root);
        }
    }

    QPointer<QWidget> m_root;
    QPointer<QWidget> m_focused;
    FocusPath m_last;
    bool m_notePending = false;
};

} // namespace

void keepFocusInPlace(QWidget* root)
{
    new FocusKeeper(root);
}

void focusOnArrival(QWidget* part, const FocusPath& place)
{
    if (ArrivalFocus* earlier = ArrivalFocus::current()) {
        earlier->retire();
    }
    if (part == nullptr && place.isEmpty()) {
        return;
    }
    new ArrivalFocus(part, place);
}

} // namespace movra
