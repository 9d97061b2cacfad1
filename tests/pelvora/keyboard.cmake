# The keyboard alone in the running application: every field of the editing dialogs set by
# keyboard and saved, and the application's keyboard table and the dialogs' keys where they apply
# and where they do not. One test case per dialog or key, each its own process signing in on a
# redirect port of its own, so they run side by side.
movra_add_in_process_app(pelvora_keyboard_tests keyboard_fill_test.cpp keyboard_table_test.cpp keyboard_app.h seeded_app.h
                         app_under_test.h ${PROJECT_SOURCE_DIR}/tests/support/event_loop_idle.h)
target_compile_definitions(pelvora_keyboard_tests PRIVATE
  MOVRA_SEEDED_BACKEND="$<TARGET_FILE:movra_seeded_backend>"
  MOVRA_IDENTITY_PROVIDER="$<TARGET_FILE:fake_identity_provider_server>"
  MOVRA_ARTIFACT_DIR="${CMAKE_CURRENT_BINARY_DIR}/artifacts")
set(keyboard_cases
  KeyboardFill.CustomerDialog KeyboardFill.CustomerAddressInTheUnitedStates KeyboardFill.PracticeDialog KeyboardFill.AnimalDialog KeyboardFill.CaseDialog
  KeyboardFill.BoxDialog KeyboardFill.NewBoxDialog KeyboardFill.InviteDialog KeyboardFill.UserSettingsChoices
  KeyboardTable.EnterNumpadEnterSpaceAndSelectPressTheFocusedButtonAndNoTextField
  KeyboardTable.EscapeTakesTheDialogsClosePathAndDoesNothingOnAPage
  KeyboardTable.CtrlEnterRunsTheDialogsPrimaryActionAndNothingOnAPage
  KeyboardTable.TheArrowsMoveTheFocusBetweenControlsButStayInATextField
  KeyboardTable.PageKeysAndControlArrowsScrollWhatHoldsTheFocus
  KeyboardTable.ADropdownButtonOpensWithEnterItsEntriesTakeTheArrowsAndEscapeAndTabLeaveIt)
foreach(case ${keyboard_cases})
  add_test(NAME ${case}
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/core/authentication/with_private_keyring.sh
            $<TARGET_FILE:pelvora_keyboard_tests> --gtest_filter=${case})
  set_tests_properties(${case} PROPERTIES
    LABELS unit TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endforeach()
