/*
 * Drives SettingsCubit through start-up, sign-in, language changes and closing, and checks the
 * state it shows together with its effects on the whole process. Fake repositories shared with the
 * cubit let a test change an answer between two calls, and the operating system is reduced to
 * functions that read fixture fields. A chosen language has to arrive in three places: the cubit's
 * state, the current text catalogue and the default QLocale. Failed reads do not reach the caller
 * as exceptions, so they are counted through a logger that records into the fixture. Asynchronous
 * calls are run to their end with QCoro::waitFor before their results are checked.
 */
#include "core/common/logging/log.h"
#include "core/components/settings/settings_cubit.h"
#include "kivo_localization/l10n.h"
#include "testing/fakes/fake_movra_user_repository.h"
#include "testing/fakes/fake_reference_data_repositories.h"
#include "testing/fakes/fake_reference_lab_repositories.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tulm_api/failures/unknown_failure.h"

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <QLocale>

#include <chrono>

#include <gtest/gtest.h>

namespace movra {
namespace {

namespace seed = fake::seed;

// The text only tells the failures apart for a reader; the tests count logged errors and do not
// compare it.
FailurePtr failure(const char* text)
{
    return std::make_shared<const UnknownFailure>(500, QString::fromLatin1(text));
}

using Countries = testing::FakeCountryRepository;
using Languages = testing::FakeReferenceList<SystemLanguage, SystemLanguageRepository>;
using ReferenceLabs = testing::FakeReferenceLabRepository;

// The signed-in user from `answer`, read only as the kind asked for.
class CurrentUser final : public testing::FakeMovraUserRepository
{
public:
    CurrentUser()
    {
        // The handler looks at the answer when it is called, so a test can replace it between two
        // reads. It captures this, so the object has to stay at its address.
        onReadCurrentUserOfKind.answersWith([this](const MovraUserKind& kind, const std::optional<QString>&) {
            // A user of another kind than the one asked for turns into a failure, so a read for
            // the wrong kind cannot pass unnoticed. An answer that is already a failure is handed
            // on as it is.
            if (answer.isSuccess() && !isOfKind(*answer.data(), kind))
                return Result<MovraUserPtr>::failure(failure("kind"));
            return answer;
        });
    }
    // The access token the latest read was made with.
    std::optional<QString> lastToken() const { return onReadCurrentUserOfKind.arguments<1>().back(); }

    Result<MovraUserPtr> answer;
};

// The code is what the system's language is given as: with osLanguage at "de", start-up is
// expected to end at kGerman.
SystemLanguage language(const char* id, const char* identifier, const char* code)
{
    return SystemLanguage{SystemLanguageReference(QString::fromLatin1(id)), identifier, code};
}

const SystemLanguage kGerman = language(seed::kSystemLanguageGerman, "german", "de");
const SystemLanguage kEnglish = language(seed::kSystemLanguageEnglish, "english", "en");
const SystemLanguage kFrench = language(seed::kSystemLanguageFrench, "french", "fr");
// A language the backend offers but the application has no texts for.
const SystemLanguage kItalian = language("1a1a0000-0000-4000-8000-000000000001", "italian", "it");

// The role decides the type of user. With one it is a tenant user who carries that role; without
// one it is a plain human user with the same personal data and no membership, so there is no role
// to take over.
MovraUserPtr person(SystemColor color, std::optional<SystemLanguageReference> languageId,
                    std::optional<MovraTenantUserType> role)
{
    const HumanUserData data{QString(), Salutation::female, "Ada", "Vogel", std::move(languageId), color};
    if (role)
        return std::make_shared<const MovraUserTenant>(UniqueId(), UserId("u"), QString(), data, LegalData{},
                                                       TenantUserData{TenantId("t"), *role, {}, {}, true, false});
    return std::make_shared<const MovraUserHuman>(UniqueId(), UserId("u"), QString(), data, LegalData{});
}

// Which catalogue is current, told by a text that differs between the languages.
QString currentCatalogue()
{
    // Asks the global catalogue and not the cubit, so that a test notices when the two disagree.
    return L10n::current().localeName();
}

class SettingsCubitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L10n::load(u"en");
        // The logger writes into this fixture through the captured pointer, so it may stay
        // installed only as long as the fixture lives.
        LoggerConfig::instance().setLogger(
            std::make_shared<DevLogger>([this](const DeveloperLogRecord& record) { logged.push_back(record); }));
        CountryEntity germany{CountryReference(QString::fromLatin1(seed::kCountryGermany)), "DEU", "+49",
                              QList<CountryStateReference>{}, true};
        CountryEntity austria{CountryReference(QStringLiteral("at")), "AUT", "+43", QList<CountryStateReference>{},
                              true};
        // Austria comes first, so a default country that was merely the first in the list would be
        // AUT and not the expected DEU.
        countries->onReadAll.returns({austria, germany});
        languages->onReadAll.returns({kGerman, kItalian, kEnglish, kFrench});
        referenceLabs->onReadReferenceLabClientsByCurrentTenant.returns({});
    }
    void TearDown() override
    {
        // Removes the logger that points into this fixture; a later log call would otherwise write
        // into a destroyed vector.
        LoggerConfig::instance().setLogger(nullptr);
        // The tests change the default locale of the process, which would otherwise carry over
        // into whatever runs next.
        QLocale::setDefault(m_savedLocale);
    }

