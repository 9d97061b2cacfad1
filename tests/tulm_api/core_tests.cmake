movra_add_test(tulm_api_core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/core/failure_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/result_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/log_and_return_mixin_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/identifiers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/call_owner_test.cpp
  LIBS tulm_api_core kivo_localization
  SANITIZED)
