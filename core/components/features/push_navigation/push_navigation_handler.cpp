/*
 * Ties push messaging to the session and turns opened notifications into page changes. The handler
 * widget provides the push holder to the widgets below it and starts its initialization on each
 * authorised state. Data that arrives becomes the holder's state, which followPushNavigation()
 * watches to open the medical case it names.
 */
#include "core/components/features/push_navigation/push_navigation_handler.h"

#include "core/authentication/session/authentication_cubit.h"
#include "core/bloc/provider_scope.h"

#include <QVBoxLayout>

#include <variant>

namespace movra {

void followPushNavigation(PushNotificationCubit& cubit, QObject* context, PushNavigate navigate)
{
    const QPointer<PushNotificationCubit> holder(&cubit);
    cubit.subscribe(
        context, [holder, navigate = std::move(navigate)](const PushNotificationState&, const PushNotificationState&) {
            if (!holder) {
                return;
            }
            // Taking the id empties the holder's data. The state change this causes comes back
            // here, finds no id and navigates nowhere, so one notification opens its page once.
            if (const std::optional<MedicalCaseId> id = holder->getLastMessageMedicalCaseId(); id && navigate) {
                const routes::MedicalCaseDetailsArguments page{*id, std::nullopt};
                navigate(QString::fromLatin1(page.kRouteName), page.pathParameters());
            }
        });
}

PushNavigationHandler::PushNavigationHandler(AuthenticationCubit& authentication, PushNotificationCubit* cubit,
                                             QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_child(child ? child : new QWidget())
{
    setObjectName(QStringLiteral("push-navigation-handler"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_child);
    if (cubit) {
        ProviderScope::of(this)->provide(cubit);
    }
    const QPointer<PushNotificationCubit> target(cubit);
    // A cubit only tells of changed states, so every authorised state here is a new one
    // (a sign-in or a token refresh).
    authentication.subscribe(this, [target](const AuthenticationState&, const AuthenticationState& current) {
        // The holder may be null from the start or gone by the time of a sign-in; nothing is
        // started then.
        if (target && std::holds_alternative<AuthorizedState>(current)) {
            target->start(target->initialize());
        }
    });
}

} // namespace movra
