/*
 * Decides which events get a pop-up, where it stands and how long it lives. PopuOpen picks a slot
 * and hands the channel's stream data to StartPopupVideo; the window's connect timer then leads to
 * Timer_ConnectVideo_Timer, and the retire timer or an unload frees the slot. g_PopupInUse says
 * which slots are taken, and a slot's lKeepTime tells starting (0) from showing, so freeing a slot
 * has to reset both.
 */
#include "client/popup/PopupLogic.h"

#include <algorithm>
#include <chrono>

#include "client/events/SyncText.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "platform/rt/Clock.h"

int32_t g_PopupVideoBase = 2177;
std::array<int16_t, 16> g_PopupInUse{};

namespace {

constexpr const char* kPopuOpenSource = "Form_Service - PopuOpen";
constexpr int32_t kPopupChannels = 64;

}  // namespace

PopupLogic::PopupLogic(PopupWindows& windows, LogFn log) : windows_(windows), log_(std::move(log)) {}

int64_t PopupLogic::NowMs() {
    // A monotonic clock, so setting the system time neither shortens nor stretches a pop-up's
    // life.
    return std::chrono::duration_cast<std::chrono::milliseconds>(rt::GetClock().Monotonic()).count();
}

void PopupLogic::Log(const std::string& message) const {
    SyncText::WriteLog(log_, kPopuOpenSource, message);
}

void PopupLogic::PopuOpen(int32_t lChannel, int32_t) {
    if (lChannel < 0 || lChannel >= Module_DB_Access::kMaxZelm * kPopupChannels) return;
    // Global channel numbers count 64 to a recorder: 130 gives recorder index 2 and channel index
    // 2.
    const auto rec = static_cast<std::size_t>(lChannel / kPopupChannels);
    const auto ch = static_cast<std::size_t>(lChannel % kPopupChannels);
    const ZelmInfo& z = g_ZelmInfo[rec];
    // The group's rights, as the live grid applies them.
    if (g_LoginUserGroup < 0 || static_cast<std::size_t>(g_LoginUserGroup) >= g_UserGroup.size()) return;
    // Equal values pass; only a group value above the channel's turns the event away.
    if (g_UserGroup[static_cast<std::size_t>(g_LoginUserGroup)].iPower > z.iPower[ch]) return;
    // The in-use test is needed because a freed slot keeps its old lCurrentChannel.
    for (int16_t i = 0; i < kSlots; ++i) {
        if (g_PopupInUse[static_cast<std::size_t>(i)] != 0 &&
            slots_[static_cast<std::size_t>(i)].lCurrentChannel == lChannel) {
            // Showing already: it only lives longer (a starting one keeps 0).
            Slot& s = slots_[static_cast<std::size_t>(i)];
            if (s.lKeepTime != 0) s.lKeepTime = NowMs();
            return;
        }
    }
    const auto free = std::find(g_PopupInUse.begin(), g_PopupInUse.end(), int16_t{0});
    // With all 16 slots taken the event is dropped without a log line.
    if (free == g_PopupInUse.end()) return;
    auto slot = static_cast<int16_t>(free - g_PopupInUse.begin());
    // At least 1, as an unset row count of 0 would divide by zero below.
    const int16_t rows = std::max<int16_t>(placement_.m_iPopupRows, 1);
    const int32_t column = slot / rows;
    const int32_t row = slot - column * rows;
    // With 3 rows, slot 4 is column 1, row 1. On a screen 38400 twips wide with the free area
    // ending at 21000, left is 38400 - 5130 = 33270 and top is 21000 - 2295 - 2295 = 16410.
    const int32_t left = placement_.screenWidth - kColumnStep * (column + 1);
    const int32_t top = placement_.lTaskbarTop - row * kRowStep - kRowStep;
    // Tested before the slot is marked taken, so a pop-up without room leaves it free.
    if (left < 0 || top < 0) {
        Log("no room on the screen for pop-up " + std::to_string(slot + 1) + " (recorder " +
            std::to_string(z.iZelm_Num) + " channel " + std::to_string(z.iSub_Channel[ch]) + ")");
        return;
    }
    *free = -1;
    PopupWindow& window = windows_.Window(slot);
    window.Move(left, top);
    window.SetCaption("Zelm" + std::to_string(z.iZelm_Num) + " CH" + std::to_string(z.iSub_Channel[ch]) +
                      " " + z.sSub_CH_Name[ch]);
    // Copies, because StartPopupVideo takes non-const references and z is const.
    int32_t channel = lChannel;
    std::string address = z.sZelm_IP, user = z.sZelm_UserName, password = z.sZelm_Password;
    int32_t http = z.iZelm_HttpPort, video = z.iZelm_VideoPort;
    int16_t chId = z.iSub_ChannelID[ch];
    StartPopupVideo(channel, slot, address, http, video, user, password, chId);
}

