#pragma once

#include "core/bloc/safe_emit.h"
#include "core/bloc/state_holder.h"
#include "core/components/forms/address/localized_country.h"

#include <functional>
#include <optional>

namespace movra {

struct AddressFormState
{
    // True: city, state and postal code; false: postal code and city.
    bool shouldDisplayCountryStateSelection = false;

    bool operator==(const AddressFormState&) const = default;
};

// Which layout the middle row of the address form uses. Only the country chosen in the form
// changes it; a country the dialog passes in later does not.
class AddressFormCubit final : public SafeEmit<Cubit<AddressFormState>>
{
public:
    using HasStates = std::function<bool(const LocalizedCountry&)>;

    AddressFormCubit(const LocalizedCountry& selectedCountry, HasStates hasStates, QObject* parent = nullptr)
        : SafeEmit<Cubit<AddressFormState>>(AddressFormState{hasStates && hasStates(selectedCountry)}, parent)
        , m_hasStates(std::move(hasStates))
    {
    }

    void updateCountry(const std::optional<LocalizedCountry>& country)
    {
        emitState(AddressFormState{country.has_value() && m_hasStates && m_hasStates(*country)});
    }

private:
    HasStates m_hasStates;
};

} // namespace movra
