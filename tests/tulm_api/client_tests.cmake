# Backend client: schema, conversions, and calls against the fake backend over loopback TLS.
movra_add_test(tulm_api_client_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/client/tulm_schema_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/client/conversions_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/client/data_source_test.cpp
  LIBS tulm_api tulm_fake_backend_lib movra_test_certificate_paths
  SANITIZED
  TIMEOUT 120)
