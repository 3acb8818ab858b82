# The tests of the numeric core: plain C++, run natively under the sanitizers and, through
# tests/analysis/CMakeLists.txt, under Wine.
if(NOT TARGET vasora_synthetic_pressure)
  add_library(vasora_synthetic_pressure STATIC ${CMAKE_CURRENT_LIST_DIR}/../../support/SyntheticPressure.cpp
                                            ${CMAKE_CURRENT_LIST_DIR}/../../support/WfdbWriter.cpp)
endif()
add_library(vasora_synthetic_cycles STATIC ${CMAKE_CURRENT_LIST_DIR}/SyntheticCycles.cpp)
target_link_libraries(vasora_synthetic_cycles PUBLIC vasora_numeric vasora_synthetic_pressure)

vasora_native_test(analysis_measurement_accuracy_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/MeasurementAccuracyTest.cpp
                   LIBS vasora_synthetic_cycles)
vasora_native_test(analysis_tau_fit_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/TauFitTest.cpp LIBS vasora_numeric)
vasora_native_test(analysis_cycle_measurements_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/CycleMeasurementsTest.cpp
                   LIBS vasora_synthetic_cycles)
vasora_native_test(analysis_gap_measurements_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/GapMeasurementsTest.cpp
                   LIBS vasora_synthetic_cycles)
vasora_native_test(analysis_constructed_cycles_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConstructedCyclesTest.cpp
                   LIBS vasora_numeric)
vasora_native_test(analysis_flat_stretches_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/FlatStretchesTest.cpp
                   LIBS vasora_numeric)
vasora_native_test(analysis_noisy_quantised_cycles_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/NoisyQuantisedCyclesTest.cpp
                   LIBS vasora_numeric vasora_synthetic_pressure)
