#pragma once

#include "core/design/icons/icon_font.h"
#include "core/repositories/medical_care/domain/medical_treatment.h"
#include "core/repositories/reference_data/domain/movra_reference.h"

namespace movra {

namespace glyphs {
// Shown for a species that has no glyph of its own, and for a species not chosen yet.
inline constexpr IconGlyph unknownSpecies = 57455;
inline constexpr IconGlyph referenceLab = 57468;
} // namespace glyphs

// The glyph of a species, by the exact text of its reference identifier (case matters);
// unknownSpecies for any identifier without a glyph, the nil identifier included.
IconGlyph icon(const AnimalSpeciesReference& species);

// The glyph of a treatment's detailed type; imaging has none of its own and shows the
// reference-lab glyph.
IconGlyph icon(MedicalTreatmentDetailedType type);

} // namespace movra
