# What the first frame needs: the window bar and the loading page's look on the design system,
# with no backend code, so that data/app.so paints them before the application part is loaded.
add_library(pelvora_first_frame STATIC
  loading/loading_look.h loading/loading_look.cpp
  window/custom_window_bar.h window/custom_window_bar.cpp
  app/host_window_controls.h app/host_window_controls.cpp
  app_entry/early_start.h app_entry/early_start.cpp
)
movra_headers(pelvora_first_frame)
target_link_libraries(pelvora_first_frame PUBLIC Qt6::Widgets movra_design movra_config movra_common pelvora_platform
  movra_app_abi ${CMAKE_DL_LIBS})
movra_warnings(pelvora_first_frame)

# The widgets of the application and the wiring of the backend.
add_library(pelvora_ui STATIC
  router/quarro_router.h router/quarro_router.cpp
  router/router_outlet.h router/router_outlet.cpp
  router/dialog_route_builders.h router/dialog_route_builders.cpp
  pages/shell_pages.h pages/shell_pages.cpp
  loading/loading_page.h loading/loading_page.cpp
  update_check/update_check.h update_check/update_check.cpp
  authenticated_area/authenticated_area_page_scaffold.h authenticated_area/authenticated_area_page_scaffold.cpp
  repositories/repositories_provider.h repositories/repositories_provider.cpp
  app/after_queued_events.h
  app/pelvora.h app/pelvora.cpp app/pelvora_features.cpp
  app_entry/start_up.h app_entry/start_up.cpp
)
movra_headers(pelvora_ui)
target_link_libraries(pelvora_ui
  PUBLIC pelvora_logic pelvora_first_frame Qt6::Widgets movra_design movra_settings movra_config movra_authentication_ui movra_change_stream_follow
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

# The application part, data/app_main.so: every page and feature with the backend beneath them.
# The start opens it once the loading page is on screen (data/app.so below); a test or a measure
# that drives the whole application loads or links it directly.
add_library(app_main SHARED app_entry/app_entry.cpp)
target_link_libraries(app_main PRIVATE pelvora_ui movra_app_abi Qt6::Widgets)
set_target_properties(app_main PROPERTIES
  OUTPUT_NAME app_main
  PREFIX ""
  SUFFIX ".so"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/data
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
# app_main.so exports its two entry points alone (app_exports.map): references inside it bind to
# its own definitions when it is linked, and it carries no table of some forty thousand symbols
# that the loader would read and that every library loaded with it would search. Its relative
# relocations are packed (tens of kilobytes instead of one and a half megabytes to read and apply
# while the window waits). No program links it; one that needs the application's classes builds
# the entry point into itself (tests/pelvora/ui_tests.cmake, bench/pelvora).
# Every symbol it uses is resolved when it is linked: it is opened with its functions bound on their
# first call (lazily), so a missing one must fail the build and not a running program.
target_link_options(app_main PRIVATE -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/app_entry/app_exports.map
  -Wl,--exclude-libs,ALL -Wl,-z,pack-relative-relocs -Wl,--no-undefined)
set_property(TARGET app_main APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app_entry/app_exports.map)
movra_warnings(app_main)

# The library the host opens, data/app.so: the window bar and the loading page at once, then the
# application part beside it. It needs only Qt and the design system (--as-needed drops every other
# library from its list), so the first frame does not wait for the backend's libraries.
add_library(app SHARED app_entry/early_entry.cpp)
target_link_libraries(app PRIVATE pelvora_first_frame movra_app_abi Qt6::Widgets ${CMAKE_DL_LIBS})
set_target_properties(app PROPERTIES
  OUTPUT_NAME app
  PREFIX ""
  SUFFIX ".so"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/data
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
# No program links it: what it takes from the static libraries stays inside it (fewer symbols to
# export and to look up when it is opened).
# The libraries it takes code from are compiled with a section per function and per object, and
# the link keeps only what the first frame reaches: code of theirs it never runs (avatars read over
# the network, the password strength, the vector animations) no longer makes it need Qt Network with
# its proxy and Kerberos libraries, zxcvbn and rlottie, which the first frame would otherwise open
# and bind before it paints. The application part, opened after that frame, still loads them.
foreach(first_frame_library pelvora_first_frame movra_design movra_bloc_base movra_bloc kivo_error_texts tulm_api_core
        kivo_localization movra_config pelvora_platform movra_common)
  target_compile_options(${first_frame_library} PRIVATE -ffunction-sections -fdata-sections)
endforeach()
# LLVM's linker drops a library only code that was collected referred to; GNU ld keeps it needed.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld MOVRA_HAVE_LLD)
if(MOVRA_HAVE_LLD)
  target_link_options(app PRIVATE -fuse-ld=lld)
endif()
target_link_options(app PRIVATE -Wl,--as-needed -Wl,--no-undefined -Wl,--exclude-libs,ALL -Wl,--gc-sections)
movra_warnings(app)
# Whatever builds the application part builds the first-frame library too (the host, the dev run
# and the measures ask for `app_main`).
add_dependencies(app_main app)
