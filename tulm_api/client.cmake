# The backend client: generated protocol code, channels, interceptors, data sources.

# --- Generated messages and service stubs ------------------------------------
# protoc runs from the project root so that imports and generated includes read
# "tulm_api/proto/<file>", like every other include of the project. It writes straight into the
# include folder the library exports (see movra_headers).
file(GLOB TULM_PROTOS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/proto/*.proto)
set(TULM_PROTO_ROOT ${CMAKE_BINARY_DIR}/include/tulm_api_proto)
set(TULM_PROTO_OUT ${TULM_PROTO_ROOT}/tulm_api/proto)
set(TULM_PROTO_SOURCES)
foreach(proto ${TULM_PROTOS})
  get_filename_component(stem ${proto} NAME_WE)
  set(outs ${TULM_PROTO_OUT}/${stem}.pb.h ${TULM_PROTO_OUT}/${stem}.pb.cc
           ${TULM_PROTO_OUT}/${stem}.grpc.pb.h ${TULM_PROTO_OUT}/${stem}.grpc.pb.cc)
  add_custom_command(
    OUTPUT ${outs}
    COMMAND protobuf::protoc
      -I ${PROJECT_SOURCE_DIR} -I ${Protobuf_INCLUDE_DIRS}
      --cpp_out=${TULM_PROTO_ROOT}
      --grpc_out=${TULM_PROTO_ROOT}
      --plugin=protoc-gen-grpc=$<TARGET_FILE:gRPC::grpc_cpp_plugin>
      ${proto}
    DEPENDS ${TULM_PROTOS} protobuf::protoc gRPC::grpc_cpp_plugin
    COMMENT "Generating C++ for ${stem}.proto"
    VERBATIM)
  list(APPEND TULM_PROTO_SOURCES ${outs})
endforeach()
add_library(tulm_api_proto STATIC ${TULM_PROTO_SOURCES})
set_target_properties(tulm_api_proto PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
movra_headers(tulm_api_proto SYSTEM)
target_link_libraries(tulm_api_proto PUBLIC protobuf::libprotobuf gRPC::grpc++)

# --- The backend endpoint ------------------------------------------------------
# Header-only: the configuration names the endpoint without linking the client.
add_library(tulm_api_endpoint INTERFACE ${CMAKE_CURRENT_LIST_DIR}/grpc/grpc_config.h)
movra_headers(tulm_api_endpoint)
target_link_libraries(tulm_api_endpoint INTERFACE Qt6::Core)

# --- Schema helpers, conversions, channels, interceptors, data sources ------
add_library(tulm_api STATIC
  ${CMAKE_CURRENT_LIST_DIR}/grpc/tulm_schema.h
  ${CMAKE_CURRENT_LIST_DIR}/grpc/tulm_schema.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grpc/channel_factory.h
  ${CMAKE_CURRENT_LIST_DIR}/grpc/channel_factory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grpc/call_gate.h
  ${CMAKE_CURRENT_LIST_DIR}/grpc/call_gate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grpc/tulm_call.h
  ${CMAKE_CURRENT_LIST_DIR}/grpc/tulm_call.cpp
  ${CMAKE_CURRENT_LIST_DIR}/conversions/date_time.h
  ${CMAKE_CURRENT_LIST_DIR}/conversions/date_time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/conversions/proto_date_time.h
  ${CMAKE_CURRENT_LIST_DIR}/conversions/proto_date_time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/conversions/proto_values.h
  ${CMAKE_CURRENT_LIST_DIR}/session/session_provider.h
  ${CMAKE_CURRENT_LIST_DIR}/session/session_token_source.h
  ${CMAKE_CURRENT_LIST_DIR}/session/session_token_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interceptors/call_metadata.h
  ${CMAKE_CURRENT_LIST_DIR}/interceptors/tulm_api_interceptor.h
  ${CMAKE_CURRENT_LIST_DIR}/interceptors/tulm_api_interceptors.h
  ${CMAKE_CURRENT_LIST_DIR}/interceptors/tulm_api_interceptors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_sources/server_stream.h
  ${CMAKE_CURRENT_LIST_DIR}/data_sources/data_source_tulm_api.h
  ${CMAKE_CURRENT_LIST_DIR}/data_sources/tulm_data_sources.h
  ${CMAKE_CURRENT_LIST_DIR}/data_sources/reference_data_sources.h
  ${CMAKE_CURRENT_LIST_DIR}/data_sources/reference_data_sources.cpp
)
set_target_properties(tulm_api PROPERTIES AUTOMOC OFF)
movra_headers(tulm_api)
target_link_libraries(tulm_api
  PUBLIC tulm_api_proto tulm_api_core tulm_api_endpoint movra_common Qt6::Core QCoro6::Core movra_build_config
  PRIVATE Qt6::Network)
movra_warnings(tulm_api)

# Only a build for the tests and the dev run trusts the certificate authority a configuration names.
if(MOVRA_TEST_OVERRIDES)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/grpc/channel_factory.cpp
    PROPERTIES COMPILE_DEFINITIONS MOVRA_TEST_OVERRIDES=1)
endif()
