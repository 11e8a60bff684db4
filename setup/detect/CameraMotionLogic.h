// The detection page's camera motion list: the channels whose camera reports
// its own motion (at most kMaxListed), and the Submit that tells every
// recorder concerned which of its cameras report.
//
// A channel dragged from the device tree onto the list is checked first:
//   "CaddowVorn" recorders and recorder nodes   ignored, nothing shown
//   kMaxListed channels listed already          text 91
//   "Zelm740" recorder                          its session: ready goes on;
//                                               none or failed is opened
//                                               (-1 text 78, -2 text 555);
//                                               still connecting text 77
//   any other type                              it must answer (else 77)
// then queued: the 100 ms Tick() waits up to kSessionWaitSec for a
// "Zelm740" session (else text 76) or asks another recorder whether the
// channel supports camera events (else 512), and lists the channel. A row
// dragged back onto the tree is only noted; nothing reaches a recorder
// before Submit.
//
// Submit runs as a job, one recorder after another, each request in its
// continuation, the progress bar moving and the page disabled but painting:
//   1. rereads the plain "Zelm" recorders' camera events and the ready
//      "Zelm740" sessions' event-action lists;
//   2. decides each touched channel's code (Status(): 0 none, 1 event type 1,
//      2 camera motion, 3 both) and the stored flags;
//   3. "Zelm": one set request of every channel that has a camera
//      ("&camera_c<n>=<value>", values percent-encoded), tried again up to
//      three times kRetrySec apart (on the injected clock) while the reply is
//      "Error" or missing; "Zelm740": the motion settings, the event-action
//      list and the event-setting query over its session, then a reload of
//      the event settings. Each recorder's failure is its own message
//      (caption "Infomation "); a command refused is shown with the device's
//      error text;
//   4. "Save OK" only when every touched recorder accepted, otherwise one
//      closing message naming those that did not; then the statuses are
//      read back and sessions no channel needs any more are closed.
// Each message waits for the operator before the job goes on. Everything
// on the UI thread.
#pragma once

#include "setup/detect/DetectionPageLogic.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// What the camera list shows and asks.
class CameraMotionView {
public:
    virtual ~CameraMotionView() = default;
    virtual void ShowCameraList() = 0;
    // A message box; the job goes on once it is closed.
    virtual void Inform(const std::string& text, const std::string& caption,
                        std::function<void()> closed) = 0;
    virtual void SetWaiting(bool waiting) = 0;
    virtual void SetSubmitEnabled(bool enabled) = 0;
    // While Submit runs: the page takes no input but keeps painting.
    virtual void SetSending(bool sending) = 0;
    virtual void SetProgress(int value, int maximum) = 0;
};

// XML commands over a recorder's session. The reply is empty when the
// command could not be sent or no reply came within the sender's bound;
// `then` runs later, never inside Send.
class SessionCommands {
public:
    using Then = std::function<void(const std::string& reply)>;
    virtual ~SessionCommands() = default;
    virtual void Send(int16_t rec, const std::string& xml, Then then) = 0;
};

namespace CameraMotion {

// The item value of a code; nullopt outside 0 to 3.
std::optional<std::string> ItemValue(int16_t code);
// The items of a plain recorder's set request, "&camera_c<n>=<value>" for
// every channel with a camera address.
std::string Items(const ZelmInfo& zelm, const PerChannel<int16_t>& codes);

// How a plain recorder answered the set request.
struct Verdict {
    enum Kind { Accepted, Retry, Failed } kind = Accepted;
    std::string message;  // shown before going on (Accepted or Failed)
};
// label is "Zelm:<n>.<name>".
Verdict Judge(const std::string& reply, const std::string& label);

}  // namespace CameraMotion

class CameraMotionLogic {
public:
    static constexpr int kMaxListed = 32;
    static constexpr int64_t kSessionWaitSec = 20;
    static constexpr int64_t kRetrySec = 5;
    static constexpr int kTries = 4;
    static constexpr const char* kCaption = "Infomation ";

    CameraMotionLogic(CameraMotionView& view, DetectionPageLogic& page, DeviceRequests& requests,
                      DetectionSessions& sessions, SessionCommands& commands,
                      ZelmInfoArray& zelms = g_ZelmInfoEdit);
    ~CameraMotionLogic();

    // A tree node dropped onto the camera list ("C3-12").
    void DropOnList(std::string_view treeTag);
    // A camera list row dropped onto the tree ("3-12").
    void DropRowOnTree(std::string_view rowTag);
    void Submit();
    // The 100 ms tick: a queued drop, a retry falling due.
    void Tick();

    bool Waiting() const { return pending_.has_value() || checking_; }
    bool Sending() const { return job_ != nullptr; }

private:
    struct Pending {
        int16_t rec = 0;
        int16_t ch = 0;
        int64_t waitStart = 0;
    };
    struct Job;

    void Queue(int16_t rec, int16_t ch);
    void AddChannel(int16_t rec, int16_t ch);
    int Listed() const;
    static int64_t NowSec();

    // The job's steps, each ending in the next one's call.
    void ReadPlain(int16_t rec, std::function<void()> next);
    void ReadSession(int16_t rec, std::function<void()> next);
    void ReadAll(int16_t rec, bool sessions, std::function<void()> done);
    void Decide();
    void SendTo(int16_t rec);
    void SendPlain(int16_t rec);
    void TryPlain(int16_t rec);
    void SendSession(int16_t rec);
    void SessionStep(int16_t rec, int step);
    void Refused(int16_t rec, const std::string& message);
    void Advance(int16_t rec);
    void Finish();
    void CleanUp();
    void Tell(const std::string& text, std::function<void()> closed);

    CameraMotionView& view_;
    DetectionPageLogic& page_;
    DeviceRequests& requests_;
    DetectionSessions& sessions_;
    SessionCommands& commands_;
    ZelmInfoArray& zelms_;
    std::optional<Pending> pending_;
    bool checking_ = false;  // a queued drop's check is under way
    std::unique_ptr<Job> job_;
};
