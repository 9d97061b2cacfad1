# Backend client: schema, conversions, and calls against the fake backend over loopback TLS.
movra_add_test(tulm_api_client_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/client/tulm_schema_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/client/conversions_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/client/data_source_test.cpp
  LIBS tulm_api tulm_fake_backend_lib movra_test_certificate_paths
  SANITIZED
  TIMEOUT 120)

# The fake backend as the program the "dev" environment starts.
movra_add_test(tulm_fake_backend_program_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/client/fake_backend_program_test.cpp
  LIBS tulm_api movra_test_certificate_paths
  TIMEOUT 60)
if(TARGET tulm_fake_backend_program_test)
  add_dependencies(tulm_fake_backend_program_test tulm_fake_backend)
  target_compile_definitions(tulm_fake_backend_program_test PRIVATE
    TULM_FAKE_BACKEND_PROGRAM="$<TARGET_FILE:tulm_fake_backend>")
endif()
