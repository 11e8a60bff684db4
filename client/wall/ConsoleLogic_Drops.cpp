// The console's drag and drop, the split selector, the cell presses, single
// view and the device tree.
#include "client/grid/LiveGridSeams.h"
#include "client/startup/StartupGlobals.h"
#include "client/wall/ConsoleLogic.h"
#include "client/wall/IWallWindow.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace wall {

namespace {

// A channel's console-wide number is recorder times this constant plus the channel's place on the
// recorder. Dividing gives back the recorder and the remainder the place, so list entries, tree
// keys and assignments must all pack it the same way.
constexpr int kConsoleMaxCh = Module_DB_Access::kMaxChannel;

// The whole of `text` as a number; nothing when any of it is not a digit.
std::optional<int> ConsoleWholeNumber(const std::string& text) {
    // std::from_chars stops at the first character it can't use. "12a" therefore leaves ptr short
    // of end and is refused, as are an empty text, a number too large for int and a negative one.
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < 0) return std::nullopt;
    return value;
}

// Both indexes are used unchecked, so the caller must have brought r and ch into range. A channel
// counts as configured when it has an address.
bool ConsoleConfigured(int r, int ch) {
    return !g_ZelmInfo[size_t(r)].sSub_CH_IP[size_t(ch)].empty();
}

// The clamp keeps a stored channel count that is negative or too large from driving the loops past
// the per-recorder arrays.
int ConsoleChannelSlots(int r) {
    return std::clamp<int>(g_ZelmInfo[size_t(r)].iZelm_Maxchannel, 0, kConsoleMaxCh);
}

}  // namespace

// Just the tree drag carries its payload along. The cell and event row drags need none, because
// the press that began them left its cell or channel in m_SelCell.
ConsoleDrag ReadConsoleDrag(const std::string& format, const std::string& bytes) {
    ConsoleDrag d;
    if (format == livegrid::kTreeDragFormat) {
        // This looks at the first letter alone; Drop checks the rest of the key and logs one that
        // names no node.
        if (!bytes.empty() && (bytes[0] == 'R' || bytes[0] == 'S' || bytes[0] == 'C')) {
            d.source = ConsoleDragSource::Tree;
            d.key = bytes;
        }
    } else if (format == kCellDragFormat) {
        d.source = ConsoleDragSource::Cell;
    } else if (format == kMergedCellDragFormat) {
        d.source = ConsoleDragSource::Merged;
    } else if (format == kEventRowDragFormat) {
        d.source = ConsoleDragSource::EventRow;
    }
    return d;
}

// Picks the smallest layout that holds n channels, so 5 channels give 6 and 7 give 9. Drop also
// passes the result to CHAssign as the count, so a recorder with 12 channels shows its first nine.
int16_t RecorderDropSplit(int n) {
    if (n <= 1) return 1;
    if (n <= 4) return 4;
    if (n <= 6) return 6;
    // 13, 16, 25, 36 and 64 are lowered to 9: the wall window has nine panes.
    return 9;
}

std::vector<mainviewer::TreeNode> ConsoleTreeNodes() {
    std::vector<mainviewer::TreeNode> nodes = mainviewer::DeviceTree::TreeDeviceList_Draw();
    for (mainviewer::TreeNode& n : nodes) {
        // A recorder's key is 'S' and four digits, so "S0012" is recorder 12. Other nodes keep the
        // picture they came with.
        if (n.key.size() != 5 || n.key[0] != 'S') continue;
        const std::optional<int> r = ConsoleWholeNumber(n.key.substr(1));
        if (r && *r < Module_DB_Access::kMaxZelm && g_ZelmInfo[size_t(*r)].sZelm_DeviceType == "Zelm740")
            n.picture = mainviewer::kPictureVornRecorder;
    }
    return nodes;
}

