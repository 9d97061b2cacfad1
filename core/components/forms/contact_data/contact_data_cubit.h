/*
 * Keeps the countries and the initial contact rows of the form as one state value. Each change
 * method copies the current state, replaces one field and emits the result, so a subscriber can
 * compare the previous state with the new one. Neither method touches the rows, which stay as
 * first given.
 */
#pragma once

#include "core/bloc/safe_emit.h"
#include "core/bloc/state_holder.h"
#include "core/repositories/patient_owner/domain/contact_entries.h"
#include "core/repositories/reference_data/domain/reference_entities.h"

#include <QList>

namespace movra {

// What the contact-data form was given: the countries for calling codes and the initial rows.
struct ContactDataState
{
    CountryEntity defaultCountry;
    QList<CountryEntity> countries;
    QList<PhoneNumber> phoneNumbers;
    QList<EMail> eMails;

    bool operator==(const ContactDataState&) const = default;
};

class ContactDataCubit final : public SafeEmit<Cubit<ContactDataState>>
{
public:
    // The parameters come in another order than the state's fields; the braces below must follow
    // the fields.
    ContactDataCubit(QList<CountryEntity> countries, CountryEntity defaultCountry, QList<EMail> eMails,
                     QList<PhoneNumber> phoneNumbers, QObject* parent = nullptr)
        : SafeEmit<Cubit<ContactDataState>>(ContactDataState{std::move(defaultCountry), std::move(countries),
                                                             std::move(phoneNumbers), std::move(eMails)},
                                            parent)
    {
    }

    void changeCountries(QList<CountryEntity> countries)
    {
        // Start from a copy, so that the default country and the rows carry over.
        ContactDataState next = state();
        next.countries = std::move(countries);
        emitState(std::move(next));
    }
    void changeDefaultCountry(CountryEntity country)
    {
        ContactDataState next = state();
        next.defaultCountry = std::move(country);
        emitState(std::move(next));
    }
};

} // namespace movra
