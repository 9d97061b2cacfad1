#include "kivo_localization/l10n.h"
#include "kivo_localization/l10n_map.h"
#include "kivo_localization/reference_data_names.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

// Nothing in this executable loads a catalogue: the state before start-up's first load.
TEST(UnloadedCatalogueTest, AccessorsFailWithOurErrorWhileLookupsThatMissStillAnswer)
{
    ASSERT_FALSE(L10n::isLoaded());
    EXPECT_EQ(L10n::currentOrNull(), nullptr);
    EXPECT_THROW(L10n::current(), L10nNotLoadedError);

    // Keys with an entry reach an accessor, which needs a catalogue; the same-in-every-
    // language text is no exception.
    EXPECT_THROW(L10n::message(u"error_StandardNotFound"), L10nNotLoadedError);
    EXPECT_THROW(L10n::message(u"reference_data_0000d9a2_3047_464f_a6ce_000cf94d092e"), L10nNotLoadedError);
    EXPECT_THROW(ReferenceDataNames::nameOf(u"0000d9a2-3047-464f-a6ce-000cf94d092e"), L10nNotLoadedError);

    // Lookups that reach no accessor answer without a catalogue.
    EXPECT_NE(L10nMap::find(u"error_StandardNotFound"), nullptr);
    EXPECT_EQ(L10n::message(u"error_common_error"), QString());
    EXPECT_EQ(L10n::message(u""), QString());
    EXPECT_EQ(ReferenceDataNames::nameOf(u"00000000-0000-0000-0000-000000000000"), QString());
    EXPECT_EQ(ReferenceDataNames::nameOf(u""), QString());
    EXPECT_EQ(ReferenceDataNames::nameOf(u"unknown"), QStringLiteral("reference_data_unknown"));

    // A rejected first load leaves the process without a catalogue.
    EXPECT_THROW(L10n::load(u"it"), L10nUnsupportedLocaleError);
    EXPECT_FALSE(L10n::isLoaded());
}

} // namespace
} // namespace movra
