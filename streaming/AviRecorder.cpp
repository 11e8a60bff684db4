/*
 * Records receive caches into AVI files through the slots of the AVI maker. Start opens a slot and
 * files it twice: by key while it runs, and by slot until its output has ended. Finish only asks
 * the maker to end and frees the key; the slot is released in Poll, when the end notice reaches
 * this object's message module. Poll must therefore be called regularly, and FinishAll calls it
 * itself while it waits.
 */
#include "streaming/AviRecorder.h"

#include <unistd.h>

#include <filesystem>
#include <thread>

#include "core/MCT.h"
#include "platform/rt/Clock.h"
#include "platform/rt/PrivateFiles.h"
#include "session/media/AVIMaker.h"

namespace dravik {

namespace {

constexpr int kAviRecorderSlots = 64;

// Builds 14 digits of fixed width, so the names of one prefix sort by local time. tm_mon counts
// from 0, so January is written 01.
std::string AviStartStamp() {
    const std::tm t = rt::LocalTime(rt::GetClock().Now().sec);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

}  // namespace

AviRecorder::AviRecorder(Trace trace, ZoneLookup zones)
    : m_trace(std::move(trace)), m_zones(std::move(zones)) {
    AVIMaker_Init(kAviRecorderSlots);
    MCT_Create();
    m_module = MCT_RegisterModule(1, 0, 0);
}

AviRecorder::~AviRecorder() {
    // The order matters: recordings get their chance to end while notices can still be received,
    // and the module goes only after the maker that posts to it has stopped.
    FinishAll(std::chrono::milliseconds(3000));
    // The maker's stop closes the files of recordings still finishing.
    AVIMaker_Shutdown();
    MCT_UnregisterModule(m_module);
    MCT_Destroy();
}

bool AviRecorder::Start(int key, int cacheId, const std::string& folder, const std::string& name,
                        int megabytes, const std::string& host, uint16_t port, std::string* refusal) {
    const auto refuse = [&](const std::string& why) {
        if (m_trace) m_trace("StartRecordAVI refused: " + why);
        if (refusal) *refusal = why;
        return false;
    };
    // This happens before any check, so the key's earlier recording ends even if the new one is
    // then refused. Its slot stays taken until its end notice, so a restart briefly needs two.
    Finish(key);
    if (!folder.empty()) rt::MakeFolders(folder);
    if (folder.empty() || ::access(folder.c_str(), W_OK) != 0)
        return refuse("the folder cannot be written: " + folder);
    // Notices name a recording by this id, not by its slot, so a slot number used again cannot be
    // confused with its earlier recording.
    const uint32_t id = m_nextId++;
    const int slot = AVIMaker_Open(cacheId, m_module, id, 2);
    if (slot < 0) return refuse("no recording slot is free");
    AviFileInformation info;
    int zone = 0, summer = 0;
    if (m_zones && m_zones(host, port, &zone, &summer)) {
        info.timeZone = static_cast<uint16_t>(zone);
        info.summerTime = static_cast<uint16_t>(summer);
    }
    info.digest = true;
    info.splitOnTimeJump = true;
    AVIMaker_SetInformation(slot, info);
    const std::string file = name + "_" + AviStartStamp();
    const uint64_t limit = megabytes > 0 ? uint64_t(megabytes) * 1024 * 1024 : 0;
    std::string dir = folder;
    if (dir.back() != '/') dir += '/';
    AVIMaker_SetOutput(slot, dir.c_str(), file.c_str(), limit);
    m_byKey[key] = slot;
    m_slots[slot] = Slot{key, id, false};
    m_started.push_back(dir + file + ".avi");
    return true;
}

void AviRecorder::Finish(int key) {
    auto it = m_byKey.find(key);
    if (it == m_byKey.end()) return;
    AVIMaker_Finish(it->second);
    // The entry in m_slots stays, since Poll needs it to match the end notice and release the
    // slot.
    m_slots[it->second].finishing = true;
    m_byKey.erase(it);
}

void AviRecorder::Poll() {
    for (;;) {
        uint32_t payload[2] = {};
        uint16_t length = sizeof payload, sender = 0;
        const uint16_t notice = MCT_ReceiveMessage(m_module, &length, &sender, payload);
        if (notice == 0) break;
        const uint32_t user = payload[0];
        if (notice == AVIMAKER_SKIPPED) {
            for (const auto& [slot, rec] : m_slots)
                if (rec.id == user && m_trace)
                    m_trace("AVI recording " + std::to_string(rec.key) +
                            ": the disk is slower than the stream, skipped to the next key frame (" +
                            std::to_string(payload[1]) + " times)");
            continue;
        }
        // The output of a slot has ended: find it and let it go.
        for (auto it = m_slots.begin(); it != m_slots.end(); ++it) {
            if (it->second.id != user) continue;
            // A running recording that ended on its own (an error, a full
            // disk) ends here too.
            if (!it->second.finishing) {
                if (m_trace) m_trace("AVI recording ended with notice " + std::to_string(notice));
                // Only a recording that was not asked to finish still owns its key. If key 7 was
                // restarted, it already maps to the new slot, and the old slot's end must not
                // remove it.
                m_byKey.erase(it->second.key);
            }
            // The release needs the slot number, so it precedes the erase; the break follows
            // because the iterator is then invalid.
            AVIMaker_Release(it->first);
            m_slots.erase(it);
            break;
        }
    }
}

void AviRecorder::FinishAll(std::chrono::milliseconds limit) {
    std::vector<int> keys;
    // The keys are copied first because Finish erases from m_byKey.
    for (const auto& [key, slot] : m_byKey) keys.push_back(key);
    for (int key : keys) Finish(key);
    const auto end = std::chrono::steady_clock::now() + limit;
    // This also waits for recordings asked to finish earlier. Slots still open at the limit stay
    // in m_slots.
    while (!m_slots.empty() && std::chrono::steady_clock::now() < end) {
        Poll();
        if (!m_slots.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace dravik
