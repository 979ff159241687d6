# Every subsystem folder adds its tests to the shared test programs:
#   folvane_native_test(...)  portable model tests, built natively with sanitizers
#   folvane_win_test(...)     tests under Wine of the Win32 layer and the windows
function(folvane_native_test)
  if(TARGET folvane_tests)
    target_sources(folvane_tests PRIVATE ${ARGN})
  endif()
endfunction()

function(folvane_win_test)
  if(TARGET folvane_win_tests)
    target_sources(folvane_win_tests PRIVATE ${ARGN})
  endif()
endfunction()

# Under Wine each GoogleTest suite of a test program runs as a CTest test of its own
# (a process with a filter), so that a failure names its suite and one hang costs only
# that suite's time-out. The suites are found in the sources at configure time, and
# editing a source configures again; a last test runs whatever no suite filter covered
# and passes only when that is nothing, so a suite the scan missed cannot go unrun.
function(folvane_register_suites target prefix timeout)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(suites)
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE ${source})
      set(source ${source_dir}/${source})
    endif()
    if(NOT source MATCHES "_test\\.cpp$")
      continue()
    endif()
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(STRINGS ${source} lines REGEX "^(TEST|TEST_F|TEST_P)\\([A-Za-z0-9_]+,")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[A-Z_]+\\(([A-Za-z0-9_]+),.*" "\\1" suite "${line}")
      list(APPEND suites ${suite})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  set(covered)
  foreach(suite IN LISTS suites)
    add_test(NAME ${prefix}.${suite} COMMAND ${target} --gtest_filter=${suite}.*)
    set_tests_properties(${prefix}.${suite} PROPERTIES TIMEOUT ${timeout})
    list(APPEND covered "${suite}.*")
  endforeach()
  list(JOIN covered ":" covered)
  add_test(NAME ${prefix}.no_suite_left_out COMMAND ${target} --gtest_filter=-${covered})
  set_tests_properties(${prefix}.no_suite_left_out PROPERTIES PASS_REGULAR_EXPRESSION "Running 0 tests")
endfunction()
