#include "client/events/EventIntake.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "client/events/ChannelStatus.h"
#include "client/events/SyncEventArray.h"
#include "client/events/SyncEventWriter.h"
#include "client/events/SyncText.h"
#include "common/command/ChannelStatusStore.h"
#include "common/command/XmlReply.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_EventLog.h"
#include "common/config/Module_DB_Access_EventQuery.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Checks.h"
#include "common/runtime/VornControl.h"
#include "core/XmlDepth.h"

int32_t g_EventPicIDBase = 1024;

namespace {

namespace fs = std::filesystem;

constexpr int16_t kLiveSource = 1;
// The channel state a session's notification gives its channel.
constexpr int32_t kSessionEventState = 99;

constexpr std::array<EventIntake::DetectionKind, 6> kDetectionModes{{
    {"MD", 2001, "Motion Detection"},
    {"THREAT", 2002, "Threat Detection"},
    {"OBJECT_LOSS", 2003, "Object Loss"},
    {"TRIPLE_WIRE", 2004, "Tripwire Detection"},
    {"THREAT_RESET", 2005, "Threat detection Reset"},
    {"OBJECT_LOSS_RESET", 2006, "Object Loss Reset"},
}};

struct CodeName {
    int32_t code;
    const char* name;
};
constexpr std::array<CodeName, 5> kRemoteHostNames{
    {{1, "DI"}, {2, "DI"}, {3, "DI"}, {8193, "MD"}, {12290, "CUSTOM"}}};
constexpr std::array<CodeName, 5> kLiveNames{
    {{1, "DI"}, {2, "DI"}, {3, "DI"}, {2001, "MD"}, {3002, "CUSTOM"}}};

template <std::size_t N>
std::string NameOf(const std::array<CodeName, N>& table, int32_t code) {
    for (const CodeName& c : table)
        if (c.code == code) return c.name;
    return {};
}

// The folder of a recorder's event pictures under the storage.
std::string PictureFolder(const std::string& storage, int16_t zelm) {
    char name[16];
    std::snprintf(name, sizeof name, "Zelm%03d", zelm);
    return (fs::path(storage) / "GetImage" / name).string();
}

std::string PicturePath(const std::string& folder, const std::string& file) {
    return folder.empty() ? std::string() : (fs::path(folder) / (file + ".jpg")).string();
}

std::string Joined(std::initializer_list<std::string> fields) {
    std::string out;
    for (const std::string& f : fields) {
        if (!out.empty()) out += ',';
        out += f;
    }
    return out;
}

// A number as a recorder may write a channel: decimal, a fraction rounded
// to the nearest whole number (halves to the even one).
std::optional<int32_t> RoundedNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    const double whole = std::nearbyint(value);
    if (whole < INT32_MIN || whole > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(whole);
}

struct Place {
    int16_t rec;
    int16_t ch;
};

// The recorder and channel index of a GlobalChannel within the tables.
std::optional<Place> Split(int32_t globalChannel) {
    if (globalChannel < 0 || globalChannel / Module_DB_Access::kMaxChannel >= Module_DB_Access::kMaxZelm)
        return std::nullopt;
    return Place{static_cast<int16_t>(globalChannel / Module_DB_Access::kMaxChannel),
                 static_cast<int16_t>(globalChannel % Module_DB_Access::kMaxChannel)};
}

}  // namespace

EventIntake::DetectionKind EventIntake::DetectMode(int32_t lMode) {
    if (lMode < 1 || lMode > static_cast<int32_t>(kDetectionModes.size())) return {"", 0, ""};
    return kDetectionModes[static_cast<std::size_t>(lMode - 1)];
}

std::string EventIntake::RemoteHostEventName(int32_t lEvent) {
    return NameOf(kRemoteHostNames, lEvent);
}

std::string EventIntake::LiveEventName(int32_t code) {
    return NameOf(kLiveNames, code);
}

EventIntake::EventIntake(IntakeCalls& calls, std::deque<std::string>& listEvent, const int16_t& bSystemMode,
                         int32_t& lEventPicStep, LogFn log)
    : calls_(calls),
      listEvent_(listEvent),
      bSystemMode_(bSystemMode),
      lEventPicStep_(lEventPicStep),
      log_(std::move(log)) {}

