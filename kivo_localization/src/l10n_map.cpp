#include "kivo_localization/l10n_map.h"

#include "kivo_localization/src/l10n_map_index.h"

namespace movra {

namespace l10n_detail {
// Generated from data/message_keys.tsv, in table order.
extern const L10nMapEntry kMapEntries[];
extern const std::size_t kMapEntryCount;
} // namespace l10n_detail

namespace {

// Built at the first lookup and kept for the rest of the run.
const l10n_detail::MapIndex& index()
{
    static const l10n_detail::MapIndex built = l10n_detail::buildMapIndex();
    return built;
}

} // namespace

l10n_detail::MapIndex l10n_detail::buildMapIndex()
{
    // The keys refer to the static key literals of the generated table.
    MapIndex hash;
    hash.reserve(qsizetype(kMapEntryCount));
    for (const L10nMapEntry& entry : L10nMap::entries()) {
        hash.insert(entry.key, entry.accessor);
    }
    return hash;
}

L10nAccessor L10nMap::find(QStringView key) noexcept
{
    return index().value(key, nullptr);
}

std::span<const L10nMapEntry> L10nMap::entries() noexcept
{
    return {l10n_detail::kMapEntries, l10n_detail::kMapEntryCount};
}

} // namespace movra
