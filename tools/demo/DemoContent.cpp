#include "tools/demo/DemoContent.h"

#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "tools/demo/DemoInstallation.h"
#include "tools/testclips/ClipEncoder.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace demo {

namespace fs = std::filesystem;

namespace {

constexpr int16_t kOn = -1;
// The intelligent id of a channel off the motion-enable list.
constexpr int32_t kNotListed = -1;
// The sound codes of a channel's settings: 1 a microphone, 2 also a speaker.
constexpr int16_t kMicrophone = 1;
constexpr int16_t kMicrophoneAndSpeaker = 2;

struct PresetPlan {
    int channel;
    std::array<const char*, 3> names;
};
constexpr std::array<PresetPlan, 2> kPresets{{
    {kPtzChannels[0], {"Gate", "Road", "Car park"}},
    {kPtzChannels[1], {"Door", "Desk", "Lift"}},
}};

// The motion grid: 32 cells by 24 rows (the full width), the middle watched.
constexpr int16_t kGridColumns = 32;
constexpr int16_t kGridRows = 24;
constexpr int16_t kNormalSensitivity = 2000;

std::string MotionRegion() {
    std::string cells;
    for (int y = 0; y < kGridRows; ++y)
        for (int x = 0; x < kGridColumns; ++x) cells += (x >= 6 && x < 26 && y >= 4 && y < 20) ? '1' : '0';
    return cells;
}

// A URL-style escape of a name for the configuration's word lists.
std::string Escaped(const std::string& name) {
    std::string out;
    for (const char c : name) out += c == ' ' ? std::string("%20") : std::string(1, c);
    return out;
}

// ------------------------------------------------------------ map pictures

struct Rect {
    int x0, y0, x1, y1;
};

// A floor plan in grey: a light ground, rooms as darker outlines, a yard
// strip, and a few filled blocks (desks, cars) so that each map looks its
// own.
std::vector<uint8_t> Plan(int width, int height, const std::vector<Rect>& rooms,
                          const std::vector<Rect>& blocks, uint8_t ground) {
    std::vector<uint8_t> p(size_t(width) * size_t(height), ground);
    const auto fill = [&](const Rect& r, uint8_t value) {
        for (int y = std::max(0, r.y0); y < std::min(height, r.y1); ++y)
            for (int x = std::max(0, r.x0); x < std::min(width, r.x1); ++x) p[size_t(y * width + x)] = value;
    };
    constexpr int kWall = 6;
    for (const Rect& r : rooms) {
        fill({r.x0, r.y0, r.x1, r.y0 + kWall}, 50);
        fill({r.x0, r.y1 - kWall, r.x1, r.y1}, 50);
        fill({r.x0, r.y0, r.x0 + kWall, r.y1}, 50);
        fill({r.x1 - kWall, r.y0, r.x1, r.y1}, 50);
    }
    for (const Rect& b : blocks) fill(b, 120);
    return p;
}

void WriteJpeg(const fs::path& file, int width, int height, const std::vector<uint8_t>& picture) {
    std::string why;
    const auto clip = testclips::EncodeMjpegClip(width, height, 1, {picture}, &why);
    if (!clip || clip->frames.empty()) throw std::runtime_error("cannot draw " + file.string() + ": " + why);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(clip->frames[0].data.data()),
              static_cast<std::streamsize>(clip->frames[0].data.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

struct MapPicture {
    const char* file;
    std::vector<Rect> rooms;
    std::vector<Rect> blocks;
    uint8_t ground;
};

std::vector<MapPicture> MapPictures() {
    return {
        // The site: two buildings, a road and a car park.
        {"Main_Map.jpg",
         {{120, 160, 420, 420}, {520, 100, 740, 300}},
         {{0, 500, 800, 540}, {500, 360, 540, 380}, {560, 360, 600, 380}, {620, 360, 660, 380}},
         215},
        // The building: four rooms along a corridor.
        {"Building.jpg",
         {{40, 40, 380, 280}, {420, 40, 760, 280}, {40, 320, 380, 560}, {420, 320, 760, 560}},
         {{100, 100, 180, 140}, {480, 380, 560, 420}},
         225},
        // The Vorn recorder's floor: entrance hall, offices, the server room.
        {"Demo_Vorn.jpg",
         {{30, 30, 500, 570}, {520, 30, 770, 300}, {520, 320, 770, 570}},
         {{80, 480, 200, 520}, {600, 100, 700, 140}},
         230},
        // The shop of the plain recorder.
        {"Demo_Plain.jpg",
         {{60, 60, 740, 540}, {60, 60, 300, 300}},
         {{360, 120, 700, 160}, {360, 220, 700, 260}, {360, 320, 700, 360}},
         220},
        // The server room: racks in rows.
        {"Server_room.jpg",
         {{40, 40, 760, 560}},
         {{120, 120, 160, 480}, {280, 120, 320, 480}, {440, 120, 480, 480}, {600, 120, 640, 480}},
         205},
    };
}

constexpr int kMapWidth = 800;
constexpr int kMapHeight = 600;

EMapGroupInfo Item(int16_t type, int16_t id, const std::string& name, const std::string& parent, double x,
                   double y, const std::string& path) {
    EMapGroupInfo item;
    item.iMap_Type = type;
    item.iMap_ID = id;
    item.sName = name;
    item.sParent = parent;
    item.dMapX = x;
    item.dMapY = y;
    item.iInfo_Position = 1;
    item.sMap_Path = path;
    return item;
}

void PlaceIcon(int recorder, int channel, const std::string& map, double x, double y) {
    EMapIconInfo& icons = g_EMapIcon[size_t(recorder - 1)];
    const auto c = size_t(channel - 1);
    icons.sParent[c] = map;
    icons.dMapX[c] = x;
    icons.dMapY[c] = y;
    icons.iInfo_Position[c] = 1;
}

}  // namespace

uint16_t ControlPortBeside(uint16_t vtcPort, uint16_t httpPort) {
    const int port = vtcPort + 2;
    return port > 65535 || port == httpPort ? 0 : uint16_t(port);
}

std::string SimContentLines(int recorder, uint16_t controlPort) {
    std::string text =
        "# raise an event by hand: echo 'raise <channel> motion' >/dev/tcp/<address>/<control port>\n"
        "event_control " +
        std::to_string(controlPort) + "\n";
    const auto day = kRecordedSeconds;
    if (recorder == 1) {
        for (const PresetPlan& p : kPresets) {
            text += "ptz " + std::to_string(p.channel) + " presets=";
            for (size_t k = 0; k < p.names.size(); ++k)
                text += (k ? "," : "") + std::to_string(k + 1) + ":" + Escaped(p.names[k]);
            text += " sequence=1,2,3 picture=position\n";
        }
        text += "audio " + std::to_string(kMicrophoneChannel) + " mulaw 440\n";
        text += "audio " + std::to_string(kSpeakerChannel) + " mulaw 660\n";
        text += "event_every " + std::to_string(kMotionEverySeconds) + " " + std::to_string(kMotionChannel) +
                " motion\n";
        // What it logged across the day: motion on the motion channel, an
        // input on channel 1, a custom event on channel 2.
        for (int64_t ago = day - 600; ago > 0; ago -= kLoggedEventEverySeconds) {
            text += "event " + std::to_string(kMotionChannel) + " 2001 -" + std::to_string(ago) + "\n";
            text += "event 1 1 -" + std::to_string(ago - 900) + " 1\n";
        }
        text += "event 2 3002 -" + std::to_string(day / 2) + "\n";
    } else {
        text += "family plain\n";
        text += "event_every " + std::to_string(kInputEverySeconds) + " " + std::to_string(kInputChannel) +
                " input\n";
        for (int64_t ago = day - 1800; ago > 0; ago -= kLoggedEventEverySeconds)
            text += "event " + std::to_string(kInputChannel) + " 1 -" + std::to_string(ago) + " 1\n" +
                    "event 2 2001 -" + std::to_string(ago - 1200) + "\n";
    }
    return text;
}

void FillChannelContent(int slot) {
    ZelmInfo& z = g_ZelmInfo[size_t(slot)];
    const auto at = [](int channel) { return size_t(channel - 1); };
    // Every channel's events are taken in (the camera motion link), so an
    // event raised by hand on any channel reaches the client.
    const int channels = slot == 0 ? kVornChannels : kPlainChannels;
    for (int c = 1; c <= channels; ++c) {
        z.bSub_CH_Cam_MD_Enabled[at(c)] = kOn;
        z.lSub_CH_IntelligentID[at(c)] = kNotListed;
    }
    // The channel with the workstation's motion detection stands on the
    // motion-enable list, at its place there (recorder by recorder).
    const int watched = slot == 0 ? kMotionChannel : kInputChannel;
    z.bSub_CH_MD_Enable[at(watched)] = kOn;
    z.bEventSet[at(watched)] = kOn;
    z.lSub_CH_IntelligentID[at(watched)] = slot + 1;
    if (slot == 0) {
        for (const PresetPlan& p : kPresets) {
            const size_t c = at(p.channel);
            z.bSub_CH_PTZ[c] = kOn;
            // Settable presets: the setup program's preset page lists the camera,
            // reads and goes to its presets and shows its tour.
            g_VornInfo[size_t(slot)].bCH_Vorn_SetPreset[c] = kOn;
            for (size_t k = 0; k < p.names.size(); ++k) {
                z.Preset[c].iPresetNo[k] = int16_t(k + 1);
                z.Preset[c].sPresetName[k] = p.names[k];
            }
        }
        z.iSub_CH_Audio[at(kMicrophoneChannel)] = kMicrophone;
        z.iSub_CH_Audio[at(kSpeakerChannel)] = kMicrophoneAndSpeaker;
    }
}

void WriteContent(const fs::path& work, const fs::path& folder) {
    // The motion regions of the channels that raise events.
    g_MDROI.clear();
    for (const auto& [recorder, channel] : {std::pair{1, kMotionChannel}, std::pair{2, kInputChannel}}) {
        MDROIInfo grid;
        grid.iZelm = int16_t(recorder);
        grid.iCH = int16_t(channel);
        grid.iCol = kGridColumns;
        grid.iRow = kGridRows;
        grid.iMD_Sen = kNormalSensitivity;
        grid.sROI = MotionRegion();
        g_MDROI.push_back(grid);
    }
    g_MDROIEdit.assign(g_MDROI.size(), MDROIInfo{});
    if (!Module_DB_Access::SetROISet()) throw std::runtime_error("the motion regions were not stored");

    const fs::path maps = work / "MAP";
    fs::create_directories(maps);
    for (const MapPicture& m : MapPictures())
        WriteJpeg(maps / m.file, kMapWidth, kMapHeight,
                  Plan(kMapWidth, kMapHeight, m.rooms, m.blocks, m.ground));
    const auto final = [&](const char* file) { return (folder / "MAP" / file).string(); };
    g_EMapGroup = {
        // The main map takes MAP/Main_Map.jpg of the installation by itself.
        Item(0, 0, "MainMap", "", 0, 0, ""),
        Item(1, 1, kGroupMap, "MainMap", 0.33, 0.36, final("Building.jpg")),
        Item(2, 1, "Demo Vorn", kGroupMap, 0.27, 0.25, final("Demo_Vorn.jpg")),
        Item(2, 2, "Demo Plain", "MainMap", 0.78, 0.33, final("Demo_Plain.jpg")),
        Item(3, 1, kSubMap, "S1", 0.8, 0.55, final("Server_room.jpg")),
    };
    g_EMapGroupWork.assign(g_EMapGroup.size(), EMapGroupInfo{});
    for (EMapIconInfo& icons : g_EMapIcon) icons = EMapIconInfo{};
    const std::pair<double, double> vornSpots[] = {{0.15, 0.85}, {0.35, 0.6}, {0.2, 0.3},
                                                   {0.75, 0.25}, {0.45, 0.2}, {0.8, 0.85}};
    for (int c = 1; c <= 6; ++c)
        PlaceIcon(1, c, "Demo Vorn", vornSpots[c - 1].first, vornSpots[c - 1].second);
    PlaceIcon(1, 14, kSubMap, 0.5, 0.5);
    const std::pair<double, double> plainSpots[] = {{0.5, 0.9}, {0.6, 0.3}, {0.15, 0.2}, {0.25, 0.6}};
    for (int c = 1; c <= kPlainChannels; ++c)
        PlaceIcon(2, c, "Demo Plain", plainSpots[c - 1].first, plainSpots[c - 1].second);
    if (!Module_DB_Access::SaveEMapGroup() || !Module_DB_Access::SaveEMapIcon())
        throw std::runtime_error("the e-map was not stored");
}

}  // namespace demo
