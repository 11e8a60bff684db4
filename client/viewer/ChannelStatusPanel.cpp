#include "client/viewer/ChannelStatusPanel.h"

#include "client/viewer/MainViewerModel.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/command/ChannelStatusStore.h"
#include "common/command/Module_XML.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "platform/rt/Clock.h"

#include <algorithm>
#include <stdexcept>

namespace mainviewer {

namespace {

constexpr int32_t kChannelStatusText = 108;

constexpr livegrid::Rgb kGreen{0, 255, 0};
constexpr livegrid::Rgb kGrey = kStatusGrey;
constexpr livegrid::Rgb kRed{255, 0, 0};

bool IsSeparator(int row, int col) {
    return row < 0 || col < 0 || row % 2 != 0 || col % 2 != 0;
}

ModuleCGI::Target TargetOf(const ZelmInfo& z) {
    return {z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password};
}

int64_t NowUs() {
    return rt::GetClock().Monotonic().count();
}

int64_t AnswerWaitUs(StatusFamily family) {
    const int32_t seconds = family == StatusFamily::CamStatus ? kCamStatusTimeoutSec : kGetChStAnswerSec;
    return int64_t(seconds) * 1'000'000;
}

}  // namespace

std::optional<livegrid::Rgb> ChannelStatusColour(int32_t code) {
    switch (code) {
        case 0:
            // A channel that lost its camera shows it, as the legend's
            // "Network Disconnection".
            return kStatusBlack;
        case 1:
            return kStatusBlue;
        case 2:
        case 3:
        case 4:
        case 5:
        case 8:
            return kGreen;
        case 16:
            return kGrey;
        case 99:
            return kRed;
        default:
            if (code >= 256) return kRed;
            return std::nullopt;
    }
}

ChannelGridPlan ChannelGridLayout(int16_t channels) {
    ChannelGridPlan plan;
    const int count = std::clamp<int>(channels, 1, Module_DB_Access::kMaxChannel);
    plan.rows = plan.cols = count <= 16 ? 4 : 8;
    // Every channel gets its cell: a partly filled last row shows too.
    plan.rowsShown = int16_t((count + plan.cols - 1) / plan.cols);
    return plan;
}

StatusFamily StatusFamilyOf(const std::string& deviceType) {
    return deviceType == Module_XML::kVornDeviceType || deviceType == Module_XML::kZelm740DeviceType
               ? StatusFamily::GetCHSt
               : StatusFamily::CamStatus;
}

std::string CamStatusUserData(int16_t slot) {
    return StatusRequests(kCamStatusTag).UserData(slot);
}

ChannelStatusPanel::ChannelStatusPanel(MainViewerModel& model, LogFn log)
    : m_model(model), m_log(std::move(log)) {}

void ChannelStatusPanel::Attach(StatusPanelView* view, StatusTransport* transport) {
    m_view = view;
    m_transport = transport;
    // A new window starts with black cells.
    m_channelColours.fill(std::nullopt);
    m_zelmColours.fill(kStatusBlack);
}

void ChannelStatusPanel::Detach() {
    m_view = nullptr;
    m_transport = nullptr;
}

void ChannelStatusPanel::Log(const char* procedure, const std::string& description) const {
    if (m_log) m_log(std::string("Form_MainViewer - ") + procedure, description);
}

bool ChannelStatusPanel::Reachable(int16_t slot) const {
    if (m_reachable) return m_reachable(slot);
    return g_ZelmAlive[size_t(slot)] == -1 && g_ZelmInfo[size_t(slot)].bAlive != 0;
}

// ---------------------------------------------------------------- the recorder grid

void ChannelStatusPanel::Grid_ZelmStatus_Click(int row, int col) {
    const char* kSource = "Grid_ZelmStatus_Click";
    bZelmGridBusy = true;
    if (IsSeparator(row, col) || !m_view) {
        bZelmGridBusy = false;
        return;
    }
    const int number = (row / 2) * m_model.iZelmGridCols + col / 2 + 1;
    if (number < 1 || number > Module_DB_Access::kMaxZelm) {
        Log(kSource, "no recorder cell at row " + std::to_string(row) + ", column " + std::to_string(col));
        bZelmGridBusy = false;
        return;
    }
    g_iSelectedZelmNo = int16_t(number);
    const auto slot = int16_t(number - 1);
    const int16_t channels = g_ZelmInfo[size_t(slot)].iZelm_Maxchannel;
    try {
        if (channels <= 0) {
            m_view->ShowChannelGrid(false, "");
            bZelmGridBusy = false;
            return;
        }
        const ChannelGridPlan plan = ChannelGridLayout(channels);
        m_view->LayOutChannelGrid(plan);
        iCHGridRows = plan.rows;
        iCHGridCols = plan.cols;
        m_channelColours.fill(kStatusBlack);
    } catch (const std::exception& e) {
        Log(kSource, e.what());
    }
    try {
        RequestChannelStatus(slot);
    } catch (const std::exception& e) {
        Log(kSource, e.what());
    }
    try {
        m_view->ShowChannelGrid(true, Module_PublicFunction::GetLangText(kChannelStatusText) +
                                          " (NVR : " + std::to_string(number) + ")");
    } catch (const std::exception& e) {
        Log(kSource, e.what());
    }
    bZelmGridBusy = false;
}

void ChannelStatusPanel::PaintZelm(int k, livegrid::Rgb colour) {
    if (m_zelmColours[size_t(k)] == colour) return;
    m_view->PaintZelmCell(k, colour);
    m_zelmColours[size_t(k)] = colour;
}

livegrid::Rgb ChannelStatusPanel::ReachableColour(int16_t slot) const {
    if (!Reachable(slot)) return kStatusBlack;
    // A recorder that takes connections but leaves the status request
    // unanswered is not connected: grey, as its channels ("Connecting").
    // Only the chosen recorder is asked, so only its answer is known.
    return slot == g_iSelectedZelmNo - 1 && m_unanswered[size_t(slot)] ? kGrey : kStatusBlue;
}

void ChannelStatusPanel::ChangeZelmState() {
    if (bZelmGridBusy || !m_view) return;
    m_view->SetZelmRedraw(false);
    try {
        const int cells = std::min(m_model.iZelmGridRows * m_model.iZelmGridCols, Module_DB_Access::kMaxZelm);
        for (int k = 0; k < cells; ++k) {
            const auto slot = int16_t(k);
            PaintZelm(k, g_ZelmInfo[size_t(slot)].sZelm_IP.empty() ? kStatusBlack : ReachableColour(slot));
        }
    } catch (const std::exception& e) {
        Log("ChangeZelmState", e.what());
    }
    m_view->SetZelmRedraw(true);
}

void ChannelStatusPanel::RepaintReachableCells() {
    if (bZelmGridBusy || !m_view) return;
    m_view->SetZelmRedraw(false);
    const int cells = std::min(m_model.iZelmGridRows * m_model.iZelmGridCols, Module_DB_Access::kMaxZelm);
    for (int k = 0; k < cells; ++k)
        if (!g_ZelmInfo[size_t(k)].sZelm_IP.empty()) PaintZelm(k, ReachableColour(int16_t(k)));
    m_view->SetZelmRedraw(true);
}

void ChannelStatusPanel::RepaintChosenCell(int16_t slot) {
    const int cells = std::min(m_model.iZelmGridRows * m_model.iZelmGridCols, Module_DB_Access::kMaxZelm);
    if (bZelmGridBusy || !m_view || slot >= cells || g_ZelmInfo[size_t(slot)].sZelm_IP.empty()) return;
    const livegrid::Rgb colour = ReachableColour(slot);
    if (m_zelmColours[size_t(slot)] == colour) return;
    m_view->SetZelmRedraw(false);
    PaintZelm(slot, colour);
    m_view->SetZelmRedraw(true);
}

void ChannelStatusPanel::Timer_Zelm_Status_Timer() {
    if (g_bClosing == -1) return;
    try {
        if (m_view && m_view->StatusPageShown()) ChangeZelmState();
    } catch (const std::exception& e) {
        Log("Timer_Zelm_Status_Timer", e.what());
    }
    try {
        const std::optional<bool> low = m_snapSpace ? m_snapSpace() : std::nullopt;
        if (low && m_view)
            m_view->SystemLogRec(*low ? Module_PublicFunction::GetLangText(kSnapshotShortText)
                                      : kSnapshotStartText);
    } catch (const std::exception& e) {
        Log("Timer_Zelm_Status_Timer", e.what());
    }
}

// ---------------------------------------------------------------- the channel grid

bool ChannelStatusPanel::RequestPending(int16_t slot) const {
    return m_requests.Pending(slot);
}

void ChannelStatusPanel::RequestChannelStatus(int16_t slot) {
    if (slot < 0 || slot >= Module_DB_Access::kMaxZelm)
        throw std::out_of_range("no recorder slot " + std::to_string(slot));
    const ZelmInfo& z = g_ZelmInfo[size_t(slot)];
    const StatusFamily family = StatusFamilyOf(z.sZelm_DeviceType);
    // One request at a time per recorder: a slow answer is waited for, not
    // asked again every second; past its time-out the recorder counts as
    // not answering.
    if (RequestPending(slot)) {
        if (NowUs() - m_askedAtUs[size_t(slot)] >= AnswerWaitUs(family)) m_unanswered[size_t(slot)] = true;
        return;
    }
    if (!m_transport) throw std::runtime_error("no device command control to ask");
    if (m_requests.Send(*m_transport, slot, family, TargetOf(z)) == StatusRequests::Outcome::Sent)
        m_askedAtUs[size_t(slot)] = NowUs();
}

void ChannelStatusPanel::RequestCompleted(const std::string& kind, int16_t rec, int32_t status) {
    if (kind != m_requests.Tag() || rec < 0 || rec >= Module_DB_Access::kMaxZelm) return;
    m_unanswered[size_t(rec)] = status < 0;
}

void ChannelStatusPanel::DrawChannelStatus(int16_t slot) {
    if (m_model.bCHStatusHold != 0 || !m_view) return;
    if (slot < 0 || slot >= Module_DB_Access::kMaxZelm) return;
    m_view->SetChannelRedraw(false);
    const ZelmInfo& z = g_ZelmInfo[size_t(slot)];
    const int64_t now = ChannelStatusStore::Now();
    const int cells = std::min(iCHGridRows * iCHGridCols, Module_DB_Access::kMaxChannel);
    const bool unanswered = m_unanswered[size_t(slot)];
    for (int k = 0; k < cells; ++k) {
        if (z.sSub_CH_IP[size_t(k)].empty()) continue;
        if (!unanswered && ChannelStatusStore::Held(slot, int16_t(k), now)) continue;
        const std::optional<livegrid::Rgb> colour =
            unanswered ? kGrey : ChannelStatusColour(z.lChannelStatus[size_t(k)]);
        if (!colour || m_channelColours[size_t(k)] == colour) continue;
        m_view->PaintChannelCell(k, *colour);
        m_channelColours[size_t(k)] = colour;
    }
    m_view->SetChannelRedraw(true);
}

void ChannelStatusPanel::Timer_CH_Status_Timer() {
    const auto slot = int16_t(g_iSelectedZelmNo - 1);
    if (slot < 0 || !m_view || !m_view->StatusPageShown()) return;
    try {
        RequestChannelStatus(slot);
    } catch (const std::exception& e) {
        // A refused or failed request does not keep the colours back.
        Log("Timer_CH_Status_Timer", e.what());
    }
    try {
        DrawChannelStatus(slot);
    } catch (const std::exception& e) {
        Log("Timer_CH_Status_Timer", e.what());
        m_view->SetChannelRedraw(true);
    }
    // The recorder's own cell follows its answer at once, not at the next
    // ten-second repaint.
    RepaintChosenCell(slot);
}

void ChannelStatusPanel::Grid_CHStatus_Click() {
    m_model.bCHStatusHold = -1;
}

void ChannelStatusPanel::Grid_CHStatus_DblClick(int row, int col) {
    const char* kSource = "Grid_CHStatus_DblClick";
    const int selected = g_iSelectedZelmNo - 1;
    if (IsSeparator(row, col) || selected < 0 || selected >= Module_DB_Access::kMaxZelm || !m_view) {
        m_model.bCHStatusHold = 0;
        return;
    }
    const int k = (row / 2) * iCHGridCols + col / 2;
    if (k < 0 || k >= Module_DB_Access::kMaxChannel ||
        g_ZelmInfo[size_t(selected)].sSub_CH_IP[size_t(k)].empty()) {
        m_model.bCHStatusHold = 0;
        return;
    }
    const int32_t g = Module_DB_Access::kMaxChannel * selected + k;
    livegrid::LiveGrid& grid = m_model.Grid();
    if (grid.bSingleView == 0) {
        std::string list;
        for (int i = 0; i < grid.iSplitMode && i < livegrid::kTiles; ++i) {
            if (i > 0) list += ',';
            try {
                list += std::to_string(m_view->TileChannel(i));
            } catch (const std::exception& e) {
                Log(kSource, e.what());
            }
        }
        grid.sSingleViewList = list;
    }
    try {
        grid.ChangeSplitMode(0, false, g, 1);
    } catch (const std::exception& e) {
        Log(kSource, e.what());
    }
    m_model.bCHStatusHold = 0;
    grid.bSingleView = -1;
}

}  // namespace mainviewer
