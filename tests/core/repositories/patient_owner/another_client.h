#pragma once

// Another client of the same backend (a connection and a client identifier of its own), whose
// changes reach this client only through the change stream.

#include "core/repositories/cache/cache_data_source_in_memory.h"
#include "core/repositories/patient_owner/data/patient_owner_repository_tulm_api.h"
#include "tulm_api/data_sources/tulm_data_sources.h"
#include "tulm_api/grpc/grpc_config.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace movra::testing {

// Gives the person `before` the last name `lastName` as the other client; says whether the
// backend took it.
inline bool renameAsAnotherClient(const GrpcConfig& config, std::shared_ptr<const MicrosecondClock> clock,
                                  const PatientOwner& before, const QString& lastName)
{
    const PatientOwnerDataSourceTulmApi source{config, {}, [] { return QStringLiteral("other-client"); }};
    const PatientOwnerRepositoryTulmApi other{
        source, std::make_shared<CacheDataSourceInMemory<PatientOwner>>(std::move(clock))};
    PatientOwnerBuildArguments renamed{.isPerson = true,
                                       .id = before.id(),
                                       .salutationApiValue = 0,
                                       .title = before.title(),
                                       .firstName = before.firstName(),
                                       .lastName = lastName,
                                       .street = before.street(),
                                       .zipCode = before.zipCode(),
                                       .city = before.city(),
                                       .phoneNumbers = before.phoneNumbers(),
                                       .emailAddresses = before.emailAddresses(),
                                       .country = before.country()};
    return QCoro::waitFor(other.update(PatientOwner::build(renamed))).isSuccess();
}

} // namespace movra::testing
