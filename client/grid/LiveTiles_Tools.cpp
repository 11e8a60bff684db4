// The clicks on a tile's tool icons.
#include "client/grid/LiveGrid.h"
#include "client/grid/LiveTiles.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/command/Module_XML.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Checks.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "platform/rt/Clock.h"

#include <ctime>

namespace livegrid {

namespace {

// A number in the language table; GetLangText turns it into the message shown when a tile has no
// picture to save.
constexpr int32_t kTextNoVideoSnapshot = 155;
// The brand of the cameras whose lens has a left and a right view.
constexpr int16_t kBrandTwoLens = 20;
// Audio states, which are also the audio icon's pictures.
constexpr int32_t kAudioOff = 3;
constexpr int32_t kAudioOn = 4;
constexpr int32_t kAudioBoth = 17;

// Has to pass before RecorderOf or SlotOf is used, as neither checks. An empty tile's -1 would
// divide to recorder 0, while its remainder would turn into a huge unsigned index.
bool ValidChannel(int32_t g) {
    return g >= 0 && g < kTileAllChannels;
}

// Returns the global entry itself, not a copy, so a write through it changes the recorder's
// settings for everyone.
ZelmInfo& RecorderOf(int32_t g) {
    return g_ZelmInfo[size_t(g / kTileChannels)];
}

size_t SlotOf(int32_t g) {
    return size_t(g % kTileChannels);
}

// strftime returns the number of characters written, which becomes the string's length. A
// four-digit year gives 19 characters, well within the buffer.
std::string LocalDateTime() {
    const std::tm t = rt::LocalTime(rt::GetClock().Now().sec);
    char text[32];
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t));
}

}  // namespace

// There is no default case, so a value outside the listed icons does nothing. Each handler checks
// the tile number itself.
void LiveTiles::ToolIconClick(int16_t tile, ToolIcon icon) {
    switch (icon) {
        case kIconPTZ:
            return ImgICON_PTZ_Click(tile);
        case kIconManualRec:
            return imgICON_ManualRec_Click(tile);
        case kIconSanp:
            return imgICON_Sanp_Click(tile);
        case kIconMDDisplay:
            return imgICON_MDDisplay_Click(tile);
        case kIconAudio:
            return imgICON_Audio_Click(tile);
        case kIconImgEnhance:
            return imgICON_ImgEnhance_Click(tile);
        case kIconKeepRatio:
            return imgICON_KeepRatio_Click(tile);
        case kIconRecCon:
            return imgICON_RecCon_Click(tile);
    }
}

// On: every tile showing the channel takes it into its slot; off: every
// slot holding it is freed.
void LiveTiles::ToggleAcrossTiles(int16_t tile, bool wasOn, ToolList& list) {
    // A list has one slot per tile, holding a channel or -1. With channel 9 on tiles 0 and 3,
    // switching on writes 9 into slots 0 and 3. Switching off goes by the slots' contents and not
    // by what the tiles show, so a slot is also freed when its tile has moved on to another
    // channel.
    const int32_t g = ChannelOf(tile);
    if (wasOn) {
        for (int32_t& slot : list)
            if (slot == g) slot = -1;
    } else {
        for (int t = 0; t < kTiles; ++t)
            if (ChannelOf(t) == g) list[size_t(t)] = g;
    }
}

void LiveTiles::imgICON_KeepRatio_Click(int16_t tile) {
    if (tile < 0 || tile >= kTiles || !ValidChannel(ChannelOf(tile))) return;
    const LiveGrid::Update update(m_grid);
    // The pane's present state decides the direction, not the list; KeepRatioIconChange is called
    // once the list is settled.
    ToggleAcrossTiles(tile, m_grid.Pane(tile).bImageKeepRatio(), lKeepRatioCH);
    KeepRatioIconChange();
}

void LiveTiles::imgICON_ImgEnhance_Click(int16_t tile) {
    if (tile < 0 || tile >= kTiles || !ValidChannel(ChannelOf(tile))) return;
    const LiveGrid::Update update(m_grid);
    ToggleAcrossTiles(tile, m_grid.Pane(tile).bImageEnhanceOn(), lEnhanceCH);
    ImgEnhanceIconChange();
}

