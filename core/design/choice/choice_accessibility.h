#pragma once

namespace movra {

// Makes the painted choice controls known to assistive technology: a radio button as a radio
// button (checked or not, in its group of exclusive choices), a check box's box as a check box.
// Safe to call often; the choice controls call it when they are made.
void installChoiceAccessibility();

} // namespace movra
