// Drops on tiles (another tile, the device tree's nodes) and single view.
#include "client/grid/LiveGrid.h"
#include "client/grid/LiveTiles.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"

#include <charconv>

namespace livegrid {

namespace {

// The number at the end of a tree key ("S0003" from 1, "CH0130" from 2).
std::optional<int32_t> KeyNumber(const std::string& key, size_t from) {
    // Callers pass the length of the key's prefix, so a key that is only its prefix, such as "S",
    // holds no digits and gives nothing.
    if (key.size() <= from) return std::nullopt;
    int32_t value = 0;
    const char* end = key.data() + key.size();
    const auto [ptr, ec] = std::from_chars(key.data() + from, end, value);
    // The digits must run to the end of the key and fit in 32 bits: "S0003" gives 3, "S12a" stops
    // at the letter and gives nothing. A minus sign is still accepted, so the callers check the
    // range themselves.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The smallest split that holds `channels` tiles.
int16_t SplitFor(int32_t channels) {
    // The first split that is large enough wins, so this depends on kSplitButtons being in
    // ascending order. More channels than the largest split holds get that largest split.
    for (const int16_t split : kSplitButtons)
        if (channels <= split) return split;
    return kSplitButtons[kSplitButtonCount - 1];
}

}  // namespace

// Only the drag of another tile gets a picture. A drag from the device tree returns 0 here, yet
// Video_DragDrop still handles its drop.
int16_t LiveTiles::Video_DragOver(const DragSource& source) {
    return source.name == "Video" ? kTileDragPicture : 0;
}

bool LiveTiles::MayDragTile(int16_t tile) {
    if (tile < 0 || tile >= kTiles || m_grid.bSEQEnter != 0 || m_grid.iSplitMode == 1) return false;
    // The channel must lie in range before it is divided into a recorder and a slot below; an
    // empty tile (-1) ends here and cannot be dragged.
    const int32_t g = ChannelOf(tile);
    if (g < 0 || g >= kTileAllChannels) return false;
    if (m_grid.Pane(tile).Tag() == "1") return false;
    return g_ZelmInfo[size_t(g / kTileChannels)].bDigitalPTZ[size_t(g % kTileChannels)] == 0;
}

// Call this while the tile still has its old channel: a tile without one is taken to have no
// stream to stop. FillTile and EmptyTile overwrite the channel, so they come later.
void LiveTiles::DisconnectShown(int tile) {
    if (ChannelOf(tile) == -1) return;
    if (ILiveStreams* streams = m_grid.Streams()) streams->DisconnectVideo(tile);
}

// The picture of a tile goes and its number shows (its stream is stopped
// first, DisconnectShown).
void LiveTiles::BlankTile(int tile) {
    ITilePane& pane = m_grid.Pane(tile);
    pane.CleanVideo();
    pane.SetOsdColor(kOsdGray, kOsdGray, kOsdGray, -1, -1, -1);
    pane.SetsOsdString(std::to_string(tile + 1));
    SetOsdSize(tile);
}

// No title, no icons, no PTZ mode, a black mark.
void LiveTiles::ClearTileTools(int tile) {
    m_grid.EditFrame(tile, [](TileFrame& f) {
        f.caption.clear();
        f.iconsVisible = false;
        f.stateColour = kMarkNoStream;
    });
    m_grid.Pane(tile).SetbPtzMode(false);
}

// Needs a channel from 0 to kTileAllChannels - 1, since g is split without a check into the
// recorder (quotient) and its slot (remainder). No stream is opened here: with the channel stored
// and the connected flag at 0, Timer_ChkConnect_Timer picks the tile up on a later tick.
void LiveTiles::FillTile(int tile, int32_t g) {
    LiveTileState& state = m_grid.TileState();
    m_grid.Pane(tile).SetlCurrentChannel(g);
    state.g_TileChannel[size_t(tile)] = g;
    state.g_TileConnected[size_t(tile)] = 0;
    const ZelmInfo& z = g_ZelmInfo[size_t(g / kTileChannels)];
    const int c = g % kTileChannels;
    // IconsOf is given only the tile number, so it is asked after the new channel has been stored.
    const TileIconState s = IconsOf(tile);
    m_grid.EditFrame(tile, [&](TileFrame& f) {
        f.caption = "Zelm" + std::to_string(z.iZelm_Num) + " CH " + std::to_string(c + 1) + "-" +
                    z.sSub_CH_Name[size_t(c)];
        f.iconsVisible = true;
    });
    m_grid.Pane(tile).SetbPtzMode(s.ptzMode);
}

// With channel -1 the connect timer passes the tile over. The picture is left as it is, so callers
// run BlankTile first.
void LiveTiles::EmptyTile(int tile) {
    LiveTileState& state = m_grid.TileState();
    ClearTileTools(tile);
    m_grid.Pane(tile).SetlCurrentChannel(-1);
    state.g_TileChannel[size_t(tile)] = -1;
    state.g_TileConnected[size_t(tile)] = 0;
}

void LiveTiles::Video_DragDrop(int16_t tile, const DragSource& source) {
    if (m_grid.bSEQEnter != 0) return;
    if (tile < 0 || tile >= kTiles) {
        Log("Video_DragDrop", "no tile " + std::to_string(tile));
        return;
    }
    // Lives until the handler returns and so spans the changes of whichever drop follows.
    const LiveGrid::Update update(m_grid);
    if (source.name == "Video")
        SwapTiles(tile, source.index);
    else if (source.name == "TreeDeviceList")
        TreeDrop(tile, source.key);
    else
        Log("Video_DragDrop", "a drop from \"" + source.name + "\" on tile " + std::to_string(tile + 1) +
                                  " is not ours; ignored");
}

// Works as a move when one side is empty: with channel 7 on t and -1 on s, s is filled with 7 and
// t is emptied. Dropping a tile on itself changes nothing and does not interrupt its stream.
void LiveTiles::SwapTiles(int16_t t, int16_t s) {
    if (s == t) return;
    if (s < 0 || s >= kTiles) {
        Log("Video_DragDrop", "a tile drop names no tile (" + std::to_string(s) + "); ignored");
        return;
    }
    // Both channels are read before anything is written, because the first place() overwrites the
    // channel of s.
    const int32_t a = ChannelOf(t);
    const int32_t b = ChannelOf(s);
    DisconnectShown(t);
    DisconnectShown(s);
    // Their panes are emptied before each is written, so the other tile's
    // pictures never show in them.
    BlankTile(t);
    BlankTile(s);
    // A channel the group may not view leaves its new tile empty.
    auto place = [this](int tile, int32_t g) {
        if (g >= 0 && m_grid.MayView(g))
            FillTile(tile, g);
        else
            EmptyTile(tile);
    };
    place(s, a);
    place(t, b);
    RefreshToolIcons();
}

void LiveTiles::TreeDrop(int16_t tile, const std::string& key) {
    // Runs before the key is looked at, so the tree's drag also ends for a key that is then
    // ignored.
    if (m_hooks.endTreeDrag) m_hooks.endTreeDrag();
    if (key == "Root") {
        // Lifts the pin that DropRecorder sets, so the grid starts again from channel 0 with 16
        // tiles.
        m_grid.lPageZelm = -1;
        m_grid.ChangeSplitMode(0, true, 0, 16);
    } else if (!key.empty() && key[0] == 'S') {
        DropRecorder(key);
    } else if (key.rfind("CH", 0) == 0) {
        DropChannel(tile, key);
    } else {
        Log("Video_DragDrop",
            "a tree node \"" + key + "\" is neither the root, a recorder nor a channel; ignored");
    }
}

// Pins paging to one recorder. For recorder 2 with addresses only in slots 3 and 5, first becomes
// 2 * kTileChannels + 3 and count 2, and the grid changes to the smallest split that holds two
// tiles.
void LiveTiles::DropRecorder(const std::string& key) {
    const auto r = KeyNumber(key, 1);
    if (!r || *r < 0 || *r >= Module_DB_Access::kMaxZelm || g_ZelmInfo[size_t(*r)].sZelm_IP.empty()) {
        Log("Video_DragDrop", "the tree node \"" + key + "\" names no recorder; ignored");
        return;
    }
    const ZelmInfo& z = g_ZelmInfo[size_t(*r)];
    int32_t first = -1;
    int32_t count = 0;
    // The recorder's own channel count is capped at kTileChannels, which keeps c within its slots
    // and first within this recorder's range of channels.
    for (int c = 0; c < std::min<int>(z.iZelm_Maxchannel, kTileChannels); ++c) {
        if (z.sSub_CH_IP[size_t(c)].empty()) continue;
        if (first == -1) first = *r * kTileChannels + c;
        ++count;
    }
    // Paging pinned to a recorder without channels would show nothing.
    if (count == 0) {
        Log("Video_DragDrop",
            "recorder " + std::to_string(z.iZelm_Num) + " has no configured channel; ignored");
        return;
    }
    // The three paging fields are set together and before the split changes; they are reached only
    // once a configured channel is known, so a refused drop leaves the former paging as it was.
    m_grid.lPageZelm = *r;
    m_grid.lPageZelmStart = first;
    m_grid.lPageZelmCH = count;
    m_grid.ChangeSplitMode(0, true, first, SplitFor(count));
}

void LiveTiles::DropChannel(int16_t tile, const std::string& key) {
    const auto g = KeyNumber(key, 2);
    if (!g || !LiveGrid::IsConfigured(*g)) {
        Log("Video_DragDrop", "the tree node \"" + key + "\" names no configured channel; ignored");
        return;
    }
    // FillTile writes the caption and the icons but not the mark, so this call is what removes the
    // old channel's mark. The stream is then stopped before the pane is blanked, and the new
    // channel is stored last.
    ClearTileTools(tile);
    DisconnectShown(tile);
    BlankTile(tile);
    if (m_grid.MayView(*g))
        FillTile(tile, *g);
    else
        EmptyTile(tile);
    RefreshToolIcons();
}

// The first double click enlarges the tile's channel, the next one returns to the split before it.
// An empty tile is not enlarged, and in split 1 nothing happens when the previous split was 1 too.
void LiveTiles::Video_DblClick(int16_t tile) {
    if (m_grid.bSEQEnter != 0 || tile < 0 || tile >= kTiles) return;
    if (m_grid.iSplitMode != 1) {
        const int32_t g = ChannelOf(tile);
        if (g < 0) return;
        // The list is built before ChangeSplitMode, while the tiles still have the channels of the
        // old split. Empty tiles keep their position as -1: four tiles with the third one empty
        // may give "5,6,-1,8".
        std::string list;
        for (int i = 0; i < m_grid.iSplitMode; ++i) {
            if (i > 0) list += ",";
            list += std::to_string(ChannelOf(i));
        }
        m_grid.sSingleViewList = list;
        m_grid.ChangeSplitMode(0, false, g, 1);
        m_grid.bSingleView = -1;
    } else if (m_grid.iPrevSplit != 1) {
        m_grid.ChangeSplitMode(3, true, 0, m_grid.iPrevSplit);
    }
}

}  // namespace livegrid