void LiveTiles::imgICON_MDDisplay_Click(int16_t tile) {
    if (tile < 0 || tile >= kTiles) return;
    const int32_t g = ChannelOf(tile);
    // ValidChannel stands first because the motion flag is looked up by the channel's recorder and
    // slot.
    if (!ValidChannel(g) || RecorderOf(g).bSub_CH_MD_Enable[SlotOf(g)] == 0) return;
    const LiveGrid::Update update(m_grid);
    ILiveStreams* streams = m_grid.Streams();
    // Switching on takes only the clicked tile's slot, unlike ToggleAcrossTiles, while switching
    // off frees every slot with this channel. Without a streaming control the click counts as
    // switching on.
    if (streams && streams->MotionDisplay(tile) != 0) {
        for (int32_t& slot : lMDDisplayCH)
            if (slot == g) slot = -1;
    } else {
        lMDDisplayCH[size_t(tile)] = g;
    }
    MotionIconChange();
}

// Reconnects by handing the tile back to the connect timer: the picture is cleared and the
// connected flag returns to 0. The timer still waits out the time set after a refusal of this same
// channel, so the new attempt may not come on the next tick.
void LiveTiles::imgICON_RecCon_Click(int16_t tile) {
    if (tile < 0 || tile >= kTiles) return;
    const int32_t g = ChannelOf(tile);
    if (!ValidChannel(g) || !m_grid.MayView(g)) return;
    ITilePane& pane = m_grid.Pane(tile);
    pane.CleanVideo();
    pane.SetlCurrentChannel(g);
    m_grid.TileState().g_TileChannel[size_t(tile)] = g;
    m_grid.TileState().g_TileConnected[size_t(tile)] = 0;
}

void LiveTiles::imgICON_Audio_Click(int16_t tile) {
    if (tile < 0 || tile >= kTiles) return;
    const int32_t g = ChannelOf(tile);
    const UserGroupItem* group = m_grid.LoginGroup();
    if (!ValidChannel(g) || !group || group->bAudiokEn == 0) return;
    const int16_t audio = RecorderOf(g).iSub_CH_Audio[SlotOf(g)];
    // Below 1 the channel has no audio to play. The value 2 adds a further step to the cycle
    // below, in which both sounds play together.
    if (audio < 1) return;
    ILiveStreams* streams = m_grid.Streams();
    auto play = [&](bool second, bool first) {
        if (!streams) return;
        streams->PlayAudio2(tile, second);
        streams->PlayAudio(tile, first);
    };
    const LiveGrid::Update update(m_grid);
    // iAudioVideo counts tiles from 1, so tile 0 is stored as 1. A click on a tile other than the
    // current one starts at kAudioOn, whatever state the former tile had reached.
    if (iAudioVideo != tile + 1) {
        // Another tile's audio stops by itself: the control plays one.
        play(false, true);
        lAudioState = kAudioOn;
        AudioIconChange();
        iAudioVideo = int16_t(tile + 1);
        return;
    }
    // Further clicks on the same tile step through the states: off, on, off for ordinary audio,
    // and off, on, both, off when audio is 2. The state moves on even without a streaming control,
    // as play() then simply returns.
    switch (lAudioState) {
        case kAudioOff:
            play(false, true);
            lAudioState = kAudioOn;
            break;
        case kAudioOn:
            if (audio == 2) {
                play(true, true);
                lAudioState = kAudioBoth;
            } else {
                play(false, false);
                lAudioState = kAudioOff;
            }
            break;
        case kAudioBoth:
            play(false, false);
            lAudioState = kAudioOff;
            break;
        default:
            break;
    }
    AudioIconChange();
}

void LiveTiles::imgICON_Sanp_Click(int16_t tile) {
    if (tile < 0 || tile >= kTiles) return;
    const int32_t g = ChannelOf(tile);
    if (!ValidChannel(g)) return;
    // The tile's mark tells whether there is a picture to save; with any colour other than these
    // three the user gets a message and no snapshot is started.
    const Rgb mark = m_grid.Frame(tile).stateColour;
    if (!(mark == kMarkVideo || mark == kMarkDetection || mark == Rgb{0, 255, 0})) {
        m_grid.GetHooks().showInfo(Module_PublicFunction::GetLangText(kTextNoVideoSnapshot),
                                   Module_PublicFunction::GetLangText(kInformationText));
        return;
    }
    // The time is taken at the click and goes into the file name here, so a snapshot that has to
    // wait for the folder is still named after the moment of the click.
    g_SnapshotTime = LocalDateTime();
    const ZelmInfo& z = RecorderOf(g);
    SnapshotWhenFolderFree(tile, g, SnapshotBaseName(z.iZelm_Num, z.iSub_Channel[SlotOf(g)], g_SnapshotTime));
}

