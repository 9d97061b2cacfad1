/*
 * Checks the pieces of the OAuth sign-in one by one, with no server or network: the PKCE pair, the
 * endpoint addresses, the authorization code grant, the parsing of token answers and the
 * credentials built from them. A grant has a fixed order of use: authorizationUrl() comes first
 * and fixes the state and redirect address, which handleCallback() and tokenRequestForm() then
 * depend on. A parsed token answer becomes credentials only in a separate step, which applies the
 * rules about lifetime and fallback values.
 */
#include "core/authentication/oauth/authorization_code_grant.h"
#include "core/authentication/oauth/pkce.h"
#include "core/authentication/oauth/sign_in_settings.h"
#include "core/authentication/oauth/token_client.h"

#include <QDebug>
#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace movra::auth {
namespace {

// A known pair pins the whole calculation: SHA-256 over the verifier's text, then base64url
// without padding. The 32 hash bytes give 43 characters; ordinary base64 would differ in its
// alphabet and add a trailing equals sign.
TEST(Pkce, ChallengeMatchesRfc7636AppendixB)
{
    EXPECT_EQ(pkce::codeChallengeS256(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

// 128 is the longest verifier PKCE permits, so a longer one would be refused by a provider that
// keeps to the standard.
TEST(Pkce, VerifierIs128UnreservedCharactersAndFresh)
{
    const QString first = pkce::generateCodeVerifier();
    const QString second = pkce::generateCodeVerifier();
    EXPECT_EQ(first.size(), 128);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9._~-]{128}$")).match(first).hasMatch())
        << first.toStdString();
    EXPECT_NE(first, second);
    // Over many draws every class of the alphabet turns up, including the rare punctuation.
    QString many;
    // 50 verifiers make 6400 characters. Drawn evenly from the 66 allowed ones, each should turn
    // up about 97 times, so a missing one points to a gap in the alphabet and not to bad luck.
    for (int i = 0; i < 50; ++i) {
        many += pkce::generateCodeVerifier();
    }
    for (const char c : {'A', 'z', '0', '9', '-', '.', '_', '~'}) {
        EXPECT_TRUE(many.contains(QLatin1Char(c))) << c;
    }
}

// Leaves the scheme and the redirect address at their defaults, and the tests below rely on both:
// https for the endpoints and localhost:55533 for the redirect.
SignInSettings settings()
{
    SignInSettings s;
    s.loginPageHost = QStringLiteral("login.example.test");
    s.tenantDirectory = QStringLiteral("movratest.directory.test");
    s.policy = QStringLiteral("B2C_1_Movra_SignUpSignIn");
    s.clientId = QStringLiteral("11111111-2222-3333-4444-555555555555");
    return s;
}

TEST(SignInSettings, EndpointsAndRedirect)
{
    const SignInSettings s = settings();
    // The path is put together from the directory, the policy and a fixed ending; the two
    // endpoints differ only in the last segment.
    EXPECT_EQ(
        s.authorizationEndpoint().toString(),
        QStringLiteral(
            "https://login.example.test/movratest.directory.test/B2C_1_Movra_SignUpSignIn/oauth2/v2.0/authorize"));
    EXPECT_EQ(s.tokenEndpoint().toString(),
              QStringLiteral(
                  "https://login.example.test/movratest.directory.test/B2C_1_Movra_SignUpSignIn/oauth2/v2.0/token"));
    EXPECT_EQ(s.redirectUri.toString(), QStringLiteral("http://localhost:55533/auth.html"));

    SignInSettings local = s;
    local.scheme = QStringLiteral("http");
    local.loginPageHost = QStringLiteral("127.0.0.1:55534");
    EXPECT_EQ(local.tokenEndpoint().port(), 55534);
    EXPECT_EQ(local.tokenEndpoint().host(), QStringLiteral("127.0.0.1"));
}

TEST(SignInSettings, FromTheEnvironmentsConfiguration)
{
    AppConfig config;
    // The directory in the address is the tenant joined to the configured suffix: "movradev" and
    // ".directory.test" become "movradev.directory.test". The suffix brings its own dot.
    config.oAuthConfig.tenant = QStringLiteral("movradev");
    config.oAuthConfig.clientId = QStringLiteral("cid");
    config.oAuthConfig.policy = QStringLiteral("B2C_1_Movra_SignUpSignIn");
    config.oAuthConfig.loginPageHost = QStringLiteral("127.0.0.1:55534");
    config.oAuthConfig.winAuthRedirect = QStringLiteral("http://localhost:55533/auth.html");
    config.identityProvider.scheme = QStringLiteral("http");
    config.identityProvider.directorySuffix = QStringLiteral(".directory.test");
    const SignInSettings s = SignInSettings::fromConfig(config);
    EXPECT_EQ(s.authorizationEndpoint().toString(),
              QStringLiteral(
                  "http://127.0.0.1:55534/movradev.directory.test/B2C_1_Movra_SignUpSignIn/oauth2/v2.0/authorize"));
    EXPECT_EQ(s.clientId, QStringLiteral("cid"));
    EXPECT_EQ(s.redirectUri, SignInSettings::defaultRedirectUri());
}

TEST(SignInSettings, TokensOnlyOverTlsOrLoopback)
{
    const struct
    {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://login.example.test/t/token", true}, {"http://127.0.0.1:4000/t/token", true},
        {"http://localhost:4000/t/token", true},      {"http://[::1]:4000/t/token", true},
        {"http://login.example.test/t/token", false}, {"http://10.0.0.1/t/token", false},
        {"ftp://127.0.0.1/t/token", false},           {"https:///nohost", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isAllowedTokenEndpoint(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
    }
}

TEST(AuthorizationCodeGrant, UrlCarriesExactlyTheParametersInOrder)
{
    const SignInSettings s = settings();
    // The same verifier as in the PKCE test above, so the challenge expected in the address is the
    // known one.
    const QString verifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    AuthorizationCodeGrant grant(s.clientId, s.authorizationEndpoint(), s.tokenEndpoint(), verifier);
    // The client id doubles as a scope here. The scopes are joined with a space into one
    // parameter.
    const auto url = grant.authorizationUrl(s.redirectUri, {s.clientId, QStringLiteral("offline_access")},
                                            QStringLiteral("state-1"),
                                            {{QStringLiteral("prompt"), QStringLiteral("login")},
                                             {QStringLiteral("login_hint"), QStringLiteral("vet+one@example.test")}});
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->toString(QUrl::RemoveQuery), s.authorizationEndpoint().toString());

    // The caller's extra parameters come first, then the grant's own. Comparing lists makes a
    // missing, repeated or reordered parameter fail the test.
    const QList<QPair<QString, QString>> expected{
        {"prompt", "login"},
        {"login_hint", "vet+one@example.test"},
        {"response_type", "code"},
        {"client_id", s.clientId},
        {"redirect_uri", "http://localhost:55533/auth.html"},
        {"code_challenge", "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"},
        {"code_challenge_method", "S256"},
        {"state", "state-1"},
        {"scope", s.clientId + " offline_access"},
    };
    EXPECT_EQ(QUrlQuery(*url).queryItems(QUrl::FullyDecoded), expected);
    // Delimiters inside values are encoded, so the provider reads them back unchanged.
    const QString raw = url->query(QUrl::FullyEncoded);
    // A bare plus sign would be read as a space by a provider that decodes forms, turning
    // "vet+one" into "vet one"; hence %2B.
    EXPECT_TRUE(raw.contains(QStringLiteral("login_hint=vet%2Bone%40example.test"))) << raw.toStdString();
    EXPECT_TRUE(raw.contains(QStringLiteral("redirect_uri=http%3A%2F%2Flocalhost%3A55533%2Fauth.html")));
    EXPECT_TRUE(raw.contains(QStringLiteral("offline_access")));

    // A grant hands out its address only once.
    EXPECT_FALSE(grant.authorizationUrl(s.redirectUri, {}, QStringLiteral("state-2")).has_value());
}

// An empty hint must still appear as a parameter with no value. Dropping empty values while
// building the address would break this.
TEST(AuthorizationCodeGrant, EmptyLoginHintIsStillSent)
{
    const SignInSettings s = settings();
    AuthorizationCodeGrant grant(s.clientId, s.authorizationEndpoint(), s.tokenEndpoint(),
                                 pkce::generateCodeVerifier());
    const auto url = grant.authorizationUrl(
        s.redirectUri, {}, QStringLiteral("s"),
        {{QStringLiteral("prompt"), QStringLiteral("login")}, {QStringLiteral("login_hint"), QString()}});
    ASSERT_TRUE(url);
    const QUrlQuery query(*url);
    EXPECT_TRUE(query.hasQueryItem(QStringLiteral("login_hint")));
    EXPECT_TRUE(query.queryItemValue(QStringLiteral("login_hint")).isEmpty());
}

TEST(AuthorizationCodeGrant, CallbackOutcomes)
{
    const SignInSettings s = settings();
    AuthorizationCodeGrant grant(s.clientId, s.authorizationEndpoint(), s.tokenEndpoint(), QStringLiteral("v"));
    // Has to come before the callbacks, since it gives the grant the state they are compared with.
    ASSERT_TRUE(grant.authorizationUrl(s.redirectUri, {}, QStringLiteral("good-state")));
    using Kind = AuthorizationCallback::Kind;
    // The cases fix the order of the checks: state first, then a provider error, then the code. So
    // "error=server_error" with a matching state is a provider error even though a code came
    // along, and an empty code counts as a missing one.
    const struct
    {
        const char* query;
        Kind kind;
        const char* error;
    } cases[] = {
        {"code=abc&state=good-state", Kind::Code, ""},
        {"code=abc&state=other", Kind::Invalid, "State mismatch"},
        {"code=abc", Kind::Invalid, "State mismatch"},
        {"code=abc&state=", Kind::Invalid, "State mismatch"},
        {"state=good-state", Kind::Invalid, "Missing authorization code"},
        {"code=&state=good-state", Kind::Invalid, "Missing authorization code"},
        {"error=access_denied&error_description=cancelled&state=good-state", Kind::ProviderError, "access_denied"},
        {"error=server_error&state=good-state&code=abc", Kind::ProviderError, "server_error"},
        // A provider error with a foreign state is a foreign callback, not a refusal.
        {"error=access_denied&state=other", Kind::Invalid, "State mismatch"},
    };
    for (const auto& c : cases) {
        const AuthorizationCallback result = grant.handleCallback(QUrlQuery(QString::fromLatin1(c.query)));
        EXPECT_EQ(result.kind, c.kind) << c.query;
        EXPECT_EQ(result.error, QString::fromLatin1(c.error)) << c.query;
        EXPECT_FALSE(result.message().contains(QStringLiteral("abc"))) << "code leaked into " << c.query;
    }
    // The same grant has already handled nine callbacks and still accepts a good one, so handling
    // a callback does not use it up.
    EXPECT_EQ(grant.handleCallback(QUrlQuery(QStringLiteral("code=abc&state=good-state"))).code, QStringLiteral("abc"));
}

TEST(AuthorizationCodeGrant, TokenRequestFormAndEncoding)
{
    const SignInSettings s = settings();
    AuthorizationCodeGrant grant(s.clientId, s.authorizationEndpoint(), s.tokenEndpoint(),
                                 QStringLiteral("verifier~._-"));
    // The token request must repeat the redirect address of the authorization request, and the
    // grant takes it from this call.
    ASSERT_TRUE(grant.authorizationUrl(s.redirectUri, {}, QStringLiteral("st")));
    // The form holds the raw values; escaping is left to encodeForm(). Escaping here as well would
    // encode the code twice.
    const FormFields form = grant.tokenRequestForm(QStringLiteral("a+b&c=d%"));
    const FormFields expected{
        {"grant_type", "authorization_code"},
        {"code", "a+b&c=d%"},
        {"redirect_uri", "http://localhost:55533/auth.html"},
        {"code_verifier", "verifier~._-"},
        {"client_id", s.clientId},
    };
    EXPECT_EQ(form, expected);
    // Names are escaped like values, and a space becomes %20, not a plus sign. In "a+b&c=d%" the
    // four special characters turn into %2B, %26, %3D and %25.
    EXPECT_EQ(encodeForm({{"code", "a+b&c=d%"}, {"x y", "1 2"}}), QByteArray("code=a%2Bb%26c%3Dd%25&x%20y=1%202"));
}

TEST(TokenResponse, Parsing)
{
    const struct
    {
        int status;
        const char* body;
        bool ok;
        const char* expectMessage; // for errors
        // Empty when the lifetime is absent, negative or not a number. Such an answer still
        // parses; it is credentialsFromResponse() that refuses it. A number sent as text, like
        // "120", is accepted.
        std::optional<qint64> expiresIn;
        // An empty refresh token counts as none, so that it cannot displace an earlier one.
        bool hasRefresh;
    } cases[] = {
        {200,
         R"({"access_token":"A","refresh_token":"R","expires_in":3600,"scope":"x offline_access","token_type":"Bearer"})",
         true, "", 3600, true},
        {200, R"({"access_token":"A","expires_in":"120"})", true, "", 120, false},
        {200, R"({"access_token":"A"})", true, "", std::nullopt, false},
        {200, R"({"access_token":"A","expires_in":-5})", true, "", std::nullopt, false},
        {200, R"({"access_token":"A","expires_in":"soon"})", true, "", std::nullopt, false},
        {200, R"({"access_token":"A","refresh_token":""})", true, "", std::nullopt, false},
        {200, R"({"refresh_token":"R"})", false, "Token response without access token", std::nullopt, false},
        {200, R"(not json)", false, "Token response is not a JSON object", std::nullopt, false},
        {200, R"([1,2])", false, "Token response is not a JSON object", std::nullopt, false},
        {400, R"({"error":"invalid_grant","error_description":"expired"})", false,
         "Token endpoint refused: invalid_grant: expired", std::nullopt, false},
        {500, R"(<html>oops</html>)", false, "Token endpoint answered HTTP 500", std::nullopt, false},
    };
    for (const auto& c : cases) {
        const TokenResult result = parseTokenResponse(c.status, QByteArray(c.body));
        // Must stop the test on a mismatch, because std::get below throws when the result holds
        // the other type.
        ASSERT_EQ(std::holds_alternative<TokenResponse>(result), c.ok) << c.body;
        if (c.ok) {
            const auto& response = std::get<TokenResponse>(result);
            EXPECT_EQ(response.accessToken, QStringLiteral("A"));
            EXPECT_EQ(response.expiresInSeconds, c.expiresIn) << c.body;
            EXPECT_EQ(response.refreshToken.has_value(), c.hasRefresh) << c.body;
        } else {
            // The most telling text wins: the provider's own error and description if the body has
            // them, otherwise the HTTP status. A body that is no JSON object gets its own message
            // when the status is 200.
            EXPECT_EQ(std::get<TokenError>(result).message, QString::fromLatin1(c.expectMessage)) << c.body;
        }
    }
}

TEST(KivoCredentials, ExpiryIsRequestStartPlusLifetimeLessTenSeconds)
{
    // The lifetime is counted from when the request was started, so time spent waiting for the
    // answer shortens it and never stretches it.
    const QDateTime start(QDate(2026, 1, 2), QTime(10, 0, 0), Qt::UTC);
    TokenResponse response{QStringLiteral("A"),
                           QStringLiteral("R"),
                           3600,
                           {QStringLiteral("s1"), QStringLiteral("s2")},
                           QStringLiteral("Bearer")};
    const QUrl endpoint(QStringLiteral("https://login.example.test/t/p/oauth2/v2.0/token"));
    const auto credentials = credentialsFromResponse(response, start, endpoint);
    ASSERT_TRUE(credentials);
    // 10:00:00 plus 3600 seconds less 10 is 10:59:50.
    EXPECT_EQ(credentials->expiration, QDateTime(QDate(2026, 1, 2), QTime(10, 59, 50), Qt::UTC));
    EXPECT_EQ(credentials->tokenEndpoint, endpoint.toString());
    EXPECT_EQ(credentials->scopes, (QStringList{"s1", "s2"}));
    // The limit itself already counts as expired: 3600 - 10 = 3590, so 3589 seconds after the
    // start is still valid and 3590 is not.
    EXPECT_FALSE(credentials->isExpiredAt(start.addSecs(3589)));
    EXPECT_TRUE(credentials->isExpiredAt(start.addSecs(3590)));

    // A refresh answer without a new refresh token or scopes keeps the previous ones.
    TokenResponse refreshed{QStringLiteral("A2"), std::nullopt, 60, {}, {}};
    // The last two arguments are the earlier refresh token and scopes, used only where the answer
    // brings none. The new lifetime applies in full: 60 - 10 = 50 seconds.
    const auto next =
        credentialsFromResponse(refreshed, start, endpoint, QStringLiteral("R-old"), {QStringLiteral("s1")});
    ASSERT_TRUE(next);
    EXPECT_EQ(next->refreshToken, QStringLiteral("R-old"));
    EXPECT_EQ(next->scopes, QStringList{QStringLiteral("s1")});
    EXPECT_EQ(next->expiration, start.addSecs(50));

    // Without a lifetime there are no credentials.
    refreshed.expiresInSeconds.reset();
    EXPECT_FALSE(credentialsFromResponse(refreshed, start, endpoint).has_value());
}

TEST(KivoCredentials, TextFormHidesTokens)
{
    // Both tokens contain the word "secret", so one search of the text covers the two of them.
    KivoCredentials credentials{QStringLiteral("secret-access"),
                                QStringLiteral("secret-refresh"),
                                QStringLiteral("https://x/token"),
                                {QStringLiteral("s")},
                                QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC)};
    QString text;
    // The temporary QDebug ends with this statement and flushes into `text`, so the checks below
    // see the complete output.
    QDebug(&text) << credentials;
    EXPECT_FALSE(text.contains(QStringLiteral("secret"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2026-01-01")));
}

} // namespace
} // namespace movra::auth