void EventIntake::Form_Load() {
    arrived_.clear();
    held_.clear();
    listMDtrigger_.clear();
    NonResetEvents::Clear();
}

void EventIntake::Log(const std::string& source, const std::string& message) const {
    SyncText::WriteLog(log_, source, message);
}

const char* EventIntake::SourceOf(Kind kind) {
    switch (kind) {
        case Kind::DetectStart:
            return "Form_Service - Dravik_OnIMDetectStart";
        case Kind::DetectStats:
            return "Form_Service - Dravik_OnIMDetect";
        case Kind::RemoteHost:
            return "Form_Service - Dravik_OnRemoteHostEvent";
        case Kind::Live:
            return "Form_Service - Live_ControlCOM_OnNotifyEvent";
    }
    return "Form_Service";
}

// ---------------------------------------------------------------- taking events in

void EventIntake::Arrive(Arrival a) {
    if (arrived_.size() >= kMaxListed) {
        arrived_.pop_front();
        ++droppedArrivals_;
    }
    arrived_.push_back(std::move(a));
}

EventIntake::Arrival EventIntake::On(Kind kind, int16_t rec, int16_t ch) {
    const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(rec)];
    Arrival a;
    a.kind = kind;
    a.gc = rec * Module_DB_Access::kMaxChannel + ch;
    a.rec = rec;
    a.ch = ch;
    a.zelm = z.iZelm_Num;
    a.chNumber = z.iSub_Channel[static_cast<std::size_t>(ch)];
    return a;
}

std::optional<EventIntake::Arrival> EventIntake::OnGlobalChannel(Kind kind, int32_t globalChannel) {
    const std::optional<Place> at = Split(globalChannel);
    if (!at) {
        Log(SourceOf(kind), "channel " + std::to_string(globalChannel) + " lies outside the recorders");
        return std::nullopt;
    }
    return On(kind, at->rec, at->ch);
}

std::string EventIntake::PictureName(const Arrival& a) {
    return std::to_string(a.zelm) + "_" + std::to_string(a.chNumber) + "_" + std::to_string(a.time);
}

std::string EventIntake::PictureFolderOf(const Arrival& a) {
    try {
        const std::string storage = calls_.StoragePath();
        if (!storage.empty()) return PictureFolder(storage, a.zelm);
    } catch (const std::exception& e) {
        Log(SourceOf(a.kind), e.what());
    }
    return {};
}

void EventIntake::Dravik_OnIMDetectStart(int32_t lChannelIndex, int32_t lMode, int32_t lTimeInSec,
                                         int32_t lTriggerID) {
    if (g_bClosing == kFlagTrue) return;
    std::optional<Arrival> a = OnGlobalChannel(Kind::DetectStart, lChannelIndex);
    if (!a) return;
    const DetectionKind mode = DetectMode(lMode);
    a->name = mode.name;
    a->code = mode.code;
    a->action = mode.action;
    a->time = lTimeInSec;
    a->trigger = lTriggerID;
    a->file = PictureName(*a);
    a->folder = PictureFolderOf(*a);
    Arrive(std::move(*a));
}

void EventIntake::Dravik_OnIMDetect(int32_t lChannelIndex, int32_t, int32_t lAlarmPeakValue,
                                    int32_t lAlarmPeakTimeInSec, int32_t lAlarmCntInInterval,
                                    int32_t lIntervalStartTime) {
    if (g_bClosing == kFlagTrue) return;
    std::optional<Arrival> a = OnGlobalChannel(Kind::DetectStats, lChannelIndex);
    if (!a) return;
    a->name = "MD";
    a->time = lIntervalStartTime;
    a->peak = lAlarmPeakValue;
    a->peakTime = lAlarmPeakTimeInSec;
    a->count = lAlarmCntInInterval;
    a->picture = PicturePath(PictureFolderOf(*a), PictureName(*a));
    Arrive(std::move(*a));
}

