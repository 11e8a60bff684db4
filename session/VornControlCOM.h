// The session component's interface as its hosts use it: the members of the
// session control and the events it fires. Texts are UTF-8.
//
// A host creates one control (CreateVornControl), hands it its event sink
// and calls Tick() on its own thread every 100 ms: every event is fired from
// inside Tick(), on that thread, never from a worker thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// A display object (one video view of a host). The host owns it through a
// std::shared_ptr and passes the plain pointer; the control keeps its own
// share while the object is registered, so an entry never outlives its
// object. An object not owned by a shared_ptr has no display interface and
// is refused. Every call below is optional: the defaults answer 0 (a call
// the object does not support). The comments name what each call is for.
class DrawCOM : public std::enable_shared_from_this<DrawCOM> {
public:
    virtual ~DrawCOM() = default;

    // ---- pictures
    // The picture buffer's address and, through `size`, its size in bytes.
    virtual uint8_t* PictureBuffer(long* size) {
        if (size) *size = 0;
        return nullptr;
    }
    // Called before the buffer is enlarged and after each picture is written.
    virtual void BufferTouched() {}
    virtual void EnlargeBuffer(long size) {}
    // The drawing area in pixels.
    virtual long DrawingArea(long* width, long* height) {
        if (width) *width = 0;
        if (height) *height = 0;
        return 0;
    }
    // A picture was written: the frame, its size in bytes, its width and
    // height, and the size written to the buffer; all zero: no picture.
    virtual long FrameWritten(const uint8_t* frame, long bytes, long width, long height, long shownWidth,
                              long shownHeight) {
        return 0;
    }
    // ---- status bar
    virtual long StatusBar(long type) { return 0; }
    virtual void StatusText(const std::string& text) {}
    // ---- view parameters (the motion grid: columns, rows, width and height padding)
    virtual long ViewParams(long a, long b, long c, long d) { return 0; }
    // ---- event overlays; creation calls return the object's id
    virtual long ZoneText(const std::string& text) { return 0; }
    virtual long Blink(long period) { return 0; }
    virtual long BlinkOff() { return 0; }
    virtual long AddRectangle(long x, long y, long w, long h, long a, long b, long c, long d) { return 0; }
    virtual long RemoveRectangle(long id) { return 0; }
    virtual long AddFilledRectangle(long x, long y, long w, long h, long a, long b, long c, long d) {
        return 0;
    }
    virtual long ShowObject(long id, long on) { return 0; }
    virtual long AddBox(long x, long y, long w, long h) { return 0; }
    virtual long RemoveBox(long id) { return 0; }
    virtual long HighlightBox(long id, long on) { return 0; }
    virtual long AddLineMark(long x1, long y1, long x2, long y2, long direction, long p, long q, long px,
                             long py) {
        return 0;
    }
    virtual long RemoveLineMark(long id) { return 0; }
    virtual long AddPolygon(const std::string& points, long a, long b, long c, long d, long e) { return 0; }
    virtual long RemovePolygon(long id) { return 0; }
    virtual long ShowPolygon(long id, long on) { return 0; }
    virtual void OverlayText(const std::string& text) {}
    // Shows a snapshot picture (24-bit RGB, top-down rows of width * 3
    // bytes) stretched over the object's view; called from the thread that
    // decodes frames.
    virtual void DrawSnapshot(const unsigned char* rgb24, int width, int height) {}
};

// An object that sees every OnResponse before the host and may claim it.
class ResponseHook {
public:
    virtual ~ResponseHook() = default;
    // Set `handled` to keep the response from the host.
    virtual void VornControl_ReceiveResponse(long lServiceID, const std::string& szContent,
                                             bool& handled) = 0;
};