// Returns the one-based number of the cell at a row and column, or 0 where there is none. Callers
// subtract one to index the channel list and the panes.
int16_t ConsoleLogic::GetChNumInGrid(int16_t wall, int16_t r, int16_t c) const {
    if (wall < 0 || size_t(wall) >= g_VideoWallInfo.size()) return 0;
    const int16_t split = g_VideoWallInfo[size_t(wall)].iSplit;
    // The 6 split lies on a 3 by 3 grid and the 13 split on a 4 by 4 grid, each with one merged
    // block that is cell 1. Any other split must be a perfect square: 8 rounds to n = 3, and 9 is
    // not 8, so it has no cells.
    const int n = split == 6 ? 3 : split == 13 ? 4 : int(std::lround(std::sqrt(double(split))));
    if (n * n != split && split != 6 && split != 13) return 0;
    if (r < 0 || c < 0 || r >= n || c >= n) return 0;
    switch (split) {
        case 6:
            // Numbering runs on around the merged block: 2 and 3 lie to its right, and the bottom
            // row holds 4 to 6.
            return int16_t(r == 0 ? 2 : r == 1 ? 3 : c + 4);
        case 13:
            // The top row holds 2 to 5, the sides of the middle rows 6 to 9 and the bottom row 10
            // to 13. The centre block falls through to 0, as its own picture handles it.
            if (r == 0) return int16_t(c + 2);
            if (r == 3) return int16_t(c + 10);
            if (c == 0) return int16_t(r == 1 ? 6 : 8);
            if (c == 3) return int16_t(r == 1 ? 7 : 9);
            return 0;
        default:
            return int16_t(n * r + c + 1);
    }
}

// Fills the wall's list with configured channels in rising order, from all recorders in mode 0 and
// from recorder r in mode 1. It changes the list alone; the callers here follow it with
// ChangeSplitMode.
void ConsoleLogic::CHAssign(int16_t wall, int16_t mode, int16_t r, int16_t count) {
    if (mode != 0 && mode != 1) return;
    if (!ValidWall(wall, "CHAssign")) return;
    if (mode == 1 && (r < 0 || r >= Module_DB_Access::kMaxZelm)) {
        Log("CHAssign", "there is no recorder " + std::to_string(r));
        return;
    }
    auto& list = g_VideoWallInfo[size_t(wall)].Channel;
    // Clearing first means that cells left over when the channels run out hold -1 and not an old
    // channel.
    list.fill(-1);
    // start is the packed number from which the next search goes on. It moves one past each
    // channel found, so no channel is taken twice.
    int start = mode == 0 ? 0 : kConsoleMaxCh * r;
    const int lastRecorder = mode == 0 ? Module_DB_Access::kMaxZelm - 1 : r;
    for (int k = 0; k < int(list.size()) && k < count; ++k) {
        bool found = false;
        for (int q = start / kConsoleMaxCh; q <= lastRecorder && !found; ++q) {
            // The recorder where the search resumes is entered in the middle, and those after it
            // from channel 0. When start has passed the last recorder the loop does not run, and
            // the outer loop ends.
            const int from = q == start / kConsoleMaxCh ? start % kConsoleMaxCh : 0;
            for (int j = from; j < ConsoleChannelSlots(q) && !found; ++j) {
                if (!ConsoleConfigured(q, j)) continue;
                list[size_t(k)] = kConsoleMaxCh * q + j;
                start = kConsoleMaxCh * q + j + 1;
                found = true;
            }
        }
        if (!found) break;
    }
}

// While a wall sequence runs, a wall is free if its flag is set; with no sequence, or no seam to
// ask, each wall is. Callers ask this before they change a wall's channel list or split.
bool ConsoleLogic::FreeWall(int16_t wall) const {
    const bool running = m_seams.wallSequenceRunning && m_seams.wallSequenceRunning();
    return !running || (wall >= 0 && size_t(wall) < g_WallSEQFlag.size() && g_WallSEQFlag[size_t(wall)] != 0);
}

