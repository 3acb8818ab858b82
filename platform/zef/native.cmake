# The plain C++ parts of the host stand-in: the cycle detector and the recording readers.
add_library(zef_plain STATIC
  ${VASORA_ROOT}/platform/zef/detect/PeakCycDetector.cpp
  ${VASORA_ROOT}/platform/zef/recording/CoveringConverter.cpp
  ${VASORA_ROOT}/platform/zef/recording/DelimitedText.cpp
  ${VASORA_ROOT}/platform/zef/recording/RecordingFiles.cpp
  ${VASORA_ROOT}/platform/zef/recording/RecordingReader.cpp
  ${VASORA_ROOT}/platform/zef/recording/WfdbRecord.cpp
)
target_link_libraries(zef_plain PUBLIC vasora_fresh_pages)
# The calculation engine's plain parts: the formula parser and the centred mean.
add_library(zef_engine_plain STATIC
  ${VASORA_ROOT}/platform/zef/engine/FormulaParser.cpp
  ${VASORA_ROOT}/platform/zef/engine/CentredMean.cpp
)
# The drag-scale control's arithmetic.
add_library(zef_dragscale_plain STATIC ${VASORA_ROOT}/platform/zef/dragscale/DragScaleModel.cpp)
