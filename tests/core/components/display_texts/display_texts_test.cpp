/*
 * Checks the functions that turn users, owners, patients, addresses and box modes into the texts
 * shown to people. Small builder functions make model objects with just the fields a test needs,
 * and most tests run a table of such objects against expected strings. Two outside influences are
 * pinned: the fixture loads English before each test, and ages are counted from a fixed clock
 * instead of the system time. An optional result tells "nothing to show" apart from a text, while
 * roles and genders use an empty string for that.
 */
#include "core/components/display_texts/display_texts.h"

#include "kivo_localization/l10n.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace movra;

// Readable texts in failure messages.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The gender test expects this id to read "Female" in English. animal() uses it unless a test
// passes another one.
const QString kFemale = QStringLiteral("af269155-36b3-4fa0-b0ce-3a549a509f34");

// "Now" for every age below: 15 June 2024, noon UTC.
QDateTime fixedNow()
{
    // The zone is given explicitly so that the ages do not shift with the time zone of the machine
    // running the tests.
    return QDateTime(QDate(2024, 6, 15), QTime(12, 0), QTimeZone::utc());
}

// displayAge() takes its "now" from this callable, which keeps the expected ages valid on whatever
// day the tests run.
IntlFormatter::Clock fixedClock()
{
    return [] { return fixedNow(); };
}

// Either value may be left out: without a date the entry is undated, without kilograms it is a
// weighing that has a date but no weight.
AnimalWeight weighing(std::optional<double> kilograms, std::optional<DateTime> date)
{
    return AnimalWeight{UniqueId(), kilograms, date, false};
}

// The default birthday, 1 June 2021, lies three years and two weeks before the fixed "now", so
// such an animal is 3 years old.
PatientPtr animal(QList<AnimalWeight> weights = {}, DateTime birthday = DateTime::utc(2021, 6, 1),
                  QString gender = kFemale)
{
    return Patient::build({.isAnimal = true,
                           .name = QStringLiteral("Bello"),
                           .birthday = birthday,
                           .weights = std::move(weights),
                           .genderReference = AnimalGenderReference(std::move(gender))});
}

// A population has no birthday here: its age comes from stablingDate and its weight from
// averageWeight, and either may be missing.
PatientPtr population(std::optional<double> averageWeight, std::optional<DateTime> stablingDate)
{
    return Patient::build({.isAnimal = false,
                           .name = QStringLiteral("Stall 3"),
                           .averageWeight = averageWeight,
                           .stablingDate = stablingDate});
}

HumanUserData human(QString title, QString first, QString last)
{
    HumanUserData data;
    data.title = std::move(title);
    data.firstName = std::move(first);
    data.lastName = std::move(last);
    return data;
}

class DisplayTextsTest : public ::testing::Test
{
protected:
    // The loaded language is shared by all tests, and the language test ends with Dutch loaded.
    // Without this reset, a test running after it would compare Dutch texts with English ones.
    void SetUp() override { L10n::load(u"en"); }
};

} // namespace

