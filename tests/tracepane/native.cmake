# The time value, label text, Nice125/NiceHours, tick spacing and label placement (the zero,
# NaN and infinity cases of seconds per column also under UndefinedBehaviorSanitizer).
vasora_native_test(tracepane_time_labels_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/TimeLabelsTest.cpp
                   LIBS vasora_time_labels)
