#pragma once

#include "tulm_api/proto/reference_data.pb.h"

#include <google/protobuf/message.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace movra::fake {

class FakeTulmBackend;
struct FakeCall;

// The fake backend's data: named tables of messages keyed by identifier, kept in insertion order.
// Rows are stored serialized, so one store holds every message type; each service behaviour owns
// its tables (by convention "<Service>.<entity>") and reads them typed. Behaviours run on gRPC
// threads, so every access goes through the store's mutex.
//
// Creating, changing and deleting through `create`/`update`/`remove` also pushes the matching
// change-stream update to the backend's open streams (when the store is attached to a backend),
// stamped with the calling client's identifier so the client can tell its own changes.
class FakeStore
{
public:
    FakeStore() = default;
    explicit FakeStore(FakeTulmBackend* backend) : m_backend(backend) {}
    FakeStore(const FakeStore&) = delete;
    FakeStore& operator=(const FakeStore&) = delete;

    void attach(FakeTulmBackend* backend);

    // --- Typed access -----------------------------------------------------------------------
    template<class Message>
    std::optional<Message> get(const std::string& table, const std::string& id) const
    {
        std::lock_guard lock(m_mutex);
        const std::string* bytes = findRow(table, id);
        if (!bytes)
            return std::nullopt;
        Message message;
        message.ParseFromString(*bytes);
        return message;
    }
    template<class Message>
    std::vector<Message> all(const std::string& table) const
    {
        std::lock_guard lock(m_mutex);
        std::vector<Message> result;
        auto found = m_tables.find(table);
        if (found == m_tables.end())
            return result;
        result.reserve(found->second.order.size());
        for (const std::string& id : found->second.order) {
            Message message;
            message.ParseFromString(found->second.rows.at(id));
            result.push_back(std::move(message));
        }
        return result;
    }
    std::vector<std::string> ids(const std::string& table) const;
    bool contains(const std::string& table, const std::string& id) const;
    std::size_t count(const std::string& table) const;

    // Stores or replaces a row without telling anyone (seeding).
    void put(const std::string& table, const std::string& id, const google::protobuf::Message& message);

    // The same, and pushes a CREATED / UPDATED / DELETED update of `streamType` for `id`.
    // `clientId` is the "client-id" of the call that made the change (empty: the backend's own).
    void create(const std::string& table, const std::string& id, const google::protobuf::Message& message,
                ::StreamType streamType, const std::string& clientId);
    // False (and nothing pushed) when there is no row under `id`.
    bool update(const std::string& table, const std::string& id, const google::protobuf::Message& message,
                ::StreamType streamType, const std::string& clientId);
    bool remove(const std::string& table, const std::string& id, ::StreamType streamType, const std::string& clientId);

    // Pushes one update to the open change streams (no-op without a backend).
    void notifyChange(::StreamType streamType, ::UpdateType updateType, const std::string& id,
                      const std::string& clientId) const;

    // A new version-4 UUID in canonical form.
    static std::string newId();
    // The "client-id" header of a call, empty when it has none.
    static std::string clientIdOf(const FakeCall& call);

private:
    struct Table
    {
        std::vector<std::string> order;
        std::unordered_map<std::string, std::string> rows;
    };
    const std::string* findRow(const std::string& table, const std::string& id) const;
    void putLocked(const std::string& table, const std::string& id, const google::protobuf::Message& message);

    mutable std::mutex m_mutex;
    std::map<std::string, Table> m_tables;
    FakeTulmBackend* m_backend = nullptr;
};

// What the seed adds to its fixed data: a large practice has `extraCustomers` more customers of
// the first practice, each with one animal (made like the first seeded customer and animal); a
// long case has `longCaseTreatments` more treatments in the first seeded case (Bello's check-up),
// made like its first treatment, one an hour after it, and stored in a shuffled order.
struct SeedOptions
{
    int extraCustomers = 0;
    int longCaseTreatments = 0;
};

// Fills a store with the seed data of every service and installs every service behaviour on the
// backend, attached to that store. Returns the store (the backend keeps the behaviours, which
// keep the store alive).
std::shared_ptr<FakeStore> installSeed(FakeTulmBackend& backend, const SeedOptions& options = {});

} // namespace movra::fake
