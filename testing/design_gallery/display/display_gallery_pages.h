#pragma once

#include "testing/design_gallery/gallery_pages.h"

#include <vector>

namespace movra::gallery {

// The display elements: avatars, tiles, alerts and cards, the process bar, gauges and
// indicators, and lab-result tables with realistic values.
std::vector<Page> displayPages();

} // namespace movra::gallery
