// What the backup tests share: a simulated recorder whose channels record
// one clip over a long stretch, its backup groups asked over its HTTP side,
// and readers of what a backup wrote (AVI files by the player's reader, a
// media database by its manager, read-only).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "player/engine/AviExportReader.h"
#include "player/engine/MDBM.h"
#include "tests/support/RecorderHttp.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestClip.h"

namespace backuptest {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The recordings begin an hour before this and end an hour after it; a
// whole number of key-frame intervals of every clip lies between.
inline constexpr int64_t kRecorded = 1'765'000'000;

// A recorder with channels 1..n of `clip`, each recording around kRecorded;
// the backup engine's login ("vorpa") and the operator's ("admin").
inline simrec::RecorderSetup RecorderOf(int channels, const char* clip) {
    simrec::RecorderSetup setup;
    setup.accounts = {{"admin", "test-pass"}, {"vorpa", "vorpa"}};
    for (int c = 1; c <= channels; ++c) {
        simrec::ChannelSetup ch;
        ch.number = static_cast<uint16_t>(c);
        ch.clip = clip;
        ch.recordings = {{kRecorded - 3600, kRecorded + 3600}};
        setup.channels.push_back(ch);
    }
    return setup;
}

inline std::string ChannelList(const std::vector<int>& channels) {
    std::string s = "<CHList>";
    for (int c : channels) s += "<CH>" + std::to_string(c) + "</CH>";
    return s + "</CHList>";
}

// A backup group of [begin, end] for `channels`: its id and the recorder's
// end time of each channel (id 0 when the recorder refused).
struct Group {
    uint32_t id = 0;
    std::vector<int32_t> ends;
};
inline Group AskGroup(const simrec::SimRecorder& rec, const std::vector<int>& channels, int64_t begin,
                      int64_t end) {
    const std::string reply = testsupport::PostXmlCommand(
        rec.Address(), rec.HttpPort(), "admin:test-pass",
        "<CMD ID=\"28677\"><Param><BeginTime>" + std::to_string(begin) + "</BeginTime><EndTime>" +
            std::to_string(end) + "</EndTime>" + ChannelList(channels) + "</Param></CMD>");
    Group g;
    pugi::xml_document doc;
    const auto at = reply.find("<RESPONSE");
    if (at == std::string::npos || !doc.load_string(reply.c_str() + at)) return g;
    const pugi::xml_node r = doc.child("RESPONSE");
    if (r.attribute("RET").as_int(-1) != 0) return g;
    g.id = r.child("GroupID").text().as_uint();
    for (pugi::xml_node ch : r.child("CHList").children("CH"))
        g.ends.push_back(ch.child("EndTime").text().as_int());
    return g;
}

// Waits (real time, bounded) until `done` holds.
template <class Pred>
bool WaitUntil(Pred done, std::chrono::milliseconds limit = 60s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return done();
}

// A folder of its own under the temporary folder, removed at the end.
struct Folder {
    explicit Folder(const std::string& name) {
        static int n = 0;
        path =
            fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string Slash() const { return path.string() + "/"; }
    fs::path path;
};

// What the player's reader finds in an AVI file.
struct AviFacts {
    bool open = false;
    std::string why;
    std::size_t frames = 0, fillers = 0;
    int64_t firstMs = -1, lastMs = -1;
    int width = 0, height = 0;
    uint64_t durationMs = 0;
};
inline AviFacts ReadAvi(const std::string& path) {
    AviFacts f;
    AviExportReader r;
    f.open = r.Open(path, &f.why);
    if (!f.open) return f;
    f.width = r.Width();
    f.height = r.Height();
    f.durationMs = r.DurationMs();
    std::vector<uint8_t> data;
    for (std::size_t i = 0; i < r.VideoIndex().size(); ++i) {
        if (r.VideoIndex()[i].size == 0) {
            ++f.fillers;
            continue;
        }
        uint32_t s = 0, ms = 0;
        if (!r.ReadVideo(i, data, &s, &ms)) continue;
        const int64_t t = int64_t{s} * 1000 + ms;
        if (f.firstMs < 0) f.firstMs = t;
        f.lastMs = t;
        ++f.frames;
    }
    return f;
}

// Each channel's first and last video time in a media database folder,
// read by its manager opened read-only ({0, 0} for a channel it lacks).
struct Span {
    int64_t firstMs = 0, lastMs = 0;
};
inline std::map<uint16_t, Span> DatabaseSpans(const std::string& folder, const std::vector<int>& channels) {
    std::map<uint16_t, Span> spans;
    MDB_PlayerInit();
    const uint16_t reads = 1;
    const uint16_t manager = MDB_Open(folder.c_str(), 0, false, nullptr, &reads, nullptr);
    const uint16_t client = MCT_RegisterModule(MCT_TYPE_WORKER, 0, 0);
    for (int c : channels) {
        MdbChannelTimeRecord q;
        q.channelId = static_cast<uint16_t>(c);
        if (manager == 0 ||
            MCT_SendMessage(client, MDB_Req_GetChannelTime, 0, manager, 0, 0, &q, sizeof q) != 0)
            continue;
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < until) {
            MdbChannelTimeRecord r;
            uint16_t length = sizeof r, sender = 0;
            const uint16_t id = MCT_ReceiveMessage(client, &length, &sender, &r);
            if (id == MDB_Ack_GetChannelTime) {
                spans[static_cast<uint16_t>(c)] = {int64_t{r.first.sec} * 1000 + r.first.msec,
                                                   int64_t{r.last.sec} * 1000 + r.last.msec};
                break;
            }
            if (id == 0) std::this_thread::sleep_for(1ms);
        }
    }
    MCT_UnregisterModule(client);
    if (manager) MDB_Close(manager);
    MDB_PlayerRelease();
    return spans;
}

// The output of a command line with its standard error, and its exit code.
inline int RunCommand(const std::string& command, std::string* output) {
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output->append(buf, n);
    const int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace backuptest
