# Every program and library of the build is replaced whole, in one rename, never written where it
# runs from: the linker writes an existing output in place (cut to nothing, then filled over a
# second or more), and a program of the build started meanwhile (a run side by side with one
# that builds, a test while scripts/run builds) met an empty or half-written Kymora.exe or
# Vasora.dll ("ShellExecuteEx failed: File not found", "the module ... did not load"). Each link
# writes <binary>.linking beside it and renames it over the binary once it is whole.
foreach(lang C CXX)
  foreach(rule CREATE_SHARED_LIBRARY CREATE_SHARED_MODULE LINK_EXECUTABLE)
    set(link "${CMAKE_${lang}_${rule}}")
    string(FIND "${link}" "-o <TARGET> " output)
    if(output EQUAL -1)
      message(FATAL_ERROR "the ${lang} ${rule} rule names no output (-o <TARGET>): ${link}")
    endif()
    string(REPLACE "-o <TARGET> " "-o <TARGET>.linking " link "${link}")
    set(CMAKE_${lang}_${rule} "${link} && mv -f <TARGET>.linking <TARGET>")
  endforeach()
endforeach()
