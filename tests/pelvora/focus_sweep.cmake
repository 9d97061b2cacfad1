# The focus sweep: every page and dialog of the running application walked with Tab and
# Shift+Tab. It reaches into the application (its router), so it builds the application's entry
# point into itself like the tour; one test case per screen.
add_executable(pelvora_focus_sweep_tests focus_sweep_test.cpp focus_landing_test.cpp app_under_test.h screen_routes.h
               ${PROJECT_SOURCE_DIR}/tests/support/event_loop_idle.h
               ${PROJECT_SOURCE_DIR}/pelvora/app_entry/app_entry.cpp)
set_target_properties(pelvora_focus_sweep_tests PROPERTIES ENABLE_EXPORTS ON)
target_link_libraries(pelvora_focus_sweep_tests PRIVATE movra_test_main Qt6::Widgets Qt6::Network Qt6::Test
                      QCoro6::Core pelvora_ui movra_app_abi movra_test_certificate_paths tulm_fake_seed_ids
                      ${CMAKE_DL_LIBS})
movra_warnings(pelvora_focus_sweep_tests)
add_dependencies(pelvora_focus_sweep_tests movra_seeded_backend fake_identity_provider_server)
target_compile_definitions(pelvora_focus_sweep_tests PRIVATE
  MOVRA_APP_LIBRARY=nullptr
  MOVRA_SEEDED_BACKEND="$<TARGET_FILE:movra_seeded_backend>"
  MOVRA_IDENTITY_PROVIDER="$<TARGET_FILE:fake_identity_provider_server>"
  MOVRA_ARTIFACT_DIR="${CMAKE_CURRENT_BINARY_DIR}/artifacts"
  MOVRA_FOCUS_SWEEP_FINDINGS="${CMAKE_CURRENT_SOURCE_DIR}/focus_sweep_known_findings.txt")

# Keep in step with kSweptScreens in screen_routes.h.
set(focus_sweep_screens
  patient_manager medical_case customers customer_details test_guide device_manager
  settings_veterinarian settings_tenant settings_quarro
  new_medical_case lab_result_connect edit_medical_case medical_treatment patient_history
  patient_history_table lab_result_email create_lab_profile create_external_lab_profile
  external_lab_next_steps new_customer edit_customer edit_animal new_animal lab_order_info
  create_box_step1 create_box_step2 edit_box new_lab_device edit_lab_device
  edit_user edit_team_member edit_tenant invite_team_member reset_password)
foreach(screen ${focus_sweep_screens})
  add_test(NAME FocusSweep.${screen}
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/core/authentication/with_private_keyring.sh
            $<TARGET_FILE:pelvora_focus_sweep_tests> --gtest_filter=Screens/FocusSweep.TabReachesEveryControlInScreenOrder/${screen})
  # Each process signs in on a loopback port of its own (see app_under_test.h): they run side by side.
  set_tests_properties(FocusSweep.${screen} PROPERTIES
    TIMEOUT 600 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  # Where the keyboard lands on the same screen: opened, its dialog closed and saved, left by its back arrow.
  add_test(NAME FocusLanding.${screen}
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/core/authentication/with_private_keyring.sh
            $<TARGET_FILE:pelvora_focus_sweep_tests>
            --gtest_filter=Screens/FocusLanding.TheKeyboardStartsOnTheFirstControlAndComesBackToTheOpener/${screen})
  set_tests_properties(FocusLanding.${screen} PROPERTIES
    TIMEOUT 600 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endforeach()
