/*
 * Joins the service's working parts to Qt: it owns the timers, menus, tray icon and part objects,
 * and mostly passes calls between them. Work enters by timer ticks, by menu and tray choices, and
 * by events and replies from the components, and is handed to the part that keeps its state. The
 * parts call back through the methods this class implements, many of which end in the streaming
 * control. The constructor makes the connections; Form_Load supplies the streaming control and the
 * host, and until then Dravik() throws. The timers run on the event loop, and a tick can stop its
 * own timer once no work is left.
 */
#include "client/service/Form_Service.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "client/events/MotionRegions.h"
#include "client/service/TrayMenuActions.h"
#include "client/service/TrayShell.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/command/ChannelStatusStore.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/notify/EventActions.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Storage.h"
#include "common/runtime/Module_PublicFunction_Time.h"
#include "common/runtime/Module_ToolBar.h"
#include "common/runtime/VornControl.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/QtTimerControl.h"
#include "session/VornControlCOM.h"
#include "streaming/DravikControl.h"
#include "streaming/Jorvel.h"

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The program's icon, or a plain mark of our own when it has none.
QIcon LogoIcon() {
    QIcon icon = QGuiApplication::windowIcon();
    if (!icon.isNull()) return icon;
    QPixmap mark(32, 32);
    mark.fill(QColor(0, 64, 128));
    QPainter p(&mark);
    p.setPen(Qt::white);
    p.drawText(mark.rect(), Qt::AlignCenter, QStringLiteral("C"));
    return QIcon(mark);
}

}  // namespace

// The picture box the session control draws a requested event picture
// into: each picture is written as a bitmap at the path of the request in
// hand (on the thread that decodes it).
class SnapshotCanvas final : public DrawCOM {
public:
    // Called before a picture is requested; the lock is needed because the drawing may happen on
    // another thread.
    void SetPath(const std::string& path) {
        std::lock_guard lock(m_mutex);
        m_path = path;
    }
    void DrawSnapshot(const unsigned char* rgb24, int width, int height) override {
        std::string path;
        {
            // The lock covers only the copy of the path, so writing the file does not hold up a
            // SetPath call.
            std::lock_guard lock(m_mutex);
            path = m_path;
        }
        // Without a path, pixels or a positive size nothing is written.
        if (path.empty() || !rgb24 || width <= 0 || height <= 0) return;
        // The image wraps the caller's buffer without copying it, so it must be saved before this
        // call returns. The row length is given because the rows are packed: 322 pixels take 966
        // bytes, while QImage would otherwise expect rows padded to a multiple of four, here 968.
        const QImage picture(rgb24, width, height, width * 3, QImage::Format_RGB888);
        picture.save(QString::fromStdString(path), "BMP");
    }

private:
    // Guards m_path, the only state the requesting and the decoding thread share.
    std::mutex m_mutex;
    std::string m_path;
};

