# The figures of doubles against std::to_chars: every precision, the edge cases and millions of
# values.
vasora_native_test(foundation_decimal_figures_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/DecimalFiguresTest.cpp
                   LIBS vasora_decimal_figures)
# Pages backed ahead of their writers, several blocks at once (under ThreadSanitizer too).
vasora_native_test(foundation_fresh_pages_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/FreshPagesTest.cpp
                   LIBS vasora_fresh_pages THREADS)
