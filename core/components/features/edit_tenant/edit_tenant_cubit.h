#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/repositories/reference_data/domain/reference_entities.h"
#include "core/repositories/tenant/domain/tenant_entities.h"
#include "tulm_api/identifiers/identifiers.h"
#include "tulm_api/result/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

class CountryRepository;
class TenantRepository;

// The very same image buffer (an implicitly shared copy of it counts), or both none. An image
// chosen anew is another buffer even with equal bytes.
bool sameImage(const std::optional<QByteArray>& a, const std::optional<QByteArray>& b);

struct EditTenantState : KivoCubitBaseState
{
    TenantId tenantId;
    QList<CountryEntity> availableCountries; // sorted by name, states sorted too
    CountryEntity country;
    bool isComplete = false; // saved: the dialog closes
    std::optional<CountryStateReference> countryState;
    QString name;
    QString nameAdditionOne;
    QString nameAdditionTwo;
    QString streetAndNumber;
    QString zipCode;
    QString city;
    QList<EMail> emailAddresses;
    QList<PhoneNumber> phoneNumbers;
    std::optional<TenantTenant> tenant; // as loaded
    // Images compare by buffer (sameImage), not by bytes.
    std::optional<QByteArray> avatar;
    std::optional<QByteArray> logo;
    std::optional<QByteArray> initialAvatar;
    std::optional<QByteArray> initialLogo;

    bool operator==(const EditTenantState& other) const
    {
        return KivoCubitBaseState::operator==(other) && tenantId == other.tenantId &&
               availableCountries == other.availableCountries && country == other.country &&
               isComplete == other.isComplete && countryState == other.countryState && name == other.name &&
               nameAdditionOne == other.nameAdditionOne && nameAdditionTwo == other.nameAdditionTwo &&
               streetAndNumber == other.streetAndNumber && zipCode == other.zipCode && city == other.city &&
               emailAddresses == other.emailAddresses && phoneNumbers == other.phoneNumbers && tenant == other.tenant &&
               sameImage(avatar, other.avatar) && sameImage(logo, other.logo) &&
               sameImage(initialAvatar, other.initialAvatar) && sameImage(initialLogo, other.initialLogo);
    }
};

// Edits the practice: names, address, contact entries, practice image and logo.
class EditTenantCubit : public KivoCubitBase<EditTenantState>
{
public:
    // Fetches the image behind a link; success without bytes for an empty link.
    using ImageDownloader = std::function<QCoro::Task<Result<std::optional<QByteArray>>>(QString link)>;

    EditTenantCubit(std::shared_ptr<TenantRepository> tenants, std::shared_ptr<CountryRepository> countries,
                    CountryEntity defaultCountry, TenantId tenantId, ImageDownloader download = {},
                    QObject* parent = nullptr);

    QCoro::Task<> init();
    bool hasDataChanged() const;

    void updateNameMain(const QString& text);
    void updateNameOptionalLineOne(const QString& text);
    void updateNameOptionalLineTwo(const QString& text);
    void updateStreetAndNumber(const QString& text);
    void updateZipCode(const QString& text);
    void updateCity(const QString& text);
    // Sets the country and preselects its first state (the nil state for a country without).
    void updateCountry(const CountryEntity& country);
    void updateCountryState(const std::optional<CountryStateReference>& state);
    void updateEMails(const QList<EMail>& emailAddresses);
    void updatePhoneNumbers(const QList<PhoneNumber>& phoneNumbers);
    // None: the image was removed.
    void updateAvatar(const std::optional<QByteArray>& avatar);
    void updateLogo(const std::optional<QByteArray>& logo);

    // Saves the changed images, then the practice record (only when every image step worked).
    QCoro::Task<> updateTenant();

private:
    QCoro::Task<> readTenant(LoadRun run);
    template<class Change>
    void change(Change&& apply)
    {
        EditTenantState next = state();
        apply(next);
        emitState(std::move(next));
    }
    QCoro::Task<FailurePtr> imageStep(bool isAvatar);

    std::shared_ptr<TenantRepository> m_tenants;
    std::shared_ptr<CountryRepository> m_countries;
    ImageDownloader m_download;
    std::optional<EditTenantState> m_firstState;
    bool m_saving = false;
};

} // namespace movra
