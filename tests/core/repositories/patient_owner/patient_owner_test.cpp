/*
 * Tests customers, persons as well as companies, from their single entries up to the repository
 * with its cache and the change stream. The mapper tests pass a built customer through an answer
 * that is serialised and parsed, because its patients travel in the answer beside the customer
 * message. The repository tests count backend calls to tell cache hits from real reads, age
 * entries by moving the clock, and let a second client rename a customer to see the cached entry
 * evicted. Expected pages are taken from the backend's own store.
 */
#include "core/repositories/change_stream/data/change_stream_repository_tulm_api.h"
#include "core/repositories/patient_owner/data/patient_owner_repository_tulm_api.h"
#include "testing/tulm_fake_store/patient_store.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tests/core/repositories/reference_data/repository_test_support.h"
#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/identifiers/client_id.h"
#include "tests/core/repositories/patient_owner/another_client.h"
#include "tests/support/qt_wait.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace movra {
namespace {

namespace seed = fake::seed;

// The id doubles as the local key. Phone entries compare their keys too, and an entry that was
// read has its id as key, so a different key here would break the round-trip comparison.
PhoneNumber phone(const char* id, const char* number, const char* type = seed::kPhoneTypeMobilePrivate)
{
    return PhoneNumber{QString::fromLatin1(id), PhoneNumberTypeReference(QString::fromLatin1(type)),
                       QStringLiteral("+49"), QString::fromLatin1(number), QString::fromLatin1(id)};
}

// As with phones, the id is also the local key. The address goes through fromUtf8, since one case
// has an umlaut in it, which fromLatin1 would split into two characters.
EMail mail(const char* id, const char* address, const char* type = seed::kMailTypePrivate)
{
    return EMail{QString::fromLatin1(id), QString::fromLatin1(id), EMailTypeReference(QString::fromLatin1(type)),
                 QString::fromUtf8(address)};
}

// What the backend answers for a saved customer: the message and the patient items.
ReadPatientOwnerResponse asRead(const PatientOwner& owner)
{
    ReadPatientOwnerResponse response;
    *response.mutable_patient_owner() = PatientOwnerMapper::toDto(owner);
    // toDto yields the customer message only. The patients are a separate list of the answer, each
    // with an id and a type, and the type is where the livestock flag comes from on reading.
    for (const TypedAnimalId& animal : owner.animalIds()) {
        auto* item = response.add_patients();
        item->set_patient_id(animal.value().toStdString());
        item->set_type(animal.isLivestock() ? LIVE_STOCK : ANIMAL);
    }
    // Parsing the serialised bytes gives the mapper a message as received, without anything that
    // lived only in the object built above.
    ReadPatientOwnerResponse parsed;
    parsed.ParseFromString(response.SerializeAsString());
    return parsed;
}

// --- Mapping -------------------------------------------------------------------------------------

TEST(PatientOwnerMapperTest, RoundTripsKeepEveryField)
{
    struct Case
    {
        const char* name;
        PatientOwnerBuildArguments arguments;
    };
    // Two fields have to be set for a customer to come back equal. A missing state reads back as a
    // reference with empty text, so cases without a state give exactly that. A missing salutation
    // reads back as male, so each case names one of 0, 1 or 2.
    const Case cases[] = {
        {"person with everything",
         {.isPerson = true,
          .id = PatientOwnerId(QString::fromLatin1(seed::kOwnerAnnaSchmidt)),
          .salutationApiValue = 1,
          .title = QStringLiteral("Dr."),
          .firstName = QStringLiteral("Anna"),
          .lastName = QStringLiteral("Schmidt"),
          .street = QStringLiteral("Lindenstraße 12"),
          .zipCode = QStringLiteral("50674"),
          .city = QStringLiteral("Köln"),
          .phoneNumbers = {phone("p1", "1711234567"), phone("p2", "221000", seed::kPhoneTypeFaxBusiness)},
          .emailAddresses = {mail("m1", "anna@example.org"), mail("m2", "ä@example.org", seed::kMailTypeBusiness)},
          .country = CountryReference(QString::fromLatin1(seed::kCountryGermany)),
          .countryState = CountryStateReference(QStringLiteral("state")),
          .animalIds = {TypedAnimalId(QStringLiteral("a1"), false), TypedAnimalId(QStringLiteral("l1"), true)}}},
        {"company with its names and nothing else",
         {.isPerson = false,
          .id = PatientOwnerId(QStringLiteral("c1")),
          .salutationApiValue = 2,
          .lastName = QStringLiteral("Koch"),
          .countryState = CountryStateReference(QString()),
          .companyName = QStringLiteral("Tierheim"),
          .companyNameAddition1 = QStringLiteral("e. V."),
          .companyNameAddition2 = QStringLiteral("Abteilung Katzen")}},
        {"company without company texts",
         {.isPerson = false,
          .id = PatientOwnerId(QStringLiteral("c2")),
          .salutationApiValue = 0,
          .countryState = CountryStateReference(QString())}},
        {"new person with the nil id and only livestock",
         {.isPerson = true,
          .id = PatientOwnerId(UniqueId::nilUuid()),
          .salutationApiValue = 0,
          .countryState = CountryStateReference(QString()),
          .animalIds = {TypedAnimalId(QStringLiteral("l1"), true), TypedAnimalId(QStringLiteral("l2"), true)}}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const PatientOwnerPtr owner = PatientOwner::build(testCase.arguments);
        const PatientOwnerPtr back = PatientOwnerMapper::toEntity(asRead(*owner));
        EXPECT_EQ(*back, *owner) << *back;
        EXPECT_EQ(back->isPerson(), testCase.arguments.isPerson);
        // Using one index for both lists also pins that the patients keep their order.
        for (qsizetype i = 0; i < owner->animalIds().size(); ++i)
            EXPECT_EQ(back->animalIds()[i].isLivestock(), owner->animalIds()[i].isLivestock());
    }
}

TEST(PatientOwnerMapperTest, WhatIsNotSentAndWhatReadsBackDifferently)
{
    // Entries without content are dropped on sending: p1 and p3 have no number, while m1 and the
    // fresh e-mail have no address. That leaves p2 and m2 as the only entries of their lists.
    const PatientOwnerPtr owner =
        PatientOwner::build({.isPerson = true,
                             .phoneNumbers = {phone("p1", ""), phone("p2", "222"), phone("p3", "")},
                             .emailAddresses = {mail("m1", ""), mail("m2", "b@example.org"), EMail::empty()},
                             .country = CountryReference(QStringLiteral("c"))});
    const PatientOwner_PatientOwnerServiceDto dto = PatientOwnerMapper::toDto(*owner);
    ASSERT_EQ(dto.phone_numbers_size(), 1);
    EXPECT_EQ(dto.phone_numbers(0).id(), "p2");
    ASSERT_EQ(dto.mail_addresses_size(), 1);
    EXPECT_EQ(dto.mail_addresses(0).id(), "m2");
    EXPECT_FALSE(dto.has_company_name()) << "a person never sends company texts";
    EXPECT_TRUE(dto.has_title()) << "the title wrapper is always present";
    EXPECT_TRUE(dto.state_id().empty());
    EXPECT_EQ(owner->salutation(), Salutation::unspecified);

    const PatientOwnerPtr back = PatientOwnerMapper::toEntity(asRead(*owner));
    EXPECT_EQ(back->salutation(), Salutation::male) << "an unspecified salutation reads back as male";
    // The state is sent as plain text, where "none" and "empty" look alike. Reading therefore
    // always gives a reference here, and a caller has to test its text and not just whether it is
    // there.
    ASSERT_TRUE(back->countryState().has_value());
    EXPECT_TRUE(back->countryState()->id().value().isEmpty());
    EXPECT_EQ(back->phoneNumbers().size(), 1);
}

TEST(PatientOwnerMapperTest, UnknownEnumerationNumbersReadAsTheFirstValue)
{
    ReadPatientOwnerResponse response;
    // Numbers without a matching value stay in the message when it is parsed and reach the mapper,
    // which picks the first value of each: 9 becomes male, 7 a person and 5 an animal.
    response.mutable_patient_owner()->set_salutation(static_cast<::Salutation>(9));
    response.mutable_patient_owner()->set_patient_owner_type(static_cast<PatientOwnerType>(7));
    response.mutable_patient_owner()->mutable_company_name()->set_value("ignored for a person");
    response.add_patients()->set_type(static_cast<PatientSubType>(5));
    ReadPatientOwnerResponse parsed;
    ASSERT_TRUE(parsed.ParseFromString(response.SerializeAsString()));
    const PatientOwnerPtr owner = PatientOwnerMapper::toEntity(parsed);
    // Type 7 fell back to a person, so the company name that was sent along has no place to go.
    EXPECT_TRUE(owner->isPerson());
    EXPECT_EQ(owner->salutation(), Salutation::male);
    ASSERT_EQ(owner->animalIds().size(), 1);
    EXPECT_FALSE(owner->animalIds().front().isLivestock());

    for (auto [wire, expected] :
         {std::pair{0, Salutation::male}, std::pair{1, Salutation::female}, std::pair{2, Salutation::diverse}})
        EXPECT_EQ(PatientOwnerMapper::salutationFromDto(wire), expected);
}

TEST(PatientOwnerEntitiesTest, EqualityBuildAndEmptyEntries)
{
    const EMail a{QStringLiteral("1"), QStringLiteral("x"), EMailTypeReference(QStringLiteral("t")),
                  QStringLiteral("a@b")};
    const EMail b{QStringLiteral("2"), QStringLiteral("y"), EMailTypeReference(QStringLiteral("t")),
                  QStringLiteral("a@b")};
    EXPECT_EQ(a, b) << "e-mail entries compare type and address only";
    EXPECT_EQ(a.copyWith(std::nullopt, QStringLiteral("other")).localId, QStringLiteral("x")) << "the key is kept";

    const PhoneNumber p = phone("1", "123");
    PhoneNumber q = p;
    // Type, calling code and number stay the same; the local key alone makes the two entries
    // differ.
    q.localId = QStringLiteral("other");
    EXPECT_NE(p, q) << "phone entries compare their keys too";

    // A new e-mail entry has no id, because the backend assigns one on saving. Until then the
    // random local key tells entries apart, and each call makes a new one. A new identification
    // mark of a patient, in contrast, is sent with the id made on the client.
    const EMail fresh = EMail::empty();
    EXPECT_TRUE(fresh.id.isEmpty());
    EXPECT_TRUE(fresh.isEmpty());
    EXPECT_EQ(QUuid(fresh.localId).version(), QUuid::Random);
    EXPECT_NE(EMail::empty().localId, fresh.localId);
    // A new phone entry takes its calling code from the given country, so only the number is left
    // to fill in.
    const PhoneNumber freshPhone =
        PhoneNumber::empty(CountryEntity{CountryReference(QStringLiteral("de")), QStringLiteral("DEU"),
                                         QStringLiteral("+49"), std::nullopt, true},
                           PhoneNumberTypeReference(QStringLiteral("mobile")));
    EXPECT_EQ(freshPhone.countryCallingCode, QStringLiteral("+49"));
    EXPECT_TRUE(freshPhone.number.isEmpty());

    const PatientOwnerPtr built = PatientOwner::build({.isPerson = false, .companyName = QStringLiteral("GbR")});
    EXPECT_TRUE(built->id().value().isEmpty());
    EXPECT_EQ(built->salutation(), Salutation::unspecified);
    EXPECT_EQ(built->customerType(), CustomerTypeEntity::company);
    EXPECT_EQ(static_cast<const PatientOwnerCompany&>(*built).companyName(), QStringLiteral("GbR"));
    // build turns an unknown number into unspecified, whereas the mapper reads an unknown number
    // from the wire as male. The two paths are not interchangeable.
    EXPECT_EQ(PatientOwner::build({.salutationApiValue = 42})->salutation(), Salutation::unspecified);

    // A person and a company with the same fields are different customers.
    EXPECT_NE(*PatientOwner::build({.isPerson = true}), *PatientOwner::build({.isPerson = false}));
}

// --- Repository against the fake backend -----------------------------------------------------

using testing::waitUntil;

// Sets up a repository over a cache that the tests can look into. The cache takes the fixture's
// clock, which lets a test age entries without waiting. Cache and source have to stay declared
// before the repository, whose initialiser uses them.
class PatientOwnerRepositoryTest : public testing::SeededBackendTest
{
protected:
    std::shared_ptr<CacheDataSourceInMemory<PatientOwner>> cache =
        std::make_shared<CacheDataSourceInMemory<PatientOwner>>(clock);
    const PatientOwnerDataSourceTulmApi source{config()};
    const PatientOwnerRepositoryTulmApi repository{source, cache};
    static constexpr const char* kRead = "/PatientOwnerService/ReadPatientOwner";
};

TEST_F(PatientOwnerRepositoryTest, ReadsThroughTheCacheForADay)
{
    const PatientOwnerId id(QString::fromLatin1(seed::kOwnerHofBauer));
    const auto first = QCoro::waitFor(repository.read(id));
    ASSERT_TRUE(first.isSuccess());
    // The dynamic_cast checks that the mapper made a company from the type in the message; a
    // person would give null and stop the test.
    const auto* company = dynamic_cast<const PatientOwnerCompany*>(first.data().get());
    ASSERT_NE(company, nullptr);
    EXPECT_EQ(company->companyName(), QStringLiteral("Hof Bauer GbR"));
    ASSERT_EQ(company->animalIds().size(), 2);
    EXPECT_TRUE(company->animalIds().front().isLivestock());
    EXPECT_EQ(company->animalIds().front(), TypedAnimalId(QString::fromLatin1(seed::kLiveStockDairyHerd), true));

    // At an age of exactly 24 hours the entry is still valid, so the call count stays at 1. One
    // microsecond more, below, makes it stale and the count rises to 2.
    clock->advance(std::chrono::hours(24));
    EXPECT_EQ(QCoro::waitFor(repository.read(id)), first);
    EXPECT_EQ(callCount(kRead), 1u);

    clock->advance(std::chrono::microseconds(1));
    EXPECT_EQ(QCoro::waitFor(repository.read(id)), first);
    EXPECT_EQ(callCount(kRead), 2u);
}

TEST_F(PatientOwnerRepositoryTest, AChangeByAnotherClientEvictsTheEntryThroughTheChangeStream)
{
    const StreamServiceDataSourceTulmApi streamSource{config()};
    ChangeStreamEntityCaches caches;
    // The same cache object that the repository reads from is handed to the change stream. With a
    // cache of its own the stream would evict an entry nobody uses, and the repository would go on
    // returning the old name.
    caches.patientOwners = cache;
    ChangeStreamRepositoryTulmApi changeStream(
        streamSource, std::make_shared<ChangeStreamTransformer>(clock, ClientId::instance().value()), caches);
    ChangeStreamAndCache registration = changeStream.registerChangeStreams({StreamType::patientOwner});
    std::vector<ChangeEvent> events;
    ChangeStreamSubscription subscription = registration.stream->listen([&](const Result<ChangeEvent>& item) {
        item.whenSuccess([&](const ChangeEvent& event) {
            // What the application's change-stream holder does with every event.
            if (ChangeEventCache* target = registration.caches.cacheFor(event.streamType()))
                target->onChangeEvent(event);
            // Recorded only after the cache has handled the event. Once the wait below sees an
            // event, the eviction is done and the next read cannot meet the old entry.
            events.push_back(event);
        });
    });
    // The rename has to wait for the open stream, or its event could pass before this client
    // listens.
    ASSERT_TRUE(waitUntil([] { return backend->openStreamCount() == 1; }));

    const PatientOwnerId id(QString::fromLatin1(seed::kOwnerJonasWeber));
    // This read also puts the customer into the cache, so there is an entry for the event to
    // evict.
    const auto before = QCoro::waitFor(repository.read(id));
    ASSERT_TRUE(before.isSuccess());

    // Another client renames the customer.
    ASSERT_TRUE(testing::renameAsAnotherClient(config(), clock, *before.data(), QStringLiteral("Weber-Krause")));

    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events.front().changedBy(), ChangedBy::otherClient);
    EXPECT_EQ(events.front().changeType(), ChangeType::updated);
    EXPECT_EQ(events.front().id(), id);
    const auto after = QCoro::waitFor(repository.read(id));
    ASSERT_TRUE(after.isSuccess());
    EXPECT_EQ(after.data()->lastName(), QStringLiteral("Weber-Krause"));
    // One read before the rename and one after it. A count of 1 would mean that the entry had
    // stayed in the cache.
    EXPECT_EQ(callCount(kRead), 2u);
    subscription.cancel();
    ASSERT_TRUE(waitUntil([] { return backend->openStreamCount() == 0; }));
}

TEST_F(PatientOwnerRepositoryTest, FailuresCarryTheirKeysAreLoggedAndLeaveNoEntry)
{
    const PatientOwnerId missing(QStringLiteral("00000000-0000-4000-8000-00000000dead"));
    const auto notFound = QCoro::waitFor(repository.read(missing));
    ASSERT_TRUE(notFound.isFailure());
    EXPECT_NE(dynamic_cast<const GrpcEntityNotFoundFailure*>(notFound.failure().get()), nullptr);
    EXPECT_EQ(notFound.failure()->errorCode(), QStringLiteral("error_StandardNotFound"));
    EXPECT_EQ(cache->getItem(missing.value()), nullptr);
    EXPECT_EQ(errorsLoggedBy(PatientOwnerRepositoryTulmApi::repositoryName()), 1u);

    // These bytes do not form a valid message, so the call itself is answered but its content
    // cannot be read.
    backend->script(kRead, fake::FakeReply::raw("\xff\xff not a message"));
    const auto garbage = QCoro::waitFor(repository.read(PatientOwnerId(QString::fromLatin1(seed::kOwnerTierheim))));
    backend->script(kRead, std::vector<fake::FakeReply>{});
    EXPECT_TRUE(garbage.isFailure()) << "a response that does not parse is a failure";
    // Neither the missing customer nor the unreadable answer has left an entry, so a later read is
    // not served from a failure.
    EXPECT_FALSE(cache->isNotEmpty());

    // A null customer ends in a failure result and not in a crash, and it is logged like the
    // others.
    EXPECT_TRUE(QCoro::waitFor(repository.create(nullptr)).isFailure());
    EXPECT_TRUE(QCoro::waitFor(repository.update(PatientOwner::build({.id = missing}))).isFailure());
    // One error each for the missing customer, the unreadable answer, the null customer and the
    // update of an unknown id.
    EXPECT_EQ(errorsLoggedBy(PatientOwnerRepositoryTulmApi::repositoryName()), 4u);
}

TEST_F(PatientOwnerRepositoryTest, ACreatedCustomerReadsBackWithTheBackendsEntryIdentifiers)
{
    // The entry has a type, an address and a random local key but no id, as a form would hand it
    // over for a new customer.
    const EMail entry = EMail::empty(EMailTypeReference(QString::fromLatin1(seed::kMailTypePrivate)))
                            .copyWith(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("neu@example.org"));
    const auto created = QCoro::waitFor(repository.create(
        PatientOwner::build({.isPerson = true,
                             .salutationApiValue = 2,
                             .firstName = QStringLiteral("Alex"),
                             .lastName = QStringLiteral("Neumann"),
                             .emailAddresses = {entry},
                             .country = CountryReference(QString::fromLatin1(seed::kCountryGermany))})));
    ASSERT_TRUE(created.isSuccess());
    EXPECT_FALSE(created.data().value().isEmpty());
    const auto sent =
        backend->calls("/PatientOwnerService/CreatePatientOwner").front().requestAs<CreatePatientOwnerRequest>();
    // Neither the customer nor the entry is sent with an id; the backend assigns both, as the read
    // below shows.
    EXPECT_TRUE(sent.patient_owner().mail_addresses(0).id().empty());
    EXPECT_TRUE(sent.patient_owner().id().empty());

    const auto read = QCoro::waitFor(repository.read(created.data()));
    ASSERT_TRUE(read.isSuccess());
    EXPECT_EQ(read.data()->salutation(), Salutation::diverse);
    ASSERT_EQ(read.data()->emailAddresses().size(), 1);
    const EMail& stored = read.data()->emailAddresses().front();
    EXPECT_FALSE(stored.id.isEmpty());
    // After reading, the backend's id is the local key and the random one is gone, so do not hold
    // on to a local key across a save. The entries still compare equal because e-mails go by type
    // and address alone; phone entries would not.
    EXPECT_EQ(stored.localId, stored.id);
    EXPECT_EQ(stored, entry);
}

TEST_F(PatientOwnerRepositoryTest, PagesRepeatTheRequestAndFindingUsesTheBackendsPage)
{
    // The store lists the ids in the order in which the backend pages them. More than six are
    // needed so that the second page of three, positions 3 to 5, is full.
    const std::vector<std::string> all = fake::ownerIdsOfPractice(**store, {});
    ASSERT_GT(all.size(), 6u);
    const auto second = QCoro::waitFor(repository.readAllIds(2, 3));
    ASSERT_TRUE(second.isSuccess());
    EXPECT_EQ(second.data().page, 2);
    EXPECT_EQ(second.data().pageSize, 3);
    ASSERT_EQ(second.data().ids.size(), 3);
    // Pages count from 1, so page 2 with size 3 starts at position (2 - 1) * 3 = 3.
    EXPECT_EQ(second.data().ids.front(), PatientOwnerId(QString::fromStdString(all[3])));

    // Page 3 with size 100 would start at position 200, past the end of the list. That is a
    // success with no ids, and page and size come back as they were asked for.
    const auto beyond = QCoro::waitFor(repository.readAllIds(3, 100));
    ASSERT_TRUE(beyond.isSuccess());
    EXPECT_EQ(beyond.data(), (PatientOwnerPage{{}, 3, 100}));

    // Position 4 with pages of three gives 4 / 3 = 1 full page before it, so the id is on page 2.
    const auto found = QCoro::waitFor(repository.findPageForId(PatientOwnerId(QString::fromStdString(all[4])), 3));
    ASSERT_TRUE(found.isSuccess());
    EXPECT_EQ(found.data().page, 2);
    EXPECT_EQ(found.data().pageSize, 3);
    EXPECT_TRUE(found.data().ids.contains(PatientOwnerId(QString::fromStdString(all[4]))));

    // Page 0 does not exist and is refused, unlike a page past the end. The failure's code is the
    // gRPC status number.
    const auto invalid = QCoro::waitFor(repository.readAllIds(0, 10));
    ASSERT_TRUE(invalid.isFailure());
    EXPECT_EQ(invalid.failure()->code(), int(grpc::StatusCode::INVALID_ARGUMENT));
}

} // namespace
} // namespace movra
