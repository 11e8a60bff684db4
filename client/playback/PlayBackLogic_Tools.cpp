/*
 * Carries out what the operator does to a single playback pane: hearing it, changing how it is
 * displayed, taking a snapshot and recording it to AVI. It also takes in the connection reports
 * for the panes. The click handlers first test that the pane has a channel and that playback is
 * on, then act through the streaming or display control. Flags in m_state link the handlers: a
 * connection report sets bPaneConnected, which a snapshot requires, and a recording click sets
 * bPaneAVIRec, which a timer turns into an animated icon.
 */
#include "client/playback/PlayBackLogic.h"

#include "client/grid/LiveTiles.h"
#include "client/grid/TileIcons.h"
#include "client/playback/PlayBackTransport.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_PublicFunction_Checks.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "display/PellionCtrl.h"
#include "platform/rt/Clock.h"
#include "streaming/DravikControl.h"

#include <QString>

#include <ctime>
#include <filesystem>

namespace playback {

namespace {

constexpr int32_t kAviMegabytes = 650;  // the size of one AVI file
constexpr int32_t kTextNoVideoSnapshot = 155;
constexpr int32_t kTextInformation = 570;
constexpr int32_t kTextConvertToAvi = 226;
constexpr int32_t kTextAviFailed = 230;

// strftime returns the number of characters written, and that sets the string's length. The
// pattern gives 19 characters, such as 2000-01-02 03:04:05, which fits the 32-byte buffer.
std::string PbLocalDateTime() {
    const std::tm t = rt::LocalTime(rt::GetClock().Now().sec);
    char text[32];
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t));
}

}  // namespace

// The tests run left to right, so Tile is reached only with a pane from 0 to kPanes - 1. colPlayCH
// must also have an entry for the pane: pane 2 needs at least three entries. A stop or a pause
// clears bPlaybackOn, so a pane does not count as in use then, even if it still has a channel.
bool PlayBackLogic::PaneInUse(int16_t pane) const {
    const PlaybackState& s = m_state;
    return pane >= 0 && pane < kPanes && s.colPlayCH.size() >= size_t(pane) + 1 && s.bPlaybackOn &&
           Tile(pane).lCurrentChannel() >= 0;
}

// ---------------------------------------------------------------- the pane's connection

void PlayBackLogic::Video_OnConnectionStatus(int16_t Index, int32_t lChannelIndex, int32_t lStatus) {
    // Index picks the pane whose on-screen text and state square change, while lChannelIndex is
    // compared with the channel of every pane. One report can therefore mark several panes as
    // connected but redraws the text of only one.
    const LoadGuard step([this](const std::string& d) { Log("Video_OnConnectionStatus", d); });
    step([&] {
        pellion::CPellionCtrl& tile = Tile(Index);
        tile.SetlOsdSize(24);
        tile.SetOsdColor(255, 0, 0, -1, -1, -1);
        tile.SetlOsdPosition(4);
        tile.SetbOsdBkTrans(true);
    });
    // Every pane that shows the reporting channel counts as connected.
    for (int i = 0; i < kPanes; ++i)
        step([&] {
            if (Tile(i).lCurrentChannel() == lChannelIndex && lStatus == 1)
                m_state.bPaneConnected[size_t(i)] = true;
        });
    // One row per status that has a visible effect. Status 3, for example, shows text 113 and
    // turns the square grey, while status 2 shows text 112 and leaves the square's colour as it
    // was. A status without a row changes neither.
    struct Reaction {
        int32_t status;
        int32_t text;  // -1 the pane number, 0 empty, else a text number
        int square;    // a StateColour, or -1 unchanged
    };
    static constexpr std::array<Reaction, 6> kReactions{{
        {-1, -1, int(StateColour::Black)},
        {1, 0, int(StateColour::Blue)},
        {2, 112, -1},
        {3, 113, int(StateColour::Grey)},
        {4, 114, -1},
        {5, 0, int(StateColour::Blue)},
    }};
    for (const Reaction& r : kReactions) {
        if (r.status != lStatus) continue;
        step([&] {
            // Panes count from 0 in the code but from 1 on screen, so status -1 on pane 0 shows
            // "1".
            const std::string text = r.text == -1  ? std::to_string(Index + 1)
                                     : r.text == 0 ? std::string()
                                                   : Module_PublicFunction::GetLangText(r.text);
            Tile(Index).SetsOsdString(QString::fromStdString(text));
        });
        if (r.square >= 0) step([&] { m_view.SetStateSquare(Index, StateColour(r.square)); });
    }
    // A pane that connects while playback is open joins it: play again.
    if (lStatus == 1 && m_state.bPlaybackOn) step([&] { Img_PlayControl_Click(kPlay); });
}

// ---------------------------------------------------------------- the tool icons

