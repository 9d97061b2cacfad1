#pragma once

#include "kivo_localization/l10n.h"

#include <gtest/gtest.h>

// The catalogue the validators and fields read their texts from.
class EnglishCatalogue : public ::testing::Test
{
protected:
    void SetUp() override { movra::L10n::load(u"en"); }
};
