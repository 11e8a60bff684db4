/*
 * Sorts completed replies by a tag or routing key and writes recording-index replies into the sync
 * tables and the database. GetTransmitEvent and GetCGIEvent in the header drive it: plain replies
 * go through GetTransmitReturn, XML ones through RouteXmlReply. For a recording-index reply,
 * SyncSucceeded or SyncFailed runs first, a successful reply is then stored, and SyncFinished
 * comes last because it clears the busy flag. Family 0 works on g_ZelmRecSyncArray, family 1 on
 * g_VornRecSyncArray, and both share the device array.
 */
#include "common/command/ReplyRouting.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include "common/command/Module_XML.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_DeviceArray.h"
#include "common/runtime/Module_PublicFunction_Time.h"

namespace {

constexpr int32_t kMaxReplyDelaySec = 60;
constexpr int32_t kNegativeReplyDelaySec = 2;
// SyncSucceeded adds one per success, so a failure takes three successes to wear off: -3, -2, -1,
// 0.
constexpr int32_t kBackoffAfterFailure = -3;

// Empty fields are kept, so field positions stay fixed: "a::b" gives three fields, and an empty
// text gives one empty field.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        std::size_t at = text.find(sep, from);
        out.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return out;
        from = at + 1;
    }
}

// The whole text must be a number: "12x", " 12", "+12" and an empty text all fail. After a failure
// `out` may still have changed ("12x" leaves 12), so callers must look at the result first.
bool ReadInt(const std::string& s, int32_t& out) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

// Puts back the colons that Split removed, so a time spread over six fields can be parsed as one
// text. The caller must make sure that from + n does not exceed the field count, as nothing is
// checked here.
std::string Join(const std::vector<std::string>& f, std::size_t from, std::size_t n) {
    std::string out;
    for (std::size_t k = from; k < from + n; ++k) out += (k == from ? "" : ":") + f[k];
    return out;
}

constexpr const char* kGroupReplySource = "Module_Parameter_Main - GetCGIEvent";
constexpr std::size_t kLoggedLineLength = 120;

// Whether a reply's channel is one the request asked for: an answer about
// another channel is not this request's to store.
bool Asked(const std::string& list, int32_t channel) {
    // The upper bound keeps the callers' later cast to int16_t from changing the number.
    if (channel < 1 || channel > INT16_MAX) return false;
    for (const std::string& part : Split(list, ',')) {
        int32_t n = 0;
        if (ReadInt(part, n) && n == channel) return true;
    }
    return false;
}

// Recorder numbers in the entries start at 1, device array indexes at 0. The result can be null,
// which each caller tests.
DeviceArrayItem* DeviceOf(int16_t family, const RecSyncItem& e) {
    return Module_PublicFunction::FindDeviceArrayEntry(family, static_cast<int16_t>(e.lZelmNum - 1));
}

}  // namespace