// Null means that the wall is closed or no window can be had. Callers then still update captions
// and lists, and leave out the video work.
IWallWindow* ConsoleLogic::OpenWall(int16_t wall) const {
    if (wall < 0 || size_t(wall) >= g_VideoWallOpen.size() || g_VideoWallOpen[size_t(wall)] == 0)
        return nullptr;
    return m_seams.wall ? m_seams.wall(wall) : nullptr;
}

// Remembers the cell under the pointer, because the drop itself brings no row or column. True
// means that the highlight moved; repeated events over one cell return false and redraw nothing.
bool ConsoleLogic::Grid_VideoWall_DragOver(int16_t wall, int16_t row, int16_t col) {
    if (row == m_iDragRow && col == m_iDragCol && wall == m_iDragWall) return false;
    if (!ValidWall(wall, "Grid_VideoWall_DragOver")) return false;
    // Forgetting the merged picture makes a move back onto it count as a change.
    m_iDragMergeWall = -1;
    m_iDragWall = wall;
    m_iDragRow = row;
    m_iDragCol = col;
    ClearBG();
    Movefocus(wall, row, col);
    return true;
}

bool ConsoleLogic::Pic_Merge_DragOver(int16_t wall) {
    if (m_iDragMergeWall == wall) return false;
    if (!ValidWall(wall, "Pic_Merge_DragOver")) return false;
    m_iDragMergeWall = wall;
    // With the cell forgotten, a return to the same cell highlights it again, and a grid drop
    // without a new drag over is refused.
    m_iDragWall = m_iDragRow = m_iDragCol = -1;
    ClearBG();
    m_walls[size_t(wall)].mergedHighlighted = true;
    SelectVideoWall(wall);
    return true;
}

// A negative row stands for the merged picture, which has its own caption. A cell outside the
// current grid throws, so callers need a handler around this.
void ConsoleLogic::SetCellCaption(const WallCellInfo& cell, const std::string& text) {
    WallMiniature& w = m_walls.at(size_t(cell.iWall));
    if (cell.iRow < 0) {
        DrawStringonPic(cell.iWall, text);
        return;
    }
    if (!w.cells || cell.iRow >= w.cells->n || cell.iCol < 0 || cell.iCol >= w.cells->n)
        throw std::out_of_range("wall " + std::to_string(cell.iWall) + " has no cell at row " +
                                std::to_string(cell.iRow) + ", column " + std::to_string(cell.iCol));
    // Captions are stored row by row: on a grid of 3, row 1 and column 2 give index 5.
    w.text.at(size_t(cell.iRow * w.cells->n + cell.iCol)) = text;
}

// Shows channel x in a cell, in stages that may stop early: caption, address, pane, permission. x
// must not be -1, since its remainder would be negative and index outside the recorder's arrays.
void ConsoleLogic::PutChannel(const WallCellInfo& cell, int32_t x) {
    SetCellCaption(cell, CellCaption(x, cell.iCell, false));
    const ZelmInfo& z = g_ZelmInfo[size_t(x / kConsoleMaxCh)];
    const size_t ch = size_t(x % kConsoleMaxCh);
    // A channel without an address keeps what the pane shows.
    if (z.sSub_CH_IP[ch].empty()) return;
    // The wall window has nine panes; a later cell is caption and list only.
    if (cell.iCell >= kPanes) return;
    if (IWallWindow* window = OpenWall(cell.iWall)) {
        livegrid::ITilePane& t = window->Tile(cell.iCell);
        // The old stream is disconnected before the pane is wiped for the new channel.
        if (t.lCurrentChannel() != -1) window->DisconnectVideo(cell.iCell);
        t.CleanVideo();
        t.DrawVideoBorder(-1, -1, -1);
    }
    // A channel the login group may not see leaves the pane dark under its
    // caption; the wall window's timer connects a queued one.
    if (z.iPower[ch] < g_UserGroup.at(size_t(g_LoginUserGroup)).iPower) return;
    WallTileInfo& panes = g_VideoWallTileState.at(size_t(cell.iWall));
    // Nothing is connected here: the entry is marked as not connected and given its channel for
    // the timer to pick up.
    panes.bConnected[size_t(cell.iCell)] = 0;
    panes.lChannel[size_t(cell.iCell)] = x;
}

