# Cross build for Windows with MinGW-w64; the per-architecture toolchain files set
# CMAKE_SYSTEM_PROCESSOR and QLN_TRIPLE, then include this.
set(CMAKE_SYSTEM_NAME Windows)
# The posix thread model: GoogleTest needs std::mutex, which the win32 model lacks.
set(CMAKE_C_COMPILER ${QLN_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QLN_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QLN_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${QLN_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
