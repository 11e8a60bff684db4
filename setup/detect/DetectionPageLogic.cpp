#include "setup/detect/DetectionPageLogic.h"

#include "common/command/ModuleCGI.h"
#include "common/command/Module_XML.h"
#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "platform/rt/Clock.h"
#include "setup/detect/DetectRegionLists.h"
#include "setup/devicecmd/Module_XML.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

using Module_PublicFunction::GetLangText;

constexpr const char* kDetectSessionType = "Zelm740";
constexpr const char* kDetectPlainType = "Zelm";
constexpr const char* kDetectOwnVornType = "CaddowVorn";
constexpr int32_t kDetectGidTimeoutSec = 2;

void DetectLog(const char* where, const std::string& what) {
    Module_Log::LogError(std::string("Form_Initial - ") + where, what);
}

std::string DetectTrim(std::string s) {
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(static_cast<unsigned char>(s.front()))) s.erase(s.begin());
    while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
    return s;
}

std::vector<std::string> DetectSplit(const std::string& s, char at) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t next; (next = s.find(at, from)) != std::string::npos; from = next + 1)
        out.push_back(s.substr(from, next - from));
    out.push_back(s.substr(from));
    return out;
}

// The text after an item's first "=", up to a further "=".
std::string DetectValueOf(const std::string& item) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos) return {};
    const size_t end = item.find('=', eq + 1);
    return item.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
}

bool DetectIsTrue(int16_t flag) {
    return flag != 0;
}

}  // namespace

// ---------------------------------------------------------------- replies

namespace DetectionReplies {

bool ReadCamEvents(std::string reply, int maxChannel, PerChannel<int16_t>& states, std::string& target) {
    reply = DetectTrim(reply);
    reply.erase(std::remove(reply.begin(), reply.end(), '\n'), reply.end());
    if (reply.size() < 2 || std::toupper(static_cast<unsigned char>(reply[0])) != 'O' ||
        std::toupper(static_cast<unsigned char>(reply[1])) != 'K')
        return false;
    const std::vector<std::string> items = DetectSplit(reply.substr(2), ';');
    int cameras = 0;
    for (const std::string& item : items)
        if (item.substr(0, item.find('=')).find("camera_c") != std::string::npos) ++cameras;
    const int channels = std::clamp(maxChannel, 0, Module_DB_Access::kMaxChannel);
    for (int c = 1; c <= channels; ++c) {
        int16_t state = 0;
        if (c <= cameras && static_cast<size_t>(c) < items.size()) {
            const std::string value = DetectValueOf(items[static_cast<size_t>(c)]);
            state = value == "1,2" ? 3 : value == "1" ? 1 : value == "2" ? 2 : 0;
        }
        states[static_cast<size_t>(c - 1)] = state;
    }
    target = DetectValueOf(items[0]);
    return true;
}

Switch JudgeSwitch(const std::string& reply) {
    if (reply.find("OK") != std::string::npos) {
        const std::vector<std::string> lines = DetectSplit(reply, '\n');
        // A lone "OK" line is taken as accepted.
        if (lines.size() < 2) return {true, 0, {}};
        std::string value = DetectValueOf(lines[1]);
        if (!value.empty() && value.back() == '\r') value.pop_back();
        if (value.empty()) return {true, 0, {}};
        return {false, 722, value};
    }
    if (reply.find("-5341") != std::string::npos) return {false, 35, {}};
    if (reply.empty() || reply.find("Error") != std::string::npos) return {false, 9, {}};
    return {false, 34, {}};
}

void SetCHEventActionEnable(std::vector<ChannelEventAction>& list, int16_t readState, int16_t enable,
                            int16_t ch, int32_t event) {
    ChannelEventAction fresh;
    fresh.CH = static_cast<int16_t>(ch + 1);
    fresh.Event = event;
    fresh.ActionGroup = 1;
    fresh.Enable = enable;
    fresh.DODuration = 10;
    if (readState != 1) {
        list.assign(1, fresh);
        return;
    }
    for (ChannelEventAction& a : list)
        if (a.CH == ch + 1 && a.Event == event) {
            a.Enable = enable;
            return;
        }
    if (enable != 1) return;
    const auto first = std::find_if(list.begin(), list.end(), [&](const auto& a) { return a.CH == ch + 1; });
    if (first != list.end()) {
        ChannelEventAction copy = *first;
        copy.Event = event;
        copy.Enable = enable;
        list.push_back(copy);
    } else {
        list.push_back(fresh);
    }
}

DeviceRequest GidRequest() {
    return DeviceRequest::Cgi("/getgid.cgi", kDetectGidTimeoutSec, DeviceRequest::Access::Read);
}

bool GidAnswered(const DeviceReply& r) {
    return r.Ok() && r.text.find("OK") != std::string::npos;
}

}  // namespace DetectionReplies

