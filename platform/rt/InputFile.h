// Files that come from outside the programs (a media store copied from a
// recorder's disk or a stick, an exported video, an event image, the
// system's zone file) are opened here and only here: a named pipe, a device
// or a folder where a file is expected is refused at once, instead of an
// open that waits for a writer for ever or a read that never ends.
//
// Every call opens with O_RDONLY | O_NONBLOCK | O_CLOEXEC (so a pipe without
// a writer does not block the open), then checks with fstat on what was
// opened (so no other file can take its place in between) that it is a
// regular file. Any thread may call them; they keep no state.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace rt {

// A descriptor of the regular file `path`, or -1. On refusal `why` says
// what stood there ("a named pipe, not a file", "a folder, not a file", ...)
// or why the open failed (the system's text); `size` gets the file's size.
int OpenInputFile(const std::string& path, std::string* why = nullptr, uint64_t* size = nullptr);

// The same as a stdio stream for reading ("rb"), or null.
std::FILE* OpenInputStream(const std::string& path, std::string* why = nullptr, uint64_t* size = nullptr);

// The whole regular file `path`, when it holds at most `limit` bytes; false
// (and `out` empty) when it is refused, larger, or cannot be read.
bool ReadInputFile(const std::string& path, std::string* out, uint64_t limit, std::string* why = nullptr);

}  // namespace rt
