# Writes OUTPUT, a C++ source holding every STRINGS_DIR/lang-NN.txt as bytes,
# for StringTable::EmbeddedFiles(). Run as: cmake -DSTRINGS_DIR=... -DOUTPUT=... -P
file(GLOB _files ${STRINGS_DIR}/lang-*.txt)
list(SORT _files)
set(_line "")
foreach(_i RANGE 1 16)
  string(APPEND _line "0x[0-9a-f][0-9a-f],")
endforeach()
set(_arrays "")
set(_entries "")
foreach(_file IN LISTS _files)
  get_filename_component(_name ${_file} NAME)
  if(NOT _name MATCHES "^lang-([0-9][0-9])\\.txt$")
    message(FATAL_ERROR "${_name}: a language file is named lang-NN.txt, NN two digits")
  endif()
  set(_nn ${CMAKE_MATCH_1})
  math(EXPR _language "1${_nn} - 100")
  file(READ ${_file} _hex HEX)
  string(LENGTH "${_hex}" _hexlen)
  math(EXPR _size "${_hexlen} / 2")
  # Sixteen bytes a line keeps the generated file readable.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  string(REGEX REPLACE "(${_line})" "\\1\n" _bytes "${_bytes}")
  string(APPEND _arrays "const unsigned char kLang${_nn}[] = {\n${_bytes}0x00};\n")
  string(APPEND _entries "    {${_language}, kLang${_nn}, ${_size}},\n")
endforeach()
if(_entries STREQUAL "")
  string(APPEND _arrays "const unsigned char kNone[] = {0x00};\n")
  set(_entries "    {0, kNone, 0},\n")
  set(_count 0)
else()
  list(LENGTH _files _count)
endif()
file(WRITE ${OUTPUT} "// Generated from resources/strings/lang-NN.txt by EmbedStrings.cmake.
#include \"common/runtime/StringTable.h\"

namespace StringTable {

namespace {

${_arrays}
const EmbeddedFile kFiles[] = {
${_entries}};

}  // namespace

std::span<const EmbeddedFile> EmbeddedFiles() { return {kFiles, ${_count}}; }

}  // namespace StringTable
")
