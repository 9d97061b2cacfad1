/*
 * Keeps protobuf messages as serialized rows in named tables behind one mutex, and builds a seeded
 * instance for a fake backend. Typed reads parse a row back into its message, while changes go
 * through one locked write path and then, once the lock is released, out to the backend's streams.
 * Seeding uses the silent write instead, so it pushes nothing although the store is already
 * attached. The service seeds must run before the extra customers and the long case, because those
 * are cloned from rows the service seeds put there.
 */
#include "testing/tulm_fake_store/fake_store.h"

#include "testing/tulm_fake_backend/fake_tulm_backend.h"
#include "testing/tulm_fake_store/patient_store.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "testing/tulm_fake_store/store_services.h"

#include "tulm_api/proto/medical_care.pb.h"
#include <google/protobuf/wrappers.pb.h>

#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace movra::fake {

void FakeStore::attach(FakeTulmBackend* backend)
{
    std::lock_guard lock(m_mutex);
    m_backend = backend;
}

// The caller must already hold `m_mutex`, which is not recursive, so this cannot lock it again.
// The returned pointer refers into the table and is good only while that lock is held.
const std::string* FakeStore::findRow(const std::string& table, const std::string& id) const
{
    auto found = m_tables.find(table);
    if (found == m_tables.end())
        return nullptr;
    auto row = found->second.rows.find(id);
    return row == found->second.rows.end() ? nullptr : &row->second;
}

std::vector<std::string> FakeStore::ids(const std::string& table) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_tables.find(table);
    return found == m_tables.end() ? std::vector<std::string>{} : found->second.order;
}

bool FakeStore::contains(const std::string& table, const std::string& id) const
{
    std::lock_guard lock(m_mutex);
    return findRow(table, id) != nullptr;
}

std::size_t FakeStore::count(const std::string& table) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_tables.find(table);
    // `order` has one entry per row, as `putLocked` and `remove` change both containers together.
    return found == m_tables.end() ? 0 : found->second.order.size();
}

// The caller holds `m_mutex`; this lets `update` check for the row and replace it under a single
// lock.
void FakeStore::putLocked(const std::string& table, const std::string& id, const google::protobuf::Message& message)
{
    Table& rows = m_tables[table];
    auto [it, inserted] = rows.rows.insert_or_assign(id, message.SerializeAsString());
    // A replaced row keeps its old place. Appending its identifier again would make `all` return
    // the row twice and `count` one too high.
    if (inserted)
        rows.order.push_back(id);
}

void FakeStore::put(const std::string& table, const std::string& id, const google::protobuf::Message& message)
{
    std::lock_guard lock(m_mutex);
    putLocked(table, id, message);
}

void FakeStore::create(const std::string& table, const std::string& id, const google::protobuf::Message& message,
                       ::StreamType streamType, const std::string& clientId)
{
    put(table, id, message);
    notifyChange(streamType, CREATED, id, clientId);
}

bool FakeStore::update(const std::string& table, const std::string& id, const google::protobuf::Message& message,
                       ::StreamType streamType, const std::string& clientId)
{
    {
        // The inner block ends the lock before `notifyChange`, which takes the same mutex and
        // would otherwise deadlock.
        std::lock_guard lock(m_mutex);
        if (!findRow(table, id))
            return false;
        putLocked(table, id, message);
    }
    notifyChange(streamType, UPDATED, id, clientId);
    return true;
}

bool FakeStore::remove(const std::string& table, const std::string& id, ::StreamType streamType,
                       const std::string& clientId)
{
    {
        std::lock_guard lock(m_mutex);
        auto found = m_tables.find(table);
        if (found == m_tables.end() || found->second.rows.erase(id) == 0)
            return false;
        auto& order = found->second.order;
        // The identifier must leave `order` too, since `all` looks up each ordered identifier with
        // `rows.at`, which throws when the row is gone.
        order.erase(std::remove(order.begin(), order.end(), id), order.end());
    }
    notifyChange(streamType, DELETED, id, clientId);
    return true;
}

void FakeStore::notifyChange(::StreamType streamType, ::UpdateType updateType, const std::string& id,
                             const std::string& clientId) const
{
    FakeTulmBackend* backend = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // The pointer is copied under the lock and used after it, so the push into the backend
        // never runs with the store locked.
        backend = m_backend;
    }
    if (!backend)
        return;
    UpdateStreamResponse response;
    StreamUpdate_StreamServiceDto* update = response.mutable_stream_update();
    update->set_id(id);
    update->set_update_type(updateType);
    update->set_stream_type(streamType);
    update->set_client_id(clientId);
    backend->pushStreamMessage(response);
}

std::string FakeStore::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

std::string FakeStore::clientIdOf(const FakeCall& call)
{
    return call.header("client-id").value_or(std::string());
}

