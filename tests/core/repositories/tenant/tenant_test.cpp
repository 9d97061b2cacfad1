/*
 * Checks how practice records are turned into entities and back, first in the mapper alone and
 * then through the repository against a seeded backend. The fixture holds two repositories: signIn
 * has no interceptor, so practice and token come from the arguments of a call, while session adds
 * one practice to its calls by itself. Besides the results, the tests read headers and bodies of
 * the recorded calls, which shows what was sent even when the backend refuses. Images are written
 * through calls of their own and checked by reading the practice again.
 */
#include "core/repositories/tenant/data/tenant_mappers.h"
#include "core/repositories/tenant/data/tenant_repository_tulm_api.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tests/core/repositories/reference_data/repository_test_support.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace movra {
namespace {

namespace seed = fake::seed;

TEST(TenantMapper, AbsentValuesAndEntryIdentifiers)
{
    // The terms timestamp, both images and the state are left unset, so the checks below see what
    // the mapper puts in place of absent values.
    Tenant_TenantServiceDto message;
    message.set_id("t-1");
    message.set_name("Praxis");
    message.mutable_address()->set_country_id("de");
    // Given in descending order, so a mapper that sorted by id would be noticed in the outgoing
    // message.
    for (const char* id : {"m-2", "m-1"}) {
        auto* mail = message.add_mail_addresses();
        mail->set_id(id);
        mail->set_mail_address(std::string(id) + "@example.org");
        mail->set_type_id("type-mail");
    }
    auto* phone = message.add_phone_numbers();
    phone->set_id("p-1");
    phone->set_prefix("+49");
    phone->set_phone_number("221");
    phone->set_type_id("type-phone");
    // True here, so that the false in the outgoing message below shows the flag being left out and
    // not merely copied.
    message.set_is_imaging_activated(true);

    const TenantTenant tenant = TenantTenantMapper::toEntity(message);
    // An absent timestamp becomes the epoch instead of an empty value, and goes back out as a
    // present field with 0 seconds. Absence therefore does not survive a round trip.
    EXPECT_EQ(tenant.generalTermsAcceptedTimestampUtc, DateTime::utc(1970));
    EXPECT_EQ(tenant.avatarLink, QString());
    EXPECT_EQ(tenant.logoLink, QString());
    ASSERT_EQ(tenant.emailAddresses.size(), 2);
    EXPECT_EQ(tenant.emailAddresses[0].id, "m-2");
    // Entries read from the wire take their wire id as the local id too.
    EXPECT_EQ(tenant.emailAddresses[0].localId, "m-2");
    EXPECT_EQ(tenant.phoneNumbers[0].localId, "p-1");
    ASSERT_TRUE(tenant.address.countryState); // always present, empty when the wire has none
    EXPECT_TRUE(tenant.address.countryState->id().value().isEmpty());

    Address noState = tenant.address;
    // An entity may lack the state object although reading a message creates one; writing must
    // then send an empty state id and not dereference the null pointer.
    noState.countryState.reset();
    TenantTenant saved = tenant;
    saved.address = noState;
    const Tenant_TenantServiceDto sent = TenantTenantMapper::toDto(saved);
    EXPECT_EQ(sent.address().state_id(), "");
    EXPECT_TRUE(sent.has_general_terms_accepted_timestamp_utc());
    EXPECT_EQ(sent.general_terms_accepted_timestamp_utc().seconds(), 0);
    EXPECT_EQ(sent.mail_addresses(0).id(), "m-2");
    EXPECT_EQ(sent.mail_addresses(1).id(), "m-1");
    EXPECT_EQ(sent.phone_numbers(0).prefix(), "+49");
    // Images, agreements and the imaging switch change only through their own calls.
    EXPECT_FALSE(sent.has_avatar_url());
    EXPECT_FALSE(sent.has_logo_url());
    EXPECT_FALSE(sent.is_imaging_activated());
    // Reading back creates a state object again, which saved lacks. The expected value therefore
    // takes its address from tenant, while nullopt leaves the other members as they are.
    EXPECT_EQ(TenantTenantMapper::toEntity(sent),
              saved.copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, tenant.address));
}

TEST(TenantMapper, ApiFailureNamesTheCaughtObject)
{
    // The failure's message is a fixed prefix followed by the caught object's text. No backend
    // error code is involved, so the default one is reported.
    const ApiFailure failure(std::make_shared<ExceptionError>(QStringLiteral("broken response")));
    EXPECT_EQ(failure.code(), 2000);
    EXPECT_EQ(failure.message(), "Api failure: broken response");
    EXPECT_EQ(failure.errorCode(), Failure::defaultErrorCode());
}

