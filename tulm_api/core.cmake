# Core values of the backend client: results, failures, identifiers, the owners of calls.
add_library(tulm_api_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/result/result.h
  ${CMAKE_CURRENT_LIST_DIR}/result/concurrent_reads.h
  ${CMAKE_CURRENT_LIST_DIR}/result/log_and_return_mixin.h
  ${CMAKE_CURRENT_LIST_DIR}/result/log_and_return_mixin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/failures/failure.h
  ${CMAKE_CURRENT_LIST_DIR}/failures/failure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/failures/grpc_error.h
  ${CMAKE_CURRENT_LIST_DIR}/failures/grpc_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/failures/grpc_failure.h
  ${CMAKE_CURRENT_LIST_DIR}/failures/unknown_failure.h
  ${CMAKE_CURRENT_LIST_DIR}/failures/api_stream_failure.h
  ${CMAKE_CURRENT_LIST_DIR}/failures/document_failure.h
  ${CMAKE_CURRENT_LIST_DIR}/failures/unsupported_value_exception.h
  ${CMAKE_CURRENT_LIST_DIR}/identifiers/unique_id.h
  ${CMAKE_CURRENT_LIST_DIR}/identifiers/unique_id.cpp
  ${CMAKE_CURRENT_LIST_DIR}/identifiers/typed_animal_id.h
  ${CMAKE_CURRENT_LIST_DIR}/identifiers/reference_data_id.h
  ${CMAKE_CURRENT_LIST_DIR}/identifiers/reference_data_id.cpp
  ${CMAKE_CURRENT_LIST_DIR}/identifiers/client_id.h
  ${CMAKE_CURRENT_LIST_DIR}/identifiers/client_id.cpp
  ${CMAKE_CURRENT_LIST_DIR}/identifiers/identifiers.h
  # Which owner a backend call ends with; no gRPC in it, so the state holders can own calls.
  ${CMAKE_CURRENT_LIST_DIR}/grpc/call_owner.h
  ${CMAKE_CURRENT_LIST_DIR}/grpc/call_owner.cpp
)
movra_headers(tulm_api_core)
target_link_libraries(tulm_api_core
  PUBLIC movra_common Qt6::Core QCoro6::Core
  PRIVATE kivo_localization)
movra_warnings(tulm_api_core)
