/*
 * Reads single test guides from the reference data service and maps their messages to the domain
 * entity. readTestGuide makes the call and passes the answer to toEntity, which also overrides the
 * mapping hook of the generic reference data base class. Reading all guides as one list is refused
 * with a failure. Small local helpers convert plain strings, wrapped strings and string lists.
 */
#include "core/repositories/test_guide/data/test_guide_repository_tulm_api.h"

#include "tulm_api/conversions/proto_values.h"

#include <stdexcept>

namespace movra {

namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// For fields sent as a StringValue message instead of a plain string. An unset field reads as
// protobuf's default instance, so there is a valid object to convert even then.
QString wrapped(const google::protobuf::StringValue& value)
{
    return ProtoStringValue::toQString(value);
}

QList<QString> texts(const google::protobuf::RepeatedPtrField<std::string>& values)
{
    QList<QString> result;
    // Order and repetitions are kept, and an empty field gives an empty list.
    result.reserve(values.size());
    for (const std::string& value : values)
        result.push_back(qs(value));
    return result;
}

} // namespace

// The data source goes to the base class and is also kept here under its own type for
// readTestGuide. It is held by reference and must outlive the repository. The clock is moved into
// the base and is not available here afterwards.
TestGuideRepositoryTulmApi::TestGuideRepositoryTulmApi(const TestGuideDataSourceTulmApi& dataSource,
                                                       std::shared_ptr<const MicrosecondClock> clock)
    : ReferenceDataRepositoryTulmApi(dataSource, QStringLiteral("TestGuideRepositoryTulmApi"), std::move(clock))
    , m_testGuides(dataSource)
{
}

QCoro::Task<Result<TestGuide>> TestGuideRepositoryTulmApi::readTestGuide(TestGuideId id) const
{
    return runRepositoryCall<TestGuide>(repositoryName(), [this, id]() -> QCoro::Task<TestGuide> {
        ::ReadTestGuideRequest request;
        // The identifier is sent unchecked, so an empty one still leads to a backend call.
        request.set_id(id.value().toStdString());
        const auto response = takeOrThrow(
            co_await m_testGuides.call(&TestGuideDataSourceTulmApi::Api::ReadTestGuide, std::move(request)));
        co_return toEntity(response.test_guide());
    });
}

QCoro::Task<Result<QList<TestGuide>>> TestGuideRepositoryTulmApi::readAll() const
{
    return runRepositoryCall<QList<TestGuide>>(repositoryName(), []() -> QCoro::Task<QList<TestGuide>> {
        // Thrown inside the body so that runRepositoryCall reports it as a failed Result instead
        // of letting it reach the caller. No backend call is made.
        throw std::logic_error("the test guide cannot be read as one list");
        // Never reached, but the co_return makes the lambda a coroutine. Without it the exception
        // would be thrown on calling the lambda, not on awaiting its task.
        co_return QList<TestGuide>();
    });
}

// Copies field by field without checks. The choice between qs and wrapped follows the message's
// field type, so a field that changes from plain to wrapped needs the other helper.
TestGuide TestGuideRepositoryTulmApi::toEntity(const ::TestGuide_ReferenceDataServiceDto& message) const
{
    TestGuide guide;
    guide.id = TestGuideId(qs(message.id()));
    guide.languageCode = qs(message.language_code());
    guide.countryCode = qs(message.country_code());
    guide.regionalCode = qs(message.regional_code());
    guide.name = qs(message.name());
    guide.clientFacingDescription = qs(message.client_facing_description());
    guide.preferredSpecimenRequirement = qs(message.preferred_specimen_requirement());
    guide.acceptableSpecimenRequirement = wrapped(message.acceptable_specimen_requirement());
    guide.methodology = qs(message.methodology());
    guide.methodologyAbbreviation = wrapped(message.methodology_abbreviation());
    guide.specimenStability = wrapped(message.specimen_stability());
    guide.transportTemperature = wrapped(message.transport_temperature());
    guide.interferences = wrapped(message.interferences());
    guide.rejectCriteria = wrapped(message.reject_criteria());
    guide.turnAroundTime = qs(message.turn_around_time());
    guide.sampleCollectionMethod = wrapped(message.sample_collection_method());
    guide.clinicalSignificance = wrapped(message.clinical_significance());
    guide.species = qs(message.species());
    guide.speciesIds = texts(message.species_ids());
    guide.storage = wrapped(message.storage());
    // The message's two prices are taken over unchanged, and the currency is fixed to euro here
    // rather than read from the message.
    guide.price = Price{Currency::euro(), message.list_price(), message.pet_owner_list_price()};
    guide.additionalInformation = wrapped(message.additional_information());
    guide.specimenTubeType = wrapped(message.specimen_tube_type());
    guide.synonym = wrapped(message.synonym());
    guide.laboratoryArea = wrapped(message.laboratory_area());
    guide.components = wrapped(message.components());
    guide.seriesAddOnTestCode = texts(message.series_add_on_test_code());
    // SERIES_TEST alone gives seriesTest; any other result of protoEnumOrFirst ends up as eTest,
    // so a type added to the backend enum would need its own case here.
    guide.testGuideType = protoEnumOrFirst<::TestGuideType_ReferenceDataServiceDto>(message.test_guide_type()) ==
                                  ::SERIES_TEST
                              ? TestGuideType::seriesTest
                              : TestGuideType::eTest;
    return guide;
}

} // namespace movra
