#pragma once

#include <QString>
#include <QStringView>

namespace movra {

// Names reference data (species, breeds, countries, lab tests...) through the message map.
class ReferenceDataHelper
{
public:
    ReferenceDataHelper() = delete;

    // "reference_data_" followed by the identifier with every "-" replaced by "_". Nothing
    // else changes: no case folding, no check of the form.
    static QString idToTranslationKey(QStringView id);

    // The text of the key's entry in the current language; the key itself when the map has
    // no entry. Throws L10nNotLoadedError for a key with an entry before the first load.
    static QString keyToTranslatedText(QStringView key);

    // The name of a reference-data identifier: "" for an empty or nil identifier (without
    // any lookup), otherwise keyToTranslatedText(idToTranslationKey(id)). A hit allocates
    // nothing.
    static QString translationOfId(QStringView id);

    // True for "" and the nil UUID.
    static bool isEmptyUuid(QStringView id) noexcept;
};

} // namespace movra
