# The focus sweep: every page and dialog of the running application walked with Tab and
# Shift+Tab. It reaches into the application (its router), so it builds the application's entry
# point into itself like the tour; one test case per screen.
# Built the way the resize sweep is (resize_sweep.cmake), over the same screens.
movra_app_screens_program(pelvora_focus_sweep_tests focus_sweep_test.cpp focus_landing_test.cpp screen_routes.h
                          ${PROJECT_SOURCE_DIR}/tests/support/event_loop_idle.h)
target_compile_definitions(pelvora_focus_sweep_tests PRIVATE
  MOVRA_FOCUS_SWEEP_FINDINGS="${CMAKE_CURRENT_SOURCE_DIR}/focus_sweep_known_findings.txt")

foreach(screen ${swept_screens})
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
