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
