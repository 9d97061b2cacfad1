#pragma once

#include "testing/design_gallery/gallery_pages.h"

#include <vector>

namespace movra::gallery {

// Dialogs, message boxes, the app scaffold, the master-detail layout and the sidebar parts.
std::vector<Page> dialogPages();

} // namespace movra::gallery
