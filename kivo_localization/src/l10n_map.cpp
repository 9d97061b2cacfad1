#include "kivo_localization/l10n_map.h"

#include <QHash>

namespace movra {

namespace l10n_detail {
// Generated from data/message_keys.tsv, in table order.
extern const L10nMapEntry kMapEntries[];
extern const std::size_t kMapEntryCount;
} // namespace l10n_detail

namespace {

using Index = QHash<QStringView, L10nAccessor>;

// Built at the first lookup and kept for the rest of the run. The keys refer to the static
// key literals of the generated table.
const Index& index()
{
    static const Index built = [] {
        Index hash;
        hash.reserve(qsizetype(l10n_detail::kMapEntryCount));
        for (const L10nMapEntry& entry : L10nMap::entries()) {
            hash.insert(entry.key, entry.accessor);
        }
        return hash;
    }();
    return built;
}

} // namespace

L10nAccessor L10nMap::find(QStringView key) noexcept
{
    return index().value(key, nullptr);
}

std::span<const L10nMapEntry> L10nMap::entries() noexcept
{
    return {l10n_detail::kMapEntries, l10n_detail::kMapEntryCount};
}

} // namespace movra