namespace Module_Parameter_Main {

// The numbers are written unchecked; GetTransmitReturn refuses them on the way back if they are
// out of range.
std::string TransmitUserData(std::string_view tag, int rec, int ch) {
    std::string text(tag);
    text += ',';
    text += std::to_string(rec);
    text += '-';
    text += std::to_string(ch);
    return text;
}

void GetTransmitReturn(PlainReplyTargets* targets, const std::string& sUserdate, const std::string& sReutrn) {
    // Without a target nothing is logged either, even for malformed user data.
    if (!targets || sUserdate == "-") return;
    const auto refuse = [&](const std::string& why) {
        Module_Log::LogError("Form_Service - GetTransmitReturn", why + ": user data \"" + sUserdate + "\"");
    };
    // "tag,recorder-channel": a reply that cannot name its recorder is not
    // handed to any recorder's handler.
    const std::size_t comma = sUserdate.find(',');
    if (comma == std::string::npos) return refuse("no \",\" after the tag");
    const std::string tag = sUserdate.substr(0, comma);
    std::string rest = sUserdate.substr(comma + 1);
    // Cuts off what follows a second comma: "3-1,2" becomes "3-1", which then splits into recorder
    // 3 and channel 1.
    rest = rest.substr(0, rest.find(','));
    const std::size_t dash = rest.find('-');
    if (dash == std::string::npos) return refuse("no \"-\" before the channel");
    std::string chText = rest.substr(dash + 1);
    chText = chText.substr(0, chText.find('-'));
    int32_t rec = 0, ch = 0;
    if (!ReadInt(rest.substr(0, dash), rec) || !ReadInt(chText, ch)) return refuse("not a number");
    // Checked before the casts below, so handlers receive only indexes in these ranges.
    if (rec < 0 || rec > 15 || ch < 0 || ch > 63) return refuse("recorder or channel out of range");
    const auto r = static_cast<int16_t>(rec);
    const auto c = static_cast<int16_t>(ch);
    if (tag == "searchpb")
        targets->GetRecStartTime(r, c, sReutrn);
    else if (tag == "getevent")
        targets->GetEvents(r, c, sReutrn);
    else if (tag == "cmstrigger")
        targets->GetTriggerReturn(r, c, sReutrn);
    else if (tag == "camstatus_mv")
        targets->GetChannelStatusReturn(r, c, sReutrn);
    else if (tag == "camstatus_overview")
        targets->GetNVRStatus(r, c, sReutrn);
    else if (tag == kKindGetGid)
        targets->CheckGetGIDReturn(r, c, sReutrn);
}

void ReportCompleted(PlainReplyTargets* targets, const std::string& kind, int16_t rec, int32_t status,
                     const std::string& reply) {
    // "RecSync" completions are accounted for by the Sync functions instead.
    if (!targets || kind.empty() || kind == "RecSync") return;
    targets->RequestCompleted(kind, rec, status, reply);
}

int16_t RecorderOf(const RecSyncItem& e) {
    // Numbers 1..16 become 0..15; the range is tested before the cast, so a large number cannot
    // wrap into a valid index.
    return e.lZelmNum >= 1 && e.lZelmNum <= 16 ? static_cast<int16_t>(e.lZelmNum - 1) : int16_t{-1};
}

bool RouteKeyIsRecSync(const std::string& reply) {
    return Module_XML::GetUserData(reply) == "RecSync";
}

void RouteXmlReply(const std::string& reply) {
    using namespace Module_XML;
    // A reply whose key matches none of the branches is dropped silently.
    const std::string key = GetUserData(reply);
    if (key == "GetCHSt")
        GetChannelStatus(reply);
    else if (key == "GetChannelInfo")
        GetServiceStatus(reply);
    else if (key == "EVENTQUERY_NOID")
        Parser_GETSearch_Without_ID(reply);
    else if (key == "EVENTQUERY_OPEN")
        Parser_GetOpenEventQueryID_XML(reply);
    else if (key == "EVENTQUERY_SEARCH" || key == "EVENTQUERY_NEXT")
        Parser_GetSearchEvent_XML(reply);
    else if (key == "EVENT_CUSTOM_SET")
        Parser_GetCUSTOMEVENTTIME_XML(reply);
    else if (key == "DATABASE_GETCHANNELDATA")
        Parser_GetChannelDataOfMediaDatabase_XML(reply);
}

void SyncSucceeded(int16_t family, const RecSyncItem& e) {
    Module_PublicFunction::SetDeviceArrayReturnTime(family, static_cast<int16_t>(e.lZelmNum - 1),
                                                    e.lReturnTime);
    // Moves a negative back-off one step towards 0; a value of 0 or above becomes 0.
    if (DeviceArrayItem* d = DeviceOf(family, e))
        d->lSyncBackoff = d->lSyncBackoff < 0 ? d->lSyncBackoff + 1 : 0;
}

void SyncFailed(int16_t family, const RecSyncItem& e) {
    Module_PublicFunction::SetDeviceArrayReturnTime(family, static_cast<int16_t>(e.lZelmNum - 1),
                                                    e.lReturnTime);
    if (DeviceArrayItem* d = DeviceOf(family, e)) d->lSyncBackoff = kBackoffAfterFailure;
    // A failed database write is swallowed so that the caller still reaches SyncFinished;
    // otherwise bSyncBusy would stay set. Unlike the array calls above, this one takes the
    // recorder number counted from 1.
    try {
        Module_DB_Access::UpdateReturnTimeToDB(static_cast<int16_t>(e.lZelmNum), e.sCHList, e.lBeginTime,
                                               e.lEndTime, e.lReturnTime);
    } catch (...) {
    }
}

void SyncFinished(int16_t family, const RecSyncItem& e) {
    if (DeviceArrayItem* d = DeviceOf(family, e)) {
        int32_t delay = e.lReturnTime - e.lRequestTime;
        // The delay is negative when the reply time lies before the request time. With a request
        // at 100, a reply at 95 stores 2, one at 130 stores 30 and one at 190 is capped at 60.
        if (delay < 0) delay = kNegativeReplyDelaySec;
        d->lReplyDelay = std::min(delay, kMaxReplyDelaySec);
        d->bSyncBusy = 0;
    }
}

void StoreGroupRecIndex(int16_t index, const std::string& reply) {
    if (index < 0 || static_cast<std::size_t>(index) >= g_ZelmRecSyncArray.size()) return;
    if (reply.find("Error") != std::string::npos) return;
    const std::vector<std::string> lines = Split(reply, '\n');
    // Starts at 1 because the first line is never read as a record.
    for (std::size_t n = 1; n < lines.size(); ++n) {
        std::string line = lines[n];
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Lines this short, such as the empty one after a final line break, are passed over
        // without a log line.
        if (line.size() <= 3) continue;
        const auto skip = [&](const char* why) {
            Module_Log::LogError(kGroupReplySource,
                                 std::string(why) + ": \"" + line.substr(0, kLoggedLineLength) + "\"");
        };
        const std::vector<std::string> f = Split(line, ':');
        // Field 7 is the end's year in the 14-field form; a smaller number
        // (a millisecond field) marks the 16-field form.
        int32_t field7 = 0;
        // The size test comes first because f[7] must exist before it is read.
        const bool fourteen = f.size() >= 14 && ReadInt(f[7], field7) && field7 >= 1000;
        int32_t channel = 0;
        // A line of 14 or 15 fields whose field 7 is below 1000 fails here, since it then counts
        // as the longer form.
        if (f.size() < (fourteen ? 14u : 16u) || !ReadInt(f[0], channel)) {
            skip("unreadable line");
            continue;
        }
        RecSyncItem& e = g_ZelmRecSyncArray[static_cast<std::size_t>(index)];
        if (!Asked(e.sCHList, channel)) continue;
        int32_t begin = 0, end = 0;
        // Both times are parsed into locals first, so an unreadable end does not leave the entry
        // with a new begin and an old end.
        try {
            begin = Module_PublicFunction::TimeStringToUnix(Join(f, 1, 6));
            // In "2:2024:5:1:8:0:0:2024:5:1:9:0:0:x" field 7 is 2024, so the begin is fields 1 to
            // 6, the end 7 to 12 and the data field 13. The longer form has one extra field before
            // the end and one after it, which moves the end to 8 and the data to 15.
            end = Module_PublicFunction::TimeStringToUnix(Join(f, fourteen ? 7 : 8, 6));
        } catch (const std::exception&) {
            skip("unreadable times");
            continue;
        }
        // Set before the save, which is passed no times. After several lines the entry keeps the
        // span of the last accepted one.
        e.lBeginTime = begin;
        e.lEndTime = end;
        Module_DB_Access::SaveRECSynctoDB(index, static_cast<int16_t>(channel), f[fourteen ? 13 : 15]);
    }
}

void GetXMLProcedure(int16_t index, int32_t status, const std::string& reply) {
    if (status < 0 || index < 0 || static_cast<std::size_t>(index) >= g_VornRecSyncArray.size()) return;
    // An entry without a recorder number stores nothing.
    if (g_VornRecSyncArray[static_cast<std::size_t>(index)].lZelmNum <= 0) return;
    if (reply.find("Error") != std::string::npos) return;
    for (const RecSyncItem& seg : Module_XML::Parser_GetRecSyncData_XML(reply)) {
        // Looked up again for each segment, so no reference is kept across the database call.
        RecSyncItem& e = g_VornRecSyncArray[static_cast<std::size_t>(index)];
        int32_t channel = 0;
        // A segment must name exactly one channel; a list such as "1,2" does not read as a number.
        // The test precedes the assignments so that a foreign segment cannot overwrite the entry's
        // span.
        if (!ReadInt(seg.sCHList, channel) || !Asked(e.sCHList, channel)) continue;
        e.lBeginTime = seg.lBeginTime;
        e.lEndTime = seg.lEndTime;
        // A save that throws loses only its own segment; the loop goes on, and the caller still
        // gets to SyncFinished.
        try {
            Module_DB_Access::SaveVornRECSynctoDB(index, static_cast<int16_t>(channel), seg.sRecData);
        } catch (...) {
        }
    }
}

}  // namespace Module_Parameter_Main
