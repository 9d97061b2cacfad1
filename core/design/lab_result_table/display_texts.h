#pragma once

#include <QString>

namespace movra {

// The catalogue texts of the display elements (avatars, tables), in the current language; the
// English text before any catalogue is loaded (tools, tests).
QString emptyValueText();        // "N/A"
QString previousColumnTooltip(); // "Previous column"
QString nextColumnTooltip();     // "Next column"
QString showDetailsTooltip();    // "Show details"
QString editTooltip();           // "Edit"

} // namespace movra