// ---------------------------------------------------------------- the page

DetectionPageLogic::DetectionPageLogic(DetectionPageView& view, DeviceRequests& requests,
                                       DetectionSessions& sessions, ZelmInfoArray& zelms,
                                       Module_GridProcess::DetectSettings& detect)
    : view_(view),
      requests_(requests),
      sessions_(sessions),
      zelms_(zelms),
      detect_(detect),
      status_(std::make_unique<Module_GridProcess::CamMDStates>()) {}

int64_t DetectionPageLogic::NowSec() {
    return std::chrono::duration_cast<std::chrono::seconds>(rt::GetClock().Monotonic()).count();
}

std::optional<std::pair<int16_t, int16_t>> DetectionPageLogic::ParseTag(std::string_view tag, bool tree) {
    if (tree) {
        if (tag.empty() || tag.front() != 'C') return std::nullopt;
        tag.remove_prefix(1);
    }
    const size_t dash = tag.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    int rec = 0, ch = 0;
    const std::string_view a = tag.substr(0, dash), b = tag.substr(dash + 1);
    const auto ra = std::from_chars(a.data(), a.data() + a.size(), rec);
    const auto rb = std::from_chars(b.data(), b.data() + b.size(), ch);
    if (a.empty() || b.empty() || ra.ptr != a.data() + a.size() || rb.ptr != b.data() + b.size())
        return std::nullopt;
    if (rec < 1 || rec > Module_DB_Access::kMaxZelm || ch < 1 || ch > Module_DB_Access::kMaxChannel)
        return std::nullopt;
    return std::make_pair(static_cast<int16_t>(rec - 1), static_cast<int16_t>(ch - 1));
}

ModuleCGI::Target DetectionPageLogic::TargetOf(int16_t rec) const {
    const ZelmInfo& z = zelms_[static_cast<size_t>(rec)];
    return {z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password, ModuleCGI::kBrandOwnRecorder};
}

std::string DetectionPageLogic::RecorderLabel(int16_t rec) const {
    const ZelmInfo& z = zelms_[static_cast<size_t>(rec)];
    return "Zelm:" + std::to_string(z.iZelm_Num) + "." + z.sZelm_Name;
}

int DetectionPageLogic::ListedCount() const {
    int n = 0;
    for (const ZelmInfo& z : zelms_) {
        const int channels = std::clamp<int>(z.iZelm_Maxchannel, 0, Module_DB_Access::kMaxChannel);
        for (int c = 0; c < channels; ++c) n += DetectIsTrue(z.bEventSet[static_cast<size_t>(c)]) ? 1 : 0;
    }
    return n;
}

// ---------------------------------------------------------------- opening and the status reading

void DetectionPageLogic::Open() {
    // The camera list starts from what was last submitted.
    for (ZelmInfo& z : zelms_) {
        const int channels = std::clamp<int>(z.iZelm_Maxchannel, 0, Module_DB_Access::kMaxChannel);
        for (int c = 0; c < channels; ++c)
            z.bCamMDListed[static_cast<size_t>(c)] = z.bSub_CH_Cam_MD_Enabled[static_cast<size_t>(c)];
    }
    view_.ShowLists();
    if (!statusLoaded_) {
        *status_ = {};
        statusLoaded_ = true;
        for (int16_t rec = 0; rec < Module_DB_Access::kMaxZelm; ++rec) ReadRecorder(rec);
    }
    view_.ShowPage();
}

