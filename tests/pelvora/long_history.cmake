# The long lab-value history in the running application (the seeded backend's long case): the
# history as charts and as a table and Ombrix beside the timeline, each scrolled through, one
# test case each so that they run side by side. They run on the resize sweep's large screen, so
# that the window can be as large as a practice's (1920 x 1080) and Ombrix stands beside the
# timeline.
if(NOT MOVRA_SANITIZED_ONLY)
  movra_add_in_process_app(pelvora_long_history_tests long_history_test.cpp app_under_test.h)
  target_compile_definitions(pelvora_long_history_tests PRIVATE
    MOVRA_SEEDED_BACKEND="$<TARGET_FILE:movra_seeded_backend>"
    MOVRA_IDENTITY_PROVIDER="$<TARGET_FILE:fake_identity_provider_server>"
    MOVRA_ARTIFACT_DIR="${CMAKE_CURRENT_BINARY_DIR}/artifacts")
  foreach(case TheChartTabFitsEveryChartToItsCard TheTableTabFitsEveryChartToItsCard
               OmbrixBesideTheTimelineDrawsTheCriticalHistory)
    add_test(NAME LongHistory.${case}
      COMMAND sh ${PROJECT_SOURCE_DIR}/tests/core/authentication/with_private_keyring.sh
              $<TARGET_FILE:pelvora_long_history_tests> --gtest_filter=LongHistory.${case})
    set_tests_properties(LongHistory.${case} PROPERTIES
      LABELS unit TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${resize_sweep_screen}")
  endforeach()
endif()
