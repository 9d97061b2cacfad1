/*
 * Checks how long the in-memory cache keeps an entry and what removes it. The fixture and the
 * cache share a manual clock, so a day passes by advancing it and no test has to wait. An entry
 * goes when it is read after its lifetime, when an update or delete event carries its key, or when
 * the whole cache is cleared. A miss shows as a null pointer from getItem.
 */
#include "core/repositories/cache/cache_data_source_in_memory.h"
#include "tulm_api/identifiers/identifiers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace movra {
namespace {

using namespace std::chrono_literals;

struct Entity
{
    QString name;
    bool operator==(const Entity&) const = default;
};

class CacheTest : public ::testing::Test
{
protected:
    // The clock must be declared before the cache, since members are initialised in that order and
    // the cache takes the clock. Its start has a microsecond part, so the limit is not tested on
    // whole seconds alone.
    std::shared_ptr<ManualMicrosecondClock> clock =
        std::make_shared<ManualMicrosecondClock>(DateTime::utc(2026, 3, 1, 8, 0, 0, 123456));
    CacheDataSourceInMemory<Entity> cache{clock};

    static ChangeEvent event(const QString& id, ChangeType type)
    {
        return ChangeEvent::of(PatientOwnerId(id), type, QString(), ChangedBy::otherClient, DateTime(),
                               StreamType::patientOwner);
    }
};

TEST_F(CacheTest, AnEntryIsValidUntilTheLastMicrosecondOfItsDay)
{
    cache.setItem(Entity{"a"}, "1");
    clock->advance(86'400s);
    ASSERT_NE(cache.getItem("1"), nullptr) << "read at exactly t + 86,400 s";
    EXPECT_EQ(cache.getItem("1")->name, "a");

    // The limit is inclusive: an age of 86,400 s is still served, and one microsecond more is not.
    clock->advance(1us);
    EXPECT_EQ(cache.getItem("1"), nullptr);
    EXPECT_FALSE(cache.isNotEmpty()) << "the expired entry is removed when it is read";
}

// An answer asked for before the cache was emptied (the session that asked has ended) is not
// kept for whoever reads next; one asked for afterwards is.
TEST_F(CacheTest, AnAnswerAskedForBeforeAClearIsNotKept)
{
    // The generation is noted when the question is asked. Clearing the cache starts a new one, so
    // an answer stored with the old number is dropped, while one stored with the current number is
    // kept.
    const quint64 asked = cache.generation();
    cache.clearCache(); // the session ends while the read is on its way
    cache.setItemAskedIn(asked, Entity{"previous user's"}, "1");
    EXPECT_EQ(cache.getItem("1"), nullptr);
    cache.setItemAskedIn(cache.generation(), Entity{"current"}, "1");
    ASSERT_NE(cache.getItem("1"), nullptr);
    EXPECT_EQ(cache.getItem("1")->name, "current");
}

TEST_F(CacheTest, ExpiredEntriesStayUntilTheyAreRead)
{
    cache.setItem(Entity{"a"}, "1");
    clock->advance(48h);
    // isNotEmpty also counts expired entries: this one is 48 hours old and still there, because
    // nothing has read its key.
    EXPECT_TRUE(cache.isNotEmpty());
    EXPECT_EQ(cache.getItem("2"), nullptr);
    EXPECT_TRUE(cache.isNotEmpty()) << "reading another key leaves it";
}

TEST_F(CacheTest, StoringAgainReplacesTheDataAndRestartsItsLifetime)
{
    cache.setItem(Entity{"old"}, "1");
    clock->advance(20h);
    // Had the lifetime kept running from the first store, the entry would be 40 hours old at the
    // read below and gone.
    cache.setItem(Entity{"new"}, "1");
    clock->advance(20h); // 40 h after the first store, 20 h after the second
    const auto item = cache.getItem("1");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, "new");
    EXPECT_EQ(cache.size(), 1);
}

TEST_F(CacheTest, ReadingDoesNotExtendTheLifetime)
{
    cache.setItem(Entity{"a"}, "1");
    clock->advance(23h);
    ASSERT_NE(cache.getItem("1"), nullptr);
    // The entry is now 25 hours old. If the read at 23 hours had restarted its lifetime, it would
    // be only 2 hours old and still served.
    clock->advance(2h);
    EXPECT_EQ(cache.getItem("1"), nullptr);
}

TEST_F(CacheTest, ReadersShareTheStoredObject)
{
    cache.setItem(Entity{"a"}, "1");
    // Compares addresses, not contents, so handing each reader a copy of its own would fail.
    EXPECT_EQ(cache.getItem("1").get(), cache.getItem("1").get());
}

TEST_F(CacheTest, TheWholeListLivesUnderAllByDefault)
{
    CacheDataSourceInMemory<QList<Entity>> lists(clock);
    EXPECT_EQ(lists.getItem(), nullptr);
    lists.setItem(QList<Entity>{{"x"}, {"y"}});
    // Storing without a key and reading with "all" must reach the same entry.
    ASSERT_NE(lists.getItem("all"), nullptr);
    EXPECT_EQ(lists.getItem()->size(), 2);
}

TEST_F(CacheTest, EvictionFollowsTheChangeType)
{
    const struct
    {
        ChangeType type;
        bool evicts;
    } rows[] = {
        {ChangeType::created, false},         {ChangeType::updated, true},  {ChangeType::deleted, true},
        {ChangeType::streamConnected, false}, {ChangeType::unknown, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(toString(row.type).toStdString());
        // Each row starts from an empty cache, so an entry kept or evicted by the row before
        // cannot affect it.
        cache.clearCache();
        cache.setItem(Entity{"a"}, "1");
        cache.setItem(Entity{"b"}, "2");
        cache.onChangeEvent(event("1", row.type));
        EXPECT_EQ(cache.getItem("1") == nullptr, row.evicts);
        EXPECT_NE(cache.getItem("2"), nullptr) << "other entries stay";
    }
}

TEST_F(CacheTest, EventsNeverTouchAllOrMissingKeys)
{
    cache.setItem(Entity{"list"});
    for (const ChangeType type : {ChangeType::updated, ChangeType::deleted}) {
        // The identifier text equals the key of the whole list, and the list must stay all the
        // same.
        cache.onChangeEvent(event("all", type));
        cache.onChangeEvent(event("not-cached", type));
    }
    EXPECT_NE(cache.getItem(), nullptr);
    EXPECT_EQ(cache.size(), 1);
}

TEST_F(CacheTest, EvictionGoesByTheIdentifierTextWhateverItsClass)
{
    cache.setItem(Entity{"animal"}, "p1");
    // The event has another identifier class than the fixture's helper uses and comes from this
    // client, yet the matching text "p1" is enough to evict.
    cache.onChangeEvent(ChangeEvent::of(TypedAnimalId("p1", true), ChangeType::deleted, QString(),
                                        ChangedBy::thisClient, DateTime(), StreamType::patientLivestock));
    EXPECT_EQ(cache.getItem("p1"), nullptr);
}

TEST_F(CacheTest, ClearCacheEmptiesIt)
{
    cache.clearCache(); // on an empty cache: nothing happens
    EXPECT_FALSE(cache.isNotEmpty());
    cache.setItem(Entity{"a"}, "1");
    cache.setItem(Entity{"b"}, "2");
    cache.clearCache();
    EXPECT_FALSE(cache.isNotEmpty());
    EXPECT_EQ(cache.getItem("1"), nullptr);
}

} // namespace
} // namespace movra