// Stands in for the session: names the practice of every call.
class PracticeInterceptor : public TulmApiInterceptor
{
public:
    explicit PracticeInterceptor(QString practice) : m_practice(std::move(practice)) {}
    void onCallCreated(CallMetadata& metadata) const override { metadata.set(TulmMetadata::tenantId, m_practice); }

private:
    QString m_practice;
};

// Both repositories talk to the same recorded backend, so lastCall returns the latest call on a
// path whichever of them made it.
class TenantRepositoryTest : public testing::SeededBackendTest
{
protected:
    TenantRepositoryTulmApi signIn{std::make_shared<TenantDataSourceTulmApi>(config())};
    TenantRepositoryTulmApi session{std::make_shared<TenantDataSourceTulmApi>(
        config(),
        TulmApiInterceptors{std::make_shared<PracticeInterceptor>(QString::fromLatin1(seed::kPracticeStadtpark))})};

    // Calling back() on an empty container is undefined, so a path without calls yields a default
    // FakeCall. The result is returned by value because calls is a local copy.
    static fake::FakeCall lastCall(const std::string& path)
    {
        const auto calls = backend->calls(path);
        return calls.empty() ? fake::FakeCall{} : calls.back();
    }
};

// One row of arguments and the headers they must lead to. An empty token or practice stands for
// one that is not given.
struct BranchCase
{
    const char* name;
    const char* token;
    const char* practice;
    int expectedBranches; // -1: the backend refuses
    bool sendsAuthorization;
    bool sendsPractice;
};

// The fixture already derives from GoogleTest's Test class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class BranchMetadata : public TenantRepositoryTest, public ::testing::WithParamInterface<BranchCase>
{
};

TEST_P(BranchMetadata, SendsOnlyWhatIsGiven)
{
    const BranchCase& c = GetParam();
    const auto branches = QCoro::waitFor(signIn.readAllBranchesForTenant(c.token, c.practice));
    const auto call = lastCall("/TenantService/ReadAllBranchesForTenant");
    // Presence is compared in both directions, so a header sent with an empty value fails as
    // surely as a missing one.
    EXPECT_EQ(call.header("authorization").has_value(), c.sendsAuthorization);
    EXPECT_EQ(call.header("tenant-id").has_value(), c.sendsPractice);
    // This header goes with the practice, not with the token: the PracticeOnly row expects it
    // without any authorization.
    EXPECT_EQ(call.header("no-cache-first-req").has_value(), c.sendsPractice);
    if (c.expectedBranches < 0) {
        ASSERT_TRUE(branches.isFailure());
        // The refusal must arrive as a gRPC failure in the result, and is logged once.
        EXPECT_TRUE(std::dynamic_pointer_cast<const GrpcFailure>(branches.failure()));
        EXPECT_EQ(errorsLoggedBy(TenantRepositoryTulmApi::repositoryName()), 1u);
    } else {
        ASSERT_TRUE(branches.isSuccess());
        EXPECT_EQ(branches.data().size(), c.expectedBranches);
    }
}

