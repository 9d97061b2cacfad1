# The widgets of the application and the wiring of the backend.
add_library(pelvora_ui STATIC
  router/quarro_router.h router/quarro_router.cpp
  router/router_outlet.h router/router_outlet.cpp
  router/dialog_route_builders.h router/dialog_route_builders.cpp
  pages/shell_pages.h pages/shell_pages.cpp
  loading/loading_page.h loading/loading_page.cpp
  update_check/update_check.h update_check/update_check.cpp
  window/custom_window_bar.h window/custom_window_bar.cpp
  authenticated_area/authenticated_area_page_scaffold.h authenticated_area/authenticated_area_page_scaffold.cpp
  repositories/repositories_provider.h repositories/repositories_provider.cpp
  app/host_window_controls.h app/host_window_controls.cpp
  app/after_queued_events.h
  app/pelvora.h app/pelvora.cpp app/pelvora_features.cpp
  app_entry/start_up.h app_entry/start_up.cpp
)
target_include_directories(pelvora_ui PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pelvora_ui
  PUBLIC pelvora_logic Qt6::Widgets movra_design movra_settings movra_config movra_authentication_ui movra_feature_change_stream
         movra_feature_push_navigation movra_feature_recovery_mode movra_authentication movra_cache
         movra_change_stream movra_repo_reference_data movra_repo_patient_owner movra_repo_patient
         movra_repo_search movra_repo_user movra_repo_medical_care movra_repo_box movra_repo_lab_data
         movra_repo_lab_device movra_repo_tenant movra_repo_test_guide movra_repo_reference_lab
         movra_repo_documents movra_repo_notification tulm_api movra_app_abi
         movra_edit_image movra_feature_patient_history movra_feature_lab_order_info
         movra_feature_tenant_settings movra_feature_lab_device_dialog movra_feature_lab_result_connect
         movra_feature_medical_treatment_dialog movra_feature_invite_team_members movra_feature_reset_password
         movra_feature_box_dialogs movra_feature_device_manager movra_feature_animal_edit
         movra_feature_medical_case_dialog movra_feature_medical_case_details movra_feature_patient_manager
         movra_feature_treatment_timeline movra_feature_customers movra_feature_test_guide movra_feature_customer_edit
         movra_feature_edit_user movra_feature_edit_tenant movra_feature_lab_result_email_dispatch
         movra_feature_lab_orders movra_user_avatar
  PRIVATE kivo_localization)
if(NOT MOVRA_ENVIRONMENT STREQUAL "prod")
  target_link_libraries(pelvora_ui PUBLIC movra_feature_developer)
endif()
movra_warnings(pelvora_ui)

add_library(app SHARED app_entry/app_entry.cpp)
target_link_libraries(app PRIVATE pelvora_ui movra_app_abi Qt6::Widgets)
set_target_properties(app PROPERTIES
  OUTPUT_NAME app
  PREFIX ""
  SUFFIX ".so"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/data
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
# References inside app.so bind to its own definitions when it is linked, so loading it looks up
# only the symbols of the libraries below it (about a fifth less time in the loader). Its symbols stay
# exported, and the meta-objects stay shared: a program that links app.so (the memory measure) and
# finds the application's widgets by class compares them with its own copy.
# Every symbol app.so uses is resolved when it is linked: the host binds its functions on their
# first call (lazily), so a missing one must fail the build and not a running program.
target_link_options(app PRIVATE -Wl,--dynamic-list=${CMAKE_CURRENT_SOURCE_DIR}/app_entry/app_exports.dynlist
  -Wl,--no-undefined)
set_property(TARGET app APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app_entry/app_exports.dynlist)
movra_warnings(app)
