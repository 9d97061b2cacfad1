#pragma once

#include "kivo_localization/l10n_map.h"

#include <QHash>
#include <QStringView>

namespace movra::l10n_detail {

using MapIndex = QHash<QStringView, L10nAccessor>;

// Builds the lookup index of the message map; L10nMap keeps one for the whole run.
// Exposed for the benchmark of the one-time build.
MapIndex buildMapIndex();

} // namespace movra::l10n_detail
