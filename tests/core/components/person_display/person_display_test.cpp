/*
 * Checks the short lines and sidebar bars that patients and owners are turned into. Small builders
 * make weighings, animals, populations and an owner with just the fields a test cares about; the
 * functions under test turn them into texts, glyphs and widgets, which are compared with literal
 * values. Two things have to stand still for those literals to hold: the English texts are loaded
 * before each test, and wherever an age is compared the time comes from a fixed clock passed in as
 * an argument.
 */
#include "core/components/person_display/person_display.h"

#include "core/design/alerts/movra_alert.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"

#include <QAbstractButton>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

using namespace movra;

// GoogleTest finds this overload through the namespace of its argument. QString lives in the
// global one, so moving this into the anonymous namespace below would hide it, and failed
// comparisons would no longer show the text in readable form.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Species and gender are given as ids, and the words shown are looked up from them: kDog reads Dog
// in English and Chien in French.
const QString kDog = QStringLiteral("9008e7c6-e8bb-41b9-8dac-0cd0da5847cc");
const QString kFemale = QStringLiteral("af269155-36b3-4fa0-b0ce-3a549a509f34");
const QString kFemaleCastrated = QStringLiteral("4f295595-d644-4f7d-ac0e-17801672e472");

// Expected ages are counted up to this moment. A birthday on 1 June 2021 gives 3 years; a stabling
// date of 1 June 2024 lies 14 days back and gives 2 weeks.
IntlFormatter::Clock fixedClock()
{
    return [] { return QDateTime(QDate(2024, 6, 15), QTime(12, 0), QTimeZone::utc()); };
}

// Weight and date can be missing independently of each other, and the tests below rely on both
// gaps.
AnimalWeight weighing(std::optional<double> kilograms, std::optional<DateTime> date)
{
    return AnimalWeight{UniqueId(), kilograms, date, false};
}

// The default birthday makes the animal 3 years old under the fixed clock. The order of the
// weights matters, because it decides between weighings of the same day and between undated ones.
PatientPtr animal(QList<AnimalWeight> weights, DateTime birthday = DateTime::utc(2021, 6, 1), QString notes = QString(),
                  QString species = kDog, QString gender = kFemale)
{
    return Patient::build({.isAnimal = true,
                           .name = QStringLiteral("Bello"),
                           .speciesReference = AnimalSpeciesReference(std::move(species)),
                           .medicalNotes = std::move(notes),
                           .birthday = birthday,
                           .weights = std::move(weights),
                           .genderReference = AnimalGenderReference(std::move(gender))});
}

// A population has one average weight and a stabling date where an animal has a list of weighings
// and a birthday. Either may be absent.
PatientPtr population(std::optional<double> averageWeight, std::optional<DateTime> stablingDate)
{
    return Patient::build({.isAnimal = false,
                           .name = QStringLiteral("Stall 3"),
                           .averageWeight = averageWeight,
                           .stablingDate = stablingDate});
}

PatientOwnerPtr person()
{
    return PatientOwner::build({.isPerson = true,
                                .firstName = QStringLiteral("Anna"),
                                .lastName = QStringLiteral("Berg"),
                                .street = QStringLiteral("Hauptstr. 1"),
                                .zipCode = QStringLiteral("10115"),
                                .city = QStringLiteral("Berlin")});
}

class PersonDisplayTest : public ::testing::Test
{
protected:
    // Texts and theme are set for the whole application, so they are put back before each test,
    // whatever the previous one loaded.
    void SetUp() override
    {
        L10n::load(u"en");
        setApplicationTheme(std::make_shared<const ToolkitTheme>(
            ToolkitTheme{Brightness::light, {}, {MovraThemeData::quarro(Brightness::light)}}));
    }
};

} // namespace

