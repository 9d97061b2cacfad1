/*
 * Reads lab histories and parameter configurations from the LabDataService and writes the chosen
 * unit of a parameter. The public history methods differ only in the filter they hand to
 * readHistory. Each request runs as a coroutine inside repositoryCall: it builds the message,
 * awaits the data source, unwraps the response and maps it to domain types.
 */
#include "core/repositories/lab_data/data/lab_data_repository_tulm_api.h"

#include "core/repositories/lab_data/data/lab_history_mappers.h"
#include "core/repositories/repository_support/repository_call.h"

#include <google/protobuf/empty.pb.h>

namespace movra {

namespace {
using Api = LabDataService::StubInterface::async_interface;
}

LabDataRepositoryTulmApi::LabDataRepositoryTulmApi(std::shared_ptr<LabDataDataSourceTulmApi> dataSource)
    : m_dataSource(std::move(dataSource))
{
}

QCoro::Task<Result<LabHistory>> LabDataRepositoryTulmApi::readLabDeviceOrderResultHistoryForTreatment(
    MedicalTreatmentId id)
{
    return readHistory(std::move(id), ALL_VALUES);
}

QCoro::Task<Result<LabHistory>> LabDataRepositoryTulmApi::readCriticalLabOrderResultHistoryForTreatment(
    MedicalTreatmentId id)
{
    // The same service method serves both histories; the filter in the request is the only
    // difference, so the selection is left to the service and nothing is filtered here.
    return readHistory(std::move(id), HISTORICAL_CRITICAL_VALUES);
}

QCoro::Task<Result<LabHistory>> LabDataRepositoryTulmApi::readHistory(MedicalTreatmentId id, HistoryValuesFilter filter)
{
    // The id is moved into the closure because the parameter is gone once this function returns;
    // the filter is a plain enum value and is copied.
    return repositoryCall<LabHistory>(name(), [this, id = std::move(id), filter]() -> QCoro::Task<LabHistory> {
        ReadLabDeviceOrderResultHistoryForTreatmentRequest request;
        request.set_treatment_id(id.value().toStdString());
        request.set_filter(filter);
        const auto response = responseOrPassOn(
            co_await m_dataSource->call(&Api::ReadLabDeviceOrderResultHistoryForTreatment, std::move(request)));
        co_return LabHistoryMapper{}.toEntity(response);
    });
}

QCoro::Task<Result<QList<ParameterConfiguration>>> LabDataRepositoryTulmApi::readParameterConfiguration()
{
    return repositoryCall<QList<ParameterConfiguration>>(
        name(), [this]() -> QCoro::Task<QList<ParameterConfiguration>> {
            const auto response = responseOrPassOn(
                co_await m_dataSource->call(&Api::ReadParameterConfiguration, google::protobuf::Empty()));
            QList<ParameterConfiguration> configurations;
            // The count is known up front, so the list is allocated once. Entries keep the order
            // of the response, and an empty response gives an empty list, not an error.
            configurations.reserve(response.parameter_configuration_size());
            const ParameterConfigurationMapper mapper;
            for (const auto& configuration : response.parameter_configuration()) {
                configurations.push_back(mapper.toEntity(configuration));
            }
            co_return configurations;
        });
}

QCoro::Task<Result<LabProfileParameterReferenceId>> LabDataRepositoryTulmApi::updateParameterConfiguration(
    LabProfileParameterReferenceId parameterId, UnitType unit)
{
    return repositoryCall<LabProfileParameterReferenceId>(
        name(), [this, parameterId = std::move(parameterId), unit]() -> QCoro::Task<LabProfileParameterReferenceId> {
            UpdateParameterConfigurationRequest request;
            request.set_parameter_id(parameterId.value().toStdString());
            request.set_active_unit(UnitTypeMapper{}.toDto(unit));
            const auto response =
                responseOrPassOn(co_await m_dataSource->call(&Api::UpdateParameterConfiguration, std::move(request)));
            // The id comes from the response, not from the argument, so the caller gets the
            // parameter that the service names.
            co_return LabProfileParameterReferenceId(QString::fromStdString(response.parameter_id()));
        });
}

} // namespace movra
