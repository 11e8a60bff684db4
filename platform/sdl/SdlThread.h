// SDL keeps data of its own for every thread that calls it (the text of the
// last error among it) and frees it when a thread ends only for the threads
// it made itself. A thread of ours that opens an SDL device calls this once;
// the data then goes when the thread ends, if the library was opened at all.
#pragma once

#include "platform/sdl/SdlLibrary.h"

namespace sdl {

inline void FreeThreadDataAtExit() {
    struct AtExit {
        ~AtExit() {
            if (const Api* api = Loaded()) api->TLSCleanup();
        }
    };
    thread_local AtExit atExit;
    (void)atExit;
}

}  // namespace sdl