TEST_F(PersonDisplayTest, PatientLineLeavesOutWhatIsMissing)
{
    // In the first row 4.2 belongs to day1 and 4.0 to the later day2, so 4.0 is shown. Weights are
    // expected with two decimals and a comma, although the English texts are loaded.
    const DateTime day1 = DateTime::utc(2024, 3, 1);
    const DateTime day2 = DateTime::utc(2024, 3, 5);
    struct Case
    {
        const char* what;
        PatientPtr patient;
        QString subtitle;
    } cases[] = {
        {"animal: age and the latest weight", animal({weighing(4.2, day1), weighing(4.0, day2)}),
         "3\u00A0years, 4,00\u00A0kg"},
        {"same latest day: the first of them", animal({weighing(3.0, day2), weighing(3.5, day2)}),
         "3\u00A0years, 3,00\u00A0kg"},
        {"undated never beats a dated one", animal({weighing(9.0, std::nullopt), weighing(5.0, day1)}),
         "3\u00A0years, 5,00\u00A0kg"},
        {"none dated: the last in the list", animal({weighing(9.0, std::nullopt), weighing(5.0, std::nullopt)}),
         "3\u00A0years, 5,00\u00A0kg"},
        {"latest weighing without weight", animal({weighing(std::nullopt, day2)}), "3\u00A0years"},
        {"population with stabling date", population(12.5, DateTime::utc(2024, 6, 1)), "2\u00A0weeks, 12,50\u00A0kg"},
        {"population without anything", population(std::nullopt, std::nullopt), ""},
        {"animal with the backend's unset birthday: no age", animal({weighing(4.0, day2)}, DateTime::utc(0, 0, 0)),
         "4,00\u00A0kg"},
    };
    for (const Case& c : cases) {
        // A missing part takes its separator with it: age alone or weight alone stands without a
        // comma, and with neither the subtitle is empty.
        EXPECT_EQ(patientDetailsContent(*c.patient, fixedClock()).subtitle, c.subtitle) << c.what;
    }
    const PatientDetailsContent dog = patientDetailsContent(*animal({}), fixedClock());
    EXPECT_EQ(dog.title, QStringLiteral("Bello"));
    EXPECT_EQ(dog.glyph, IconGlyph(57352));
}

TEST_F(PersonDisplayTest, OwnerLineForPersonAndCompany)
{
    // The last name comes first here, unlike in the title of OwnerAndPatient, which gives Anna
    // Berg for the same owner.
    const PatientOwnerDetailsContent anna = patientOwnerDetailsContent(*person());
    EXPECT_EQ(anna.title, QStringLiteral("Berg, Anna"));
    EXPECT_EQ(anna.subtitle, QStringLiteral("Hauptstr. 1, 10115 Berlin"));

    const PatientOwnerPtr company = PatientOwner::build({.isPerson = false,
                                                         .firstName = QStringLiteral("Carl"),
                                                         .lastName = QStringLiteral("Dorn"),
                                                         .companyName = QStringLiteral("Hof Dorn KG")});
    // The title comes from the company name, while the initials are still taken from the first and
    // last name.
    const PatientOwnerDetailsContent hof = patientOwnerDetailsContent(*company);
    EXPECT_EQ(hof.title, QStringLiteral("Hof Dorn KG"));
    EXPECT_EQ(hof.initialsFirstName, QStringLiteral("Carl"));
    EXPECT_EQ(hof.initialsLastName, QStringLiteral("Dorn"));
    EXPECT_EQ(hof.subtitle, QStringLiteral(",  ")); // empty fields keep their separators
}