void PopupLogic::StartPopupVideo(int32_t& lChannel, int16_t& Video_id_tmp, std::string& IPAddr_tnp,
                                 int32_t& Http_Port_tmp, int32_t& Video_Port_tmp, std::string& User_Name_tmp,
                                 std::string& Password_tmp, int16_t& CH_NO_tmp) {
    if (Video_id_tmp < 0 || Video_id_tmp >= kSlots) return;
    Slot& s = slots_[static_cast<std::size_t>(Video_id_tmp)];
    // Zero keeps the retire tick away from a slot that has not connected yet, whatever its last
    // use left here.
    s.lKeepTime = 0;
    s.lCurrentChannel = lChannel;
    s.Video_id = Video_id_tmp;
    s.IPAddr = IPAddr_tnp;
    s.Http_Port = Http_Port_tmp;
    s.Video_Port = Video_Port_tmp;
    s.User_Name = User_Name_tmp;
    s.Password = Password_tmp;
    s.CH_NO = CH_NO_tmp;
    // Armed last, since the connect tick reads the slot's fields.
    windows_.Window(Video_id_tmp).ArmConnect();
}

void PopupLogic::Timer_ConnectVideo_Timer(int16_t slot) {
    if (slot < 0 || slot >= kSlots) return;
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    // Closed before its connect tick: nothing to show.
    if (g_PopupInUse[static_cast<std::size_t>(slot)] == 0) return;
    PopupWindow& window = windows_.Window(slot);
    window.ShowTopmost();
    // Drops what the tile still holds from the slot's last use before the new stream starts.
    window.DisconnectVideo(true);
    window.ConnectVideo(g_PopupVideoBase + s.Video_id, s.IPAddr, s.Http_Port, s.Video_Port, s.User_Name,
                        s.Password, s.CH_NO);
    // The 10 seconds count from here, not from the event that opened the pop-up.
    s.lKeepTime = NowMs();
}

void PopupLogic::Timer_unload_Timer(int16_t slot) {
    if (slot < 0 || slot >= kSlots) return;
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    // With lKeepTime = 5000, a tick at 14999 keeps the window and one at 15000 retires it.
    if (s.lKeepTime == 0 || NowMs() - s.lKeepTime < kKeepMs) return;
    PopupWindow& window = windows_.Window(slot);
    window.DisconnectVideo(false);
    g_PopupInUse[static_cast<std::size_t>(s.Video_id)] = 0;
    s.lKeepTime = 0;
    window.Hide();
}

void PopupLogic::Form_Unload(int16_t slot) {
    if (slot < 0 || slot >= kSlots) return;
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    // Window is asked for only if the slot is taken, since it would make a form for a slot that
    // has none. This also makes a second unload harmless, as when UnloadAll follows the close box.
    if (g_PopupInUse[static_cast<std::size_t>(slot)] != 0) windows_.Window(slot).DisconnectVideo(false);
    g_PopupInUse[static_cast<std::size_t>(slot)] = 0;
    s.lKeepTime = 0;
}
