#pragma once

// Reference lists whose answers a test sets, and a recording error box.

#include "core/components/bloc/error_message_box_presenter.h"
#include "core/repositories/reference_data/domain/reference_data_repositories.h"
#include "testing/tulm_fake_store/seed_ids.h"

#include <vector>

namespace movra::testing {

template<class Entity, class Base>
class FakeReferenceList final : public Base
{
public:
    QCoro::Task<Result<QList<Entity>>> readAll() const override
    {
        ++calls;
        co_return result;
    }
    Result<QList<Entity>> result = Result<QList<Entity>>::success({});
    mutable int calls = 0;
};

using FakeBoxLanguages = FakeReferenceList<BoxLanguageEntity, BoxLanguageRepository>;
using FakeBoxTimezones = FakeReferenceList<BoxTimezone, BoxTimezoneRepository>;

// Filters by the product flag the way the backend does.
class FakeCountryList final : public CountryRepository
{
public:
    QCoro::Task<Result<QList<CountryEntity>>> readAll(bool onlyBrolo) const override
    {
        askedOnlyBrolo.push_back(onlyBrolo);
        if (!result.isSuccess() || !onlyBrolo) {
            co_return result;
        }
        QList<CountryEntity> flagged;
        for (const CountryEntity& country : result.data()) {
            if (country.isBroloCountry) {
                flagged.append(country);
            }
        }
        co_return Result<QList<CountryEntity>>::success(flagged);
    }
    Result<QList<CountryEntity>> result = Result<QList<CountryEntity>>::success({});
    mutable std::vector<bool> askedOnlyBrolo;
};

class RecordingErrorBox final : public ErrorMessageBoxPresenter
{
public:
    QCoro::Task<> showMovraErrorMessageBox(QWidget*, FailurePtr failure) override
    {
        shown.push_back(failure);
        co_return;
    }
    std::vector<FailurePtr> shown;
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

    ReferenceFixture()
    {
        namespace seed = fake::seed;
        countries->result = Result<QList<CountryEntity>>::success(
            {country(seed::kBoxLanguageSpanish), country(seed::kBoxLanguageGerman), country(seed::kBoxLanguageDutch),
             country(seed::kBoxLanguageEnglish, false), country(seed::kBoxLanguageFrench)});
        languages->result = Result<QList<BoxLanguageEntity>>::success(
            {boxLanguage(seed::kBoxLanguageSpanish), boxLanguage(seed::kBoxLanguageGerman),
             boxLanguage(seed::kBoxLanguageDutch), boxLanguage(seed::kBoxLanguageEnglish),
             boxLanguage(seed::kBoxLanguageFrench)});
        timezones->result = Result<QList<BoxTimezone>>::success(
            {boxTimezone(seed::kTimezoneYangon), boxTimezone(seed::kTimezoneMidAtlantic)});
    }
};

} // namespace movra::testing
