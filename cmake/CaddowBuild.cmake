# Shared build settings and the helpers every folder uses.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Qt6 6.2 REQUIRED COMPONENTS Core Gui Widgets Network)

pkg_check_modules(SQLCIPHER REQUIRED IMPORTED_TARGET sqlcipher)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavcodec libavutil libswscale libavformat)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
# The tests read desktop entries back with the desktops' own parser.
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
find_package(pugixml REQUIRED)
find_package(SDL2 REQUIRED)
find_package(OpenSSL REQUIRED)
find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
find_path(GSM_INCLUDE_DIR gsm.h PATH_SUFFIXES gsm REQUIRED)
find_library(GSM_LIBRARY gsm REQUIRED)
if(NOT TARGET caddow::asio)
  add_library(caddow::asio INTERFACE IMPORTED)
  target_include_directories(caddow::asio INTERFACE ${ASIO_INCLUDE_DIR})
  target_compile_definitions(caddow::asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
  target_link_libraries(caddow::asio INTERFACE Threads::Threads)
  add_library(caddow::gsm UNKNOWN IMPORTED)
  set_target_properties(caddow::gsm PROPERTIES IMPORTED_LOCATION ${GSM_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${GSM_INCLUDE_DIR})
endif()
# SDL2's headers without the library: the programs open it when they first
# use it (platform/sdl/SdlLibrary.h). What drives SDL itself (the tests'
# virtual joysticks) links SDL2::SDL2.
if(NOT TARGET caddow::sdl2_headers)
  add_library(caddow::sdl2_headers INTERFACE IMPORTED)
  get_target_property(_sdl2_includes SDL2::SDL2 INTERFACE_INCLUDE_DIRECTORIES)
  target_include_directories(caddow::sdl2_headers INTERFACE ${_sdl2_includes})
  get_target_property(_sdl2_definitions SDL2::SDL2 INTERFACE_COMPILE_DEFINITIONS)
  if(_sdl2_definitions)
    target_compile_definitions(caddow::sdl2_headers INTERFACE ${_sdl2_definitions})
  endif()
endif()

# ccache, when present. The sloppiness lets precompiled headers hit the cache;
# the base folder lets another clone of the tree reuse the same entries.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(_launcher ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

add_compile_options(-Wall -Wextra -Wpedantic -Wno-unused-parameter)

# Programs are compiled as position-independent code like the libraries (and
# still linked as position-independent executables), so that every target
# of a kind can share one build of its precompiled header (caddow_pch).
add_compile_options(-fPIC)

# The LLVM linker, when present, links the large test binaries in a fraction
# of the default linker's time.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" CADDOW_HAVE_LLD)
if(CADDOW_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# A fuzz build instruments every library for libFuzzer's coverage feedback
# and runs under AddressSanitizer and UndefinedBehaviorSanitizer.
if(CADDOW_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "CADDOW_FUZZ needs clang (configure with CXX=clang++ CC=clang)")
  endif()
  if(NOT SANITIZE)
    set(SANITIZE address,undefined)
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(SANITIZE)
  add_compile_options(-fsanitize=${SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # Debian's compiler links with --as-needed, but not under a sanitizer: the
  # libraries would then load every library named to the linker, Debian's
  # full libavformat among them, which does not run on the programs' own
  # codec libraries (the programs ended at once on a missing symbol).
  add_link_options(-fsanitize=${SANITIZE} -Wl,--as-needed)
endif()

# All first-party headers are included from the repository root:
#   #include "common/runtime/Module_Log.h"
include_directories(${CMAKE_SOURCE_DIR})

# Unity builds: a target's sources are compiled several to a unit, so the
# headers they share are read and their templates compiled once per unit.
# The sources of such a target keep their file-local names (anonymous
# namespaces, statics) apart: a name one file uses for its own helper is
# not used by another file of the target. CADDOW_UNITY=OFF compiles every
# file alone.
option(CADDOW_UNITY "Unity builds of the targets that ask for them" ON)
# GCC takes every source of a unit but the first for a header and warns of
# classes that use file-local types there, a warning meant for headers
# shared by several files: off for unity builds.
function(caddow_unity target)
  if(CADDOW_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# caddow_library(<target> <STATIC|SHARED> [QT] [UNITY] [DIR <dir>] [EXCLUDE <regex>] [LIBS <libs>...])
# Builds every .cpp below DIR (default: the current folder), so a new source
# file needs no edit here. QT adds Qt Widgets, moc and the Qt precompiled
# header; UNITY makes it a unity build (caddow_unity).
function(caddow_library target type)
  cmake_parse_arguments(A "QT;UNITY" "DIR;EXCLUDE" "LIBS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h)
  if(A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${A_EXCLUDE}")
  endif()
  add_library(${target} ${type} ${srcs})
  target_link_libraries(${target} PUBLIC ${A_LIBS})
  if(A_QT)
    caddow_use_qt(${target})
  endif()
  if(A_UNITY)
    caddow_unity(${target})
  endif()
endfunction()

# caddow_program(<target> [QT] [DIR <dir>] [EXCLUDE <regex>] [LIBS <libs>...])
function(caddow_program target)
  cmake_parse_arguments(A "QT" "DIR;EXCLUDE" "LIBS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h)
  if(A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${A_EXCLUDE}")
  endif()
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${A_LIBS})
  if(A_QT)
    caddow_use_qt(${target})
  endif()
endfunction()

# caddow_use_qt(<target> [<precompiled header kind>, default qt])
function(caddow_use_qt target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  # moc's step does not notice files that a re-glob added to the target:
  # when the list of sources changed since the last configure, its stamp is
  # removed so the next build runs it again.
  get_target_property(_sources ${target} SOURCES)
  set(_manifest ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen_sources.txt)
  set(_previous "")
  if(EXISTS ${_manifest})
    file(READ ${_manifest} _previous)
  endif()
  if(NOT _previous STREQUAL "${_sources}")
    file(WRITE ${_manifest} "${_sources}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
  target_link_libraries(${target} PUBLIC Qt6::Widgets Qt6::Gui Qt6::Core)
  set(kind qt)
  if(ARGC GREATER 1)
    set(kind ${ARGV1})
  endif()
  caddow_pch(${target} ${kind})
endfunction()

# Precompiled headers, one per kind of target, each built once by a donor
# target and reused by every target of its kind:
#   qt       targets with windows (cmake/qt_pch.h)
#   test     test binaries and their helpers (cmake/test_pch.h, GoogleTest)
#   test_qt  test binaries of windows (cmake/test_qt_pch.h)
# A precompiled header serves only compilations with the same definitions
# and code model: a donor carries the definitions its users all have (Qt's,
# GoogleTest's, NDEBUG), and every target is position-independent code.
# caddow_pch_donor(<kind> <header> [LIBS <libs>...] [OPTIONS <options>...])
function(caddow_pch_donor kind header)
  cmake_parse_arguments(A "" "" "LIBS;OPTIONS" ${ARGN})
  set(donor caddow_pch_${kind})
  add_library(${donor} OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch_donor.cpp)
  target_link_libraries(${donor} PRIVATE ${A_LIBS})
  target_compile_options(${donor} PRIVATE ${A_OPTIONS})
  target_precompile_headers(${donor} PRIVATE ${header})
endfunction()

# caddow_pch(<target> <kind>)
function(caddow_pch target kind)
  if(NOT TARGET caddow_pch_${kind})
    message(FATAL_ERROR "No precompiled header of kind ${kind} (caddow_pch_donor)")
  endif()
  target_precompile_headers(${target} REUSE_FROM caddow_pch_${kind})
endfunction()

caddow_pch_donor(qt ${CMAKE_SOURCE_DIR}/cmake/qt_pch.h LIBS Qt6::Widgets Qt6::Gui Qt6::Core)
