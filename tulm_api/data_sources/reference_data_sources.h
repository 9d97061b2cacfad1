/*
 * Reads reference lists from one gRPC service, one class per list. A caller awaits `readAll()`; in
 * the classes that fetch a list it names the stub method and the repeated field of the response,
 * and hands both to `readList()` in the shared base. That coroutine sends the call, passes a
 * failure on or copies the entries into a vector. The classes add no state of their own and take
 * their constructors from the base, so each read is a fresh call and nothing is cached here.
 */
#pragma once

#include "tulm_api/data_sources/data_source_tulm_api.h"

#include "tulm_api/proto/reference_data.grpc.pb.h"

#include <grpcpp/support/status.h>

#include <vector>

namespace movra {

// A data source of one reference list, read whole.
template<class Item>
class ReferenceDataSourceTulmApi : public DataSourceTulmApi<::ReferenceDataService>
{
public:
    using DataSourceTulmApi::DataSourceTulmApi;
    // Sends an empty request of the list and yields the entries in the order received.
    virtual QCoro::Task<Result<std::vector<Item>>> readAll() const = 0;

protected:
    // `Request` and `Response` are deduced from the stub method, so a subclass never spells them
    // out. `field` returns the repeated field of the response. It is taken by value because the
    // coroutine may suspend before using it: the copy lives in the coroutine frame, while a
    // reference to the caller's temporary lambda would dangle by then.
    template<class Request, class Response, class Field>
    QCoro::Task<Result<std::vector<Item>>> readList(UnaryMethod<Request, Response> method, Field field) const
    {
        // The response has to stay a local of the coroutine, since `entries` below refers into it.
        Result<Response> response = co_await call(method, Request{});
        // A failed call ends here with its failure passed on, so `field` never sees the data of a
        // failed result.
        if (!response.isSuccess())
            co_return Result<std::vector<Item>>::failure(response.failure());
        // Binding by reference avoids a second copy of the whole list; the vector then copies each
        // entry, so the result no longer depends on the response. A response with three entries
        // gives a vector of three, and one without entries gives a success with an empty vector,
        // not a failure.
        const auto& entries = field(response.data());
        co_return Result<std::vector<Item>>::success(std::vector<Item>(entries.begin(), entries.end()));
    }
};

class AnimalCoatOfHairDataSourceTulmApi final : public ReferenceDataSourceTulmApi<::AnimalCoat_ReferenceDataServiceDto>
{
public:
    using ReferenceDataSourceTulmApi::ReferenceDataSourceTulmApi;
    QCoro::Task<Result<std::vector<::AnimalCoat_ReferenceDataServiceDto>>> readAll() const override
    {
        // Not a coroutine itself: it returns the task of `readList()` directly. The explicit `->
        // const auto&` matters, because a lambda without it would return the repeated field by
        // value and copy the list once more.
        return readList(
            &Api::ReadAnimalCoats,
            [](const ::ReadAnimalCoatsResponse& response) -> const auto& { return response.coats(); });
    }
};

// The entries come from the `species` field, whose singular and plural are spelled alike; it is
// the full list, not one species.
class AnimalSpeciesDataSourceTulmApi final : public ReferenceDataSourceTulmApi<::AnimalSpecies_ReferenceDataServiceDto>
{
public:
    using ReferenceDataSourceTulmApi::ReferenceDataSourceTulmApi;
    QCoro::Task<Result<std::vector<::AnimalSpecies_ReferenceDataServiceDto>>> readAll() const override
    {
        return readList(
            &Api::ReadAnimalSpecies,
            [](const ::ReadAnimalSpeciesResponse& response) -> const auto& { return response.species(); });
    }
};

class BoxLanguageDataSourceTulmApi final : public ReferenceDataSourceTulmApi<::BoxLanguage_ReferenceDataServiceDto>
{
public:
    using ReferenceDataSourceTulmApi::ReferenceDataSourceTulmApi;
    QCoro::Task<Result<std::vector<::BoxLanguage_ReferenceDataServiceDto>>> readAll() const override
    {
        return readList(
            &Api::ReadBoxLanguages,
            [](const ::ReadBoxLanguagesResponse& response) -> const auto& { return response.box_languages(); });
    }
};

// The service knows these entries simply as timezones; nothing in the request narrows them to
// boxes.
class BoxTimezoneDataSourceTulmApi final : public ReferenceDataSourceTulmApi<::Timezone_ReferenceDataServiceDto>
{
public:
    using ReferenceDataSourceTulmApi::ReferenceDataSourceTulmApi;
    QCoro::Task<Result<std::vector<::Timezone_ReferenceDataServiceDto>>> readAll() const override
    {
        return readList(
            &Api::ReadTimezones,
            [](const ::ReadTimezonesResponse& response) -> const auto& { return response.timezones(); });
    }
};

// Despite the `CountryList` in its type name, each DTO is one entry of the `countries` field, so
// the result is a flat vector and not a list of lists.
class CountryDataSourceTulmApi final : public ReferenceDataSourceTulmApi<::CountryList_ReferenceDataServiceDto>
{
public:
    using ReferenceDataSourceTulmApi::ReferenceDataSourceTulmApi;
    QCoro::Task<Result<std::vector<::CountryList_ReferenceDataServiceDto>>> readAll() const override
    {
        return readList(
            &Api::ReadCountries,
            [](const ::ReadCountriesResponse& response) -> const auto& { return response.countries(); });
    }
};

// The service side says mail type where this class says e-mail type.
class EMailTypeDataSourceTulmApi final : public ReferenceDataSourceTulmApi<::MailType_ReferenceDataServiceDto>
{
public:
    using ReferenceDataSourceTulmApi::ReferenceDataSourceTulmApi;
    QCoro::Task<Result<std::vector<::MailType_ReferenceDataServiceDto>>> readAll() const override
    {
        return readList(
            &Api::ReadMailTypes,
            [](const ::ReadMailTypesResponse& response) -> const auto& { return response.mail_types(); });
    }
};

// The item type must match the element type of `identification_types`, or building the vector in
// `readList()` would not compile unless the types convert.
class IdentificationFeatureTypeDataSourceTulmApi final
    : public ReferenceDataSourceTulmApi<::IdentificationType_ReferenceDataServiceDto>
{
public:
    using ReferenceDataSourceTulmApi::ReferenceDataSourceTulmApi;
    QCoro::Task<Result<std::vector<::IdentificationType_ReferenceDataServiceDto>>> readAll() const override
    {
        return readList(
            &Api::ReadIdentificationTypes, [](const ::ReadIdentificationTypesResponse& response) -> const auto& {
                return response.identification_types();
            });
    }
};

// The matching call and field on the service side are named after phone types.
class PhoneNumberTypeDataSourceTulmApi final : public ReferenceDataSourceTulmApi<::PhoneType_ReferenceDataServiceDto>
{
public:
    using ReferenceDataSourceTulmApi::ReferenceDataSourceTulmApi;
    QCoro::Task<Result<std::vector<::PhoneType_ReferenceDataServiceDto>>> readAll() const override
    {
        return readList(
            &Api::ReadPhoneTypes,
            [](const ::ReadPhoneTypesResponse& response) -> const auto& { return response.phone_types(); });
    }
};

// A separate list from the box languages, with its own call and DTO type, so the two vectors
// cannot be mixed up.
class SystemLanguageDataSourceTulmApi final
    : public ReferenceDataSourceTulmApi<::SystemLanguage_ReferenceDataServiceDto>
{
public:
    using ReferenceDataSourceTulmApi::ReferenceDataSourceTulmApi;
    QCoro::Task<Result<std::vector<::SystemLanguage_ReferenceDataServiceDto>>> readAll() const override
    {
        return readList(
            &Api::ReadSystemLanguages,
            [](const ::ReadSystemLanguagesResponse& response) -> const auto& { return response.system_languages(); });
    }
};

// Test guides are read through their repository's own calls; the list cannot be read whole.
class TestGuideDataSourceTulmApi final : public ReferenceDataSourceTulmApi<::TestGuide_ReferenceDataServiceDto>
{
public:
    using ReferenceDataSourceTulmApi::ReferenceDataSourceTulmApi;
    // Overridden because the base declares it pure virtual; the definition does not go through
    // `readList()`.
    QCoro::Task<Result<std::vector<::TestGuide_ReferenceDataServiceDto>>> readAll() const override;
};

} // namespace movra
