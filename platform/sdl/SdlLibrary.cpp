#include "platform/sdl/SdlLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace sdl {

namespace {

std::atomic<const Api*> g_loaded{nullptr};

template <class Function>
bool Resolve(void* library, const char* symbol, Function& function, std::string* error) {
    function = reinterpret_cast<Function>(::dlsym(library, symbol));
    if (function) return true;
    if (error) *error = std::string("no function ") + symbol;
    return false;
}

}  // namespace

std::optional<Api> Open(const char* name, std::string* error) {
    // Local: what it defines serves only this table, never another
    // library's lookups. Every function is looked up now, so a library that
    // lacks one (too old, or not SDL at all) fails here, not at a first call
    // in the middle of an alarm.
    void* library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        if (error) {
            const char* why = ::dlerror();
            *error = why ? why : std::string("cannot open ") + name;
        }
        return std::nullopt;
    }
    Api api;
#define CADDOW_SDL_RESOLVE(fn)                          \
    if (!Resolve(library, "SDL_" #fn, api.fn, error)) { \
        ::dlclose(library);                             \
        return std::nullopt;                            \
    }
    CADDOW_SDL_FUNCTIONS(CADDOW_SDL_RESOLVE)
#undef CADDOW_SDL_RESOLVE
    return api;
}

const Api* Load() {
    static const std::optional<Api> api = [] {
        const char* instead = std::getenv(kLibraryNameVariable);
        const char* name = instead && *instead ? instead : kLibraryName;
        std::string error;
        std::optional<Api> opened = Open(name, &error);
        if (!opened)
            std::fprintf(stderr, "SDL2 (%s) cannot be used, so no sound, talk-back or joystick: %s\n", name,
                         error.c_str());
        return opened;
    }();
    if (!api) return nullptr;
    g_loaded.store(&*api, std::memory_order_release);
    return &*api;
}

const Api* StartSubSystem(Uint32 subsystems) {
    const Api* api = Load();
    return api && api->InitSubSystem(subsystems) == 0 ? api : nullptr;
}

const Api* Loaded() {
    return g_loaded.load(std::memory_order_acquire);
}

bool InProcess() {
    if (Loaded()) return true;
    void* library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (library) ::dlclose(library);
    return library != nullptr;
}

}  // namespace sdl
