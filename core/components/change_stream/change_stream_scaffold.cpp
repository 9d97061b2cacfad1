/*
 * Lays a dark alert over a page while the change stream struggles to reconnect. The bloc's state
 * is reduced to a small model, and a change of that model rebuilds the alert's message box. The
 * alert signals only when it turns from hidden to shown or back, and the scaffold then disables or
 * enables the child. In the other direction, the box's buttons add a reconnect event to the bloc
 * or call the sign-out callback.
 */
#include "core/components/change_stream/change_stream_scaffold.h"

#include "core/bloc/state_binding.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/design/dialogs/movra_message_box.h"
#include "kivo_localization/l10n.h"

#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QVBoxLayout>

namespace movra {

namespace {

// The values are positional and must keep the order of the struct's fields: swapped bools would
// still compile.
DisconnectAlertModel modelOf(const ChangeStreamState& state)
{
    return DisconnectAlertModel{state.isReconnectLimitReached(), state.isReconnecting, state.isStarted,
                                state.reconnectAttempts};
}

} // namespace

// The same condition as `ChangeStreamState::showsDisconnectAlert`, so the two must change
// together. With a threshold of 3, attempts 1 and 2 stay unnoticed and attempt 3 brings the alert.
bool DisconnectAlertModel::isShown() const
{
    return isStarted && isReconnecting && reconnectAttempts >= ChangeStreamState::kAlertFromAttempt;
}

DisconnectAlert::DisconnectAlert(ChangeStreamBloc& bloc, std::function<void()> onSignOut, QWidget* parent)
    : QWidget(parent)
    , m_bloc(&bloc)
    , m_onSignOut(std::move(onSignOut))
{
    setObjectName(QStringLiteral("disconnect-alert"));
    // The layer keeps clicks and wheel events from the page below.
    setAttribute(Qt::WA_NoMousePropagation);
    // Without a background of its own the widget lets the page show through the translucent fill
    // of `paintEvent`.
    setAttribute(Qt::WA_NoSystemBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    hide();
    // Bound last: `rebuild` needs the layout, and a `hide()` after it could undo what it has
    // shown.
    selectFrom(bloc, this, modelOf, [this](const DisconnectAlertModel& model) { rebuild(model); });
}

void DisconnectAlert::rebuild(const DisconnectAlertModel& model)
{
    // Read before the model is replaced: a step from attempt 3 to 4 rebuilds the box but must not
    // signal again.
    const bool wasShown = m_model.isShown();
    m_model = model;
    if (m_box) {
        m_box->hide();
        // Deferred, so that the old box outlives a click of its own that may have led here. The
        // pointer is cleared by hand because a `QPointer` stays set until the deletion happens.
        m_box->deleteLater();
        m_box = nullptr;
    }
    if (!model.isShown()) {
        hide();
        if (wasShown) {
            Q_EMIT shownChanged(false);
        }
        return;
    }
    const L10nInternal& texts = L10n::current();
    // Stays empty while attempts remain; only the reached limit gives the first button something
    // to do.
    ActionCallback first;
    QString firstLabel = texts.disconnect_alert_is_reconnecting_button_label();
    if (model.isReconnectLimitReached) {
        firstLabel = texts.tavrin_box_dialog_configuration_footer();
        // The action holds its own guarded pointer and does nothing once the bloc is gone.
        const QPointer<ChangeStreamBloc> bloc = m_bloc;
        first = [bloc] {
            if (bloc) {
                bloc->add(ChangeStreamReconnect{});
            }
        };
    }
    // Copied into the action, which therefore does not need this widget to outlive the sign-out.
    const auto signOut = m_onSignOut;
    m_box = new MovraMessageBox(texts.disconnect_alert_title(), texts.disconnect_alert_text(), MessageBoxStyle::error,
                                MovraBottomButtonBarAction(firstLabel, first),
                                MovraBottomButtonBarAction(texts.settings_page_logout(),
                                                           [signOut] {
                                                               if (signOut) {
                                                                   signOut();
                                                               }
                                                           }),
                                std::nullopt, this);
    m_box->setObjectName(QStringLiteral("disconnect-alert-box"));
    layout()->addWidget(m_box);
    // Shown now, not on the next turn of the event loop: the alert may already be visible.
    m_box->show();
    show();
    raise();
    // The keyboard goes to the alert's actions: whatever had the focus below is out of reach.
    QWidget* focus = QApplication::focusWidget();
    // Focus already inside the alert stays put. Otherwise the first enabled widget reachable by
    // Tab takes it, so a disabled button is passed over. `isVisibleTo` also holds while the window
    // itself is not yet shown.
    if (focus == nullptr || !isAncestorOf(focus)) {
        for (QWidget* candidate : m_box->findChildren<QWidget*>()) {
            if ((candidate->focusPolicy() & Qt::TabFocus) && candidate->isEnabled() && candidate->isVisibleTo(this)) {
                candidate->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    // Comes after the focus has moved, because the scaffold answers by disabling the child, which
    // could otherwise still hold the focus.
    if (!wasShown) {
        Q_EMIT shownChanged(true);
    }
}

void DisconnectAlert::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Black at 54 percent: 255 * 0.54 is 137.7, rounded to an alpha of 138.
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(255 * 0.54)));
}

ChangeStreamScaffold::ChangeStreamScaffold(ChangeStreamBloc& bloc, QWidget* child, std::function<void()> onSignOut,
                                           QWidget* parent)
    : QWidget(parent)
    , m_child(child ? child : new QWidget())
    , m_alert(nullptr)
{
    setObjectName(QStringLiteral("change-stream-scaffold"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the child a child widget of the scaffold, which then owns it.
    layout->addWidget(m_child);
    // Outside the layout: the alert, made later, lies above the page and always covers all of it.
    m_alert = new DisconnectAlert(bloc, std::move(onSignOut), this);
    m_alert->setGeometry(rect());
    // The alert was built before its signal is connected below, so its first state has to be
    // applied by hand.
    m_alert->setVisible(m_alert->model().isShown());
    m_child->setEnabled(!m_alert->model().isShown());
    connect(m_alert, &DisconnectAlert::shownChanged, this, [this](bool shown) {
        if (m_child) {
            m_child->setEnabled(!shown);
        }
        if (shown) {
            m_alert->setGeometry(rect());
            m_alert->raise();
        }
    });
}

void ChangeStreamScaffold::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout sizes the alert, so it has to follow each resize here.
    m_alert->setGeometry(rect());
}

} // namespace movra
