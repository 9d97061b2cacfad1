#pragma once

#include <QString>
#include <QStringView>

namespace movra {

// Names reference data (species, breeds, countries, lab tests...) through the message map,
// the way ReferenceDataId::translation does, without allocating for a known value.
class ReferenceDataNames
{
public:
    ReferenceDataNames() = delete;

    // "reference_data_" followed by the identifier with every "-" replaced by "_". Nothing
    // else changes: no case folding, no check of the form.
    static QString keyOf(QStringView id);

    // "" for an empty or nil identifier (without any lookup); otherwise the text of the key's
    // entry in the current language, or the key itself when the map has no entry. Throws
    // L10nNotLoadedError for a key with an entry before the first load.
    static QString nameOf(QStringView id);
};

} // namespace movra
