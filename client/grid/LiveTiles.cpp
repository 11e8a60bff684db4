// The tiles' state, their icon refreshes and their pane events.
#include "client/grid/LiveTiles.h"

#include "client/grid/LiveGrid.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <filesystem>

namespace livegrid {

std::array<std::string, 16> g_ManualRecList;
std::string g_SnapshotTime;

namespace {

constexpr int32_t kTextEventTrigger = 112;
constexpr int32_t kTextVideoLoss = 114;
constexpr int32_t kTextPtzControl = 395;
constexpr int32_t kTextDigitalPtz = 766;

}  // namespace

// Every character that is not a digit is dropped, so the separators of the time never reach the
// file name. Recorder 2, channel 5 and a time part of "09:05:07" end in "2_5_090507"; an empty
// time leaves "2_5_".
std::string SnapshotBaseName(int recorderNumber, int channelNumber, const std::string& snapshotTime) {
    std::string stamp;
    for (char ch : snapshotTime)
        if (ch >= '0' && ch <= '9') stamp += ch;
    return std::to_string(recorderNumber) + "_" + std::to_string(channelNumber) + "_" + stamp;
}

// The comparison is exact and case-sensitive, so an empty or differently spelled type counts as an
// XML recorder.
bool ManualRecByPlainList(const std::string& deviceType) {
    return deviceType == "Zelm";
}

std::string LiveTiles::SnapshotFolder() {
    // Only builds the path from g_AppPath; it does not create the folder or check that it exists.
    return (std::filesystem::path(g_AppPath) / "Snapshot").string();
}

LiveTiles::LiveTiles(LiveGrid& grid) : m_grid(grid), m_hooks(DefaultHooks()) {
    // -1 stands for no channel in all these lists. A zero fill would be wrong, because 0 is a
    // valid channel index.
    m_refusedChannel.fill(-1);
    lMDDisplayCH.fill(-1);
    lEnhanceCH.fill(-1);
    lKeepRatioCH.fill(-1);
    lManualRecCH.fill(-1);
}

// Resets the data only: no icon or pane is touched, so the pictures follow at the next refresh.
// lAudioState and the connect timer's retry state keep their values.
void LiveTiles::Forminitial() {
    lMDDisplayCH.fill(-1);
    lEnhanceCH.fill(-1);
    lKeepRatioCH.fill(-1);
    lManualRecCH.fill(-1);
    for (std::string& list : g_ManualRecList) list.clear();
    for (auto& recorder : bDigitalPTZ) recorder.fill(0);
    lPTZCh_Enable = -1;
    lPTZVideo = -1;
    iAudioVideo = 0;
    bSnapshotPending = 0;
}

void LiveTiles::Log(const char* step, const std::string& description) {
    m_grid.LogError(step, description);
}

int32_t LiveTiles::ChannelOf(int tile) {
    // The pane is the source of a tile's channel, and -1 means that it has none. The icon steps
    // and most pane events go through here, so no second copy can drift from what the pane holds.
    return m_grid.Pane(tile).lCurrentChannel();
}

// ---------------------------------------------------------------- icons

IconInputs LiveTiles::Inputs() const {
    IconInputs in;
    in.group = m_grid.LoginGroup();
    // The lists are passed as pointers to the live state, while the PTZ channel and audio state
    // are copies. The result is meant for immediate use: build it again after changing any state.
    in.motion = &lMDDisplayCH;
    in.enhance = &lEnhanceCH;
    in.keepRatio = &lKeepRatioCH;
    in.digitalPtz = &bDigitalPTZ;
    in.manualRec = &g_ManualRecList;
    in.ptzChannel = lPTZCh_Enable;
    in.audioState = lAudioState;
    // Without a streaming control, audioPlaying keeps the default that IconInputs gives it.
    if (const ILiveStreams* streams = m_grid.Streams()) in.audioPlaying = streams->AudioStatus();
    return in;
}

TileIconState LiveTiles::IconsOf(int tile) {
    return TileIconsOf(ChannelOf(tile), Inputs());
}

namespace {

void SetPicture(TileFrame& f, ToolIcon icon, int16_t picture) {
    // Picture 0 means "no change", so the icon keeps what it showed before. To return to the
    // starting pictures, use initialICON.
    if (picture != 0) f.iconPicture[icon] = picture;
}

}  // namespace

void LiveTiles::initialICON(int16_t tile) {
    m_grid.EditFrame(tile, [](TileFrame& f) { f.iconPicture = kDefaultIconPictures; });
}

// Prepares a tile for a new assignment by clearing its video, PTZ mode and caption. The caption
// comes back with a later frame-rate report, and PTZ mode with PTZIConChange.
void LiveTiles::VideoTitleStatusChange(int16_t tile) {
    if (tile < 0 || tile >= kTiles) return;
    ITilePane& pane = m_grid.Pane(tile);
    pane.CleanVideo();
    pane.SetbPtzMode(false);
    const TileIconState s = IconsOf(tile);
    m_grid.EditFrame(tile, [&](TileFrame& f) {
        f.caption.clear();
        f.iconsVisible = s.visible;
        // With the icons hidden, their pictures are left alone.
        if (!s.visible) return;
        SetPicture(f, kIconAudio, s.picture[kIconAudio]);
        SetPicture(f, kIconMDDisplay, s.picture[kIconMDDisplay]);
    });
}

void LiveTiles::AudioIconChange() {
    const LiveGrid::Update update(m_grid);
    // Taken once for all tiles. This holds because nothing in the loop changes a value the icons
    // are derived from.
    const IconInputs in = Inputs();
    for (int t = 0; t < kTiles; ++t) {
        const TileIconState s = TileIconsOf(ChannelOf(t), in);
        m_grid.EditFrame(t, [&](TileFrame& f) { SetPicture(f, kIconAudio, s.picture[kIconAudio]); });
        // With the channel in several tiles the last of them stays recorded.
        if (s.audioPlays) iAudioVideo = int16_t(t + 1);
    }
}

void LiveTiles::MotionIconChange() {
    const LiveGrid::Update update(m_grid);
    const IconInputs in = Inputs();
    ILiveStreams* streams = m_grid.Streams();
    for (int t = 0; t < kTiles; ++t) {
        const TileIconState s = TileIconsOf(ChannelOf(t), in);
        m_grid.EditFrame(t, [&](TileFrame& f) { SetPicture(f, kIconMDDisplay, s.picture[kIconMDDisplay]); });
        // A negative motionOverlay means there is nothing to tell the control about this tile; the
        // icon above is updated either way.
        if (s.motionOverlay >= 0 && streams) streams->SetMotionDisplay(t, s.motionOverlay);
    }
}

void LiveTiles::ImgEnhanceIconChange() {
    const LiveGrid::Update update(m_grid);
    const IconInputs in = Inputs();
    for (int t = 0; t < kTiles; ++t) {
        const TileIconState s = TileIconsOf(ChannelOf(t), in);
        m_grid.EditFrame(t,
                         [&](TileFrame& f) { SetPicture(f, kIconImgEnhance, s.picture[kIconImgEnhance]); });
        ITilePane& pane = m_grid.Pane(t);
        // Written only when it changes; an empty tile's pane is left alone.
        if (s.hasChannel && pane.bImageEnhanceOn() != s.enhance) pane.SetbImageEnhanceOn(s.enhance);
    }
}

void LiveTiles::KeepRatioIconChange() {
    const LiveGrid::Update update(m_grid);
    const IconInputs in = Inputs();
    for (int t = 0; t < kTiles; ++t) {
        const TileIconState s = TileIconsOf(ChannelOf(t), in);
        m_grid.EditFrame(t, [&](TileFrame& f) { SetPicture(f, kIconKeepRatio, s.picture[kIconKeepRatio]); });
        ITilePane& pane = m_grid.Pane(t);
        // Same rule as for enhancement: the pane is written only when it shows a channel and its
        // setting differs.
        if (s.hasChannel && pane.bImageKeepRatio() != s.keepRatio) pane.SetbImageKeepRatio(s.keepRatio);
    }
}

void LiveTiles::ManualRecIconChange(int16_t tile) {
    if (tile < 0 || tile >= kTiles) return;
    const TileIconState s = IconsOf(tile);
    // Skips the frame edit when the icon already shows the right picture, which is the usual
    // result when the whole grid is refreshed.
    if (m_grid.Frame(tile).iconPicture[kIconManualRec] == s.picture[kIconManualRec]) return;
    m_grid.EditFrame(tile, [&](TileFrame& f) { SetPicture(f, kIconManualRec, s.picture[kIconManualRec]); });
}

void LiveTiles::PTZIConChange() {
    const LiveGrid::Update update(m_grid);
    const IconInputs in = Inputs();
    const std::string control = Module_PublicFunction::GetLangText(kTextPtzControl);
    const std::string digital = Module_PublicFunction::GetLangText(kTextDigitalPtz);
    for (int t = 0; t < kTiles; ++t) {
        const TileIconState s = TileIconsOf(ChannelOf(t), in);
        m_grid.EditFrame(t, [&](TileFrame& f) {
            f.ptzTooltip = s.ptzDigitalTip ? digital : control;
            SetPicture(f, kIconPTZ, s.picture[kIconPTZ]);
        });
        ITilePane& pane = m_grid.Pane(t);
        // The border is set on every tile, including empty ones, so a blue border left by an
        // earlier channel is removed.
        if (s.blueBorder)
            pane.DrawVideoBorder(0, 0, 255);
        else
            pane.DrawVideoBorder(-1, -1, -1);
        // An empty tile's PTZ mode, tag and digital zoom are not written here; in a full refresh
        // VideoTitleStatusChange has already switched its PTZ mode off.
        if (!s.hasChannel) continue;
        pane.SetbPtzMode(s.ptzMode);
        pane.SetTag(s.underControl ? "1" : "");
        pane.SetbDigiPTZ_On(s.digitalZoom);
    }
}

void LiveTiles::RefreshIcons() {
    const LiveGrid::Update update(m_grid);
    // Must come before the tool icons: this step switches PTZ mode off on every pane, and
    // PTZIConChange at the end of RefreshToolIcons switches it on again where needed. In the
    // opposite order the tile under control would lose it.
    for (int16_t t = 0; t < kTiles; ++t) VideoTitleStatusChange(t);
    RefreshToolIcons();
}

void LiveTiles::RefreshToolIcons() {
    const LiveGrid::Update update(m_grid);
    AudioIconChange();
    MotionIconChange();
    ImgEnhanceIconChange();
    KeepRatioIconChange();
    for (int16_t t = 0; t < kTiles; ++t) ManualRecIconChange(t);
    PTZIConChange();
}

// ---------------------------------------------------------------- pane events

void LiveTiles::SetOsdSize(int tile) {
    m_grid.SetTextSize(tile);
}

void LiveTiles::SetMark(int tile, Rgb colour) {
    m_grid.SetStateMark(tile, colour);
}

void LiveTiles::Video_OnConnectionStatus(int16_t tile, int32_t, int32_t lStatus) {
    // The reported channel is ignored and the pane's own is tested, so a late event for a tile
    // that has since been emptied changes nothing.
    if (tile < 0 || tile >= kTiles || ChannelOf(tile) == -1) return;
    ITilePane& pane = m_grid.Pane(tile);
    SetOsdSize(tile);
    switch (lStatus) {
        case -1:  // no stream: the text stays, dimmed
            pane.SetOsdColor(30, 30, 30, -1, -1, -1);
            SetMark(tile, kMarkNoStream);
            break;
        case 1:  // connected
        case 5:  // shown again
            pane.SetsOsdString("");
            SetMark(tile, kMarkVideo);
            break;
        // Changes only the text; the state mark keeps its last colour.
        case 2:
            pane.SetsOsdString(Module_PublicFunction::GetLangText(kTextEventTrigger));
            break;
        case 3:
            SetMark(tile, kMarkConnecting);
            break;
        case 4:
            pane.SetOsdColor(255, 0, 0, -1, -1, -1);
            pane.SetsOsdString(Module_PublicFunction::GetLangText(kTextVideoLoss));
            break;
        default:
            break;
    }
}

// Shows the same red text as connection status 4, but also sets the video-loss mark, which that
// status leaves alone.
void LiveTiles::Video_OnVideoLoss(int16_t tile, int32_t) {
    if (tile < 0 || tile >= kTiles || ChannelOf(tile) == -1) return;
    ITilePane& pane = m_grid.Pane(tile);
    pane.SetOsdColor(255, 0, 0, -1, -1, -1);
    SetOsdSize(tile);
    pane.SetsOsdString(Module_PublicFunction::GetLangText(kTextVideoLoss));
    SetMark(tile, kMarkVideoLoss);
}

void LiveTiles::Video_OnVideoReturn(int16_t tile, int32_t) {
    if (tile < 0 || tile >= kTiles || ChannelOf(tile) == -1) return;
    SetOsdSize(tile);
    m_grid.Pane(tile).SetsOsdString("");
    SetMark(tile, kMarkVideo);
}

void LiveTiles::Video_OnIMDetectStart(int16_t tile, int32_t) {
    if (tile < 0 || tile >= kTiles || ChannelOf(tile) == -1) return;
    SetMark(tile, kMarkDetection);
}

// Puts the normal video mark back after Video_OnIMDetectStart; the on-screen text is not touched.
void LiveTiles::Video_OnIMDetect(int16_t tile, int32_t) {
    if (tile < 0 || tile >= kTiles || ChannelOf(tile) == -1) return;
    SetMark(tile, kMarkVideo);
}

void LiveTiles::Video_OnFrameRate(int16_t tile, int32_t lChannelIndex, int32_t lFrameRate) {
    // A report without a channel is dropped silently, whereas any other index out of range is
    // logged below.
    if (lChannelIndex == -1 || tile < 0 || tile >= kTiles) return;
    constexpr int32_t kChannels = Module_DB_Access::kMaxZelm * Module_DB_Access::kMaxChannel;
    // This check must stay ahead of the lookup, since the index is used directly on g_ZelmInfo and
    // its channel arrays.
    if (lChannelIndex < 0 || lChannelIndex >= kChannels) {
        Log("Video_OnFrameRate", "tile " + std::to_string(tile + 1) + " reports channel " +
                                     std::to_string(lChannelIndex) + ", which no recorder has");
        return;
    }
    // Splits the global index into recorder and channel. If kMaxChannel were 32, index 70 would
    // give recorder 2 and channel 6, both counted from 0; the title shows their configured numbers
    // instead.
    const ZelmInfo& z = g_ZelmInfo[size_t(lChannelIndex / Module_DB_Access::kMaxChannel)];
    const size_t c = size_t(lChannelIndex % Module_DB_Access::kMaxChannel);
    const std::string recorder = std::to_string(z.iZelm_Num);
    const std::string channel = std::to_string(z.iSub_Channel[c]);
    const std::string& name = z.sSub_CH_Name[c];
    const ITextMeasurer* measurer = m_grid.Measurer();
    // The number of icon slots differs in the live sequence, which changes the room left for the
    // caption.
    const int iconSlots = m_grid.bSEQEnter != 0 ? kTitleIconSlotsInSequence : kTitleIconSlots;
    m_grid.EditFrame(tile, [&](TileFrame& f) {
        f.tooltip = TileTitleTip(recorder, channel, name, lFrameRate);
        // The tooltip needs no text measuring, so it is set even without a measurer; the caption
        // then stays as it is.
        if (!measurer) return;
        // TileTitleFit may return no caption, and the previous one is then kept.
        if (auto caption = TileTitleFit(recorder, channel, name, f.title.width, kIconSize, iconSlots,
                                        *measurer, lFrameRate))
            f.caption = std::move(*caption);
    });
}

}  // namespace livegrid