    // The two platform functions read the fixture's fields when they are called, so a test can
    // change the brightness or the system language even after the cubit has been made.
    std::unique_ptr<SettingsCubit> make()
    {
        return std::make_unique<SettingsCubit>(
            SettingsCubit::Platform{[this] { return platformBrightness; }, [this] { return osLanguage; }}, nullptr,
            countries, languages, users, referenceLabs);
    }
    // Counts records of level error and above, so a more severe record counts as well.
    int errorsLogged() const
    {
        int count = 0;
        for (const auto& record : logged)
            count += record.level >= severity(LogLevel::error) ? 1 : 0;
        return count;
    }

    Brightness platformBrightness = Brightness::light;
    // A plain initialize() therefore ends in German. Tests that need another language at the start
    // set this before they call it.
    QString osLanguage = QStringLiteral("de");
    std::shared_ptr<Countries> countries = std::make_shared<Countries>();
    std::shared_ptr<Languages> languages = std::make_shared<Languages>();
    std::shared_ptr<CurrentUser> users = std::make_shared<CurrentUser>();
    std::shared_ptr<ReferenceLabs> referenceLabs = std::make_shared<ReferenceLabs>();
    std::vector<DeveloperLogRecord> logged;
    // A default-constructed QLocale is a copy of the default in force at that moment. The member
    // is built before SetUp runs, so it holds the locale from before the test.
    QLocale m_savedLocale;
};

TEST_F(SettingsCubitTest, InitializeFollowsTheSystemLanguage)
{
    // Set before make(), because the brightness is already checked before initialize() has run.
    platformBrightness = Brightness::dark;
    auto cubit = make();
    EXPECT_EQ(cubit->state().brightness, Brightness::dark);
    // English is the starting point until the offered languages have been read and the system's
    // one has been found among them.
    EXPECT_EQ(cubit->state().appSystemLanguage, SettingsState::english());
    QCoro::waitFor(cubit->initialize());
    const SettingsState& state = cubit->state();
    ASSERT_TRUE(state.defaultCountry);
    EXPECT_EQ(state.defaultCountry->iso3, "DEU");
    EXPECT_EQ(state.appSystemLanguage, kGerman);
    EXPECT_EQ(currentCatalogue(), "de");
    // Weights and other numbers follow the chosen language, whatever the system's is.
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    EXPECT_EQ(errorsLogged(), 0);
}

