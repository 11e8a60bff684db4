#include "client/events/RecorderTriggers.h"

#include <array>
#include <optional>

#include "client/events/RecorderRequests.h"
#include "client/events/SyncText.h"
#include "client/grid/LiveTiles.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/command/Module_XML.h"
#include "common/command/ReplyRouting.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_EventLog.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"

namespace {

constexpr const char* kTriggerSource = "Form_Service - Timer_MDTriProc";
constexpr const char* kTriggerReplySource = "Form_Service - GetMDTriggerReturn";
constexpr const char* kManualRecSource = "Form_Service - Timer_ManualRec";
constexpr int kTriggerChannels = 64;

// The fields of "a,b,c,d" as numbers; nothing unless there are exactly four.
std::optional<std::array<int32_t, 4>> FourNumbers(const std::string& text) {
    std::array<int32_t, 4> out{};
    std::size_t begin = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t end = i + 1 < out.size() ? text.find(',', begin) : text.size();
        if (end == std::string::npos) return std::nullopt;
        const auto n = SyncText::Number(std::string_view(text).substr(begin, end - begin));
        if (!n) return std::nullopt;
        out[i] = *n;
        begin = end + 1;
    }
    return out;
}

// The text after the first "=" of a line, up to any further "=".
std::string AfterEquals(const std::string& line) {
    const std::size_t at = line.find('=');
    if (at == std::string::npos) return {};
    const std::size_t next = line.find('=', at + 1);
    return line.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
}

}  // namespace

TriggerForwarding::TriggerForwarding(RecorderRequests& requests, std::deque<std::string>& listMDtrigger,
                                     LogFn log)
    : requests_(requests), listMDtrigger_(listMDtrigger), log_(std::move(log)) {}

void TriggerForwarding::Log(const std::string& message) const {
    SyncText::WriteLog(log_, kTriggerSource, message);
}

bool TriggerForwarding::Timer_MDTriProc() {
    if (g_bClosing == kFlagTrue) return false;
    if (listMDtrigger_.empty()) return true;
    const std::string item = listMDtrigger_.front();
    listMDtrigger_.pop_front();
    const auto fields = FourNumbers(item);
    if (!fields || (*fields)[0] < 0 || (*fields)[0] >= Module_DB_Access::kMaxZelm * kTriggerChannels) {
        Log("the trigger \"" + item + "\" does not read");
        return true;
    }
    const auto [gc, code, trigger, time] = *fields;
    const auto rec = static_cast<int16_t>(gc / kTriggerChannels);
    const auto ch = static_cast<int16_t>(gc % kTriggerChannels);
    const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(rec)];
    const int16_t chId = z.iSub_ChannelID[static_cast<std::size_t>(ch)];
    const std::string echoed = std::to_string(rec) + "," + std::to_string(ch) + "," +
                               std::to_string(trigger) + "," + std::to_string(time);
    int16_t sent = 0;
    if (z.sZelm_DeviceType == "Zelm") {
        const std::string path = z.bZelm_CEventSupport == kFlagTrue
                                     ? "/event/cmstrigger.cgi?action=custom&camera=" + std::to_string(chId) +
                                           "&subtype=" + std::to_string(code) + "&userdata=" + echoed
                                     : "/event/cmstrigger.cgi?action=motion&camera=" + std::to_string(chId) +
                                           "&timestamp=" + std::to_string(time);
        sent = requests_.GeneralCGI(rec, path, Module_Parameter_Main::TransmitUserData("cmstrigger", rec, ch),
                                    "cmstrigger", kTimeoutSec);
    } else if (z.sZelm_DeviceType == Module_XML::kZelm740DeviceType) {
        const std::string command = Module_XML::Compose_EventCustomSet_XML(
            rec, ch, chId, std::to_string(code), std::to_string(trigger), std::to_string(time));
        sent = requests_.TransmitAsConfigured(rec, Module_XML::TransmitBody(command), "EVENT_CUSTOM_SET");
    } else {
        return true;  // other recorders take no triggers
    }
    if (sent < 0)
        Log("the trigger of recorder " + std::to_string(rec + 1) + " channel " + std::to_string(ch + 1) +
            " was not sent; the event keeps the workstation's time");
    return true;
}

void TriggerForwarding::GetMDTriggerReturn(int16_t, int16_t, const std::string& reply) {
    if (g_bClosing == kFlagTrue) return;
    if (reply.find("OK") == std::string::npos || reply.find("time=") == std::string::npos) return;
    const std::vector<std::string> lines = SyncText::Lines(reply);
    if (lines.size() < 3) {
        SyncText::WriteLog(log_, kTriggerReplySource, "the reply echoes no event");
        return;
    }
    const auto echoed = FourNumbers(AfterEquals(lines[2]));
    const auto recorderTime = SyncText::Number(AfterEquals(lines[1]));
    if (!echoed || !recorderTime) {
        SyncText::WriteLog(log_, kTriggerReplySource, "the reply's event or time does not read");
        return;
    }
    const auto [rec, ch, trigger, logged] = *echoed;
    if (rec < 0 || rec >= Module_DB_Access::kMaxZelm || ch < 0 || ch >= kTriggerChannels) {
        SyncText::WriteLog(log_, kTriggerReplySource, "the reply names no configured channel");
        return;
    }
    Module_DB_Access::UpdateEventTime(static_cast<int16_t>(rec), static_cast<int16_t>(ch), trigger, logged,
                                      *recorderTime);
}

// ---------------------------------------------------------------- manual recording

ManualRecRefresh::ManualRecRefresh(RecorderRequests& requests, std::function<void(int16_t)> askUserId,
                                   LogFn log)
    : requests_(requests), askUserId_(std::move(askUserId)), log_(std::move(log)) {}

void ManualRecRefresh::Log(const std::string& message) const {
    SyncText::WriteLog(log_, kManualRecSource, message);
}

int ManualRecRefresh::Timer_ManualRec() {
    if (g_bClosing == kFlagTrue) return 0;
    for (int16_t rec = 0; rec < Module_DB_Access::kMaxZelm; ++rec) {
        const std::string& list = g_ManualRecList[static_cast<std::size_t>(rec)];
        if (list.empty()) continue;
        const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(rec)];
        int16_t sent = 0;
        if (livegrid::ManualRecByPlainList(z.sZelm_DeviceType)) {
            const int16_t uid = g_ZelmUserID[static_cast<std::size_t>(rec)];
            if (uid == 0) {
                // The recorder takes no start without its user id: ask for
                // it now, start at a later tick.
                if (askUserId_) askUserId_(rec);
                continue;
            }
            sent = requests_.GeneralCGI(
                rec, "/system/manualrecord.cgi?uid=" + std::to_string(uid) + "&camera=" + list + "&action=1",
                "manualrecord," + std::to_string(rec) + "-" + list, "manualrecord", kTimeoutSec);
        } else {
            sent = requests_.TransmitAsConfigured(
                rec, Module_XML::TransmitBody(Module_XML::Compose_ManualRecord_XML(rec, list, true)),
                "RECORD_MANUALSTART");
        }
        if (sent < 0)
            Log("the manual recording of recorder " + std::to_string(rec + 1) +
                " was not refreshed; sent again at the next tick");
    }
    return kRefreshMs;
}
