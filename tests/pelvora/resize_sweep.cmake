# The resize sweep: every page and dialog of the running application resized through the window
# sizes a practice uses. It reaches into the application (its router), so it builds the
# application's entry point into itself like the tour; it runs in both stages, the sanitizer
# stage included, one test case per screen.
# A test program that drives the running application from inside (its router): the application's
# entry point is built into it, and it starts the seeded backend and the identity provider. The
# resize sweep, the focus sweep and the small window are such programs.
function(movra_app_screens_program name)
  add_executable(${name} ${ARGN} app_under_test.h ${PROJECT_SOURCE_DIR}/pelvora/app_entry/app_entry.cpp)
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${name} PRIVATE movra_test_main Qt6::Widgets Qt6::Network Qt6::Test
                        QCoro6::Core pelvora_ui movra_app_abi movra_test_certificate_paths tulm_fake_seed_ids
                        ${CMAKE_DL_LIBS})
  movra_warnings(${name})
  add_dependencies(${name} movra_seeded_backend fake_identity_provider_server)
  target_compile_definitions(${name} PRIVATE
    MOVRA_APP_LIBRARY=nullptr
    MOVRA_SEEDED_BACKEND="$<TARGET_FILE:movra_seeded_backend>"
    MOVRA_IDENTITY_PROVIDER="$<TARGET_FILE:fake_identity_provider_server>"
    MOVRA_ARTIFACT_DIR="${CMAKE_CURRENT_BINARY_DIR}/artifacts")
endfunction()

movra_app_screens_program(pelvora_resize_sweep_tests resize_sweep_test.cpp screen_routes.h
                          ${PROJECT_SOURCE_DIR}/tests/support/event_loop_idle.h)
add_dependencies(sanitized_tests pelvora_resize_sweep_tests)

# The screens both sweeps open. Keep in step with kSweptScreens in screen_routes.h.
set(swept_screens
  patient_manager medical_case customers customer_details test_guide device_manager
  settings_veterinarian settings_tenant settings_quarro
  new_medical_case lab_result_connect edit_medical_case medical_treatment patient_history
  patient_history_table lab_result_email create_lab_profile create_external_lab_profile
  external_lab_next_steps new_customer edit_customer edit_animal new_animal lab_order_info
  create_box_step1 create_box_step2 edit_box new_lab_device edit_lab_device
  edit_user edit_team_member edit_tenant invite_team_member reset_password)
