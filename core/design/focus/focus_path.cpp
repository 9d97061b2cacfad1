#include "core/design/focus/focus_path.h"

#include "core/design/focus/screen_order.h"

#include <QApplication>

namespace movra {

namespace {

bool sameKind(const QWidget* widget, const QByteArray& className, const QString& objectName)
{
    return widget->metaObject()->className() == className && widget->objectName() == objectName;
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

QWidget* FocusPath::resolve() const
{
    if (isEmpty()) {
        return nullptr;
    }
    QWidget* at = m_root;
    bool whole = true;
    for (const Step& step : m_steps) {
        QList<QWidget*> candidates;
        for (QWidget* child : childrenInScreenOrder(at)) {
            if (!child->isHidden() && !child->isWindow() && sameKind(child, step.className, step.objectName)) {
                candidates.append(child);
            }
        }
        if (candidates.isEmpty()) {
            whole = false;
            break;
        }
        // A place further down than there are siblings now is the last of them.
        at = candidates.at(std::min<qsizetype>(step.ordinal, candidates.size() - 1));
    }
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

} // namespace movra
