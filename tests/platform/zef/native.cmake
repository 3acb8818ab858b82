# Tests of the host stand-in's plain C++ parts.
if(NOT TARGET vasora_synthetic_pressure)
  add_library(vasora_synthetic_pressure STATIC ${VASORA_ROOT}/tests/support/SyntheticPressure.cpp)
endif()

vasora_native_test(platform_zef_peakcyc_detector_test
  SOURCES ${VASORA_ROOT}/tests/platform/zef/PeakCycDetectorTest.cpp
  LIBS zef_plain vasora_synthetic_pressure)

vasora_native_test(platform_zef_recording_reader_test
  SOURCES ${VASORA_ROOT}/tests/platform/zef/RecordingReaderTest.cpp
  LIBS zef_plain)
