/*
 * Resolves a gRPC request path to its method descriptor through protobuf's generated pool. The
 * lookup first touches the schema's file list, so that the descriptors it searches are linked and
 * registered.
 */
#include "tulm_api/grpc/tulm_schema.h"

#include "tulm_api/proto/box_lab_device.pb.h"
#include "tulm_api/proto/lab_data.pb.h"
#include "tulm_api/proto/medical_care.pb.h"
#include "tulm_api/proto/patient.pb.h"
#include "tulm_api/proto/reference_data.pb.h"
#include "tulm_api/proto/tulm_date.pb.h"
#include "tulm_api/proto/user_tenant.pb.h"

#include <string>

namespace movra {

const std::vector<const google::protobuf::FileDescriptor*>& tulmSchemaFiles()
{
    // Naming one message of each file links that file's generated code, whose descriptors would
    // otherwise be missing from the pool in a program that does not use it directly.
    static const std::vector<const google::protobuf::FileDescriptor*> files{
        ::Date::descriptor()->file(),
        ::PatientOwner_PatientOwnerServiceDto::descriptor()->file(),
        ::MedicalCase_MedicalCareServiceDto::descriptor()->file(),
        ::LabResult_LabDataServiceDto::descriptor()->file(),
        ::Tenant_UserServiceDto::descriptor()->file(),
        ::CreateBoxRequest::descriptor()->file(),
        ::UpdateStreamResponse::descriptor()->file(),
    };
    return files;
}

const google::protobuf::MethodDescriptor* findTulmMethod(std::string_view path)
{
    // The shortest path that can match has four characters, as in "/S/M".
    if (path.size() < 4 || path.front() != '/')
        return nullptr;
    const auto slash = path.find('/', 1);
    if (slash == std::string_view::npos)
        return nullptr;
    // Called for its effect only; the returned list is not needed here.
    tulmSchemaFiles();
    // In "/BoxService/CreateBox" the second slash is at 11, so the service is the 10 characters
    // from 1 and the method starts at 12.
    const std::string service(path.substr(1, slash - 1));
    const std::string method(path.substr(slash + 1));
    const auto* descriptor = google::protobuf::DescriptorPool::generated_pool()->FindServiceByName(service);
    // The pool is shared by all protobuf code in the program; the schema's services have no
    // package, so a packaged one is refused.
    if (!descriptor || descriptor->file()->package() != "")
        return nullptr;
    // Null when the service has no such method.
    return descriptor->FindMethodByName(method);
}

} // namespace movra
