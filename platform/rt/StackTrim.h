// Gives the system back the pages of the calling thread's stack below the
// frame it is called from.
//
// A thread's stack keeps every page it ever used: the user-interface
// thread once went some 290 kB deep (the font library laying out a new
// font's first glyphs, under the text layout, under the paint of nested
// widgets) and runs a few tens of kB deep from then on, so some 250 kB of
// its stack stayed resident for nothing. Called from a shallow frame (a
// timer of the event loop) now and then, the pages below it go back (they
// read as zeros when the stack grows into them again, as fresh pages do).
#pragma once

#include <cstddef>

namespace rt {

// The bytes given back: the whole pages of this thread's stack from its
// lowest mapped page up to `keep` bytes below the caller's frame. Zero on a
// thread whose stack is not found (another thread than the main one whose
// stack is not where its attributes say) or that has nothing below.
std::size_t TrimStackBelow(std::size_t keep = 64 * 1024);

}  // namespace rt
