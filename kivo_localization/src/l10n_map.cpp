#include "kivo_localization/l10n_map.h"

namespace movra {

// Placeholder until the generated table lands: no key has an entry yet.
L10nAccessor L10nMap::find(QStringView) noexcept
{
    return nullptr;
}

} // namespace movra
