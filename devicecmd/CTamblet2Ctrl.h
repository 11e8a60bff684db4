// The device command control: every HTTP request of the programs to
// recorders and cameras goes through one instance of it.
//
// It owns two pools of 256 request handles (mode 0: group commands; mode 1:
// transmit and general requests), hands each request to the CGI engine as
// the address of its request record, and either blocks until the engine's
// final reply or returns the handle at once and reports completion later
// through the event sink. Callers read the reply by handle and release it.
//
//   CTamblet2Ctrl ctrl;                  ctrl.SetEventSink(&sink);
//   ctrl.CGITimeout(30);                 ctrl.InitCGI();
//   long h = ctrl.GeneralCGI(ip, 80, user, pass, 0, "/cgi-bin/x.cgi?a=1", "", "tag", 0, 0);
//   ... host timer, every kTickIntervalMs: ctrl.Tick();   → sink.TransmitCommandReceive(h, 1)
//   ctrl.GetGeneralCGIReturn(h);         ctrl.ReleaseHandleID(1, h);
//   ctrl.DestroyCGI();
//
// Every member and Tick() run on the host's thread; events are fired from
// inside Tick() only, one per tick, so a handler may read the reply and
// release the handle at once. DestroyCGI must not be called from a handler.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "devicecmd/CgiTypes.h"

namespace tamblet {

// Status codes of the members and events.
inline constexpr int32_t kTbSuccess = 1;
inline constexpr int32_t kTbNotRunning = 0;
inline constexpr int32_t kTbHandleNotSent = -1;  // free or only reserved: not released
inline constexpr int32_t kTbHandleOutOfRange = -2;
inline constexpr int32_t kTbHandleBusy = -3;  // request still in progress
inline constexpr int32_t kTbCannotStart = -100;
inline constexpr int32_t kTbNoHandle = -101;
inline constexpr int32_t kTbBadHandle = -102;  // SetCgiItemValue, SetGroupCgi
inline constexpr int32_t kTbNoTemplate = -103;
inline constexpr int32_t kTbNothingToSend = -104;
inline constexpr int32_t kTbAlreadyRunning = -122;
inline constexpr int32_t kTbPostFailed = -140;
inline constexpr int32_t kTbFailed = -161;
inline constexpr int32_t kTbUnauthorised = -162;
inline constexpr int32_t kTbTimedOut = -163;
inline constexpr int32_t kTbException = -170;

inline constexpr int kHandleCount = 256;
inline constexpr int kTickIntervalMs = 100;
inline constexpr int kGroupReplySize = 0x10000;
inline constexpr int kTransmitReplySize = 0x80000;

// Slot states of a handle.
enum HandleState : int32_t { kFree = 0, kReserved = 1, kInProgress = 2, kReplyReady = 3 };

// The control's events.
class ITamblet2Events {
public:
    virtual ~ITamblet2Events() = default;
    virtual void GroupCommandReceive(int32_t lHandleID, int32_t lGroupID, int32_t lReturnStatus) = 0;
    virtual void TransmitCommandReceive(int32_t lHandleID, int32_t lReturnStatus) = 0;
};

// The pan-tilt and stream-setting conversions: an empty member stands for
// the engine's own (CGI_TargetPoint, CGI_StreamSpecText).
struct Tamblet2Conversions {
    // (mode, target, resolution, direction, speed, x out, y out) → false on failure
    std::function<bool(const std::string&, const std::string&, const std::string&, int32_t, int32_t, int32_t&,
                       int32_t&)>
        mobotixPoint;
    // (brand, format, resolution, rate control, quality, fps, bit rate) → text
    std::function<std::string(int32_t, int32_t, const std::string&, int32_t, int32_t, int32_t, int32_t)>
        streamSpec;
};
void SetTamblet2Conversions(Tamblet2Conversions conversions);

class CTamblet2Ctrl {
public:
    CTamblet2Ctrl();
    ~CTamblet2Ctrl();  // calls DestroyCGI when still running
    CTamblet2Ctrl(const CTamblet2Ctrl&) = delete;
    CTamblet2Ctrl& operator=(const CTamblet2Ctrl&) = delete;

    void SetEventSink(ITamblet2Events* sink) noexcept { m_sink = sink; }
    // The host calls this every kTickIntervalMs while the control runs.
    void Tick();
    bool IsModified() const noexcept { return m_modified; }

    // ---- properties (read with no argument, set with one)
    // The time-out in seconds each request copies when it is made; 0 is 20 s.
    int32_t CGITimeout() const noexcept { return m_timeout; }
    void CGITimeout(int32_t seconds) noexcept;
    // A folder of brand texts that replace the built-in ones at the next
    // InitCGI (empty: the built-in texts alone).
    std::string SetProfilePath() const { return m_profilePath; }
    void SetProfilePath(const std::string& path);

