#include "common/config/Module_DB_Access_Vorn.h"

#include "common/config/Module_DB_Access_Columns.h"
#include "common/runtime/StateReset.h"

VornInfoArray g_VornInfo;
WorkingCopy<VornInfoArray> g_VornInfoEdit;

namespace {
const StateReset::Group kVornReset([] {
    StateReset::Renew(g_VornInfo);
    g_VornInfoEdit.Renew();
});
}  // namespace

namespace Module_DB_Access {

namespace {

using K = ColumnKind;

const ChannelColumn<VornInfo> kVornSingleColumns[] = {
    Channel("bCH_Vorn_ABS", K::Flag, &VornInfo::bCH_Vorn_ABS),
    Channel("bCH_Vorn_SetPreset", K::Flag, &VornInfo::bCH_Vorn_SetPreset),
    Channel("iCH_Vorn_SyncPreset", K::Int16, &VornInfo::iCH_Vorn_SyncPreset),
    Channel("iCH_Vorn_AutoPanMode", K::Int16, &VornInfo::iCH_Vorn_AutoPanMode),
    Channel("sCH_Vorn_Mac", K::Text, &VornInfo::sCH_Vorn_Mac),
    Channel("sCH_Vorn_Model", K::Text, &VornInfo::sCH_Vorn_Model),
    Channel("lCH_Vorn_RTPSPort", K::Int32, &VornInfo::lCH_Vorn_RTPSPort),
    Channel("sCH_Vorn_AudioType", K::Text, &VornInfo::sCH_Vorn_AudioType),
    Channel("sCH_Vorn_LensModeList", K::Text, &VornInfo::sCH_Vorn_LensModeList),
    Channel("sCH_Vorn_LensMode", K::Text, &VornInfo::sCH_Vorn_LensMode),
    Channel("sCH_Vorn_LeftDisplayModeList", K::Text, &VornInfo::sCH_Vorn_LeftDisplayModeList),
    Channel("sCH_Vorn_LeftDisplayMode", K::Text, &VornInfo::sCH_Vorn_LeftDisplayMode),
    Channel("sCH_Vorn_RightDisplayModeList", K::Text, &VornInfo::sCH_Vorn_RightDisplayModeList),
    Channel("sCH_Vorn_RightDisplayMode", K::Text, &VornInfo::sCH_Vorn_RightDisplayMode),
};

// A per-stream column: one part per stream, separated by ";".
struct StreamColumn {
    const char* name;
    K kind;  // Text, Int16 or Flag
    PerStream<std::string> VornStreamInfo::*text = nullptr;
    PerStream<int16_t> VornStreamInfo::*number = nullptr;
};

const StreamColumn kVornStreamColumns[] = {
    {"sCH_Vorn_ResolutionList", K::Text, &VornStreamInfo::sResolutionList},
    {"sCH_Vorn_FMT", K::Text, &VornStreamInfo::sFMT},
    {"sCH_Vorn_Resolution", K::Text, &VornStreamInfo::sResolution},
    {"sCH_Vorn_GOPCap", K::Flag, nullptr, &VornStreamInfo::bGOPCap},
    {"sCH_Vorn_GOP", K::Int16, nullptr, &VornStreamInfo::iGOP},
    {"sCH_Vorn_RateControlCap", K::Flag, nullptr, &VornStreamInfo::bRateControlCap},
    {"sCH_Vorn_RateControl", K::Text, &VornStreamInfo::sRateControl},
    {"sCH_Vorn_FrameRate", K::Int16, nullptr, &VornStreamInfo::iFrameRate},
    {"sCH_Vorn_Quality", K::Int16, nullptr, &VornStreamInfo::iQuality},
    {"sCH_Vorn_BitRate", K::Int16, nullptr, &VornStreamInfo::iBitRate},
    {"sCH_Vorn_QualityUpper", K::Int16, nullptr, &VornStreamInfo::iQualityUpper},
    {"sCH_Vorn_QualityLower", K::Int16, nullptr, &VornStreamInfo::iQualityLower},
};

// A per-stream list column: streams separated by ";", items by ",".
struct ListColumn {
    const char* name;
    PerStream<VornBoundLists> VornStreamInfo::*bounds;
    std::vector<int16_t> VornBoundLists::*list;
};

const ListColumn kVornListColumns[] = {
    {"sCH_Vorn_FPSUpper", &VornStreamInfo::FPS, &VornBoundLists::Upper},
    {"sCH_Vorn_FPSLower", &VornStreamInfo::FPS, &VornBoundLists::Lower},
    {"sCH_Vorn_BPSUpper", &VornStreamInfo::BPS, &VornBoundLists::Upper},
    {"sCH_Vorn_BPSLower", &VornStreamInfo::BPS, &VornBoundLists::Lower},
};

}  // namespace

void AddVornColumnNames(std::vector<std::string>& names) {
    AddColumnNames(names, kVornSingleColumns);
    AddColumnNames(names, kVornStreamColumns);
    AddColumnNames(names, kVornListColumns);
}

void PutVornChannel(RowPut& row, const VornInfo& vorn, int c) {
    const auto slot = static_cast<size_t>(c);
    PutElements(row, vorn, slot, kVornSingleColumns);
    const VornStreamInfo& stream = vorn.Stream[slot];
    // Each text is made in one buffer and copied into the value's storage.
    std::string text;
    auto put = [&](const char* name, auto&& part) {
        text.clear();
        for (size_t k = 0; k < 3; ++k) {
            if (k > 0) text += ';';
            part(k);
        }
        row.Next(name).AssignText(text);
    };
    for (const auto& column : kVornStreamColumns) {
        put(column.name, [&](size_t k) {
            if (column.kind == K::Text) {
                text += (stream.*column.text)[k];
                return;
            }
            const int16_t n = (stream.*column.number)[k];
            if (column.kind == K::Flag)
                text += n != 0 ? "True" : "False";
            else
                text += std::to_string(n);
        });
    }
    // Every stream has its place, also when its list is empty or was never
    // filled: "30,25,15;15;".
    for (const auto& column : kVornListColumns) {
        put(column.name, [&](size_t k) {
            bool first = true;
            for (const int16_t n : (stream.*column.bounds)[k].*column.list) {
                if (!first) text += ',';
                text += std::to_string(n);
                first = false;
            }
        });
    }
}

void ReadVornChannel(const ColumnReader& read, VornInfo& vorn, int c) {
    const auto slot = static_cast<size_t>(c);
    ReadElements(read, vorn, slot, kVornSingleColumns);
    VornStreamInfo& stream = vorn.Stream[slot];

    // One text and its parts serve every column of the channel.
    std::string value;
    std::vector<std::string_view> parts;
    std::vector<std::string_view> items;
    for (const auto& column : kVornStreamColumns) {
        if (!read.Text(column.name, value) || value.empty()) continue;
        SplitView(value, ';', parts);
        for (size_t k = 0; k < 3; ++k) {
            read.Try([&] {
                const std::string_view part = PartAt(parts, k);
                if (column.kind == K::Text)
                    (stream.*column.text)[k] = part;
                else if (column.kind == K::Flag)
                    (stream.*column.number)[k] = db::TextToFlag(part);
                else
                    (stream.*column.number)[k] = db::TextToInt16(part);
            });
        }
    }

    for (const auto& column : kVornListColumns) {
        if (!read.Text(column.name, value) || value.empty()) continue;
        SplitView(value, ';', parts);
        for (size_t k = 0; k < 3; ++k) {
            std::string_view part;
            if (!read.Try([&] { part = PartAt(parts, k); })) continue;
            // An empty part is a stream without bounds, as the writer
            // stores it: the stream's list stays as it is.
            if (part.empty()) continue;
            SplitView(part, ',', items);
            auto& list = (stream.*column.bounds)[k].*column.list;
            list.assign(items.size(), 0);
            for (size_t i = 0; i < items.size(); ++i) read.Try([&] { list[i] = db::TextToInt16(items[i]); });
        }
    }
}

}  // namespace Module_DB_Access
