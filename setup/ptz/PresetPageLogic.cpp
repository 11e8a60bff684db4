#include "setup/ptz/PresetPageLogic.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "common/command/DeviceRequestRunner.h"
#include "common/command/Module_XML.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "setup/ptz/PresetChannels.h"

namespace {

constexpr int32_t kFishModeGroup = 6;
constexpr int32_t kFishModeItem = 25;
constexpr int kDwellChoices[] = {1, 2, 3, 5, 10, 20, 30, 45, 60};

ModuleCGI::Target PresetTarget(const ZelmInfo& z) {
    return {z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password};
}

bool PresetNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

}  // namespace

PresetPageLogic::PresetPageLogic(Seams seams) : m_seams(std::move(seams)) {
    if (!m_seams.zelm) m_seams.zelm = &g_ZelmInfoEdit;
    if (!m_seams.vorn) m_seams.vorn = &g_VornInfoEdit;
    if (m_seams.presetFolder.empty()) {
        m_seams.presetFolder = g_AppPath + "/Images/PresetImage";
        if (m_seams.placeholder.empty())
            m_seams.placeholder = AppGlobals::InstalledFile(
                (std::filesystem::path("Images") / "PresetImage" / kNoImage).string());
    }
    if (m_seams.placeholder.empty()) m_seams.placeholder = m_seams.presetFolder + "/" + kNoImage;
    if (!m_seams.fileExists)
        m_seams.fileExists = [](const std::string& path) {
            std::error_code ec;
            return std::filesystem::is_regular_file(path, ec);
        };
    if (!m_seams.log)
        m_seams.log = [](const std::string& procedure, const std::string& description) {
            Module_Log::LogError(std::string(kSource) + " - " + procedure, description);
        };
}

PresetPageLogic::~PresetPageLogic() = default;

ZelmInfo& PresetPageLogic::Recorder() const {
    return (*m_seams.zelm)[static_cast<std::size_t>(m_rec)];
}

void PresetPageLogic::Changed() {
    if (m_seams.changed) m_seams.changed();
}

void PresetPageLogic::Log(const std::string& procedure, const std::string& description) {
    m_seams.log(procedure, description);
}

// ---------------------------------------------------------------- the page and the recorder

void PresetPageLogic::OpenPresetConfigViewFrame() {
    // A choice still waiting has nothing left to do on the new page.
    ++m_choice;
    const int dwellItem = m_view.dwellItem;
    std::vector<int> dwell = m_view.dwell;
    m_view = View{};
    m_view.dwell = std::move(dwell);
    m_view.dwellItem = dwellItem;
    m_rec = -1;
    m_ch = -1;
    if (m_seams.detachVideo) m_seams.detachVideo();
    for (int r = 0; r < Module_DB_Access::kMaxZelm; ++r) {
        const ZelmInfo& z = (*m_seams.zelm)[static_cast<std::size_t>(r)];
        if (z.sZelm_IP.empty()) continue;
        m_view.recorders.push_back(
            {static_cast<int16_t>(r), std::to_string(z.iZelm_Num) + ":" + z.sZelm_Name});
    }
    m_view.speedValue = 5;
    Changed();
}

void PresetPageLogic::ResetPresets() {
    m_view.presetItems.clear();
    m_view.presetButtonsEnabled = false;
    m_view.presetNo.clear();
    m_view.presetName.clear();
}

void PresetPageLogic::CmbZelmSel_fm4_Click(int item) {
    if (item < 0 || item >= static_cast<int>(m_view.recorders.size())) return;
    m_view.recorderItem = item;
    m_rec = m_view.recorders[static_cast<std::size_t>(item)].index;
    m_ch = -1;
    m_view.channels.clear();
    m_view.channelItem = -1;
    ResetPresets();
    m_view.channels = PresetChannels(Recorder(), (*m_seams.vorn)[static_cast<std::size_t>(m_rec)]);
    m_view.channelsEnabled = true;
    m_view.viewIdShown = false;
    Changed();
}

