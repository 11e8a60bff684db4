// The service window's event pictures: every logged event later gets the
// recorded frame of its time as a JPEG beside the event log row. One event
// at a time, one step a second (timer_NVRSync(1)):
//
//   pick      the newest row without a picture never asked for, else the
//             deferred row whose send time passed first
//             (GetLatestEventWithoutSnapshot, which defers it 60 s), so that
//             a row that keeps failing holds back no other of its recorder;
//   plain     recorders "Zelm" and "Zelm300": the streaming control fetches
//             the frame (GetEventSnapshot) and reports it through the
//             event-picture result slot of the intake (step 2);
//   Vorn      recorders "CaddowVorn" and "Zelm740": once their session is
//             ready (status 9) the session control draws the frame
//             (RequestSnapshot) and answers with the request's number;
//   then      the bitmap becomes <folder>/<Zelm>_<CH>_<TimeStamp>.jpg, the
//             bitmap goes, and the row records the JPEG's path.
//
// The item never stays taken: a plain result must come within
// kPlainBoundSec of its request, a Vorn session logging in must be ready
// within kSessionBoundSec of the pick (one in any other state fails at
// once) and its picture come within kVornBoundSec of the request; storage
// that fills up meanwhile frees it too (the row waits 60 s, not counted as
// a try). Any failure (refused, no file, not a bitmap, out of bound) frees
// the item and defers the row: 60 s after the first failure, doubling, and
// after kMaxTries failures the row is left without a picture. When the
// recorder is at fault (no answer within the bound, a session not ready or
// refusing the request) its other rows wait as long, uncounted, so a
// failing recorder never holds back another's pictures. A result counts
// only for the request it answers (the channel and time the streaming
// control echoes, the session control's request number); any other is
// ignored.
//
// Qt-free; the controls come in through EventSnapshotCalls, time from the
// injected clock (local seconds, as the rows' send times). UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "common/runtime/DeviceFamily.h"

struct ZelmInfo;
class EventIntake;

class EventSnapshotCalls {
public:
    virtual ~EventSnapshotCalls() = default;
    // The folder new event pictures go to; "" when no storage has room.
    virtual std::string StoragePath() = 0;
    // Dravik.GetEventSnapshot(globalChannel, address, video port, user,
    // password, channel id, time, folder, fileName, 0): the result comes as
    // an event-picture result (globalChannel, <folder>/<fileName>.bmp, 1, time).
    virtual void GetEventSnapshot(int32_t globalChannel, const ZelmInfo& recorder, int32_t channelId,
                                  int32_t eventTime, const std::string& folder,
                                  const std::string& fileName) = 0;
    // The status of recorder rec's Vorn-family session (9: ready); -1 when
    // it has none.
    virtual int32_t VornSessionStatus(int16_t rec) = 0;
    // RequestSnapshot on rec's session for channel number chNumber at
    // eventTime under requestId; the frame is written as a bitmap at
    // bitmapPath before the answer (OnRequestSnapshot) comes. > 0: asked.
    virtual int32_t RequestSnapshot(int16_t rec, int32_t chNumber, int32_t eventTime, int32_t requestId,
                                    const std::string& bitmapPath) = 0;
    // Jorvel.ConvertBMPToJPG; false when the file is no bitmap.
    virtual bool ConvertBMPToJPG(const std::string& bitmapPath, const std::string& jpegPath) = 0;
};

class EventSnapshots {
public:
    static constexpr int32_t kPlainBoundSec = 20;
    static constexpr int32_t kSessionBoundSec = 30;
    static constexpr int32_t kVornBoundSec = 15;
    static constexpr int32_t kFirstDeferSec = 60;
    static constexpr int kMaxTries = 5;
    // Pacing: a request waits for twice the last one's duration, taken
    // between these (a silent recorder must not hold the others back).
    static constexpr int32_t kMinWaitSec = 2;
    static constexpr int32_t kMaxWaitSec = 5;
    // The session status of a login under way, which the bound waits for.
    static constexpr int32_t kSessionLoggingIn = 16;

    using LogFn = std::function<void(const std::string& source, const std::string& message)>;

    // lEventPicStep: the window's plain-family step, which the intake's
    // result handler sets to 2; intake holds the result slot.
    EventSnapshots(EventSnapshotCalls& calls, EventIntake& intake, int32_t& lEventPicStep, LogFn log = {});

    // The window's load: the item is free, nothing requested.
    void Form_Load();
    // One tick of timer_NVRSync(1); false once the program closes.
    bool timer_NVRSync1();
    // The session control's answer to a RequestSnapshot.
    void OnRequestSnapshot(int32_t lID, int32_t lStatus);

    void prcZelmEventSnapshot();
    void prcVornEventSnapshot();

    // The two paths' pacing: [0] Vorn family, [1] plain family.
    int32_t lSnapSendTime[2] = {0, 0};
    int32_t lSnapWaitTime[2] = {0, 0};
    int32_t lSnapRequestID = 0;

private:
    using Family = DeviceFamily;
    void SendSnapshotCommandForVorn();
    // Writes <folder>/<file>.jpg from the bitmap; false when it cannot.
    bool JorvelFile(const std::string& bitmap);
    int32_t Now() const;
    std::string JpegPath() const;
    std::string BitmapPath() const;
    // A Vorn-family picture passes through "CaptureBMP.bmp" in the job's folder.
    std::string CaptureBitmapPath() const;
    // The item's work is done: free it, the row's try count forgotten.
    void Succeed();
    // A try failed: free the item and defer the row (counted unless not);
    // recorderHeld: the recorder failed, not the event, and its other
    // events are deferred as long.
    void Fail(const std::string& why, bool counts = true, bool recorderHeld = false);
    void Release();
    void Log(const std::string& message) const;

    EventSnapshotCalls& calls_;
    EventIntake& intake_;
    int32_t& lEventPicStep_;
    LogFn log_;
    int32_t pickedAt_ = 0;
    int32_t requestedAt_ = 0;
    bool requested_ = false;
    bool refusedAtOnce_ = false;  // the Vorn request was refused, not answered
    // Failed tries per row (recorder number, channel number, TimeStamp).
    std::map<std::tuple<int32_t, int32_t, int32_t>, int> tries_;
};