void DetectionPageLogic::ReadRecorder(int16_t rec) {
    const ZelmInfo& z = zelms_[static_cast<size_t>(rec)];
    if (z.sZelm_IP.empty() || z.sZelm_DeviceType == kDetectOwnVornType) return;
    const std::string type = z.sZelm_DeviceType;
    requests_.Send(TargetOf(rec), DetectionReplies::GidRequest(), [this, rec, type](const DeviceReply& gid) {
        if (!DetectionReplies::GidAnswered(gid)) return;
        if (type == kDetectSessionType) {
            actionState_[static_cast<size_t>(rec)] = -1;
            ReadActionList(rec, [this, rec](int16_t result) {
                actionState_[static_cast<size_t>(rec)] = result;
                ApplyActionList(rec, result);
                view_.ShowCameraList();
            });
            return;
        }
        if (type != kDetectPlainType) return;
        requests_.Send(TargetOf(rec), ModuleCGI::GetCamEventRequest(), [this, rec](const DeviceReply& r) {
            if (!r.Ok()) return;
            ZelmInfo& zz = zelms_[static_cast<size_t>(rec)];
            if (DetectionReplies::ReadCamEvents(r.text, zz.iZelm_Maxchannel,
                                                (*status_)[static_cast<size_t>(rec)],
                                                target_[static_cast<size_t>(rec)]))
                view_.ShowCameraList();
        });
    });
}

void DetectionPageLogic::ReadActionList(int16_t rec, std::function<void(int16_t)> then) {
    const DeviceRequest get = DeviceRequest::Xml("<CMD ID=\"32777\" ></CMD>", DeviceRequest::Access::Read);
    requests_.Send(TargetOf(rec), get, [rec, then = std::move(then)](const DeviceReply& r) {
        if (!r.Ok() || r.text.empty() || Module_XML::CheckSendRequestRet(r.text) < 0) return then(-1);
        then(Module_XML::Load_CHEventAct_XML(r.text, rec));
    });
}

void DetectionPageLogic::ApplyActionList(int16_t rec, int16_t result) {
    const ZelmInfo& z = zelms_[static_cast<size_t>(rec)];
    auto& states = (*status_)[static_cast<size_t>(rec)];
    const auto& list = g_ChannelEventActions[static_cast<size_t>(rec)];
    const int channels = std::clamp<int>(z.iZelm_Maxchannel, 0, Module_DB_Access::kMaxChannel);
    for (int c = 0; c < channels; ++c) {
        if (!DetectIsTrue(z.bCamMDListed[static_cast<size_t>(c)])) continue;
        if (result == 2) {
            states[static_cast<size_t>(c)] = 0;
        } else if (result == 1) {
            for (const ChannelEventAction& a : list)
                if (a.CH == z.iSub_Channel[static_cast<size_t>(c)] && a.Event == kCameraMotionEvent)
                    states[static_cast<size_t>(c)] = a.Enable == 1 ? 2 : 0;
        }
    }
}

// ---------------------------------------------------------------- a drop onto the motion enable list

void DetectionPageLogic::DropOnMotionList(std::string_view treeTag) {
    const auto at = ParseTag(treeTag, true);
    if (!at) {
        if (!treeTag.empty())
            DetectLog("Grid_MDList_DragDrop", "tag not understood: " + std::string(treeTag));
        return;
    }
    if (pending_ || processing_) {
        DetectLog("Grid_MDList_DragDrop", "a drop is still under way; " + std::string(treeTag) + " refused");
        return;
    }
    // Named copies, not a structured binding: the lambdas below capture them.
    const int16_t rec = at->first;
    const int16_t ch = at->second;
    ZelmInfo& z = zelms_[static_cast<size_t>(rec)];
    if (z.sZelm_IP.empty() || ch >= z.iZelm_Maxchannel) {
        DetectLog("Grid_MDList_DragDrop", "no such channel: " + std::string(treeTag));
        return;
    }
    if (DetectIsTrue(z.bEventSet[static_cast<size_t>(ch)])) return view_.Inform(GetLangText(503));
    if (ListedCount() >= Module_GridProcess::kMotionListRows) return view_.Inform(GetLangText(504));

    if (z.sZelm_DeviceType == kDetectSessionType) {
        const int16_t status = sessions_.Status(rec);
        if (status == DetectionSessions::kNone || status < 0) {
            const long opened = sessions_.Open(rec);
            if (opened == -1) return view_.Inform(GetLangText(78));
            if (opened == -2) return view_.Inform(GetLangText(555));
        } else if (status != DetectionSessions::kReady) {
            return view_.Inform(GetLangText(77));
        }
        pending_ = Pending{rec, ch, NowSec()};
        view_.SetWaiting(true);
        Tick();
        return;
    }
    processing_ = true;
    view_.SetWaiting(true);
    requests_.Send(TargetOf(rec), DetectionReplies::GidRequest(), [this, rec, ch](const DeviceReply& gid) {
        if (!DetectionReplies::GidAnswered(gid)) {
            view_.Inform(GetLangText(77));
            return EndDrop();
        }
        Process({rec, ch, 0});
    });
}

