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

// The layer over every page: the page (an empty widget when there is none) with the
// disconnect alert above it. While the alert shows, the page is disabled as well, so that
// neither the mouse nor the keyboard reaches it.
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
    QWidget* m_child;
    DisconnectAlert* m_alert;
};

} // namespace movra
