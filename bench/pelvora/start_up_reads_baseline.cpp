// The baseline of the start-up reads: a plain gRPC C++ program that opens one TLS channel and
// reads the six reference lists in the order the application's loading page reads them, each an
// empty request with the client's identifier, one after another. The clock runs from the
// channel's creation (its connection included, as the application's is) to the last answer.
//   start_up_reads_baseline <host:port> <CA file>   prints "movra: start-up reads <ms> ms"
#include "tulm_api/proto/reference_data.grpc.pb.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

template<class Request, class Response>
bool read(ReferenceDataService::Stub& stub,
          grpc::Status (ReferenceDataService::Stub::*method)(grpc::ClientContext*, const Request&, Response*))
{
    grpc::ClientContext context;
    context.AddMetadata("client-id", "8f0c2a52-5c1e-4d7a-9b8e-2f6a4c3d1e07");
    Response response;
    const grpc::Status status = (stub.*method)(&context, Request{}, &response);
    if (!status.ok()) {
        std::fprintf(stderr, "start_up_reads_baseline: %s\n", status.error_message().c_str());
    }
    return status.ok();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: start_up_reads_baseline <host:port> <CA file>\n");
        return 2;
    }
    std::ifstream caFile(argv[2]);
    std::stringstream ca;
    ca << caFile.rdbuf();
    grpc::SslCredentialsOptions options;
    options.pem_root_certs = ca.str();

    const auto start = std::chrono::steady_clock::now();
    const auto channel = grpc::CreateChannel(argv[1], grpc::SslCredentials(options));
    const auto stub = ReferenceDataService::NewStub(channel);
    using S = ReferenceDataService::Stub;
    const bool ok = read(*stub, &S::ReadCountries) && read(*stub, &S::ReadMailTypes) &&
                    read(*stub, &S::ReadPhoneTypes) && read(*stub, &S::ReadAnimalSpecies) &&
                    read(*stub, &S::ReadAnimalCoats) && read(*stub, &S::ReadIdentificationTypes);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!ok) {
        return 1;
    }
    std::printf("movra: start-up reads %.1f ms\n", ms);
    return 0;
}
