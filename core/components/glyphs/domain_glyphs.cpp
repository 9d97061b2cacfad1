/*
 * Maps domain values to glyph numbers of the icon font. Species are looked up by identifier in a
 * hash that is filled from a constant table on first use and then shared by later calls. Treatment
 * types are a closed set and go through a switch instead. Both lookups end in a fallback glyph, so
 * a caller gets something to draw even for a value that has no entry.
 */
#include "core/components/glyphs/domain_glyphs.h"

#include <QHash>
#include <QString>

namespace movra {

namespace {

// A plain row with a C string, so that the table can be constexpr; the QString keys are made when
// the hash is built.
struct SpeciesGlyph
{
    const char* id;
    IconGlyph glyph;
};

// One row per species of the backend's reference list. Lop and Ibex share a drawing.
constexpr SpeciesGlyph kSpeciesGlyphs[] = {
    {"8bed3eff-8c10-47de-ae29-01c65f1ffed8", 57428}, // Kangaroo
    {"8fd64ca1-d917-44a4-87d2-043e330be4d3", 57499}, // Toad
    {"46d26b3e-04cd-4b18-abb7-08be3a0dc7d2", 57476}, // Rabbit
    {"9008e7c6-e8bb-41b9-8dac-0cd0da5847cc", 57352}, // Dog
    {"cde1e746-295d-462e-b75e-10745a9dd839", 57380}, // Camel
    {"4759cf9b-c83e-4ddb-9d27-138325c40498", 57430}, // Otter
    {"d72bbb60-d7d7-4c23-a175-17346fe5dbc1", 57393}, // Monitor lizard
    {"b07a0788-0221-4140-88e7-17c2c419d772", 57366}, // Guinea pig
    {"2a02d239-a84c-43ef-9a4a-2a67a6de0dfc", 57356}, // Donkey
    {"0778312e-f432-42cc-80f2-2baa2523eef2", 57419}, // Sheep
    {"6e80705e-35a0-41cd-8314-2d75d378cdb8", 57488}, // Deer
    {"88001b02-fad6-46c1-a819-345b21efc164", 57390}, // Pig
    {"54014ffc-1e97-429d-8039-363a850f3ed7", 57347}, // Lop
    {"087b014f-487c-4e10-8883-36bfcdfc4bdd", 57481}, // Fish
    {"27685fb4-156f-41f2-9972-3be93c168488", 57404}, // Dromedary
    {"e62d8132-a3b5-4074-b72e-46e3e7dc3397", 57344}, // Spider
    {"ee45fe1b-d82a-465d-8b88-4af5ea4d9306", 57437}, // Lama
    {"0e0716fb-5296-4605-aeb4-4e64ad95bba3", 57459}, // Wolf
    {"42137316-089b-4957-a465-56766360f8c2", 57435}, // Iguana
    {"ef6dba50-e90e-460c-94ca-56b4e61c41f4", 57363}, // Lion
    {"b0209a0f-b1ae-4483-a8f8-57675f04bb34", 57401}, // Duck
    {"02a66aba-812c-4dc5-bffd-58943027cce4", 57375}, // Zebra
    {"cade6184-819c-42d1-9033-5bf79ad09f5b", 57503}, // Degu
    {"99517b44-9221-45b9-a331-5c6fb740e2ab", 57498}, // Alpaca
    {"0e23ba5b-4be8-4d57-ad33-60708e6e3249", 57471}, // Elk
    {"d21717c8-1bcc-4fc9-a958-624415869744", 57416}, // Goat
    {"c4095b66-b38e-49ea-9621-63d9e1eb6474", 57469}, // Hamster
    {"5d909a3c-9b9c-4d4a-973a-66d5c3f4f09d", 57456}, // Frog
    {"7e54e2db-7055-47a5-bbe7-698bc714a177", 57491}, // Tapir
    {"500bd16f-20b6-4802-8723-69c38bbd76f2", 57369}, // Tiger
    {"1c16fa3b-7af7-42a7-a4d8-7be7cb87f954", 57376}, // Horse
    {"11156026-f2e7-469f-bfe6-7d6b50ea6343", 57494}, // Bird
    {"4b1f0713-bec1-470f-85c9-7d90556e2989", 57500}, // Wombat
    {"202e62df-5d84-4b98-a299-7ff6aad4fe8d", 57408}, // Chicken
    {"53fca072-a385-4458-8521-851f5ef879ac", 57492}, // Turtle
    {"54086fc8-1993-4fe8-9a3d-852882c9ae98", 57482}, // Ferret
    {"15fe2432-b239-4f0f-9f05-863a0567d8c3", 57351}, // Lizard
    {"06373811-4039-411c-b6d0-8ab17b97ffa7", 57423}, // Rhino
    {"1dab56a5-7c1b-4147-a74b-8e9dced18140", 57373}, // Crocodile
    {"326f6c07-84d9-45ec-99a8-9a4314838e34", 57387}, // Turkey
    {"01c390e0-5111-49ce-a0dc-9ba092fd7ec4", 57410}, // Leopard
    {"962cf42c-96bf-4605-9a0c-9ba6483fb647", 57445}, // Cat
    {"ed7efa7d-2d61-4000-9fcf-9c778fd2ad3b", 57347}, // Ibex
    {"4298253a-87c3-4fa0-9711-9e462c45c91e", 57439}, // Bee
    {"23cdb6fa-22fa-426b-9354-a653b835014e", 57359}, // Jaguar
    {"a1441fe3-74ea-44f0-a017-b0b50153444a", 57443}, // Monkey
    {"26f08a7f-e497-4c8f-9bbc-b8ddcb595972", 57487}, // Stag
    {"1182d670-c386-400e-8a06-baa43913fa8b", 57424}, // Swan
    {"386495ef-5ac4-4750-8529-be27f0d08ec9", 57447}, // Lynx
    {"fabc5334-b3c2-44ab-97ed-c8e43763d373", 57400}, // Chinchilla
    {"78c24cc4-342e-496d-8d05-cc3837710d50", 57440}, // Goose
    {"dca1057e-8d47-4cd7-bac9-d950c86336c0", 57478}, // Hedgehog
    {"503463b2-f355-4cd2-b6ae-da2da06b360e", 57448}, // Snake
    {"b48ea647-344b-44f5-be0a-db573bb142f8", 57389}, // Mouse
    {"cebb26a7-2766-4d30-b653-e43dc0efd6ee", 57394}, // Reindeer
    {"3545fc5f-cb40-415f-ab32-e62665153705", 57436}, // Quail
    {"964cdb6b-4866-40c5-bc70-eb256165a649", 57349}, // Meerkat
    {"60737cf6-93ca-4e87-ae69-f73c2319ffb0", 57446}, // Cattle
    {"5d0e883f-d635-468a-ac98-f83f26b6d2b1", 57345}, // Rat
    {"e0a301e7-df17-4bc6-bb3c-fecaee18b0df", 57461}, // Snail
};

// Returns a reference to the one shared hash, which is not changed after it is built. A new
// species needs only a new row in the table above.
const QHash<QString, IconGlyph>& speciesGlyphs()
{
    // A function-local static is initialised once, on the first call, and the language makes
    // concurrent first calls wait for it.
    static const QHash<QString, IconGlyph> table = [] {
        QHash<QString, IconGlyph> map;
        // The row count is known at compile time, so reserving it avoids rehashing while the rows
        // are inserted.
        map.reserve(std::size(kSpeciesGlyphs));
        for (const SpeciesGlyph& row : kSpeciesGlyphs) {
            // The identifiers are plain ASCII, which Latin-1 decoding keeps unchanged. They have
            // to be unique: insert replaces an existing key, so of two rows with the same
            // identifier the later one would win.
            map.insert(QString::fromLatin1(row.id), row.glyph);
        }
        return map;
    }();
    return table;
}

} // namespace

IconGlyph icon(const AnimalSpeciesReference& species)
{
    // The key must match exactly. The identifier in the Kangaroo row gives 57428; the same text in
    // upper case is a different key and gives unknownSpecies, 57455. The fallback is passed to
    // value() because its own default would be a value-initialised IconGlyph, that is 0.
    return speciesGlyphs().value(species.id().value(), glyphs::unknownSpecies);
}

// Types without a drawing of their own share referenceLab, so the glyph alone does not tell an
// imaging treatment from a reference-lab one.
IconGlyph icon(MedicalTreatmentDetailedType type)
{
    // There is no default label, which lets compilers that check switches over enumerations warn
    // when a new enumerator has no case.
    switch (type) {
    case MedicalTreatmentDetailedType::referenceLabUnknown: return glyphs::referenceLab;
    case MedicalTreatmentDetailedType::pointOfCareLabUnknown: return 57399;
    case MedicalTreatmentDetailedType::pointOfCareLabBloodClotting: return 57479;
    case MedicalTreatmentDetailedType::pointOfCareLabBloodGas: return 57453;
    case MedicalTreatmentDetailedType::pointOfCareLabClinicalChemistry: return 57444;
    case MedicalTreatmentDetailedType::pointOfCareLabHematology: return 57434;
    case MedicalTreatmentDetailedType::pointOfCareLabUrine: return 57386;
    case MedicalTreatmentDetailedType::imagingUnknown: return glyphs::referenceLab;
    }
    // Reached when `type` holds a number that matches none of the cases, for example one cast from
    // an integer; without it the function would end without a value.
    return glyphs::referenceLab;
}

} // namespace movra
