# The time axis's arithmetic: plain C++, built natively under the sanitizers and, through
# tracepane/CMakeLists.txt, for Windows.
add_library(vasora_time_labels STATIC ${CMAKE_CURRENT_LIST_DIR}/TimeLabels.cpp)
