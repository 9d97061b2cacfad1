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
    path.root_ = root;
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
        path.steps_.prepend(step);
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
    const FocusPath other = FocusPath::of(widget, root_);
    if (other.steps_.size() != steps_.size()) {
        return false;
    }
    for (qsizetype i = 0; i < steps_.size(); ++i) {
        if (other.steps_[i].className != steps_[i].className || other.steps_[i].objectName != steps_[i].objectName) {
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
    QWidget* at = root_;
    bool whole = true;
    for (const Step& step : steps_) {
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
    if (at == root_) {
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
    : path_(FocusPath::ofFocus(root))
    , focused_(QApplication::focusWidget())
{
}

KeepFocusAcrossRebuild::~KeepFocusAcrossRebuild()
{
    if (path_.isEmpty()) {
        return;
    }
    QWidget* now = QApplication::focusWidget();
    // Still on the widget it was on (the rebuild kept it): nothing to do.
    if (focused_ && now == focused_ && focused_->isVisible()) {
        return;
    }
    path_.restore();
}

} // namespace movra
