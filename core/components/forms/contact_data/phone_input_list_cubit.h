#pragma once

#include "core/components/forms/contact_data/contact_input_list_cubit.h"
#include "core/components/forms/contact_data/preselect_types.h"
#include "core/repositories/patient_owner/domain/contact_entries.h"
#include "core/repositories/reference_data/domain/reference_data_repositories.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace movra {

struct PhoneInputListState
{
    CountryEntity defaultCountry;
    bool isLoading = true;
    // The rows in display order, empty ones included.
    QList<PhoneNumber> phoneNumbers;
    QList<PhoneNumberTypeReference> phoneNumberTypes;
    QStringList countryCallingCodes;

    bool operator==(const PhoneInputListState&) const = default;
};

// The rows of the phone-number list. A new row gets the preselected type (else the last type)
// and the default country's calling code; the default country and calling codes stay those it
// was made with.
class PhoneInputListCubit final
    : public ContactInputListCubit<PhoneInputListState, PhoneNumber, PhoneNumberTypeReference>
{
public:
    PhoneInputListCubit(const QList<CountryEntity>& countries, CountryEntity defaultCountry,
                        std::shared_ptr<const PhoneNumberTypeRepository> repository, QList<PhoneNumber> phoneNumbers,
                        PreselectPhoneNumberType preselect, RowsChanged onRowsChanged = {}, QObject* parent = nullptr);

    void addPhoneNumber() { addRow(); }
    void updatePhoneNumber(const PhoneNumber& phoneNumber) { updateRow(phoneNumber); }
    void deletePhoneNumber(const PhoneNumber& phoneNumber) { deleteRow(phoneNumber); }
    void updatePhoneNumberTypes(QList<PhoneNumberTypeReference> types);

private:
    PhoneNumber emptyRow(PhoneNumberTypeReference type) const override
    {
        return PhoneNumber::empty(state().defaultCountry, std::move(type));
    }
};

// The distinct calling codes of `countries` in the order they first occur.
QStringList distinctCallingCodes(const QList<CountryEntity>& countries);

} // namespace movra
