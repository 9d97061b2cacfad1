#pragma once

#include "core/components/form_sections/movra_section_cubit.h"
#include "core/repositories/box/domain/box_entities.h"
#include "core/repositories/reference_data/domain/reference_data_repositories.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

// A box's fixed network settings and its display settings, with the lists to choose from.
struct NetworkLanguageSettingsState : MovraSectionState
{
    QString ipAddress;
    QString subnetMask;
    QString gateway;
    QString dns;
    std::optional<CountryEntity> country;
    std::optional<BoxLanguageEntity> boxLanguage;
    std::optional<BoxTimezoneReference> boxTimezoneReference;
    QList<CountryEntity> countries;
    QList<BoxLanguageEntity> boxLanguages;
    QList<BoxTimezone> boxTimezones;
    // The separate display form of the edit dialog; absent in the create dialog.
    std::optional<FormKey> languageFormKey;

    // The entry of boxTimezones for the chosen reference, if any.
    std::optional<BoxTimezone> currentBoxTimezone() const;

    bool operator==(const NetworkLanguageSettingsState& other) const = default;
};

struct NetworkLanguageSettingsInit
{
    std::optional<Box> editBox;
    QList<CountryEntity> countries;
    QList<BoxLanguageEntity> boxLanguages;
    QList<BoxTimezone> boxTimezones;
    std::optional<CountryEntity> initialCountry;
    std::optional<BoxLanguageEntity> initialLanguage;
    std::optional<BoxTimezone> initialTimezone;
    std::optional<FormKey> languageFormKey;
};

// Holds the network and display settings. The create dialog loads the lists with
// initialize(); the edit dialog hands in the lists it has read and the box's values.
class NetworkLanguageSettingsCubit : public MovraSectionCubit<NetworkLanguageSettingsState>
{
public:
    NetworkLanguageSettingsCubit(std::shared_ptr<BoxLanguageRepository> boxLanguages,
                                 std::shared_ptr<BoxTimezoneRepository> boxTimezones,
                                 std::shared_ptr<CountryRepository> countries, FormKey formKey,
                                 NetworkLanguageSettingsInit init = {}, QObject* parent = nullptr);

    static NetworkLanguageSettingsState initialStateFor(FormKey formKey, const NetworkLanguageSettingsInit& init);
    const NetworkLanguageSettingsState& initialState() const { return m_initial; }

    // Reads the three lists together (only the countries of the practice-management product)
    // and sorts them by translated name; a list that cannot be read stays empty.
    QCoro::Task<> initialize();

    void updateIpAddress(const QString& text);
    void updateSubnetMask(const QString& text);
    void updateGateway(const QString& text);
    void updateDns(const QString& text);
    void updateCountry(const std::optional<CountryEntity>& country);
    void updateBoxLanguage(const std::optional<BoxLanguageEntity>& language);
    void updateBoxTimezoneReference(const std::optional<BoxTimezoneReference>& timezone);

    // One of the four addresses differs from what the section was opened with.
    bool didNetworkSettingsChange() const;
    // Validates the display form; false without one.
    bool isLanguageFormValid() const;

    void emitIsComplete(bool isComplete) override;
    // Also clears the completion, so the step must be confirmed again.
    QCoro::Task<> resetFailure() override;

private:
    QCoro::Task<> readLists(LoadRun run);
    void emitChanged(NetworkLanguageSettingsState next);
    bool hasDataChangedFor(const NetworkLanguageSettingsState& values) const;

    std::shared_ptr<BoxLanguageRepository> m_boxLanguages;
    std::shared_ptr<BoxTimezoneRepository> m_boxTimezones;
    std::shared_ptr<CountryRepository> m_countries;
    NetworkLanguageSettingsState m_initial;
};

// Sorting by translated name (case-insensitive, accented letters after their base letter);
// a country's states are sorted too (an absent list becomes empty).
QList<CountryEntity> sortedCountries(QList<CountryEntity> countries);
QList<BoxLanguageEntity> sortedBoxLanguages(QList<BoxLanguageEntity> languages);
QList<BoxTimezone> sortedBoxTimezones(QList<BoxTimezone> timezones);

// The text of the confirmation box: the caution, a blank line, then one "label: value" line
// for each of IP address, subnet mask, gateway and DNS.
QString networkConfirmationText(const QString& ipAddress, const QString& subnetMask, const QString& gateway,
                                const QString& dns);

} // namespace movra
