// Recording a tile's stream into AVI export files: one AVI maker slot per
// recording, reading the stream's receive cache as a second reader with
// writer priority (a disk slower than the stream makes the maker skip to
// the next key frame, never holding the tile back). No re-encoding.
//
// A recording is asked to finish; its slot is released when the maker's end
// notice arrives (Poll, on the UI thread), so the file is always closed with
// its index and header and never deleted.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace dravik {

class AviRecorder {
public:
    using Trace = std::function<void(const std::string&)>;
    // The recorder's time-zone index and summer-time flag by address and
    // port; false when unknown (the file then carries 0 and 0).
    using ZoneLookup = std::function<bool(const std::string& host, uint16_t port, int* zone, int* summer)>;

    AviRecorder(Trace trace, ZoneLookup zones);
    // Finishes every recording (waiting up to 3 s for their files) and
    // stops the maker.
    ~AviRecorder();
    AviRecorder(const AviRecorder&) = delete;
    AviRecorder& operator=(const AviRecorder&) = delete;

    // Starts recording receive cache `cacheId` under `key` into
    // "<folder><name>_<yyyymmddhhmmss>.avi" (local time now; further files
    // "_1", "_2", ...), at most `megabytes` MiB a file (0: 2 GiB). A running
    // recording of the same key is finished first. false (with one trace
    // line, and why in `refusal`) when the folder cannot be written or no
    // slot is free.
    bool Start(int key, int cacheId, const std::string& folder, const std::string& name, int megabytes,
               const std::string& host, uint16_t port, std::string* refusal = nullptr);
    // Asks the recording of `key` to finish; nothing when none runs.
    void Finish(int key);
    // Releases the slots whose output has ended (on the UI thread's tick).
    void Poll();
    // Finishes every recording and waits up to `limit` for their ends.
    void FinishAll(std::chrono::milliseconds limit);

    bool Recording(int key) const { return m_byKey.count(key) > 0; }
    // The files of the recordings started so far, in start order (for tests).
    const std::vector<std::string>& Started() const { return m_started; }

private:
    struct Slot {
        int key = 0;
        uint32_t id = 0;  // the maker's user value: unique per recording
        bool finishing = false;
    };
    Trace m_trace;
    ZoneLookup m_zones;
    uint16_t m_module = 0;
    std::map<int, int> m_byKey;   // key → slot of the running recording
    std::map<int, Slot> m_slots;  // slot → its recording (finishing ones too)
    std::vector<std::string> m_started;
    uint32_t m_nextId = 1;
};

}  // namespace dravik
