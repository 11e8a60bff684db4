/*
 * Decides which recorder channel sits in which tile and where each tile lies, without touching a
 * widget. ChangeSplitMode is the main path: it hides the tiles, has Video_Connect write channels
 * to the panes, by paging through the recorders or from a comma-separated list, and has
 * ComponentLocation place frames, icons and titles. Results gather in m_frames with a dirty flag
 * per tile, and Flush hands them to the attached window. lStartCH and lNextCH carry the paging
 * position from one split click to the next. With no window attached, pane calls go to a pane that
 * does nothing.
 */
#include "client/grid/LiveGrid.h"

#include "client/grid/FishEyeModes.h"
#include "client/grid/LiveTiles.h"

#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/PatternInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace livegrid {

namespace {

// A global channel number is recorder index * kChannelsPerRecorder + channel index. If a recorder
// had 32 channels, number 70 would be recorder index 2, channel index 6.
constexpr int kChannelsPerRecorder = Module_DB_Access::kMaxChannel;
constexpr int32_t kLastGlobalChannel = kChannelsPerRecorder * Module_DB_Access::kMaxZelm - 1;
// Twips of pane height per point of on-screen text.
constexpr int32_t kTwipsPerOsdPoint = 130;
// Texts of the string table: the refusal during the live sequence, and the
// caption of information boxes.
constexpr int32_t kTextNoSplitInSequence = 137;

// The pane of a tile while no window shows the grid.
class NoPane final : public ITilePane {
public:
    // Answering -1, the mark of an empty tile, makes FitTitle return early and lets ConnectList
    // see nothing to stop.
    int32_t lCurrentChannel() const override { return -1; }
    void SetlCurrentChannel(int32_t) override {}
    void CleanVideo() override {}
    void SetOsdColor(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void SetsOsdString(const std::string&) override {}
    void SetlOsdSize(int32_t) override {}
    bool bPtzMode() const override { return false; }
    void SetbPtzMode(bool) override {}
    bool bDigiPTZ_On() const override { return false; }
    void SetbDigiPTZ_On(bool) override {}
    bool bImageEnhanceOn() const override { return false; }
    void SetbImageEnhanceOn(bool) override {}
    bool bImageKeepRatio() const override { return false; }
    void SetbImageKeepRatio(bool) override {}
    void DrawVideoBorder(int32_t, int32_t, int32_t) override {}
    std::string Tag() const override { return {}; }
    void SetTag(const std::string&) override {}
};

// Empty entries are kept because the position in the list is the tile: "5,,7" gives three entries,
// and 7 stays with the third tile. An empty text gives no entry at all, not one empty entry.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    size_t begin = 0;
    for (;;) {
        const size_t comma = text.find(',', begin);
        out.push_back(text.substr(begin, comma - begin));
        if (comma == std::string::npos) return out;
        begin = comma + 1;
    }
}

}  // namespace

int TwipsToPixels(double twips) {
    return int(std::lround(twips / kTwipsPerPixel));
}

PixelRect ToPixels(const TwipsRect& t) {
    return {TwipsToPixels(t.left), TwipsToPixels(t.top), TwipsToPixels(t.width), TwipsToPixels(t.height)};
}

namespace {
// The fisheye recorder until one is set: nothing is read or sent.
class NoFishEyeRecorder final : public IFishEyeRecorder {
public:
    // The callback is dropped without being called, so a caller learns from NotSent alone that no
    // answer will come.
    Sent GetFishMode(int16_t, int16_t, std::function<void(const std::string&)>) override {
        return Sent::NotSent;
    }
    Sent SetFishMode(int16_t, int16_t, const std::string&) override { return Sent::NotSent; }
};
}  // namespace

