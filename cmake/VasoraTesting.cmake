# vasora_add_test(<name> SOURCES ... [LIBS ...] [TIMEOUT seconds] [SERIAL])
#
# One test program, registered as one ctest test that runs under Wine through the
# cross-compiling emulator (no build-time test discovery: that would start Wine per case).
# Every test has a timeout, so a stray modal dialog or a deadlock fails that test only.
# SERIAL marks tests that change state shared by the whole Wine prefix (the registry) or need
# the display's keyboard focus or real input to themselves.
set(VASORA_TEST_TIMEOUT 120 CACHE STRING "Default timeout of one test program, in seconds")

function(vasora_add_test name)
  cmake_parse_arguments(T "SERIAL" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${VASORA_TEST_TIMEOUT})
  endif()
  add_executable(${name} ${T_SOURCES})
  # Every test program carries the host program's string table, read through module 0.
  target_link_libraries(${name} PRIVATE vasora_test_support kymora_host_strings ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# vasora_native_test(<name> SOURCES ... [LIBS ...] [THREADS]): a test of the plain C++ parts,
# listed once in a folder's native.cmake. The native build (native/CMakeLists.txt) runs it under
# the sanitizers (THREADS: under ThreadSanitizer too); here it is one more test program under Wine.
function(vasora_native_test name)
  cmake_parse_arguments(T "THREADS" "" "SOURCES;LIBS" ${ARGN})
  vasora_add_test(${name} SOURCES ${T_SOURCES} LIBS ${T_LIBS})
endfunction()
