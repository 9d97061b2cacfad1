#pragma once

#include "core/components/features/box_dialogs/box_configuration_cubit.h"
#include "core/components/features/box_dialogs/network_language_settings_cubit.h"
#include "core/components/form_sections/movra_form_sections_state.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

// The create dialog's own state: the create call, and the last state of each step.
struct CreateBoxState : MovraFormSectionsState
{
    std::optional<NetworkLanguageSettingsState> networkLanguageSettingsState;
    std::optional<BoxConfigurationState> boxConfigurationState;

    std::vector<const MovraSectionState*> steps() const override;

    bool operator==(const CreateBoxState& other) const = default;
};

// Mirrors the two steps and sends the new box's configuration for the practice.
class CreateBoxCubit : public KivoCubitBase<CreateBoxState>
{
public:
    CreateBoxCubit(std::shared_ptr<BoxRepository> boxes, TenantId tenantId, QObject* parent = nullptr);

    void onBoxConfigStateChanged(const BoxConfigurationState& state);
    void onNetworkStateChanged(const NetworkLanguageSettingsState& state);
    // Something was typed in either step.
    bool hasDataChanged() const;

    // The configuration createBox sends; none while a step has not reported or the display
    // settings are incomplete.
    std::optional<BoxConfig> boxConfig() const;
    // Complete once the backend has created the box.
    QCoro::Task<> createBox();
    QCoro::Task<> resetFailure() override;

private:
    std::shared_ptr<BoxRepository> m_boxes;
    TenantId m_tenantId;
};

} // namespace movra
