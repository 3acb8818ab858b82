# vasora_separate_debug_info(<target>): after each link, moves the target's debug sections into
# a file of their own beside it (<binary>.debug), which the binary names in its debug link, so
# debuggers and addr2line still find them. Wine reads every section of a PE image into memory
# when it loads it, and the DWARF sections are several times the size of the code: kept in
# the image, they cost every start of the program and every load of the module. The stripped
# binary is written beside it and renamed over it, as the link itself is (WholeBinaries.cmake):
# objcopy writes its input in place.
function(vasora_separate_debug_info target)
  set(binary $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${binary} ${binary}.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=${binary}.debug ${binary} ${binary}.stripped
    COMMAND mv -f ${binary}.stripped ${binary}
    VERBATIM)
endfunction()