void DetectionPageLogic::Tick() {
    if (!pending_ || processing_) return;
    const Pending drop = *pending_;
    int16_t status = sessions_.Status(drop.rec);
    if (NowSec() - drop.waitStart > kSessionWaitSec && status != DetectionSessions::kReady) status = -1;
    if (status == DetectionSessions::kReady) {
        pending_.reset();
        processing_ = true;
        Process(drop);
    } else if (status < 0) {
        pending_.reset();
        view_.Inform(GetLangText(76));
        view_.SetWaiting(false);
    }
}

void DetectionPageLogic::Process(Pending drop) {
    processing_ = true;
    const auto done = [this, rec = drop.rec, ch = drop.ch] {
        AddRow(rec, ch);
        view_.ShowLists();
    };
    if (zelms_[static_cast<size_t>(drop.rec)].sZelm_DeviceType == kDetectSessionType)
        SwitchSession(drop.rec, drop.ch, true, done);
    else
        SwitchPlain(drop.rec, drop.ch, true, done);
}

void DetectionPageLogic::EndDrop() {
    processing_ = false;
    view_.SetWaiting(false);
}

void DetectionPageLogic::SwitchPlain(int16_t rec, int16_t ch, bool on, std::function<void()> accepted) {
    if (!DetectIsTrue(zelms_[static_cast<size_t>(rec)].bZelm_CEventSupport)) {
        accepted();
        return EndDrop();
    }
    const std::string items = "&customevent_c" + std::to_string(ch + 1) + (on ? "=1" : "=0");
    requests_.Send(
        TargetOf(rec), ModuleCGI::SetCamEventRequest(items),
        [this, rec, accepted = std::move(accepted)](const DeviceReply& r) {
            const DetectionReplies::Switch verdict = DetectionReplies::JudgeSwitch(r.Ok() ? r.text : "");
            if (verdict.accepted)
                accepted();
            else if (verdict.text == 722)
                view_.Inform(GetLangText(722) + " " + RecorderLabel(rec) + " CH: " + verdict.value);
            else
                view_.Inform(RecorderLabel(rec) + " " + GetLangText(verdict.text));
            EndDrop();
        });
}

void DetectionPageLogic::SwitchSession(int16_t rec, int16_t ch, bool on, std::function<void()> accepted) {
    // The list is read again first: one never read would otherwise be
    // replaced by a list of this one action.
    ReadActionList(rec, [this, rec, ch, on, accepted = std::move(accepted)](int16_t read) mutable {
        int16_t& state = actionState_[static_cast<size_t>(rec)];
        if (read == 1 || read == 2) state = read;
        if (state != 1 && state != 2) {
            view_.Inform(RecorderLabel(rec) + " " + GetLangText(7));
            return EndDrop();
        }
        auto& list = g_ChannelEventActions[static_cast<size_t>(rec)];
        const std::vector<ChannelEventAction> before = list;
        DetectionReplies::SetCHEventActionEnable(list, state, on ? 1 : 0, ch, kCustomEvent);
        const std::string command = Module_XML::Compose_CHEventAct_XML(rec);
        list = before;  // memory changes only once the recorder took it
        std::vector<ChannelEventAction> after = before;
        DetectionReplies::SetCHEventActionEnable(after, state, on ? 1 : 0, ch, kCustomEvent);
        requests_.Send(
            TargetOf(rec), DeviceRequest::Xml(command, DeviceRequest::Access::Write),
            [this, rec, after = std::move(after), accepted = std::move(accepted)](const DeviceReply& r) {
                if (!r.Ok() || r.text.empty() || Module_XML::CheckSendRequestRet(r.text) < 0) {
                    view_.Inform(RecorderLabel(rec) + " " + GetLangText(9));
                    return EndDrop();
                }
                g_ChannelEventActions[static_cast<size_t>(rec)] = after;
                actionState_[static_cast<size_t>(rec)] = 1;
                requests_.Send(
                    TargetOf(rec),
                    DeviceRequest::Xml(Module_XML::Reload_Config_XML(5), DeviceRequest::Access::Write),
                    [](const DeviceReply&) {});
                accepted();
                EndDrop();
            });
    });
}

