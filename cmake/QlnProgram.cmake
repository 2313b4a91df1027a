# qln_add_program(<name> SOURCES ... [LIBS ...] [EXECUTION_LEVEL asInvoker|requireAdministrator]
#                 [DESCRIPTION "text"] [NARROW])
# A Windows GUI program with a manifest (common controls v6, the execution level) and
# version information; wWinMain entry unless NARROW (WinMain, narrow text).
# Writes <name>.manifest (common controls v6, the execution level) into gen_dir and sets
# QLN_MANIFEST_ARCH, QLN_PROGRAM_NAME, QLN_EXECUTION_LEVEL and QLN_DESCRIPTION in the caller.
macro(qln_write_manifest name gen_dir level description)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(QLN_MANIFEST_ARCH amd64)
  else()
    set(QLN_MANIFEST_ARCH x86)
  endif()
  set(QLN_PROGRAM_NAME ${name})
  set(QLN_EXECUTION_LEVEL ${level})
  set(QLN_DESCRIPTION ${description})
  configure_file(${QLN_CMAKE_DIR}/program.manifest.in ${gen_dir}/${name}.manifest @ONLY)
endmacro()

# Test programs carry the programs' manifest, so they run the control versions users get.
function(qln_test_manifest_rc name out_var)
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/${name}.gen)
  qln_write_manifest(${name} ${gen} asInvoker ${name})
  configure_file(${QLN_CMAKE_DIR}/test_manifest.rc.in ${gen}/${name}_manifest.rc @ONLY)
  set(${out_var} ${gen}/${name}_manifest.rc PARENT_SCOPE)
endfunction()

function(qln_add_program name)
  cmake_parse_arguments(P "NARROW" "EXECUTION_LEVEL;DESCRIPTION" "SOURCES;LIBS" ${ARGN})
  if(NOT P_EXECUTION_LEVEL)
    set(P_EXECUTION_LEVEL asInvoker)
  endif()
  if(NOT P_DESCRIPTION)
    set(P_DESCRIPTION ${name})
  endif()
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/${name}.gen)
  qln_write_manifest(${name} ${gen} ${P_EXECUTION_LEVEL} "${P_DESCRIPTION}")
  configure_file(${QLN_CMAKE_DIR}/program.rc.in ${gen}/${name}_program.rc @ONLY)
  # The resource compiler does not report the manifest it embeds: a changed level must
  # reach the program.
  set_source_files_properties(${gen}/${name}_program.rc PROPERTIES OBJECT_DEPENDS ${gen}/${name}.manifest)
  add_executable(${name} WIN32 ${P_SOURCES} ${gen}/${name}_program.rc)
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  if(NOT P_NARROW)
    target_link_options(${name} PRIVATE -municode)
  endif()
endfunction()
set(QLN_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