LiveGrid::LiveGrid(Hooks hooks)
    : m_hooks(std::move(hooks)),
      m_tiles(std::make_unique<LiveTiles>(*this)),
      m_noFishEyeRecorder(std::make_unique<NoFishEyeRecorder>()),
      m_fishEye(std::make_unique<FishEyeModes>(*this, *m_noFishEyeRecorder)) {
    if (!m_hooks.checkFishEye) m_hooks.checkFishEye = [this] { m_fishEye->CheckFishEye(); };
    LiveTiles::Hooks& tiles = m_tiles->GetHooks();
    if (!tiles.fishEyeLensModes)
        tiles.fishEyeLensModes = [this](int rec, int ch) {
            // The recorder is asked only while no mode text is stored for the channel;
            // SetFishEyeSupport runs either way.
            if (g_ZelmInfo[size_t(rec)].sFishEyeMode[size_t(ch)].empty())
                m_fishEye->GetFishMode(int16_t(rec), int16_t(ch));
            m_fishEye->SetFishEyeSupport();
        };
    m_fishEye->GetHooks().setLensModes = [this](const std::vector<std::string>& items) {
        // The tiles' hook is looked up at each call, so one that is set after construction is
        // still reached.
        if (m_tiles->GetHooks().setLensModes) m_tiles->GetHooks().setLensModes(items);
    };
    if (!m_hooks.logError) m_hooks.logError = Module_Log::LogError;
    if (!m_hooks.initialICON) m_hooks.initialICON = [this](int tile) { m_tiles->initialICON(int16_t(tile)); };
    if (!m_hooks.refreshTiles) m_hooks.refreshTiles = [this] { m_tiles->RefreshIcons(); };
    if (!m_hooks.showInfo)
        m_hooks.showInfo = [](const std::string& text, const std::string& caption) {
            Module_PublicFunction::MsgBox(nullptr, text, caption, g_MsgBoxInfoStyle);
        };
}

// Defined here, where LiveTiles and FishEyeModes are complete types, which destroying a unique_ptr
// to them requires.
LiveGrid::~LiveGrid() = default;

void LiveGrid::ResetFishEyeRecorder() {
    m_fishEye->SetRecorder(*m_noFishEyeRecorder);
}

void LiveGrid::Attach(Seams seams) {
    m_seams = std::move(seams);
    m_attached = true;
    // A newly attached window has seen no frame yet, so every tile is sent, whatever was changed
    // before.
    m_dirty.fill(true);
    Flush();
}

void LiveGrid::Detach() {
    m_seams = {};
    m_attached = false;
}

// Never null, so callers need no check, but tile must be 0 to kTiles - 1. The static pane can be
// shared because it stores nothing: what is written to it is lost, and its channel still reads -1.
ITilePane& LiveGrid::Pane(int tile) {
    static NoPane none;
    ITilePane* pane = m_attached ? m_seams.panes[size_t(tile)] : nullptr;
    return pane ? *pane : none;
}

void LiveGrid::LogError(const char* step, const std::string& description) {
    m_hooks.logError(std::string("Form_MainViewer - ") + step, description);
}

// The frames changed by a public step go to the window once, when the
// outermost step ends.
LiveGrid::Update::Update(LiveGrid& grid) : m_grid(grid) {
    // Updates may nest: with three alive the depth is 3, and just the end of the last one brings
    // it to 0 and flushes.
    ++m_grid.m_batchDepth;
}

// A destructor is noexcept by default, so an exception leaving applyFrame here would end the
// program.
LiveGrid::Update::~Update() {
    if (--m_grid.m_batchDepth == 0) m_grid.Flush();
}

void LiveGrid::EditFrame(int tile, const std::function<void(TileFrame&)>& edit) {
    const Batch batch(*this);
    if (tile < 0 || tile >= kTiles) return;
    edit(m_frames[size_t(tile)]);
    Touch(tile);
}

void LiveGrid::Flush() {
    // The dirty flags stay set while nobody can take the frames, so no change is lost.
    if (!m_attached || !m_seams.applyFrame) return;
    for (int i = 0; i < kTiles; ++i) {
        if (!m_dirty[size_t(i)]) continue;
        // Cleared before the call, so a tile that is touched again from inside applyFrame stays
        // marked for a later flush.
        m_dirty[size_t(i)] = false;
        m_seams.applyFrame(i, m_frames[size_t(i)]);
    }
}

// ---------------------------------------------------------------- channels