void EventIntake::Dravik_OnRemoteHostEvent(int32_t lConnectionID, int32_t lTime, int32_t lEvent, int32_t,
                                           int32_t, int32_t, int32_t lChannel, int32_t) {
    if (g_bClosing == kFlagTrue || lChannel == 0) return;
    const char* source = SourceOf(Kind::RemoteHost);
    if (lChannel < 1 || lChannel > Module_DB_Access::kMaxChannel) {
        Log(source, "channel " + std::to_string(lChannel) + " of link " + std::to_string(lConnectionID) +
                        " lies outside 1..64");
        return;
    }
    // Recorders without a link hold 0, so only a real id (from 1) names one.
    int16_t rec = -1;
    for (int16_t r = 0; r < Module_DB_Access::kMaxZelm && lConnectionID > 0; ++r) {
        const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(r)];
        if (!z.sZelm_IP.empty() && z.lRemoteHostID == lConnectionID) {
            rec = r;
            break;
        }
    }
    if (rec < 0) {
        Log(source, "no recorder has link " + std::to_string(lConnectionID));
        return;
    }
    const auto ch = static_cast<int16_t>(lChannel - 1);
    if (g_ZelmInfo[static_cast<std::size_t>(rec)].bSub_CH_Cam_MD_Enabled[static_cast<std::size_t>(ch)] !=
        kFlagTrue)
        return;
    Arrival a = On(Kind::RemoteHost, rec, ch);
    a.name = RemoteHostEventName(lEvent);
    a.code = lEvent;
    a.time = lTime;
    Arrive(std::move(a));
}

void EventIntake::Dravik_OnGetEventPictureResult(int32_t lID, const std::string& szFullFilePath,
                                                 int32_t lResult, int32_t lTimestamp) {
    lEventPicID = lID;
    sEventPicPath = szFullFilePath;
    lEventPicResult = lResult;
    lEventPicTime = lTimestamp;
    lEventPicStep_ = 2;
}

void EventIntake::Live_ControlCOM_OnNotifyEvent(int32_t lServiceID, const std::string& strContent) {
    if (g_bClosing == kFlagTrue) return;
    const char* source = SourceOf(Kind::Live);
    const std::string from = "session " + std::to_string(lServiceID) + ": ";
    pugi::xml_document doc;
    if (!XmlLoadOutside(doc, strContent.data(), strContent.size()) || !doc.document_element()) {
        Log(source, from + "the notification does not read: \"" + strContent.substr(0, 80) + "\"");
        return;
    }
    const pugi::xml_node root = doc.document_element();
    const auto isEvent = [](pugi::xml_node n) {
        return n.type() == pugi::node_element && std::string_view(n.name()) == "Event";
    };
    const pugi::xml_node event = isEvent(root) ? root : root.find_node(isEvent);
    if (!event) {
        Log(source, from + "the notification holds no event");
        return;
    }
    const bool known = lServiceID >= 0 && static_cast<std::size_t>(lServiceID) < g_MyVornControl.size();
    const int16_t rec =
        known ? g_MyVornControl[static_cast<std::size_t>(lServiceID)].iZelmIndex : int16_t{-1};
    if (rec < 0 || rec >= Module_DB_Access::kMaxZelm) {
        Log(source, from + "no recorder has this session");
        return;
    }
    // The first four attributes by position: channel, time, type code, index.
    const std::optional<int32_t> channel = RoundedNumber(XmlReply::NthAttribute(event, 0).value());
    const std::optional<int32_t> time = XmlReply::Int32Of(XmlReply::NthAttribute(event, 1).value());
    const std::optional<int32_t> code = XmlReply::Int32Of(XmlReply::NthAttribute(event, 2).value());
    const std::optional<int16_t> index = XmlReply::Int16Of(XmlReply::NthAttribute(event, 3).value());
    if (!channel || !time || !code || !index) {
        Log(source, from + "the event's values do not read");
        return;
    }
    if (*channel < 1 || *channel > Module_DB_Access::kMaxChannel) {
        Log(source, from + "channel " + std::to_string(*channel) + " lies outside 1..64");
        return;
    }
    const auto ch = static_cast<int16_t>(*channel - 1);
    if (g_ZelmInfo[static_cast<std::size_t>(rec)].bSub_CH_Cam_MD_Enabled[static_cast<std::size_t>(ch)] !=
        kFlagTrue)
        return;
    Arrival a = On(Kind::Live, rec, ch);
    a.name = LiveEventName(*code);
    a.code = kSessionEventState;
    a.time = *time;
    Arrive(std::move(a));
}

