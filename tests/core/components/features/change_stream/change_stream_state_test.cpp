/*
 * Checks two kinds of question asked of the change stream state: whether its current event passes
 * a filter, and whether its reconnect fields call for an alert or mean that the limit is reached.
 * The filter cases all read one state made by withEvent. The alert test changes a single state
 * step by step, so each expectation rests on the assignments before it.
 */
#include "core/components/features/change_stream/change_stream_state.h"

#include "tulm_api/identifiers/identifiers.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

ChangeStreamState withEvent(std::shared_ptr<const UniqueId> id, ChangeType type, ChangedBy by)
{
    ChangeStreamState state;
    // The identifier comes in as a pointer to its base class, so its concrete class is kept for
    // the filters that compare it.
    state.changeEvent.emplace(std::move(id), type, QStringLiteral("c"), by, DateTime::utc(2026, 1, 1),
                              StreamType::patientAnimal);
    return state;
}

TEST(ChangeStreamStateTest, IsChangeEventFilters)
{
    // The event: animal "a1" (not livestock) updated by another client.
    const ChangeStreamState state =
        withEvent(std::make_shared<const TypedAnimalId>(QStringLiteral("a1"), false), ChangeType::updated,
                  ChangedBy::otherClient);
    const auto animalType = ChangeEventFilter::typeOf<TypedAnimalId>();
    const auto ownerType = ChangeEventFilter::typeOf<PatientOwnerId>();

    struct Case
    {
        const char* name;
        ChangeEventFilter filter;
        bool expected;
    };
    // Each filter lists id value, identifier class, change type and origin, and {} leaves a
    // criterion out. Given criteria must all hold: "a1" matches by itself but fails once paired
    // with ownerType.
    const Case cases[] = {
        {"nothing given", {}, false},
        {"origin alone never matches", {{}, {}, {}, ChangedBy::otherClient}, false},
        {"same value, any kind", {QStringLiteral("a1"), {}, {}, {}}, true},
        {"other value", {QStringLiteral("a2"), {}, {}, {}}, false},
        {"exact identifier class", {{}, animalType, {}, {}}, true},
        {"other identifier class", {QStringLiteral("a1"), ownerType, {}, {}}, false},
        {"change type matches", {{}, {}, ChangeType::updated, {}}, true},
        {"change type differs", {QStringLiteral("a1"), {}, ChangeType::deleted, {}}, false},
        {"origin differs", {QStringLiteral("a1"), {}, {}, ChangedBy::thisClient}, false},
        {"everything matches",
         {QStringLiteral("a1"), animalType, ChangeType::updated, ChangedBy::otherClient},
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(state.isChangeEvent(c.filter), c.expected) << c.name;
    }

    // The id filter compares values: a customer's identifier with the same text matches.
    EXPECT_TRUE(state.isChangeEvent(ChangeEventFilter::forId(PatientOwnerId(QStringLiteral("a1")))));
    // A base-class identifier is not the subclass.
    EXPECT_FALSE(state.isChangeEvent({{}, ChangeEventFilter::typeOf<PatientId>(), {}, {}}));
    // Without an event nothing matches.
    EXPECT_FALSE(ChangeStreamState::initial().isChangeEvent({QStringLiteral("a1"), {}, {}, {}}));
}

TEST(ChangeStreamStateTest, AlertAndLimit)
{
    ChangeStreamState state;
    state.isStarted = true;
    state.isReconnecting = true;
    state.reconnectAttempts = 2;
    EXPECT_FALSE(state.showsDisconnectAlert());
    state.reconnectAttempts = 3;
    // Two attempts stay quiet and the third raises the alert, while three is still below the
    // reconnect limit.
    EXPECT_TRUE(state.showsDisconnectAlert());
    EXPECT_FALSE(state.isReconnectLimitReached());
    state.reconnectAttempts = 10;
    EXPECT_TRUE(state.isReconnectLimitReached());
    // The reconnecting flag and the ten attempts stay set, so the alert can only vanish because
    // the stream is no longer started.
    state.isStarted = false;
    EXPECT_FALSE(state.showsDisconnectAlert());
}

} // namespace
} // namespace movra