class DVornControlCOMEvents {
public:
    virtual ~DVornControlCOMEvents() = default;
    virtual void OnResponse(long lServiceID, const std::string& szContent) {}
    virtual void OnNotifyChannelStatus(long lServiceID, long lChannel, long lStatus) {}
    virtual void OnNotifyEvent(long lServiceID, const std::string& strContent) {}
    virtual void OnNotifyEventEnd(long lServiceID, const std::string& strContent) {}
    virtual void OnNotifyServiceStatus(long lServiceID, long lStatus) {}
    virtual void OnGetMapPic(long lServiceID, long lGroupID, long lResult, const std::string& sPicPath) {}
    virtual void OnBackupDatabaseStatus(long lStatus) {}
    virtual void OnAudioPostStatus(long lServiceID, long lChannelID, long lStatus) {}
    virtual void OnBackupToAVIStatus(long lBackupID, long lStatus) {}
    virtual void OnRequestSnapshot(long lID, long lStatus) {}
    virtual void OnNotifyConfigUpdate(long lServiceID, long lType, long lValue) {}
    virtual void OnSearchDeviceResult(const std::string& strContent) {}
    virtual void OnITLSimulationStatus(long lITLSimID, long lStatus) {}
    virtual void OnGetSnapshot(const std::string& strFilePath, long lStatus) {}
};

// Members that are not built yet answer kNotBuilt (texts: "-4").
class DVornControlCOM {
public:
    static constexpr long kNotBuilt = -4;
    virtual ~DVornControlCOM() = default;

    // The host's side: its event sink (kept, not owned) and its 100 ms tick.
    virtual void Advise(DVornControlCOMEvents* sink) = 0;
    virtual void Tick() = 0;