// Another folder check in progress (an export, an event picture) is waited
// for by a queued step, never by a loop that runs the events.
void LiveTiles::SnapshotWhenFolderFree(int16_t tile, int32_t channel, std::string baseName) {
    // The step queues itself again until the folder check is free. DefaultHooks posts through a
    // zero-time timer, so the event loop runs between two tries and the other check can finish.
    if (g_bCheckDirBusy == -1 && g_bClosing == 0 && m_hooks.post) {
        // A step queued by tiles that are gone by then does nothing.
        m_hooks.post([this, alive = std::weak_ptr<int>(m_alive), tile, channel, baseName] {
            if (!alive.expired()) SnapshotWhenFolderFree(tile, channel, baseName);
        });
        return;
    }
    // Closing may begin while a step is queued; the snapshot is then dropped before any folder is
    // touched.
    if (g_bClosing != 0) return;
    const std::string folder = SnapshotFolder();
    Module_PublicFunction::CheckDir(folder);
    // Set before the streaming control is called, so the flag already stands if the control
    // reports back during the call.
    bSnapshotPending = -1;
    if (ILiveStreams* streams = m_grid.Streams())
        streams->TakeSnapshot(channel, tile, folder, baseName, 1, g_BasicDefault.iSnapCount, 10);
    if (m_hooks.showSnapshotViewer) m_hooks.showSnapshotViewer();
}

// With PTZ rights, clicks on a PTZ channel go round three states: PTZ control, then digital PTZ,
// then neither. Without the rights, or on a channel without PTZ, they only switch digital PTZ
// between -1 and 0.
void LiveTiles::ImgICON_PTZ_Click(int16_t tile) {
    if (tile < 0 || tile >= kTiles) return;
    const int32_t g = ChannelOf(tile);
    if (!ValidChannel(g)) return;
    const LiveGrid::Update update(m_grid);
    // A reference into the recorder's settings, so the assignments below change the stored flag,
    // which MayDragTile also reads.
    int16_t& digital = g_ZelmInfo[size_t(g / kTileChannels)].bDigitalPTZ[SlotOf(g)];
    if (RecorderOf(g).bSub_CH_PTZ[SlotOf(g)] != -1) {
        digital = digital == -1 ? 0 : -1;
        PTZIConChange();
        return;
    }
    const UserGroupItem* group = m_grid.LoginGroup();
    const bool mayControl = group && group->bPTZEn == -1;
    // Taking control needs digital PTZ off, another channel or none under control, and the group's
    // right. The next branch asks for no right, so control can still be given up after the right
    // has gone.
    if (digital == 0 && lPTZCh_Enable != g && mayControl) {
        EnterPtzMode(tile, g);
    } else if (digital == 0 && lPTZCh_Enable == g) {
        // Leaving PTZ control switches digital PTZ on.
        lPTZCh_Enable = -1;
        if (ILiveStreams* streams = m_grid.Streams()) streams->SetPTZChannel(-1);
        if (m_hooks.setLensModes) m_hooks.setLensModes({});
        lPTZVideo = -1;
        digital = -1;
    } else {
        digital = digital == -1 ? 0 : -1;
    }
    PTZIConChange();
}

void LiveTiles::EnterPtzMode(int16_t tile, int32_t g) {
    if (m_hooks.showPtzPage) m_hooks.showPtzPage();
    TakePtzChannel(tile, g, true);
}

// Only one channel is under PTZ control at a time: lPTZCh_Enable and lPTZVideo are overwritten
// together with the channel and its tile. lPTZVideo counts tiles from 0, unlike iAudioVideo.
void LiveTiles::TakePtzChannel(int16_t tile, int32_t g, bool joystick) {
    lPTZCh_Enable = g;
    // Stays at -1 just while the lens modes are being filled, so that code running during the fill
    // can tell it from a choice by the user.
    bLensModeFill = -1;
    const ZelmInfo& z = RecorderOf(g);
    const size_t c = SlotOf(g);
    // The brand is asked first, so a two-lens camera gets "L" and "R" even if it also has a
    // fish-eye list. A camera with neither gets an empty list, which removes the former channel's
    // modes.
    if (z.iSub_CH_Brand[c] == kBrandTwoLens) {
        if (m_hooks.setLensModes) m_hooks.setLensModes({"L", "R"});
    } else if (!z.sSub_CH_MD_FishEyeModeList[c].empty()) {
        if (m_hooks.fishEyeLensModes) m_hooks.fishEyeLensModes(g / kTileChannels, int(c));
    } else if (m_hooks.setLensModes) {
        m_hooks.setLensModes({});
    }
    bLensModeFill = 0;
    lPTZVideo = tile;
    // A caller that passes false gets the channel and its lens modes without the joystick being
    // moved to it.
    if (!joystick) return;
    // Without a PTZ panel the joystick still drives the channel.
    if (m_hooks.SetJoystick)
        m_hooks.SetJoystick(g);
    else if (ILiveStreams* streams = m_grid.Streams())
        streams->SetPTZChannel(g);
}