bool LiveGrid::IsConfigured(int32_t g) {
    if (g < 0 || g > kLastGlobalChannel) return false;
    const ZelmInfo& z = g_ZelmInfo[size_t(g / kChannelsPerRecorder)];
    const int c = g % kChannelsPerRecorder;
    return c < z.iZelm_Maxchannel && !z.sSub_CH_IP[size_t(c)].empty();
}

const UserGroupItem* LiveGrid::LoginGroup() const {
    if (m_loginGroupIndex < 0 || size_t(m_loginGroupIndex) >= g_UserGroup.size()) return nullptr;
    return &g_UserGroup[size_t(m_loginGroupIndex)];
}

// A lower iPower ranks higher: a group with 2 may view channels with 2 or 3 but not one with 1.
// Without a login group nothing may be viewed.
bool LiveGrid::MayView(int32_t g) const {
    if (g < 0 || g > kLastGlobalChannel) return false;
    const UserGroupItem* group = LoginGroup();
    if (!group) return false;
    const ZelmInfo& z = g_ZelmInfo[size_t(g / kChannelsPerRecorder)];
    return group->iPower <= z.iPower[size_t(g % kChannelsPerRecorder)];
}

// iTotalCH keeps the count as of this call; ImageSplit_Click uses it to tell when paging over all
// recorders has come to its end.
int16_t LiveGrid::CountTotalCH() {
    int16_t n = 0;
    for (int32_t g = 0; g <= kLastGlobalChannel; ++g) n += IsConfigured(g) && MayView(g);
    iTotalCH = n;
    return n;
}

// ---------------------------------------------------------------- tiles

void LiveGrid::StopTile(int tile) {
    // Ends the stream and wipes the picture, but leaves g_TileChannel and g_TileConnected alone;
    // ClearTile resets those.
    if (m_attached && m_seams.streams) m_seams.streams->DisconnectVideo(tile);
    Pane(tile).CleanVideo();
}

int32_t LiveGrid::OsdSizeOf(int tile) const {
    const auto twips = int64_t(std::nearbyint(PaneHeight(tile)));  // halves to even
    // A pane of 1950 twips gets 1950 / 130 = 15 points and one of 1949 gets 14; a negative height
    // gives 0.
    return int32_t(std::max<int64_t>(0, twips / kTwipsPerOsdPoint));
}

void LiveGrid::SetTextSize(int tile) {
    Pane(tile).SetlOsdSize(OsdSizeOf(tile));
}

void LiveGrid::SetAllOsdSizes() {
    for (int i = 0; i < kTiles; ++i) SetTextSize(i);
}

// Empties a tile: no channel, no on-screen text, dark gray text colour.
void LiveGrid::ClearTile(int tile) {
    ITilePane& pane = Pane(tile);
    pane.SetOsdColor(kOsdGray, kOsdGray, kOsdGray, -1, -1, -1);
    pane.SetsOsdString("");
    pane.SetlCurrentChannel(-1);
    m_tileState.g_TileChannel[size_t(tile)] = -1;
    m_tileState.g_TileConnected[size_t(tile)] = 0;
}

void LiveGrid::SetStateMark(int tile, Rgb colour) {
    const Batch batch(*this);
    if (tile < 0 || tile >= kTiles) return;
    m_frames[size_t(tile)].stateColour = colour;
    Touch(tile);
}

void LiveGrid::ResetAllTiles() {
    const Batch batch(*this);
    for (int i = 0; i < kTiles; ++i) {
        if (m_hooks.initialICON) m_hooks.initialICON(i);
        // Hides every tile, since ComponentLocation shows the tiles of the new layout but hides
        // none of the old one.
        m_frames[size_t(i)].visible = false;
        m_frames[size_t(i)].stateColour = kMarkNoStream;
        Touch(i);
    }
}

void LiveGrid::Refresh() {
    if (m_hooks.refreshTiles) m_hooks.refreshTiles();
}

// ---------------------------------------------------------------- split modes

