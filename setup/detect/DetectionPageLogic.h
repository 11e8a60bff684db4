// Page 5 of the setup window, the detection page: the channels whose motion
// the workstation detects itself (the motion enable list, at most
// kMotionListRows) and the cameras that detect their own motion (the camera
// list), both filled by drag and drop from the device tree.
//
// What goes to the recorders, at once, while the operator works:
//   - the first opening reads every recorder's state together, each within
//     its own bound: a plain "Zelm" recorder its camera event settings, a
//     "Zelm740" recorder its channel event-action list; a "Zelm300" recorder
//     is only asked whether it answers, a "CaddowVorn" recorder nothing. The
//     page fills a recorder's rows when its answer comes; later openings
//     read nothing.
//   - a channel dropped onto the motion enable list switches its custom
//     event on: "customevent_c<n>=1" for a plain recorder that supports it,
//     the recorder's whole action list with the channel's custom-event
//     action on (then a reload of the event settings) for a "Zelm740" one,
//     whose session must be ready within kSessionWaitSec. Accepted, the
//     channel takes the next row.
//   - dragged back onto the tree it is switched off the same way; when the
//     recorder's last channel has left both lists its session is closed.
// A refused switch leaves the lists and the action list in memory as they
// were, with a message. One drop waits at a time: another one meanwhile is
// refused (logged). Tags that do not parse are ignored (logged).
//
// The page's changes reach the database at the next save. Everything runs
// on the UI thread; requests go through `requests` and end in their
// continuations.
#pragma once

#include "common/command/DeviceRequestRunner.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "setup/data/SetupRecords.h"
#include "setup/grid/Module_GridProcess.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the page shows and asks.
class DetectionPageView {
public:
    virtual ~DetectionPageView() = default;
    // Redraw the tree and both lists from the working copies and Status().
    virtual void ShowLists() = 0;
    // The camera list alone (a recorder's statuses came in).
    virtual void ShowCameraList() = 0;
    virtual void Inform(const std::string& text) = 0;
    // The busy pointer while a drop waits or is carried out.
    virtual void SetWaiting(bool waiting) = 0;
    virtual void ShowPage() = 0;
};

// A recorder's session as the page uses it (the host's session table).
class DetectionSessions {
public:
    static constexpr int16_t kNone = -100;  // no entry for the recorder
    static constexpr int16_t kReady = 9;
    virtual ~DetectionSessions() = default;
    // The session status of recorder rec: kNone, kReady, below 0 failed,
    // anything else still connecting.
    virtual int16_t Status(int16_t rec) = 0;
    // Begins to open a session: 1 begun (or reused), -1 another recorder has
    // this address and video port, -2 refused.
    virtual long Open(int16_t rec) = 0;
    virtual void Close(int16_t rec) = 0;
};

namespace DetectionReplies {

// A plain recorder's camera event settings into one recorder's statuses
// (channels 1 to maxChannel; a camera item past the reply's gives 0) and
// its recorder item's value. False, nothing changed, unless it begins "OK".
bool ReadCamEvents(std::string reply, int maxChannel, PerChannel<int16_t>& states, std::string& target);

// How a recorder answered a custom-event switch: accepted, or the message
// text that follows "Zelm:<n>.<name>" (the "Setting fail!" one carries the
// value and is put before it).
struct Switch {
    bool accepted = false;
    int32_t text = 0;   // 722, 35, 9 or 34
    std::string value;  // 722: what the second line carried
};
Switch JudgeSwitch(const std::string& reply);

// Switches channel index ch's action for event on or off in list. A list
// never read (readState other than 1) becomes the one action; a read list
// changes its first matching action, or gets one appended (only when
// switching on) with the settings of the channel's first action.
void SetCHEventActionEnable(std::vector<ChannelEventAction>& list, int16_t readState, int16_t enable,
                            int16_t ch, int32_t event);

// Whether a recorder answers: "/getgid.cgi" within 2 s, its reply holding "OK".
DeviceRequest GidRequest();
bool GidAnswered(const DeviceReply& reply);

}  // namespace DetectionReplies