// Empties the pane and puts the one-based cell number back as caption. The channel list is the
// caller's to change.
void ConsoleLogic::ClearCell(const WallCellInfo& cell) {
    if (cell.iCell < kPanes)
        if (IWallWindow* window = OpenWall(cell.iWall)) {
            window->DisconnectVideo(cell.iCell);
            window->Tile(cell.iCell).CleanVideo();
        }
    SetCellCaption(cell, std::to_string(cell.iCell + 1));
}

void ConsoleLogic::Grid_VideoWall_DragDrop(int16_t wall, const ConsoleDrag& drag) {
    if (drag.source == ConsoleDragSource::Foreign || !ValidWall(wall, "Grid_VideoWall_DragDrop")) return;
    // The remembered cell counts only if the last drag over was on this same wall; otherwise the
    // number is 0 and the drop is refused.
    const int16_t number = m_iDragWall == wall ? GetChNumInGrid(wall, m_iDragRow, m_iDragCol) : int16_t(0);
    if (number == 0) {
        Log("Grid_VideoWall_DragDrop", "the drop on wall " + std::to_string(wall) + " is on no cell");
        return;
    }
    const int16_t c = int16_t(number - 1);
    Drop(wall, {wall, c, g_VideoWallInfo[size_t(wall)].Channel[size_t(c)], m_iDragRow, m_iDragCol}, drag);
}

void ConsoleLogic::Pic_Merge_DragDrop(int16_t wall, const ConsoleDrag& drag) {
    if (drag.source == ConsoleDragSource::Foreign || !ValidWall(wall, "Pic_Merge_DragDrop")) return;
    // The merged picture is cell 0, and row and column -1 send its caption to the picture.
    Drop(wall, {wall, 0, g_VideoWallInfo[size_t(wall)].Channel[0], -1, -1}, drag);
}

// All drops end here. Standard exceptions from captions or range checks are logged, so they do not
// reach the window's event handler.
void ConsoleLogic::Drop(int16_t wall, const WallCellInfo& target, const ConsoleDrag& drag) {
    try {
        switch (drag.source) {
            // Both sources go the same way because Exchange takes the source from m_SelCell, where
            // the mouse press put it.
            case ConsoleDragSource::Cell:
            case ConsoleDragSource::Merged:
                Exchange(target);
                return;
            case ConsoleDragSource::EventRow:
                if (size_t(wall) < m_bSingleView.size()) m_bSingleView[size_t(wall)] = false;
                // For an event row, the press has stored the row's channel in m_SelCell.
                ChannelDrop(target, m_SelCell.lChannel);
                return;
            case ConsoleDragSource::Tree:
                break;
            case ConsoleDragSource::Foreign:
                return;
        }
        // A drop ends single view without restoring the saved layout, so the next double click
        // saves the new one.
        if (size_t(wall) < m_bSingleView.size()) m_bSingleView[size_t(wall)] = false;
        const std::string& key = drag.key;
        const auto refuse = [&] {
            Log("TreeDeviceList_DragDrop", "\"" + key + "\" names no node of the tree");
        };
        if (key == "Root") {
            if (!FreeWall(wall)) return;
            CHAssign(wall, 0, 0, 9);
            ChangeSplitMode(wall, 9);
        } else if (key.size() == 5 && key[0] == 'S') {
            const std::optional<int> r = ConsoleWholeNumber(key.substr(1));
            if (!r || *r >= Module_DB_Access::kMaxZelm) return refuse();
            // A held wall or a recorder without an address is passed over silently, unlike a key
            // that names nothing.
            if (!FreeWall(wall) || g_ZelmInfo[size_t(*r)].sZelm_IP.empty()) return;
            int n = 0;
            for (int j = 0; j < ConsoleChannelSlots(*r); ++j) n += ConsoleConfigured(*r, j) ? 1 : 0;
            const int16_t s = RecorderDropSplit(n);
            CHAssign(wall, 1, int16_t(*r), s);
            ChangeSplitMode(wall, s);
        } else if (key.size() == 6 && key.compare(0, 2, "CH") == 0) {
            // "CH" is followed by four digits that hold the packed channel number, which is split
            // up again to check that the channel is configured.
            const std::optional<int> x = ConsoleWholeNumber(key.substr(2));
            if (!x || *x >= Module_DB_Access::kMaxZelm * kConsoleMaxCh ||
                !ConsoleConfigured(*x / kConsoleMaxCh, *x % kConsoleMaxCh))
                return refuse();
            ChannelDrop(target, *x);
        } else {
            refuse();
        }
    } catch (const std::exception& e) {
        Log("Drop", e.what());
    }
}

