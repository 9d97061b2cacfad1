#pragma once

#include "tulm_api/identifiers/reference_data_id.h"

#include <QString>

#include <concepts>
#include <functional>
#include <iosfwd>
#include <typeinfo>

namespace movra {

// A reference to one value of a backend reference list. Only the identifier is kept: the display
// name comes from the text catalogue under the identifier's key, so a reference reads the same
// whether or not its list was loaded. Two references are equal when they are of the same class
// and their identifiers are equal (a country and a time zone with the same id are not).
class MovraReference
{
public:
    virtual ~MovraReference() = default;

    const ReferenceDataId& id() const { return m_id; }

    // Empty for an unset reference (empty or nil id); otherwise the catalogue's text of the id's
    // key, or the key itself when the catalogue has none.
    QString name() const;
    // compareLexical of the two translated names: negative, zero or positive.
    int compareLexicalTo(const MovraReference& other) const;

    bool operator==(const MovraReference& other) const
    {
        return typeid(*this) == typeid(other) && m_id.value() == other.m_id.value();
    }
    size_t hashCode() const { return qHash(m_id.value()) ^ typeid(*this).hash_code(); }

protected:
    explicit MovraReference(ReferenceDataId id) : m_id(std::move(id)) {}
    MovraReference(const MovraReference&) = default;
    MovraReference& operator=(const MovraReference&) = default;

private:
    ReferenceDataId m_id;
};

inline size_t qHash(const MovraReference& reference, size_t seed = 0)
{
    return reference.hashCode() ^ seed;
}

std::ostream& operator<<(std::ostream& out, const MovraReference& reference);

#define MOVRA_REFERENCE(Name)                                                                                          \
    class Name final : public MovraReference                                                                           \
    {                                                                                                                  \
    public:                                                                                                            \
        Name() : MovraReference(ReferenceDataId()) {}                                                                  \
        explicit Name(ReferenceDataId id) : MovraReference(std::move(id)) {}                                           \
        explicit Name(QString id) : MovraReference(ReferenceDataId(std::move(id))) {}                                  \
        Name(const Name&) = default;                                                                                   \
        Name& operator=(const Name&) = default;                                                                        \
    }

MOVRA_REFERENCE(AnimalBreedReference);
MOVRA_REFERENCE(AnimalCoatOfHairReference);
MOVRA_REFERENCE(AnimalGenderReference);
MOVRA_REFERENCE(AnimalSpeciesReference);
MOVRA_REFERENCE(BoxTimezoneReference);
// A country, and also a box language (a box language has no reference class of its own).
MOVRA_REFERENCE(CountryReference);
MOVRA_REFERENCE(CountryStateReference);
MOVRA_REFERENCE(EMailTypeReference);
MOVRA_REFERENCE(IdentificationFeatureTypeReference);
MOVRA_REFERENCE(PhoneNumberTypeReference);
MOVRA_REFERENCE(SystemLanguageReference);

#undef MOVRA_REFERENCE

} // namespace movra

template<std::derived_from<movra::MovraReference> Reference>
struct std::hash<Reference>
{
    size_t operator()(const Reference& reference) const noexcept { return reference.hashCode(); }
};
