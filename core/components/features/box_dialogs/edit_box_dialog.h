#pragma once

#include <QWidget>

#include "core/components/routes/route_arguments.h"
#include "core/components/features/box_dialogs/box_configuration_cubit.h"
#include "core/components/features/box_dialogs/box_dialog_dependencies.h"
#include "core/components/features/box_dialogs/network_language_settings_cubit.h"
#include "core/components/features/device_management/edit_box_cubit.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace movra {

class MovraAnchorDialog;
class MovraProgressIndicatorOverlay;

// The values the edit state holder sends, from the configuration and the network sections.
EditBoxValues editBoxValues(const BoxConfigurationState& configuration, const NetworkLanguageSettingsState& network);

// The anchor dialog of a loaded box: configuration, network and display, save and delete.
class EditBoxView : public QWidget
{
    Q_OBJECT
public:
    EditBoxView(EditBoxCubit* cubit, BoxConfigurationCubit* configuration, NetworkLanguageSettingsCubit* network,
                QWidget* parent = nullptr);

    MovraAnchorDialog* dialog() const { return m_dialog; }
    bool isOverlayShown() const { return m_overlay != nullptr; }
    bool hasDataChanged() const;

    // "Save changes": the three forms, the network confirmation when an address changed, then
    // the update.
    void complete();
    // "Delete Movra Tavrin box": asks first.
    void deleteBox();

private:
    void onState(const EditBoxState& previous, const EditBoxState& current);
    void save(const NetworkLanguageSettingsState& network);

    QPointer<EditBoxCubit> m_cubit;
    QPointer<BoxConfigurationCubit> m_configuration;
    QPointer<NetworkLanguageSettingsCubit> m_network;
    MovraAnchorDialog* m_dialog = nullptr;
    MovraProgressIndicatorOverlay* m_overlay = nullptr;
};

// The page of the route "editBox": reads the box and the reference lists, then shows the view.
// Owns its state holders; a failure closes the dialog once its error box is closed.
class EditBoxPage : public QWidget
{
    Q_OBJECT
public:
    EditBoxPage(TenantId tenantId, BoxSerialNumber serialNumber, BoxDialogDependencies dependencies = {},
                QWidget* parent = nullptr);
    ~EditBoxPage() override;

    static const FormKey& configFormKey();
    static const FormKey& networkFormKey();
    static const FormKey& languageFormKey();

    EditBoxCubit* cubit() const { return m_cubit; }
    BoxConfigurationCubit* configurationCubit() const { return m_configuration; }
    NetworkLanguageSettingsCubit* networkCubit() const { return m_network; }
    EditBoxView* view() const { return m_view; }
    bool isLoadingShown() const { return m_loading != nullptr; }

private:
    void onState(const EditBoxState& state);

    BoxDialogDependencies m_repositories;
    EditBoxCubit* m_cubit = nullptr;
    BoxConfigurationCubit* m_configuration = nullptr;
    NetworkLanguageSettingsCubit* m_network = nullptr;
    QWidget* m_content = nullptr;
    EditBoxView* m_view = nullptr;
    MovraProgressIndicatorOverlay* m_loading = nullptr;
};

class EditBoxDialog
{
public:
    using Arguments = routes::EditBoxArguments;
    static constexpr const char* kRouteName = Arguments::kRouteName;

    // Completes when the dialog has closed (it has no result).
    static QCoro::Task<> push(routes::Pusher pusher, Arguments arguments);
    static QWidget* build(QWidget* parent, TenantId tenantId, BoxSerialNumber serialNumber);
};

} // namespace movra
