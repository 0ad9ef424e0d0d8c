# nightshift_test_entries(TARGET [ENVIRONMENT VAR=VALUE...])
#
# Registers the tests of the GoogleTest program TARGET with ctest, a few tests of one suite to a
# ctest entry rather than one a process: starting the program costs more than most tests (about
# 0.3 s under the sanitizers, where a test takes 0.2 s), and the tests of a suite share what the
# program loads once. The entries are made when ctest starts, from the program's own list of
# tests, and made again whenever the program or tests/ctest/make_entries.cmake is newer than
# them. make_entries.cmake says which tests are slow enough for an entry of their own, and gives
# every entry its COST, so that ctest -jN starts the longest first.
function(nightshift_test_entries target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ENVIRONMENT")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_entries_include.cmake")
  set(make_entries "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/make_entries.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(NIGHTSHIFT_ENTRIES_PROGRAM [==[$<TARGET_FILE:${target}>]==])
set(NIGHTSHIFT_ENTRIES_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_entries.cmake]==])
set(NIGHTSHIFT_ENTRIES_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(NIGHTSHIFT_ENTRIES_ENVIRONMENT [==[${arg_ENVIRONMENT}]==])
include([==[${make_entries}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