    // ---- methods (same names and results as the interface the programs use)
    int32_t DestroyCGI();
    int32_t InitCGI();
    int32_t GetHandleIDCount(int32_t lMode) const;
    int32_t GetNewHandleID(int32_t lMode);
    int32_t ReleaseHandleID(int32_t lMode, int32_t lHandleID);
    int32_t CameraInit(const std::string& IPAddress, int32_t HttpPort, const std::string& UserName,
                       const std::string& Password, int32_t Brand, int32_t Blocking);
    int32_t GetCGIGroupCommand(const std::string& IPAddress, int32_t HttpPort, const std::string& UserName,
                               const std::string& Password, int32_t Brand, int32_t GroupID, int32_t VideoID,
                               int32_t Blocking, int32_t HandleReturn);
    std::string GetGroupItemValue(int32_t lHandleID, int32_t lItemID) const;
    int32_t GetCGITransmitCommand(const std::string& IPAddress, int32_t HttpPort, const std::string& UserName,
                                  const std::string& Password, int32_t Brand, const std::string& CommandText,
                                  int32_t Blocking, int32_t HandleReturn);
    std::string GetTransmitItemValue(int32_t lHandleID) const;
    std::string GetMobotixXY(const std::string& CamMode, const std::string& TargetCam,
                             const std::string& Resolution) const;
    std::string GetStreamSpec(int32_t BrandCode, int32_t FormatCode, const std::string& Resolution,
                              int32_t RateCtrl, int32_t Quality, int32_t FPS, int32_t BitRate) const;
    int32_t SetMobotixPT(const std::string& IPAddr, int32_t HttpPort, const std::string& UserName,
                         const std::string& Password, int32_t Brand, int32_t VideoID, const std::string& Mode,
                         const std::string& Target, const std::string& Resolution, int32_t Direction,
                         int32_t Speed);
    int32_t SetCgiItemValue(int32_t lHandleID, int32_t ItemID, const std::string& ItemValue);
    int32_t SetGroupCgi(int32_t lHandleID, const std::string& IPAddr, int32_t HttpPort,
                        const std::string& UserName, const std::string& Password, int32_t Brand,
                        int32_t VideoID, int32_t GroupID, int32_t lMode);
    std::string GetTransmitErrorReturn(int32_t lHandleID) const;
    int32_t GeneralCGI(const std::string& IPAddress, int32_t HttpPort, const std::string& UserName,
                       const std::string& Password, int32_t Brand, const std::string& CGI,
                       const std::string& Command, const std::string& UserData, int32_t Blocking,
                       int32_t bPost);
    std::string GetGeneralCGIReturn(int32_t lHandleID) const;
    std::string GetGroupCGIReturn(int32_t lHandleID) const;
    std::string GetGeneralCGIUserData(int32_t lHandleID);

    // Diagnostics for tests: the state of a slot (-1 for a bad mode or handle).
    int32_t HandleStateOf(int32_t lMode, int32_t lHandleID) const;

private:
    struct Pools;

    int32_t TransmitRequestCommon(const std::string& ip, int32_t port, const std::string& user,
                                  const std::string& password, const std::string& path,
                                  const std::string& text, const std::string& userData, int32_t post,
                                  int32_t notify, int32_t blocking);
    void FillGroupHeader(int32_t h, const std::string& ip, int32_t port, const std::string& user,
                         const std::string& password, int32_t brand, int32_t videoId, int32_t groupId,
                         int32_t setFlag);
    int32_t PostRequest(uint16_t from, uint16_t messageId, const void* record);
    // Posts the request of slot h of pool `mode` and, for a blocking call,
    // waits → kTbPostFailed, kTbSuccess (sent without waiting), or the
    // blocking outcome (kTbSuccess or an error; an internal code when it
    // gave up waiting: the slot then stays in progress).
    int32_t Dispatch(int mode, int32_t h, const void* request, bool blocking);
    // Waits on the blocking module for the replies of `record` → 1 or an error.
    int32_t WaitBlocking(uint16_t firstId, uint16_t finalId, const HandleRecord* record, int32_t timeoutSec);
    // → true when it fired an event.
    bool HandleReply(uint16_t id, const EngineReply& reply, bool fromTick);
    std::string TransmitReply(int32_t h) const;
    int32_t TakeFree(int mode);

    std::unique_ptr<Pools> m_pools;
    ITamblet2Events* m_sink = nullptr;
    int32_t m_timeout = 30;
    std::string m_profilePath;
    bool m_modified = false;
    bool m_running = false;
    uint16_t m_blockingModule = 0xFFFF;
    uint16_t m_asyncModule = 0xFFFF;
};

}  // namespace tamblet
