/*
 * Checks the cubits behind the two integration cards and the list of legal documents. The
 * integration tests start a cubit on the settings fakes, wait for its answer and compare the state
 * together with the content the card derives from it, including whether a secret may be copied.
 * One test collects log records and printed states to make sure that secrets appear in neither.
 * The legal document tests call plain functions and need no event loop, but those that compare
 * texts load the English localization first.
 */
#include "core/common/logging/log.h"
#include "core/components/features/tenant_settings/integrations_cubits.h"
#include "core/components/features/tenant_settings/legal_documents.h"
#include "kivo_localization/formatter/date_time_format.h"
#include "kivo_localization/l10n.h"
#include "tests/core/components/features/tenant_settings/fake_settings_repositories.h"

#include <gtest/gtest.h>

#include <sstream>

namespace movra {
namespace {

using namespace std::chrono_literals;
using testing::waitFor;

// Every log record of the test, whatever its level.
class AllLogRecords
{
public:
    // Replaces the process-wide logger, so records from any code that runs meanwhile are
    // collected, each as name|message on its own line.
    AllLogRecords()
    {
        LoggerConfig::instance().setLogger(std::make_shared<DevLogger>([this](const DeveloperLogRecord& record) {
            m_text->append(record.name + QLatin1Char('|') + record.message + QLatin1Char('\n'));
        }));
    }
    // The installed callback captures `this`, so it has to be replaced before the object goes
    // away. A default DevLogger takes its place, not the logger that was set before.
    ~AllLogRecords() { LoggerConfig::instance().setLogger(std::make_shared<DevLogger>()); }
    const QString& text() const { return *m_text; }

private:
    std::shared_ptr<QString> m_text = std::make_shared<QString>();
};

// `users` must stay declared before `cubit`, because members are initialized in that order and the
// cubit is built from it.
class AntechApiCubitTest : public ::testing::Test
{
protected:
    std::shared_ptr<testing::SettingsUsers> users = std::make_shared<testing::SettingsUsers>();
    AntechApiCubit cubit{users};

