// The one PTZ command path of the program's windows: an action 0-21 on a
// channel becomes a command to the channel's recorder, and the channel with
// its lens settings goes to the streaming control's joystick first. A
// Vorn-family recorder gets the XML PTZ command, sent without waiting (the
// control frees its handle once it completed); a plain one a group-6
// command of the own recorders' template, whose handle goes back to the
// pool once it completed (GroupCommandSend.h).
//
//   PtzCommands ptz({&control, &requests, &joystick});
//   PtzSteering pane;                 // this window's lens choices and messages
//   ptz.GetPTZ_Act(3, 66, 5, pane);   // recorder 2, channel 3: right at speed 5
//   ptz.StopMarked();                 // the release
//   ... the owner's 100 ms timer calls Tick() ...
//
// A continuous movement is marked in g_PTZMoveFlag and stopped by the next
// release (StopMarked). Rules beyond the bare steps:
// - The marks remember the channel they were set for: a release in any
//   window stops the channel that moves, whichever channel is under the
//   pointer or steered now.
// - A wheel zoom that runs continuously stops kWheelStop after the last
//   wheel step (Tick(), on the injected clock), as no release ends it.
// - A two-lens camera of a plain recorder steered with lens items has its
//   lens mode read (group 10) before each command without waiting:
//   meanwhile no new command goes out (Busy()), and a release that comes
//   meanwhile stops the movement as soon as its command went out.
// - The stop of a movement (the release's, the wheel zoom's) waits until
//   the commands of that movement completed, failed or ran kMoveWait, in
//   either family (Tick()): the requests run side by side, and a stop that
//   overtook its move would leave the camera moving. A new continuous
//   movement of the same channel takes over a stop that waits: its own
//   release stops both, once both went out.
// - A continuous movement of another channel leaves the marks of the one
//   before to a stop of that channel's own, which goes out once that
//   channel's commands completed (Tick()): a stop that waited is not lost,
//   and each camera gets the stop of what it moved.
// - A Vorn-family recorder that is not reachable gets nothing: the steering
//   window shows text 77, and the joystick keeps its channel.
//
// Everything runs on the UI thread.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/config/Module_DB_Access_Zelm.h"

namespace rt {
class Clock;
}

// The device command control's members the PTZ commands use (those of
// tamblet::CTamblet2Ctrl), so that the stop of PtzStop.h runs on it.
class PtzCommandControl {
public:
    virtual ~PtzCommandControl() = default;
    virtual int32_t GetCGITransmitCommand(const std::string& ip, int32_t port, const std::string& user,
                                          const std::string& password, int32_t brand, const std::string& body,
                                          int32_t blocking, int32_t handleReturn) = 0;
    virtual std::string GetTransmitItemValue(int32_t handle) = 0;
    virtual int32_t GetNewHandleID(int32_t mode) = 0;
    virtual int32_t SetCgiItemValue(int32_t handle, int32_t item, const std::string& value) = 0;
    virtual int32_t SetGroupCgi(int32_t handle, const std::string& ip, int32_t port, const std::string& user,
                                const std::string& password, int32_t brand, int32_t videoId, int32_t group,
                                int32_t mode) = 0;
    virtual int32_t ReleaseHandleID(int32_t mode, int32_t handle) = 0;
    // The state of a handle of pool `mode` (kHandleInProgress while its
    // request runs); by default free, as for a control that follows none.
    virtual int32_t HandleStateOf(int32_t /*mode*/, int32_t /*handle*/) { return 0; }

    static constexpr int32_t kTransmitPool = 1;
    static constexpr int32_t kHandleReserved = 1;
    static constexpr int32_t kHandleInProgress = 2;
};

// The device command control as the PTZ panels' queries use it. Every
// member returns at once; a `Done` runs later on the UI thread, never inside
// the call, with ok false when the request got no handle, failed or ran past
// its time-out.
class PtzRequests {
public:
    using Done = std::function<void(bool ok, const std::string& reply)>;
    virtual ~PtzRequests() = default;
    // An XML command (the command text; the TransmitBody is the
    // transport's) whose reply is read, on the control's time-out.
    virtual void Query(int16_t rec, const std::string& xml, Done done) = 0;
    // An XML command sent without waiting; nothing comes back.
    virtual void Command(int16_t rec, const std::string& xml) = 0;
    // Item `item` of the read form of group `group` for channel id videoId.
    virtual void ReadGroupItem(int16_t rec, int32_t group, int32_t videoId, int32_t item, Done done) = 0;
    // The set form of group `group` with item `item` written, sent without
    // waiting; the transport gives its handle back once it completed.
    virtual void WriteGroupItem(int16_t rec, int32_t group, int32_t videoId, int32_t item,
                                const std::string& value) = 0;
    // A plain CGI request with its own time-out; `done` may be empty.
    virtual void Cgi(int16_t rec, const std::string& path, int32_t timeoutSec, Done done) = 0;
};

