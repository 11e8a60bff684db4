#include "client/overview/OverViewLogic.h"

#include "common/command/ChannelStatusStore.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Checks.h"
#include "common/runtime/Module_PublicFunction_DeviceArray.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/VornControl.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace overview {

namespace {

constexpr long kStatusLoginSent = 16;

constexpr const char* kSourceTick = "Timer_GetStartTime_Timer";
constexpr const char* kSourceAnswer = "GetNVRStatus";

// To the nearest whole number, halves to the even neighbour, then down to a
// multiple of 15 (one pixel).
int32_t RoundCut15(double value) {
    const auto rounded = static_cast<int32_t>(std::nearbyint(value));
    return rounded - rounded % 15;
}

const char* const kDash = "-";

std::string Text(int32_t n) {
    return Module_PublicFunction::GetLangText(n);
}

std::string Support(bool on) {
    return on ? Text(759) : kDash;
}

}  // namespace

// ---------------------------------------------------------------- layout

OverViewLayout LayOutOverview(int n, int m, int32_t width, int32_t height) {
    OverViewLayout l;
    l.rows = int16_t(std::clamp(n, 0, Module_DB_Access::kMaxZelm));
    m = std::clamp(m, 0, Module_DB_Access::kMaxChannel);
    l.cols = int16_t(m + 1);
    l.fontSize = m <= 16 ? 10 : m <= 32 ? 8 : 6;
    if (l.rows == 0) return l;
    const double average = double(height) / l.rows;
    if (m == 0) {
        // Nothing to divide among channels: the recorder column alone.
        l.firstColumnWidth = 615;
        l.rowHeight = average <= 195 ? 195 : std::min<int32_t>(int32_t(std::nearbyint(average)), 615);
        return l;
    }
    const int32_t w1 = RoundCut15(double(width - 360) / m);
    double h = 195;
    if (average > 195) h = average > w1 ? w1 : average;
    l.rowHeight = int32_t(std::nearbyint(h));
    if (height > h * l.rows) {
        l.channelWidth = RoundCut15(double(width - 615) / m);
        l.firstColumnWidth = 615;
    } else {
        l.channelWidth = RoundCut15(double(width - 255 - 360) / m);
        l.firstColumnWidth = 360;
    }
    return l;
}

OverViewSpan SpanOfRecorders() {
    OverViewSpan span;
    for (int r = 0; r < Module_DB_Access::kMaxZelm; ++r) {
        const ZelmInfo& z = g_ZelmInfo[size_t(r)];
        if (z.sZelm_IP.empty()) continue;
        span.recorders = int16_t(r + 1);
        span.channels = std::max<int16_t>(
            span.channels, std::clamp<int16_t>(z.iZelm_Maxchannel, 0, Module_DB_Access::kMaxChannel));
    }
    return span;
}

// ---------------------------------------------------------------- states

CodeLook LookOfCode(int32_t code) {
    const DetailLook disconnected{kWhite, kBlack, 109};
    const DetailLook connected{kBlue, kWhite, 110};
    const DetailLook recording{kGreen, kBlack, 111};
    const DetailLook event{kRed, kBlack, 112};
    switch (code) {
        case 0:
            return {kWhite, kWhite, disconnected, disconnected};
        case 1:
            return {kBlue, kBlue, connected, connected};
        case 2:
        case 3:
        case 4:
            return {kGreen, kGreen, recording, recording};
        case 5:
            return {kGreen, kYellow, recording, DetailLook{kRed, kBlack, 111}};
        case 8:
            return {kGreen, std::nullopt, recording, std::nullopt};
        case 16:
            return {kGrey, std::nullopt, DetailLook{kGrey, kWhite, 110}, std::nullopt};
        case 99:
            return {kRed, kRed, event, event};
        default:
            if (code >= 256) return {kRed, std::nullopt, event, std::nullopt};
            return {};
    }
}

std::optional<DetailLook> LookOfColour(Rgb colour) {
    for (const int32_t code : {0, 1, 2, 99}) {
        const DetailLook look = *LookOfCode(code).vornDetail;
        if (look.background == colour) return look;
    }
    return std::nullopt;
}