// Several parts keep references into others, such as m_logic.bStartTimePending and
// m_intake.List_MDtrigger(). C++ initialises members in the order the class declares them, not in
// the order of this list, so m_logic, m_requests and m_intake must be declared before the parts
// built on them.
Form_Service::Form_Service(QObject* parent)
    : QObject(parent),
      m_logic(*this, QtTimerFactory()),
      m_retention(m_logic.bStartTimePending),
      m_sync(m_requests, m_aliveSockets, m_logic.bStartTimePending, {}, [this] { m_retention.StartPass(); }),
      m_intake(*this, m_logic.List_Event(), m_logic.bSystemMode, m_logic.iEventSnapshotState),
      m_recIndex(m_requests),
      m_discovery(m_requests.Names(),
                  {[this](int32_t n) { return m_host ? m_host->Components().GetIPAdd(n) : std::string(); },
                   [this] { return m_menus.mnu_AutoSearchNotify->isChecked(); },
                   [this] { return m_logic.bSystemMode == -1; },
                   [](const std::string& message, const std::string& title) {
                       Module_ToolBar::ShowTrayBalloon(message, title, Module_ToolBar::kNiifInfo, 1000);
                   }}),
      m_userIds(m_requests),
      m_eventPictures(*this, m_intake, m_logic.iEventSnapshotState),
      m_triggers(m_requests, m_intake.List_MDtrigger()),
      m_manualRec(m_requests, [this](int16_t rec) {
          int16_t r = rec;
          m_userIds.GetUserIDFromZelm(r);
      }) {
    setObjectName(QStringLiteral("Form_Service"));
    m_snapPic = std::make_shared<SnapshotCanvas>();
    // Gives each timer of the table its object name and interval without starting it. The enum
    // value is the index into m_timers, so the two must stay in step.
    for (const ServiceTimerRow& row : kServiceTimers) {
        QTimer& t = m_timers[static_cast<std::size_t>(row.timer)];
        t.setObjectName(QString::fromLatin1(row.name));
        t.setInterval(row.intervalMs);
        // Their ticks are the housekeeping of the event intake, the
        // synchronisation and the exit, each connected by its own part
        // (the recorder checks and synchronisation: ConnectSync).
    }
    m_timeZoneTimer.setInterval(kTimeZoneTickMs);
    // Each tick is followed by a new look at the pending zones, so the timer stops itself once
    // none is left.
    connect(&m_timeZoneTimer, &QTimer::timeout, this, [this] {
        m_logic.TimeZoneTick();
        WatchTimeZones();
    });
    ConnectMenus();
    ConnectSync();
    // Installs the timer and busy functions with no windows yet; a later call replaces the whole
    // set once there are walls to drive.
    SetWallSequenceWindows({}, {});
    connect(&m_timers[static_cast<std::size_t>(ServiceTimer::Timer_VW_SEQ)], &QTimer::timeout, this,
            [this] { m_wallSequence.Tick(); });
    // Must come before ConnectShell and the system-mode hook, whose handlers use m_shell without a
    // check. The menus connected earlier do check m_actions, which points into the shell and does
    // not own it.
    m_shell = std::make_unique<TrayShell>(*this);
    m_actions = &m_shell->Tray();
    ConnectShell();
    // The housekeeping tick's system-mode duties (a pending switch, the LAN
    // searches) are the tray shell's; a tick that starts a search hands no
    // event on.
    m_logic.OnSystemModeTick([this] { return m_shell->Timer_Event_Timer(); });
}

// The timers stop first, so no tick can run into parts that are being taken down; the pop-ups and
// the tray icon follow while their owners still exist.
Form_Service::~Form_Service() {
    for (QTimer& t : m_timers) t.stop();
    m_Popup.UnloadAll();
    m_tray.Remove();
}

bool Form_Service::Form_Load(const LoadInput& in) {
    // Without a streaming control the load is refused before anything has been changed.
    if (!in.dravik) return false;
    m_dravik = in.dravik;
    m_snapshots.SetDravik(in.dravik);
    m_Popup.SetDravik(in.dravik);
    // The control is stored before this call because window methods the logic can use, such as
    // SetDatabasePath, go through Dravik(), which throws while it is null.
    const bool loaded = m_logic.Form_Load({in.host, in.timeZoneOffsets, in.wallSeqFlags});
    // Done whatever the result, so the time zone timer matches what the logic has pending even
    // after a load that returned false.
    WatchTimeZones();
    if (loaded) {
        m_intake.Form_Load();
        m_eventPictures.Form_Load();
        // Until this is set, the discovery's address look-up answers with an empty string.
        m_host = in.host;
        PlacePopups();
        // From here the program ends through the exit sequence only: system
        // mode closes every window, and the exit's own unloading of the last
        // one must not end the event loop before the database and the tray
        // icon are let go.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // The synchronisation was built on m_requests, so the requests get their host before its
        // own load begins.
        m_requests.SetHost(in.host);
        m_sync.Form_Load();
        WatchAliveChecks();
    }
    return loaded;
}