// The languages stand in the order of their names in the language shown, whichever it is and
// however it was reached (the system's at start-up, the user's after sign-in).
TEST_F(SettingsCubitTest, TheLanguagesAreOrderedByTheirNamesInTheLanguageShown)
{
    // Lists the codes in the order of the state, for comparison and for the failure messages.
    const auto codes = [](const SettingsState& state) {
        QStringList list;
        for (const SystemLanguage& language : state.systemLanguageReferences)
            if (language.languageCode != QLatin1String("it")) // no name of its own in any catalogue
                list.append(language.languageCode);
        return list;
    };
    // Comparing neighbours is enough to prove the whole list sorted. It includes Italian, which
    // the codes above leave out, and it must run while the language in question is loaded, because
    // the names compared are those of that language.
    const auto ordered = [](const SettingsState& state) {
        for (qsizetype i = 1; i < state.systemLanguageReferences.size(); ++i)
            if (state.systemLanguageReferences[i - 1].reference.compareLexicalTo(
                    state.systemLanguageReferences[i].reference) > 0)
                return false;
        return true;
    };
    auto cubit = make();
    QCoro::waitFor(cubit->initialize());
    ASSERT_EQ(currentCatalogue(), "de");
    // Italian stays in the list although it has no texts: being offered does not depend on that.
    ASSERT_EQ(cubit->state().systemLanguageReferences.size(), 4);
    EXPECT_TRUE(ordered(cubit->state())) << codes(cubit->state()).join(u',').toStdString();
    // Deutsch, Englisch, Französisch.
    EXPECT_EQ(codes(cubit->state()), (QStringList{"de", "en", "fr"}));

    users->answer = Result<MovraUserPtr>::success(person(SystemColor::light, kFrench.reference, std::nullopt));
    QCoro::waitFor(cubit->fetchCurrentUserSettings(std::nullopt));
    ASSERT_EQ(currentCatalogue(), "fr");
    EXPECT_TRUE(ordered(cubit->state())) << codes(cubit->state()).join(u',').toStdString();
    // Allemand, Anglais, Français.
    EXPECT_EQ(codes(cubit->state()), (QStringList{"de", "en", "fr"}));

    // The three codes stand in the same order in German and in French. Only English moves them,
    // with German going from first to last, so this step would show a list that was not sorted
    // again after the change.
    users->answer = Result<MovraUserPtr>::success(person(SystemColor::light, kEnglish.reference, std::nullopt));
    QCoro::waitFor(cubit->fetchCurrentUserSettings(std::nullopt));
    ASSERT_EQ(currentCatalogue(), "en");
    EXPECT_TRUE(ordered(cubit->state())) << codes(cubit->state()).join(u',').toStdString();
    // English, French, German.
    EXPECT_EQ(codes(cubit->state()), (QStringList{"en", "fr", "de"}));
}

TEST_F(SettingsCubitTest, FailedReadsAndUnknownSystemLanguageKeepEnglish)
{
    countries->onReadAll.answers(Result<QList<CountryEntity>>::failure(failure("countries down")));
    languages->onReadAll.answers(Result<QList<SystemLanguage>>::failure(failure("languages down")));
    auto cubit = make();
    QCoro::waitFor(cubit->initialize());
    ASSERT_TRUE(cubit->state().defaultCountry); // the empty country, not absent
    EXPECT_TRUE(cubit->state().defaultCountry->reference.id().value().isEmpty());
    EXPECT_TRUE(cubit->state().systemLanguageReferences.isEmpty());
    EXPECT_EQ(cubit->state().appSystemLanguage, SettingsState::english());
    // One error for each failed read. That German cannot be found in the empty list adds none.
    EXPECT_EQ(errorsLogged(), 2);

    // The countries still fail in this part, which looks only at the language: "pt" is not among
    // the two offered.
    osLanguage = QStringLiteral("pt");
    languages->onReadAll.answers(Result<QList<SystemLanguage>>::success({kGerman, kEnglish}));
    auto other = make();
    QCoro::waitFor(other->initialize());
    EXPECT_EQ(other->state().appSystemLanguage, SettingsState::english());
    EXPECT_EQ(currentCatalogue(), "en");
}

// A system language the application has no texts for (not offered, or offered without texts)
// leaves English on screen, and the numbers follow English too, not the system's notation.
TEST_F(SettingsCubitTest, WithoutTextsForTheSystemLanguageNumbersFollowTheEnglishShown)
{
    for (const char* system : {"it", "pt"}) {
        SCOPED_TRACE(system);
        osLanguage = QString::fromLatin1(system);
        // Set again in each round, after SetUp. If initialize() left the default locale alone, the
        // check below would find a comma instead of a point.
        QLocale::setDefault(QLocale(QLocale::Italian)); // the system writes 12,5
        auto cubit = make();
        QCoro::waitFor(cubit->initialize());
        EXPECT_EQ(cubit->state().appSystemLanguage, SettingsState::english());
        EXPECT_EQ(currentCatalogue(), "en");
        EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral("."));
    }
}

TEST_F(SettingsCubitTest, ALanguageWithoutTextsKeepsThePreviousOne)
{
    auto cubit = make();
    QCoro::waitFor(cubit->initialize());
    ASSERT_EQ(cubit->state().appSystemLanguage, kGerman);
    // Remembered so that the check below counts only what the language change itself logs.
    const int errorsBefore = errorsLogged();
    cubit->changeAppLanguage(kItalian); // must not throw into the event loop
    // State and catalogue stay together on the old language. Had the state moved on alone, it
    // would name a language whose texts are not on screen. The failed attempt shows only as one
    // more logged error.
    EXPECT_EQ(cubit->state().appSystemLanguage, kGerman);
    EXPECT_EQ(currentCatalogue(), "de");
    EXPECT_EQ(errorsLogged(), errorsBefore + 1);

    // A user whose language has no texts still gets the appearance and role.
    users->answer =
        Result<MovraUserPtr>::success(person(SystemColor::dark, kItalian.reference, MovraTenantUserType::employee));
    QCoro::waitFor(cubit->fetchCurrentUserSettings());
    EXPECT_EQ(cubit->state().appSystemLanguage, kGerman);
    EXPECT_EQ(cubit->state().brightness, Brightness::dark);
    EXPECT_EQ(cubit->state().userRole, MovraTenantUserType::employee);
}

