// The main client's hidden service window: never shown, it owns the tray
// icon, the Language, tray, full-screen, snapshot and video-wall pop-ups,
// the housekeeping timers and the register of the windows that receive live
// events; it is where the component host's events and the recorders' plain
// CGI replies arrive. Its logic is ServiceLogic; this class wires the tray,
// the menus, the timers and the streaming control to it.
//
// Made early, before the component host, so the host can forward to it:
//
//   Form_Service service;
//   Form_COM::Install(RealComponents::Factory(&service), &service);
//   ... the start-up's step, after the login:
//   Form_COM& com = Form_COM::Instance();
//   service.Form_Load({&com.Host(), &com.Real()->Dravik(), g_TimeZoneOffsetTable, g_WallSEQFlag});
//
// Without a system tray (offscreen, many desktops) the icon is simply not
// shown; nothing else changes.
#pragma once

#include <QObject>
#include <QTimer>

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "client/events/AliveSockets.h"
#include "client/events/RecorderRequests.h"
#include "client/events/RecorderSync.h"
#include "client/service/ServiceLogic.h"
#include "client/service/ServiceMenus.h"
#include "common/command/Form_COM.h"
#include "common/command/ReplyRouting.h"
#include "common/ui/TrayIcon.h"

class TrayMenuActions;
namespace dravik {
class DravikControl;
}

