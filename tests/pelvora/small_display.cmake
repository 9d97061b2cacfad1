# The display sizes that frames, lists and pages tell apart: each small layout opened in the
# running application and used there, beside the wider one it replaces. The cases are built into
# the small window's program (resize_sweep.cmake) and run side by side, one test case each.
if(NOT MOVRA_SANITIZED_ONLY)
  target_sources(pelvora_small_window_tests PRIVATE small_display_test.cpp screen_routes.h)
  foreach(behaviour DialogsFillTheWindowBelowTheLargeSizeAndShowTheirSidebarFrom768
                    SimpleDialogsFillTheSmallWindowAndAMessageBoxKeepsItsStandardSize
                    TheStepperShowsItsStepsInARowAndTheWholeListOverTheDialog
                    TheSignInDialogFillsTheSmallWindowWhichGoesNoSmallerThan480x600
                    TheTopBarGivesItsSearchFieldARowOfItsOwnAndTheNavigationMovesToTheBottom
                    TheSummaryFoldsIntoTheSlimHeaderWhileTheTreatmentsScrollAndAClickUnfoldsIt
                    TheDeviceManagerFoldsTheActiveBoxIntoASlimHeaderThatNamesIt
                    CustomerEntriesStackTheCustomerOverTheAnimalsWithTheButtonAcrossTheTile
                    TheAnimalPartShowsTheChosenAnimalAndOffersEveryAnimalInItsMenu
                    CaseTilesStackTheirPartsAndLeaveTheAdmissionStepOut
                    TheTestGuideLabelsEachValueUnderTheNameInsteadOfColumnTitles
                    TheResultTablePutsEachParametersValuesOnTheLineBelowItsName
                    ThePagedHistoryTableTurnsItsColumnsWithTheButtonsOfItsFirstHeaderCell)
    add_test(NAME SmallDisplay.${behaviour}
      COMMAND sh ${PROJECT_SOURCE_DIR}/tests/core/authentication/with_private_keyring.sh
              $<TARGET_FILE:pelvora_small_window_tests> --gtest_filter=SmallDisplay.${behaviour})
    set_tests_properties(SmallDisplay.${behaviour} PROPERTIES
      LABELS unit TIMEOUT 240 ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${resize_sweep_screen}")
  endforeach()
endif()
