/*
 * Turns the practice's lab parameters into sorted groups for display and holds the state behind
 * them. init() reads the list from the repository, and changeParametersActiveUnit() puts a new
 * unit into that list before the repository has confirmed it. When the repository refuses, the
 * failure is added to the state but the new unit stays in the list, so the stored value shows
 * again after another init().
 */
#include "core/components/features/tenant_settings/tenant_unit_settings_cubit.h"

#include "core/common/logging/log.h"

#include <algorithm>

namespace movra {

QList<UnitSettingsGroup> unitSettingsGroups(QList<ParameterConfiguration> configurations)
{
    // A stable sort, so parameters with equal keys keep the order they were passed in.
    std::stable_sort(configurations.begin(), configurations.end(),
                     [](const ParameterConfiguration& a, const ParameterConfiguration& b) {
                         return a.groupAndParameterSortKey() < b.groupAndParameterSortKey();
                     });
    QList<UnitSettingsGroup> groups;
    for (const ParameterConfiguration& configuration : configurations) {
        // Searches all groups, not just the last one, so rows of one group need not be neighbours:
        // group ids A, B, A give A with two rows, then B with one.
        const auto found = std::find_if(groups.begin(), groups.end(), [&](const UnitSettingsGroup& group) {
            return group.groupId.value() == configuration.parameterGroupId.value();
        });
        if (found == groups.end()) {
            groups.append(UnitSettingsGroup{configuration.parameterGroupId, {configuration}});
        } else {
            found->rows.append(configuration);
        }
    }
    return groups;
}

TenantUnitSettingsCubit::TenantUnitSettingsCubit(std::shared_ptr<LabDataRepository> labData, QObject* parent)
    : KivoCubitBase<TenantUnitSettingsState>(TenantUnitSettingsState(), parent)
    , m_labData(std::move(labData))
{
}

QCoro::Task<> TenantUnitSettingsCubit::init()
{
    // A share of its own keeps the repository alive while the coroutine is suspended.
    const auto labData = m_labData;
    co_await load(
        std::nullopt, [&] { return labData->readParameterConfiguration(); },
        [this](const Result<QList<ParameterConfiguration>>& result) {
            TenantUnitSettingsState next = state();
            next.isLoading = false;
            // A failed read leaves the list in the state as it was and adds the failure.
            if (result.isFailure()) {
                next.failure = result.failure();
            } else {
                next.parameterConfigurations = result.data();
            }
            return next;
        });
}

// No load(): a save beside the holder's read, which load() would make drop that read's answer;
// its calls are awaited through guard().
QCoro::Task<> TenantUnitSettingsCubit::changeParametersActiveUnit(ParameterConfiguration configuration, UnitType unit)
{
    try {
        // Looks the row up by equality with the value the caller was shown, not by its id.
        const qsizetype index = state().parameterConfigurations.indexOf(configuration);
        if (index < 0) {
            // A row from a list that has been replaced meanwhile: nothing to switch.
            logWarning(QStringLiteral("Unit change for a parameter that is no longer listed"),
                       QStringLiteral("TenantUnitSettingsCubit"));
            co_return;
        }
        TenantUnitSettingsState shown = state();
        ParameterConfiguration changed = configuration;
        changed.activeUnitType = unit;
        shown.parameterConfigurations[index] = changed;
        shown.isLoading = false;
        shown.failure.reset();
        emitState(std::move(shown));

        const auto labData = m_labData;
        const Result<LabProfileParameterReferenceId> result =
            co_await guard([&] { return labData->updateParameterConfiguration(configuration.labParameterId, unit); });
        if (result.isFailure()) {
            // Starts from the state as it is after the wait, so changes made meanwhile are not
            // overwritten.
            TenantUnitSettingsState failed = state();
            failed.failure = result.failure();
            emitState(std::move(failed));
        }
    } catch (const OperationCancelled&) {
    }
}

} // namespace movra