// ---------------------------------------------------------------- the tick

bool EventIntake::Timer_Process() {
    const bool closing = g_bClosing == kFlagTrue;
    LogDrops();
    std::vector<Arrival> batch;
    batch.swap(held_);
    for (Arrival& a : arrived_) batch.push_back(std::move(a));
    arrived_.clear();
    const bool sync = !closing && !SyncEventArray::Empty();
    if (batch.empty() && !sync) return !closing;

    bool syncRead = false;
    bool committed = false;
    {
        Module_DB_Access::EventLogTick tick;
        if (tick.Busy()) {
            // Another program writes (a save of the setup program): the
            // tick's events wait for the next tick, in their order, none of
            // them written or acted on yet; the newest kMaxListed are kept.
            if (batch.size() > kMaxListed) {
                const std::size_t over = batch.size() - kMaxListed;
                droppedArrivals_ += over;
                batch.erase(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(over));
            }
            held_ = std::move(batch);
            return !closing;
        }
        for (Arrival& a : batch) {
            try {
                Write(a);
            } catch (const std::exception& e) {
                Log(SourceOf(a.kind), e.what());
            }
        }
        if (sync) {
            try {
                syncRead = SyncEventWriter::WriteFirst();
            } catch (const std::exception& e) {
                Log("Form_Service - SetEvent2DB :", e.what());
            }
        }
        committed = tick.Commit() == 1;
    }
    if (committed) {
        if (syncRead) SyncEventArray::TakeFirst();
    } else {
        for (const Arrival& a : batch) {
            if (a.stored != Module_DB_Access::kEventAdded || held_.size() >= kMaxListed) continue;
            held_.push_back(a);
            held_.back().rowOnly = true;
        }
    }
    if (closing) return false;
    for (const Arrival& a : batch)
        if (!a.rowOnly) Effects(a);
    return true;
}

void EventIntake::Write(Arrival& a) {
    switch (a.kind) {
        case Kind::DetectStart:
            a.stored = EventPictureRequest(a);
            break;
        case Kind::DetectStats:
            a.stored = Module_DB_Access::UpdateEventLog(0, a.name, a.zelm, a.chNumber, a.time, kLiveSource,
                                                        a.peak, a.peakTime, a.count, a.picture, 0, kFlagTrue);
            break;
        case Kind::RemoteHost:
        case Kind::Live:
            a.stored = LiveRow(a);
            break;
    }
}

// The row of a detection start and its picture: the recorder's picture
// folder is made first, so the row is written even for the first event of
// a recorder; a folder that cannot be made leaves the row without a
// picture. → SetEventLog's result.
int32_t EventIntake::EventPictureRequest(Arrival& a) {
    if (!a.rowOnly && !a.folder.empty()) {
        Module_PublicFunction::CheckDir(a.folder);
        std::error_code ec;
        if (!fs::is_directory(a.folder, ec)) a.folder.clear();
        a.picture = PicturePath(a.folder, a.file);
    }
    const int32_t r = Module_DB_Access::SetEventLog(a.name, a.zelm, a.chNumber, a.time, kLiveSource, 0, 0, 0,
                                                    a.picture, a.trigger, 0, 0, kFlagTrue);
    if (r == Module_DB_Access::kEventExists) a.repeated = true;
    // No new request once the exit has begun: the row alone is kept.
    if (r > 0 && !a.rowOnly && !a.folder.empty() && g_bClosing != kFlagTrue)
        calls_.RequestEventPicture(a.gc + g_EventPicIDBase, a.gc, a.folder, a.file);
    return r;
}

