# A double's figures and their texts (RoundToFigures, WriteScientific, WriteGeneral, WriteFixed):
# plain C++, built natively under the sanitizers and, through foundation/CMakeLists.txt, for
# Windows.
add_library(vasora_decimal_figures STATIC ${CMAKE_CURRENT_LIST_DIR}/DecimalFigures.cpp)
