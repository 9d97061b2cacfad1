#pragma once

#include <QString>

namespace movra {

// The catalogue texts the design system itself shows, by key, in the current language.
// One function so the lookup can move to the generated catalogue without touching callers.
QString designText(const char* key);

} // namespace movra
