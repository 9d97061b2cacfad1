#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/repositories/lab_data/domain/lab_data_repository.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace movra {

struct TenantUnitSettingsState : KivoCubitBaseState
{
    TenantUnitSettingsState() { isLoading = true; }

    QList<ParameterConfiguration> parameterConfigurations;

    bool operator==(const TenantUnitSettingsState&) const = default;
};

// One group of the unit table: its title's reference and its rows in display order.
struct UnitSettingsGroup
{
    ParameterGroupReferenceId groupId;
    QList<ParameterConfiguration> rows;
    bool operator==(const UnitSettingsGroup&) const = default;
};

// Sorts by the text "<group sort key>_<sort key>" compared character by character (so "10_1"
// comes before "9_1"), then groups by parameter group in the order of each group's first row.
QList<UnitSettingsGroup> unitSettingsGroups(QList<ParameterConfiguration> configurations);

// Whether a row's two choices may be changed.
inline bool unitChoiceEnabled(const ParameterConfiguration& configuration, bool isAdministrator)
{
    return isAdministrator && configuration.isChangeable();
}

// The practice's display unit per lab parameter.
class TenantUnitSettingsCubit : public KivoCubitBase<TenantUnitSettingsState>
{
public:
    explicit TenantUnitSettingsCubit(std::shared_ptr<LabDataRepository> labData, QObject* parent = nullptr);

    QCoro::Task<> init();
    // Shows the new unit at once, then stores it; a failure is kept for the error box, after
    // which the view reads the configuration again.
    QCoro::Task<> changeParametersActiveUnit(ParameterConfiguration configuration, UnitType unit);

private:
    std::shared_ptr<LabDataRepository> m_labData;
};

} // namespace movra
