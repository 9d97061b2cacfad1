#pragma once

#include <QWidget>

#include "core/components/routes/route_arguments.h"
#include "core/components/features/box_dialogs/box_dialog_dependencies.h"
#include "core/components/features/box_dialogs/create_box_cubit.h"
#include "core/design/dialogs/movra_stepper_dialog.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace movra {

class MovraAvatarBar;
class MovraProgressIndicatorOverlay;

// A read-only preview row of a box, always shown as online.
class BoxDetails : public QWidget
{
    Q_OBJECT
public:
    BoxDetails(BoxMode mode, const QString& name, const QString& serialNumber, QWidget* parent = nullptr);
    MovraAvatarBar* bar() const { return m_bar; }

private:
    MovraAvatarBar* m_bar;
};

// The two-step dialog around the configuration and the network steps.
class CreateBoxView : public QWidget
{
    Q_OBJECT
public:
    CreateBoxView(CreateBoxCubit* cubit, BoxConfigurationCubit* configuration, NetworkLanguageSettingsCubit* network,
                  QWidget* parent = nullptr);

    MovraStepperDialog* stepper() const { return m_stepper; }
    bool isOverlayShown() const { return m_overlay != nullptr; }

    // Step 2's action after its check: the confirmation, then the create call.
    void complete();

private:
    QList<MovraStepperDialogOption> stepOptions() const;
    void onState(const CreateBoxState& previous, const CreateBoxState& current);
    void showNetworkStep();

    QPointer<CreateBoxCubit> m_cubit;
    QPointer<BoxConfigurationCubit> m_configuration;
    QPointer<NetworkLanguageSettingsCubit> m_network;
    MovraStepperDialog* m_stepper = nullptr;
    QWidget* m_body = nullptr;
    MovraProgressIndicatorOverlay* m_overlay = nullptr;
    bool m_networkShown = false;
};

// The page of the route "createBox": owns the three state holders and closes them with the
// dialog.
class CreateBoxPage : public QWidget
{
    Q_OBJECT
public:
    CreateBoxPage(TenantId tenantId, BoxDialogDependencies dependencies = {}, QWidget* parent = nullptr);
    ~CreateBoxPage() override;

    // Shared by every opening of the dialog.
    static const FormKey& configFormKey();
    static const FormKey& networkFormKey();

    CreateBoxCubit* cubit() const { return m_cubit; }
    BoxConfigurationCubit* configurationCubit() const { return m_configuration; }
    NetworkLanguageSettingsCubit* networkCubit() const { return m_network; }
    CreateBoxView* view() const { return m_view; }

private:
    CreateBoxCubit* m_cubit = nullptr;
    BoxConfigurationCubit* m_configuration = nullptr;
    NetworkLanguageSettingsCubit* m_network = nullptr;
    CreateBoxView* m_view = nullptr;
};

class CreateBoxDialog
{
public:
    using Arguments = routes::CreateBoxArguments;
    static constexpr const char* kRouteName = Arguments::kRouteName;

    // Completes when the dialog has closed (it has no result).
    static QCoro::Task<> push(routes::Pusher pusher, Arguments arguments);
    // The route's builder.
    static QWidget* build(QWidget* parent, TenantId tenantId);
};

} // namespace movra
