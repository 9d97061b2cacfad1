#pragma once

#include "tulm_api/identifiers/unique_id.h"

#include <QStringView>

namespace movra {

// The two steps from an identifier to the display text of a reference value, on
// plain texts.
class ReferenceDataHelper
{
public:
    // "reference_data_" + the identifier with every "-" replaced by "_"; nothing else
    // changes (letters keep their case).
    static QString idToTranslationKey(QStringView id);
    // The key's text in the current language when the message map knows the key,
    // otherwise the key itself.
    static QString keyToTranslatedText(const QString& key);
};

// Identifier of one value of a reference list (species, breed, country, lab
// parameter …). Reference values have no names of their own: the display text is
// the catalogue's message under a key derived from the identifier.
class ReferenceDataId : public UniqueId
{
public:
    using UniqueId::UniqueId;

    QString translationKey() const { return ReferenceDataHelper::idToTranslationKey(value()); }
    // Empty for an unset reference; otherwise the text of translationKey(), or the key
    // itself when the catalogue does not know it.
    QString translation() const;
    // translation(), or `fallback` (when not empty) where the catalogue has no name for the value
    // and translation() would show its raw key.
    QString translationOr(const QString& fallback) const;
    // compareLexical of the two translations.
    int compareLexicalTo(const ReferenceDataId& other) const;
};

MOVRA_IDENTIFIER(LabProfileReferenceId, ReferenceDataId);
MOVRA_IDENTIFIER(LabProfileParameterReferenceId, ReferenceDataId);
MOVRA_IDENTIFIER(ParameterGroupReferenceId, ReferenceDataId);
MOVRA_IDENTIFIER(KivoProfileReferenceId, ReferenceDataId);
MOVRA_IDENTIFIER(ReferenceLabSpeciesId, ReferenceDataId);
MOVRA_IDENTIFIER(ReferenceLabBreedId, ReferenceDataId);

} // namespace movra