// Stops the ticks, logs the end, removes the icon and ends the event loop. The exit sequence
// reaches its last state only after the windows and the database have been released, so nothing
// here relies on them.
void Form_Service::Form_Unload() {
    for (QTimer& t : m_timers) t.stop();
    m_timeZoneTimer.stop();
    m_chkWinsock.stop();
    // A failure to write the log row is swallowed, because the lines after it must still run for
    // the program to end.
    try {
        Module_Log::LogSave(
            Module_Log::kAppTitle, Module_Log::kLogSys, g_LoginUser,
            "Form_Service - Form_Unload : ", Module_PublicFunction::GeneralDateText(modTimeZone::LocalNow()));
    } catch (...) {
    }
    m_tray.Remove();
    // Needed explicitly, since Form_Load switched off quitting with the last closed window.
    QCoreApplication::quit();
}

void Form_Service::Form_Activate() {
    for (QMenu* menu : {&m_menus.mnu_lang, &m_menus.mnu_HideMenu, &m_menus.mnu_Fullscreen,
                        &m_menus.mnu_Snapshot, &m_menus.mnu_VideoWall})
        UiLanguage::ChangeLanguage(menu);
}

void Form_Service::SetHideInSystem() {
    m_shell->Mode().SetHideInSystem(false);
}

void Form_Service::HideinSystem() {
    m_shell->Mode().HideinSystem();
}

void Form_Service::SetCloseSystem() {
    // Called without an argument, so an exit begun here does not start the setup program.
    m_shell->Exit().SetCloseSystem();
}

void Form_Service::SetShellWindows(ShellWindows* windows) {
    m_shell->SetWindows(windows);
}

void Form_Service::SetWallSequenceWindows(std::function<wall::IWallWindow*(int)> walls,
                                          std::function<void(int16_t, const std::string&)> patternShown) {
    // A fresh set is built on each call and replaces the old one entirely, so empty arguments also
    // remove windows and a patternShown callback given before.
    wall::WallSequence::Seams seams;
    seams.setTimer = [this](bool on) { SetTimerEnabled(ServiceTimer::Timer_VW_SEQ, on); };
    seams.timerEnabled = [this] { return Timer(ServiceTimer::Timer_VW_SEQ).isActive(); };
    // Before the load there is no control, and the sequence is then told it is not busy.
    seams.isBusy = [this] { return m_dravik && m_dravik->IsBusy() != 0; };
    seams.wall = std::move(walls);
    seams.patternShown = std::move(patternShown);
    m_wallSequence.SetSeams(std::move(seams));
}

void Form_Service::SetTimerEnabled(ServiceTimer timer, bool enabled) {
    QTimer& t = m_timers[static_cast<std::size_t>(timer)];
    if (enabled) {
        // Starting a timer that already runs begins its interval again, so enabling it twice puts
        // off the next tick.
        t.start();
    } else {
        t.stop();
    }
}

// Timer_Close is left out because its ticks drive the exit sequence; stopping it would leave an
// exit that has begun standing still.
void Form_Service::StopWork() {
    for (const ServiceTimerRow& row : kServiceTimers)
        if (row.timer != ServiceTimer::Timer_Close) SetTimerEnabled(row.timer, false);
    m_timeZoneTimer.stop();
    m_chkWinsock.stop();
}

void Form_Service::ConnectShell() {
    const auto timer = [this](ServiceTimer t) { return &m_timers[static_cast<std::size_t>(t)]; };
    connect(timer(ServiceTimer::Timer_Close), &QTimer::timeout, this,
            [this] { m_shell->Exit().Timer_Close_Timer(); });
    // The housekeeping timer and the service timers the exit waits for stop
    // themselves on their first tick once the exit has begun.
    for (ServiceTimer t : {ServiceTimer::Timer_Event, ServiceTimer::Timer_Process, ServiceTimer::Timer_SynRec,
                           ServiceTimer::Timer_MDTriProc}) {
        QTimer* q = timer(t);
        // These connections are made after those of ConnectSync, and Qt calls the receivers in the
        // order of connection, so the tick that stops a timer still does its usual work first.
        connect(q, &QTimer::timeout, this, [q] {
            if (g_bClosing != 0) q->stop();
        });
    }
}

