# Cross compilation for Windows with mingw-w64 (posix thread model).
# Included by the per-architecture toolchain files, which set VASORA_TRIPLE.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER   ${VASORA_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VASORA_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${VASORA_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VASORA_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