void LiveGrid::ChangeSplitMode(int16_t mode, bool remember, int32_t start, int16_t split) {
    const Batch batch(*this);
    // Refused before anything is touched, so the grid stays as it was.
    if (!IsSplitMode(split) || (split == 1 && start < 0)) {
        LogError("ChangeSplitMode",
                 "split " + std::to_string(split) + " from " + std::to_string(start) + " is not a layout");
        return;
    }
    // Looked up here just to learn whether the list exists. Otherwise Video_Connect would fail
    // after ResetAllTiles had already hidden the tiles.
    if (mode < 0 || mode > 4 || ((mode == 1 || mode == 2) && !ListOf(mode, start, ""))) {
        LogError("ChangeSplitMode",
                 "connect mode " + std::to_string(mode) + " has no list " + std::to_string(start));
        return;
    }
    ResetAllTiles();
    // Channels come before places because FitTitle, reached through ComponentLocation, reads each
    // pane's channel to write the title. The list is empty here, so mode 4 clears all tiles.
    Video_Connect(mode, start, split, "");
    ComponentLocation(split);
    iSplitMode = split;
    if (remember) iPrevSplit = split;
    // Repeated after the layout, as the sizes set while connecting were taken before the frames
    // got their new places.
    SetAllOsdSizes();
    // Has to follow ComponentLocation, which hides the fisheye icons while laying out the tiles.
    if (iSplitMode == 1 && m_hooks.checkFishEye) m_hooks.checkFishEye();
}

// No value means there is no such list, and the tiles must stay as they are; an empty text is a
// valid list that clears them.
std::optional<ChannelListText> LiveGrid::ListOf(int16_t mode, int32_t start, const ChannelListText& list) {
    switch (mode) {
        case 1:
            if (start < 0 || size_t(start) >= g_PatternInfo.size()) return std::nullopt;
            return g_PatternInfo[size_t(start)].sCHSequence;
        case 2:
            if (!m_hooks.zelmSeqRow) return std::nullopt;
            return m_hooks.zelmSeqRow(start);
        case 3:
            return sSingleViewList;
        case 4:
            return list;
        default:
            return std::nullopt;
    }
}

// Mode 0 moves start on to the channel after the last one placed; the list modes leave it
// unchanged.
bool LiveGrid::Video_Connect(int16_t mode, int32_t& start, int16_t split, const ChannelListText& list) {
    const Batch batch(*this);
    if (mode == 0) {
        ConnectPaging(start, split);
    } else {
        const auto text = ListOf(mode, start, list);
        if (!text) {
            LogError("Video_Connect", "connect mode " + std::to_string(mode) + " has no list " +
                                          std::to_string(start) + "; the tiles stay as they are");
            return false;
        }
        ConnectList(mode, *text, split);
    }
    Refresh();
    return true;
}

// Each tile takes the next configured channel from start on. With 32 channels per recorder, four
// tiles, and three channels on the first recorder and one on the second, all viewable, the tiles
// get 0, 1, 2 and 32, and start ends at 33.
void LiveGrid::ConnectPaging(int32_t& start, int16_t split) {
    bListLayout = 0;
    start = std::max(start, 0);
    // The live sequence runs over all recorders even while lPageZelm pins one.
    const bool allRecorders = lPageZelm == -1 || bSEQEnter != 0;
    for (int i = 0; i < kTiles; ++i) {
        StopTile(i);
        ClearTile(i);
        if (i >= split) continue;
        ITilePane& pane = Pane(i);
        // The tile's number stands in until a channel takes the tile, so it remains visible where
        // the channels have run out.
        pane.SetsOsdString(std::to_string(i + 1));
        SetTextSize(i);
        const int r0 = start / kChannelsPerRecorder;
        const int c0 = start % kChannelsPerRecorder;
        const int lastRecorder = allRecorders ? Module_DB_Access::kMaxZelm - 1 : r0;
        bool placed = false;
        for (int r = r0; r <= lastRecorder && r < Module_DB_Access::kMaxZelm && !placed; ++r) {
            const int channels = std::min<int>(g_ZelmInfo[size_t(r)].iZelm_Maxchannel, kChannelsPerRecorder);
            // Only the first recorder searched is entered in the middle; later ones begin at their
            // channel 0.
            for (int c = r == r0 ? c0 : 0; c < channels && !placed; ++c) {
                const int32_t g = r * kChannelsPerRecorder + c;
                if (!IsConfigured(g)) continue;
                const bool allowed = MayView(g);
                // Over all recorders a refused channel is passed over; within
                // a pinned recorder it takes its tile, which stays empty.
                if (allRecorders && !allowed) continue;
                if (allowed) {
                    pane.SetlCurrentChannel(g);
                    m_tileState.g_TileChannel[size_t(i)] = g;
                    m_tileState.g_TileConnected[size_t(i)] = 0;
                }
                pane.SetsOsdString("");
                start = g + 1;
                // Counts the tiles used, including those taken by a refused channel of a pinned
                // recorder, so ImageSplit_Click can compare it with the number of channels.
                ++lNextCH;
                placed = true;
            }
        }
    }
    lStartCH = start;
}

