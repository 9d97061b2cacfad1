/*
 * Turns the choice of a preselected type into the fixed identifier that the contact lists look up
 * among the offered types. An identifier that is not offered raises no error: the list quietly
 * uses its fallback type, so these strings must match the reference data.
 */
#pragma once

#include "core/repositories/reference_data/domain/movra_reference.h"

#include <QString>

namespace movra {

// The type new rows get: private for customers, business for the practice.
enum class PreselectEmailType { business, privateType };
enum class PreselectPhoneNumberType { businessLandline, privateMobile };

inline QString preselectedTypeId(PreselectEmailType type)
{
    return type == PreselectEmailType::business ? QStringLiteral("4be1683f-fa52-4f7c-99c5-f11bfde7d49c")
                                                : QStringLiteral("23a79bd9-cd1b-4074-aeff-a189beddbb8d");
}

inline QString preselectedTypeId(PreselectPhoneNumberType type)
{
    return type == PreselectPhoneNumberType::businessLandline ? QStringLiteral("85cb196d-cb57-404e-a5a1-3f031072a220")
                                                              : QStringLiteral("d10398cc-7462-4b3e-bc98-6898acb9be3f");
}

} // namespace movra
