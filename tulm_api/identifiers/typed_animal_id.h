#pragma once

#include "tulm_api/identifiers/unique_id.h"

namespace movra {

MOVRA_IDENTIFIER(PatientId, UniqueId);

// A patient together with its kind: a livestock population or a single animal (the
// backend reads and writes the two through different methods).
//
// Equality is asymmetric, as the receiver decides: a TypedAnimalId equals only a
// TypedAnimalId with the same text and flag, while a PatientId or UniqueId on the
// left compares texts only and so equals a TypedAnimalId with the same text. In C++
// the left operand of == is the receiver: `patientId == typed` may be true while
// `typed == patientId` is false. Keep sets and maps keyed by one concrete type.
class TypedAnimalId : public PatientId
{
public:
    TypedAnimalId() = default;
    TypedAnimalId(QString value, bool isLivestock) : PatientId(std::move(value)), m_isLivestock(isLivestock) {}

    bool isLivestock() const { return m_isLivestock; }

    bool equals(const UniqueId& other) const override
    {
        const auto* typed = dynamic_cast<const TypedAnimalId*>(&other);
        return typed && typed->value() == value() && typed->m_isLivestock == m_isLivestock;
    }
    size_t hashCode() const override { return qHash(value()) ^ (m_isLivestock ? 1231u : 1237u); }

private:
    bool m_isLivestock = false;
};

} // namespace movra
