# The long case's timeline scrolled through in the running application (the seeded backend's
# --long-case). It reaches into the application's widgets and state, so it builds the
# application's entry point into itself like the tour; one test case per way of scrolling.
if(NOT MOVRA_SANITIZED_ONLY)
  movra_add_in_process_app(pelvora_long_timeline_tests long_timeline_test.cpp app_under_test.h
                           ${PROJECT_SOURCE_DIR}/tests/support/event_loop_idle.h)
  target_compile_definitions(pelvora_long_timeline_tests PRIVATE
    MOVRA_SEEDED_BACKEND="$<TARGET_FILE:movra_seeded_backend>"
    MOVRA_IDENTITY_PROVIDER="$<TARGET_FILE:fake_identity_provider_server>"
    MOVRA_ARTIFACT_DIR="${CMAKE_CURRENT_BINARY_DIR}/artifacts")
  # A screen as large as a practice's, so that the window of a large display fits on it.
  set(long_timeline_screen ${CMAKE_CURRENT_BINARY_DIR}/long_timeline_screen.json)
  file(WRITE ${long_timeline_screen} [=[{ "screens": [ { "name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,
  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] }
]=])
  foreach(case WhileItFillsInEveryStepShowsTheDaysInOrderUnderTheRightPinnedHeader
               EveryStepThroughTheCompleteTimelinePinsTheDayOfTheRowsUnderIt)
    add_test(NAME LongTimeline.${case}
      COMMAND sh ${PROJECT_SOURCE_DIR}/tests/core/authentication/with_private_keyring.sh
              $<TARGET_FILE:pelvora_long_timeline_tests> --gtest_filter=LongTimeline.${case})
    set_tests_properties(LongTimeline.${case} PROPERTIES
      LABELS unit TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${long_timeline_screen}")
  endforeach()
endif()
