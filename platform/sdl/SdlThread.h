// SDL keeps data of its own for every thread that calls it (the text of the
// last error among it) and frees it when a thread ends only for the threads
// it made itself. A thread of ours that opens an SDL device calls this once;
// the data then goes when the thread ends.
#pragma once

#include <SDL_thread.h>

namespace sdl {

inline void FreeThreadDataAtExit() {
    struct AtExit {
        ~AtExit() { SDL_TLSCleanup(); }
    };
    thread_local AtExit atExit;
    (void)atExit;
}

}  // namespace sdl
