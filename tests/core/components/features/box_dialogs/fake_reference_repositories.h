#pragma once

// Reference lists whose answers a test sets, and a recording error box.

#include "testing/fakes/fake_reference_data_repositories.h"
#include "testing/fakes/recording_error_box.h"
#include "testing/tulm_fake_store/seed_ids.h"

#include <vector>

namespace movra::testing {

using FakeBoxLanguages = FakeReferenceList<BoxLanguageEntity, BoxLanguageRepository>;
using FakeBoxTimezones = FakeReferenceList<BoxTimezone, BoxTimezoneRepository>;

// Answers `result`, filtered by the product flag the way the backend does when asked to.
class FakeCountryList final : public FakeCountryRepository
{
public:
    Result<QList<CountryEntity>> result = Result<QList<CountryEntity>>::success({});

    FakeCountryList()
    {
        onReadAll.answersWith([this](bool onlyBrolo) {
            if (!result.isSuccess() || !onlyBrolo) {
                return result;
            }
            QList<CountryEntity> flagged;
            for (const CountryEntity& country : result.data()) {
                if (country.isBroloCountry) {
                    flagged.append(country);
                }
            }
            return Result<QList<CountryEntity>>::success(flagged);
        });
    }
    // Whether each read asked for the product's countries only.
    std::vector<bool> askedOnlyBrolo() const { return onReadAll.arguments<0>(); }
};

inline CountryEntity country(const char* id, bool isBrolo = true)
{
    CountryEntity entity;
    entity.reference = CountryReference(QString::fromLatin1(id));
    entity.isBroloCountry = isBrolo;
    return entity;
}

inline BoxLanguageEntity boxLanguage(const char* id)
{
    return BoxLanguageEntity{CountryReference(QString::fromLatin1(id)), QStringLiteral("lang")};
}

inline BoxTimezone boxTimezone(const char* id)
{
    return BoxTimezone{BoxTimezoneReference(QString::fromLatin1(id)), QStringLiteral("tz"), {}};
}

// Five countries (one not served by the practice-management product), five box languages and
// two time zones, each given in no order of name.
struct ReferenceFixture
{
    std::shared_ptr<FakeCountryList> countries = std::make_shared<FakeCountryList>();
    std::shared_ptr<FakeBoxLanguages> languages = std::make_shared<FakeBoxLanguages>();
    std::shared_ptr<FakeBoxTimezones> timezones = std::make_shared<FakeBoxTimezones>();
    QList<BoxLanguageEntity> languageList;
    QList<BoxTimezone> timezoneList;

    ReferenceFixture()
    {
        namespace seed = fake::seed;
        countries->result = Result<QList<CountryEntity>>::success(
            {country(seed::kBoxLanguageSpanish), country(seed::kBoxLanguageGerman), country(seed::kBoxLanguageDutch),
             country(seed::kBoxLanguageEnglish, false), country(seed::kBoxLanguageFrench)});
        languageList = {boxLanguage(seed::kBoxLanguageSpanish), boxLanguage(seed::kBoxLanguageGerman),
                        boxLanguage(seed::kBoxLanguageDutch), boxLanguage(seed::kBoxLanguageEnglish),
                        boxLanguage(seed::kBoxLanguageFrench)};
        timezoneList = {boxTimezone(seed::kTimezoneYangon), boxTimezone(seed::kTimezoneMidAtlantic)};
        languages->onReadAll.returns(languageList);
        timezones->onReadAll.returns(timezoneList);
    }
};

} // namespace movra::testing