void Form_Service::WatchTimeZones() {
    if (m_logic.TimeZonesPending()) {
        // The check matters: this runs after each time zone reply, and starting a running timer
        // again would push its next tick back each time.
        if (!m_timeZoneTimer.isActive()) m_timeZoneTimer.start();
    } else {
        m_timeZoneTimer.stop();
    }
}

// Lets the socket check timer run only while alive checks are pending. It is called after each
// step that can add or finish one, and leaves a running timer's interval alone.
void Form_Service::WatchAliveChecks() {
    if (m_sync.Alive().Pending()) {
        if (!m_chkWinsock.isActive()) m_chkWinsock.start();
    } else {
        m_chkWinsock.stop();
    }
}

void Form_Service::ConnectSync() {
    m_aliveSockets.SetCheck(&m_sync.Alive());
    m_chkWinsock.setObjectName(QStringLiteral("Timer_ChkWinsock"));
    m_chkWinsock.setInterval(kChkWinsockMs);
    // Ties a timer to a part's tick, whose result says whether there is more to do: false stops
    // the timer until something enables it again. The tick is copied into the connection, since it
    // has to outlive this function.
    const auto on = [this](ServiceTimer timer, auto&& tick) {
        QTimer* t = &m_timers[static_cast<std::size_t>(timer)];
        connect(t, &QTimer::timeout, this, [t, tick] {
            if (!tick()) t->stop();
        });
    };
    // A round of recorder checks can leave checks pending, so the faster look at the sockets is
    // switched on right after it. The round itself repeats for as long as the timer is enabled.
    on(ServiceTimer::Timer_CkZelmisLive, [this] {
        m_sync.Timer_CkZelmisLive();
        WatchAliveChecks();
        return true;
    });
    on(ServiceTimer::Timer_GetStartTime, [this] { return m_sync.Timer_GetStartTime(); });
    on(ServiceTimer::timer_NVRSync0, [this] {
        m_sync.timer_NVRSync0();
        return true;
    });
    // This tick belongs to the event pictures and not to m_sync, unlike that of timer_NVRSync0.
    on(ServiceTimer::timer_NVRSync1, [this] { return m_eventPictures.timer_NVRSync1(); });
    on(ServiceTimer::Timer_MDTriProc, [this] { return m_triggers.Timer_MDTriProc(); });
    // The result is the wait in milliseconds until the next step: 5000 sets the interval to five
    // seconds and keeps the timer on, while 0 or less stops it.
    on(ServiceTimer::Timer_ManualRec, [this] {
        const int next = m_manualRec.Timer_ManualRec();
        if (next > 0) m_timers[static_cast<std::size_t>(ServiceTimer::Timer_ManualRec)].setInterval(next);
        return next > 0;
    });
    // The live events and the synchronised ones share the writer's tick.
    on(ServiceTimer::Timer_Process, [this] { return m_intake.Timer_Process(); });
    // The result comes from the logic, which asks the tray shell through the hook set at the end
    // of the constructor.
    on(ServiceTimer::Timer_Event, [this] { return m_logic.Timer_Event(); });
    on(ServiceTimer::Timer_SynRec, [this] { return m_recIndex.Timer_SynRec(); });
    // The retention and the device discovery share this timer; it keeps running whatever they do.
    on(ServiceTimer::Timer_DeleteData, [this] {
        m_retention.Timer_DeleteData_Timer();
        m_discovery.Tick();
        return true;
    });
    connect(&m_chkWinsock, &QTimer::timeout, this, [this] {
        m_sync.Timer_ChkWinsock();
        WatchAliveChecks();
    });
}