class Form_Service final : public QObject,
                           public FormCom::ServiceTargets,
                           public Module_Parameter_Main::PlainReplyTargets,
                           private ServiceSeams {
    Q_OBJECT

public:
    // How often the time zones' bounds are looked at while requests wait.
    static constexpr int kTimeZoneTickMs = 100;
    // How often the alive checks' bound is looked at while one is pending.
    static constexpr int kChkWinsockMs = 100;
    // The event pop-up's height in pixels, for the rows that fit above the
    // bottom of the screen's free area.
    static constexpr int kPopupHeight = 180;

    struct LoadInput {
        FormCom::Host* host = nullptr;            // the component host (Form_COM)
        dravik::DravikControl* dravik = nullptr;  // its streaming control
        std::span<const double> timeZoneOffsets;  // g_TimeZoneOffsetTable
        std::span<int16_t> wallSeqFlags;          // g_WallSEQFlag
    };

    explicit Form_Service(QObject* parent = nullptr);
    ~Form_Service() override;

    // The start: false, with nothing done, while the program closes or
    // without a host or streaming control (or when already loaded).
    bool Form_Load(const LoadInput& in);
    // The end: restores nothing (no window procedure was replaced), writes
    // the unload line, takes the tray icon away and ends the event loop.
    void Form_Unload();
    // Re-captions the window's menus in the current language.
    void Form_Activate();

    // ---- public procedures of the window
    void Reg_Form(const std::string& form_name) { m_logic.Reg_Form(form_name); }
    void UnReg_Form(const std::string& form_name) { m_logic.UnReg_Form(form_name); }
    int16_t GetCloseState() const { return m_logic.GetCloseState(); }
    void SetHideInSystem() { m_logic.SetHideInSystem(); }

    // Where the tray icon's clicks and the tray and Language menus' items
    // go; null (the default) drops them.
    void SetTrayMenuActions(TrayMenuActions* actions) { m_actions = actions; }

    // The tray menu's "Event Synchronization Manually Update".
    void GetEventsFromZelm() { m_sync.GetEventsFromZelm(); }

    ServiceLogic& Logic() { return m_logic; }
    RecorderSync& Sync() { return m_sync; }
    ServiceMenus& Menus() { return m_menus; }
    TrayIcon& Tray() { return m_tray; }
    const QTimer& Timer(ServiceTimer timer) const { return m_timers[static_cast<std::size_t>(timer)]; }
    const QTimer& TimeZoneTimer() const { return m_timeZoneTimer; }
    const QTimer& Timer_ChkWinsock() const { return m_chkWinsock; }

    // ---- the component host's events
    void Live_ControlCOM_OnNotifyEvent(long lServiceID, const std::string& strContent) override;
    void VeskorCtrl1_ReceiveDevice(long DeviceCount) override;
    void Dravik_OnIMDetect(long ch, long mode, long peak, long peakTime, long count, long start) override;
    void Dravik_OnIMDetectStart(long ch, long mode, long timeInSec, long triggerId) override;
    void Dravik_OnGetEventPictureResult(long id, const std::string& path, long result, long ts) override;
    void Dravik_OnGetSnapshot(long id, long index, const std::string& path) override;
    void Dravik_OnConvertToAVIResult(long id, long result) override;
    void Dravik_OnRemoteHostEvent(long conn, long time, long event, long action, long actionCh,
                                  long actionTrigger, long ch, long extra) override;

    // ---- plain CGI replies, by tag
    void GetRecStartTime(int16_t rec, int16_t ch, const std::string& reply) override;
    void GetEvents(int16_t rec, int16_t ch, const std::string& reply) override;
    void GetTriggerReturn(int16_t rec, int16_t ch, const std::string& reply) override;
    void GetChannelStatusReturn(int16_t rec, int16_t ch, const std::string& reply) override;
    void GetNVRStatus(int16_t rec, int16_t ch, const std::string& reply) override;
    void CheckGetGIDReturn(int16_t rec, int16_t ch, const std::string& reply) override;
    void GetTimeZoneReturn(int16_t rec, int32_t status, const std::string& zone,
                           const std::string& summer) override;
    void RequestCompleted(const std::string& kind, int16_t rec, int32_t status,
                          const std::string& reply) override;

private:
    // ServiceSeams: the window side of the start.
    void AddTrayIcon() override;
    void BuildLanguageMenu() override;
    void EnableTimer(ServiceTimer timer) override;
    void SetDatabasePath(const std::string& path, const std::string& sizes) override;
    void SetTimeOutMSec(int32_t ms) override;
    void SetSnapshotPathCaption(const std::string& caption) override;
    ScreenArea FreeArea() override;
    int32_t PopupHeight() override;
    void CreateSubMenu() override;
    void CompleteFullscreenMenu() override;
    void SetLockItems(bool lockEnabled, bool unlockEnabled) override;
    // DetectionCalls: the streaming control.
    void Set_MD_ROI(int16_t mode, int32_t globalChannel, int32_t entry, int16_t columns,
                    int16_t rows) override;
    void SetMotionDetect(int32_t globalChannel, int32_t reserved, int32_t step, int32_t threshold,
                         int32_t sensitivity, int32_t minCells, int32_t holdOff,
                         int32_t maxInterval) override;
    void StartMotionDetect(int32_t globalChannel) override;
    void OpenChannelStream(int32_t& intelligentId, int32_t globalChannel, const std::string& address,
                           int32_t httpPort, int32_t videoPort, const std::string& user,
                           const std::string& password, int32_t channelId, int32_t reserved1,
                           int32_t reserved2, int32_t detectionMode) override;
    int32_t ConnectRemoteHost(const std::string& address, int32_t videoPort, const std::string& user,
                              const std::string& password) override;

    dravik::DravikControl& Dravik();
    void ConnectMenus();
    void ConnectSync();
    void WatchTimeZones();
    void WatchAliveChecks();

    ServiceMenus m_menus;
    TrayIcon m_tray;
    std::array<QTimer, kServiceTimers.size()> m_timers;
    QTimer m_timeZoneTimer;
    dravik::DravikControl* m_dravik = nullptr;
    TrayMenuActions* m_actions = nullptr;
    ServiceLogic m_logic;
    // The recorder checks and synchronisation steps (client/events).
    AliveSockets m_aliveSockets;
    QTimer m_chkWinsock;
    HostRecorderRequests m_requests;
    RecorderSync m_sync;
};
