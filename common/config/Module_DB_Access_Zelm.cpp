#include "common/config/Module_DB_Access_Zelm.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Columns.h"
#include "common/config/Module_DB_Access_RecIndexRows.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/runtime/DeviceFamily.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/StateReset.h"
#include "common/runtime/VornControl.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

ZelmInfoArray g_ZelmInfo;
WorkingCopy<ZelmInfoArray> g_ZelmInfoEdit;
int16_t g_HighestZelmNum = 0;
int16_t g_MaxZelmChannels = 0;

namespace {
const StateReset::Group kZelmReset([] {
    StateReset::Renew(g_ZelmInfo);
    g_ZelmInfoEdit.Renew();
    g_HighestZelmNum = 0;
    g_MaxZelmChannels = 0;
});
}  // namespace

namespace Module_DB_Access {

namespace {

constexpr const char* kZelmSource = "Module_DB_Access - GetZelmEx";
constexpr const char* kFishEyeSource = "Module_DB_Access - FishEyeModeListPaser";
constexpr const char* kSaveSource = "Module_DB_Access - SaveMyZelm";
constexpr const char* kOutOfRange = "Subscript out of range";

using K = ColumnKind;

// Recorder columns, in reading order (after iZelmId).
const FieldColumn<ZelmInfo> kRecorderColumns[] = {
    Column("iZelm_Num", K::Int16, &ZelmInfo::iZelm_Num),
    Column("sZelm_Name", K::Text, &ZelmInfo::sZelm_Name),
    Column("sZelm_IP", K::Text, &ZelmInfo::sZelm_IP),
    Column("iZelm_HttpPort", K::Int32, &ZelmInfo::iZelm_HttpPort),
    Column("iZelm_VideoPort", K::Int32, &ZelmInfo::iZelm_VideoPort),
    Column("sZelm_UserName", K::Text, &ZelmInfo::sZelm_UserName),
    Column("sZelm_Password", K::Secret, &ZelmInfo::sZelm_Password),
    Column("iZelm_Maxchannel", K::Int16, &ZelmInfo::iZelm_Maxchannel),
    Column("sZelm_DeviceType", K::Text, &ZelmInfo::sZelm_DeviceType),
    Column("bZelm_N_EventSupport", K::Flag, &ZelmInfo::bZelm_N_EventSupport),
    Column("iZelm_SummerTime", K::Int16, &ZelmInfo::iZelm_SummerTime),
    Column("iZelm_TimeZoneNum", K::Int16, &ZelmInfo::iZelm_TimeZoneNum),
    Column("bZelm_CEventSupport", K::Flag, &ZelmInfo::bZelm_CEventSupport),
};

// Channel columns, in reading order.
const ChannelColumn<ZelmInfo> kChannelColumns[] = {
    Channel("iPower", K::Int16, &ZelmInfo::iPower),
    Channel("iSub_Channel", K::Int16, &ZelmInfo::iSub_Channel),
    Channel("iSub_ChannelID", K::Int16, &ZelmInfo::iSub_ChannelID),
    Channel("sSub_CH_Name", K::Text, &ZelmInfo::sSub_CH_Name),
    Channel("sSub_CH_IP", K::Text, &ZelmInfo::sSub_CH_IP),
    Channel("iSub_CH_HttpPort", K::Int32, &ZelmInfo::iSub_CH_HttpPort),
    Channel("sSub_CH_UserName", K::Text, &ZelmInfo::sSub_CH_UserName),
    Channel("sSub_CH_Password", K::Secret, &ZelmInfo::sSub_CH_Password),
    Channel("iSub_CH_Brand", K::Int16, &ZelmInfo::iSub_CH_Brand),
    Channel("sSub_CH_VideoFormat", K::Text, &ZelmInfo::sSub_CH_VideoFormat),
    Channel("sSub_CH_Resolution", K::Text, &ZelmInfo::sSub_CH_Resolution),
    Channel("iSub_CH_VideoID", K::Int16, &ZelmInfo::iSub_CH_VideoID),
    Channel("bSub_CH_PTZ", K::Flag, &ZelmInfo::bSub_CH_PTZ),
    Channel("sSub_CH_PTZCap", K::Text, &ZelmInfo::sSub_CH_PTZCap),
    Channel("iSub_CH_Audio", K::Int16, &ZelmInfo::iSub_CH_Audio),
    Channel("bEventSet", K::Flag, &ZelmInfo::bEventSet),
    Channel("bSub_CH_MD_Enable", K::Flag, &ZelmInfo::bSub_CH_MD_Enable),
    Channel("lSub_CH_IntelligentID", K::Int32, &ZelmInfo::lSub_CH_IntelligentID),
    Channel("bSub_CH_Cam_MD_Enabled", K::Flag, &ZelmInfo::bSub_CH_Cam_MD_Enabled),
    Channel("sSub_CH_MD_FishEyeModeList", K::Text, &ZelmInfo::sSub_CH_MD_FishEyeModeList),
};

// Stream and capability columns, in reading order.
const ChannelColumn<ZelmInfo> kStreamColumns[] = {
    Channel("iCH_MultiStream", K::Int16, &ZelmInfo::iCH_MultiStream),
    Channel("iCH_FPS", K::Int16, &ZelmInfo::iCH_FPS),
    Channel("iCH_Quality", K::Int16, &ZelmInfo::iCH_Quality),
    Channel("iCH_Rotation", K::Int16, &ZelmInfo::iCH_Rotation),
    Channel("iCH_RateCtrl", K::Int16, &ZelmInfo::iCH_RateCtrl),
    Channel("iCH_BitRate", K::Int16, &ZelmInfo::iCH_BitRate),
    Channel("sCH_ResolutionList", K::Text, &ZelmInfo::sCH_ResolutionList),
    Channel("sCH_FMTList", K::Text, &ZelmInfo::sCH_FMTList),
    Channel("iCH_GOP", K::Int16, &ZelmInfo::iCH_GOP),
    Channel("sCH_FPS_Range", K::Text, &ZelmInfo::sCH_FPS_Range),
    Channel("sCH_Quality_Range", K::Text, &ZelmInfo::sCH_Quality_Range),
    Channel("sCH_RateCtrl_Range", K::Text, &ZelmInfo::sCH_RateCtrl_Range),
    Channel("sCH_BitRate_Range", K::Text, &ZelmInfo::sCH_BitRate_Range),
    Channel("sCH_Relativeformat", K::Text, &ZelmInfo::sCH_Relativeformat),
    Channel("sCH_FPS_Customer", K::Text, &ZelmInfo::sCH_FPS_Customer),
    Channel("sCH_FPS_List_Customer", K::Text, &ZelmInfo::sCH_FPS_List_Customer),
    Channel("sCH_PTZ_Speed_Range", K::Text, &ZelmInfo::sCH_PTZ_Speed_Range),
    Channel("sCH_PTZ_PanTilt_Range", K::Text, &ZelmInfo::sCH_PTZ_PanTilt_Range),
    Channel("iCH_PTZ_MoveContCap", K::Int16, &ZelmInfo::iCH_PTZ_MoveContCap),
    Channel("iCH_PTZ_ZoomContCap", K::Int16, &ZelmInfo::iCH_PTZ_ZoomContCap),
    Channel("iCH_PTZ_FocusContCap", K::Int16, &ZelmInfo::iCH_PTZ_FocusContCap),
    Channel("iCH_PTZ_IrisContCap", K::Int16, &ZelmInfo::iCH_PTZ_IrisContCap),
    Channel("sCH_Onvif_Quality", K::Text, &ZelmInfo::sCH_Onvif_Quality),
    Channel("sCH_Onvif_JPEG_FPS", K::Text, &ZelmInfo::sCH_Onvif_JPEG_FPS),
    Channel("sCH_Onvif_MPEG_FPS", K::Text, &ZelmInfo::sCH_Onvif_MPEG_FPS),
    Channel("sCH_Onvif_H264_FPS", K::Text, &ZelmInfo::sCH_Onvif_H264_FPS),
    Channel("sCH_Onvif_JPEG_Resolution", K::Text, &ZelmInfo::sCH_Onvif_JPEG_Resolution),
    Channel("sCH_Onvif_MPEG_Resolution", K::Text, &ZelmInfo::sCH_Onvif_MPEG_Resolution),
    Channel("sCH_Onvif_H264_Resolution", K::Text, &ZelmInfo::sCH_Onvif_H264_Resolution),
};

constexpr const char* kPresetColumns[8] = {"sSub_CH_Preset1", "sSub_CH_Preset2", "sSub_CH_Preset3",
                                           "sSub_CH_Preset4", "sSub_CH_Preset5", "sSub_CH_Preset6",
                                           "sSub_CH_Preset7", "sSub_CH_Preset8"};

constexpr int16_t FishEyeModeItem::*kModeBits[13] = {
    &FishEyeModeItem::bModeBit0, &FishEyeModeItem::bModeBit1,  &FishEyeModeItem::bModeBit2,
    &FishEyeModeItem::bModeBit3, &FishEyeModeItem::bModeBit4,  &FishEyeModeItem::bModeBit5,
    &FishEyeModeItem::bModeBit6, &FishEyeModeItem::bModeBit7,  &FishEyeModeItem::bModeBit8,
    &FishEyeModeItem::bModeBit9, &FishEyeModeItem::bModeBit10, &FishEyeModeItem::bModeBit11,
    &FishEyeModeItem::bModeBit12};

// Texts and parts a row is read through, kept from row to row.
struct RowScratch {
    std::string presetText[8];
    std::vector<std::string_view> parts;
    ZelmInfo zelm;  // the target of a row without a valid recorder or channel
    VornInfo vorn;
};

// Sets preset slot k from its column text: a text of up to two characters
// gives the slot number; otherwise "number,name,picture".
void ApplyPresetText(const ColumnReader& read, ChannelPresetInfo& preset, int k, const std::string& text,
                     std::vector<std::string_view>& parts) {
    if (text.size() <= 2) {
        preset.iPresetNo[static_cast<size_t>(k)] = static_cast<int16_t>(k + 1);
        return;
    }
    SplitView(text, ',', parts);
    const auto slot = static_cast<size_t>(k);
    read.Try([&] { preset.iPresetNo[slot] = db::TextToInt16(PartAt(parts, 0)); });
    read.Try([&] { preset.sPresetName[slot] = PartAt(parts, 1); });
    read.Try([&] { preset.sPresetPicture[slot] = PartAt(parts, 2); });
}

void ReadRow(const db::RowReader& rows, const ColumnReader& recorderRead, ColumnReader& channelRead,
             RowScratch& scratch) {
    int r = -1;
    recorderRead.Try([&] {
        const int16_t number = rows.Field("iZelm_Num").ToInt16();
        if (number < 1 || number > kMaxZelm) throw db::Error(kOutOfRange);
        r = number - 1;
    });
    const bool recorderOk = r >= 0;
    // A row without a valid recorder writes nothing: its reads go to a
    // scratch record and each attempt is logged.
    ColumnReader recordRead = recorderRead;
    if (!recorderOk) recordRead.FailEveryRead(kOutOfRange);
    ZelmInfo& z = recorderOk ? g_ZelmInfo[static_cast<size_t>(r)] : scratch.zelm;
    recordRead.Try([&] { z.iZelmId = static_cast<int16_t>(r + 1); });
    ReadFields(recordRead, z, kRecorderColumns);

    int c = -1;
    recordRead.Try([&] {
        const int16_t number = rows.Field("iSub_Channel").ToInt16();
        if (number < 1 || number > kMaxChannel) throw db::Error(kOutOfRange);
        c = number - 1;
    });
    const bool channelOk = recorderOk && c >= 0;
    channelRead.ClearFailure();
    if (!channelOk) channelRead.FailEveryRead(kOutOfRange);
    ZelmInfo& zc = channelOk ? z : scratch.zelm;
    const auto slot = static_cast<size_t>(channelOk ? c : 0);

    ReadElements(channelRead, zc, slot, kChannelColumns);
    if (channelOk && !zc.sSub_CH_MD_FishEyeModeList[slot].empty()) {
        FishEyeModeListPaser(zc.FishEyeModeList[slot], zc.sSub_CH_MD_FishEyeModeList[slot]);
    }
    for (int k = 0; k < 8; ++k) channelRead.Text(kPresetColumns[k], scratch.presetText[k]);
    for (int k = 0; k < 8; ++k)
        ApplyPresetText(channelRead, zc.Preset[slot], k, scratch.presetText[k], scratch.parts);
    ReadElements(channelRead, zc, slot, kStreamColumns);
    if (IsVornFamily(z.sZelm_DeviceType)) {
        channelRead.Int16("iSub_CH_VideoIDCount", zc.iSub_CH_VideoIDCount[slot]);
        ReadVornChannel(channelRead, channelOk ? g_VornInfo[static_cast<size_t>(r)] : scratch.vorn,
                        static_cast<int>(slot));
    }
}

}  // namespace

namespace {

// The columns a recorder repeats on the row of each of its channels.
ColumnValues RecorderValues(const ZelmInfo& z) {
    ColumnValues row{{"iZelmId", z.iZelmId}};
    WriteFields(row, z, kRecorderColumns);
    return row;
}

// The row of channel `c` put over what `row` held (RowPut): the rows of
// one save are made in the storage of those before them.
void FillRow(ColumnValues& row, const ColumnValues& recorder, const ZelmInfo& z, int c,
             const VornInfo& vorn) {
    const auto slot = static_cast<size_t>(c);
    // Every column of the widest row: no growing on the way.
    static const size_t kWidest = ZelmLayout().columns.size();
    row.reserve(kWidest);
    RowPut put(row);
    for (const auto& [name, value] : recorder) put.Next(name) = value;
    PutElements(put, z, slot, kChannelColumns);
    const ChannelPresetInfo& preset = z.Preset[slot];
    std::string text;
    for (size_t k = 0; k < 8; ++k) {
        // A preset without a name is its number alone: the loader reads a
        // text without separators as an unnamed preset.
        text = std::to_string(preset.iPresetNo[k]);
        if (!preset.sPresetName[k].empty()) {
            text += ',';
            text += preset.sPresetName[k];
            text += ',';
            text += preset.sPresetPicture[k];
        }
        put.Next(kPresetColumns[k]).AssignText(text);
    }
    PutElements(put, z, slot, kStreamColumns);
    if (IsVornFamily(z.sZelm_DeviceType)) {
        put.Next("iSub_CH_VideoIDCount") = z.iSub_CH_VideoIDCount[slot];
        PutVornChannel(put, vorn, c);
    }
    put.Finish();
}

}  // namespace

ColumnValues ZelmRowValues(const ZelmInfo& z, int c, const VornInfo& vorn) {
    ColumnValues row;
    FillRow(row, RecorderValues(z), z, c, vorn);
    return row;
}

bool SaveMyZelmWithin(int16_t slot, bool ownSavePoint) {
    try {
        if (slot < 0 || slot >= kMaxZelm) throw db::Error(kOutOfRange);
        const ZelmInfo& z = g_ZelmInfo[static_cast<size_t>(slot)];
        const VornInfo& vorn = g_VornInfo[static_cast<size_t>(slot)];
        // A save writes a thousand rows of some 130 columns: each recorder's
        // rows are made in the storage the last one's left.
        thread_local std::vector<ColumnValues> rows;
        std::size_t count = 0;
        const int channels = std::min<int>(z.iZelm_Maxchannel, kMaxChannel);
        // The recorder's own columns (its password protected) are made once
        // for all its rows.
        const ColumnValues recorder = RecorderValues(z);
        for (int c = 0; c < channels; ++c) {
            if (z.sSub_CH_IP[static_cast<size_t>(c)].empty()) continue;
            if (count == rows.size()) rows.emplace_back();
            FillRow(rows[count++], recorder, z, c, vorn);
        }
        rows.resize(count);
        // A save point of its own: a failure half way leaves the recorder's
        // old rows, also when the caller goes on and commits the rest.
        std::optional<Transaction> savepoint;
        if (ownSavePoint) savepoint.emplace();
        ReplaceRowsWithin("Zelm", {{"iZelm_Num", static_cast<int16_t>(slot + 1)}}, rows);
        if (savepoint) savepoint->Commit();
        // The record has no channels past the 64th: those are stored, the
        // count is reported.
        if (z.iZelm_Maxchannel > kMaxChannel) {
            LogDbError(kSaveSource, "Recorder " + std::to_string(slot + 1) + " counts " +
                                        std::to_string(z.iZelm_Maxchannel) + " channels; the first " +
                                        std::to_string(kMaxChannel) + " are stored");
        }
        return true;
    } catch (const std::exception& e) {
        LogDbError(kSaveSource, e.what());
        return false;
    }
}

bool SaveMyZelm(int16_t slot) {
    try {
        SharedRecordset().Close();
        Transaction transaction;
        if (!SaveMyZelmWithin(slot)) return false;
        transaction.Commit();
        return true;
    } catch (const std::exception& e) {
        LogDbError(kSaveSource, e.what());
        return false;
    }
}

TableLayout ZelmLayout() {
    // One row per recorder channel: the recorder's columns, the channel's,
    // its presets (read by hand), its streams, and the Vorn family's.
    TableLayout layout{"Zelm", {"iZelmId"}};
    AddColumnNames(layout.columns, kRecorderColumns);
    AddColumnNames(layout.columns, kChannelColumns);
    layout.columns.insert(layout.columns.end(), std::begin(kPresetColumns), std::end(kPresetColumns));
    AddColumnNames(layout.columns, kStreamColumns);
    layout.columns.emplace_back("iSub_CH_VideoIDCount");
    AddVornColumnNames(layout.columns);
    return layout;
}

bool IsVornFamily(const std::string& deviceType) {
    return DeviceFamilyOf(deviceType) == DeviceFamily::Vorn;
}

int16_t RecorderChannelId(const ZelmInfo& z, int slot) {
    if (slot < 0 || slot >= kMaxChannel) return 0;
    const int16_t id = z.iSub_ChannelID[static_cast<std::size_t>(slot)];
    return id > 0 ? id : static_cast<int16_t>(slot + 1);
}

int RecorderChannelSlot(const ZelmInfo& z, int32_t id) {
    const int channels = std::clamp<int>(z.iZelm_Maxchannel, 0, kMaxChannel);
    for (int slot = 0; slot < channels; ++slot)
        if (RecorderChannelId(z, slot) == id) return slot;
    return -1;
}

void GetZelmEx() {
    // A thousand rows of some 130 columns: read straight off the engine, a
    // row at a time, rather than copied whole into the shared recordset.
    std::optional<db::RowReader> rows;
    try {
        rows.emplace(OpenConnection(), "SELECT * FROM Zelm ORDER BY rowid");
    } catch (const std::exception& e) {
        LogFailure("OpenRecset", e);
    }
    if (rows) {
        const ColumnReader read(*rows, kZelmSource);
        ColumnReader channelRead(*rows, kZelmSource);
        read.Try([] { VornControl::ResetMyVornControl(); });
        auto scratch = std::make_unique<RowScratch>();
        for (;;) {
            bool row = false;
            if (!read.Try([&] { row = rows->Step(); }) || !row) break;
            ReadRow(*rows, read, channelRead, *scratch);
        }
    }
    g_HighestZelmNum = 0;
    for (int r = kMaxZelm - 1; r >= 0; --r) {
        if (!g_ZelmInfo[static_cast<size_t>(r)].sZelm_IP.empty()) {
            g_HighestZelmNum = g_ZelmInfo[static_cast<size_t>(r)].iZelm_Num;
            break;
        }
    }
    g_MaxZelmChannels = 0;
    for (const auto& z : g_ZelmInfo) {
        if (!z.sZelm_IP.empty() && z.iZelm_Maxchannel > g_MaxZelmChannels)
            g_MaxZelmChannels = z.iZelm_Maxchannel;
    }
}

bool CheckInitialRun() {
    try {
        for (const auto& z : g_ZelmInfo) {
            for (int c = 0; c < z.iZelm_Maxchannel; ++c) {
                if (!z.sSub_CH_IP.at(static_cast<size_t>(c)).empty()) return false;
            }
        }
        return true;
    } catch (const std::exception& e) {
        LogDbError("Module_DB_Access - CheckInitialRun", e.what());
        return false;
    }
}

void FishEyeModeListPaser(std::vector<FishEyeModeItem>& list, const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    if (first == std::string::npos || last - first + 1 < 2) return;
    static const db::Recordset kNoResult;
    static const ColumnReader log(kNoResult, kFishEyeSource);
    std::vector<std::string_view> items;
    std::vector<std::string_view> pieces;
    std::vector<std::string_view> numbers;
    SplitView(text, ';', items);
    list.assign(items.size(), FishEyeModeItem{});
    for (size_t i = 0; i < items.size(); ++i) {
        auto& item = list[i];
        SplitView(items[i], ':', pieces);
        item.sModeName = pieces[0];
        if (!log.Try([&] { SplitView(PartAt(pieces, 1), ',', numbers); })) continue;
        log.Try([&] { item.iModeNum1 = db::TextToInt16(PartAt(numbers, 0)); });
        log.Try([&] { item.iModeNum2 = db::TextToInt16(PartAt(numbers, 1)); });
        log.Try([&] {
            const int16_t mask = db::TextToInt16(PartAt(numbers, 2));
            for (int k = 0; k < 13; ++k) item.*kModeBits[k] = (mask & (1 << k)) != 0 ? -1 : 0;
        });
    }
}

}  // namespace Module_DB_Access