TEST_F(PersonDisplayTest, OwnerWithAndWithoutPatient)
{
    // A null patient is a valid input and gives a fixed text and a glyph of its own instead of a
    // species glyph.
    const OwnerAndPatient alone = OwnerAndPatient::compute(person(), nullptr);
    EXPECT_FALSE(alone.hasPatient);
    EXPECT_EQ(alone.title, QStringLiteral("Anna Berg"));
    EXPECT_EQ(alone.subtitle, QStringLiteral("No animals yet"));
    EXPECT_EQ(alone.glyph, IconGlyph(57455));

    // The 2 comes back as maxLines. The clock is needed because the subtitle contains the age.
    const OwnerAndPatient withDog = OwnerAndPatient::compute(
        person(), animal({weighing(4.0, DateTime::utc(2024, 3, 1))}), std::nullopt, 2, fixedClock());
    EXPECT_TRUE(withDog.hasPatient);
    // Wrapped, the line breaks between the parts, never between a number and its unit.
    EXPECT_EQ(withDog.subtitle, QStringLiteral("Bello (Dog, 3\u00A0years, 4,00\u00A0kg, Female)"));
    EXPECT_EQ(withDog.glyph, IconGlyph(57352));
    EXPECT_EQ(withDog.maxLines, 2);
    // A two-word or hyphenated gender is one part too.
    const struct
    {
        const char16_t* language;
        QString subtitle;
    } genders[] = {
        {u"en", QStringLiteral("Bello (Dog, 3\u00A0years, Female\u00A0Castrated)")},
        {u"fr", QStringLiteral("Bello (Chien, 3\u00A0Années, Femelle-\u2060castrée)")},
    };
    // The subtitle is computed again after each load, since its words come from the catalogue
    // current at that moment. The no-break space in the English gender and the word joiner after
    // the French hyphen keep a line from breaking inside it.
    for (const auto& g : genders) {
        L10n::load(g.language);
        // Birthday and notes repeat the defaults of animal(), only to reach the gender at the end
        // of the parameter list.
        const PatientPtr neutered = animal({}, DateTime::utc(2021, 6, 1), QString(), kDog, kFemaleCastrated);
        EXPECT_EQ(OwnerAndPatient::compute(person(), neutered, std::nullopt, 2, fixedClock()).subtitle, g.subtitle);
    }
    // The loop leaves French loaded, and the herd below is expected in English.
    L10n::load(u"en");

    // With neither date nor weight, only the kind is left in the brackets.
    const OwnerAndPatient withHerd =
        OwnerAndPatient::compute(person(), population(std::nullopt, std::nullopt), std::nullopt, 0, fixedClock());
    EXPECT_EQ(withHerd.subtitle, QStringLiteral("Stall 3 (Animal\u00A0population)"));

    // The widget shows the second (species) avatar only with a patient.
    const auto hasSecondAvatar = [](const PatientOwnerAndPatientItem& item) {
        // The cast gives null when the leading widget is not a double avatar.
        return qobject_cast<MovraDoubleAvatar*>(item.bar()->leading()) != nullptr;
    };
    // The temporary item lives until the whole expression is done, so its widgets still exist
    // while the lambda looks at them.
    EXPECT_FALSE(hasSecondAvatar(PatientOwnerAndPatientItem(person())));
    EXPECT_TRUE(hasSecondAvatar(PatientOwnerAndPatientItem(person(), animal({}))));
}

