# The page maths of grid printouts at screen and printer resolutions.
vasora_native_test(tableview_page_layout_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/PageLayoutTest.cpp
                   LIBS vasora_page_layout)
