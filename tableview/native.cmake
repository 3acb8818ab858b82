# The page maths of grid printouts: plain C++, built natively under the sanitizers and,
# through tableview/CMakeLists.txt, for Windows.
add_library(vasora_page_layout STATIC ${CMAKE_CURRENT_LIST_DIR}/PageLayout.cpp)
