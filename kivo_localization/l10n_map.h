#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <span>

namespace movra {

// Returns the text of one dynamic key in the language of the current catalogue.
// Throws L10nNotLoadedError (kivo_localization/l10n.h) while no catalogue is loaded.
using L10nAccessor = QString (*)();

struct L10nMapEntry
{
    QStringView key;
    L10nAccessor accessor;
};

// The process-wide table of dynamic keys ("error_..." and "reference_data_...").
// Built once, at its first use; it does not depend on the language, because every
// accessor reads the catalogue that is current when it is called.
class L10nMap
{
public:
    // Exact, case-sensitive lookup. Never calls an accessor, so it is safe before
    // any catalogue has been loaded. Returns nullptr when the key has no entry.
    static L10nAccessor find(QStringView key) noexcept;

    // Every entry, in table order (ascending by key, ignoring the case of ASCII letters).
    static std::span<const L10nMapEntry> entries() noexcept;

    static std::size_t size() noexcept { return entries().size(); }
};

} // namespace movra
