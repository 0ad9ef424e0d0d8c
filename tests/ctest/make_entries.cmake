# Run by ctest as it starts (see entries.cmake): the ctest entries of one GoogleTest program.
# Set by the caller: NIGHTSHIFT_ENTRIES_PROGRAM, _FILE (the entries, kept between runs), _DIR
# (where the tests run) and _ENVIRONMENT.
#
# The tests of a suite run together, in the order the program lists them, as many to an entry as
# fit in kEntrySeconds; the slow tests below have an entry each. The seconds are what a test
# takes in the sanitizer build on a busy machine (the plain build takes about half): they only
# order the entries, longest first, and cut the suites into entries.

# Slow tests, with an entry of their own.
set(kSlowTests
  "PrefsStore.KillDuringSavesLeavesOldOrNewState=10"
  "PrefsStore.KillDuringBackgroundSavesLeavesOldOrNewState=8"
  "WindowProgram.AReplayInTheWindowPlaysTheSameAsHeadless=6"
  "WindowProgram.StatsReportTheFrameTimeEverySixHundredFrames=5"
  "SdlBackendTest.ACaptureIsTheFrameAskedInReadBackOverTheFramesAfterIt=5"
  "ProverTest.FindsTheOneHammerAFanInTheOnlyDoorNeeds=5"
  "ProverTest.SaysWhyWhenTheSkillsAllowedAreNotEnough=4"
  "BadGuardRecords.AreLeftOutWithOneLineEach=4"
  "LevelcCompiler.AFailedRunLeavesTheLastGoodOutputs=4"
  "LevelcCompiler.DeterministicAndShipsNoReadableCopies=3"
  "Hints.ForAVideoOnlyAVideoWatchedToItsEndGivesTheWay=3"
  "Hints.OfferedFromTheThirdLossInARowAndNotAfterAWinInBetween=3"
  "Sizes/ScreensInAWindow.EveryPopupDrawsOverTheHomeScreenAndDimsIt/1=3"
  "UiWarmUpTest.TheFirstFrameLooksTheSameWithOrWithoutAWarmUp=3"
)
# Suites whose every test is slower than most: the seconds of one of their tests.
set(kSlowSuites
  "CaptureTest=1.2"
  "Hammer=1.2"
  "UiWindowTest=1.5"
  "ReplayCommand=0.9"
  "WindowInputTest=0.8"
  "WindowWidths/DirectionButtonsInAWindow=0.8"
  "SkillAiming=0.8"
  "Roads/RoadReplay=0.8"
  "GuardRoutes=0.7"
  "LevelRevive=0.7"
  "ReplayShipped/ReplayShippedLevel=0.6"
  "GhostPath/GhostPathOfLevel=0.4"
  "HeroPlay=0.5"
  "MovementControls=0.5"
  "LevelStart=0.5"
  "BoosterClock=0.5"
)
set(kTestSeconds 0.3)   # any other test
set(kEntrySeconds 4)    # what the tests of one entry take together, at most

set(program "${NIGHTSHIFT_ENTRIES_PROGRAM}")
set(entries "${NIGHTSHIFT_ENTRIES_FILE}")
get_filename_component(name "${program}" NAME)
if(NOT EXISTS "${program}")
  add_test("${name}_NOT_BUILT" "${name}_NOT_BUILT")
  return()
endif()

set(fresh TRUE)
foreach(source "${program}" "${CMAKE_CURRENT_LIST_FILE}" "${CMAKE_PARENT_LIST_FILE}")
  if(NOT EXISTS "${entries}" OR "${source}" IS_NEWER_THAN "${entries}")
    set(fresh FALSE)
  endif()
endforeach()

# Seconds as thousandths, for integer arithmetic.
function(to_ms seconds out)
  if(seconds MATCHES "^([0-9]+)\\.([0-9])$")
    math(EXPR ms "${CMAKE_MATCH_1} * 1000 + ${CMAKE_MATCH_2} * 100")
  else()
    math(EXPR ms "${seconds} * 1000")
  endif()
  set(${out} ${ms} PARENT_SCOPE)
endfunction()