// ---------------------------------------------------------------- manual recording

void LiveTiles::imgICON_ManualRec_Click(int16_t tile) {
    if (tile < 0 || tile >= kTiles) return;
    const int32_t g = ChannelOf(tile);
    if (!ValidChannel(g)) return;
    const int r = g / kTileChannels;
    const size_t c = SlotOf(g);
    ZelmInfo& z = g_ZelmInfo[size_t(r)];
    const std::string number = std::to_string(c + 1);

    // Recorders are handled in two ways. Here the channel's own flag decides between start and
    // stop, and its number is added to or taken from the recorder's list. For plain-list types,
    // further down, the tiles' slots decide and the lists are rebuilt from them.
    if (!ManualRecByPlainList(z.sZelm_DeviceType)) {
        // The channel's flag of manual recording started from a tile.
        int16_t& recording = z.bManualRec[c];
        std::string& list = g_ManualRecList[size_t(r)];
        if (recording != 0) {
            const std::string body =
                Module_XML::TransmitBody(Module_XML::Compose_ManualRecord_XML(0, number, false));
            // Without a hook the result is -1, the value DefaultHooks also gives when it finds no
            // host or recorder. A negative result is logged, and the channel still leaves the list
            // below.
            const int32_t result = m_hooks.sendTransmit ? m_hooks.sendTransmit(r, body) : -1;
            if (result < 0)
                Log("imgICON_ManualRec_Click", "the stop of manual recording on recorder " +
                                                   std::to_string(z.iZelm_Num) + " channel " + number +
                                                   " was not sent (" + std::to_string(result) + ")");
            std::string kept;
            size_t begin = 0;
            // Copies each entry except this channel's: stopping channel 3 in "1,3,5" builds
            // "1,5,", and the last comma is then removed. Empty entries are left out as well.
            // begin moves past the end after the last entry, which also ends the loop for an empty
            // list.
            while (begin <= list.size()) {
                size_t end = list.find(',', begin);
                if (end == std::string::npos) end = list.size();
                const std::string item = list.substr(begin, end - begin);
                if (!item.empty() && !ListHoldsNumber(item, int(c) + 1)) kept += item + ",";
                begin = end + 1;
            }
            if (!kept.empty() && kept.back() == ',') kept.pop_back();
            list = kept;
            recording = 0;
        } else {
            // A comma goes in only where one is needed: "1,3" becomes "1,3,5", and an empty list
            // becomes "5". No request is sent here for a start; the list and the flag record it.
            if (!list.empty() && list.back() != ',') list += ",";
            list += number;
            recording = -1;
        }
    } else {
        // The timer is stopped while the slots and lists change, as the lists are empty for a
        // moment, and is started again at the end of the handler.
        if (m_hooks.timerManualRec) m_hooks.timerManualRec(false);
        if (lManualRecCH[size_t(tile)] == -1) {
            for (int t = 0; t < kTiles; ++t)
                if (ChannelOf(t) == g) lManualRecCH[size_t(t)] = g;
        } else {
            for (int32_t& slot : lManualRecCH)
                if (slot == g) slot = -1;
        }
        // The plain recorders' lists follow the slots; the other recorders'
        // lists belong to their own clicks.
        for (int k = 0; k < Module_DB_Access::kMaxZelm; ++k)
            if (ManualRecByPlainList(g_ZelmInfo[size_t(k)].sZelm_DeviceType))
                g_ManualRecList[size_t(k)].clear();
        // Each used slot adds its channel to its recorder's list, as a number from 1: slot value 2
        // * kTileChannels + 4 adds "5" to recorder 2. Free slots hold -1 and are skipped.
        for (const int32_t v : lManualRecCH) {
            if (!ValidChannel(v)) continue;
            std::string& entry = g_ManualRecList[size_t(v / kTileChannels)];
            if (!entry.empty()) entry += ",";
            entry += std::to_string(v % kTileChannels + 1);
        }
    }
    ManualRecIconChange(tile);
    if (m_hooks.timerManualRec) m_hooks.timerManualRec(true);
}

}  // namespace livegrid
