# A program that serves the fake backend with its seeded store (the end-to-end test and the
# local "dev" services use it).
add_executable(movra_seeded_backend seeded_backend_main.cpp)
set_target_properties(movra_seeded_backend PROPERTIES AUTOMOC OFF)
target_link_libraries(movra_seeded_backend PRIVATE tulm_fake_store tulm_fake_backend_lib movra_test_certificate_paths)
movra_warnings(movra_seeded_backend)

movra_add_test(pelvora_ui_tests
  SOURCES router_test.cpp shell_widgets_test.cpp repositories_provider_test.cpp pelvora_root_test.cpp
          start_up_test.cpp
  LIBS pelvora_ui kivo_localization kivo_localization_testing tulm_fake_store tulm_fake_backend_lib)

# The real data/app_main.so in this process; the peers run as their own programs, so the test links
# no backend code of its own. It runs on a private D-Bus session with a fresh keyring, so the
# sign-in also remembers the account in the real secret store.
if(NOT MOVRA_SANITIZED_ONLY)
  add_executable(pelvora_end_to_end_tests app_end_to_end_test.cpp app_under_test.h)
  target_link_libraries(pelvora_end_to_end_tests PRIVATE movra_test_main Qt6::Widgets Qt6::Network Qt6::Test
                        movra_app_abi movra_test_certificate_paths ${CMAKE_DL_LIBS})
  movra_warnings(pelvora_end_to_end_tests)
  add_dependencies(pelvora_end_to_end_tests app_main movra_seeded_backend fake_identity_provider_server)
  target_compile_definitions(pelvora_end_to_end_tests PRIVATE
    MOVRA_APP_LIBRARY="$<TARGET_FILE:app_main>"
    MOVRA_SEEDED_BACKEND="$<TARGET_FILE:movra_seeded_backend>"
    MOVRA_IDENTITY_PROVIDER="$<TARGET_FILE:fake_identity_provider_server>"
    MOVRA_ARTIFACT_DIR="${CMAKE_CURRENT_BINARY_DIR}/artifacts")
  foreach(case StartsLoadsSignsInAndShowsTheSignedInArea ABoxPcRunsFullScreenAndOffersTheRecoveryMode
               TheArrowKeysMoveTheFocusBetweenTheControlsOfAPage TheSettingsAreWrittenWhereThePlatformKeepsThem
               TheRecoveryLockoutHoldsAcrossARestart)
    add_test(NAME ApplicationEndToEnd.${case}
      COMMAND sh ${PROJECT_SOURCE_DIR}/tests/core/authentication/with_private_keyring.sh
              $<TARGET_FILE:pelvora_end_to_end_tests> --gtest_filter=ApplicationEndToEnd.${case})
    set_tests_properties(ApplicationEndToEnd.${case} PROPERTIES
      LABELS unit TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()

  # A test that reaches into the running application (its router, its settings, its widgets) builds
  # the application's entry point into itself, so the objects it inspects and the code it calls
  # are one copy, not a second one loaded from data/app_main.so. The harness finds the entry point in
  # the test program (MOVRA_APP_LIBRARY is then the program itself).
  function(movra_add_in_process_app name)
    add_executable(${name} ${ARGN} ${PROJECT_SOURCE_DIR}/pelvora/app_entry/app_entry.cpp)
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
    target_link_libraries(${name} PRIVATE movra_test_main Qt6::Widgets Qt6::Network Qt6::Test QCoro6::Core
                          pelvora_ui movra_app_abi movra_test_certificate_paths tulm_fake_seed_ids ${CMAKE_DL_LIBS})
    movra_warnings(${name})
    add_dependencies(${name} movra_seeded_backend fake_identity_provider_server)
    target_compile_definitions(${name} PRIVATE MOVRA_APP_LIBRARY=nullptr)
  endfunction()

  # The tour through every page and dialog reaches the running application's router, so it links
  # the same data/app_main.so it loads (one copy in the process).
  movra_add_in_process_app(pelvora_app_tour_tests app_tour_test.cpp app_under_test.h)
  target_compile_definitions(pelvora_app_tour_tests PRIVATE
    MOVRA_SEEDED_BACKEND="$<TARGET_FILE:movra_seeded_backend>"
    MOVRA_IDENTITY_PROVIDER="$<TARGET_FILE:fake_identity_provider_server>"
    MOVRA_ARTIFACT_DIR="${CMAKE_CURRENT_BINARY_DIR}/artifacts")
  add_test(NAME ApplicationTour.VisitsEveryPageAndOpensAndClosesEveryDialog
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/core/authentication/with_private_keyring.sh
            $<TARGET_FILE:pelvora_app_tour_tests> --gtest_filter=ApplicationTour.*)
  set_tests_properties(ApplicationTour.VisitsEveryPageAndOpensAndClosesEveryDialog PROPERTIES
    LABELS unit TIMEOUT 240 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()

# The paths of the running application that once aborted it, each walked with real clicks.
if(NOT MOVRA_SANITIZED_ONLY)
  add_executable(pelvora_app_crash_paths_tests app_crash_paths_test.cpp app_under_test.h)
  target_link_libraries(pelvora_app_crash_paths_tests PRIVATE movra_test_main Qt6::Widgets Qt6::Network Qt6::Test
                        movra_app_abi movra_test_certificate_paths ${CMAKE_DL_LIBS})
  movra_warnings(pelvora_app_crash_paths_tests)
  add_dependencies(pelvora_app_crash_paths_tests app_main movra_seeded_backend fake_identity_provider_server)
  target_compile_definitions(pelvora_app_crash_paths_tests PRIVATE
    MOVRA_APP_LIBRARY="$<TARGET_FILE:app_main>"
    MOVRA_SEEDED_BACKEND="$<TARGET_FILE:movra_seeded_backend>"
    MOVRA_IDENTITY_PROVIDER="$<TARGET_FILE:fake_identity_provider_server>"
    MOVRA_ARTIFACT_DIR="${CMAKE_CURRENT_BINARY_DIR}/artifacts")
  add_test(NAME ApplicationCrashPaths
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/core/authentication/with_private_keyring.sh
            $<TARGET_FILE:pelvora_app_crash_paths_tests> --gtest_filter=ApplicationCrashPaths.*)
  set_tests_properties(ApplicationCrashPaths PROPERTIES
    LABELS unit TIMEOUT 240 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()

# What the screen runs check, on small fixtures of their own.
movra_add_test(pelvora_screen_checks_tests
  SOURCES screen_checks_test.cpp screen_checks.cpp
  LIBS movra_design kivo_localization Qt6::Widgets)

# Every page, dialog and stepper step in both themes and five languages, with the contrast,
# raw-key and empty-badge checks over the same pictures; the pictures and their index land in
# <build>/screens. One process per language: where the system lets a test have a loopback of its
# own, they run side by side; otherwise they take turns on the sign-in port like the other runs.
if(NOT MOVRA_SANITIZED_ONLY)
  movra_add_in_process_app(pelvora_app_screens_tests app_screens_test.cpp screen_checks.cpp screen_checks.h
                           screen_routes.h app_under_test.h)
  target_compile_definitions(pelvora_app_screens_tests PRIVATE
    MOVRA_SEEDED_BACKEND="$<TARGET_FILE:movra_seeded_backend>"
    MOVRA_IDENTITY_PROVIDER="$<TARGET_FILE:fake_identity_provider_server>"
    MOVRA_ARTIFACT_DIR="${CMAKE_CURRENT_BINARY_DIR}/artifacts"
    MOVRA_SCREENS_DIR="${CMAKE_BINARY_DIR}/screens"
    MOVRA_KNOWN_FINDINGS="${CMAKE_CURRENT_SOURCE_DIR}/screens_known_findings.txt")
  # One process per language, each on a redirect port of its own. Each runs alone: a picture
  # taken on a machine busy with other tests may catch a page still loading.
  # The small layouts (480 x 800, 700 x 900) of German and English are processes of their own.
  foreach(screens de en es fr nl de.small en.small)
    string(REPLACE ".small" "" language ${screens})
    if(screens MATCHES "small")
      set(sizes 480x800,700x900)
    else()
      set(sizes 800x600,1280x720,1920x1080)
    endif()
    set(screens_test ApplicationScreens.InBothThemes.${screens})
    add_test(NAME ${screens_test}
      COMMAND sh ${PROJECT_SOURCE_DIR}/tests/core/authentication/with_private_keyring.sh
              $<TARGET_FILE:pelvora_app_screens_tests> --gtest_filter=ApplicationScreens.*)
    set_tests_properties(${screens_test} PROPERTIES
      LABELS unit TIMEOUT 400 RUN_SERIAL TRUE
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MOVRA_SCREENS_LANGUAGES=${language};MOVRA_SCREENS_SIZES=${sizes}")
  endforeach()
endif()

# What one signed-in user read is not served to the next (the peers take commands).
if(NOT MOVRA_SANITIZED_ONLY)
  movra_add_in_process_app(pelvora_session_data_tests session_data_test.cpp app_under_test.h)
  target_link_libraries(pelvora_session_data_tests PRIVATE kivo_localization)
  target_compile_definitions(pelvora_session_data_tests PRIVATE
    MOVRA_SEEDED_BACKEND="$<TARGET_FILE:movra_seeded_backend>"
    MOVRA_IDENTITY_PROVIDER="$<TARGET_FILE:fake_identity_provider_server>"
    MOVRA_ARTIFACT_DIR="${CMAKE_CURRENT_BINARY_DIR}/artifacts")
  foreach(case ACustomerReadByOneUserIsReadAgainForTheNextWhomTheBackendRefuses
               ADialogOpenWhenTheSessionEndsClosesAndSendsNothingAfterwards
               OnlyTheSameUserReturnsToThePageWhereTheSessionEnded)
    add_test(NAME SessionData.${case}
      COMMAND sh ${PROJECT_SOURCE_DIR}/tests/core/authentication/with_private_keyring.sh
              $<TARGET_FILE:pelvora_session_data_tests> --gtest_filter=SessionData.${case})
    set_tests_properties(SessionData.${case} PROPERTIES
      LABELS unit TIMEOUT 240 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
endif()

# Every dialog that edits a stored entity shows each stored value and saves only what was changed:
# one test per dialog, and one that empties each optional field on its own, against the seeded
# backend, whose store the test reads back.
if(NOT MOVRA_SANITIZED_ONLY)
  movra_add_in_process_app(pelvora_edit_dialogs_tests edit_dialogs_test.cpp seeded_app.h app_under_test.h
                           ${PROJECT_SOURCE_DIR}/tests/support/event_loop_idle.h)
  target_compile_definitions(pelvora_edit_dialogs_tests PRIVATE
    MOVRA_SEEDED_BACKEND="$<TARGET_FILE:movra_seeded_backend>"
    MOVRA_IDENTITY_PROVIDER="$<TARGET_FILE:fake_identity_provider_server>"
    MOVRA_ARTIFACT_DIR="${CMAKE_CURRENT_BINARY_DIR}/artifacts")
  foreach(dialog CustomerShowsEveryStoredValueAndSavesOnlyTheChange PracticeShowsEveryStoredValueAndSavesOnlyTheChange
                 TeamMemberShowsEveryStoredValueAndSavesOnlyTheChange OwnUserShowsEveryStoredValueAndSavesOnlyTheChange
                 CaseShowsEveryStoredValueAndSavesOnlyTheChange CaseResponsiblePersonIsChosenAnewByClickAndByKeyboard
                 AnimalShowsEveryStoredValueAndSavesOnlyTheChange
                 BoxShowsEveryStoredValueAndSavesOnlyTheChange LabDeviceShowsEveryStoredValueAndSavesOnlyTheChange
                 LabProfileOrderShowsEveryStoredValueAndSavesOnlyTheChange TreatmentShowsEveryStoredValueAndSavesOnlyTheChange
                 CustomerSavesEachClearedField PracticeSavesEachClearedField OwnUserSavesTheClearedTitle
                 AnimalSavesEachClearedField EveryChoiceChangedAndChangedBackKeepsItsFirstValue
                 OwnSettingsChangedAndChangedBackKeepTheirFirstValues)
    add_test(NAME EditDialogs.${dialog}
      COMMAND sh ${PROJECT_SOURCE_DIR}/tests/core/authentication/with_private_keyring.sh
              $<TARGET_FILE:pelvora_edit_dialogs_tests> --gtest_filter=EditDialogs.${dialog})
    set_tests_properties(EditDialogs.${dialog} PROPERTIES
      LABELS unit TIMEOUT 240 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
endif()

# The navigation bar built at sign-in stays the one shown, and the keyboard stays where it was.
if(NOT MOVRA_SANITIZED_ONLY)
  movra_add_in_process_app(pelvora_navigation_bar_tests navigation_bar_test.cpp app_under_test.h)
  target_compile_definitions(pelvora_navigation_bar_tests PRIVATE
    MOVRA_SEEDED_BACKEND="$<TARGET_FILE:movra_seeded_backend>"
    MOVRA_IDENTITY_PROVIDER="$<TARGET_FILE:fake_identity_provider_server>"
    MOVRA_ARTIFACT_DIR="${CMAKE_CURRENT_BINARY_DIR}/artifacts")
  add_test(NAME NavigationBar.IsBuiltOnceAtSignInAndKeepsTheFocus
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/core/authentication/with_private_keyring.sh
            $<TARGET_FILE:pelvora_navigation_bar_tests> --gtest_filter=NavigationBar.*)
  set_tests_properties(NavigationBar.IsBuiltOnceAtSignInAndKeepsTheFocus PROPERTIES
    LABELS unit TIMEOUT 240 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