void ConsoleLogic::ChannelDrop(const WallCellInfo& target, int32_t x) {
    if (x < 0) {
        Log("Drop", "the dragged row names no channel");
        return;
    }
    // On a wall held by a sequence the list stays as it is, but the pane still shows the dropped
    // channel.
    if (FreeWall(target.iWall)) g_VideoWallInfo[size_t(target.iWall)].Channel[size_t(target.iCell)] = x;
    PutChannel(target, x);
    if (m_seams.ptzChannelSelect) m_seams.ptzChannelSelect(target.iWall, target.iCell);
    ShowMapSpot(x);
}

// Swaps the pressed cell with the target, in the lists first and then on screen.
void ConsoleLogic::Exchange(const WallCellInfo& target) {
    const WallCellInfo& source = m_SelCell;
    if (source.iWall < 0 || size_t(source.iWall) >= m_walls.size() || source.iCell < 0 ||
        size_t(source.iCell) >= g_VideoWallInfo.at(size_t(source.iWall)).Channel.size()) {
        Log("Exchange", "no cell was pressed");
        return;
    }
    m_DropCell = target;
    // After the swap m_DropCell is the source and m_SelCell the target, which becomes the selected
    // cell. Both keep the channels from before the exchange, so the two list writes below need no
    // temporary.
    std::swap(m_SelCell, m_DropCell);
    const WallCellInfo& src = m_DropCell;
    const WallCellInfo& tgt = m_SelCell;
    // Only the target wall is asked, also when the source is on another.
    if (FreeWall(tgt.iWall)) {
        g_VideoWallInfo[size_t(tgt.iWall)].Channel[size_t(tgt.iCell)] = src.lChannel;
        g_VideoWallInfo[size_t(src.iWall)].Channel[size_t(src.iCell)] = tgt.lChannel;
    }
    const LoadGuard step([this](const std::string& d) { Log("Exchange", d); });
    // An empty partner goes to ClearCell, as PutChannel can't take -1. If cell 2 with channel 5
    // lands on empty cell 0, cell 0 shows channel 5 and cell 2 gets the caption "3".
    step([&] { src.lChannel != -1 ? PutChannel(tgt, src.lChannel) : ClearCell(tgt); });
    step([&] { tgt.lChannel != -1 ? PutChannel(src, tgt.lChannel) : ClearCell(src); });
}