TEST_F(PersonDisplayTest, SidebarBarsOfAnAnimal)
{
    int addWeightCalls = 0;
    // The counter is captured by reference, so it must outlive every call of this action.
    const ActionCallback addWeight = [&addWeightCalls] { ++addWeightCalls; };
    const PatientPtr bello =
        animal({weighing(4.2, DateTime::utc(2024, 3, 1)), weighing(4.0, DateTime::utc(2024, 3, 5))},
               DateTime::utc(2021, 6, 1), QStringLiteral("Bites"));
    const QList<SidebarInfo> infos = patientSidebarInfos(addWeight, *bello, fixedClock());
    // Stops the test here if the number is wrong, because the lines below index into the list.
    ASSERT_EQ(infos.size(), 3);
    EXPECT_EQ(infos[0].glyph, IconGlyph(57357));
    EXPECT_EQ(infos[0].title, QStringLiteral("Age"));
    // The sidebar has an ordinary space between number and unit, where the patient line has a
    // no-break one.
    EXPECT_EQ(infos[0].text, QStringLiteral("3 years, 6/1/2021"));
    EXPECT_FALSE(infos[0].trailing);
    EXPECT_EQ(infos[1].glyph, IconGlyph(57442));
    EXPECT_EQ(infos[1].text, QStringLiteral("4,00 kg, 3/5/2024"));
    ASSERT_TRUE(infos[1].trailing);
    EXPECT_EQ(infos[1].trailing->iconData(), IconGlyph(57411));
    EXPECT_EQ(infos[1].trailing->tooltip(), QStringLiteral("Add weight"));
    // The first pair of brackets fetches the stored action and the second runs it, which proves
    // that the button carries the caller's action.
    infos[1].trailing->onPressed()();
    EXPECT_EQ(addWeightCalls, 1);
    EXPECT_EQ(infos[2].glyph, IconGlyph(57458));
    EXPECT_EQ(infos[2].title, QStringLiteral("Important information"));
    EXPECT_EQ(infos[2].text, QStringLiteral("Bites"));

    // The weight bar stays without any weighing: it shows a dash and keeps its button.
    const QList<SidebarInfo> noWeights = patientSidebarInfos(addWeight, *animal({}), fixedClock());
    ASSERT_EQ(noWeights.size(), 2); // empty notes add no bar
    EXPECT_EQ(noWeights[1].text, QStringLiteral(" \u2013 "));
    EXPECT_EQ(noWeights[1].title, QStringLiteral("Weight"));
    EXPECT_TRUE(noWeights[1].trailing);

    // The backend's all-zero birthday is no birthday: neither an age of two thousand years nor a
    // day of the year -1.
    const QList<SidebarInfo> unset = patientSidebarInfos(addWeight, *animal({}, DateTime::utc(0, 0, 0)), fixedClock());
    ASSERT_FALSE(unset.isEmpty());
    EXPECT_EQ(unset[0].title, QStringLiteral("Age"));
    EXPECT_EQ(unset[0].text, QStringLiteral(" \u2013 "));
}

TEST_F(PersonDisplayTest, SidebarBarsOfAPopulation)
{
    // An average of zero or below counts as absent, which changes three things at once: the title
    // loses its addition, the text becomes a dash and the button gets the glyph of the add action.
    // The age bar appears only with a stabling date.
    struct Case
    {
        const char* what;
        std::optional<double> averageWeight;
        std::optional<DateTime> stabling;
        QStringList titles;
        QString weightText;
        IconGlyph weightAction;
    } cases[] = {
        {"stabled, weighed",
         12.5,
         DateTime::utc(2024, 6, 1),
         {"Age (average)", "Weight (per animal)"},
         "12,50 kg",
         57362},
        {"average 0 is no weight", 0.0, std::nullopt, {"Weight"}, " \u2013 ", 57411},
        {"negative is no weight", -3.0, std::nullopt, {"Weight"}, " \u2013 ", 57411},
        {"no average", std::nullopt, std::nullopt, {"Weight"}, " \u2013 ", 57411},
    };
    for (const Case& c : cases) {
        // The action is empty here, yet the weight bar is still expected to have a button.
        const QList<SidebarInfo> infos =
            patientSidebarInfos({}, *population(c.averageWeight, c.stabling), fixedClock());
        QStringList titles;
        for (const SidebarInfo& info : infos) {
            titles << info.title;
        }
        EXPECT_EQ(titles, c.titles) << c.what;
        // The weight bar is the last one in every row, because population() sets no notes.
        EXPECT_EQ(infos.last().text, c.weightText) << c.what;
        ASSERT_TRUE(infos.last().trailing) << c.what;
        EXPECT_EQ(infos.last().trailing->iconData(), c.weightAction) << c.what;
    }
    const QList<SidebarInfo> stabled =
        patientSidebarInfos({}, *population(12.5, DateTime::utc(2024, 6, 1)), fixedClock());
    EXPECT_EQ(stabled.first().text, QStringLiteral("2 weeks, 6/1/2024"));
    // The widgets are made one per bar.
    const QList<MovraInfoBar*> bars = PatientSidebarItemInfoItem::items({}, *population(12.5, std::nullopt));
    EXPECT_EQ(bars.size(), 1);
    // The bars belong to the caller, so the test deletes them itself.
    qDeleteAll(bars);
}