bool IsPlainFamily(const std::string& deviceType) {
    return deviceType == "Zelm";
}

// ---------------------------------------------------------------- detail grid

DetailGrid BlankDetail() {
    DetailGrid d;
    // Label pairs of rows 1-3 and 5-9 (columns 0 and 2).
    struct Labels {
        int row;
        int32_t left;
        int32_t right;
    };
    static constexpr Labels kLabels[] = {{1, 362, 725}, {2, 550, 551}, {3, 580, 757}, {5, 179, 579},
                                         {6, 550, 551}, {7, 582, 581}, {8, 758, 583}, {9, 150, 107}};
    d.cells[0].fill("Zelm");
    d.cells[4].fill(Text(184));
    for (const Labels& l : kLabels) {
        auto& row = d.cells[size_t(l.row)];
        row = {Text(l.left), kDash, Text(l.right), kDash};
    }
    return d;
}

DetailGrid DetailOf(int16_t rec, int16_t ch) {
    DetailGrid d = BlankDetail();
    const ZelmInfo& z = g_ZelmInfo[size_t(rec)];
    const size_t c = size_t(ch);
    auto set = [&d](int row, std::string left, std::string right) {
        d.cells[size_t(row)][1] = std::move(left);
        d.cells[size_t(row)][3] = std::move(right);
    };
    set(1, std::to_string(z.iZelm_Num) + " - " + z.sZelm_Name, z.sZelm_DeviceType);
    set(2, z.sZelm_IP, std::to_string(z.iZelm_HttpPort));
    set(3, std::to_string(z.iZelm_VideoPort), std::to_string(z.iZelm_Maxchannel));
    set(5, std::to_string(z.iSub_ChannelID[c]), z.sSub_CH_Name[c]);
    set(6, z.sSub_CH_IP[c], std::to_string(z.iSub_CH_HttpPort[c]));
    set(7, z.sSub_CH_Resolution[c], z.sSub_CH_VideoFormat[c]);
    // Stream 0 is the first stream.
    set(8, std::to_string(z.iSub_CH_VideoID[c] == 0 ? 1 : z.iSub_CH_VideoID[c]),
        Support(z.bSub_CH_PTZ[c] != 0));
    d.cells[9][1] = Support(z.iSub_CH_Audio[c] > 0);
    return d;
}

// ---------------------------------------------------------------- the logic

OverViewLogic::OverViewLogic(mainviewer::StatusTransport& transport, NameResolver& resolver, LogFn log)
    : m_transport(transport), m_resolver(resolver), m_log(std::move(log)) {}

void OverViewLogic::Log(const char* procedure, const std::string& description) const {
    if (m_log) m_log(std::string("Form_OverView - ") + procedure, description);
}

void OverViewLogic::Attach(OverViewView* view) {
    m_view = view;
    iSelectedZelm = -1;
    iSelectedCH = -1;
    DrawGrid4ZelmStatus();
}

void OverViewLogic::Detach() {
    m_view = nullptr;
}

Rgb OverViewLogic::CellColour(int row, int col) const {
    if (row < 0 || row >= m_layout.rows || col < 0 || col >= m_layout.cols) return kWhite;
    return m_colours[size_t(row * m_layout.cols + col)];
}

void OverViewLogic::Paint(int row, int col, Rgb colour) {
    m_colours[size_t(row * m_layout.cols + col)] = colour;
    m_view->PaintCell(row, col, colour);
}

void OverViewLogic::ShowDetail() {
    if (m_view) m_view->ShowDetail(m_detail);
}

void OverViewLogic::DrawGrid4Detail() {
    m_detail = BlankDetail();
    ShowDetail();
}

