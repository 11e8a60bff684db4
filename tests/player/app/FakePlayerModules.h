// The player's module calls as a log, with one call that fails: start-up
// and shut-down are checked against it without starting any module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/app/CPlayerApp.h"

namespace playertest {

// Keeps a text record of the module calls, so that a test can compare the order of start-up and
// shut-down as plain strings. Each override builds its line, numbers included, and hands it to
// Note, which appends it to the log and reports whether it differs from failOn. Overrides that
// return an id turn a false answer into their failure value, while the void ones just leave their
// line. The test owns the log and the fake refers to it, so the log must outlive the fake.
struct CallLog {
    std::vector<std::string> calls;
    std::string failOn;  // a call that fails
};

class FakePlayerModules final : public PlayerModules {
public:
    explicit FakePlayerModules(CallLog& log) : m_log(log) {}
    void PjlibAddRef() override { Note("PjlibAddRef"); }
    void PjlibRelease() override { Note("PjlibRelease"); }
    void MctCreate() override { Note("MCT_Create"); }
    void MctDestroy() override { Note("MCT_Destroy"); }
    void InitMemPoolMedia(int a, int v, int f) override {
        Note("MPM_InitMemPoolMedia " + std::to_string(a) + " " + std::to_string(v) + " " + std::to_string(f));
    }
    void ReleaseMemPoolMedia() override { Note("MPM_ReleaseMemPoolMedia"); }
    uint16_t RegisterModule() override {
        // Counted before the call is noted, so a failed registration still uses up its number: if
        // the second one fails it gives 0xFFFF and the next gets 3.
        const uint16_t id = ++m_modules;
        return Note("MCT_RegisterModule " + std::to_string(id)) ? id : 0xFFFF;
    }
    void UnregisterModule(uint16_t m) override { Note("MCT_UnregisterModule " + std::to_string(m)); }
    int MPM_CreateMediaCacheChecked(int a, int v) override {
        const int id = ++m_caches;
        const std::string what = "MPM_CreateMediaCache " + std::to_string(id);
        // Note stands first so that the call is logged even when a or v is wrong; the text leaves
        // both out, so a wrong size shows only as -1.
        return Note(what) && a == 16 && v == 16 ? id : -1;
    }
    void DestroyMediaCache(int c) override { Note("mpm_DestroyCache " + std::to_string(c)); }
    int RegisterSession(int cache, uint16_t module) override {
        return Note("MPM_RegisterSessionEx " + std::to_string(cache) + " " + std::to_string(module)) ? 7 : -1;
    }
    void UnregisterSession(int s) override { Note("MPM_UnregisterSession " + std::to_string(s)); }
    void PlayTimeCtrlInit(uint16_t owner) override { Note("PlayTimeCtrl_Init " + std::to_string(owner)); }
    void PlayTimeCtrlExit() override { Note("PlayTimeCtrl_Exit"); }
    void AudioPlayInit() override { Note("Audio_PlayInit"); }
    void AudioPlayExit() override { Note("Audio_PlayExit"); }
    void CodecInit(int count) override { Note("COD_Init " + std::to_string(count)); }
    void CodecShutdown() override { Note("COD_Shutdown"); }
    int16_t OpenVideoDecoder(uint16_t type) override {
        Note("COD_OpenVideoDecoder " + std::to_string(type));
        // The slot comes from the type's high byte, so 0x200 gives 2, and 0x400 is refused
        // whatever failOn says.
        return static_cast<int16_t>(type == 0x400 ? -1 : type >> 8);  // H.264 missing
    }
    void CloseVideoDecoder(int16_t slot) override { Note("COD_CloseVideoDecoder " + std::to_string(slot)); }
    void PlayerRelease() override { Note("MDB_PlayerRelease"); }

private:
    bool Note(const std::string& call) {
        m_log.calls.push_back(call);
        // The whole text must match, so failing the second cache takes "MPM_CreateMediaCache 2";
        // the failed call stays in the log.
        return call != m_log.failOn;
    }
    CallLog& m_log;
    uint16_t m_modules = 0;
    int m_caches = 0;
};

}  // namespace playertest