// The role of one session's user is not kept for the next: the session's end forgets it, and
// a read of the user that fails leaves no role of an earlier user behind.
TEST_F(SettingsCubitTest, TheRoleGoesWithTheSessionAndWithAFailedRead)
{
    auto cubit = make();
    QCoro::waitFor(cubit->initialize());
    // ASSERT_EQ needs a function without a return value, and when it fails it leaves only this
    // lambda, not the test around it.
    const auto readAdministrator = [&] {
        users->answer =
            Result<MovraUserPtr>::success(person(SystemColor::light, std::nullopt, MovraTenantUserType::administrator));
        QCoro::waitFor(cubit->fetchCurrentUserSettings());
        ASSERT_EQ(cubit->state().userRole, MovraTenantUserType::administrator);
    };
    readAdministrator();
    cubit->forgetUser();
    EXPECT_EQ(cubit->state().userRole, std::nullopt);

    // Brings the role back first. After forgetUser() it is already gone, so the failed read would
    // have nothing to clear and the check would prove nothing.
    readAdministrator();
    users->answer = Result<MovraUserPtr>::failure(failure("user down"));
    QCoro::waitFor(cubit->fetchCurrentUserSettings());
    EXPECT_EQ(cubit->state().userRole, std::nullopt);
}

TEST_F(SettingsCubitTest, OnlyAChangedLanguageLoadsTextsButReloadAlwaysDoes)
{
    auto cubit = make();
    QCoro::waitFor(cubit->initialize());
    L10n::load(u"en"); // someone else switched the catalogue behind the holder's back
    // The state already says German, so this is no change and loads nothing; the catalogue stays
    // at the English loaded above.
    cubit->changeAppLanguage(kGerman);
    EXPECT_EQ(currentCatalogue(), "en");
    // Loads without comparing, so it brings the catalogue back in line with the state.
    cubit->reloadAppLanguage();
    EXPECT_EQ(currentCatalogue(), "de");
    cubit->changeAppLanguage(kFrench);
    EXPECT_EQ(currentCatalogue(), "fr");
    EXPECT_EQ(cubit->state().appSystemLanguage, kFrench);
    cubit->changeAppLanguage(kEnglish);
    // The default locale changes along with the texts: a comma under German, a point under
    // English.
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral("."));
}

// One signed-in user and the settings expected after reading it. There is no expected role,
// because the role must come out exactly as the user has it, including none.
struct UserCase
{
    // Becomes part of the test's name, so it must be unique and may hold only letters, digits and
    // underscores.
    const char* name;
    SystemColor color;
    Brightness platform;
    // Left empty, or set to an id that is not in the list, it must leave the current language as
    // it is.
    std::optional<SystemLanguageReference> languageId;
    std::optional<MovraTenantUserType> role;
    Brightness expectedBrightness;
    SystemLanguage expectedLanguage;
};

// Joins the fixture with the parameter, so each case starts with its own fakes, English texts and
// an empty log.
class SettingsUserCases : public SettingsCubitTest, public ::testing::WithParamInterface<UserCase>
{
};

TEST_P(SettingsUserCases, AppliesAppearanceLanguageAndRole)
{
    const UserCase& c = GetParam();
    // Starts in English, so a case that expects kEnglish shows that the language was left alone,
    // and the others show that it was changed.
    osLanguage = QStringLiteral("en");
    auto cubit = make();
    QCoro::waitFor(cubit->initialize());
    // A role from an earlier user must not survive a user without membership.
    users->answer =
        Result<MovraUserPtr>::success(person(SystemColor::light, std::nullopt, MovraTenantUserType::administrator));
    // The first read passes a token and the second does not. Checking lastToken() after both shows
    // that the token reaches the repository and is not kept for the next read.
    QCoro::waitFor(cubit->fetchCurrentUserSettings(QStringLiteral("tok")));
    EXPECT_EQ(users->lastToken(), QStringLiteral("tok"));
    ASSERT_EQ(cubit->state().userRole, MovraTenantUserType::administrator);

    platformBrightness = c.platform; // asked at the moment of the call
    users->answer = Result<MovraUserPtr>::success(person(c.color, c.languageId, c.role));
    QCoro::waitFor(cubit->fetchCurrentUserSettings());
    EXPECT_EQ(users->lastToken(), std::nullopt);
    EXPECT_EQ(cubit->state().brightness, c.expectedBrightness);
    EXPECT_EQ(cubit->state().appSystemLanguage, c.expectedLanguage);
    EXPECT_EQ(cubit->state().userRole, c.role);
}