// The row of a recorder's own event, unless the log holds one of that kind
// on that channel at that second already (a repetition).
int32_t EventIntake::LiveRow(Arrival& a) {
    if (a.name.empty() && a.kind == Kind::Live) return 0;  // a type the session names no event for
    if (!a.rowOnly && Module_DB_Access::DiffEventWithDB(0, a.name, a.zelm, a.chNumber, a.time) != 1) {
        a.repeated = true;
        return 0;
    }
    const int32_t r = Module_DB_Access::SetEventLog(a.name, a.zelm, a.chNumber, a.time, kLiveSource, 0, 0, 0,
                                                    "", 0, 0, 0, kFlagTrue);
    if (r == Module_DB_Access::kEventExists) a.repeated = true;
    return r;
}

void EventIntake::Effects(const Arrival& a) {
    if (a.repeated || a.kind == Kind::DetectStats) return;
    const char* source = SourceOf(a.kind);
    const auto step = [&](auto&& run) {
        try {
            run();
        } catch (const std::exception& e) {
            Log(source, e.what());
        }
    };
    const std::string gc = std::to_string(a.gc);
    const std::string time = std::to_string(a.time);
    if (a.kind == Kind::DetectStart) {
        step([&] {
            // The recorders of the Vorn family take no trigger from the workstation.
            if (g_ZelmInfo[static_cast<std::size_t>(a.rec)].sZelm_DeviceType != "CaddowVorn")
                List(listMDtrigger_, Joined({gc, std::to_string(a.code), std::to_string(a.trigger), time}),
                     droppedTriggers_);
        });
        step([&] {
            List(listEvent_, Joined({gc, a.name, time, std::to_string(a.trigger)}), droppedEvents_);
        });
        if (a.name == "THREAT" || a.name == "OBJECT_LOSS") {
            step([&] { NonResetEvents::Append(static_cast<int16_t>(a.gc), a.time, a.name, a.trigger); });
            step([&] { calls_.RefreshResetLists(); });
        }
        step([&] { calls_.RunEventAction("E1", a.gc, a.action); });
        step([&] { PopUp(a.gc, a.time); });
        return;
    }
    step([&] {
        ChannelStatusStore::Store(ChannelStatusStore::Writer::EventIntake, a.rec, a.ch, a.code,
                                  g_SelectedZelm);
    });
    if (a.name == "MD" || a.name == "DI")
        step([&] { List(listEvent_, Joined({gc, a.name, time, "0"}), droppedEvents_); });
    if (a.name == "MD")
        step([&] { calls_.RunEventAction("E1", a.gc, "Motion Detection from Camera"); });
    else if (a.name == "DI")
        step([&] { calls_.RunEventAction("E2", a.gc, ""); });
    step([&] { PopUp(a.gc, a.time); });
}

void EventIntake::PopUp(int32_t globalChannel, int32_t time) {
    if (bSystemMode_ == kFlagTrue && calls_.EventNotifyChecked()) calls_.PopuOpen(globalChannel, time);
}

void EventIntake::List(std::deque<std::string>& list, std::string item, std::size_t& dropped) {
    if (list.size() >= kMaxListed) {
        list.pop_front();
        ++dropped;
    }
    list.push_back(std::move(item));
}

void EventIntake::LogDrops() {
    const auto report = [this](std::size_t& dropped, const std::string& what) {
        if (dropped == 0) return;
        Log("Form_Service - Timer_Process_Timer :",
            std::to_string(dropped) + " " + what +
                " dropped, the oldest first: " + std::to_string(kMaxListed) + " were waiting");
        dropped = 0;
    };
    report(droppedArrivals_, "arrived events");
    report(droppedEvents_, "event trigger strings");
    report(droppedTriggers_, "trigger items");
    SyncEventWriter::LogDropped();
}

void EventIntake::ResetEvent(int32_t lEventIndex, const std::string& sType, int32_t lChannel,
                             int32_t lTimestamp, int32_t lTriggerID) {
    EventReset::ResetEvent(calls_, lEventIndex, sType, lChannel, lTimestamp, lTriggerID);
}