    // Call it after a method that starts loading; with nothing loading it returns at once. A
    // timeout marks the test as failed but leaves only this helper, so the calling test goes on.
    void settle()
    {
        ASSERT_TRUE(waitFor([&] { return !cubit.state().isLoading; }));
    }
};

TEST_F(AntechApiCubitTest, StoredCredentialsAreShownButTheSecretIsNotCopyable)
{
    cubit.init();
    settle();
    EXPECT_EQ(cubit.state(), AntechApiItemState::read(QStringLiteral("client-1"), QStringLiteral("secret-1")));
    EXPECT_EQ(antechApiContent(cubit.state()), AntechApiContent::storedCredentials);
    // A secret read back from the backend is shown without the copy action, which is kept for one
    // just requested or renewed.
    EXPECT_FALSE(cubit.state().isSecretCopyable());
}

TEST_F(AntechApiCubitTest, WithoutCredentialsOffersAddAndARequestGivesCopyableOnes)
{
    // The error code makes the difference: with the not-found key the failed read means that there
    // are no credentials yet, so the card offers to add some. A failure without that code is shown
    // as an error.
    users->onReadUagAccess.answers(Result<AntechUserAuthenticationAccess>::failure(
        testing::grpcFailure(QStringLiteral("none"), uagAccessNotFoundKey())));
    cubit.init();
    settle();
    EXPECT_EQ(cubit.state(), AntechApiItemState::request());
    EXPECT_EQ(antechApiContent(cubit.state()), AntechApiContent::addButton);

    cubit.request();
    settle();
    EXPECT_EQ(cubit.state(), AntechApiItemState::request(QStringLiteral("client-2"), QStringLiteral("secret-2")));
    EXPECT_EQ(antechApiContent(cubit.state()), AntechApiContent::freshCredentials);
    EXPECT_TRUE(cubit.state().isSecretCopyable());
}

TEST_F(AntechApiCubitTest, RenewGivesANewCopyableSecret)
{
    cubit.init();
    settle();
    cubit.renew();
    settle();
    EXPECT_EQ(cubit.state().kind, AntechApiStateKind::renew);
    // The fake returns secret-3 for a renewal only, so this value proves that the state comes from
    // the renewal and not from the earlier read of secret-1.
    EXPECT_EQ(cubit.state().secret, std::optional<QString>(QStringLiteral("secret-3")));
    EXPECT_EQ(antechApiContent(cubit.state()), AntechApiContent::freshCredentials);
    EXPECT_EQ(users->onRenewUagAccess.count(), 1);
}

TEST_F(AntechApiCubitTest, OtherFailureStaysShownWhileTheRetryRequestRuns)
{
    const FailurePtr failure = testing::grpcFailure(QStringLiteral("backend down"));
    users->onReadUagAccess.answers(Result<AntechUserAuthenticationAccess>::failure(failure));
    cubit.init();
    settle();
    EXPECT_EQ(antechApiContent(cubit.state()), AntechApiContent::failure);
    EXPECT_EQ(cubit.state().kind, AntechApiStateKind::base);

    // The delay keeps the request pending for a while, so the state during loading can be told
    // from the final one.
    users->answerAfter(20ms);
    std::vector<AntechApiContent> shown;
    // Subscribed after the first load has settled, so the list holds just the changes caused by
    // the request.
    cubit.subscribe(nullptr, [&](const AntechApiItemState&, const AntechApiItemState& current) {
        shown.push_back(antechApiContent(current));
    });
    cubit.request(); // the retry action requests; it does not read again
    settle();
    // Two changes are expected: loading, which still shows the old failure, and then the result.
    // An extra state in between would make the card flicker and fails here.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], AntechApiContent::failure);
    EXPECT_EQ(shown[1], AntechApiContent::freshCredentials);
    EXPECT_EQ(users->onReadUagAccess.count(), 1);
    EXPECT_EQ(users->onRequestUagAccess.count(), 1);
}

TEST_F(AntechApiCubitTest, CopiesForLoadingLoseTheirKindButKeepTheValues)
{
    const AntechApiItemState renewed = AntechApiItemState::renew(QStringLiteral("i"), QStringLiteral("s"));
    // A copy falls back to the base kind even though its source was a renewal. As copying depends
    // on the kind, the secret cannot be copied while loading, although its value is kept.
    const AntechApiItemState loading = renewed.copyWith(std::nullopt, true);
    EXPECT_EQ(loading.kind, AntechApiStateKind::base);
    EXPECT_EQ(loading.secret, renewed.secret);
    EXPECT_FALSE(loading.isSecretCopyable());
}

TEST(IntegrationSecretsTest, NeverInLogsOrTextForms)
{
    AllLogRecords log;
    auto users = std::make_shared<testing::SettingsUsers>();
    {
        // The cubits end with this block, before the log is searched, so records written while
        // they are destroyed are covered too.
        AntechApiCubit cubit{users};
        cubit.init();
        ASSERT_TRUE(waitFor([&] { return !cubit.state().isLoading; }));
        cubit.renew();
        ASSERT_TRUE(waitFor([&] { return cubit.state().kind == AntechApiStateKind::renew; }));
        std::ostringstream text;
        // GoogleTest uses PrintTo to print values in failed checks, so a secret in this text would
        // end up in test output.
        PrintTo(cubit.state(), &text);
        EXPECT_EQ(text.str().find("secret-3"), std::string::npos) << text.str();
        // The placeholder shows that the printed state did have a secret; without this check an
        // empty state would pass as well.
        EXPECT_NE(text.str().find("<hidden>"), std::string::npos);

        MovraApiItemCubit key{users};
        key.init();
        ASSERT_TRUE(waitFor([&] { return key.state().webApiKey.has_value(); }));
        std::ostringstream keyText;
        PrintTo(key.state(), &keyText);
        EXPECT_EQ(keyText.str().find("web-key-123"), std::string::npos);
    }
    const AntechUserAuthenticationAccess access{QStringLiteral("client-1"), QStringLiteral("secret-1")};
    EXPECT_FALSE(access.toString().contains(QStringLiteral("secret-1")));
    // secret-1 comes from the first read, secret-3 from the renewal and web-key-123 from the key
    // card, so each load made above is covered.
    for (const char* secret : {"secret-1", "secret-3", "web-key-123"}) {
        EXPECT_FALSE(log.text().contains(QLatin1String(secret))) << secret;
    }
}

TEST(MovraApiItemCubitTest, FailedReadThenRefreshShowsTheKey)
{
    auto users = std::make_shared<testing::SettingsUsers>();
    users->onReadWebApiKey.answers(Result<QString>::failure(testing::grpcFailure(QStringLiteral("nope"))));
    MovraApiItemCubit cubit{users};
    cubit.init();
    ASSERT_TRUE(waitFor([&] { return cubit.state().failure != nullptr; }));
    EXPECT_FALSE(cubit.state().webApiKey);
    // The second init on the same cubit acts as the refresh. It has to clear the earlier failure
    // as well as set the key.
    users->onReadWebApiKey.answers(Result<QString>::success(QStringLiteral("web-key-9")));
    cubit.init();
    ASSERT_TRUE(waitFor([&] { return cubit.state().webApiKey.has_value(); }));
    EXPECT_FALSE(cubit.state().failure);
    EXPECT_EQ(*cubit.state().webApiKey, QStringLiteral("web-key-9"));
}

// --- Legal documents -------------------------------------------------------------------------

TEST(LegalDocumentsTest, OnlyPlainHttpsAddressesAreOpened)
{
    // Spaces around an address are tolerated. Otherwise it needs the https scheme and a host, and
    // must not carry a user name or password: the user:pw row is refused although its scheme and
    // host equal those of accepted rows.
    const struct
    {
        const char* address;
        bool accepted;
    } cases[] = {
        {"https://www.movra.com/kivo-datenschutzbestimmungen/#AGB", true},
        {"  https://www.movra.com/x  ", true},
        {"http://www.movra.com/x", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https:///no-host", false},
        {"https://user:pw@www.movra.com/", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(safeDocumentUrl(QString::fromLatin1(c.address)).has_value(), c.accepted) << c.address;
    }
}

TEST(LegalDocumentsTest, UserDocumentsShowAcceptanceOnlyWhenAccepted)
{
    L10n::load(u"en");
    LegalData legal;
    // Only the terms of use get a time, so the privacy policy in the same list shows how a
    // document without acceptance looks: its text stays empty.
    legal.termsOfUseAgreementTimestampUtc = DateTime::utc(2025, 3, 4, 10, 30);
    const MovraUserHuman user(UniqueId(QStringLiteral("b")), UserId(QStringLiteral("u")), QString(), {}, legal);
    const QList<LegalDocument> documents = userLegalDocuments(user);
    // The size is asserted first because the lines below index into the list.
    ASSERT_EQ(documents.size(), 2);
    EXPECT_EQ(documents[0].title, QStringLiteral("Software terms"));
    EXPECT_TRUE(documents[0].acceptedText.startsWith(QStringLiteral("Accepted on ")));
    EXPECT_EQ(documents[1].title, QStringLiteral("Privacy policy"));
    EXPECT_TRUE(documents[1].acceptedText.isEmpty());
    for (const LegalDocument& document : documents) {
        ASSERT_TRUE(document.url.has_value());
        EXPECT_EQ(document.url->scheme(), QStringLiteral("https"));
    }
    EXPECT_EQ(documents[0].url->fragment(), QStringLiteral("Software"));
    EXPECT_EQ(documents[1].url->fragment(), QStringLiteral("Datenschutzbestimmungen"));
}

TEST(LegalDocumentsTest, PracticeTermsWithoutTimeShowTheEpochInLocalTime)
{
    L10n::load(u"en");
    TenantTenant tenant;
    // No acceptance time is set. Unlike the user documents, the practice terms then still show an
    // acceptance text, with the epoch as its time.
    const QList<LegalDocument> documents = tenantLegalDocuments(tenant);
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents[0].title, QStringLiteral("Terms and conditions"));
    EXPECT_EQ(documents[0].url->fragment(), QStringLiteral("AGB"));
    // The expected text comes from the same formatter, given 0 ms since the epoch in UTC, so the
    // result does not depend on the time zone of the machine.
    const QString local = DateTimeExtension::formattedDateTime(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    EXPECT_EQ(documents[0].acceptedText, QStringLiteral("Accepted on ") + local);
}

} // namespace
} // namespace movra