    virtual long RegisterDrawCOM(DrawCOM* pIUDrawCOM, long lType, long lCh, long lServiceID) = 0;
    virtual long UnregisterDrawCOM(DrawCOM* pIUDrawCOM) = 0;
    virtual long PlayAudio(DrawCOM* pIUDrawCOM, bool bPlay) = 0;
    virtual long ConnectService(const std::string& sURL, long lPort, const std::string& sUserName,
                                const std::string& sPassword, const std::string& sAppName) = 0;
    virtual std::string SendRequest(long lServiceID, bool bBlocking, const std::string& szContent) = 0;
    virtual long LinkChannel(DrawCOM* pIUDrawCOM) = 0;
    virtual long LinkType(DrawCOM* pIUDrawCOM) = 0;
    virtual long Playback(long lAction, long lDirection, long lTime) = 0;
    virtual long PlaybackTimeSec() = 0;
    virtual long PlaybackTimeMSec() = 0;
    virtual long PlaybackAction() = 0;
    virtual long PlaybackDirection() = 0;
    virtual long PlaybackSpeed() = 0;
    virtual long Playback_Single(DrawCOM* pIUDrawCOM, long lAction, long lDirection, long lTime) = 0;
    virtual long Playback_RequestData(long lServiceID, long lCh, long lBeginTime, long lEndTime,
                                      long lSegCnt) = 0;
    virtual long Playback_RetrieveData(long lServiceID, long lCh, long lBeginTime, long lEndTime,
                                       long lSegCnt, long* plFirstTime, unsigned char* pRetData,
                                       std::size_t retSize) = 0;
    virtual long SetEventDisplayMode(DrawCOM* pIUDrawCOM, long lMode, long lParam) = 0;
    virtual long Playback_Single_TimeSec(DrawCOM* pIUDrawCOM) = 0;
    virtual long Playback_Single_Action(DrawCOM* pIUDrawCOM) = 0;
    virtual long Playback_Single_Direction(DrawCOM* pIUDrawCOM) = 0;
    virtual long Playback_Single_Speed(DrawCOM* pIUDrawCOM) = 0;
    virtual long ShowStatusBar(DrawCOM* pIUDrawCOM, long lEnable, long lType) = 0;
    virtual long RequestSnapshot(long lServiceID, DrawCOM* pIUnknown, long lCh, long lTime, long lID) = 0;
    virtual long Event_RequestData(long lServiceID, long lCh, long lBeginTime, long lEndTime,
                                   long lSegCnt) = 0;
    virtual long Event_RetrieveData(long lServiceID, long lCh, long lBeginTime, long lEndTime, long lSegCnt,
                                    unsigned char* pData, std::size_t dataSize) = 0;
    virtual long DisconnectService(long lServiceID) = 0;
    virtual long GetMapPic(long lServiceID, bool bBlocking, long lGroupID, const std::string& sFilePath) = 0;
    virtual long SetMotionROIInfo(DrawCOM* pIUDrawCOM) = 0;
    virtual long ControlManualRecord(DrawCOM* pIUDrawCOM, long lEnable) = 0;
    virtual long ManualRecord(DrawCOM* pIUDrawCOM) = 0;
    virtual std::string GetVideoResolution(DrawCOM* pIUDrawCOM) = 0;
    virtual long CheckMotionSupport(long lWidth, long lHeight) = 0;
    virtual long StartBackupDatabase(long lServiceID, const std::string& szContent) = 0;
    virtual long StopBackupDatabase(long lServiceID) = 0;
    virtual long AudioPost(DrawCOM* pIUDrawCOM, bool bStart) = 0;
    virtual long GetBackupDatabasePercent() = 0;
    virtual long StartBackupToAVI(long lServiceID, const std::string& szContent) = 0;
    virtual long StopBackupToAVI(long lBackupID, bool bCancel) = 0;
    virtual long GetBackupToAVIPercent(long lBackupID) = 0;
    virtual long CancelSnapshotRequest(long lID) = 0;
    virtual long RegisterDrawCOMChildView(DrawCOM* pIUDrawCOM, long lType, long lCh, long lServiceID) = 0;
    virtual long UnregisterDrawCOMChildView(DrawCOM* pIUDrawCOM) = 0;
    virtual long AudioPlayStatus(DrawCOM* pIUDrawCOM) = 0;
    virtual long AudioPostStatus(DrawCOM* pIUDrawCOM) = 0;
    virtual long ChannelStatus(long lServiceID, long lCh) = 0;
    virtual long PreConnect(long lCh, long lServiceID, long lTimeOutSec) = 0;
    virtual long HookOnResponse(ResponseHook* pIUnknown) = 0;
    virtual long UnHookOnResponse(ResponseHook* pIUnknown) = 0;
    virtual long SetMapPic(long lServiceID, long lGroupID, const std::string& strFilePath) = 0;
    virtual long SetProductBrand(const std::string& szProductBrand) = 0;
    virtual long JoystickCtrl(DrawCOM* pIUDrawCOM, bool bEnable) = 0;
    virtual long EventDisplayStatus(DrawCOM* pIUDrawCOM) = 0;
    virtual std::string Convert2LocalTime(long lInputUTC) = 0;
    virtual long SearchDevice(long lDeviceType, long lTimeOutSec) = 0;
    virtual long CancelPreConnect(long lCh, long lServiceID) = 0;
    virtual void ConnectionTimeOut(long seconds) = 0;
    virtual long StartITLSimulation(const std::string& szContent, DrawCOM* pIUDrawCOM) = 0;
    virtual long StopITLSimulation(long lITLSimID) = 0;
    virtual long GetSnapshot(const std::string& strFilePath, DrawCOM* pIUDrawCOM) = 0;
    virtual long SetFaceCountPrefix(const std::string& szCurrentPrefix,
                                    const std::string& szAveragePrefix) = 0;
    virtual long StartPreview(long lServiceID, const std::string& szContent, DrawCOM* pIUDrawCOM) = 0;
    virtual long StopPreview(DrawCOM* pIUDrawCOM) = 0;
    virtual std::string FilterPOSData(const std::string& szPOSData, const std::string& szRules) = 0;
    virtual void ConnectionKey(const std::string& key) = 0;
    virtual void Vendor(const std::string& vendor) = 0;
    virtual long MaxServiceConnection() = 0;
    virtual long ServiceStatus(long lServiceID) = 0;
    virtual long ServicePort(long lServiceID) = 0;
    virtual std::string ServiceIP(long lServiceID) = 0;
    virtual long Playback_Single_TimeMSec(DrawCOM* pIUDrawCOM) = 0;
};

class TalkbackSlots;

// The media pools a control starts: audio blocks, video blocks, frame records.
// The first start in a process sizes them for every user, so a host that
// starts another media user first gives it at least these.
inline constexpr int kVornAudioBlocks = 20480;
inline constexpr int kVornVideoBlocks = 20480;
inline constexpr int kVornFrameRecords = 198656;

// Settings of a control, fixed at its creation.
struct VornControlSettings {
    std::string brand = "Brontal";  // sent as Brand in every login until SetProductBrand
    // Audio capture and sending of talk-back; empty: the control core's.
    std::shared_ptr<TalkbackSlots> talkback;
    // The login with which backups reach a recorder's media service.
    std::string backupUser = "vorpa";
    std::string backupPassword = "vorpa";
};

std::unique_ptr<DVornControlCOM> CreateVornControl(const VornControlSettings& settings = {});
