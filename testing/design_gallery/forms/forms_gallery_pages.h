#pragma once

#include "testing/design_gallery/gallery_pages.h"

#include <vector>

namespace movra::gallery {

// The pages of the form controls: text fields in every validation state, the choice controls,
// the dropdown overlay and the small value elements.
std::vector<Page> formPages();

} // namespace movra::gallery
