/*
 * Pins the glyph chosen for a species id and for a treatment type to fixed code points, row by
 * row, then compares a sample of the results with the list of code points the icon font reports.
 * Species ids are matched as exact text, and an id without a match gets the fallback 57455 rather
 * than an error.
 */
#include "core/components/glyphs/domain_glyphs.h"

#include <gtest/gtest.h>

using namespace movra;

// Glyphs are not unique per species: lop and ibex both expect 57347, so a glyph cannot be turned
// back into an id.
TEST(SpeciesGlyph, KnownSpeciesAndFallbacks)
{
    struct Case
    {
        const char* what;
        QString id;
        IconGlyph glyph;
    } cases[] = {
        {"dog", "9008e7c6-e8bb-41b9-8dac-0cd0da5847cc", 57352},
        {"cat", "962cf42c-96bf-4605-9a0c-9ba6483fb647", 57445},
        {"horse", "1c16fa3b-7af7-42a7-a4d8-7be7cb87f954", 57376},
        {"cattle", "60737cf6-93ca-4e87-ae69-f73c2319ffb0", 57446},
        {"first row", "8bed3eff-8c10-47de-ae29-01c65f1ffed8", 57428},
        {"last row", "e0a301e7-df17-4bc6-bb3c-fecaee18b0df", 57461},
        {"lop shares with ibex", "54014ffc-1e97-429d-8039-363a850f3ed7", 57347},
        {"ibex shares with lop", "ed7efa7d-2d61-4000-9fcf-9c778fd2ad3b", 57347},
        {"nil: not chosen yet", "00000000-0000-0000-0000-000000000000", 57455},
        {"empty", "", 57455},
        {"upper case does not match", "9008E7C6-E8BB-41B9-8DAC-0CD0DA5847CC", 57455},
        {"blank around does not match", " 9008e7c6-e8bb-41b9-8dac-0cd0da5847cc", 57455},
        {"unknown species", "6f1c1a57-1f0e-4a36-9d8e-2b6a3a0b1c2d", 57455},
    };
    for (const Case& c : cases) {
        // EXPECT lets the loop go on after a mismatch, so the label is what tells which rows
        // failed.
        EXPECT_EQ(icon(AnimalSpeciesReference(c.id)), c.glyph) << c.what;
    }
}

TEST(TreatmentTypeGlyph, EveryDetailedType)
{
    struct Case
    {
        // Two types may share a glyph as well: referenceLabUnknown and imagingUnknown both expect
        // 57468.
        MedicalTreatmentDetailedType type;
        IconGlyph glyph;
    } cases[] = {
        {MedicalTreatmentDetailedType::referenceLabUnknown, 57468},
        {MedicalTreatmentDetailedType::pointOfCareLabUnknown, 57399},
        {MedicalTreatmentDetailedType::pointOfCareLabBloodClotting, 57479},
        {MedicalTreatmentDetailedType::pointOfCareLabBloodGas, 57453},
        {MedicalTreatmentDetailedType::pointOfCareLabClinicalChemistry, 57444},
        {MedicalTreatmentDetailedType::pointOfCareLabHematology, 57434},
        {MedicalTreatmentDetailedType::pointOfCareLabUrine, 57386},
        {MedicalTreatmentDetailedType::imagingUnknown, 57468},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(icon(c.type), c.glyph) << static_cast<int>(c.type);
    }
}

// Every glyph handed out must be one the icon font can draw.
TEST(DomainGlyphs, AreDrawnByTheIconFont)
{
    const QList<IconGlyph> mapped = IconFont::mappedCodePoints();
    for (IconGlyph glyph : {icon(AnimalSpeciesReference()),
                            icon(AnimalSpeciesReference(QStringLiteral("503463b2-f355-4cd2-b6ae-da2da06b360e"))),
                            icon(MedicalTreatmentDetailedType::pointOfCareLabUrine),
                            icon(MedicalTreatmentDetailedType::referenceLabUnknown)}) {
        // The cast prints the missing code point as a number that can be compared with the tables
        // above.
        EXPECT_TRUE(mapped.contains(glyph)) << static_cast<quint32>(glyph);
    }
}
