/*
 * Checks how a change event is matched against a filter, how followers of a stream are called, and
 * when the stream's state asks for a disconnect alert. The matching tests hold one event against
 * filters that leave some fields empty, first through the state and then on the event itself. The
 * follower test drives a fake stream by publishing and reconnecting, and reads the results from
 * local lists and a counter that the callbacks fill. The alert test sets the state's fields by
 * hand and needs no stream.
 */
#include "core/components/change_stream/change_stream_follower.h"
#include "core/components/change_stream/change_stream_state.h"

#include "testing/fakes/test_change_stream.h"
#include "tulm_api/identifiers/identifiers.h"

#include <QObject>

#include <memory>

#include <gtest/gtest.h>

namespace movra {
namespace {

// The id is held through its base class, so a filter can find the real class only by looking at
// the object itself. The fields for starting and reconnecting keep their defaults, which matching
// does not need.
ChangeStreamState withEvent(std::shared_ptr<const UniqueId> id, ChangeType type, ChangedBy by)
{
    ChangeStreamState state;
    state.changeEvent.emplace(std::move(id), type, QStringLiteral("c"), by, DateTime::utc(2026, 1, 1),
                              StreamType::patientAnimal);
    return state;
}

TEST(ChangeStreamStateTest, IsChangeEventFilters)
{
    // The event: animal "a1" (not livestock) updated by another client.
    const ChangeStreamState state = withEvent(std::make_shared<const TypedAnimalId>(QStringLiteral("a1"), false),
                                              ChangeType::updated, ChangedBy::otherClient);
    const auto animalType = ChangeEventFilter::typeOf<TypedAnimalId>();
    const auto ownerType = ChangeEventFilter::typeOf<PatientOwnerId>();

    struct Case
    {
        const char* name;
        ChangeEventFilter filter;
        bool expected;
    };
    // The filter's fields are, in order, identifier text, identifier class, change type and
    // origin. An empty field is not compared and all given ones must agree: "a1" alone matches,
    // but "a1" with the owner class does not. Origin only narrows a filter that asks for something
    // else too.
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
        {"everything matches", {QStringLiteral("a1"), animalType, ChangeType::updated, ChangedBy::otherClient}, true},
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

TEST(ChangeStreamStateTest, NamedFilters)
{
    // The id is a generic parameter, so each call passes its concrete identifier class on to the
    // event, and the class checks below depend on that.
    const auto event = [](auto id, ChangeType type, ChangedBy by) {
        return ChangeEvent::of(std::move(id), type, QStringLiteral("c"), by, DateTime::utc(2026, 1, 1),
                               StreamType::patientOwner);
    };
    const PatientOwnerId owner(QStringLiteral("o1"));
    // This filter joins three conditions: the class, a creation and this client. Each of the three
    // refusals below changes just one of them.
    const auto createdHere = ChangeEventFilter::createdHere<PatientOwnerId>();
    EXPECT_TRUE(createdHere.matches(event(owner, ChangeType::created, ChangedBy::thisClient)));
    EXPECT_FALSE(createdHere.matches(event(owner, ChangeType::created, ChangedBy::otherClient)));
    EXPECT_FALSE(createdHere.matches(event(owner, ChangeType::updated, ChangedBy::thisClient)));
    EXPECT_FALSE(
        createdHere.matches(event(MedicalCaseId(QStringLiteral("o1")), ChangeType::created, ChangedBy::thisClient)));

    // An entity is its identifier's value and class; forId asks for the value alone.
    const auto sameValueOtherKind =
        event(MedicalCaseId(QStringLiteral("o1")), ChangeType::updated, ChangedBy::otherClient);
    EXPECT_TRUE(ChangeEventFilter::forId(owner).matches(sameValueOtherKind));
    EXPECT_FALSE(ChangeEventFilter::forEntity(owner).matches(sameValueOtherKind));
    EXPECT_TRUE(ChangeEventFilter::forEntity(owner).matches(event(owner, ChangeType::deleted, ChangedBy::thisClient)));
    // The class is the identifier's own, not the one it is held as.
    const TypedAnimalId animal(QStringLiteral("a1"), true);
    // If the filter took the declared type it would ask for PatientId and refuse this event, as
    // the base-class check in the first test shows.
    const PatientId& asPatient = animal;
    EXPECT_TRUE(
        ChangeEventFilter::forEntity(asPatient).matches(event(animal, ChangeType::updated, ChangedBy::otherClient)));
}

TEST(ChangeStreamFollowerTest, PassesEachNewEventTheFilterTakesWhileTheContextLives)
{
    testing::TestChangeStream stream;
    // Held by pointer so that the test can end the context's life halfway while the stream and the
    // captured lists live on.
    auto context = std::make_unique<QObject>();
    QStringList all;
    QStringList createdHere;
    int reconnections = 0;
    ASSERT_TRUE(
        followChangeEvents(&stream, context.get(), [&](const ChangeEvent& event) { all.append(event.id().value()); }));
    followChangeEvents(&stream, context.get(), ChangeEventFilter::createdHere<PatientOwnerId>(),
                       [&](const ChangeEvent& event) { createdHere.append(event.id().value()); });
    followReconnections(&stream, context.get(), [&] { ++reconnections; });

    // Three creations, but only "o1" is both an owner and made by this client: "o2" has the wrong
    // origin and "c1" the wrong class.
    stream.publish(PatientOwnerId(QStringLiteral("o1")), ChangeType::created, ChangedBy::thisClient);
    stream.publish(PatientOwnerId(QStringLiteral("o2")), ChangeType::created, ChangedBy::otherClient);
    stream.publish(MedicalCaseId(QStringLiteral("c1")), ChangeType::created, ChangedBy::thisClient);
    // The confirmation is the stream's own; a state change that keeps the event is nothing new.
    stream.publish(MedicalTreatmentId(QString()), ChangeType::streamConnected);
    // The reconnection raises the counter to 1 and adds no id, so the event still held by the
    // state is not handed out a second time.
    stream.reconnect();
    EXPECT_EQ(all, QStringList({QStringLiteral("o1"), QStringLiteral("o2"), QStringLiteral("c1")}));
    EXPECT_EQ(createdHere, QStringList({QStringLiteral("o1")}));
    EXPECT_EQ(reconnections, 1);

    // Destroying the context ends all three subscriptions at once. The event and the reconnection
    // that follow must leave the sizes at 3 and 1 and the counter at 1.
    context.reset();
    stream.publish(PatientOwnerId(QStringLiteral("o3")), ChangeType::created, ChangedBy::thisClient);
    stream.reconnect();
    EXPECT_EQ(all.size(), 3);
    EXPECT_EQ(createdHere.size(), 1);
    EXPECT_EQ(reconnections, 1);

    // A page shown without a stream follows nothing.
    QObject alone;
    EXPECT_FALSE(followChangeEvents(nullptr, &alone, [&](const ChangeEvent&) { ADD_FAILURE(); }));
}

TEST(ChangeStreamStateTest, AlertAndLimit)
{
    ChangeStreamState state;
    state.isStarted = true;
    state.isReconnecting = true;
    state.reconnectAttempts = 2;
    EXPECT_FALSE(state.showsDisconnectAlert());
    // The alert starts at the third attempt and the limit is met at the tenth, so 2, 3 and 10 are
    // the values at the edges. The alert also needs a started stream: clearing isStarted hides it
    // although the count stays at 10.
    state.reconnectAttempts = 3;
    EXPECT_TRUE(state.showsDisconnectAlert());
    EXPECT_FALSE(state.isReconnectLimitReached());
    state.reconnectAttempts = 10;
    EXPECT_TRUE(state.isReconnectLimitReached());
    state.isStarted = false;
    EXPECT_FALSE(state.showsDisconnectAlert());
}

} // namespace
} // namespace movra
