#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/repositories/box/domain/box_repository.h"
#include "core/repositories/reference_data/domain/reference_data_repositories.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

// The box being edited with the reference lists its settings choose from.
struct EditBoxState : KivoCubitBaseState
{
    bool isComplete = false;
    std::optional<Box> box;
    std::optional<QList<CountryEntity>> countries;
    std::optional<QList<BoxLanguageEntity>> boxLanguages;
    std::optional<QList<BoxTimezone>> boxTimezones;

    // The entries of the lists that the box's configuration names; none when absent.
    std::optional<CountryEntity> country() const;
    std::optional<BoxLanguageEntity> language() const;
    std::optional<BoxTimezone> timezone() const;
    bool isLoaded() const { return box && countries && boxLanguages && boxTimezones; }

    bool operator==(const EditBoxState& other) const = default;
};

// The values the edit dialog's sections hand over when saving.
struct EditBoxValues
{
    QString name;
    QString ipAddress;
    QString subnetMask;
    QString gateway;
    QString dns;
    std::optional<BoxLanguageEntity> boxLanguage;
    std::optional<CountryReference> country;
    std::optional<BoxTimezoneReference> timezone;
};

// Reads a box with every country, box language and time zone (sorted by their translated
// names), saves its configuration for the dialog's tenant, or deletes it.
class EditBoxCubit : public KivoCubitBase<EditBoxState>
{
public:
    EditBoxCubit(std::shared_ptr<CountryRepository> countries, std::shared_ptr<BoxLanguageRepository> boxLanguages,
                 std::shared_ptr<BoxTimezoneRepository> boxTimezones, std::shared_ptr<BoxRepository> boxes,
                 TenantId tenantId, BoxSerialNumber serialNumber, QObject* parent = nullptr);

    // The four reads run together. Each failure is emitted in the order countries, languages,
    // time zones, box, followed by a generic failure; the lists then stay absent.
    QCoro::Task<> initialize();
    // Sends the configuration; language, country and time zone are required (a missing one
    // fails without a call). Complete on success.
    QCoro::Task<> updateBox(EditBoxValues values);
    QCoro::Task<> deleteBox();
    QCoro::Task<> resetFailure() override;

    // The configuration that updateBox sends: the dialog's tenant, not the one read.
    std::optional<BoxConfig> configOf(const EditBoxValues& values) const;

private:
    QCoro::Task<> readBox(LoadRun run);
    void finish(const Result<BoxSerialNumber>& result);

    std::shared_ptr<CountryRepository> m_countries;
    std::shared_ptr<BoxLanguageRepository> m_boxLanguages;
    std::shared_ptr<BoxTimezoneRepository> m_boxTimezones;
    std::shared_ptr<BoxRepository> m_boxes;
    TenantId m_tenantId;
    BoxSerialNumber m_serialNumber;
};

} // namespace movra