// Where the user's colour is light or dark, the platform is set to the opposite, so the expected
// brightness can come only from the user. With the system colour it must come from the platform,
// which is dark in that case.
INSTANTIATE_TEST_SUITE_P(
    Users, SettingsUserCases,
    ::testing::Values(UserCase{"DarkVeterinarianInGerman", SystemColor::dark, Brightness::light, kGerman.reference,
                               MovraTenantUserType::veterinarian, Brightness::dark, kGerman},
                      UserCase{"SystemSchemeFollowsPlatform", SystemColor::system, Brightness::dark, kFrench.reference,
                               MovraTenantUserType::employee, Brightness::dark, kFrench},
                      UserCase{"PersonWithoutPracticeHasNoRole", SystemColor::light, Brightness::dark, std::nullopt,
                               std::nullopt, Brightness::light, kEnglish},
                      UserCase{"UnknownLanguageKeepsCurrent", SystemColor::dark, Brightness::light,
                               SystemLanguageReference(QStringLiteral("not-in-list")),
                               MovraTenantUserType::administrator, Brightness::dark, kEnglish}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsCubitTest, FailedUserReadChangesNothing)
{
    auto cubit = make();
    QCoro::waitFor(cubit->initialize());
    // A copy, so that it keeps the values from before the failed read.
    const SettingsState before = cubit->state();
    users->answer = Result<MovraUserPtr>::failure(failure("user down"));
    QCoro::waitFor(cubit->fetchCurrentUserSettings());
    // No user has been read yet, so there is no role to clear and the whole state can be compared
    // as equal.
    EXPECT_EQ(cubit->state(), before);
    EXPECT_EQ(errorsLogged(), 1);
}

TEST_F(SettingsCubitTest, ReferenceLabFlag)
{
    auto cubit = make();
    referenceLabs->onReadReferenceLabClientsByCurrentTenant.answers(
        Result<QList<ReferenceLabClient>>::success({ReferenceLabClient{}}));
    QCoro::waitFor(cubit->checkTestGuide());
    EXPECT_TRUE(cubit->state().userHasReferenceLabs);
    // A failed read does not keep the earlier value: the flag goes from true back to false, and
    // one error is logged.
    referenceLabs->onReadReferenceLabClientsByCurrentTenant.answers(
        Result<QList<ReferenceLabClient>>::failure(failure("labs down")));
    QCoro::waitFor(cubit->checkTestGuide());
    EXPECT_FALSE(cubit->state().userHasReferenceLabs);
    EXPECT_EQ(errorsLogged(), 1);
}

TEST_F(SettingsCubitTest, NothingIsAppliedAfterClose)
{
    auto cubit = make();
    // Later calls still finish normally but change nothing. The system language is German and
    // French is asked for, yet state and catalogue both stay English.
    cubit->close();
    QCoro::waitFor(cubit->initialize());
    cubit->changeAppLanguage(kFrench);
    EXPECT_EQ(cubit->state().appSystemLanguage, SettingsState::english());
    EXPECT_EQ(currentCatalogue(), "en");
}

TEST_F(SettingsCubitTest, AHolderDestroyedDuringAReadIsNeverTouched)
{
    // The languages answer only after a while, so the holder goes away while the read is pending.
    auto slowLanguages = std::make_shared<Languages>();
    slowLanguages->onReadAll.returns({}).after(std::chrono::milliseconds(20));
    auto cubit = std::make_unique<SettingsCubit>(SettingsCubit::Platform{}, nullptr, countries, slowLanguages, users,
                                                 referenceLabs);
    // A QCoro task starts running as soon as it is called, so it is already waiting for the slow
    // answer when the next line destroys the cubit.
    QCoro::Task<> pending = cubit->initialize();
    cubit.reset();
    // The wait is part of the check: without it the test would end before the coroutine resumes.
    // The task can only be moved, not copied.
    QCoro::waitFor(std::move(pending)); // resumes after the holder is gone and ends quietly
    EXPECT_EQ(errorsLogged(), 0);
}

} // namespace
} // namespace movra