void DetectionPageLogic::AddRow(int16_t rec, int16_t ch) {
    ZelmInfo& z = zelms_[static_cast<size_t>(rec)];
    const auto c = static_cast<size_t>(ch);
    z.lSub_CH_IntelligentID[c] = ListedCount() + 1;
    z.bEventSet[c] = kFlagTrue;
    z.bChanged = kFlagTrue;
    z.bMDChanged = kFlagTrue;
    detect_[static_cast<size_t>(rec)].bChanged[c] = kFlagTrue;
}

// ---------------------------------------------------------------- taking a channel out

void DetectionPageLogic::DropMotionRowOnTree(std::string_view rowTag) {
    const auto at = ParseTag(rowTag, false);
    if (!at) {
        if (!rowTag.empty())
            DetectLog("TreeZelmList_fm5_DragDrop", "tag not understood: " + std::string(rowTag));
        return;
    }
    if (pending_ || processing_) {
        DetectLog("TreeZelmList_fm5_DragDrop",
                  "a drop is still under way; " + std::string(rowTag) + " refused");
        return;
    }
    // Named copies, not a structured binding: the lambdas below capture them.
    const int16_t rec = at->first;
    const int16_t ch = at->second;
    const ZelmInfo& z = zelms_[static_cast<size_t>(rec)];
    if (ch >= z.iZelm_Maxchannel) {
        DetectLog("TreeZelmList_fm5_DragDrop", "no such channel: " + std::string(rowTag));
        return;
    }
    processing_ = true;
    view_.SetWaiting(true);
    const auto done = [this, rec, ch] {
        RemoveFromMemory(rec, ch);
        if (zelms_[static_cast<size_t>(rec)].sZelm_DeviceType == kDetectSessionType)
            CloseSessionIfUnused(rec);
        view_.ShowLists();
    };
    if (z.sZelm_DeviceType == kDetectSessionType) {
        if (sessions_.Status(rec) == DetectionSessions::kReady) return SwitchSession(rec, ch, false, done);
        done();
        return EndDrop();
    }
    SwitchPlain(rec, ch, false, done);
}

void DetectionPageLogic::RemoveFromMemory(int16_t rec, int16_t ch) {
    ZelmInfo& z = zelms_[static_cast<size_t>(rec)];
    const auto c = static_cast<size_t>(ch);
    z.bEventSet[c] = 0;
    z.bSub_CH_MD_Enable[c] = 0;
    z.lSub_CH_IntelligentID[c] = -1;
    z.bChanged = kFlagTrue;
    z.bMDChanged = kFlagTrue;
    DetectSettingInfo& d = detect_[static_cast<size_t>(rec)];
    d.bMaliciousAttackEnable[c] = 0;
    d.bObjectLossEnable[c] = 0;
    d.bTripwireEnable[c] = 0;
    d.bChanged[c] = kFlagTrue;
    const auto mark = [rec, ch](auto& list) {
        for (auto& e : list)
            if (e.iZelm == rec + 1 && e.iCH == ch + 1) e.iZelm = e.iCH = -1;
    };
    mark(g_MDROIEdit);
    mark(g_ObjectLossROIEdit);
    mark(g_TripwireLineEdit);
    DetectRegionLists::RedimROI();
}

void DetectionPageLogic::CloseSessionIfUnused(int16_t rec) {
    const ZelmInfo& z = zelms_[static_cast<size_t>(rec)];
    const int channels = std::clamp<int>(g_ZelmInfo[static_cast<size_t>(rec)].iZelm_Maxchannel, 0,
                                         Module_DB_Access::kMaxChannel);
    for (int c = 0; c < channels; ++c)
        if (DetectIsTrue(z.bSub_CH_Cam_MD_Enabled[static_cast<size_t>(c)]) ||
            DetectIsTrue(z.bEventSet[static_cast<size_t>(c)]))
            return;
    if (sessions_.Status(rec) != DetectionSessions::kNone) sessions_.Close(rec);
    g_ZelmInfo[static_cast<size_t>(rec)].bCamMDSession = 0;
}

void DetectionPageLogic::DropCameraRowOnTree(std::string_view rowTag) {
    const auto at = ParseTag(rowTag, false);
    if (!at) {
        if (!rowTag.empty())
            DetectLog("TreeZelmList_fm5_DragDrop", "tag not understood: " + std::string(rowTag));
        return;
    }
    cameraRemovals_.emplace_back(rowTag);
    zelms_[static_cast<size_t>(at->first)].bCamMDListed[static_cast<size_t>(at->second)] = 0;
    view_.ShowCameraList();
}
