#include "setup/detect/CameraMotionLogic.h"

#include "common/command/ModuleCGI.h"
#include "common/command/Module_XML.h"
#include "common/command/XmlReply.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "platform/rt/Clock.h"
#include "setup/devicecmd/Module_XML.h"

#include <algorithm>

namespace {

using Module_PublicFunction::GetLangText;

constexpr const char* kMotionSessionType = "Zelm740";
constexpr const char* kMotionPlainType = "Zelm";
constexpr const char* kMotionOwnVornType = "CaddowVorn";
constexpr int32_t kMotionCameraEvent = DetectionPageLogic::kCameraMotionEvent;
const std::string kMotionEventSettingQuery = "<CMD ID=\"4113\" />";

void MotionLog(const char* where, const std::string& what) {
    Module_Log::LogError(std::string("Form_Initial - ") + where, what);
}

bool MotionIsTrue(int16_t flag) {
    return flag != 0;
}

int MotionChannels(const ZelmInfo& z) {
    return std::clamp<int>(z.iZelm_Maxchannel, 0, Module_DB_Access::kMaxChannel);
}

// An event-setting reply naming a channel by something that is no number:
// the parser then reports no channel at all.
bool MotionIdsUnreadable(const std::string& reply) {
    XmlReply::Document doc;
    if (!doc.Load(reply)) return false;
    for (pugi::xml_node list : doc.Response().children("CHList"))
        for (pugi::xml_node ch : list.children("CH"))
            if (ch.attribute("ID") && !XmlReply::Int32Of(ch.attribute("ID").value())) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------- the request texts and replies

namespace CameraMotion {

std::optional<std::string> ItemValue(int16_t code) {
    switch (code) {
        case 0:
            return std::string();
        case 1:
            return std::string("1");
        case 2:
            return std::string("2");
        case 3:
            return std::string("1,2");
        default:
            return std::nullopt;
    }
}

std::string Items(const ZelmInfo& zelm, const PerChannel<int16_t>& codes) {
    std::string items;
    for (int j = 0; j < MotionChannels(zelm); ++j) {
        if (zelm.sSub_CH_IP[static_cast<size_t>(j)].empty()) continue;
        const std::optional<std::string> value = ItemValue(codes[static_cast<size_t>(j)]);
        if (!value) continue;
        items += ModuleCGI::EventItem("camera_c" + std::to_string(j + 1), *value);
    }
    return items;
}

Verdict Judge(const std::string& reply, const std::string& label) {
    // The same reply rules as the custom-event switch; here a value on the
    // second line and the port-forwarding code are only told, not refusals.
    const DetectionReplies::Switch verdict = DetectionReplies::JudgeSwitch(reply);
    if (verdict.accepted) return {Verdict::Accepted, {}};
    switch (verdict.text) {
        case 722:
            return {Verdict::Accepted, GetLangText(722) + " " + label + " CH: " + verdict.value};
        case 35:
            return {Verdict::Accepted, label + " " + GetLangText(35)};
        case 9:
            return {Verdict::Retry, {}};
        default:
            return {Verdict::Failed, label + " " + GetLangText(34)};
    }
}

}  // namespace CameraMotion

// ---------------------------------------------------------------- the job's state

struct CameraMotionLogic::Job {
    std::set<int16_t> touched;
    std::set<int16_t> refused;
    int count = 0;
    int value = 0;
    int tries = 0;
    std::optional<int64_t> retryAt;
    int16_t retryRec = -1;
};

CameraMotionLogic::CameraMotionLogic(CameraMotionView& view, DetectionPageLogic& page,
                                     DeviceRequests& requests, DetectionSessions& sessions,
                                     SessionCommands& commands, ZelmInfoArray& zelms)
    : view_(view),
      page_(page),
      requests_(requests),
      sessions_(sessions),
      commands_(commands),
      zelms_(zelms) {}

CameraMotionLogic::~CameraMotionLogic() = default;

int64_t CameraMotionLogic::NowSec() {
    return std::chrono::duration_cast<std::chrono::seconds>(rt::GetClock().Monotonic()).count();
}

int CameraMotionLogic::Listed() const {
    int n = 0;
    for (const ZelmInfo& z : zelms_)
        for (int c = 0; c < MotionChannels(z); ++c) n += MotionIsTrue(z.bCamMDListed[static_cast<size_t>(c)]);
    return n;
}

// ---------------------------------------------------------------- a drop onto the list

void CameraMotionLogic::DropOnList(std::string_view treeTag) {
    if (treeTag.empty() || treeTag.front() != 'C') return;  // a recorder node
    const auto at = DetectionPageLogic::ParseTag(treeTag, true);
    if (!at) return MotionLog("Grid_Cam_MD_List_DragDrop", "tag not understood: " + std::string(treeTag));
    const int16_t rec = at->first;
    const int16_t ch = at->second;
    const ZelmInfo& z = zelms_[static_cast<size_t>(rec)];
    if (z.sZelm_DeviceType == kMotionOwnVornType) return;
    if (z.sZelm_IP.empty() || ch >= z.iZelm_Maxchannel)
        return MotionLog("Grid_Cam_MD_List_DragDrop", "no such channel: " + std::string(treeTag));
    if (Listed() >= kMaxListed) return view_.Inform(GetLangText(91), GetLangText(570), [] {});
    if (Waiting() || Sending())
        return MotionLog("Grid_Cam_MD_List_DragDrop",
                         "a drop is still under way; " + std::string(treeTag) + " refused");

    if (z.sZelm_DeviceType == kMotionSessionType) {
        const int16_t status = sessions_.Status(rec);
        if (status == DetectionSessions::kNone || status < 0) {
            const long opened = sessions_.Open(rec);
            if (opened == -1) return view_.Inform(GetLangText(78), GetLangText(570), [] {});
            if (opened == -2) return view_.Inform(GetLangText(555), GetLangText(570), [] {});
        } else if (status != DetectionSessions::kReady) {
            return view_.Inform(GetLangText(77), GetLangText(570), [] {});
        }
        return Queue(rec, ch);
    }
    checking_ = true;
    requests_.Send(page_.TargetOf(rec), DetectionReplies::GidRequest(),
                   [this, rec, ch](const DeviceReply& gid) {
                       checking_ = false;
                       if (!DetectionReplies::GidAnswered(gid))
                           return view_.Inform(GetLangText(77), GetLangText(570), [] {});
                       Queue(rec, ch);
                   });
}

void CameraMotionLogic::Queue(int16_t rec, int16_t ch) {
    pending_ = Pending{rec, ch, NowSec()};
    view_.SetWaiting(true);
    Tick();
}

void CameraMotionLogic::AddChannel(int16_t rec, int16_t ch) {
    zelms_[static_cast<size_t>(rec)].bCamMDListed[static_cast<size_t>(ch)] = kFlagTrue;
    view_.SetSubmitEnabled(true);
    view_.ShowCameraList();
    view_.SetWaiting(false);
}

void CameraMotionLogic::Tick() {
    if (job_ && job_->retryAt && NowSec() >= *job_->retryAt) {
        job_->retryAt.reset();
        TryPlain(job_->retryRec);
    }
    if (!pending_ || checking_) return;
    const Pending drop = *pending_;
    if (zelms_[static_cast<size_t>(drop.rec)].sZelm_DeviceType != kMotionSessionType) {
        pending_.reset();
        checking_ = true;
        requests_.Send(page_.TargetOf(drop.rec), ModuleCGI::CheckCameraEventLimitRequest(drop.ch + 1),
                       [this, drop](const DeviceReply& r) {
                           checking_ = false;
                           if (ModuleCGI::CameraEventLimitFromReply(r.Ok() ? r.text : std::string()))
                               return AddChannel(drop.rec, drop.ch);
                           view_.SetWaiting(false);
                           view_.Inform(GetLangText(512), GetLangText(570), [] {});
                       });
        return;
    }
    int16_t status = sessions_.Status(drop.rec);
    if (NowSec() - drop.waitStart > kSessionWaitSec && status != DetectionSessions::kReady) status = -1;
    if (status == DetectionSessions::kReady) {
        pending_.reset();
        AddChannel(drop.rec, drop.ch);
    } else if (status < 0) {
        pending_.reset();
        view_.SetWaiting(false);
        view_.Inform(GetLangText(76), GetLangText(570), [] {});
    }
}

void CameraMotionLogic::DropRowOnTree(std::string_view rowTag) {
    if (Sending()) return MotionLog("TreeZelmList_fm5_DragDrop", "Submit under way; " + std::string(rowTag));
    const size_t before = page_.CameraRemovals().size();
    page_.DropCameraRowOnTree(rowTag);
    if (page_.CameraRemovals().size() > before) view_.SetSubmitEnabled(true);
}

// ---------------------------------------------------------------- Submit

void CameraMotionLogic::Submit() {
    if (job_) return;
    job_ = std::make_unique<Job>();
    view_.SetSending(true);
    view_.SetWaiting(true);
    ReadAll(0, false, [this] {
        ReadAll(0, true, [this] {
            Decide();
            SendTo(0);
        });
    });
}

// Each recorder in turn: the plain ones' camera events, or (sessions) the
// ready sessions' event-action lists.
void CameraMotionLogic::ReadAll(int16_t rec, bool sessions, std::function<void()> done) {
    if (rec >= Module_DB_Access::kMaxZelm) return done();
    auto next = [this, rec, sessions, done = std::move(done)]() mutable {
        ReadAll(static_cast<int16_t>(rec + 1), sessions, std::move(done));
    };
    if (sessions)
        ReadSession(rec, std::move(next));
    else
        ReadPlain(rec, std::move(next));
}

void CameraMotionLogic::ReadPlain(int16_t rec, std::function<void()> next) {
    const ZelmInfo& z = zelms_[static_cast<size_t>(rec)];
    if (z.sZelm_IP.empty() || z.sZelm_DeviceType != kMotionPlainType) return next();
    requests_.Send(page_.TargetOf(rec), DetectionReplies::GidRequest(),
                   [this, rec, next = std::move(next)](const DeviceReply& gid) {
                       if (!DetectionReplies::GidAnswered(gid)) return next();
                       requests_.Send(page_.TargetOf(rec), ModuleCGI::GetCamEventRequest(),
                                      [this, rec, next = std::move(next)](const DeviceReply& r) {
                                          if (r.Ok())
                                              DetectionReplies::ReadCamEvents(
                                                  r.text, zelms_[static_cast<size_t>(rec)].iZelm_Maxchannel,
                                                  page_.Status()[static_cast<size_t>(rec)],
                                                  page_.EventTarget(rec));
                                          next();
                                      });
                   });
}

void CameraMotionLogic::ReadSession(int16_t rec, std::function<void()> next) {
    const ZelmInfo& z = zelms_[static_cast<size_t>(rec)];
    if (z.sZelm_DeviceType != kMotionSessionType || sessions_.Status(rec) != DetectionSessions::kReady)
        return next();
    commands_.Send(rec, "<CMD ID=\"32777\" ></CMD>",
                   [this, rec, next = std::move(next)](const std::string& reply) {
                       int16_t result = -1;
                       if (!reply.empty() && Module_XML::CheckSendRequestRet(reply) >= 0)
                           result = Module_XML::Load_CHEventAct_XML(reply, rec);
                       page_.SetEventActionState(rec, result);
                       page_.ApplyActionList(rec, result);
                       next();
                   });
}

void CameraMotionLogic::Decide() {
    Job& job = *job_;
    auto& status = page_.Status();
    // Rows taken out since the last Submit.
    for (const std::string& tag : page_.CameraRemovals()) {
        const auto at = DetectionPageLogic::ParseTag(tag, false);
        if (!at) {
            MotionLog("cmbCamMDSubmit_Click", "removal not understood: " + tag);
            continue;
        }
        const auto [rec, ch] = *at;
        ZelmInfo& z = zelms_[static_cast<size_t>(rec)];
        int16_t& code = status[static_cast<size_t>(rec)][static_cast<size_t>(ch)];
        job.touched.insert(rec);
        if (z.sZelm_DeviceType == kMotionSessionType) {
            DetectionReplies::SetCHEventActionEnable(g_ChannelEventActions[static_cast<size_t>(rec)],
                                                     page_.EventActionState(rec), 0, ch, kMotionCameraEvent);
            code = 0;
        } else if (z.sZelm_DeviceType == kMotionPlainType) {
            code = code == 2 ? int16_t{0} : code == 3 ? int16_t{1} : code;
        }
        z.bCamMDListed[static_cast<size_t>(ch)] = 0;
        z.bSub_CH_Cam_MD_Enabled[static_cast<size_t>(ch)] = 0;
        z.bChanged = kFlagTrue;
    }
    // The channels listed.
    for (int16_t rec = 0; rec < Module_DB_Access::kMaxZelm; ++rec) {
        ZelmInfo& z = zelms_[static_cast<size_t>(rec)];
        for (int16_t ch = 0; ch < MotionChannels(z); ++ch) {
            if (!MotionIsTrue(z.bCamMDListed[static_cast<size_t>(ch)])) continue;
            int16_t& code = status[static_cast<size_t>(rec)][static_cast<size_t>(ch)];
            job.touched.insert(rec);
            if (z.sZelm_DeviceType == kMotionSessionType) {
                DetectionReplies::SetCHEventActionEnable(g_ChannelEventActions[static_cast<size_t>(rec)],
                                                         page_.EventActionState(rec), 1, ch,
                                                         kMotionCameraEvent);
                page_.SetEventActionState(rec, 1);
                code = 2;
            } else if (z.sZelm_DeviceType == kMotionPlainType) {
                code = code == 0 ? int16_t{2} : code == 1 ? int16_t{3} : code;
            }
            z.bCamMDListed[static_cast<size_t>(ch)] = kFlagTrue;
            z.bSub_CH_Cam_MD_Enabled[static_cast<size_t>(ch)] = kFlagTrue;
            z.bChanged = kFlagTrue;
        }
    }
    for (const ZelmInfo& z : zelms_)
        if (!z.sZelm_IP.empty() && z.sZelm_DeviceType != kMotionOwnVornType) ++job.count;
    view_.SetProgress(0, job.count + 1);
}

void CameraMotionLogic::Advance(int16_t rec) {
    if (rec < job_->count) view_.SetProgress(++job_->value, job_->count + 1);
}

void CameraMotionLogic::Tell(const std::string& text, std::function<void()> closed) {
    if (text.empty()) return closed();
    view_.Inform(text, kCaption, std::move(closed));
}

void CameraMotionLogic::Refused(int16_t rec, const std::string& message) {
    job_->refused.insert(rec);
    Tell(message, [this, rec] {
        Advance(rec);
        SendTo(static_cast<int16_t>(rec + 1));
    });
}

void CameraMotionLogic::SendTo(int16_t rec) {
    if (rec >= Module_DB_Access::kMaxZelm) return Finish();
    const std::string& type = zelms_[static_cast<size_t>(rec)].sZelm_DeviceType;
    if (type == kMotionPlainType) return SendPlain(rec);
    if (type == kMotionSessionType && job_->touched.count(rec)) return SendSession(rec);
    SendTo(static_cast<int16_t>(rec + 1));
}

void CameraMotionLogic::SendPlain(int16_t rec) {
    const ZelmInfo& z = zelms_[static_cast<size_t>(rec)];
    if (z.sZelm_IP.empty()) return SendTo(static_cast<int16_t>(rec + 1));
    requests_.Send(page_.TargetOf(rec), DetectionReplies::GidRequest(), [this, rec](const DeviceReply& gid) {
        const bool reachable = DetectionReplies::GidAnswered(gid);
        Advance(rec);
        if (!job_->touched.count(rec)) return SendTo(static_cast<int16_t>(rec + 1));
        if (!reachable) {
            // Named in the closing message; the operator sees nothing else.
            job_->refused.insert(rec);
            return SendTo(static_cast<int16_t>(rec + 1));
        }
        job_->tries = 0;
        TryPlain(rec);
    });
}

void CameraMotionLogic::TryPlain(int16_t rec) {
    const ZelmInfo& z = zelms_[static_cast<size_t>(rec)];
    std::string items = CameraMotion::Items(z, page_.Status()[static_cast<size_t>(rec)]);
    const int target = std::clamp<int>(z.iZelm_Num - 1, 0, Module_DB_Access::kMaxZelm - 1);
    const DeviceRequest request = ModuleCGI::SetCamEventNotifyRequest(items, page_.EventTarget(target));
    requests_.Send(page_.TargetOf(rec), request, [this, rec](const DeviceReply& r) {
        const CameraMotion::Verdict verdict =
            CameraMotion::Judge(r.Ok() ? r.text : std::string(), page_.RecorderLabel(rec));
        if (verdict.kind == CameraMotion::Verdict::Retry) {
            if (++job_->tries < kTries) {
                job_->retryRec = rec;
                job_->retryAt = NowSec() + kRetrySec;
                return;
            }
            job_->refused.insert(rec);
            return Tell(page_.RecorderLabel(rec) + " " + GetLangText(9),
                        [this, rec] { SendTo(static_cast<int16_t>(rec + 1)); });
        }
        if (verdict.kind == CameraMotion::Verdict::Failed) {
            job_->refused.insert(rec);
            return Tell(verdict.message, [this, rec] { SendTo(static_cast<int16_t>(rec + 1)); });
        }
        Tell(verdict.message, [this, rec] {
            ZelmInfo& zz = zelms_[static_cast<size_t>(rec)];
            for (int j = 0; j < MotionChannels(zz); ++j) {
                int16_t& enabled = zz.bSub_CH_Cam_MD_Enabled[static_cast<size_t>(j)];
                if (enabled == zz.bCamMDListed[static_cast<size_t>(j)]) continue;
                enabled = zz.bCamMDListed[static_cast<size_t>(j)];
                zz.bChanged = kFlagTrue;
            }
            SendTo(static_cast<int16_t>(rec + 1));
        });
    });
}

void CameraMotionLogic::SendSession(int16_t rec) {
    if (sessions_.Status(rec) != DetectionSessions::kReady)
        return Refused(rec, page_.RecorderLabel(rec) + " " + GetLangText(77));
    SessionStep(rec, 0);
}

// 0 the motion settings, 1 the event-action list, 2 the event-setting
// query, 3 the reload and the list read back.
void CameraMotionLogic::SessionStep(int16_t rec, int step) {
    const auto checked = [this, rec, step](const std::string& reply) {
        const int16_t ret = Module_XML::CheckSendRequestRet(reply);
        if (reply.empty() || ret < 0)
            return Refused(rec, page_.RecorderLabel(rec) + " " +
                                    Module_PublicFunction::GetDeviceErrorText(reply.empty() ? -1 : ret));
        SessionStep(rec, step + 1);
    };
    switch (step) {
        case 0:
            return commands_.Send(rec, Module_XML::Compose_SetInteliInfo_XML(rec), checked);
        case 1:
            return commands_.Send(rec, Module_XML::Compose_CHEventAct_XML(rec), checked);
        case 2:
            return commands_.Send(rec, kMotionEventSettingQuery, [this, rec](const std::string& reply) {
                const std::string failed = Module_XML::LoadCameraEventSetting(reply);
                if (failed.empty() && MotionIdsUnreadable(reply))
                    MotionLog("cmbCamMDSubmit_Click", "channel ids not understood: " + reply.substr(0, 300));
                if (!failed.empty()) job_->refused.insert(rec);
                Tell(failed.empty() ? std::string()
                                    : GetLangText(722) + " " + page_.RecorderLabel(rec) + " CH: " + failed,
                     [this, rec] { SessionStep(rec, 3); });
            });
        default:
            // The reload is not waited for; the list read back follows it.
            commands_.Send(rec, Module_XML::Reload_Config_XML(5), [](const std::string&) {});
            return ReadSession(rec, [this, rec] {
                Advance(rec);
                SendTo(static_cast<int16_t>(rec + 1));
            });
    }
}

void CameraMotionLogic::Finish() {
    Job& job = *job_;
    view_.SetProgress(job.count + 1, job.count + 1);
    std::string text = GetLangText(507);
    std::string caption = GetLangText(570);
    std::vector<int16_t> refused;
    for (int16_t rec : job.touched)
        if (job.refused.count(rec)) refused.push_back(rec);
    if (!refused.empty()) {
        text = GetLangText(722);
        for (size_t i = 0; i < refused.size(); ++i)
            text += (i ? ", " : " ") + page_.RecorderLabel(refused[i]);
        caption = kCaption;
    }
    view_.Inform(text, caption, [this] {
        view_.SetProgress(0, job_->count + 1);
        view_.SetSubmitEnabled(false);
        ReadAll(0, false, [this] {
            view_.ShowCameraList();
            CleanUp();
            job_.reset();
            view_.SetWaiting(false);
            view_.SetSending(false);
        });
    });
}

// Sessions that no channel of their recorder needs any more: neither camera
// motion nor the motion enable list.
void CameraMotionLogic::CleanUp() {
    for (const std::string& tag : page_.CameraRemovals()) {
        const auto at = DetectionPageLogic::ParseTag(tag, false);
        if (!at) continue;
        const int16_t rec = at->first;
        const ZelmInfo& z = zelms_[static_cast<size_t>(rec)];
        bool used = false;
        for (int j = 0; j < MotionChannels(z); ++j)
            used = used || MotionIsTrue(z.bSub_CH_Cam_MD_Enabled[static_cast<size_t>(j)]) ||
                   MotionIsTrue(z.bEventSet[static_cast<size_t>(j)]);
        if (used) continue;
        if (sessions_.Status(rec) != DetectionSessions::kNone) sessions_.Close(rec);
        g_ZelmInfo[static_cast<size_t>(rec)].bCamMDSession = 0;
    }
    page_.ClearCameraRemovals();
}
