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
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "client/events/EventIntake.h"
#include "client/events/EventSnapshots.h"
#include "client/events/RecIndexSync.h"
#include "client/events/RecorderRequests.h"
#include "client/events/RecorderSync.h"
#include "client/events/RecorderTriggers.h"
#include "client/events/ServiceHousekeeping.h"
#include "client/popup/Form_Popup.h"
#include "client/service/PaneMenus.h"
#include "client/service/ServiceLogic.h"
#include "client/service/ServiceMenus.h"
#include "client/snapshot/SnapshotService.h"
#include "client/wall/WallSequence.h"
#include "common/command/Form_COM.h"
#include "common/command/ReplyRouting.h"
#include "common/ui/AliveSockets.h"
#include "common/ui/TrayIcon.h"

class ShellWindows;
class SnapshotCanvas;
class TrayMenuActions;
class TrayShell;
namespace dravik {
class DravikControl;
}

class Form_Service final : public QObject,
                           public FormCom::ServiceTargets,
                           public Module_Parameter_Main::PlainReplyTargets,
                           private ServiceSeams,
                           private IntakeCalls,
                           private EventSnapshotCalls {
    Q_OBJECT

public:
    // How often the time zones' bounds are looked at while requests wait.
    static constexpr int kTimeZoneTickMs = 100;
    // How often the alive checks' bound is looked at while one is pending.
    static constexpr int kChkWinsockMs = 100;
    // The event pop-up's height in pixels, for the rows that fit above the
    // bottom of the screen's free area.
    // (the step between the pop-ups' rows).
    static constexpr int kPopupHeight = PopupLogic::kRowStep / PopupLogic::kTwipsPerPixel;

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
    // System mode at the housekeeping timer's next tick (refused without a
    // tray: the main viewer opens instead).
    void SetHideInSystem();
    void HideinSystem();
    // The orderly exit (once; later calls change nothing).
    void SetCloseSystem();

    // The tray menu, system mode, language switch, screen lock and exit.
    TrayShell& Shell() { return *m_shell; }
    // The program's other windows, for those; null: none.
    void SetShellWindows(ShellWindows* windows);
    // Where the tray icon's clicks and the tray and Language menus' items
    // go: the window's own TrayShell unless another is set; null drops them.
    void SetTrayMenuActions(TrayMenuActions* actions) { m_actions = actions; }
    // Starts or stops one of the window's timers.
    void SetTimerEnabled(ServiceTimer timer, bool enabled);
    // Stops every timer but Timer_Close: the exit's last seconds run
    // nothing that reaches the components or the database.
    void StopWork();

    // The tray menu's "Event Synchronization Manually Update".
    void GetEventsFromZelm() { m_sync.GetEventsFromZelm(); }
    // Where the recorder overview's "camstatus_overview" answers go, and
    // the completions of every transmit request (the overview repaints a
    // recorder's row when its GetCHSt reply was parsed): to its poller,
    // which outlives the window. Unset members drop them.
    struct OverviewReplies {
        std::function<void(int16_t rec, int16_t ch, const std::string& reply)> answer;
        std::function<void(const std::string& kind, int16_t rec, int32_t status)> completed;
    };
    void SetOverviewReplies(OverviewReplies to) { m_overviewReplies = std::move(to); }

    // The user id of a plain recorder for manual-recording requests, asked
    // without waiting (the answer lands in g_ZelmUserID).
    void GetUserIDFromZelm(int16_t& rec) { m_userIds.GetUserIDFromZelm(rec); }

    // Manual snapshots and event pictures: the viewer, the results, the
    // snapshot pop-up's Save.
    SnapshotService& Snapshots() { return m_snapshots; }
    void mnu_Snapshot_savetojpg_Click() { m_snapshots.mnu_Snapshot_savetojpg_Click(); }

    // A reset grid's double-click: the event of entry lEventIndex of the
    // reset list is reset (EventReset::ResetEvent; throws when it fails).
    void ResetEvent(int32_t lEventIndex, const std::string& sType, int32_t lChannel, int32_t lTimestamp,
                    int32_t lTriggerID) {
        m_intake.ResetEvent(lEventIndex, sType, lChannel, lTimestamp, lTriggerID);
    }
    // Where the event intake's other windows are reached: the reset grids
    // of the loaded windows, and the event pop-ups. Unset: nothing.
    void SetRefreshResetLists(std::function<void()> refresh) { m_refreshResetLists = std::move(refresh); }
    // Where events open pop-ups: the window's own (Popups()) unless another
    // is set.
    void SetPopuOpen(std::function<void(int32_t globalChannel, int32_t eventTime)> open) {
        m_popuOpen = std::move(open);
    }
    // The event pop-ups of system mode.
    PopupForms& Popups() { return m_Popup; }
    // Event pictures, trigger forwarding, manual-recording refresh.
    EventSnapshots& EventPictures() { return m_eventPictures; }
    TriggerForwarding& Triggers() { return m_triggers; }
    ManualRecRefresh& ManualRec() { return m_manualRec; }

    ServiceLogic& Logic() { return m_logic; }
    // The video walls' pattern sequence, stepped by Timer_VW_SEQ; its
    // timer and streaming control are the window's, its walls and console
    // the program's (SetSeams keeps the first two).
    wall::WallSequence& WallSeq() { return m_wallSequence; }
    void SetWallSequenceWindows(std::function<wall::IWallWindow*(int)> walls,
                                std::function<void(int16_t, const std::string&)> patternShown);
    RecorderSync& Sync() { return m_sync; }
    EventIntake& Intake() { return m_intake; }
    RecIndexSync& RecIndex() { return m_recIndex; }
    RetentionPass& Retention() { return m_retention; }
    DiscoveryNotice& Discovery() { return m_discovery; }
    ServiceMenus& Menus() { return m_menus; }
    // The pop-ups of the full-screen windows' and the walls' panes.
    PaneMenus& PanePopups() { return m_paneMenus; }
    TrayIcon& Tray() { return m_tray; }
    const QTimer& Timer(ServiceTimer timer) const { return m_timers[static_cast<std::size_t>(timer)]; }
    // The main viewer's tiles run the manual-record timer.
    QTimer& Timer(ServiceTimer timer) { return m_timers[static_cast<std::size_t>(timer)]; }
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
    void VornControlCOM_OnRequestSnapshot(long lID, long lStatus) override;

    // ---- plain CGI replies, by tag
    void GetRecStartTime(int16_t rec, int16_t ch, const std::string& reply) override;
    void GetEvents(int16_t rec, int16_t ch, const std::string& reply) override;
    void GetTriggerReturn(int16_t rec, int16_t ch, const std::string& reply) override;
    void GetChannelStatusReturn(int16_t rec, int16_t ch, const std::string& reply) override;
    void GetNVRStatus(int16_t rec, int16_t ch, const std::string& reply) override;
    void CheckGetGIDReturn(int16_t rec, int16_t ch, const std::string& reply) override;
    void GetTimeZoneReturn(int16_t rec, int32_t status, const std::string& zone,
                           const std::string& summer) override;
    void GetUserIDReturn(int16_t rec, int32_t status, const std::string& uid) override;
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
    // IntakeCalls: the event intake's calls out.
    void DravikResetEvent(int32_t globalChannel, int32_t kind, int32_t triggerId) override;
    void RefreshResetLists() override;
    void RequestEventPicture(int32_t requestId, int32_t globalChannel, const std::string& folder,
                             const std::string& fileName) override;
    void RunEventAction(const std::string& group, int32_t globalChannel, const std::string& text) override;
    void PopuOpen(int32_t globalChannel, int32_t eventTime) override;
    bool EventNotifyChecked() override;
    // IntakeCalls and EventSnapshotCalls: GetStoragePath.
    std::string StoragePath() override;
    // EventSnapshotCalls: the streaming, session and picture controls.
    void GetEventSnapshot(int32_t globalChannel, const ZelmInfo& recorder, int32_t channelId,
                          int32_t eventTime, const std::string& folder, const std::string& fileName) override;
    int32_t VornSessionStatus(int16_t rec) override;
    int32_t RequestSnapshot(int16_t rec, int32_t chNumber, int32_t eventTime, int32_t requestId,
                            const std::string& bitmapPath) override;
    bool ConvertBMPToJPG(const std::string& bitmapPath, const std::string& jpegPath) override;

    dravik::DravikControl& Dravik();
    void ConnectMenus();
    void ConnectSync();
    void WatchTimeZones();
    void WatchAliveChecks();
    void ConnectShell();
    // Where the pop-ups stack, from the screen and the free area measured at the start.
    void PlacePopups();

    ServiceMenus m_menus;
    SnapshotService m_snapshots{m_menus};
    TrayIcon m_tray;
    std::array<QTimer, kServiceTimers.size()> m_timers;
    QTimer m_timeZoneTimer;
    dravik::DravikControl* m_dravik = nullptr;
    TrayMenuActions* m_actions = nullptr;
    ServiceLogic m_logic;
    wall::WallSequence m_wallSequence;
    PaneMenus m_paneMenus{m_menus, m_logic.iFullScreenSelCH, m_logic.iVideoWallSelCH};
    // The recorder checks and synchronisation steps (client/events).
    AliveSockets m_aliveSockets;
    QTimer m_chkWinsock;
    HostRecorderRequests m_requests;
    // Housekeeping: the retention pass starts when the first-recording-time
    // query completes a cycle.
    RetentionPass m_retention;
    RecorderSync m_sync;
    // The live events (client/events).
    EventIntake m_intake;
    std::function<void()> m_refreshResetLists;
    std::function<void(int32_t, int32_t)> m_popuOpen;
    RecIndexSync m_recIndex;
    DiscoveryNotice m_discovery;
    RecorderUserIds m_userIds;
    EventSnapshots m_eventPictures;
    std::shared_ptr<SnapshotCanvas> m_snapPic;
    TriggerForwarding m_triggers;
    ManualRecRefresh m_manualRec;
    PopupForms m_Popup;
    FormCom::Host* m_host = nullptr;
    OverviewReplies m_overviewReplies;
    // Last, so it goes first: its dialogs and the exit reach the rest.
    std::unique_ptr<TrayShell> m_shell;
};