// The streaming control's joystick as the PTZ commands feed it: the channel
// under joystick control and its lens settings.
class PtzJoystick {
public:
    virtual ~PtzJoystick() = default;
    virtual void SetLensViewEnable(int on) = 0;
    virtual void SetPTZPanTiltRange(const std::string& range) = 0;
    virtual void SetPTZContinuousMove(int on) = 0;
    virtual void SetLensViewMode(int mode) = 0;
    // The picture's size "WxH" and the camera's lens mode text.
    virtual void SetLensLayout(const std::string& size, const std::string& lensMode) = 0;
    virtual void SetLensView(const std::string& modeName, int viewIndex, int flag0, int flag1, int flag2) = 0;
    virtual void SetPTZChannel(int32_t globalChannel) = 0;
};

// What the window that steers brings to a command: its lens choices, and
// where its messages and log lines go. Its callbacks run only while the
// window lives (`alive`), also when a command completes later.
struct PtzSteering {
    // The window, as its log lines name it: "Form_MainViewer".
    std::string source;
    // The lens of a two-lens camera the commands steer: "left" or "right".
    std::string twoLensSide = "left";
    // The view of a fisheye camera the commands steer (from 0); -1: the
    // camera is steered as a whole.
    int fisheyeView = 0;
    // A plain camera gets its lens side and picture halves (a two-lens
    // camera showing both lenses, its lens mode read first) and its
    // fisheye view with each command, and the joystick the picture's layout.
    bool lensItems = false;
    // The PTZ picture's width and height in pixels (for lensItems).
    std::function<std::pair<int, int>()> pictureSize;
    // An information box of the window with string-table text n.
    std::function<void(int32_t text)> message;
    // A lens read began or ended (Busy() changed).
    std::function<void()> busyChanged;
    std::weak_ptr<int> alive;

    bool Lives() const { return !alive.expired(); }
};

// Half to the even neighbour, as every PTZ rounding goes.
int32_t PtzRound(double v);
// A speed as the plain recorder's item: "5", "3.5", whatever the locale.
std::string PtzSpeedText(double speed);
// Half a picture size as a decimal number: 160.5 for 321, 640 for 1280.
std::string PtzHalfText(int size);

// The pan-tilt step of a press at (x, y) on a pane of width w and height h,
// all in one unit, y growing downwards: the direction of
// Module_PublicFunction::JudgmentDirection by the point's sector around the
// centre, the speed by its distance from the centre as a share of half the
// height (of half the width beyond it), times maxSpeed and capped at it.
// Nothing for a pane of no size.
struct PtzPointerStep {
    int16_t direction = 0;
    int16_t speed = 0;
    bool operator==(const PtzPointerStep&) const = default;
};
std::optional<PtzPointerStep> PtzPointer(double w, double h, double x, double y, double maxSpeed);

class PtzCommands {
public:
    static constexpr int kActions = 22;
    static constexpr std::chrono::milliseconds kWheelStop{500};
    // The longest a stop waits for its movement's commands to complete.
    static constexpr std::chrono::milliseconds kMoveWait{3000};
    static constexpr int32_t kTextNotConnected = 77;
    static constexpr int32_t kPtzGroup = 6;
    static constexpr int32_t kLensGroup = 10;
    static constexpr int32_t kLensItem = 1;
    static constexpr int16_t kBrandTwoLens = 20;
    static constexpr int16_t kZoomIn = 9;
    static constexpr int16_t kZoomOut = 10;
    static constexpr const char* kLogTitle = "Q_NVR";
    // The joystick's actions' source before any window steered.
    static constexpr const char* kJoystickSource = "Form_COM";

    struct Seams {
        PtzCommandControl* control = nullptr;
        // The lens-mode read of a plain two-lens camera.
        PtzRequests* requests = nullptr;
        // nullptr: no joystick is fed.
        PtzJoystick* joystick = nullptr;
        // g_ZelmAlive by default.
        std::function<bool(int16_t rec)> reachable;
        // A trapped error: the log's program title, source and description;
        // the system log of the login user by default.
        std::function<void(const std::string& title, const std::string& source,
                           const std::string& description)>
            log;
        // rt::GetClock() by default.
        rt::Clock* clock = nullptr;
        // The recorder table the commands address; g_ZelmInfo by default
        // (the setup program steers from its working copy).
        const ZelmInfoArray* recorders = nullptr;
    };

