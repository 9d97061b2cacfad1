#pragma once

#include <QString>
#include <QStringView>

namespace movra {

// Returns the text of one dynamic key in the language of the current catalogue.
using L10nAccessor = QString (*)();

// The process-wide table of dynamic keys ("error_..." and "reference_data_...").
class L10nMap
{
public:
    // Exact, case-sensitive lookup. Never calls an accessor, so it is safe before
    // any catalogue has been loaded. Returns nullptr when the key has no entry.
    static L10nAccessor find(QStringView key) noexcept;
};

} // namespace movra
