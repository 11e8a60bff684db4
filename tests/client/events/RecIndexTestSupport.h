// Recorders that answer the recording-index requests in process, from
// tables of recordings: each request is kept as it was sent, and Answer()
// completes them through the command layer's own completion and routing
// (the pending tables, GetCGIEvent, GetTransmitEvent), as the host's tick
// does. The plain family's answers are the simulated recorder's own
// (simrec::PlainAnswer); the Vorn family's maps are its RecordingMap.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "common/command/PendingCommands.h"
#include "common/command/ReplyRouting.h"
#include "common/config/Module_DB_Access.h"
#include "common/runtime/Module_PublicFunction_Time.h"
#include "tests/client/events/EventsTestSupport.h"
#include "tools/simrec/SimEvents.h"

namespace recindextest {

// One request as the recorder saw it.
struct Asked {
    int16_t rec = -1;
    bool vorn = false;
    std::string channels;  // "1,2,3"
    int32_t begin = 0, end = 0, count = 0;
    bool wrapped = false;  // the Vorn channels inside <CHList>
    int32_t handle = -1;
};

struct FakeRecorders : eventstest::FakeRequests {
    // recorder index → channel (as the recorder names it) → its recordings
    std::map<int, std::map<int, std::vector<simrec::Recording>>> recordings;
    std::vector<Asked> asked;
    std::size_t answered = 0;  // asked[0 .. answered) are answered
    bool refuseAll = false;
    std::string userId = "7";
    std::vector<std::string> releases;
    int32_t nextHandle = 100;

    // ---- the requests (RecorderRequests)
    int32_t SetGroupCgi(int16_t rec, int32_t group, const std::vector<std::string>& items) override {
        if (refuseAll || group != 12 || items.size() != 5) return -1;
        Asked a{rec,
                false,
                items[0],
                Module_PublicFunction::TimeStringToUnix(items[1]),
                Module_PublicFunction::TimeStringToUnix(items[2]),
                std::stoi(items[3]),
                false,
                nextHandle++};
        asked.push_back(a);
        return a.handle;
    }
    int32_t GetCGITransmitCommand(int16_t rec, const std::string& body) override {
        if (refuseAll) return -1;
        Asked a;
        a.rec = rec;
        a.vorn = true;
        a.wrapped = body.find("<CHList>") != std::string::npos;
        static const std::regex ch("<CH>(\\d+)</CH>");
        for (auto it = std::sregex_iterator(body.begin(), body.end(), ch); it != std::sregex_iterator(); ++it)
            a.channels += (a.channels.empty() ? "" : ",") + (*it)[1].str();
        a.begin = Element(body, "BeginTime");
        a.end = Element(body, "EndTime");
        a.count = Element(body, "SegCount");
        a.handle = nextHandle++;
        asked.push_back(a);
        return a.handle;
    }
    int32_t GetCGIGroupCommand(int16_t, int32_t group, int32_t) override {
        if (refuseAll || group != 11) return -1;
        const int32_t h = nextHandle++;
        items_[h] = userId;
        userIdHandles_.push_back(h);
        return h;
    }

    // ---- the control, as the completion step reads it
    int32_t CGITimeout() const { return 30; }
    std::string GetGroupCGIReturn(int32_t h) const { return Of(group_, h); }
    std::string GetGroupItemValue(int32_t h, int32_t item) const { return item == 0 ? Of(items_, h) : ""; }
    std::string GetTransmitItemValue(int32_t h) const { return Of(transmit_, h); }
    std::string GetGeneralCGIReturn(int32_t) const { return {}; }
    std::string GetGeneralCGIUserData(int32_t) { return {}; }
    int32_t ReleaseHandleID(int32_t mode, int32_t h) {
        releases.push_back(std::to_string(mode) + " " + std::to_string(h));
        return 1;
    }