void LiveGrid::ConnectList(int16_t mode, const ChannelListText& list, int16_t split) {
    switch (mode) {
        case 1:
        case 4:
            // With bListLayout set and no recorder pinned, a click on the current split button
            // starts paging at the first channel instead of turning a page.
            bListLayout = -1;
            iSplitRepeat = 0;
            lNextCH = 0;
            lStartCH = 0;
            break;
        case 2:
            bListLayout = 0;
            break;
        case 3:
            bListLayout = -1;
            bSingleView = 0;
            // Cleared before the layout that follows in ChangeSplitMode, where LayOutInside then
            // puts the tool icons back to kIconTop.
            bSEQEnter = 0;
            lNextCH = 0;
            lStartCH = 0;
            break;
        default:
            break;
    }
    const std::vector<std::string> entries = SplitList(list);
    for (int i = 0; i < kTiles; ++i) {
        ITilePane& pane = Pane(i);
        // Read before ClearTile sets the channel to -1; a tile that was empty and is not listed
        // needs no stop.
        const bool wasEmpty = pane.lCurrentChannel() == -1;
        const bool listed = i < split && size_t(i) < entries.size();
        // Stopped before the channel is written: ending a binding gives the
        // pane back the channel it had.
        if (listed || !wasEmpty) StopTile(i);
        ClearTile(i);
        if (!listed) continue;
        pane.SetsOsdString(std::to_string(i + 1));
        SetTextSize(i);
        const std::string& entry = entries[size_t(i)];
        const auto g = ListEntryNumber(entry);
        // The entry -1 leaves a tile empty on purpose, with its number showing and no log line. An
        // entry without a value does not compare equal to -1 and goes on to the check below.
        if (g == -1) continue;
        // The order matters: a value must exist before it is read, and the range is checked before
        // the cast to int32_t.
        if (!g || *g < 0 || *g > kLastGlobalChannel || !IsConfigured(int32_t(*g))) {
            LogError("Video_Connect", "entry \"" + entry + "\" for tile " + std::to_string(i + 1) +
                                          " is no configured channel");
            continue;
        }
        // A configured channel the user may not view leaves its tile without channel and without
        // number.
        if (MayView(int32_t(*g))) {
            pane.SetlCurrentChannel(int32_t(*g));
            m_tileState.g_TileChannel[size_t(i)] = int32_t(*g);
        }
        pane.SetsOsdString("");
    }
}

