# cmake -DQLN_TOOLCHAIN_FILE=<toolchain file> -P print-compilers.cmake
# Prints the C and C++ compilers a toolchain file names, for builds outside CMake.
include("${QLN_TOOLCHAIN_FILE}")
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${CMAKE_C_COMPILER} ${CMAKE_CXX_COMPILER}")
