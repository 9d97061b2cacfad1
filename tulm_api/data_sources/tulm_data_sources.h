/*
 * Gives each feature its own C++ type for talking to a gRPC service. Every class here just names
 * its service as the template argument of `DataSourceTulmApi` and inherits the constructors, so
 * calls run through the shared base and no class adds state or behavior. The distinct types let
 * the compiler reject a data source passed in the wrong place. A new class needs the `using` line
 * as well, since base constructors are not inherited without it.
 */
#pragma once

#include "tulm_api/data_sources/data_source_tulm_api.h"

#include "tulm_api/proto/box_lab_device.grpc.pb.h"
#include "tulm_api/proto/lab_data.grpc.pb.h"
#include "tulm_api/proto/medical_care.grpc.pb.h"
#include "tulm_api/proto/patient.grpc.pb.h"
#include "tulm_api/proto/reference_data.grpc.pb.h"
#include "tulm_api/proto/user_tenant.grpc.pb.h"

namespace movra {

// The data sources of the features: one per repository, each with its own channel. The application
// builds them with the session interceptors (`sessionInterceptors`); the sign-in page builds its own
// user and tenant data sources without them and passes the token with each call.

class PatientOwnerDataSourceTulmApi final : public DataSourceTulmApi<::PatientOwnerService>
{
public:
    using DataSourceTulmApi::DataSourceTulmApi;
};

class PatientDataSourceTulmApi final : public DataSourceTulmApi<::PatientService>
{
public:
    using DataSourceTulmApi::DataSourceTulmApi;
};

class ElasticSearchDataSourceTulmApi final : public DataSourceTulmApi<::ElasticsearchService>
{
public:
    using DataSourceTulmApi::DataSourceTulmApi;
};

class UserDataSourceTulmApi final : public DataSourceTulmApi<::UserService>
{
public:
    using DataSourceTulmApi::DataSourceTulmApi;
};

class MedicalCareDataSourceTulmApi final : public DataSourceTulmApi<::MedicalCareService>
{
public:
    using DataSourceTulmApi::DataSourceTulmApi;
};

class BoxDataSourceTulmApi final : public DataSourceTulmApi<::BoxService>
{
public:
    using DataSourceTulmApi::DataSourceTulmApi;
};

// Bound to `LabDataService`; the lab data of external labs has a service and a class of its own
// below.
class LabDataDataSourceTulmApi final : public DataSourceTulmApi<::LabDataService>
{
public:
    using DataSourceTulmApi::DataSourceTulmApi;
};

class LabDeviceServiceDataSourceTulmApi final : public DataSourceTulmApi<::LabDeviceService>
{
public:
    using DataSourceTulmApi::DataSourceTulmApi;
};

class TenantDataSourceTulmApi final : public DataSourceTulmApi<::TenantService>
{
public:
    using DataSourceTulmApi::DataSourceTulmApi;
};

// Adds no stream state of its own; it is bound to its service just like the others.
class StreamServiceDataSourceTulmApi final : public DataSourceTulmApi<::StreamService>
{
public:
    using DataSourceTulmApi::DataSourceTulmApi;
};

class ExternalLabDataDataSourceTulmApi final : public DataSourceTulmApi<::LabDataExternalLabService>
{
public:
    using DataSourceTulmApi::DataSourceTulmApi;
};

class ReferenceLabDataSourceTulmApi final : public DataSourceTulmApi<::ReferenceLabService>
{
public:
    using DataSourceTulmApi::DataSourceTulmApi;
};

// Uses `PdfService` although the class is named after e-mail.
class ExternalLabEmailServiceDataSourceTulmApi final : public DataSourceTulmApi<::PdfService>
{
public:
    using DataSourceTulmApi::DataSourceTulmApi;
};

// Bound to the same `PdfService` as the class above, yet the two are unrelated types: an instance
// of one cannot stand in for the other.
class ExternalLabPdfDataSourceTulmApi final : public DataSourceTulmApi<::PdfService>
{
public:
    using DataSourceTulmApi::DataSourceTulmApi;
};

class NotificationDataSourceTulmApi final : public DataSourceTulmApi<::NotificationService>
{
public:
    using DataSourceTulmApi::DataSourceTulmApi;
};

} // namespace movra