// Dragging a cell back onto the tree takes its channel off the wall. The cell is the one last
// pressed, not one named by the drag.
void ConsoleLogic::TreeDeviceList_DragDrop(const ConsoleDrag& drag) {
    const WallCellInfo c = m_SelCell;
    if (c.lChannel == -1) return;
    if (drag.source != ConsoleDragSource::Merged && drag.source != ConsoleDragSource::Cell) return;
    try {
        if (c.iWall < 0 || size_t(c.iWall) >= m_walls.size() || c.iCell < 0 ||
            size_t(c.iCell) >= g_VideoWallInfo.at(size_t(c.iWall)).Channel.size())
            throw std::out_of_range("no cell was pressed");
        g_VideoWallInfo[size_t(c.iWall)].Channel[size_t(c.iCell)] = -1;
        WallCellInfo where = c;
        // The merged caption is reached through row -1, whatever the selection holds.
        if (drag.source == ConsoleDragSource::Merged) where.iRow = where.iCol = -1;
        SetCellCaption(where, std::to_string(c.iCell + 1));
        if (c.iCell >= kPanes) return;
        if (IWallWindow* window = OpenWall(c.iWall)) {
            livegrid::ITilePane& t = window->Tile(c.iCell);
            if (t.lCurrentChannel() != -1) window->DisconnectVideo(c.iCell);
            t.CleanVideo();
        }
    } catch (const std::exception& e) {
        Log("TreeDeviceList_DragDrop", e.what());
    }
}

void ConsoleLogic::Grid_VideoWall_MouseDown(int16_t wall, int16_t row, int16_t col, float x, float y) {
    // Zero stands for no press, so a press that finds no cell can't start a drag from an older
    // position.
    m_sngDownX = m_sngDownY = 0;
    if (!ValidWall(wall, "Grid_VideoWall_MouseDown")) return;
    const int16_t split = g_VideoWallInfo[size_t(wall)].iSplit;
    // The block of the merged cell, which its own picture covers.
    if ((split == 6 && row < 2 && col < 2) || (split == 13 && row >= 1 && row <= 2 && col >= 1 && col <= 2))
        return;
    // For a 6 split the numbering gives 2 or 3 inside the merged block as well, so the test above
    // has to come first.
    const int16_t number = GetChNumInGrid(wall, row, col);
    if (number == 0) return;
    const int16_t cell = int16_t(number - 1);
    m_SelCell = {wall, cell, g_VideoWallInfo[size_t(wall)].Channel[size_t(cell)], row, col};
    if (m_seams.ptzChannelSelect) m_seams.ptzChannelSelect(wall, cell);
    ShowMapSpot(m_SelCell.lChannel);
    ClearBG();
    Movefocus(wall, row, col);
    m_sngDownX = x;
    m_sngDownY = y;
}

void ConsoleLogic::Pic_Merge_MouseDown(int16_t wall, float x, float y) {
    m_sngDownX = m_sngDownY = 0;
    if (!ValidWall(wall, "Pic_Merge_MouseDown")) return;
    m_SelCell = {wall, 0, g_VideoWallInfo[size_t(wall)].Channel[0], -1, -1};
    if (m_seams.ptzChannelSelect) m_seams.ptzChannelSelect(wall, 0);
    ShowMapSpot(m_SelCell.lChannel);
    ClearBG();
    m_walls[size_t(wall)].mergedHighlighted = true;
    SelectVideoWall(wall);
    m_sngDownX = x;
    m_sngDownY = y;
}

// A drag starts once the pointer has moved kDragDistance along either axis from the press.
bool ConsoleLogic::CellDragStarts(float x, float y) const {
    if (m_sngDownX == 0 && m_sngDownY == 0) return false;
    return std::fabs(x - m_sngDownX) >= kDragDistance || std::fabs(y - m_sngDownY) >= kDragDistance;
}