    explicit PtzCommands(Seams seams);
    ~PtzCommands();
    PtzCommands(const PtzCommands&) = delete;
    PtzCommands& operator=(const PtzCommands&) = delete;

    // Action Index (0-21) on GlobalChannel lChannel at iSpeed; -1 does
    // nothing. Actions 17 and 18 have no Vorn-family command: nothing goes
    // to such a recorder, one log line. Errors: one log line under the
    // steering window's "GetPTZ_Act".
    void GetPTZ_Act(int16_t Index, int32_t lChannel, int16_t iSpeed, const PtzSteering& steering);
    // The same at a speed with a fraction (a speed bar's value): the Vorn
    // command's Speed is rounded half to even, a plain recorder's speed
    // item carries the value as written, "3.5", in every locale.
    void GetPTZ_ActAt(int16_t Index, int32_t lChannel, double speed, const PtzSteering& steering);
    // Hands the channel and its lens settings to the joystick; `then` gets
    // the channel's lens mode text ("both" for a two-lens camera showing
    // both lenses, empty when it has none or it is not read). For a plain
    // two-lens camera steered with lens items the text is read first, so
    // `then` may run later. The joystick's later actions take this steering.
    void SetJoystick(int32_t lChannel, const PtzSteering& steering,
                     std::function<void(const std::string& lensMode)> then = {});
    // The wheel: zoom out for zDelta > 0, else in, on lChannel (-1 nothing).
    void WheelZoom(int32_t lChannel, int32_t zDelta, int16_t iSpeed, const PtzSteering& steering);
    // The release: the marked movements stopped (StopPTZMove of the marked channel).
    void StopMarked();
    // The owner's 100 ms timer: the wheel zoom's stop, and a stop that
    // waited for its movement's completion.
    void Tick();

    // A lens read runs: no new command goes out.
    bool Busy() const { return m_lensReads > 0; }
    // The channel whose continuous movement is marked, -1 none.
    int32_t MarkedChannel() const { return m_markedChannel; }
    // A window starts afresh: no marked channel, no wheel stop due.
    void ForgetMarks();

    // ---- the joystick: its actions in its own codes
    enum class JoystickKind { Move, Zoom, Stop };
    // A move as the direction action, a zoom as the zoom actions, a stop as
    // a release, with the steering of the last SetJoystick (its lens choices
    // alone once its window has gone).
    void JoystickAction(JoystickKind kind, int32_t lChannel, int direction, int speed);
    // The action of a joystick move (1 left, 2 right, 3 up, 4 down, 5 up-left,
    // 6 up-right, 7 down-left, 8 down-right) or zoom (0 in, 1 out); -1 none.
    static int16_t JoystickButton(JoystickKind kind, int direction);

private:
    void SendVorn(int16_t Index, int32_t lChannel, double speed, const PtzSteering& steering);
    void SendPlain(int16_t Index, int32_t lChannel, double speed, const std::string& lensMode,
                   const PtzSteering& steering);
    const ZelmInfo& Recorder(int32_t lChannel) const;
    void FinishJoystick(int32_t lChannel, const std::string& lensMode, const PtzSteering& steering);
    void Mark(int kind, int32_t lChannel);
    // A command of a continuous movement went out on handle h.
    void MoveSent(bool vorn, int32_t h, int32_t lChannel);
    // True while a movement's command of lChannel is still on its way.
    bool MovesOnTheirWay(int32_t lChannel);
    // The stops of channels whose marks a movement of another channel took
    // over, each once its channel's commands completed.
    void SendOwedStops();
    void Log(const char* title, const std::string& source, const char* procedure,
             const std::string& description);
    rt::Clock& Clock() const;

    Seams m_seams;
    // The steering of the joystick's channel.
    PtzSteering m_joystickSteering;
    int32_t m_markedChannel = -1;
    int m_lensReads = 0;
    bool m_stopWhenSent = false;
    // The commands of the marked movements still on their way, and a stop
    // that waits for them.
    struct MoveOnItsWay {
        bool vorn = false;
        int32_t handle = -1;
        int32_t channel = -1;
        std::chrono::microseconds until{0};
    };
    std::vector<MoveOnItsWay> m_moves;
    struct OwedStop {
        int32_t channel = -1;
        std::array<int16_t, 4> flags{};
    };
    std::vector<OwedStop> m_owedStops;
    bool m_stopWhenDone = false;
    std::optional<std::chrono::microseconds> m_wheelStopAt;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