    // Completes every request not answered yet with `status` (with the
    // recorders' maps when it is 1) and routes the completions.
    void Answer(int32_t status = 1, Module_Parameter_Main::PlainReplyTargets* targets = nullptr) {
        for (; answered < asked.size(); ++answered) {
            const Asked& a = asked[answered];
            if (a.vorn) {
                transmit_[a.handle] = VornReply(a);
                ControlVorn::CGITransmitResponse(a.handle, status);
            } else {
                group_[a.handle] = PlainReply(a);
                ControlZelm::CGIGroupResponse(a.handle, 12, status);
            }
        }
        for (const int32_t h : userIdHandles_) ControlZelm::CGIGroupResponse(h, 11, status);
        userIdHandles_.clear();
        for (int k = 0; k < 64; ++k) {
            ControlZelm::GetZelmGroupReturn(*this, [&](RecSyncItem& e, int16_t i) {
                Module_Parameter_Main::GetCGIEvent(*this, e, i, targets);
            });
            ControlVorn::GetVornXMLReturn(*this, [&](RecSyncItem& e, int16_t i) {
                Module_Parameter_Main::GetTransmitEvent(*this, e, i, targets);
            });
        }
    }
    // The requests sent since the last call.
    std::vector<Asked> Take() {
        std::vector<Asked> out(asked.begin() + static_cast<std::ptrdiff_t>(taken_), asked.end());
        taken_ = asked.size();
        return out;
    }

    // The map a recorder keeps of one channel over [begin, end) in `count` slots.
    std::string Map(int rec, int channel, int64_t begin, int64_t end, int64_t count) const {
        const auto r = recordings.find(rec);
        std::vector<simrec::Recording> none;
        const auto* list = &none;
        if (r != recordings.end() && r->second.count(channel)) list = &r->second.at(channel);
        return simrec::RecordingMap(*list, begin, end, count);
    }

private:
    static int32_t Element(const std::string& body, const std::string& name) {
        const auto at = body.find("<" + name + ">");
        return at == std::string::npos ? 0 : std::stoi(body.substr(at + name.size() + 2));
    }
    static std::string Of(const std::map<int32_t, std::string>& m, int32_t h) {
        const auto it = m.find(h);
        return it == m.end() ? std::string() : it->second;
    }
    std::string PlainReply(const Asked& a) const {
        fakehttp::RecordedRequest r;
        r.method = "GET";
        r.target = "/system/searchpb.cgi?camera=" + a.channels +
                   "&starttime=" + Module_PublicFunction::UnixToTimeString(a.begin) +
                   "&endtime=" + Module_PublicFunction::UnixToTimeString(a.end) +
                   "&numbofseg=" + std::to_string(a.count) + "&showmsec=0";
        std::vector<simrec::ChannelSetup> channels;
        const auto rec = recordings.find(a.rec);
        if (rec != recordings.end())
            for (const auto& [number, list] : rec->second)
                channels.push_back({static_cast<uint16_t>(number), "", true, list, false});
        return simrec::PlainAnswer(r, {}, channels).value_or("ERROR");
    }
    std::string VornReply(const Asked& a) const {
        std::string list;
        for (const std::string& c : Module_DB_Access::SplitText(a.channels, ','))
            list += "<CH No=\"" + c + "\"><SegData>" + Map(a.rec, std::stoi(c), a.begin, a.end, a.count) +
                    "</SegData></CH>";
        return "<RESPONSE TYPE=\"CMD\" ID=\"28675\" RET=\"0\"><UserData>RecSync</UserData><BeginTime>" +
               std::to_string(a.begin) + "</BeginTime><EndTime>" + std::to_string(a.end) +
               "</EndTime><SegCount>" + std::to_string(a.count) + "</SegCount><CHList>" + list +
               "</CHList></RESPONSE>";
    }

    std::map<int32_t, std::string> group_, transmit_, items_;
    std::vector<int32_t> userIdHandles_;
    std::size_t taken_ = 0;
};

}  // namespace recindextest
