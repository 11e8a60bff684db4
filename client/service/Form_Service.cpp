#include "client/service/Form_Service.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <stdexcept>

#include "client/service/TrayMenuActions.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/command/ChannelStatusStore.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Time.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/QtTimerControl.h"
#include "streaming/DravikControl.h"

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

Form_Service::Form_Service(QObject* parent)
    : QObject(parent),
      m_logic(*this, QtTimerFactory()),
      m_sync(m_requests, m_aliveSockets, m_logic.bStartTimePending) {
    setObjectName(QStringLiteral("Form_Service"));
    for (const ServiceTimerRow& row : kServiceTimers) {
        QTimer& t = m_timers[static_cast<std::size_t>(row.timer)];
        t.setObjectName(QString::fromLatin1(row.name));
        t.setInterval(row.intervalMs);
        // Their ticks are the housekeeping of the event intake, the
        // synchronisation and the exit, each connected by its own part
        // (the recorder checks and synchronisation: ConnectSync).
    }
    m_timeZoneTimer.setInterval(kTimeZoneTickMs);
    connect(&m_timeZoneTimer, &QTimer::timeout, this, [this] {
        m_logic.TimeZoneTick();
        WatchTimeZones();
    });
    ConnectMenus();
    ConnectSync();
}

Form_Service::~Form_Service() {
    for (QTimer& t : m_timers) t.stop();
    m_tray.Remove();
}

bool Form_Service::Form_Load(const LoadInput& in) {
    if (!in.dravik) return false;
    m_dravik = in.dravik;
    const bool loaded = m_logic.Form_Load({in.host, in.timeZoneOffsets, in.wallSeqFlags});
    WatchTimeZones();
    if (loaded) {
        m_requests.SetHost(in.host);
        m_sync.Form_Load();
        WatchAliveChecks();
    }
    return loaded;
}

void Form_Service::Form_Unload() {
    for (QTimer& t : m_timers) t.stop();
    m_timeZoneTimer.stop();
    m_chkWinsock.stop();
    try {
        Module_Log::LogSave(
            Module_Log::kAppTitle, Module_Log::kLogSys, g_LoginUser,
            "Form_Service - Form_Unload : ", Module_PublicFunction::GeneralDateText(modTimeZone::LocalNow()));
    } catch (...) {
    }
    m_tray.Remove();
    QCoreApplication::quit();
}

void Form_Service::Form_Activate() {
    for (QMenu* menu : {&m_menus.mnu_lang, &m_menus.mnu_HideMenu, &m_menus.mnu_Fullscreen,
                        &m_menus.mnu_Snapshot, &m_menus.mnu_VideoWall})
        UiLanguage::ChangeLanguage(menu);
}

void Form_Service::WatchTimeZones() {
    if (m_logic.TimeZonesPending()) {
        if (!m_timeZoneTimer.isActive()) m_timeZoneTimer.start();
    } else {
        m_timeZoneTimer.stop();
    }
}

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
    const auto on = [this](ServiceTimer timer, auto&& tick) {
        QTimer* t = &m_timers[static_cast<std::size_t>(timer)];
        connect(t, &QTimer::timeout, this, [t, tick] {
            if (!tick()) t->stop();
        });
    };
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
    on(ServiceTimer::Timer_Process, [this] { return m_sync.Timer_Process(); });
    connect(&m_chkWinsock, &QTimer::timeout, this, [this] {
        m_sync.Timer_ChkWinsock();
        WatchAliveChecks();
    });
}

void Form_Service::ConnectMenus() {
    // Every choice goes to the installed actions, looked up at the click.
    const auto to = [this](QAction* item, void (TrayMenuActions::*handler)()) {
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
    connect(&m_menus.mnu_HideMenu, &QMenu::aboutToShow, this, [this] {
        if (m_actions) m_actions->mnu_HideMenu_Click();
    });
    connect(&m_menus.mnu_lang, &QMenu::triggered, this, [this](QAction* item) {
        const auto& items = m_menus.mnu_SubLang;
        const auto at = std::find(items.begin(), items.end(), item);
        if (m_actions && at != items.end())
            m_actions->mnu_SubLang_Click(static_cast<int16_t>(at - items.begin()));
    });
    connect(&m_tray, &TrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (!m_actions) return;
        using A = TrayMenuActions;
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
    return {free.top(), free.top() + free.height()};
}

int32_t Form_Service::PopupHeight() {
    return kPopupHeight;
}

void Form_Service::CreateSubMenu() {
    // The channel submenus are built by the full-screen pop-up's own part.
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
    if (!m_dravik) throw std::logic_error("no streaming control");
    return *m_dravik;
}

void Form_Service::Set_MD_ROI(int16_t, int32_t, int32_t, int16_t, int16_t) {
    // The motion cells are written by the event intake's region writer.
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

void Form_Service::Live_ControlCOM_OnNotifyEvent(long, const std::string&) {}
void Form_Service::VeskorCtrl1_ReceiveDevice(long) {}
void Form_Service::Dravik_OnIMDetect(long, long, long, long, long, long) {}
void Form_Service::Dravik_OnIMDetectStart(long, long, long, long) {}
void Form_Service::Dravik_OnGetEventPictureResult(long, const std::string&, long, long) {}
void Form_Service::Dravik_OnGetSnapshot(long, long, const std::string&) {}
void Form_Service::Dravik_OnConvertToAVIResult(long, long) {}
void Form_Service::Dravik_OnRemoteHostEvent(long, long, long, long, long, long, long, long) {}
void Form_Service::GetTriggerReturn(int16_t, int16_t, const std::string&) {}
// The recorder overview window's "camstatus_overview" answers go to that
// window once it exists.
void Form_Service::GetNVRStatus(int16_t, int16_t, const std::string&) {}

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
    if (result != ChannelStatusStore::AnswerResult::Stored &&
        result != ChannelStatusStore::AnswerResult::NotChosen)
        Module_Log::LogError("Form_Service - GetChannelStatusReturn", why);
}

void Form_Service::RequestCompleted(const std::string& kind, int16_t rec, int32_t status,
                                    const std::string& reply) {
    m_sync.RequestCompleted(kind, rec, status, reply);
}

void Form_Service::CheckGetGIDReturn(int16_t rec, int16_t, const std::string& reply) {
    m_logic.CheckGetGIDReturn(rec, reply);
    WatchTimeZones();
}

void Form_Service::GetTimeZoneReturn(int16_t rec, int32_t status, const std::string& zone,
                                     const std::string& summer) {
    m_logic.GetTimeZoneReturn(rec, status, zone, summer);
    WatchTimeZones();
}