namespace {

// A seeded identifier of the given kind prefix with a running number.
std::string numberedId(const char* prefix, int n)
{
    char id[40];
    // An eight-character prefix gives the 36 characters of a UUID, which fit the buffer with their
    // terminator: "0a1e1000" and 7 give "0a1e1000-0000-4000-8000-000000000007".
    std::snprintf(id, sizeof id, "%s-0000-4000-8000-%012d", prefix, n);
    return id;
}

void seedExtraCustomers(FakeStore& store, int count)
{
    const auto owner =
        store.get<PatientOwner_PatientOwnerServiceDto>(seed::kPatientOwnerTable, seed::kOwnerAnnaSchmidt);
    const auto animal = store.get<Animal_PatientServiceDto>(seed::kAnimalTable, seed::kAnimalBello);
    // Both models come from the service seeds; without either of them no customer is added.
    if (!owner || !animal)
        return;
    google::protobuf::StringValue practice;
    practice.set_value(seed::kPracticeStadtpark);
    for (int n = 1; n <= count; ++n) {
        PatientOwner_PatientOwnerServiceDto extra = *owner;
        extra.set_id(numberedId("0a1e1000", n));
        extra.set_last_name(owner->last_name() + " " + std::to_string(n));
        for (auto& mail : *extra.mutable_mail_addresses())
            mail.set_id(numberedId("3a111000", n));
        for (auto& phone : *extra.mutable_phone_numbers())
            phone.set_id(numberedId("94071000", n));
        store.put(seed::kPatientOwnerTable, extra.id(), extra);
        // The practice link is a row of its own, stored under the customer's identifier.
        store.put(seed::kOwnerPracticeTable, extra.id(), practice);
        Animal_PatientServiceDto pet = *animal;
        pet.set_id(numberedId("0a1f1000", n));
        // Ties the copied animal to the new customer; the copy still carries the model's owner
        // until here.
        pet.set_patient_owner_id(extra.id());
        pet.set_calling_name(animal->calling_name() + " " + std::to_string(n));
        for (auto& weight : *pet.mutable_weights())
            weight.set_id(numberedId("0e161000", n));
        for (auto& mark : *pet.mutable_identification_marks())
            mark.set_id(numberedId("1dc01000", n));
        store.put(seed::kAnimalTable, pet.id(), pet);
    }
}

void seedLongCase(FakeStore& store, int count)
{
    const auto model =
        store.get<MedicalTreatment_MedicalCareServiceDto>(seed::kMedicalTreatmentTable, seed::kTreatmentBelloChemistry);
    if (!model)
        return;
    // Handed to the store in a shuffled order (the same on every run), so that no reader of the
    // case can rely on the order in which its treatments were stored.
    std::vector<int> numbers(static_cast<std::size_t>(count));
    std::iota(numbers.begin(), numbers.end(), 1);
    std::mt19937 random(20260110);
    // A Fisher-Yates shuffle written out: the standard fixes the output of `mt19937` but not how
    // `std::shuffle` uses it, so this order is the same with any standard library.
    for (std::size_t i = numbers.size(); i > 1; --i)
        std::swap(numbers[i - 1], numbers[random() % i]);
    for (const int n : numbers) {
        MedicalTreatment_MedicalCareServiceDto extra = *model;
        extra.set_id(numberedId("0c0b1000", n));
        // Number 3 lies 10800 seconds after the model. The date follows the number, not the
        // storage order.
        extra.mutable_medical_treatment_date_utc()->set_seconds(model->medical_treatment_date_utc().seconds() +
                                                                std::int64_t(n) * 3600);
        extra.set_reason(model->reason() + " " + std::to_string(n));
        if (extra.has_lab_device_order()) {
            // The order's identifier stands both inside the order and beside it on the treatment,
            // so both are renewed together.
            extra.mutable_lab_device_order()->mutable_id()->set_value(numberedId("0c10b000", n));
            *extra.mutable_lab_device_order_id() = extra.lab_device_order().id();
        }
        if (extra.has_lab_device_order_result())
            extra.mutable_lab_device_order_result()->mutable_id()->set_value(numberedId("0c11b000", n));
        giveLongCaseResultItsRun(extra, n);
        store.put(seed::kMedicalTreatmentTable, extra.id(), extra);
    }
}

} // namespace

std::shared_ptr<FakeStore> installSeed(FakeTulmBackend& backend, const SeedOptions& options)
{
    auto store = std::make_shared<FakeStore>(&backend);
    for (const StoreService& service : storeServices()) {
        if (service.seed)
            service.seed(*store);
    }
    // Negative options count as zero; in `seedLongCase` a negative count would turn into a huge
    // vector size.
    seedExtraCustomers(*store, std::max(0, options.extraCustomers));
    seedLongCase(*store, std::max(0, options.longCaseTreatments));
    // Behaviours go in last, when the data is complete, and each is given shared ownership of the
    // store.
    for (const StoreService& service : storeServices())
        backend.setBehaviour(service.name, service.behaviour(store));
    return store;
}

} // namespace movra::fake
