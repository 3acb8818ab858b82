# The numeric core of the analysis: the measurements of averaged cycles, the end of diastole,
# the Tau fit, the output of the cycle records and their status notes. Plain C++ without
# Windows or host headers; the native build compiles it under the sanitizers,
# analysis/CMakeLists.txt for Windows.
add_library(vasora_numeric STATIC
  ${CMAKE_CURRENT_LIST_DIR}/CycleMeasurements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CycleOutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CycleStatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EndDiastole.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TauFit.cpp
)