// The two practices have different numbers of branches, 2 and 1, so the counts also show that the
// practice sent is the one answered for. The last argument turns the row's name into the test
// name, which must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Branches, BranchMetadata,
                         ::testing::Values(BranchCase{"Nothing", "", "", -1, false, false},
                                           BranchCase{"PracticeOnly", "", seed::kPracticeStadtpark, 2, false, true},
                                           BranchCase{"TokenAndPractice", "tok", seed::kPracticeFarm, 1, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TenantRepositoryTest, ReadTenantNamesThePracticeButNeverSkipsTheCache)
{
    // The id given here is not part of the session; it travels as the tenant-id header of this one
    // call.
    const auto tenant = QCoro::waitFor(signIn.readTenant(TenantId(QString::fromLatin1(seed::kPracticeHorseClinic))));
    ASSERT_TRUE(tenant.isSuccess());
    EXPECT_EQ(tenant.data().name, "Pferdeklinik Münsterland");
    auto call = lastCall("/TenantService/ReadCurrentTenant");
    EXPECT_EQ(call.header("tenant-id").value_or(""), seed::kPracticeHorseClinic);
    // Without a token argument the authorization header is left out altogether.
    EXPECT_FALSE(call.header("authorization"));
    EXPECT_FALSE(call.header("no-cache-first-req"));

    ASSERT_TRUE(
        QCoro::waitFor(signIn.readTenant(TenantId(QString::fromLatin1(seed::kPracticeFarm)), QStringLiteral("tok")))
            .isSuccess());
    call = lastCall("/TenantService/ReadCurrentTenant");
    // The caller passes the bare token and the scheme word is put in front on the way out.
    EXPECT_EQ(call.header("authorization").value_or(""), "Bearer tok");
    // Unlike reading the branches, which sends this header whenever a practice is given, reading a
    // practice leaves it out with or without a token.
    EXPECT_FALSE(call.header("no-cache-first-req"));
}

TEST_F(TenantRepositoryTest, CurrentTenantFailureIsAResult)
{
    // No practice is named by this repository, so the backend finds none, and this arrives as a
    // failed result. The same call through session succeeds because its interceptor adds the
    // header.
    const auto none = QCoro::waitFor(signIn.readCurrentTenant());
    ASSERT_TRUE(none.isFailure());
    EXPECT_TRUE(std::dynamic_pointer_cast<const GrpcEntityNotFoundFailure>(none.failure()));
    const auto current = QCoro::waitFor(session.readCurrentTenant());
    ASSERT_TRUE(current.isSuccess());
    EXPECT_EQ(current.data().id.value(), seed::kPracticeStadtpark);
}

TEST_F(TenantRepositoryTest, UpdateKeepsImagesAndAssignsEntryIdentifiers)
{
    // The hex escape ends before the P, which is no hex digit, so the literal has 1 + 9 = 10
    // bytes, the length passed.
    const auto logo = QCoro::waitFor(session.updateLogo(QByteArray("\x89PNG-bytes", 10)));
    ASSERT_TRUE(logo.isSuccess());
    // The link is optional even in a successful result, so it is checked before being dereferenced
    // below.
    ASSERT_TRUE(logo.data());
    TenantTenant tenant = QCoro::waitFor(session.readCurrentTenant()).data();
    EXPECT_EQ(tenant.logoLink, *logo.data());

    // The new address is built from an empty entry and appended to a copy of the list, so after
    // saving it is expected at index 1, behind the existing one.
    QList<EMail> mails = tenant.emailAddresses;
    mails.push_back(
        EMail::empty(EMailTypeReference(QString::fromLatin1(seed::kMailTypeBusiness)))
            .copyWith(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("labor@stadtpark-vet.example.org")));
    // nullopt keeps a member as it is; only the name and the list of addresses are replaced.
    const auto saved = QCoro::waitFor(
        session.updateCurrentTenant(tenant.copyWith(std::nullopt, QStringLiteral("Tierarztpraxis am Stadtpark GmbH"),
                                                    std::nullopt, std::nullopt, std::nullopt, mails)));
    ASSERT_TRUE(saved.isSuccess());
    // Read again, so that the checks apply to what was stored and not to the entity that was sent.
    const TenantTenant reread = QCoro::waitFor(session.readCurrentTenant()).data();
    EXPECT_EQ(reread.name, "Tierarztpraxis am Stadtpark GmbH");
    // The update message carries no logo link, as the mapper test shows, so the stored image must
    // outlive an update that does not mention it.
    EXPECT_EQ(reread.logoLink, *logo.data());
    ASSERT_EQ(reread.emailAddresses.size(), 2);
    // The stored entry must come back with an id of its own, which later updates can refer to.
    EXPECT_FALSE(reread.emailAddresses[1].id.isEmpty());
    EXPECT_EQ(reread.emailAddresses[1].address, "labor@stadtpark-vet.example.org");

    ASSERT_TRUE(QCoro::waitFor(session.deleteLogo()).isSuccess());
    // After deletion the link is absent on the wire and reads as an empty text, just like one that
    // was never set.
    EXPECT_EQ(QCoro::waitFor(session.readCurrentTenant()).data().logoLink, QString());
}

TEST_F(TenantRepositoryTest, UploadWithoutBytesSendsAnEmptyImage)
{
    const auto result = QCoro::waitFor(session.updateAvatar(std::nullopt));
    // A missing image does not stop the call on the client: the request goes out with an empty
    // field, and the refusal checked next is the backend's.
    EXPECT_TRUE(lastCall("/TenantService/UploadAvatar").requestAs<UploadAvatarRequest>().image().empty());
    ASSERT_TRUE(result.isFailure()); // the fake refuses an empty image, as the backend does
    EXPECT_EQ(result.failure()->errorCode(), "error_ImageEmpty");
}

} // namespace
} // namespace movra