// Repeated clicks on one button turn pages. With no recorder pinned, 10 channels and split 4,
// lNextCH goes 4, 8, 10; at 10 it wraps to 0, and the fourth click shows the first channels again.
void LiveGrid::ImageSplit_Click(int16_t button) {
    const Batch batch(*this);
    if (button < 0 || button >= kSplitButtonCount) {
        LogError("ImageSplit_Click", "no split button " + std::to_string(button));
        return;
    }
    iSelectSplit = kSplitButtons[button];
    const bool sameSplit = iSelectSplit == iSplitMode;
    // When all channels fit on one page there is nothing to turn: with 4 channels in split 4 the
    // second click counts 1 and returns without reconnecting. The limit keeps the counter from
    // overflowing.
    auto repeat = [this](int32_t channels) {
        if (channels <= iSplitMode && iSplitRepeat < std::numeric_limits<int16_t>::max()) ++iSplitRepeat;
        return iSplitRepeat > 0;
    };
    int32_t start = 0;
    if (lPageZelm == -1) {
        if (sameSplit && bListLayout == 0) {
            if (repeat(iTotalCH)) return;
            start = lStartCH;
        } else {
            iSplitRepeat = 0;
            start = lNextCH = lStartCH = 0;
        }
    } else {
        if (sameSplit) {
            if (repeat(lPageZelmCH)) return;
            start = lStartCH;
        } else {
            iSplitRepeat = 0;
            start = lNextCH = lStartCH = lPageZelmStart;
        }
    }
    if (bSEQEnter != 0) {
        m_hooks.showInfo(Module_PublicFunction::GetLangText(kTextNoSplitInSequence),
                         Module_PublicFunction::GetLangText(kInformationText));
        return;
    }
    // For button 0 a negative start is dropped without a log line; for the others ChangeSplitMode
    // decides.
    if (button != 0 || start >= 0) ChangeSplitMode(0, true, start, iSelectSplit);
    // The cycle wraps once every channel was shown: the next click on the
    // same button starts at the first channel again.
    if (lPageZelm == -1) {
        // For a pinned recorder lNextCH counts from lPageZelmStart: with start 64, 10 channels and
        // split 4 it goes 68, 72, 74, and 74 - 64 reaches 10, so it returns to 64.
        if (lNextCH >= iTotalCH) lNextCH = lStartCH = 0;
    } else if (lNextCH - lPageZelmStart >= lPageZelmCH) {
        lNextCH = lStartCH = lPageZelmStart;
    }
}

int16_t LiveGrid::ImageSplit_MouseMove(int16_t button) {
    return int16_t(kSplitPictureHover + button);
}

// True stops the streams and keeps the channels in g_TileChannel. False starts nothing itself; it
// marks the tiles as not connected.
void LiveGrid::proVideoStop(bool bEnable) {
    for (int i = 0; i < kTiles; ++i) {
        if (bEnable)
            StopTile(i);
        else
            m_tileState.g_TileConnected[size_t(i)] = 0;
    }
}

// ---------------------------------------------------------------- layout

void LiveGrid::SetVideoArea(int width, int height) {
    const Batch batch(*this);
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == m_areaWidth && height == m_areaHeight) return;
    m_areaWidth = width;
    m_areaHeight = height;
    // The frames shown follow the area; hidden ones keep their places.
    const SplitRow* row = SplitLayout(iSplitMode);
    if (!row) return;
    for (int p = 0; p < int(row->panes.size()); ++p) {
        if (!m_frames[size_t(p)].visible) continue;
        m_frames[size_t(p)].frame = PaneTwips(*row, p, m_areaWidth, m_areaHeight);
        m_frames[size_t(p)].framePx = PanePixels(*row, p, m_areaWidth, m_areaHeight);
        // Needs the new framePx, from which LayOutInside works out the inside; it also marks the
        // tile dirty.
        AdjustVideoSize_TitleICON(int16_t(p));
        SetTextSize(p);
    }
}

// Place p goes to tile firstTile + p. Four places from tile 62 fill tiles 62 and 63, and the other
// two are logged and skipped.
void LiveGrid::ComponentLocation(int16_t split, int16_t firstTile) {
    const Batch batch(*this);
    const SplitRow* row = SplitLayout(split);
    if (!row) return;
    for (int p = 0; p < int(row->panes.size()); ++p) {
        const int i = firstTile + p;
        if (i < 0 || i >= kTiles) {
            LogError("ComponentLocation", "no tile frame " + std::to_string(i));
            continue;
        }
        TileFrame& f = m_frames[size_t(i)];
        f.frame = PaneTwips(*row, p, m_areaWidth, m_areaHeight);
        f.framePx = PanePixels(*row, p, m_areaWidth, m_areaHeight);
        f.visible = true;
        Touch(i);
        AdjustVideoSize_TitleICON(int16_t(i));
    }
}

void LiveGrid::AdjustVideoSize_TitleICON(int16_t index) {
    const Batch batch(*this);
    if (index < 0 || index >= kTiles) {
        LogError("AdjustVideoSize_TitleICON", "no tile " + std::to_string(index));
        return;
    }
    // The title's width has to be set before FitTitle, which cuts the caption to it.
    LayOutInside(index);
    FitTitle(index);
    Touch(index);
}

