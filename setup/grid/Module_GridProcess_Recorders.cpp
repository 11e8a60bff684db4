// The recorder pages' painters: the recorder trees of pages 2 and 5, the
// overview of page 1 and the LAN search result grid of page 2.
#include "common/command/Module_XML.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/grid/Module_GridProcess.h"
#include "setup/grid/PainterHelpers.h"

#include <cstdio>

namespace Module_GridProcess {

namespace {

using PainterHelpers::AddNode;
using PainterHelpers::ChannelSlots;
using Align = GridSpec::Align;

std::string RecorderText(const ZelmInfo& zelm) {
    return "Zelm- " + std::to_string(zelm.iZelm_Num) + " " + zelm.sZelm_Name;
}

std::string ChannelKey(int slot, int channel) {
    return "C" + std::to_string(slot + 1) + "-" + std::to_string(channel + 1);
}

std::string ChannelText(const ZelmInfo& zelm, int channel) {
    const auto c = static_cast<size_t>(channel);
    return "CH:" + std::to_string(zelm.iSub_Channel[c]) + "-" + zelm.sSub_CH_Name[c];
}

bool IsVornType(const ZelmInfo& zelm) {
    return zelm.sZelm_DeviceType == Module_XML::kVornDeviceType;
}

// The channels with an address under the recorder node, in slot order.
void AddChannels(TreeSpec& tree, const ZelmInfo& zelm, int slot, const std::string& recorderKey,
                 const std::string& source) {
    const int channels = ChannelSlots(zelm, slot, source);
    for (int c = 0; c < channels; ++c) {
        if (zelm.sSub_CH_IP[static_cast<size_t>(c)].empty()) continue;
        AddNode(tree, {ChannelKey(slot, c), recorderKey, ChannelText(zelm, c), SetupPicture::kChannel},
                source);
    }
}

}  // namespace

RecorderTree Treelist_Zelm_Show(const ZelmInfoArray& zelms) {
    const std::string source = PainterHelpers::Source("Treelist_Zelm_Show");
    RecorderTree result;
    for (int slot = 0; slot < Module_DB_Access::kMaxZelm; ++slot) {
        const ZelmInfo& zelm = zelms[static_cast<size_t>(slot)];
        if (zelm.sZelm_IP.empty()) continue;
        result.anyRecorder = true;
        char key[16];
        std::snprintf(key, sizeof key, "S%03d", zelm.iZelm_Num);
        const int16_t picture = IsVornType(zelm) ? SetupPicture::kVornRecorder : SetupPicture::kRecorder;
        // A recorder whose node is refused (two slots of one number) keeps
        // its channels out too: under the other recorder they would lie.
        if (!AddNode(result.tree, {key, "", RecorderText(zelm), picture}, source)) continue;
        AddChannels(result.tree, zelm, slot, key, source);
    }
    return result;
}

TreeSpec TreeZelmList_fm5_Show(const ZelmInfoArray& zelms) {
    const std::string source = PainterHelpers::Source("TreeZelmList_fm5_Show");
    TreeSpec tree;
    for (int slot = 0; slot < Module_DB_Access::kMaxZelm; ++slot) {
        const ZelmInfo& zelm = zelms[static_cast<size_t>(slot)];
        if (zelm.sZelm_IP.empty() || IsVornType(zelm)) continue;
        const std::string key = "S" + std::to_string(slot + 1);
        if (!AddNode(tree, {key, "", RecorderText(zelm), SetupPicture::kRecorder}, source)) continue;
        AddChannels(tree, zelm, slot, key, source);
    }
    return tree;
}

namespace {

// Columns of the overview.
enum OverviewColumn : int {
    kZelmNum = 0,
    kZelmName,
    kZelmIp,
    kZelmPort,
    kZelmSpare,
    kChannelNum,
    kChannelName,
    kChannelIp,
    kChannelPort,
    kBrand,
    kVideoFormat,
    kResolution,
    kDetection,
    kMdSensitivity,
    kPtz,
    kAudio,
};

constexpr int kFittedColumns[] = {kZelmNum,     kChannelNum, kChannelName, kChannelIp, kChannelPort,
                                  kVideoFormat, kResolution, kDetection,   kPtz,       kAudio};
// Room the audio mark gets beyond its header.
constexpr int32_t kAudioRoomTwips = 270;
// Less spare width than this leaves the channel name at its fitted width.
constexpr int32_t kMinimumRestTwips = 500;

constexpr GridSpec::Colour kHeaderText = GridSpec::Colour::Rgb(255, 128, 128);
constexpr GridSpec::Colour kHeaderBack = GridSpec::Colour::Rgb(51, 51, 51);

GridSpec::Picture DetectionStrip(const ZelmInfo& zelm, const DetectSettingInfo& detect, size_t c) {
    using namespace SetupPicture;
    const bool motion = zelm.bSub_CH_MD_Enable[c] != 0 && zelm.bEventSet[c] != 0;
    return {{motion ? kMotionOn : kMotionOff, detect.bMaliciousAttackEnable[c] != 0 ? kThreatOn : kThreatOff,
             detect.bObjectLossEnable[c] != 0 ? kObjectLossOn : kObjectLossOff,
             detect.bTripwireEnable[c] != 0 ? kTripwireOn : kTripwireOff},
            kStripPartTwips,
            false};
}

const GridSpec::Picture kCheckMark{{SetupPicture::kCheck}, 0, true};

}  // namespace

void Grid_Zelm_Draw(GridSpec& grid) {
    using Module_PublicFunction::GetLangText;
    PainterHelpers::ResetGrid(grid);
    const std::string zelm = "Zelm";
    grid.columns = {
        {zelm, 0, Align::Centre},
        {zelm + " " + GetLangText(362), 0, Align::Left},
        {zelm + " " + GetLangText(363), 0, Align::Left},
        {zelm + " " + GetLangText(364), 0, Align::Left},
        {"", 0, Align::Left},
        {GetLangText(366), 0, Align::Centre},
        {GetLangText(367), 0, Align::Left},
        {GetLangText(368), 0, Align::Left},
        {GetLangText(369), 0, Align::Centre},
        {GetLangText(370), 0, Align::Left},
        {GetLangText(371), 0, Align::Left},
        {GetLangText(372), 0, Align::Left},
        {GetLangText(686), 0, Align::Left},
        {GetLangText(374), 0, Align::Left},
        {"PTZ", 0, Align::Centre},
        {GetLangText(376), 0, Align::Centre},
    };
    GridSpec::Look& look = grid.look;
    look.headerText = kHeaderText;
    look.headerBack = kHeaderBack;
    look.lines = PainterHelpers::kLineGrey;
    look.outside = PainterHelpers::kLightGrey;
    look.resizableColumns = true;
    look.rowSelection = true;
}

void Grid_Zelm_Set_withDB(GridSpec& grid, const GridWindow& window, const ZelmInfoArray& zelms,
                          const DetectSettings& detect) {
    const std::string source = PainterHelpers::Source("Grid_Zelm_Set_withDB");
    if (grid.columns.size() != static_cast<size_t>(kOverviewColumns)) Grid_Zelm_Draw(grid);
    for (int r = 0; r < Module_DB_Access::kMaxZelm; ++r) {
        const ZelmInfo& zelm = zelms[static_cast<size_t>(r)];
        if (zelm.sZelm_IP.empty()) continue;
        const int channels = ChannelSlots(zelm, r, source);
        for (int ci = 0; ci < channels; ++ci) {
            const auto c = static_cast<size_t>(ci);
            if (zelm.sSub_CH_IP[c].empty()) continue;
            GridSpec::Row& row = grid.AddRow();
            // Every second row (2, 4, ... counted from 1) light grey.
            if (grid.rows.size() % 2 == 0) {
                for (GridSpec::Cell& cell : row.cells) cell.back = PainterHelpers::kLightGrey;
            }
            std::vector<GridSpec::Cell>& cells = row.cells;
            cells[kZelmNum].text = std::to_string(zelm.iZelm_Num);
            cells[kZelmName].text = zelm.sZelm_Name;
            cells[kZelmIp].text = zelm.sZelm_IP;
            cells[kZelmPort].text = std::to_string(zelm.iZelm_HttpPort);
            cells[kChannelNum].text = std::to_string(zelm.iSub_Channel[c]);
            cells[kChannelName].text = zelm.sSub_CH_Name[c];
            cells[kChannelIp].text = zelm.sSub_CH_IP[c];
            cells[kChannelPort].text = std::to_string(zelm.iSub_CH_HttpPort[c]);
            cells[kVideoFormat].text = PainterHelpers::UpperAscii(zelm.sSub_CH_VideoFormat[c]);
            cells[kResolution].text = PainterHelpers::UpperAscii(zelm.sSub_CH_Resolution[c]);
            cells[kDetection].picture = DetectionStrip(zelm, detect[static_cast<size_t>(r)], c);
            if (zelm.bSub_CH_PTZ[c] != 0) cells[kPtz].picture = kCheckMark;
            if (zelm.iSub_CH_Audio[c] >= 1) cells[kAudio].picture = kCheckMark;
        }
    }
    for (const int col : kFittedColumns)
        Module_PublicFunction::FixColWidth(window, grid, static_cast<int16_t>(col));
    grid.columns[kAudio].twips += kAudioRoomTwips;
    grid.columns[kDetection].twips = kStripPartTwips * 4;
    Module_PublicFunction::WidenColToFit(window, grid, kDetection);

    int64_t others = 0;
    for (int col = 0; col < kOverviewColumns; ++col) {
        if (col != kChannelName) others += grid.columns[static_cast<size_t>(col)].twips;
    }
    // The columns fill what the frame leaves, none ending behind it; the
    // channel names keep their own width, and a language whose headers
    // need more than the grid holds scrolls it sideways.
    const int64_t room = grid.widthTwips - Module_PublicFunction::FrameTwips(grid);
    const int64_t rest = room - others;
    GridSpec::Column& names = grid.columns[kChannelName];
    if (rest > kMinimumRestTwips && rest > names.twips) names.twips = static_cast<int32_t>(rest);
    grid.look.scrollBars =
        others + names.twips > room ? GridSpec::ScrollBars::Both : GridSpec::ScrollBars::Vertical;
}

void Grid_SearchResult_Set(GridSpec& grid) {
    using Module_PublicFunction::GetLangText;
    struct SearchColumn {
        int32_t text;
        double share;  // of the grid's width
        Align align;
    };
    // Together 0.998 of the width: a little stays free at the right.
    static constexpr SearchColumn kColumns[] = {
        {174, 0.07, Align::Centre}, {379, 0.18, Align::Left},  {380, 0.07, Align::Centre},
        {381, 0.20, Align::Left},   {382, 0.228, Align::Left}, {383, 0.25, Align::Left},
    };
    PainterHelpers::ResetGrid(grid);
    for (const SearchColumn& column : kColumns) {
        grid.columns.push_back({GetLangText(column.text), PainterHelpers::ShareOf(grid, column.share),
                                column.align, Align::Centre});
    }
    GridSpec::Look& look = grid.look;
    look.lines = PainterHelpers::kLineGrey;
    look.resizableColumns = true;
    look.rowSelection = true;
}

}  // namespace Module_GridProcess
