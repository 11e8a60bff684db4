#include "discovery/ProbeRows.h"

#include <array>

namespace veskor {

namespace {

constexpr const char* kMdnsGroup = "224.0.0.251";
constexpr const char* kNticGroup = "235.5.6.7";

// The rows in the order the engine starts them; a row index is its place.
constexpr ProbeRow kRows[kProbeRowCount] = {
    {"ACTI", 6005, 6006, 6005, kBroadcastGroup, ComposeActi, ParseActi},
    {"ALPHA", 0, 0, 62976, kBroadcastGroup, ComposeAlpha, ParseAlpha},
    {"AXIS", 5353, 0, 5353, kMdnsGroup, ComposeAxis, ParseAxis},
    {"CANON", 0, 0, 52220, kBroadcastGroup, CANON_ComposeSearchMessage, ParseCanon},
    {"HUNT", 4022, 0, 4022, kBroadcastGroup, ComposeHunt, ParseHunt},
    {"NTIC", 5556, 5555, 5556, kNticGroup, ComposeNtic, ParseNtic},
    {"PANASONIC", 10669, 0, 10670, kBroadcastGroup, ComposePanasonic, ParsePanasonic},
    {"SONY", 0, 0, 2380, kBroadcastGroup, ComposeSony, ParseSony},
    {"SYACIPH", 5354, 0, 5353, kMdnsGroup, ComposeSyaciph, ParseSyaciph},
    {"AVTECH", 7388, 3332, 7777, kBroadcastGroup, ComposeAvtech, ParseAvtech},
    {"VIVOTEK", 0, 0, 10000, kBroadcastGroup, ComposeVivotek, ParseVivotek},
    {"Etrovision", 32153, 0, 32154, kBroadcastGroup, ComposeEtrovision, ParseEtrovision},
    {"Arecont", 12135, 0, 69, kBroadcastGroup, ComposeArecont, ParseArecont},
    {"Ingrasys", 0, 0, 69, kBroadcastGroup, ComposeIngrasys, ParseIngrasys},
    {"ALinking", 4000, 4000, 4000, kBroadcastGroup, ComposeAlinking, ParseAlinking, 24},
    {"IQINVISION", 43282, 43283, 43282, kBroadcastGroup, ComposeIqinvision, ParseIqinvision},
    {"Edimax", 0, 0, 13364, kBroadcastGroup, ComposeEdimax, ParseEdimax},
    {"PIXORD", 58798, 0, 58797, kBroadcastGroup, ComposePixord, ParsePixord},
    {"NADATEL", 64988, 0, 64988, kBroadcastGroup, ComposeNadatel, ParseNadatel},
    {"TRENDnet", 0, 0, 62720, kBroadcastGroup, ComposeTrendnet, ParseTrendnet},
    {"FOSCAM", 0, 0, 10000, kBroadcastGroup, ComposeFoscam, ParseFoscam},
    {"SANYO", 10000, 0, 10001, kBroadcastGroup, ComposeSanyo, ParseSanyo},
    {"DynaColor", 0, 6667, 6666, kBroadcastGroup, ComposeDynaColor, ParseDynaColor},
    {"Solvitec", 0, 49160, 49160, kBroadcastGroup, ComposeSolvitec, ParseSolvitec},
    {"3S", 0, 4000, 4000, kBroadcastGroup, ComposeTripleS, ParseTripleS, 14},
    {"Raylios", 0, 2814, 81, kBroadcastGroup, ComposeRaylios, ParseRaylios},
    {"FlexWATCH", 0, 51001, 51000, kBroadcastGroup, ComposeFlexWatch, ParseFlexWatch},
};

// The session's table: the station's rows with its own reading of the
// multicast DNS answers, then two families more.
constexpr std::array<ProbeRow, kSessionProbeRowCount> SessionRows() {
    std::array<ProbeRow, kSessionProbeRowCount> rows{};
    for (std::size_t i = 0; i < kProbeRowCount; ++i) rows[i] = kRows[i];
    rows[2].parse = ParseAxisSession;
    rows[27] = {"FUHO", 0, 9999, 10000, kBroadcastGroup, ComposeFuho, ParseFuho};
    rows[28] = {"SMAX", 0, 0, 63096, kBroadcastGroup, ComposeSmax, ParseSmax};
    return rows;
}
constexpr std::array<ProbeRow, kSessionProbeRowCount> kSessionRows = SessionRows();

}  // namespace

const ProbeRow& ProbeRowAt(std::size_t index, SearchTable table) noexcept {
    if (table == SearchTable::Session) return kSessionRows[index < kSessionProbeRowCount ? index : 0];
    return kRows[index < kProbeRowCount ? index : 0];
}

std::size_t ProbeRowCount(SearchTable table) noexcept {
    return table == SearchTable::Session ? kSessionProbeRowCount : kProbeRowCount;
}

}  // namespace veskor