// The same name parts go through three overloads: plain user data, a human user and an owner.
// Blanks may stand only between parts that are present, so an empty title gives "Anna Berg"
// without a leading blank and a lone "Prof." has no trailing one.
TEST_F(DisplayTextsTest, NamesJoinTitleFirstAndLastWithoutStrayBlanks)
{
    struct Case
    {
        QString title, first, last, expected;
    } cases[] = {
        {"Dr.", "Anna", "Berg", "Dr. Anna Berg"},
        {"", "Anna", "Berg", "Anna Berg"},
        {"", "", "Berg", "Berg"},
        {"Prof.", "", "", "Prof."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(displayName(human(c.title, c.first, c.last)), c.expected) << c.expected.toStdString();
        const MovraUserHuman user(UniqueId(), UserId(), QString(), human(c.title, c.first, c.last), LegalData());
        EXPECT_EQ(displayName(user), c.expected);
        // isPerson must be true here, since an owner that is not a person shows its company name
        // instead of these parts.
        const PatientOwnerPtr owner =
            PatientOwner::build({.isPerson = true, .title = c.title, .firstName = c.first, .lastName = c.last});
        EXPECT_EQ(displayName(*owner), c.expected);
    }
}

// All person fields are filled on purpose, so any of them leaking into the text would be noticed.
TEST_F(DisplayTextsTest, CompanyOwnerShowsTheCompanyNameWhateverThePersonFieldsHold)
{
    const PatientOwnerPtr company = PatientOwner::build({.isPerson = false,
                                                         .title = QStringLiteral("Dr."),
                                                         .firstName = QStringLiteral("Anna"),
                                                         .lastName = QStringLiteral("Berg"),
                                                         .companyName = QStringLiteral("Hof Berg GmbH")});
    EXPECT_EQ(displayName(*company), QStringLiteral("Hof Berg GmbH"));
}

// Owners carry the address fields themselves, a practice has a separate Address, and both must
// give street, comma, zip code and city. With all three fields empty, what remains is the comma,
// the blank after it and the blank between zip code and city.
TEST_F(DisplayTextsTest, AddressesAndPhoneNumbers)
{
    const PatientOwnerPtr owner = PatientOwner::build({.street = QStringLiteral("Hauptstr. 1"),
                                                       .zipCode = QStringLiteral("10115"),
                                                       .city = QStringLiteral("Berlin")});
    EXPECT_EQ(displayAddress(*owner), QStringLiteral("Hauptstr. 1, 10115 Berlin"));

    Address practice;
    practice.street = QStringLiteral("Marktplatz 2");
    practice.zipCode = QStringLiteral("80331");
    practice.city = QStringLiteral("München");
    EXPECT_EQ(displayAddress(practice), QStringLiteral("Marktplatz 2, 80331 München"));
    // Empty fields keep their separators: the formatter writes what it is given.
    EXPECT_EQ(displayAddress(Address{}), QStringLiteral(",  "));

    // Country code and number are joined by one blank, and the fields left empty add nothing to
    // the text.
    const PhoneNumber phone{QString(), PhoneNumberTypeReference(), QStringLiteral("+49"), QStringLiteral("301234"),
                            QString()};
    EXPECT_EQ(displayPhoneNumber(phone), QStringLiteral("+49 301234"));
}

// Each language: the role, the population text, an age and a box status.
TEST_F(DisplayTextsTest, TextsFollowTheCurrentLanguage)
{
    struct Case
    {
        const char16_t* language;
        QString veterinarian, employee, distributor, liveStock, threeYears, online, notReachable;
    } cases[] = {
        {u"de", "Tierärzt:in", "Teammitglied", "Vertriebsspezialist", "Tierbestand", "3 Jahre", "Online",
         "Fehler: Movra Support kontaktieren"},
        {u"en", "Veterinarian", "Team member", "Sales specialist", "Animal population", "3 years", "Online",
         "Error: contact Movra support"},
        {u"es", "Veterinarian", "Miembro del equipo", "Sales specialist", "Población animal", "3 años", "Online",
         "Error: contact Movra support"},
        {u"fr", "Vétérinaire\u00A0:en", "Membre de l’équipe", "Sales specialist", "Population animale", "3 Années",
         "En ligne", "Erreur\u00A0: Contacter le support Movra"},
        {u"nl", "Dierenarts", "Teamlid", "Distributiespecialist", "Dierpopulatie", "3 jaar", "Online",
         "Fout: neem contact op met Movra support"},
    };
    // Only the user type is set, as the role text must depend on nothing else.
    const auto tenantUser = [](MovraTenantUserType type) {
        TenantUserData data;
        data.tenantUserType = type;
        return MovraUserTenant(UniqueId(), UserId(), QString(), HumanUserData(), LegalData(), data);
    };
    PartnerUserData partnerData;
    partnerData.partnerUserType = PartnerUserType::distributor;
    const MovraUserPartner partner(UniqueId(), UserId(), QString(), HumanUserData(), LegalData(), partnerData);
    const MovraUserTenantSystem system{UniqueId(), UserId(), QString(), SystemTenantUserData()};
    const MovraUserHuman plainHuman{UniqueId(), UserId(), QString(), HumanUserData(), LegalData()};

    for (const Case& c : cases) {
        // The language is switched before the first display call of each round. The users above
        // are built once for all languages, which works because the text is looked up when it is
        // displayed, not when the object is made.
        L10n::load(c.language);
        const std::string language = QString::fromUtf16(c.language).toStdString();
        EXPECT_EQ(displayRole(tenantUser(MovraTenantUserType::veterinarian)), c.veterinarian) << language;
        EXPECT_EQ(displayRole(tenantUser(MovraTenantUserType::employee)), c.employee) << language;
        EXPECT_EQ(displayRole(partner), c.distributor) << language;
        // System users and plain human users have no role, which is an empty string in every
        // language.
        EXPECT_EQ(displayRole(system), QString()) << language;
        EXPECT_EQ(displayRole(plainHuman), QString()) << language;
        // A population has no single gender, so displayGender() gives the population text instead.
        EXPECT_EQ(displayGender(*population(std::nullopt, std::nullopt)), c.liveStock) << language;
        EXPECT_EQ(displayAge(*animal({}, DateTime::utc(2021, 6, 1)), fixedClock()), c.threeYears) << language;
        EXPECT_EQ(displayStatus(BoxMode::online), c.online) << language;
        EXPECT_EQ(displayStatus(BoxMode::errorNotReachable), c.notReachable) << language;
    }
}

// The modes are listed by hand, so a new BoxMode needs its own row here.
TEST_F(DisplayTextsTest, EveryBoxModeHasItsOwnStatus)
{
    struct Case
    {
        BoxMode mode;
        QString text;
    } cases[] = {
        {BoxMode::online, "Online"},
        {BoxMode::update, "Update required"},
        {BoxMode::warningOutdated, "Correct settings"},
        {BoxMode::maintenance, "Installing..."},
        {BoxMode::offline, "Offline"},
        {BoxMode::errorNotReachable, "Error: contact Movra support"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(displayStatus(c.mode), c.text);
    }
}

// The nil id stands for "not chosen" and must give an empty string.
TEST_F(DisplayTextsTest, GenderOfAnAnimalIsItsReferenceNameAndEmptyWhenNotChosen)
{
    EXPECT_EQ(displayGender(*animal({}, DateTime::utc(2021, 6, 1), kFemale)), QStringLiteral("Female"));
    EXPECT_EQ(displayGender(*animal({}, DateTime::utc(2021, 6, 1), UniqueId::nilUuid())), QString());
}

TEST_F(DisplayTextsTest, AgesWithAFixedClock)
{
    // The age is given in one unit and rounded down. 30 May is 16 days before 15 June, hence "2
    // weeks"; 1 December is six months and 14 days back, hence "6 months"; 10 June 2023 is a year
    // and five days back, hence "1 year".
    struct Case
    {
        DateTime date;
        QString expected;
    } cases[] = {
        {DateTime::utc(2024, 6, 12), "3 days"},
        {DateTime::utc(2024, 5, 30), "2 weeks"},
        {DateTime::utc(2023, 12, 1), "6 months"},
        {DateTime::utc(2023, 6, 10), "1 year"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(displayAge(*animal({}, c.date), fixedClock()), c.expected) << c.expected.toStdString();
        // A stabling date follows the same rules as a birthday, so both kinds of patient share the
        // expected text.
        EXPECT_EQ(displayAge(*population(std::nullopt, c.date), fixedClock()), c.expected);
    }
    // A weight does not help here: without a stabling date a population has no age.
    EXPECT_EQ(displayAge(*population(12.0, std::nullopt), fixedClock()), std::nullopt);
    // The backend's all-zero birthday has no age.
    EXPECT_EQ(displayAge(*animal({}, DateTime::utc(0, 0, 0)), fixedClock()), std::nullopt);
}

TEST_F(DisplayTextsTest, LatestWeighingIsTheOneWithTheLatestDate)
{
    const DateTime day1 = DateTime::utc(2024, 3, 1);
    const DateTime day2 = DateTime::utc(2024, 3, 5);
    // Weight and date come from the same entry. If the latest one has no weight, the result is no
    // weight, not the older 4.0 kg, while its date is still reported. The expected texts have a
    // decimal comma and two digits although English is loaded; below one kilogram they switch to
    // whole grams, so 0.25 becomes "250 g".
    struct Case
    {
        const char* what;
        QList<AnimalWeight> weights;
        std::optional<QString> lastWeight;
        std::optional<DateTime> lastDate;
    } cases[] = {
        {"later day wins although lighter", {weighing(4.2, day1), weighing(4.0, day2)}, "4,00 kg", day2},
        {"order does not matter", {weighing(4.0, day2), weighing(4.2, day1)}, "4,00 kg", day2},
        {"same date: the later in the list", {weighing(3.0, day2), weighing(3.5, day2)}, "3,50 kg", day2},
        {"undated never beats a dated one", {weighing(5.0, day1), weighing(9.0, std::nullopt)}, "5,00 kg", day1},
        {"undated first, dated after", {weighing(9.0, std::nullopt), weighing(5.0, day1)}, "5,00 kg", day1},
        {"latest entry without weight", {weighing(4.0, day1), weighing(std::nullopt, day2)}, std::nullopt, day2},
        {"below one kilogram in grams", {weighing(0.25, day1)}, "250 g", day1},
        {"no entries", {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const PatientPtr patient = animal(c.weights);
        EXPECT_EQ(displayLastWeight(*patient), c.lastWeight) << c.what;
        // displayLastWeightDate() accepts animals only. The cast is valid because animal() builds
        // with isAnimal set; doing the same to a population would be undefined behaviour.
        EXPECT_EQ(displayLastWeightDate(static_cast<const Animal&>(*patient)), c.lastDate) << c.what;
    }
}

// The average is formatted like an animal's weight. Without it there is no weight, even if a
// stabling date is known.
TEST_F(DisplayTextsTest, PopulationWeightIsItsAverage)
{
    EXPECT_EQ(displayLastWeight(*population(12.5, std::nullopt)), QStringLiteral("12,50 kg"));
    EXPECT_EQ(displayLastWeight(*population(std::nullopt, DateTime::utc(2024, 1, 1))), std::nullopt);
}
