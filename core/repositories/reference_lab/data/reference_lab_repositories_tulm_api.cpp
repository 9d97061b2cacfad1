/*
 * Each read hands a coroutine lambda to repositoryCall, which awaits it and turns its value or
 * exception into a Result. Inside, the data source is called, responseOrPassOn unwraps the answer
 * or throws the call's failure, and a mapper converts the entries in the order received. Mapping
 * happens within the lambda so that a mapper's exception also ends as a logged failure.
 */
#include "core/repositories/reference_lab/data/reference_lab_repositories_tulm_api.h"

#include "core/repositories/reference_lab/data/reference_lab_mappers.h"
#include "core/repositories/repository_support/repository_call.h"

#include <google/protobuf/empty.pb.h>

namespace movra {

QCoro::Task<Result<QList<ReferenceLabClient>>> ReferenceLabRepositoryTulmApi::readReferenceLabClientsByCurrentTenant()
{
    using Api = ReferenceLabService::StubInterface::async_interface;
    // The closure lives in repositoryCall's coroutine frame and so survives suspension, but it
    // captures a bare this: the repository must outlive the task.
    return repositoryCall<QList<ReferenceLabClient>>(name(), [this]() -> QCoro::Task<QList<ReferenceLabClient>> {
        const auto response = responseOrPassOn(
            co_await m_dataSource->call(&Api::ReadReferenceLabClientsByCurrentTenant, google::protobuf::Empty()));
        QList<ReferenceLabClient> clients;
        clients.reserve(response.reference_lab_clients_size());
        const ReferenceLabClientMapper mapper;
        for (const auto& client : response.reference_lab_clients()) {
            clients.push_back(mapper.toEntity(client));
        }
        co_return clients;
    });
}

QCoro::Task<Result<QList<ReferenceLabSpecies>>> ExternalLabDataRepositoryTulmApi::readReferenceLabSpecies(
    PatientId patientId)
{
    using Api = LabDataExternalLabService::StubInterface::async_interface;
    // The id is moved into the closure because the parameter is gone once this function returns,
    // which can be before the backend answers.
    return repositoryCall<QList<ReferenceLabSpecies>>(
        name(), [this, patientId = std::move(patientId)]() -> QCoro::Task<QList<ReferenceLabSpecies>> {
            ReadReferenceLabSpeciesRequest request;
            request.set_patient_id(patientId.value().toStdString());
            const auto response =
                responseOrPassOn(co_await m_dataSource->call(&Api::ReadReferenceLabSpecies, std::move(request)));
            QList<ReferenceLabSpecies> species;
            species.reserve(response.species_size());
            const ReferenceLabSpeciesMapper mapper;
            for (const auto& entry : response.species()) {
                species.push_back(mapper.toEntity(entry));
            }
            co_return species;
        });
}

} // namespace movra