void Form_Service::ConnectMenus() {
    // Every choice goes to the installed actions, looked up at the click.
    const auto to = [this](QAction* item, void (TrayMenuActions::*handler)()) {
        // The handler is a member pointer and m_actions is read only when the item is chosen, so
        // the menus can be connected before the shell exists.
        connect(item, &QAction::triggered, this, [this, handler] {
            if (m_actions) (m_actions->*handler)();
        });
    };
    to(m_menus.mnu_MainViewer, &TrayMenuActions::mnu_MainViewer_Click);
    to(m_menus.mnu_Setup, &TrayMenuActions::mnu_Setup_Click);
    to(m_menus.mnu_EventNotify, &TrayMenuActions::mnu_EventNotify_Click);
    to(m_menus.mnu_AutoSearchNotify, &TrayMenuActions::mnu_AutoSearchNotify_Click);
    to(m_menus.mnu_ManualEventSync, &TrayMenuActions::mnu_ManualEventSync_Click);
    to(m_menus.mnu_Lock, &TrayMenuActions::mnu_Lock_Click);
    to(m_menus.mnu_Unlock, &TrayMenuActions::mnu_Unlock_Click);
    to(m_menus.mnu_About, &TrayMenuActions::mnu_About_Click);
    to(m_menus.mnu_Exit, &TrayMenuActions::mnu_Exit_Click);
    // This entry is a submenu, which reports that it is about to open instead of being triggered,
    // so its handler runs before the items are shown.
    connect(&m_menus.mnu_HideMenu, &QMenu::aboutToShow, this, [this] {
        if (m_actions) m_actions->mnu_HideMenu_Click();
    });
    // Connected to the menu and not to its items, so languages added later by BuildLanguageMenu
    // are covered. The handler gets the position in mnu_SubLang: the third item gives 2, and an
    // item not in the list is ignored.
    connect(&m_menus.mnu_lang, &QMenu::triggered, this, [this](QAction* item) {
        const auto& items = m_menus.mnu_SubLang;
        const auto at = std::find(items.begin(), items.end(), item);
        if (m_actions && at != items.end())
            m_actions->mnu_SubLang_Click(static_cast<int16_t>(at - items.begin()));
    });
    connect(&m_tray, &TrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (!m_actions) return;
        using A = TrayMenuActions;
        // Translates Qt's reasons into the mouse codes PicOn_MouseMove expects: the context
        // request becomes a right button press, a double click stays one, and a single click
        // becomes a left button release. Other reasons, such as the middle button, do nothing.
        switch (reason) {
            case QSystemTrayIcon::Context:
                m_actions->PicOn_MouseMove(A::kRightButton, A::kRightButtonDown);
                break;
            case QSystemTrayIcon::DoubleClick:
                m_actions->PicOn_MouseMove(A::kLeftButton, A::kLeftButtonDoubleClick);
                break;
            case QSystemTrayIcon::Trigger:
                m_actions->PicOn_MouseMove(A::kLeftButton, A::kLeftButtonUp);
                break;
            default:
                break;
        }
    });
}

// ---------------------------------------------------------------- the start's window side

void Form_Service::AddTrayIcon() {
    m_tray.Add(LogoIcon(), ServiceLogic::kTrayTip);
}

void Form_Service::BuildLanguageMenu() {
    m_menus.BuildLanguageMenu();
}

void Form_Service::EnableTimer(ServiceTimer timer) {
    m_timers[static_cast<std::size_t>(timer)].start();
}

void Form_Service::SetDatabasePath(const std::string& path, const std::string& sizes) {
    Dravik().SetDatabasePath(Q(path), Q(sizes));
}

void Form_Service::SetTimeOutMSec(int32_t ms) {
    Dravik().SetTimeOutMSec(ms);
}

void Form_Service::SetSnapshotPathCaption(const std::string& caption) {
    m_menus.mnu_Snapshot_Path->setText(Q(caption));
}

ScreenArea Form_Service::FreeArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect free = screen->availableGeometry();
    // Returns the top and the edge just below the area: top 30 and height 1010 give {30, 1040}.
    // QRect::bottom() would give 1039. Without a screen both values are zero.
    return {free.top(), free.top() + free.height()};
}

int32_t Form_Service::PopupHeight() {
    return kPopupHeight;
}

void Form_Service::CreateSubMenu() {
    m_paneMenus.CreateSubMenu();
}

void Form_Service::CompleteFullscreenMenu() {
    m_menus.CompleteFullscreenMenu();
}

