// The camera command translator: lets a service that is an IP camera answer
// the XML commands a recorder answers.
//
// At connect the service is registered with camera control, whose brand
// request tells whether the device answers as a camera (service type 1) or
// is to be tried as a recorder (type 0). For a camera, each supported host
// command becomes a typed camera request; when the camera answers, the reply
// a recorder would send is composed and posted to the host like a
// recorder's reply (control-message record 2).
//
// Locks, in this one order: the service-table lock, then CameraMapLock.
// The reply path runs on camera control's reply thread: it finds its control
// in the camera map, lets go of the map lock, takes the service-table lock
// and looks the camera up again before it touches anything, so neither
// order is ever reversed. Network waits (the blocking requests some replies
// need) happen with no lock held.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/XMLU.h"
#include "session/camera/CAMCTRL.h"
#include "session/control/ControlCore.h"

inline constexpr std::size_t kCameraPendingMax = 30;
inline constexpr std::size_t kCameraReplyMax = 512000;
inline constexpr uint16_t kCameraRecordResponse = 2;
inline constexpr uint16_t kCameraRecordBackup = 13108;
inline constexpr int kCameraDefaultMediaPort = 9877;

// A host command waiting for its camera's answer.
struct PendingCommand {
    uint32_t commandId = 0;
    std::string userData;       // at most 31 characters
    int value = 0;              // per command: Count, AVI flag, snapshot entry ...
    std::vector<int> channels;  // CONFIG_GETCHANNELLIST: the further channels
    uint64_t serial = 0;        // the mark its camera request carries
};

// What the translator needs of its control.
class CameraTranslatorHost {
public:
    virtual std::recursive_mutex& ServiceTableLock() = 0;
    virtual ServiceSlot& CameraSlot(int slot) = 0;
    virtual void PostRecord(uint16_t type, const void* data, uint32_t length) = 0;
    // The control's own features (no-ops by default).
    virtual void OnCameraPlaybackGroup(int service, int group) {}
    virtual void OnCameraSegments(int service, int channel, int64_t begin, int64_t end, int64_t first,
                                  const std::string& range) {}
    virtual void OnCameraPicture(int entry, const std::string& path) {}

protected:
    ~CameraTranslatorHost() = default;
};

class CZelmCmdTranslater {
public:
    explicit CZelmCmdTranslater(CameraTranslatorHost* host) : m_host(host) {}
    // Forgets its cameras and waits for any reply still being handled.
    virtual ~CZelmCmdTranslater();
    // Replies of its cameras reach it no more (waits for any still being
    // handled); its members stay usable until it is destroyed, for a control
    // thread that closes services meanwhile.
    void Detach();
    CZelmCmdTranslater(const CZelmCmdTranslater&) = delete;
    CZelmCmdTranslater& operator=(const CZelmCmdTranslater&) = delete;

    // Called with the service-table lock held. → 0, the slot in state 2;
    // -1 no camera record (the address is cleared).
    int DetermineServiceType(int slot, int timeoutSec);
    // → 0 issued; -1 unparsable, no CMD/ID, no service or the request could
    // not be issued; -2 30 commands wait; -3 unsupported; -4 PTZ without
    // Direction.
    int TranslateRequest(std::size_t length, int slot, const char* text);
    // Called with the service-table lock held: the camera leaves the map and
    // its waiting commands are dropped (a later camera on the slot must not
    // get their replies); the record's reference is dropped. → 0.
    int ReleaseCamera(int slot);

    // The control's own commands.
    int OpenPlayback(int slot);
    int ControlPlayback(int group, int action, int time, int slot);
    int RequestSegmentData(int channel, int64_t begin, int64_t end, int segments, int slot);
    int RequestBackupRange(int slot, const char* text, std::size_t length, int avi);
    int RequestRecordedPicture(int channel, int time, const std::string& file, int entry, int slot);

    // Commands waiting for the camera of a slot (tests, diagnostics).
    std::size_t PendingCount(int slot);

    // Camera control's completion (both callbacks of every camera).
    // `mark` names the waiting command the request was issued for.
    static void OnCameraReply(int status, CamRequest* request, CameraRecord* camera, int type, int mark);

private:
    struct Issue;
    int Push(int slot, PendingCommand entry);
    void PopBack(int slot);
    int IssueHostCommand(int slot, int id, const std::string& userData, XmluParser& p);
    void HandleReply(int slot, int status, CamRequest* request, int type, const PendingCommand* front,
                     const std::string& extraText);
    void PostReply(int slot, uint16_t record, const std::string& xml);
    void HandleInit(int slot, int status, bool camera, int mediaPort);

    CameraTranslatorHost* m_host;
    std::array<std::deque<PendingCommand>, kServiceSlots> m_pending;
    uint64_t m_serial = 0;
    int m_mark = 0;  // the mark of the command pushed last
    std::atomic<int> m_busy{0};
};