class DetectionPageLogic {
public:
    static constexpr int kPage = 5;
    static constexpr int32_t kCustomEvent = 3002;
    static constexpr int32_t kCameraMotionEvent = 2001;
    static constexpr int64_t kSessionWaitSec = 20;

    DetectionPageLogic(DetectionPageView& view, DeviceRequests& requests, DetectionSessions& sessions,
                       ZelmInfoArray& zelms = g_ZelmInfoEdit,
                       Module_GridProcess::DetectSettings& detect = g_DetectSettingEdit);

    // The page tree opened the page.
    void Open();
    // A tree node dropped onto the motion enable list ("C3-12").
    void DropOnMotionList(std::string_view treeTag);
    // A motion enable list row dropped onto the tree ("3-12").
    void DropMotionRowOnTree(std::string_view rowTag);
    // A camera list row dropped onto the tree: noted for the camera list's
    // Submit, nothing sent now.
    void DropCameraRowOnTree(std::string_view rowTag);
    // The 100 ms tick: a waiting drop looks at its recorder's session.
    void Tick();

    const Module_GridProcess::CamMDStates& Status() const { return *status_; }
    bool StatusLoaded() const { return statusLoaded_; }
    const std::string& EventTarget(int rec) const { return target_[static_cast<size_t>(rec)]; }
    int16_t EventActionState(int rec) const { return actionState_[static_cast<size_t>(rec)]; }
    bool Waiting() const { return pending_.has_value(); }
    // Tags taken out of the camera list since its last Submit.
    const std::vector<std::string>& CameraRemovals() const { return cameraRemovals_; }

    // The camera list's Submit rereads and decides these (CameraMotionLogic).
    Module_GridProcess::CamMDStates& Status() { return *status_; }
    std::string& EventTarget(int rec) { return target_[static_cast<size_t>(rec)]; }
    void SetEventActionState(int rec, int16_t state) { actionState_[static_cast<size_t>(rec)] = state; }
    // A read action list (Load_CHEventAct_XML's result) into the listed
    // channels' statuses.
    void ApplyActionList(int16_t rec, int16_t result);
    void ClearCameraRemovals() { cameraRemovals_.clear(); }

    // "C3-12" (tree) or "3-12" (list) → slot 2, channel index 11; nullopt
    // for anything that is not two numbers naming recorder 1-16, channel 1-64.
    static std::optional<std::pair<int16_t, int16_t>> ParseTag(std::string_view tag, bool tree);
    // Where recorder rec's requests go, and "Zelm:<n>.<name>" for its messages.
    ModuleCGI::Target TargetOf(int16_t rec) const;
    std::string RecorderLabel(int16_t rec) const;

private:
    struct Pending {
        int16_t rec = 0;
        int16_t ch = 0;
        int64_t waitStart = 0;  // seconds on the monotonic clock
    };

    void ReadRecorder(int16_t rec);
    void ReadActionList(int16_t rec, std::function<void(int16_t result)> then);
    void Process(Pending drop);
    void SwitchPlain(int16_t rec, int16_t ch, bool on, std::function<void()> accepted);
    void SwitchSession(int16_t rec, int16_t ch, bool on, std::function<void()> accepted);
    void AddRow(int16_t rec, int16_t ch);
    void RemoveFromMemory(int16_t rec, int16_t ch);
    void CloseSessionIfUnused(int16_t rec);
    void EndDrop();
    int ListedCount() const;
    static int64_t NowSec();

    DetectionPageView& view_;
    DeviceRequests& requests_;
    DetectionSessions& sessions_;
    ZelmInfoArray& zelms_;
    Module_GridProcess::DetectSettings& detect_;
    std::unique_ptr<Module_GridProcess::CamMDStates> status_;
    std::array<std::string, Module_DB_Access::kMaxZelm> target_{};
    std::array<int16_t, Module_DB_Access::kMaxZelm> actionState_{};
    bool statusLoaded_ = false;
    std::optional<Pending> pending_;
    bool processing_ = false;
    std::vector<std::string> cameraRemovals_;
};
