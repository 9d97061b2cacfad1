#pragma once

#include "core/components/features/tenant_settings/tenant_unit_settings_cubit.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace movra {

// The table of units: a header, then per parameter group its title and its rows with the SI
// and the conventional unit to choose from and, on large displays, the conversion factor.
class UnitSettingsTable : public QWidget
{
    Q_OBJECT
public:
    using OnChange = std::function<void(const ParameterConfiguration&, UnitType)>;
    UnitSettingsTable(const QList<ParameterConfiguration>& configurations, bool isAdministrator, OnChange onChange,
                      QWidget* parent = nullptr);
};

// The "Units" tab: creates its state holder, reads at once, shows failures in the error box and
// reads again once the box is closed.
class UnitSettings : public QWidget
{
    Q_OBJECT
public:
    // `isAdministrator` is asked at every build (the role of the application's settings).
    UnitSettings(std::shared_ptr<LabDataRepository> labData, std::function<bool()> isAdministrator,
                 QWidget* parent = nullptr);
    TenantUnitSettingsCubit* cubit() const { return m_cubit; }

private:
    void rebuild(const TenantUnitSettingsState& state);

    TenantUnitSettingsCubit* m_cubit;
    std::function<bool()> m_isAdministrator;
    QVBoxLayout* m_body = nullptr;
    QPointer<QWidget> m_content;
};

} // namespace movra