void PresetPageLogic::Tab_PTZ_Click(int tab) {
    m_view.tab = tab;
    if (tab == kSequenceTab) {
        m_view.dwell.assign(std::begin(kDwellChoices), std::end(kDwellChoices));
        m_view.dwellItem = kDefaultDwell;
    }
    Changed();
}

void PresetPageLogic::Cmb_LensMode_Click(int item) {
    if (item == 0 || item == 1) m_view.lensItem = item;
}

void PresetPageLogic::cmbVideoID_Click(int item) {
    if (item >= -1 && item < kViewIds) m_view.viewIdItem = item;
}

// ---------------------------------------------------------------- the camera

void PresetPageLogic::cmbCamSel_Click(int item) {
    if (m_rec < 0 || item < 0 || item >= static_cast<int>(m_view.channels.size())) return;
    const uint64_t choice = ++m_choice;
    if (m_seams.detachVideo) m_seams.detachVideo();
    m_view.channelItem = item;
    m_ch = m_view.channels[static_cast<std::size_t>(item)].index;
    const ZelmInfo& z = Recorder();
    const auto ch = static_cast<std::size_t>(m_ch);

    m_view.lensShown = z.iSub_CH_Brand[ch] == PtzCommands::kBrandTwoLens;
    if (m_view.lensShown) m_view.lensItem = 0;
    ResetPresets();
    LoadPresetPictures();
    Changed();

    if (!m_seams.requests) {
        Log("CmbCamSel_Click", "no device requests");
        return;
    }
    ++m_waiting;
    m_seams.requests->Send(PresetTarget(z),
                           DeviceRequest::Cgi("/getgid.cgi", kCheckSec, DeviceRequest::Access::Read),
                           [this, alive = std::weak_ptr<int>(m_alive), choice](const DeviceReply& r) {
                               if (alive.expired()) return;
                               --m_waiting;
                               if (choice != m_choice) return;
                               if (!r.Ok() || r.text.find("OK") == std::string::npos) {
                                   if (m_seams.inform) m_seams.inform(kTextDisconnection);
                                   Changed();
                                   return;
                               }
                               Reached(choice);
                           });
}

void PresetPageLogic::Reached(uint64_t choice) {
    ZelmInfo& z = Recorder();
    const auto ch = static_cast<std::size_t>(m_ch);
    FillPresetItems();
    if (m_seams.connectVideo) m_seams.connectVideo(m_rec * Module_DB_Access::kMaxChannel + m_ch, z, m_ch);
    if (Module_DB_Access::IsVornFamily(z.sZelm_DeviceType)) cmdSyncZelm_Click();
    m_view.presetEditEnabled = z.sZelm_DeviceType != "CaddowVorn";
    ApplySpeedRange(z.sCH_PTZ_Speed_Range[ch]);
    m_view.viewIdShown = false;
    Changed();
    if (!z.sSub_CH_MD_FishEyeModeList[ch].empty()) GetFishMode(choice);
}

PresetPageLogic::SpeedRange PresetPageLogic::ParseSpeedRange(const std::string& range) {
    SpeedRange out;
    const std::size_t comma = range.find(',');
    if (comma == std::string::npos) return out;
    const std::string a = range.substr(0, comma);
    const std::string b = range.substr(comma + 1);
    if (!PresetNumber(a, out.min) || !PresetNumber(b, out.max)) return {};
    out.valid = true;
    out.single = a == b;
    return out;
}

void PresetPageLogic::ApplySpeedRange(const std::string& range) {
    SpeedRange r = ParseSpeedRange(range);
    if (!r.valid && !range.empty())
        Log("CmbCamSel_Click", "the speed range \"" + range + "\" is not two numbers");
    if (!r.valid) {
        m_view.speedMin = 1;
        m_view.speedMax = 10;
        m_view.speedValue = 5;
        m_view.speedShown = true;
    } else if (r.single) {
        m_view.speedMin = 1;
        m_view.speedMax = 10;
        m_view.speedValue = 1;
        m_view.speedShown = false;
    } else {
        m_view.speedMin = r.min;
        m_view.speedMax = r.max;
        m_view.speedValue = r.max / 2;
        m_view.speedShown = true;
    }
}

