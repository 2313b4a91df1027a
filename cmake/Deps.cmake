# Imported targets for the static libraries that scripts/build-deps.sh installs
# into QLN_DEPS_PREFIX. Link dependencies are listed here so that a target needs
# only the qln:: names it uses directly; the static link order follows from them.

if(NOT QLN_DEPS_PREFIX)
  message(FATAL_ERROR "QLN_DEPS_PREFIX is not set: run scripts/build-deps.sh and pass the path it prints")
endif()
if(NOT EXISTS "${QLN_DEPS_PREFIX}/.qln-deps-complete")
  message(FATAL_ERROR "QLN_DEPS_PREFIX=${QLN_DEPS_PREFIX} is not a complete dependency prefix: "
                      "run scripts/build-deps.sh and pass the path it prints")
endif()

# qln_dep_library(<target> <file in lib/> [INCLUDES dirs...] [DEFINES defs...] [LINKS libs...])
function(qln_dep_library target file)
  cmake_parse_arguments(D "" "" "INCLUDES;DEFINES;LINKS" ${ARGN})
  set(path "${QLN_DEPS_PREFIX}/lib/${file}")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${target}: ${path} is missing; the dependency prefix is incomplete "
                        "or stale: rerun scripts/build-deps.sh")
  endif()
  set(includes "${QLN_DEPS_PREFIX}/include")
  foreach(dir IN LISTS D_INCLUDES)
    list(APPEND includes "${QLN_DEPS_PREFIX}/include/${dir}")
  endforeach()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${path}"
    INTERFACE_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_COMPILE_DEFINITIONS "${D_DEFINES}"
    INTERFACE_LINK_LIBRARIES "${D_LINKS}")
endfunction()

# zlib by full path: -lz would pick the toolchain's DLL import library.
qln_dep_library(qln::zlib libz.a)
qln_dep_library(qln::minizip libminizip.a LINKS qln::zlib)
qln_dep_library(qln::png libpng16.a LINKS qln::zlib)
qln_dep_library(qln::jpeg libjpeg.a)
# Callers run FreeImage_Initialise() themselves and include windows.h before FreeImage.h.
qln_dep_library(qln::freeimage libfreeimage.a DEFINES FREEIMAGE_LIB
                LINKS qln::png qln::jpeg qln::zlib)
qln_dep_library(qln::pixman libpixman-1.a INCLUDES pixman-1)
qln_dep_library(qln::cairo libcairo.a INCLUDES cairo DEFINES CAIRO_WIN32_STATIC_BUILD
                LINKS qln::pixman qln::png qln::zlib gdi32 msimg32)
qln_dep_library(qln::crypto libcrypto.a LINKS ws2_32 gdi32 crypt32 advapi32 user32)
qln_dep_library(qln::ssl libssl.a LINKS qln::crypto)
# crypt32 also serves CURLSSLOPT_NATIVE_CA (the Windows root store).
qln_dep_library(qln::curl libcurl.a DEFINES CURL_STATICLIB
                LINKS qln::ssl qln::crypto qln::zlib ws2_32 crypt32 bcrypt advapi32)