void Form_Service::SetLockItems(bool lockEnabled, bool unlockEnabled) {
    m_menus.mnu_Lock->setEnabled(lockEnabled);
    m_menus.mnu_Unlock->setEnabled(unlockEnabled);
}

// ---------------------------------------------------------------- the streaming control

dravik::DravikControl& Form_Service::Dravik() {
    // Turns a call made before Form_Load into an exception, which a caller's guard or handler can
    // deal with, instead of a null dereference.
    if (!m_dravik) throw std::logic_error("no streaming control");
    return *m_dravik;
}

void Form_Service::Set_MD_ROI(int16_t mode, int32_t globalChannel, int32_t entry, int16_t columns,
                              int16_t rows) {
    // Fetched once before the cells are walked, so a missing control fails the whole call before
    // any cell has been written.
    dravik::DravikControl& control = Dravik();
    MotionRegions::Set_MD_ROI(
        [&control](int32_t g, int32_t row, int32_t column, int32_t value) {
            int channel = g;
            control.SetMotionCell(channel, row, column, value);
        },
        mode, globalChannel, entry, columns, rows);
}

void Form_Service::SetMotionDetect(int32_t globalChannel, int32_t reserved, int32_t step, int32_t threshold,
                                   int32_t sensitivity, int32_t minCells, int32_t holdOff,
                                   int32_t maxInterval) {
    Dravik().SetMotionDetect(globalChannel, reserved, step, threshold, sensitivity, minCells, holdOff,
                             maxInterval);
}

void Form_Service::StartMotionDetect(int32_t globalChannel) {
    Dravik().StartMotionDetect(globalChannel);
}

void Form_Service::OpenChannelStream(int32_t& intelligentId, int32_t globalChannel,
                                     const std::string& address, int32_t httpPort, int32_t videoPort,
                                     const std::string& user, const std::string& password, int32_t channelId,
                                     int32_t reserved1, int32_t reserved2, int32_t detectionMode) {
    // Works on a copy and stores it back only after the call returns. DetectionSetup passes an
    // element of the recorder table here, which therefore keeps its old id when opening the stream
    // throws.
    int id = intelligentId;
    QString secret = Q(password);
    Dravik().OpenChannelStream(id, globalChannel, Q(address), httpPort, videoPort, Q(user), secret, channelId,
                               reserved1, reserved2, detectionMode);
    intelligentId = id;
}

int32_t Form_Service::ConnectRemoteHost(const std::string& address, int32_t videoPort,
                                        const std::string& user, const std::string& password) {
    QString secret = Q(password);
    return Dravik().ConnectRemoteHost(Q(address), videoPort, Q(user), secret);
}

// ---------------------------------------------------------------- events and replies
// The intake of events, snapshots and the replies below belongs to the
// parts of the window that handle them; until they are connected the
// window takes them without effect.

void Form_Service::Dravik_OnConvertToAVIResult(long, long) {}

void Form_Service::GetTriggerReturn(int16_t rec, int16_t ch, const std::string& reply) {
    m_triggers.GetMDTriggerReturn(rec, ch, reply);
}

void Form_Service::VornControlCOM_OnRequestSnapshot(long lID, long lStatus) {
    m_eventPictures.OnRequestSnapshot(static_cast<int32_t>(lID), static_cast<int32_t>(lStatus));
}

void Form_Service::GetNVRStatus(int16_t rec, int16_t ch, const std::string& reply) {
    // The overview's callbacks are optional; with none installed the answer is dropped.
    if (m_overviewReplies.answer) m_overviewReplies.answer(rec, ch, reply);
}

void Form_Service::Dravik_OnGetSnapshot(long id, long index, const std::string& path) {
    m_snapshots.Dravik_OnGetSnapshot(id, index, path);
}

void Form_Service::GetRecStartTime(int16_t rec, int16_t ch, const std::string& reply) {
    m_sync.GetRecStartTime(rec, ch, reply);
}

void Form_Service::GetEvents(int16_t rec, int16_t ch, const std::string& reply) {
    m_sync.GetEvents(rec, ch, reply);
}

