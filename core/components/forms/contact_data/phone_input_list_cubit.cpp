/*
 * Sets the phone list up on the shared row handling, with the last offered type as the fallback,
 * and works out the calling codes once from the countries it is given. The offered types can be
 * replaced later without touching the rows.
 */
#include "core/components/forms/contact_data/phone_input_list_cubit.h"

namespace movra {

QStringList distinctCallingCodes(const QList<CountryEntity>& countries)
{
    QStringList codes;
    for (const CountryEntity& country : countries) {
        // Countries may share a code, and the first occurrence fixes its place: 1, 44, 1 gives 1,
        // 44.
        if (!codes.contains(country.countryCallingCode)) {
            codes.push_back(country.countryCallingCode);
        }
    }
    return codes;
}

PhoneInputListCubit::PhoneInputListCubit(const QList<CountryEntity>& countries, CountryEntity defaultCountry,
                                         std::shared_ptr<const PhoneNumberTypeRepository> repository,
                                         QList<PhoneNumber> phoneNumbers, PreselectPhoneNumberType preselect,
                                         RowsChanged onRowsChanged, QObject* parent)
    : ContactInputListCubit(PhoneInputListState{std::move(defaultCountry),
                                                true,
                                                std::move(phoneNumbers),
                                                {},
                                                distinctCallingCodes(countries)},
                            &PhoneInputListState::phoneNumbers, &PhoneInputListState::phoneNumberTypes,
                            std::move(repository), preselectedTypeId(preselect), FallbackType::last,
                            std::move(onRowsChanged), parent)
{
}

void PhoneInputListCubit::updatePhoneNumberTypes(QList<PhoneNumberTypeReference> types)
{
    // Rows keep the type they already hold, and onRowsChanged stays silent because this does not
    // go through emitRows. The types are not sorted here, so the fallback becomes the last one in
    // the order given.
    PhoneInputListState next = state();
    next.phoneNumberTypes = std::move(types);
    emitState(std::move(next));
}

} // namespace movra