if(NOT fresh)
  execute_process(COMMAND "${program}" --gtest_list_tests
    WORKING_DIRECTORY "${NIGHTSHIFT_ENTRIES_DIR}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE listing_error RESULT_VARIABLE listed TIMEOUT 120)
  if(NOT listed EQUAL 0)
    message(WARNING "${program} --gtest_list_tests failed (${listed}): ${listing_error}")
    # An entry that fails, showing why.
    add_test("${name}_LIST_FAILED" "${program}" --gtest_list_tests)
    return()
  endif()
  # Parameters and types are printed as comments after the names: only the names are kept.
  string(REGEX REPLACE "#[^\n]*" "" listing "${listing}")
  string(REGEX REPLACE "[][;\\]" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")

  to_ms(${kTestSeconds} default_ms)
  to_ms(${kEntrySeconds} entry_ms)
  set(out "")
  set(suite "")
  set(group "")
  set(group_ms 0)
  set(part 0)
  set(ordinal 0)

  # Writes one entry: NAME, the gtest filter, COST in thousandths of a second. An entry of one
  # test that skips itself (no window here) shows as skipped; an entry of several cannot, since
  # ctest would then count a failure beside the skip as a skip too.
  macro(write_entry entry filter ms)
    math(EXPR cost_s "${ms} / 1000")
    math(EXPR cost_frac "(${ms} % 1000) / 100")
    set(skip "")
    if(NOT "${filter}" MATCHES ":")
      set(skip " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
    endif()
    string(APPEND out
      "add_test([==[${entry}]==] [==[${program}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${entry}]==] PROPERTIES WORKING_DIRECTORY [==[${NIGHTSHIFT_ENTRIES_DIR}]==]"
      " ENVIRONMENT [==[${NIGHTSHIFT_ENTRIES_ENVIRONMENT}]==] COST ${cost_s}.${cost_frac}"
      " LABELS [==[${suite}]==]${skip})\n")
  endmacro()
  # The tests gathered for the current suite, as entry number `part`.
  macro(flush_group)
    if(group)
      math(EXPR part "${part} + 1")
      string(REPLACE ";" ":" filter "${group}")
      write_entry("${suite}.*#${part}" "${filter}" ${group_ms})
      set(group "")
      set(group_ms 0)
    endif()
  endmacro()
  # Names the first entry of a suite `Suite.*` when it turns out to be the only one.
  macro(end_suite)
    flush_group()
    if(part EQUAL 1)
      string(REPLACE "[==[${suite}.*#1]==]" "[==[${suite}.*]==]" out "${out}")
    endif()
    set(part 0)
  endmacro()

  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+)\\.[ ]*$")
      set(next_suite "${CMAKE_MATCH_1}")  # before end_suite, whose matches reset CMAKE_MATCH_1
      end_suite()
      set(suite "${next_suite}")
      set(suite_ms ${default_ms})
      foreach(slow IN LISTS kSlowSuites)
        if(slow MATCHES "^(.+)=([0-9.]+)$" AND CMAKE_MATCH_1 STREQUAL suite)
          to_ms(${CMAKE_MATCH_2} suite_ms)
        endif()
      endforeach()
    elseif(line MATCHES "^  ([^ ]+)[ ]*$")
      set(test "${suite}.${CMAKE_MATCH_1}")
      # Disabled tests are not run (GoogleTest leaves them out of a filter too).
      if(test MATCHES "(^|\\.|/)DISABLED_")
        continue()
      endif()
      set(own "")
      foreach(slow IN LISTS kSlowTests)
        if(slow MATCHES "^(.+)=([0-9.]+)$" AND CMAKE_MATCH_1 STREQUAL test)
          to_ms(${CMAKE_MATCH_2} own)
        endif()
      endforeach()
      if(own)
        write_entry("${test}" "${test}" ${own})
        continue()
      endif()
      math(EXPR next_ms "${group_ms} + ${suite_ms}")
      if(group AND next_ms GREATER entry_ms)
        flush_group()
        set(next_ms ${suite_ms})
      endif()
      list(APPEND group "${test}")
      set(group_ms ${next_ms})
    endif()
  endforeach()
  end_suite()
  file(WRITE "${entries}" "${out}")
endif()
include("${entries}")