# A screen larger than the largest window of the sweep (the offscreen platform's is 800 x 800).
set(resize_sweep_screen ${CMAKE_CURRENT_BINARY_DIR}/resize_sweep_screen.json)
file(WRITE ${resize_sweep_screen} [=[{ "screens": [ { "name": "desktop", "x": 0, "y": 0, "width": 2560, "height": 1440,
  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] }
]=])
foreach(screen ${swept_screens})
  add_test(NAME ResizeSweep.${screen}
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/core/authentication/with_private_keyring.sh
            $<TARGET_FILE:pelvora_resize_sweep_tests> --gtest_filter=Screens/ResizeSweep.SettlesAtEveryWindowSize/${screen})
  # Each process signs in on a loopback port of its own (see app_under_test.h): they run side by side.
  set_tests_properties(ResizeSweep.${screen} PROPERTIES
    LABELS sanitized TIMEOUT 600 ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${resize_sweep_screen};ASAN_OPTIONS=detect_leaks=0")
endforeach()

# The small window: each small layout of the running application opened and used, one test case
# each, side by side like the sweep.
if(NOT MOVRA_SANITIZED_ONLY)
movra_app_screens_program(pelvora_small_window_tests small_window_test.cpp)
foreach(behaviour CustomerDetailsShowTheSummaryAboveTheTabsInsteadOfTheMasterColumn
                  TheChosenAnimalOpensItsDetailsInADialog
                  TheBoxesSidebarShowsTheActiveBoxAndOffersTheOthersInAMenu
                  CaseTileButtonsTakeTheWholeWidthOfTheTile ADialogFillsTheWindowWithItsButtonsInside
                  ThePatientHistoryTablePagesItsColumnsWithButtons TheResultTableKeepsItsHeadingsInTheCompactLayouts
                  TheHistoryGraphTablesKeepTheirHeadingsInTheCompactLayout
                  TheHistoryGraphTabStacksEachParametersTableUnderItsGraph)
  add_test(NAME SmallWindow.${behaviour}
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/core/authentication/with_private_keyring.sh
            $<TARGET_FILE:pelvora_small_window_tests> --gtest_filter=SmallWindow.${behaviour})
  set_tests_properties(SmallWindow.${behaviour} PROPERTIES
    LABELS unit TIMEOUT 240 ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${resize_sweep_screen}")
endforeach()
endif()

# The small window for the forms, the case page, the device manager and the settings, one test
# case per behaviour.
if(NOT MOVRA_SANITIZED_ONLY)
add_executable(pelvora_small_window_forms_tests small_window_forms_test.cpp app_under_test.h screen_routes.h
               ${PROJECT_SOURCE_DIR}/pelvora/app_entry/app_entry.cpp)
set_target_properties(pelvora_small_window_forms_tests PROPERTIES ENABLE_EXPORTS ON)
target_link_libraries(pelvora_small_window_forms_tests PRIVATE movra_test_main Qt6::Widgets Qt6::Network Qt6::Test
                      QCoro6::Core pelvora_ui kivo_localization movra_app_abi movra_test_certificate_paths
                      tulm_fake_seed_ids ${CMAKE_DL_LIBS})
movra_warnings(pelvora_small_window_forms_tests)
add_dependencies(pelvora_small_window_forms_tests movra_seeded_backend fake_identity_provider_server)
target_compile_definitions(pelvora_small_window_forms_tests PRIVATE
  MOVRA_APP_LIBRARY=nullptr
  MOVRA_SEEDED_BACKEND="$<TARGET_FILE:movra_seeded_backend>"
  MOVRA_IDENTITY_PROVIDER="$<TARGET_FILE:fake_identity_provider_server>"
  MOVRA_ARTIFACT_DIR="${CMAKE_CURRENT_BINARY_DIR}/artifacts")
set(small_window_cases
  Forms/SmallWindowForms.FieldsTakeTheWholeLineOnASmallDisplayAndStandSideBySideOnALargerOne/customer
  Forms/SmallWindowForms.FieldsTakeTheWholeLineOnASmallDisplayAndStandSideBySideOnALargerOne/animal
  Forms/SmallWindowForms.FieldsTakeTheWholeLineOnASmallDisplayAndStandSideBySideOnALargerOne/box_name
  Forms/SmallWindowForms.FieldsTakeTheWholeLineOnASmallDisplayAndStandSideBySideOnALargerOne/box_network
  Forms/SmallWindowForms.FieldsTakeTheWholeLineOnASmallDisplayAndStandSideBySideOnALargerOne/box_edit
  Forms/SmallWindowForms.FieldsTakeTheWholeLineOnASmallDisplayAndStandSideBySideOnALargerOne/external_lab_order
  Forms/SmallWindowForms.FieldsTakeTheWholeLineOnASmallDisplayAndStandSideBySideOnALargerOne/email_recipient
  SmallWindowScreens.LabDeviceConnectionFieldsTakeTheWholeLineOnASmallDisplay
  SmallWindowScreens.AComboBoxListCoversTheWindowBelowTheLargeLayout
  SmallWindowScreens.TheCaseListSharesALineTwoToOneOnASmallDisplay
  SmallWindowScreens.TheCasePageShowsACollapsingSummaryAndOpensTheCaseInADialog
  SmallWindowScreens.AnActionChosenInTheCaseDetailsClosesThemWithTheFocusOnShowDetails
  SmallWindowScreens.OmbrixOpensAsADialogBelowTheLargeLayout
  SmallWindowScreens.CaseTilesLeaveOutTheCheckInStepOnASmallDisplay
  SmallWindowScreens.DeviceCardsTakeTheWholeLineAndTheBoxOpensInADialog
  SmallWindowScreens.SettingsOpenTheChosenSectionInADialog
  SmallWindowScreens.SettingsTabsLayTheirCardsOutForASmallDisplay)
foreach(case ${small_window_cases})
  string(REGEX REPLACE "^Forms/SmallWindowForms\\.[A-Za-z]+/" "SmallWindowForms." name ${case})
  add_test(NAME ${name}
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/core/authentication/with_private_keyring.sh
            $<TARGET_FILE:pelvora_small_window_forms_tests> --gtest_filter=${case})
  set_tests_properties(${name} PROPERTIES
    LABELS unit TIMEOUT 240 ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${resize_sweep_screen}")
endforeach()
endif()
