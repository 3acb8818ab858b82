# Tests of the host stand-in's plain C++ parts.
if(NOT TARGET vasora_synthetic_pressure)
  add_library(vasora_synthetic_pressure STATIC ${VASORA_ROOT}/tests/support/SyntheticPressure.cpp
                                            ${VASORA_ROOT}/tests/support/WfdbWriter.cpp)
endif()

vasora_native_test(platform_zef_peakcyc_detector_test
  SOURCES ${VASORA_ROOT}/tests/platform/zef/PeakCycDetectorTest.cpp
  LIBS zef_plain vasora_synthetic_pressure)

vasora_native_test(platform_zef_formula_parser_test
  SOURCES ${VASORA_ROOT}/tests/platform/zef/FormulaParserTest.cpp LIBS zef_engine_plain)
vasora_native_test(platform_zef_centred_mean_test
  SOURCES ${VASORA_ROOT}/tests/platform/zef/CentredMeanTest.cpp LIBS zef_engine_plain)

vasora_native_test(platform_zef_recording_reader_test
  SOURCES ${VASORA_ROOT}/tests/platform/zef/RecordingReaderTest.cpp
  LIBS zef_plain)

# Records of signals large enough for the pages backed on threads ahead of the decode (under
# ThreadSanitizer too).
vasora_native_test(platform_zef_backed_read_test
  SOURCES ${VASORA_ROOT}/tests/platform/zef/BackedReadTest.cpp
  LIBS zef_plain vasora_synthetic_pressure THREADS)

vasora_native_test(platform_zef_peakcyc_recordings_test
  SOURCES ${VASORA_ROOT}/tests/platform/zef/PeakCycRecordingsTest.cpp
  LIBS zef_plain)

vasora_native_test(platform_zef_drag_scale_model_test
  SOURCES ${VASORA_ROOT}/tests/platform/zef/DragScaleModelTest.cpp LIBS zef_dragscale_plain)

# libFuzzer targets of the readers (configure with -DVASORA_FUZZ=ON; scripts/fuzz runs them).
if(VASORA_FUZZ)
  foreach(target WfdbHeader WfdbSignal DelimitedText)
    vasora_fuzz_target(${target}Fuzz SOURCES ${VASORA_ROOT}/tests/platform/zef/fuzz/${target}Fuzz.cpp LIBS zef_plain)
  endforeach()
endif()

# The record map's exact column arithmetic (header only).
vasora_native_test(platform_zef_column_scale_test
  SOURCES ${VASORA_ROOT}/tests/platform/zef/ColumnScaleTest.cpp)