void LiveGrid::SetToolIconsTop(double top) {
    const Batch batch(*this);
    for (int i = 0; i < kTiles; ++i) {
        // LayOutInside keeps this height while bSEQEnter is set and returns the icons to kIconTop
        // otherwise.
        for (auto& icon : m_frames[size_t(i)].icons) icon.top = top;
        Touch(i);
    }
}

void LiveGrid::SetFishEyeIcon(int k, double left, bool visible) {
    const Batch batch(*this);
    if (k < 0 || k >= kFishEyeIcons) return;
    m_frames[0].fishEye[size_t(k)].left = left;
    m_frames[0].fishEyeVisible[size_t(k)] = visible;
    Touch(0);
}

void LiveGrid::LayOutInside(int tile) {
    TileFrame& f = m_frames[size_t(tile)];
    // Taken from the pixel size, not from f.frame, so the inside matches the whole pixels the
    // frame really covers.
    const double w = double(f.framePx.w) * kTwipsPerPixel;
    const double h = double(f.framePx.h) * kTwipsPerPixel;
    f.title = {kTitleLeft, 0, w, kTitleHeight};
    f.video = {0, kTitleHeight, w, h - kTitleHeight};
    // Right-aligned against the title's width, touching one another; the
    // state mark last, 10 twips before the end.
    auto slotLeft = [&](int k) { return w - k * kIconSize - kIconRightMargin; };
    f.stateMark = {slotLeft(1), kIconTop, kIconSize, kIconSize};
    for (int k = 0; k < kToolIcons; ++k) {
        TwipsRect& icon = f.icons[size_t(k)];
        // During the live sequence the icons stay where the sequence put them.
        if (bSEQEnter == 0) icon.top = kIconTop;
        // Slot 1 is the state mark, so icon 0 takes slot 2 and higher icons lie further left. With
        // w 3000 and an icon size of 240, the mark would be at 2750, icon 0 at 2510 and icon 7 at
        // 830.
        icon.left = slotLeft(k + 2);
        icon.width = icon.height = kIconSize;
    }
    // The fisheye icons of tile 0 go back to the bar, hidden, whatever tile
    // is laid out; the fisheye view shows them again.
    TileFrame& first = m_frames[0];
    for (int k = 0; k < kFishEyeIcons; ++k) {
        first.fishEye[size_t(k)].top = kIconTop;
        first.fishEyeVisible[size_t(k)] = false;
    }
    Touch(0);
}

void LiveGrid::FitTitle(int tile) {
    TileFrame& f = m_frames[size_t(tile)];
    const int32_t g = Pane(tile).lCurrentChannel();
    // An empty tile keeps its previous caption and tooltip.
    if (g == -1) return;
    if (g < 0 || g > kLastGlobalChannel) {
        LogError("AdjustVideoSize_TitleICON", "tile " + std::to_string(tile + 1) + " holds channel " +
                                                  std::to_string(g) + ", which no recorder has");
        return;
    }
    const ZelmInfo& z = g_ZelmInfo[size_t(g / kChannelsPerRecorder)];
    const size_t c = size_t(g % kChannelsPerRecorder);
    if (z.sSub_CH_IP[c].empty()) return;
    const std::string recorder = std::to_string(z.iZelm_Num);
    const std::string channel = std::to_string(z.iSub_Channel[c]);
    f.tooltip = TileTitleTip(recorder, channel, z.sSub_CH_Name[c]);
    // The tooltip needs no font, but fitting the caption does, so without a measurer the old
    // caption stays.
    if (!m_seams.measurer) return;
    const int iconSlots = bSEQEnter != 0 ? kTitleIconSlotsInSequence : kTitleIconSlots;
    // When no caption comes back, the tile keeps the one it has.
    if (auto caption = TileTitleFit(recorder, channel, z.sSub_CH_Name[c], f.title.width, kIconSize, iconSlots,
                                    *m_seams.measurer))
        f.caption = std::move(*caption);
}

}  // namespace livegrid
