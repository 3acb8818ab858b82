# vasora_delay_loaded(<name> <dll>): an imported library `delayed_<name>` to link in place of
# the system library <name>: it imports the same functions from <dll>, which Windows loads on
# the first call of one of them, not when the program or the module loads. Some system
# libraries cost much at load: comctl32's start under Wine makes the desktop window (starting
# explorer.exe), which a run that opens no window never needs.
#
# The import library comes from the toolchain's own (lib<name>.a): its function names, as the
# toolchain declares them, go into a module-definition file, and dlltool makes the delay-load
# library of it (the helper that loads the library is the C run-time's __delayLoadHelper2).
function(vasora_delay_loaded name dll)
  set(library ${CMAKE_BINARY_DIR}/delay-load/lib${name}-delayed.a)
  if(NOT EXISTS ${library})
    find_file(system_import lib${name}.a PATHS ${CMAKE_FIND_ROOT_PATH}/lib NO_DEFAULT_PATH NO_CACHE REQUIRED)
    execute_process(COMMAND ${CMAKE_NM} ${system_import} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    # x86_64: "__imp_Name"; i686: "__imp__Name@N" (the __stdcall decoration, undone by --kill-at).
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(import_prefix "__imp__")
      set(kill_at --kill-at)
    else()
      set(import_prefix "__imp_")
      set(kill_at)
    endif()
    string(REGEX MATCHALL " I ${import_prefix}[^\n]+" imports "${symbols}")
    list(REMOVE_DUPLICATES imports)
    set(definitions "EXPORTS\n")
    foreach(import IN LISTS imports)
      string(REPLACE " I ${import_prefix}" "" function "${import}")
      string(APPEND definitions "${function}\n")
    endforeach()
    file(WRITE ${CMAKE_BINARY_DIR}/delay-load/${name}.def "${definitions}")
    execute_process(COMMAND ${CMAKE_DLLTOOL} ${kill_at} --input-def ${CMAKE_BINARY_DIR}/delay-load/${name}.def
                            --dllname ${dll} --output-delaylib ${library}
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  add_library(delayed_${name} STATIC IMPORTED GLOBAL)
  set_target_properties(delayed_${name} PROPERTIES IMPORTED_LOCATION ${library})
endfunction()
