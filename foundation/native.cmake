# A double's figures and their texts (RoundToFigures, WriteScientific, WriteGeneral, WriteFixed),
# and fresh memory backed with pages ahead of its writer (BackPagesNow, PagesBackedAhead, on
# threads of their own): plain C++, built natively under the sanitizers and, through
# foundation/CMakeLists.txt, for Windows.
add_library(vasora_decimal_figures STATIC ${CMAKE_CURRENT_LIST_DIR}/DecimalFigures.cpp)
add_library(vasora_fresh_pages STATIC ${CMAKE_CURRENT_LIST_DIR}/FreshPages.cpp)