// Toggles single view: the first double click saves the list and split and shows the selected
// channel alone, the next restores them.
void ConsoleLogic::VideoWall_DblClick(int16_t wall) {
    if (!ValidWall(wall, "VideoWall_DblClick") || size_t(wall) >= m_bSingleView.size()) return;
    VideoWallInfo& rec = g_VideoWallInfo[size_t(wall)];
    const size_t i = size_t(wall);
    if (m_bSingleView[i]) {
        std::stringstream in(m_sSingleViewChannels[i]);
        std::string entry;
        // A saved "5,-1,12" gives 5, -1 and 12: ConsoleWholeNumber refuses the "-1", and value_or
        // turns that into -1 again.
        for (size_t k = 0; k < rec.Channel.size() && std::getline(in, entry, ','); ++k)
            rec.Channel[k] = ConsoleWholeNumber(entry).value_or(-1);
        m_bSingleView[i] = false;
        ChangeSplitMode(wall, m_iSingleViewSplit[i]);
        return;
    }
    std::string saved;
    for (size_t k = 0; k < rec.Channel.size(); ++k) saved += (k ? "," : "") + std::to_string(rec.Channel[k]);
    // The list must be saved before it is filled with -1 below.
    m_sSingleViewChannels[i] = saved;
    m_iSingleViewSplit[i] = rec.iSplit;
    rec.Channel.fill(-1);
    rec.Channel[0] = m_SelCell.lChannel;
    m_bSingleView[i] = true;
    ChangeSplitMode(wall, 1);
    m_SelCell.iCell = 0;
    m_SelCell.iRow = 0;
    m_SelCell.iCol = 0;
    m_SelCell.lChannel = -1;
}

// Buttons and gaps alternate, so even columns are buttons and odd ones gaps. Column 4 is thus the
// third button, and -1 lies off the strip.
int ConsoleLogic::SplitColumnAt(float x) const {
    const int cols = 2 * m_iSplitButtonCount;
    const float total = float(cols * int(kSplitButtonWidth) / 2 + cols * int(kSplitGapWidth) / 2);
    if (x < 0 || x >= total) return -1;
    const int pitch = int(kSplitButtonWidth + kSplitGapWidth);
    const int t = int(std::lround(x));
    return 2 * (t / pitch) + (t % pitch >= int(kSplitButtonWidth) ? 1 : 0);
}

// True tells the caller that the hover changed. The button width also serves as the height of the
// row.
bool ConsoleLogic::GridSplit_MouseMove(float x, float y) {
    const int col = SplitColumnAt(x);
    const int row = y >= 0 && y < kSplitButtonWidth ? 0 : -1;
    if (row == m_iHoverSplitRow && col == m_iHoverSplitCol) return false;
    m_iHoverSplitRow = row;
    m_iHoverSplitCol = col;
    return true;
}

int ConsoleLogic::SplitButtonPicture(int k) const {
    const bool hover = m_iHoverSplitRow == 0 && m_iHoverSplitCol >= 0 && m_iHoverSplitCol % 2 == 0 &&
                       m_iHoverSplitCol / 2 == k;
    // The plain pictures are numbered from 1, so button 2 uses picture 3, or 2 +
    // kSplitPictureHover under the pointer.
    return hover ? k + kSplitPictureHover : k + 1;
}

void ConsoleLogic::Frame_Utility_MouseMove() {
    m_iHoverSplitRow = m_iHoverSplitCol = -1;
}

void ConsoleLogic::GridSplit_Click(int col) {
    // Gaps are ignored, and the button must lie within both the count shown and the list of modes,
    // which are separate sizes.
    if (col < 0 || col % 2 != 0 || col / 2 >= m_iSplitButtonCount || size_t(col / 2) >= m_SplitModes.size())
        return;
    if (iScreenIndex == -1 || !FreeWall(iScreenIndex)) return;
    // As with a drop, choosing a split gives up the layout saved for single view.
    if (size_t(iScreenIndex) < m_bSingleView.size()) m_bSingleView[size_t(iScreenIndex)] = false;
    ChangeSplitMode(iScreenIndex, m_SplitModes[size_t(col / 2)]);
    if (m_seams.clearPatternHighlight) {
        m_seams.clearPatternHighlight();
    } else {
        HighLightPattern(iScreenIndex, "");
    }
}

}  // namespace wall