void PlayBackLogic::imgICON_Audio_Click(int16_t Index) {
    const LoadGuard step([this](const std::string& d) { Log("imgICON_Audio_Click", d); });
    const PlaybackState& s = m_state;
    // Stays false unless every test in the step passes, so an early return inside the lambda also
    // ends the handler below.
    bool heard = false;
    step([&] {
        // Only -1 grants audio to the user group; any other value makes the click do nothing.
        if (g_UserGroup.at(size_t(g_LoginUserGroup)).bAudiokEn != -1) return;
        if (Index < 0 || Index >= kPanes || s.colPlayCH.size() < size_t(Index) + 1 || !s.bPlaybackOn) return;
        // colPlayCH holds channel numbers counted from 1, while the recorder's channel lists are
        // indexed from 0: an entry of 5 reads index 4.
        const int ch = s.colPlayCH[size_t(Index)] - 1;
        if (g_ZelmInfo.at(size_t(s.iSelZelm)).iSub_CH_Audio.at(size_t(ch)) < 1) return;
        heard = Tile(Index).lCurrentChannel() >= 0;
    });
    if (!heard) return;
    // A click on the pane already being heard turns it off. With iAudioPane at 2, a click on pane
    // 2 stops the sound and stores -1, while a click on pane 3 starts that pane and stores 3.
    const bool stop = m_state.iAudioPane == Index;
    step([&] { Dravik().PlayAudio(&Tile(Index), !stop); });
    step([&] { AudioIconChange(); });
    m_state.iAudioPane = stop ? int16_t(-1) : Index;
}

// Shared body of the three on/off display icons. The getter and setter arrive as member pointers,
// so the control itself holds the current state and no copy is kept here. The new value is the
// inverse of what the control reports, and the icon is chosen from that same value, so the two
// agree.
void PlayBackLogic::SwitchDisplayOption(const char* procedure, int16_t Index, Ctl icon,
                                        bool (pellion::CPellionCtrl::*get)() const,
                                        void (pellion::CPellionCtrl::*set)(bool), int off, int on) {
    const LoadGuard step([this, procedure](const std::string& d) { Log(procedure, d); });
    step([&] {
        if (!PaneInUse(Index)) return;
        pellion::CPellionCtrl& tile = Tile(Index);
        const bool now = !(tile.*get)();
        (tile.*set)(now);
        m_view.SetPicture(icon, Index, Pictures::ImageList2, now ? on : off);
    });
}

void PlayBackLogic::imgICON_ImgEnhance_Click(int16_t Index) {
    SwitchDisplayOption("imgICON_ImgEnhance_Click", Index, Ctl::imgICON_ImgEnhance,
                        &pellion::CPellionCtrl::bImageEnhanceOn, &pellion::CPellionCtrl::SetbImageEnhanceOn,
                        livegrid::pic::kEnhanceOff, livegrid::pic::kEnhanceOn);
}

void PlayBackLogic::imgICON_KeepRatio_Click(int16_t Index) {
    SwitchDisplayOption("imgICON_KeepRatio_Click", Index, Ctl::imgICON_KeepRatio,
                        &pellion::CPellionCtrl::bImageKeepRatio, &pellion::CPellionCtrl::SetbImageKeepRatio,
                        livegrid::pic::kKeepRatioOff, livegrid::pic::kKeepRatioOn);
}

void PlayBackLogic::ImgICON_PTZ_Click(int16_t Index) {
    SwitchDisplayOption("ImgICON_PTZ_Click", Index, Ctl::ImgICON_PTZ, &pellion::CPellionCtrl::bDigiPTZ_On,
                        &pellion::CPellionCtrl::SetbDigiPTZ_On, livegrid::pic::kPtzOff,
                        livegrid::pic::kPtzDigital);
}

void PlayBackLogic::imgICON_Sanp_Click(int16_t Index) {
    const LoadGuard step([this](const std::string& d) { Log("imgICON_Sanp_Click", d); });
    // The pane test runs in a guarded step and its result is carried out in inUse, because a
    // return inside the lambda would leave only the step and not the handler.
    bool inUse = false;
    step([&] { inUse = PaneInUse(Index); });
    if (!inUse) return;
    // A pane can have a channel before its connection has been reported. Asking for a picture then
    // is answered with a message instead of a request to the streaming control.
    if (!m_state.bPaneConnected[size_t(Index)]) {
        step([&] {
            m_view.ShowInformation(Module_PublicFunction::GetLangText(kTextNoVideoSnapshot),
                                   Module_PublicFunction::GetLangText(kTextInformation));
        });
        return;
    }
    std::string baseName;
    step([&] {
        // The time is stored in the shared g_SnapshotTime first and the file name is built from
        // that stored value, so the name and the shared time always match. The seam, when set,
        // replaces the system clock.
        livegrid::g_SnapshotTime = m_seams.localDateTime ? m_seams.localDateTime() : PbLocalDateTime();
        const ZelmInfo& z = g_ZelmInfo.at(size_t(m_state.iSelZelm));
        const size_t ch = size_t(m_state.colPlayCH[size_t(Index)] - 1);
        baseName = livegrid::SnapshotBaseName(z.iZelm_Num, z.iSub_Channel.at(ch), livegrid::g_SnapshotTime);
    });
    const std::string folder = livegrid::LiveTiles::SnapshotFolder();
    // The folder has to exist before the streaming control is asked to write into it.
    step([&] { Module_PublicFunction::CheckDir(folder); });
    // The hook is told about the snapshot before the request goes out, and the viewer is opened
    // after it. Both hooks are optional and are skipped when not set.
    step([&] {
        if (m_seams.setSnapshotVar) m_seams.setSnapshotVar(true);
    });
    step([&] {
        pellion::CPellionCtrl& tile = Tile(Index);
        QString name = QString::fromStdString(baseName);
        Dravik().TakeSnapshot(tile.lCurrentChannel(), &tile, QString::fromStdString(folder), name, 1,
                              g_BasicDefault.iSnapCount, 10);
    });
    step([&] {
        if (m_seams.showSnapshotViewer) m_seams.showSnapshotViewer();
    });
}