void PresetPageLogic::GetFishMode(uint64_t choice) {
    const ZelmInfo& z = Recorder();
    const auto then = [this, alive = std::weak_ptr<int>(m_alive), choice](bool ok, const std::string& mode) {
        if (alive.expired()) return;
        --m_waiting;
        if (choice != m_choice) return;
        FishModeRead(ok ? mode : std::string());
    };
    ++m_waiting;
    if (Module_DB_Access::IsVornFamily(z.sZelm_DeviceType)) {
        DeviceRequest request = DeviceRequest::Xml(Module_XML::Compose_GetFishEyeMode_XML(int16_t(m_ch + 1)),
                                                   DeviceRequest::Access::Read);
        request.timeoutSec = kFishModeSec;
        m_seams.requests->Send(PresetTarget(z), request, [then](const DeviceReply& r) {
            then(r.Ok(), r.Ok() ? Module_XML::Load_GetFishEyeMode(r.text) : std::string());
        });
        return;
    }
    m_seams.requests->Send(PresetTarget(z),
                           DeviceRequest::Group(kFishModeGroup, Module_DB_Access::RecorderChannelId(z, m_ch),
                                                kFishModeItem + 1, kFishModeSec),
                           [then](const DeviceReply& r) {
                               const bool ok = r.Ok() && r.items.size() > std::size_t(kFishModeItem);
                               then(ok, ok ? r.items[std::size_t(kFishModeItem)] : std::string());
                           });
}

void PresetPageLogic::FishModeRead(const std::string& reported) {
    ZelmInfo& z = Recorder();
    const auto ch = static_cast<std::size_t>(m_ch);
    std::string mode = reported;
    if (!mode.empty()) {
        bool listed = false;
        for (const FishEyeModeItem& m : z.FishEyeModeList[ch]) listed = listed || m.sModeName == mode;
        if (!listed) {
            Log("GetFishMode",
                "the recorder reported the mode \"" + mode + "\", which the camera does not list");
            mode.clear();
        }
    }
    z.sFishEyeMode[ch] = mode;
    m_view.viewIdShown = mode == "quad";
    m_view.viewIdItem = 0;
    Changed();
}

// ---------------------------------------------------------------- the pad

PtzSteering PresetPageLogic::Steering() const {
    PtzSteering s;
    s.source = kSource;
    s.twoLensSide = m_view.lensItem == 0 ? "left" : "right";
    s.fisheyeView = m_view.viewIdItem;
    s.lensItems = true;
    s.pictureSize = m_seams.pictureSize;
    s.alive = m_alive;
    return s;
}

void PresetPageLogic::imgPTZ_Click(int16_t Index) {
    if (m_rec < 0 || m_ch < 0 || !m_seams.ptz) return;
    if (Index < 0 || Index >= kButtons) return;
    // A lens read of the last press runs: the next press waits for it.
    if (m_seams.ptz->Busy()) return;
    m_seams.ptz->GetPTZ_ActAt(Index, m_rec * Module_DB_Access::kMaxChannel + m_ch, m_view.speedValue,
                              Steering());
}

void PresetPageLogic::ImgPTZ_MouseUp() {
    if (m_rec < 0 || m_ch < 0 || !m_seams.ptz) return;
    m_seams.ptz->StopMarked();
}

void PresetPageLogic::prgSpeed_MouseDown(double x, double width) {
    if (width <= 0) return;
    const double value = std::floor(x / width * m_view.speedMax) + 1;
    if (value < m_view.speedMin || value > m_view.speedMax) {
        Log("prgSpeed_MouseDown",
            "the speed " + std::to_string(int(value)) + " lies outside the bar's range");
        return;
    }
    m_view.speedValue = value;
    Changed();
}