void OverViewLogic::DrawGrid4ZelmStatus() {
    if (!m_view) return;
    DrawGrid4Detail();
    const OverViewSpan span = SpanOfRecorders();
    m_layout = LayOutOverview(span.recorders, span.channels);
    m_colours.assign(size_t(m_layout.rows) * size_t(m_layout.cols), kWhite);
    m_view->SetRedraw(false);
    try {
        m_view->LayOut(m_layout);
        for (int r = 0; r < m_layout.rows; ++r) {
            const Rgb grey = r % 2 == 0 ? kHeaderGrey : kOddRowGrey;
            m_colours[size_t(r * m_layout.cols)] = grey;
            m_view->SetCell(r, 0, std::to_string(r + 1), grey);
            const ZelmInfo& z = g_ZelmInfo[size_t(r)];
            // Channel cells start white, as the grid's own background, so
            // what the logic holds is what shows.
            for (int c = 1; c < m_layout.cols; ++c)
                m_view->SetCell(r, c, z.sSub_CH_IP[size_t(c - 1)].empty() ? "" : std::to_string(c), kWhite);
        }
    } catch (const std::exception& e) {
        Log("DrawGrid4ZelmStatus", e.what());
    }
    m_view->SetRedraw(true);
}

void OverViewLogic::Info_Click(int16_t index, int row, int col) {
    if (index != 0 || col <= 0 || row < 0 || row >= m_layout.rows || col >= m_layout.cols) return;
    const auto rec = int16_t(row);
    const auto ch = int16_t(col - 1);
    if (g_ZelmInfo[size_t(rec)].sSub_CH_IP[size_t(ch)].empty()) {
        iSelectedZelm = -1;
        iSelectedCH = -1;
        m_detail = BlankDetail();
        m_detail.stateBackground = kWhite;
        ShowDetail();
        return;
    }
    iSelectedZelm = rec;
    iSelectedCH = ch;
    m_detail = DetailOf(rec, ch);
    const Rgb colour = CellColour(row, col);
    m_detail.stateBackground = colour;
    if (const std::optional<DetailLook> look = LookOfColour(colour)) {
        m_detail.stateForeground = look->foreground;
        m_detail.cells[kStateRow][kStateCol] = Text(look->text);
    }
    ShowDetail();
}

// ---------------------------------------------------------------- the poll

bool OverViewLogic::Timer_GetNVRStatus_Timer() {
    if (g_bClosing != 0 || !m_view) return false;
    const int64_t now = ChannelStatusStore::Now();
    for (int16_t i = 0; i < Module_DB_Access::kMaxZelm; ++i) {
        const ZelmInfo& z = g_ZelmInfo[size_t(i)];
        if (z.sZelm_IP.empty()) continue;
        try {
            if (IsPlainFamily(z.sZelm_DeviceType)) {
                if (Module_PublicFunction::CheckIP(z.sZelm_IP)) {
                    AskPlain(i, z.sZelm_IP);
                } else if (m_resolving[size_t(i)]) {
                    Log(kSourceTick, "recorder " + std::to_string(i + 1) + " skipped: its host name \"" +
                                         z.sZelm_IP + "\" is still being resolved");
                } else {
                    m_resolving[size_t(i)] = true;
                    const std::string name = z.sZelm_IP;
                    m_resolver.Resolve(name, [this, i, name](const std::string& address) {
                        NameResolved(i, name, address);
                    });
                }
                if (g_bClosing != 0) return false;
                continue;
            }
            // A session that is up keeps the store through its channel
            // notifications; a lost one or one still logging in does not.
            const int16_t e = Module_PublicFunction::GetVornConnectionHandle(g_MyVornControl, i);
            const long status = e >= 0 ? g_MyVornControl[size_t(e)].iServiceStatus : 0;
            if (e < 0 || status <= 0 || status == kStatusLoginSent)
                m_requests.Send(m_transport, i, mainviewer::StatusFamily::GetCHSt,
                                {z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password});
        } catch (const std::exception& ex) {
            Log(kSourceTick, ex.what());
        }
        try {
            if (!IsPlainFamily(z.sZelm_DeviceType)) RepaintRow(i, false, now);
        } catch (const std::exception& ex) {
            Log(kSourceTick, ex.what());
            m_view->SetRedraw(true);
        }
    }
    try {
        RefreshStateCell();
    } catch (const std::exception& ex) {
        Log(kSourceTick, ex.what());
    }
    return true;
}

