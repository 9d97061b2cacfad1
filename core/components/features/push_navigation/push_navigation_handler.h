#pragma once

#include "core/components/features/push_navigation/push_notification_cubit.h"
#include "core/components/routes/route_arguments.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace movra {

class AuthenticationCubit;

// Goes to a named route with its path parameters (the application's router).
using PushNavigate = std::function<void(const QString& routeName, const QMap<QString, QString>& pathParameters)>;

// Turns every new notification state into navigation: a notification naming a medical case
// opens that case's details page, once. Ends with `context`.
void followPushNavigation(PushNotificationCubit& cubit, QObject* context, PushNavigate navigate);

// The layer around every page that owns the application's push-notification holder (it
// provides it to the widgets below by type) and starts it on each new authorised session.
// Shows `child` unchanged.
class PushNavigationHandler : public QWidget
{
    Q_OBJECT
public:
    PushNavigationHandler(AuthenticationCubit& authentication, PushNotificationCubit* cubit, QWidget* child,
                          QWidget* parent = nullptr);

    PushNotificationCubit* cubit() const { return m_cubit; }
    QWidget* child() const { return m_child; }

private:
    QPointer<PushNotificationCubit> m_cubit;
    QWidget* m_child;
};

} // namespace movra
