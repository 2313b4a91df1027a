# Test harness: GoogleTest built for the target from Debian's googletest sources,
# each test executable run under Wine by CTest through the generated wine-run wrapper.
enable_testing()

set(QLN_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
if(NOT EXISTS ${QLN_GTEST_SOURCE_DIR}/googletest/src/gtest-all.cc)
  message(FATAL_ERROR "GoogleTest sources not found in ${QLN_GTEST_SOURCE_DIR}: apt-get install googletest")
endif()

add_library(qln_gtest STATIC
  ${QLN_GTEST_SOURCE_DIR}/googletest/src/gtest-all.cc
  ${QLN_GTEST_SOURCE_DIR}/googlemock/src/gmock-all.cc)
target_include_directories(qln_gtest SYSTEM PUBLIC
  ${QLN_GTEST_SOURCE_DIR}/googletest/include ${QLN_GTEST_SOURCE_DIR}/googlemock/include)
target_include_directories(qln_gtest PRIVATE
  ${QLN_GTEST_SOURCE_DIR}/googletest ${QLN_GTEST_SOURCE_DIR}/googlemock)
target_compile_options(qln_gtest PRIVATE -w)

set(QLN_WINE_ROOT ${CMAKE_BINARY_DIR}/wine CACHE PATH "Wine prefix, scratch home and screenshots of the test run")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

# qln_add_gtest(<name> SOURCES ... [LIBS ...] [GUI] [TIMEOUT <s>] [WORKING_DIRECTORY <dir>])
# GUI tests look at the screen, need focus or send keys: they never run beside each other.
function(qln_add_gtest name)
  cmake_parse_arguments(T "GUI" "TIMEOUT;WORKING_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  qln_test_manifest_rc(${name} manifest_rc)
  add_executable(${name} ${T_SOURCES} ${manifest_rc})
  target_link_libraries(${name} PRIVATE ${T_LIBS} qln_gtest_main qln_gtest)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 180)
  endif()
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "QLN_TEST_TIMEOUT=${T_TIMEOUT}")
  if(T_GUI)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK desktop LABELS gui)
  endif()
endfunction()
