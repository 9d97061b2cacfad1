#pragma once

#include "core/design/dialogs/movra_message_box.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPaintEvent;
class QResizeEvent;

namespace movra {

class ChangeStreamBloc;

// What the disconnect alert shows; it rebuilds only when this changes.
struct DisconnectAlertModel
{
    bool isReconnectLimitReached = false;
    bool isReconnecting = false;
    bool isStarted = false;
    int reconnectAttempts = 0;

    bool isShown() const;
    bool operator==(const DisconnectAlertModel&) const = default;
};

// Covers the whole page with a dark layer that takes every click while the change stream has
// been reconnecting for three attempts or more, with an error message box: "Reconnecting..."
// (disabled) while attempts remain, "Connect" once the limit is reached, and "Logout".
class DisconnectAlert : public QWidget
{
    Q_OBJECT
public:
    DisconnectAlert(ChangeStreamBloc& bloc, std::function<void()> onSignOut, QWidget* parent = nullptr);

    // The message box while shown, else null.
    MovraMessageBox* messageBox() const { return m_box; }
    const DisconnectAlertModel& model() const { return m_model; }

Q_SIGNALS:
    void shownChanged(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild(const DisconnectAlertModel& model);

    QPointer<ChangeStreamBloc> m_bloc;
    std::function<void()> m_onSignOut;
    DisconnectAlertModel m_model;
    QPointer<MovraMessageBox> m_box;
};

// The layer over the routed content: the content (an empty widget when there is none) with the
// disconnect alert above it. Given the dialog host as child, the alert lies over every open
// dialog too. While the alert shows, the child is disabled as well, so that neither the mouse
// nor the keyboard reaches the page or a dialog; only the alert's own actions stay usable.
class ChangeStreamScaffold : public QWidget
{
    Q_OBJECT
public:
    ChangeStreamScaffold(ChangeStreamBloc& bloc, QWidget* child, std::function<void()> onSignOut,
                         QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    DisconnectAlert* alert() const { return m_alert; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The child may be deleted before the scaffold (the root tears its outlet down first).
    QPointer<QWidget> m_child;
    DisconnectAlert* m_alert;
};

} // namespace movra