void Form_Service::GetChannelStatusReturn(int16_t rec, int16_t, const std::string& reply) {
    // The main viewer's "camstatus_mv" answers; ignored while it has no recorder chosen.
    std::string why;
    const auto result = ChannelStatusStore::StoreCamStatusAnswer(ChannelStatusStore::Writer::ViewerAnswer,
                                                                 rec, reply, g_iSelectedZelmNo, &why);
    // A stored answer and one that came with no recorder chosen are both normal and stay silent;
    // other results are logged with the reason the store gave.
    if (result != ChannelStatusStore::AnswerResult::Stored &&
        result != ChannelStatusStore::AnswerResult::NotChosen)
        Module_Log::LogError("Form_Service - GetChannelStatusReturn", why);
}

void Form_Service::RequestCompleted(const std::string& kind, int16_t rec, int32_t status,
                                    const std::string& reply) {
    // Each completion is offered to the synchronisation first and then to the overview, if that is
    // connected. Only the synchronisation gets the reply's text.
    m_sync.RequestCompleted(kind, rec, status, reply);
    if (m_overviewReplies.completed) m_overviewReplies.completed(kind, rec, status);
}

void Form_Service::VeskorCtrl1_ReceiveDevice(long DeviceCount) {
    m_discovery.VeskorCtrl1_ReceiveDevice(DeviceCount);
}

void Form_Service::GetUserIDReturn(int16_t rec, int32_t status, const std::string& uid) {
    m_userIds.GetUserIDReturn(rec, status, uid);
}

void Form_Service::CheckGetGIDReturn(int16_t rec, int16_t, const std::string& reply) {
    m_logic.CheckGetGIDReturn(rec, reply);
    // The answer can change which recorders still wait for a time zone, so the timer is started or
    // stopped to match.
    WatchTimeZones();
}

void Form_Service::GetTimeZoneReturn(int16_t rec, int32_t status, const std::string& zone,
                                     const std::string& summer) {
    m_logic.GetTimeZoneReturn(rec, status, zone, summer);
    WatchTimeZones();
}

// ---------------------------------------------------------------- the live events
// The components' values are 32-bit; the host's forwarding widens them.

namespace {

// On 64-bit Linux long is wider than 32 bits; a value that was widened from 32 bits comes back
// unchanged, so -1 stays -1.
int32_t I(long v) {
    return static_cast<int32_t>(v);
}

}  // namespace

void Form_Service::Live_ControlCOM_OnNotifyEvent(long lServiceID, const std::string& strContent) {
    m_intake.Live_ControlCOM_OnNotifyEvent(I(lServiceID), strContent);
}

void Form_Service::Dravik_OnIMDetect(long ch, long mode, long peak, long peakTime, long count, long start) {
    m_intake.Dravik_OnIMDetect(I(ch), I(mode), I(peak), I(peakTime), I(count), I(start));
}

void Form_Service::Dravik_OnIMDetectStart(long ch, long mode, long timeInSec, long triggerId) {
    m_intake.Dravik_OnIMDetectStart(I(ch), I(mode), I(timeInSec), I(triggerId));
}

void Form_Service::Dravik_OnGetEventPictureResult(long id, const std::string& path, long result, long ts) {
    m_intake.Dravik_OnGetEventPictureResult(I(id), path, I(result), I(ts));
}

void Form_Service::Dravik_OnRemoteHostEvent(long conn, long time, long event, long action, long actionCh,
                                            long actionTrigger, long ch, long extra) {
    m_intake.Dravik_OnRemoteHostEvent(I(conn), I(time), I(event), I(action), I(actionCh), I(actionTrigger),
                                      I(ch), I(extra));
}

void Form_Service::DravikResetEvent(int32_t globalChannel, int32_t kind, int32_t triggerId) {
    // The control takes three trigger numbers; the id goes first and the other two are zero.
    std::array<int32_t, 3> trigger{triggerId, 0, 0};
    Dravik().ResetEvent(globalChannel, kind, trigger);
}