void OverViewLogic::AskPlain(int16_t rec, const std::string& address) {
    const ZelmInfo& z = g_ZelmInfo[size_t(rec)];
    m_requests.Send(m_transport, rec, mainviewer::StatusFamily::CamStatus,
                    {address, z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password});
}

void OverViewLogic::NameResolved(int16_t rec, const std::string& name, const std::string& address) {
    m_resolving[size_t(rec)] = false;
    if (address.empty()) {
        Log(kSourceTick, "recorder " + std::to_string(rec + 1) + " skipped: its host name \"" + name +
                             "\" does not resolve");
        return;
    }
    // The window closed, or the client closes, meanwhile: nothing to ask for.
    if (!m_view || g_bClosing != 0 || g_ZelmInfo[size_t(rec)].sZelm_IP != name) return;
    try {
        AskPlain(rec, address);
    } catch (const std::exception& ex) {
        Log(kSourceTick, ex.what());
    }
}

void OverViewLogic::RepaintRow(int16_t rec, bool plain, int64_t now) {
    if (!m_view || rec >= m_layout.rows) return;
    const ZelmInfo& z = g_ZelmInfo[size_t(rec)];
    m_view->SetRedraw(false);
    for (int c = 1; c < m_layout.cols; ++c) {
        const auto ch = int16_t(c - 1);
        if (z.sSub_CH_IP[size_t(ch)].empty()) {
            Paint(rec, c, kWhite);
            continue;
        }
        // A Vorn-family row keeps a fresh event's colour; a plain answer
        // paints what it brought.
        if (!plain && ChannelStatusStore::Held(rec, ch, now)) continue;
        const CodeLook look = LookOfCode(z.lChannelStatus[size_t(ch)]);
        const std::optional<Rgb> colour = plain ? look.plainGrid : look.vornGrid;
        if (colour && (plain || CellColour(rec, c) != *colour)) Paint(rec, c, *colour);
    }
    m_view->SetRedraw(true);
}

void OverViewLogic::RefreshStateCell() {
    if (iSelectedZelm < 0 || iSelectedCH < 0) return;
    const ZelmInfo& z = g_ZelmInfo[size_t(iSelectedZelm)];
    const CodeLook look = LookOfCode(z.lChannelStatus[size_t(iSelectedCH)]);
    const std::optional<DetailLook>& detail =
        IsPlainFamily(z.sZelm_DeviceType) ? look.plainDetail : look.vornDetail;
    if (!detail) return;
    m_detail.stateBackground = detail->background;
    m_detail.stateForeground = detail->foreground;
    m_detail.cells[kStateRow][kStateCol] = Text(detail->text);
    ShowDetail();
}

void OverViewLogic::RequestCompleted(const std::string& kind, int16_t rec, int32_t status) {
    if (kind != kOverviewTag || status < 0 || !m_view || rec < 0 || rec >= m_layout.rows) return;
    if (IsPlainFamily(g_ZelmInfo[size_t(rec)].sZelm_DeviceType)) return;
    try {
        RepaintRow(rec, false, ChannelStatusStore::Now());
    } catch (const std::exception& ex) {
        Log(kSourceAnswer, ex.what());
        m_view->SetRedraw(true);
    }
}

void OverViewLogic::GetNVRStatus(int16_t iZelm, int16_t, const std::string& sReturn) {
    std::string why;
    const auto result = ChannelStatusStore::StoreCamStatusAnswer(ChannelStatusStore::Writer::OverviewAnswer,
                                                                 iZelm, sReturn, 0, &why);
    using ChannelStatusStore::AnswerResult;
    if (result == AnswerResult::NoOk || result == AnswerResult::NoRecorder) {
        Log(kSourceAnswer, why);
        return;
    }
    if (result != AnswerResult::Stored) Log(kSourceAnswer, why);
    try {
        RepaintRow(iZelm, true, ChannelStatusStore::Now());
    } catch (const std::exception& ex) {
        Log(kSourceAnswer, ex.what());
        if (m_view) m_view->SetRedraw(true);
    }
}

}  // namespace overview