// ---------------------------------------------------------------- recording a pane

void PlayBackLogic::imgICON_AVI_Click(int16_t Index) {
    const LoadGuard step([this](const std::string& d) { Log("imgICON_AVI_Click", d); });
    const PlaybackState& s = m_state;
    // Repeats the conditions of PaneInUse; a pane that fails one of them leaves the recording
    // state untouched.
    bool passes = false;
    step([&] {
        passes = Index >= 0 && Index < kPanes && s.colPlayCH.size() >= size_t(Index) + 1 && s.bPlaybackOn &&
                 Tile(Index).lCurrentChannel() >= 0;
    });
    if (!passes) return;
    // Folder and file names use the recorder number counted from 1, so iSelZelm 0 with channel 3
    // gives the name Rec_Zelm1_CH3.
    const int recorder = s.iSelZelm + 1;
    const int channel = s.colPlayCH[size_t(Index)];
    const std::string folder = AviFolder(g_AppPath, recorder, channel);
    const std::string name = "Rec_Zelm" + std::to_string(recorder) + "_CH" + std::to_string(channel);
    // Stopped first, also on the way to a start.
    step([&] { Dravik().StopRecordAVI(&Tile(Index)); });
    // A click on a recording pane ends here, after the stop above. The icon is not reset in this
    // branch: Timer_Avi_Timer draws the rest picture for a pane whose flag is false.
    if (s.bPaneAVIRec[size_t(Index)]) {
        m_state.bPaneAVIRec[size_t(Index)] = false;
        return;
    }
    step([&] { Module_PublicFunction::CheckDir(folder); });
    step([&] { m_view.SetPicture(Ctl::imgICON_AVI, Index, Pictures::ImageList1, pic1::kAviRest); });
    // The flag follows the control's answer: only an accepted start (1)
    // animates the icon; a refusal leaves the pane at rest and the operator
    // is told why.
    int started = 0;
    QString refusal;
    step([&] {
        started = Dravik().StartRecordAVI(&Tile(Index), QString::fromStdString(folder),
                                          QString::fromStdString(name), kAviMegabytes, &refusal);
    });
    m_state.bPaneAVIRec[size_t(Index)] = started == 1;
    if (started == 1) return;
    // The control may refuse without giving a reason, so a fixed text stands in and neither the
    // log line nor the message ends empty.
    const std::string why = refusal.isEmpty() ? "the streaming control refused it" : refusal.toStdString();
    Log("imgICON_AVI_Click", "pane " + std::to_string(Index + 1) + " is not recorded: " + why);
    step([&] {
        m_view.ShowInformation(Module_PublicFunction::GetLangText(kTextAviFailed) + "\n" + why,
                               Module_PublicFunction::GetLangText(kTextConvertToAvi));
    });
}

void PlayBackLogic::Timer_Avi_Timer() {
    const LoadGuard step([this](const std::string& d) { Log("Timer_Avi_Timer", d); });
    for (int i = 0; i < kPanes; ++i)
        step([&] {
            // Each pane keeps its own animation step, which runs 0, 1, 2, 3 and back to 0. Step 0
            // is the rest picture itself. The step is not reset when a recording ends, so the next
            // one continues from where it was.
            int16_t& frame = m_aviStep[size_t(i)];
            // A pane whose stream went has its recording ended with it.
            bool& recording = m_state.bPaneAVIRec[size_t(i)];
            // Cleared before the icon is chosen, so the same tick already shows the rest picture.
            if (recording && Tile(i).lCurrentChannel() < 0) recording = false;
            if (recording) {
                m_view.SetPicture(Ctl::imgICON_AVI, i, Pictures::ImageList1, pic1::kAviRest + frame);
                frame = int16_t((frame + 1) % 4);
            } else {
                m_view.SetPicture(Ctl::imgICON_AVI, i, Pictures::ImageList1, pic1::kAviRest);
            }
        });
}

// Builds the path only and creates nothing; the caller passes it to CheckDir. The trailing slash
// marks it as a folder for code that appends a file name. For appPath "/opt/app", recorder 2 and
// channel 5 the result is "/opt/app/AVI/Zelm2/CH5/".
std::string AviFolder(const std::string& appPath, int recorder, int channel) {
    const std::filesystem::path folder = std::filesystem::path(appPath) / "AVI" /
                                         ("Zelm" + std::to_string(recorder)) /
                                         ("CH" + std::to_string(channel));
    return folder.string() + "/";
}

}  // namespace playback