void Form_Service::RefreshResetLists() {
    if (m_refreshResetLists) m_refreshResetLists();
}

void Form_Service::RequestEventPicture(int32_t requestId, int32_t globalChannel, const std::string& folder,
                                       const std::string& fileName) {
    Dravik().RequestEventPicture(requestId, globalChannel, Q(folder), Q(fileName), 1, 1, 1);
}

void Form_Service::RunEventAction(const std::string& group, int32_t globalChannel, const std::string& text) {
    Module_PublicFunction::RunEventAction(group, globalChannel, text);
}

void Form_Service::PopuOpen(int32_t globalChannel, int32_t eventTime) {
    // An installed handler takes the place of the window's own pop-ups. Those need the streaming
    // control, so with neither present the event opens nothing.
    if (m_popuOpen) {
        m_popuOpen(globalChannel, eventTime);
    } else if (m_dravik) {
        m_Popup.Logic().PopuOpen(globalChannel, eventTime);
    }
}

void Form_Service::PlacePopups() {
    // The service logic measured the free area in pixels at its start.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Takes the full width of the screen and not the free area; without a screen it is 0.
    const int32_t width = screen ? screen->geometry().width() : 0;
    constexpr int32_t twips = PopupLogic::kTwipsPerPixel;
    // The pop-up logic counts in twips, so both pixel values are multiplied. The task bar position
    // and the row count come from m_logic, so this must run after the logic's load has succeeded.
    m_Popup.Logic().SetPlacement({width * twips, m_logic.m_lTaskbarTop * twips, m_logic.iPopupRows});
}

bool Form_Service::EventNotifyChecked() {
    return m_menus.mnu_EventNotify->isChecked();
}

std::string Form_Service::StoragePath() {
    return Module_PublicFunction::GetStoragePath();
}

// ---------------------------------------------------------------- event pictures

void Form_Service::GetEventSnapshot(int32_t globalChannel, const ZelmInfo& recorder, int32_t channelId,
                                    int32_t eventTime, const std::string& folder,
                                    const std::string& fileName) {
    Dravik().GetEventSnapshot(globalChannel, Q(recorder.sZelm_IP), recorder.iZelm_VideoPort,
                              Q(recorder.sZelm_UserName), Q(recorder.sZelm_Password), channelId, eventTime,
                              Q(folder), Q(fileName), 0);
}

int32_t Form_Service::VornSessionStatus(int16_t rec) {
    const VornControlItem* session = VornControl::SessionOf(rec);
    // Gives -1 both when the recorder has no session and when the session has no valid service id;
    // otherwise the stored service status is returned.
    return session && session->iServiceID >= 0 ? session->iServiceStatus : -1;
}

int32_t Form_Service::RequestSnapshot(int16_t rec, int32_t chNumber, int32_t eventTime, int32_t requestId,
                                      const std::string& bitmapPath) {
    const VornControlItem* session = VornControl::SessionOf(rec);
    // Takes the host form only if it already exists. A missing form, missing real components or a
    // session without a valid service id all end in -1 before the canvas is touched.
    Form_COM* com = Form_COM::Existing();
    RealComponents* real = com ? com->Real() : nullptr;
    if (!session || session->iServiceID < 0 || !real) return -1;
    // The path has to be in place before the request goes out, because the picture can be decoded
    // on another thread. The canvas holds a single path, so requests must follow one another: a
    // new one changes where the next drawn picture is written.
    m_snapPic->SetPath(bitmapPath);
    return static_cast<int32_t>(real->VornControlCOM().RequestSnapshot(session->iServiceID, m_snapPic.get(),
                                                                       chNumber, eventTime, requestId));
}

bool Form_Service::ConvertBMPToJPG(const std::string& bitmapPath, const std::string& jpegPath) {
    // The encoder lives only for this one conversion, so no state is carried from one picture to
    // the next; its result is returned as it is.
    jorvel::Jorvel JorvelCtrl1;  // the window's picture encoder
    return JorvelCtrl1.ConvertBMPToJPG(Q(bitmapPath), Q(jpegPath));
}
