#include "client/events/StartTimeQuery.h"

#include <algorithm>

#include "client/events/RecorderRequests.h"
#include "client/events/SyncText.h"
#include "common/command/Module_XML.h"
#include "common/command/ReplyRouting.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"

std::array<StartTimeQueryItem, 16> g_StartTimeQuery{};

namespace {

constexpr const char* kStartTimeSource = "Form_Service - Timer_GetStartTime_Timer";
constexpr const char* kReplySource = "Form_Service - GetRecStartTime";

int16_t Channels(const ZelmInfo& z) {
    return static_cast<int16_t>(std::clamp<int>(z.iZelm_Maxchannel, 0, Module_DB_Access::kMaxChannel));
}

}  // namespace

StartTimeQuery::StartTimeQuery(RecorderRequests& requests, int16_t& flag, LogFn log,
                               std::function<void()> onComplete)
    : bStartTimeQuery(flag), requests_(requests), log_(std::move(log)), onComplete_(std::move(onComplete)) {
    askedCH_.fill(-1);
}

void StartTimeQuery::Log(const std::string& source, const std::string& message) const {
    SyncText::WriteLog(log_, source, message);
}

bool StartTimeQuery::Timer_GetStartTime() {
    if (g_bClosing == kFlagTrue) return false;
    if (bStartTimeQuery != kFlagTrue) return true;
    const int64_t now = SyncText::UtcNow();
    for (int16_t rec = 0; rec < 16; ++rec) {
        try {
            StartTimeQueryItem& q = g_StartTimeQuery[static_cast<std::size_t>(rec)];
            const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(rec)];
            // A plain request without its reply is asked again.
            if (q.bWaiting && askedCH_[static_cast<std::size_t>(rec)] >= 0 &&
                now - sentAt_[static_cast<std::size_t>(rec)] > kAskAgainSec) {
                q.bWaiting = 0;
                q.iNextCH = askedCH_[static_cast<std::size_t>(rec)];
                askedCH_[static_cast<std::size_t>(rec)] = -1;
            }
            if (z.sZelm_IP.empty() || q.iNextCH >= Channels(z) || q.bWaiting) continue;
            if (z.sZelm_DeviceType == "Zelm") {
                if (!z.sSub_CH_IP[static_cast<std::size_t>(q.iNextCH)].empty()) {
                    q.bWaiting = kFlagTrue;
                    askedCH_[static_cast<std::size_t>(rec)] = q.iNextCH;
                    sentAt_[static_cast<std::size_t>(rec)] = now;
                    RequestSearchPB(rec, q.iNextCH);
                }
                ++q.iNextCH;
            } else {
                // One command names every channel of the recorder.
                const int16_t channels = Channels(z);
                q.iNextCH = channels;
                const std::string body = Module_XML::TransmitBody(
                    Module_XML::Compose_GetChannelInfoOfMediaDatabase_XML(rec, channels));
                if (requests_.TransmitCommand(rec, body, "GetChannelInfo") < 0) q.bWaiting = kFlagTrue;
            }
        } catch (const std::exception& e) {
            Log(kStartTimeSource, e.what());
        }
    }
    // Unreachable recorders do not hold the query back; a reachable one is
    // done once its last channel was asked and no plain reply is awaited
    // (a lost reply of the last channel is asked again like any other).
    bool complete = true;
    for (int16_t rec = 0; rec < 16; ++rec) {
        const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(rec)];
        const bool awaited = askedCH_[static_cast<std::size_t>(rec)] >= 0;
        if (!z.sZelm_IP.empty() && g_ZelmAlive[static_cast<std::size_t>(rec)] == kFlagTrue &&
            (g_StartTimeQuery[static_cast<std::size_t>(rec)].iNextCH < Channels(z) || awaited))
            complete = false;
    }
    if (complete) {
        bStartTimeQuery = 0;
        g_StartTimeQuery.fill({});
        askedCH_.fill(-1);
        if (onComplete_) onComplete_();
    }
    return true;
}

void StartTimeQuery::RequestSearchPB(int16_t rec, int16_t ch) {
    const ZelmInfo& z = g_ZelmInfo.at(static_cast<std::size_t>(rec));
    if (ch < 0 || ch >= Module_DB_Access::kMaxChannel || z.sSub_CH_IP[static_cast<std::size_t>(ch)].empty())
        return;
    const std::string path = "/system/searchpb.cgi?camera=" + std::to_string(ch + 1) + "&numbofseg=1&ret=ok";
    const std::string userData = Module_Parameter_Main::TransmitUserData("searchpb", rec, ch);
    if (requests_.GeneralCGI(rec, path, userData, "searchpb", kRequestTimeoutSec) < 0)
        Log(kStartTimeSource, "request refused: " + path);
}

void StartTimeQuery::GetRecStartTime(int16_t rec, int16_t ch, const std::string& reply) {
    if (rec < 0 || rec > 15) return;
    StartTimeQueryItem& q = g_StartTimeQuery[static_cast<std::size_t>(rec)];
    ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(rec)];
    if (reply.find("OK") != std::string::npos) {
        // "OK" and the line end stand before the channel number in field 0.
        const std::vector<std::string> f = Module_DB_Access::SplitText(reply, ':');
        const std::optional<int32_t> number =
            SyncText::Number(f[0].size() > 2 ? f[0].substr(2) : std::string());
        if (!number || f.size() < 14) {
            Log(kReplySource, "unreadable reply of recorder " + std::to_string(rec + 1));
        } else if (*number != ch + 1) {
            // Not the answer to this request: the channel is asked again.
            Log(kReplySource, "recorder " + std::to_string(rec + 1) + " answered channel " +
                                  std::to_string(*number) + " to a request for channel " +
                                  std::to_string(ch + 1));
            return;
        } else if (!f[13].empty() && f[13][0] == '1') {
            const std::optional<int32_t> first = SyncText::CalendarSeconds(f, 1);
            const std::optional<int32_t> last = SyncText::CalendarSeconds(f, 7);
            if (first && last) {
                z.lFirstRecTime[static_cast<std::size_t>(ch)] = *first;
                z.lLastRecTime[static_cast<std::size_t>(ch)] = *last;
            } else {
                Log(kReplySource, "unreadable times of recorder " + std::to_string(rec + 1));
            }
        }
    }
    // A late answer to an earlier request leaves the one now awaited waiting.
    int16_t& asked = askedCH_[static_cast<std::size_t>(rec)];
    if (asked != -1 && asked != ch) return;
    q.bWaiting = 0;
    asked = -1;
}
