#include "setup/recorders/SelectCHLogic.h"

#include <algorithm>
#include <deque>
#include <map>

#include "common/command/ModuleCGI.h"
#include "common/command/XmlReply.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Escape.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/cameras/Module_PublicFunction_CameraParams.h"
#include "setup/devicecmd/Module_XML.h"
#include "setup/recorders/RecorderDeviceErrors.h"

namespace {

using Module_DB_Access::kMaxChannel;
using Module_PublicFunction::GetLangText;

constexpr const char* kSelectChFillSource = "Form_SelectCH - FillChanneltoList";
constexpr int32_t kSelectChGroupTimeoutSec = ModuleCGI::kDefaultTimeoutSec;

// The items of the channel group the dialog reads.
enum SelectChItemNo : std::size_t {
    kChItemIp = 0,
    kChItemHttpPort = 1,
    kChItemUser = 2,
    kChItemPassword = 3,
    kChItemFormat = 4,
    kChItemResolution = 5,
    kChItemName = 6,
    kChItemBrand = 7,
    kChItemAudio = 8,
    kChItemDirection = 15,
    kChItemVideoId = 17,
    kChItemFishEyeModes = 19,
};

// The parameter groups an import asks of a plain recorder's channel.
enum class SelectChParamGroup { Image, Ptz, Onvif };

// The live-format codes the channel group reports; any other leaves the
// channel's format as it was.
struct SelectChLiveFormat {
    const char* code;
    const char* name;
};
constexpr SelectChLiveFormat kSelectChLiveFormats[] = {{"256", "MJPEG"}, {"768", "MPEG4"}, {"1024", "H.264"}};

std::string SelectChItem(const DeviceReply& r, std::size_t item) {
    return item < r.items.size() ? r.items[item] : std::string();
}

int SelectChHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The value of `count` hex digits at `at`, or -1.
long SelectChHexAt(const std::string& s, std::size_t at, int count) {
    if (at + static_cast<std::size_t>(count) > s.size()) return -1;
    long v = 0;
    for (int k = 0; k < count; ++k) {
        const int d = SelectChHexDigit(s[at + static_cast<std::size_t>(k)]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// Whether an escaped name is one the recorder's escape can have made: every
// "%" begins an escape, none of them stands for a control character, and a
// surrogate half comes only as the first or second of a pair.
bool SelectChNameUnescapes(const std::string& s) {
    bool wantLow = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            if (wantLow) return false;
            continue;
        }
        long v = -1;
        if (i + 1 < s.size() && s[i + 1] == 'u') {
            v = SelectChHexAt(s, i + 2, 4);
            i += 5;
        } else {
            v = SelectChHexAt(s, i + 1, 2);
            i += 2;
        }
        if (v < 0 || v < 0x20 || v == 0x7F) return false;
        const bool high = v >= 0xD800 && v < 0xDC00, low = v >= 0xDC00 && v < 0xE000;
        if (low != wantLow) return false;
        wantLow = high;
    }
    return !wantLow;
}

// Channel n of the dialog's working record back to nothing read.
void SelectChResetRead(ZelmInfo& z, int n) {
    const auto c = static_cast<std::size_t>(n);
    z.iSub_Channel[c] = z.iSub_ChannelID[c] = static_cast<int16_t>(n + 1);
    for (auto* text :
         {&z.sSub_CH_Name, &z.sSub_CH_IP, &z.sSub_CH_UserName, &z.sSub_CH_Password, &z.sSub_CH_VideoFormat,
          &z.sSub_CH_Resolution, &z.sSub_CH_PTZCap, &z.sSub_CH_MD_FishEyeModeList})
        (*text)[c].clear();
    z.iSub_CH_HttpPort[c] = 80;
    z.iSub_CH_Brand[c] = z.iSub_CH_VideoID[c] = z.iSub_CH_Audio[c] = 0;
    z.bSub_CH_PTZ[c] = 0;
    z.iPower[c] = 1;
}

template <class Record, class... Field>
void SelectChCopyFields(Record& to, const Record& from, std::size_t c, Field... fields) {
    (((to.*fields)[c] = (from.*fields)[c]), ...);
}

// The fields an import takes of a channel it reads.
void SelectChCopyChannel(ZelmInfo& to, const ZelmInfo& from, std::size_t c) {
    to.iSub_Channel[c] = to.iSub_ChannelID[c] = static_cast<int16_t>(c + 1);
    SelectChCopyFields(to, from, c, &ZelmInfo::sSub_CH_Name, &ZelmInfo::sSub_CH_IP,
                       &ZelmInfo::iSub_CH_HttpPort, &ZelmInfo::sSub_CH_UserName, &ZelmInfo::sSub_CH_Password,
                       &ZelmInfo::iSub_CH_Brand, &ZelmInfo::sSub_CH_VideoFormat, &ZelmInfo::iSub_CH_VideoID,
                       &ZelmInfo::sSub_CH_Resolution, &ZelmInfo::iSub_CH_Audio, &ZelmInfo::sSub_CH_PTZCap,
                       &ZelmInfo::bSub_CH_PTZ, &ZelmInfo::sSub_CH_MD_FishEyeModeList,
                       &ZelmInfo::iSub_CH_VideoIDCount, &ZelmInfo::iCH_FPS, &ZelmInfo::iCH_Quality,
                       &ZelmInfo::iCH_RateCtrl, &ZelmInfo::iCH_BitRate, &ZelmInfo::iCH_GOP,
                       &ZelmInfo::sCH_FMTList, &ZelmInfo::sCH_PTZ_Speed_Range, &ZelmInfo::iCH_PTZ_ZoomContCap,
                       &ZelmInfo::iCH_PTZ_FocusContCap, &ZelmInfo::iCH_PTZ_IrisContCap,
                       &ZelmInfo::iCH_PTZ_MoveContCap, &ZelmInfo::sCH_PTZ_PanTilt_Range,
                       &ZelmInfo::sFishEyeMode, &ZelmInfo::sCH_ResolutionList, &ZelmInfo::iPower);
}

void SelectChCopyVornChannel(VornInfo& to, const VornInfo& from, std::size_t c) {
    SelectChCopyFields(to, from, c, &VornInfo::bCH_Vorn_ABS, &VornInfo::bCH_Vorn_SetPreset,
                       &VornInfo::iCH_Vorn_SyncPreset, &VornInfo::iCH_Vorn_AutoPanMode, &VornInfo::Stream,
                       &VornInfo::sCH_Vorn_Mac, &VornInfo::sCH_Vorn_Model, &VornInfo::lCH_Vorn_RTPSPort,
                       &VornInfo::sCH_Vorn_AudioType, &VornInfo::sCH_Vorn_LensModeList,
                       &VornInfo::sCH_Vorn_LensMode, &VornInfo::sCH_Vorn_LeftDisplayModeList,
                       &VornInfo::sCH_Vorn_LeftDisplayMode, &VornInfo::sCH_Vorn_RightDisplayModeList,
                       &VornInfo::sCH_Vorn_RightDisplayMode);
}

// Part k (from 0) of a list cut at ";", without line feeds; empty past the last.
std::string SelectChResolutionPart(const std::vector<std::string>& parts, int k) {
    if (k < 0 || static_cast<std::size_t>(k) >= parts.size()) return {};
    std::string out = parts[static_cast<std::size_t>(k)];
    out.erase(std::remove(out.begin(), out.end(), '\n'), out.end());
    return out;
}

std::vector<std::string> SelectChSplitSemicolons(const std::string& text) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(';', from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return parts;
}

}  // namespace

struct SelectCHLogic::Fill {
    uint32_t serial = 0;
    int count = 0;     // channels asked
    int nextSend = 0;  // the next channel index to ask
    int nextTake = 0;  // the next channel index to take
    std::map<int, DeviceReply> arrived;
    std::map<int, DeviceRequests::Id> out;
    DeviceRequests::Id detail = 0;  // the Vorn family's one request
};

struct SelectCHLogic::Import {
    uint32_t serial = 0;
    std::unique_ptr<ZelmInfo> zelm;
    std::unique_ptr<VornInfo> vorn;
    bool imported = false;
    bool stopped = false;  // the operator cancelled: nothing more is asked
    std::deque<std::pair<int, SelectChParamGroup>> queue;
    int out = 0;
};

namespace {
uint32_t g_selectChSerial = 0;
}

SelectCHLogic::SelectCHLogic(Seams seams)
    : m_seams(std::move(seams)),
      m_work(std::make_unique<ZelmInfo>()),
      m_workVorn(std::make_unique<VornInfo>()) {}

SelectCHLogic::~SelectCHLogic() {
    *m_alive = false;
}

bool SelectCHLogic::IsPlain() const {
    return m_args.sDeviceType == "Zelm";
}

bool SelectCHLogic::IsVorn() const {
    return Module_DB_Access::IsVornFamily(m_args.sDeviceType);
}

bool SelectCHLogic::Busy() const {
    return m_fill || m_import;
}

void SelectCHLogic::Notify() {
    if (m_seams.changed) m_seams.changed();
}

void SelectCHLogic::FillChanneltoList(const Request& request) {
    if (m_import) return;
    m_work = std::make_unique<ZelmInfo>();
    m_workVorn = std::make_unique<VornInfo>();
    m_args = request;
    m_rows.clear();
    m_closed = false;
    m_fill.reset();  // what an earlier fill still waits for is dropped by its serial
    const int count = std::clamp<int>(m_args.iMaxCH, 0, kMaxChannel);
    for (int n = count; n < kMaxChannel; ++n) SelectChResetRead(*m_work, n);
    if (count == 0 || (!IsPlain() && !IsVorn()) || !m_seams.requests) {
        for (int n = 0; n < count; ++n) SelectChResetRead(*m_work, n);
        EndFill(true);
        return;
    }
    m_fill = std::make_unique<Fill>();
    m_fill->serial = ++g_selectChSerial;
    m_fill->count = count;
    if (IsPlain()) {
        SendFill();
    } else {
        const ModuleCGI::Target to{m_args.address, m_args.httpPort, m_args.user, m_args.password};
        const uint32_t serial = m_fill->serial;
        m_fill->detail = m_seams.requests->Send(
            to,
            DeviceRequest::Xml(Module_XML::Get_Init_ChannelDetail_XML(0, static_cast<int16_t>(count)),
                               DeviceRequest::Access::Read),
            [this, alive = m_alive, serial](const DeviceReply& r) {
                if (!*alive || !m_fill || m_fill->serial != serial) return;
                TakeDetail(r);
            });
    }
    Notify();
}

void SelectCHLogic::SendFill() {
    Fill& f = *m_fill;
    const ModuleCGI::Target to{m_args.address, m_args.httpPort, m_args.user, m_args.password};
    while (static_cast<int>(f.out.size()) < kFillAtOnce && f.nextSend < f.count) {
        const int n = f.nextSend++;
        const uint32_t serial = f.serial;
        f.out[n] = m_seams.requests->Send(
            to, DeviceRequest::Group(kChannelGroup, n + 1, kChannelGroupItems, kSelectChGroupTimeoutSec),
            [this, alive = m_alive, serial, n](const DeviceReply& r) {
                if (!*alive || !m_fill || m_fill->serial != serial) return;
                m_fill->out.erase(n);
                TakeFill(n, r);
            });
    }
}

void SelectCHLogic::TakeFill(int n, const DeviceReply& reply) {
    m_fill->arrived.emplace(n, reply);
    // In channel order: a failure ends the reading after the channels before it.
    for (auto it = m_fill->arrived.find(m_fill->nextTake); it != m_fill->arrived.end();
         it = m_fill->arrived.find(m_fill->nextTake)) {
        const DeviceReply r = std::move(it->second);
        m_fill->arrived.erase(it);
        if (!r.Ok()) return FillFailed(r);
        TakeChannel(m_fill->nextTake++, r);
    }
    if (m_fill->nextTake >= m_fill->count) return EndFill(true);
    SendFill();
    Notify();
}

void SelectCHLogic::TakeChannel(int n, const DeviceReply& r) {
    ZelmInfo& z = *m_work;
    const auto c = static_cast<std::size_t>(n);
    const std::string ip = SelectChItem(r, kChItemIp);
    if (ip.empty()) {
        SelectChResetRead(z, n);
        return;
    }
    const std::string port = SelectChItem(r, kChItemHttpPort), brand = SelectChItem(r, kChItemBrand),
                      videoId = SelectChItem(r, kChItemVideoId), name = SelectChItem(r, kChItemName);
    const std::optional<int32_t> portValue = XmlReply::Int32Of(port);
    const std::optional<int16_t> brandValue = XmlReply::Int16Of(brand),
                                 videoIdValue = XmlReply::Int16Of(videoId);
    std::string why;
    if (!portValue || *portValue < 1 || *portValue > 65535)
        why = "HTTP port \"" + port + "\" is not 1 to 65535";
    else if (!brandValue)
        why = "brand \"" + brand + "\" is no number";
    else if (!videoIdValue)
        why = "video id \"" + videoId + "\" is no number";
    const bool nameOk = SelectChNameUnescapes(name);
    if (why.empty() && !nameOk) why = "name \"" + name + "\" does not unescape";
    if (!why.empty()) {
        // Listed so the operator sees the channel, but nothing of it is taken.
        SelectChResetRead(z, n);
        Module_Log::LogError(kSelectChFillSource,
                             "CH" + std::to_string(n + 1) + " of " + m_args.address + ": " + why);
        m_rows.push_back({static_cast<int16_t>(n + 1), nameOk ? Module_PublicFunction::Unescape(name) : name,
                          ip, false, true});
        return;
    }
    z.sSub_CH_IP[c] = ip;
    z.iSub_CH_HttpPort[c] = *portValue;
    z.sSub_CH_UserName[c] = SelectChItem(r, kChItemUser);
    z.sSub_CH_Password[c] = SelectChItem(r, kChItemPassword);
    const std::string format = SelectChItem(r, kChItemFormat);
    for (const SelectChLiveFormat& f : kSelectChLiveFormats)
        if (format == f.code) z.sSub_CH_VideoFormat[c] = f.name;
    z.sSub_CH_Resolution[c] = SelectChItem(r, kChItemResolution);
    z.sSub_CH_Name[c] = Module_PublicFunction::Unescape(name);
    z.iSub_CH_Brand[c] = *brandValue;
    const std::string audio = SelectChItem(r, kChItemAudio);
    if (const std::optional<int16_t> a = XmlReply::Int16Of(audio))
        z.iSub_CH_Audio[c] = *a;
    else
        Module_Log::LogError(kSelectChFillSource,
                             "CH" + std::to_string(n + 1) + ": audio \"" + audio + "\" is no number");
    const std::string direction = SelectChItem(r, kChItemDirection);
    z.sSub_CH_PTZCap[c] = direction;
    z.bSub_CH_PTZ[c] = !direction.empty() && direction.front() == '1' ? -1 : 0;
    z.iSub_CH_VideoID[c] = *videoIdValue;
    z.sSub_CH_MD_FishEyeModeList[c] = SelectChItem(r, kChItemFishEyeModes);
    z.iSub_Channel[c] = z.iSub_ChannelID[c] = static_cast<int16_t>(n + 1);
    z.iPower[c] = 1;
    m_rows.push_back({static_cast<int16_t>(n + 1), z.sSub_CH_Name[c], ip, false, false});
}

void SelectCHLogic::FillFailed(const DeviceReply& reply) {
    std::vector<DeviceRequests::Id> out;
    for (const auto& [n, id] : m_fill->out) out.push_back(id);
    EndFill(false);
    for (DeviceRequests::Id id : out) m_seams.requests->Cancel(id);
    if (reply.outcome == DeviceOutcome::Cancelled) return;  // the operator's choice: nothing to tell
    const std::string error = Module_PublicFunction::GetDeviceErrorText(RecorderDeviceErrors::CodeOf(reply));
    if (m_seams.inform) m_seams.inform(error);
    Module_Log::LogError(kSelectChFillSource,
                         RecorderDeviceErrors::DetectionErrorLine(error, m_args.address, m_args.httpPort));
}

void SelectCHLogic::TakeDetail(const DeviceReply& r) {
    const int count = m_fill->count;
    if (r.outcome == DeviceOutcome::Cancelled) return EndFill(false);
    if (r.text.empty()) {
        EndFill(false);
        if (m_seams.inform) m_seams.inform(GetLangText(7));
        Module_Log::LogError(kSelectChFillSource,
                             RecorderDeviceErrors::DetectionErrorLine({}, m_args.address, m_args.httpPort));
        return;
    }
    ZelmInfo& z = *m_work;
    if (r.text.find("RET=\"0\"") != std::string::npos) {
        Module_XML::Load_ChannelDetailInfo_XML(r.text, z, *m_workVorn);
        for (int n = 0; n < kMaxChannel; ++n) {
            const auto c = static_cast<std::size_t>(n);
            if (n >= count) {
                SelectChResetRead(z, n);
                continue;
            }
            z.iSub_Channel[c] = z.iSub_ChannelID[c] = static_cast<int16_t>(n + 1);
            z.iPower[c] = 1;
            if (!z.sSub_CH_IP[c].empty())
                m_rows.push_back(
                    {static_cast<int16_t>(n + 1), z.sSub_CH_Name[c], z.sSub_CH_IP[c], false, false});
        }
    } else {
        for (int n = 0; n < kMaxChannel; ++n) SelectChResetRead(z, n);
    }
    EndFill(true);
}

void SelectCHLogic::EndFill(bool tick) {
    m_fill.reset();
    if (tick) InitialTicks();
    Notify();
}

int SelectCHLogic::Ticked() const {
    return static_cast<int>(
        std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.checked; }));
}

void SelectCHLogic::InitialTicks() {
    const ZelmInfo* held = m_args.held;
    if (!held && m_args.iZelm >= 0 && m_args.iZelm < Module_DB_Access::kMaxZelm)
        held = &g_ZelmInfoEdit[static_cast<std::size_t>(m_args.iZelm)];
    int ticked = 0;
    if (held) {
        for (Row& row : m_rows) {
            if (row.greyed) continue;
            bool holds = false;
            for (std::size_t c = 0; c < static_cast<std::size_t>(kMaxChannel) && !holds; ++c)
                holds = !held->sSub_CH_IP[c].empty() && held->iSub_ChannelID[c] == row.channel;
            // The slot's own channels too stay within the system's channels.
            if (holds && ticked + 1 + m_args.iSumCh <= kChannelLimit) {
                row.checked = true;
                ++ticked;
            }
        }
    }
    if (ticked > 0) return;
    for (Row& row : m_rows) {
        if (row.greyed) continue;
        if (ticked + 1 + m_args.iSumCh > kChannelLimit) break;
        row.checked = true;
        ++ticked;
    }
}

bool SelectCHLogic::ItemCheck(std::size_t row, bool checked) {
    if (row >= m_rows.size() || Busy() || m_closed) return false;
    Row& r = m_rows[row];
    if (!checked) {
        r.checked = false;
        Notify();
        return true;
    }
    if (r.greyed) return false;
    if (r.checked) return true;
    if (Ticked() + 1 + m_args.iSumCh > kChannelLimit) {
        if (m_seams.inform) m_seams.inform(GetLangText(716) + "(" + std::to_string(kChannelLimit) + ")");
        Notify();
        return false;
    }
    r.checked = true;
    Notify();
    return true;
}

void SelectCHLogic::ColumnClick(int column) {
    if (column != 1 || Busy() || m_closed) return;
    if (Ticked() > 0) {
        for (Row& r : m_rows) r.checked = false;
    } else {
        int ticked = 0;
        for (Row& r : m_rows) {
            if (r.greyed) continue;
            if (ticked + m_args.iSumCh >= kChannelLimit) break;
            r.checked = true;
            ++ticked;
        }
    }
    Notify();
}

void SelectCHLogic::Cmd_Submit_Click(int index) {
    if (Busy() || m_closed) return;
    if (index == 1) return Close({-1, kCancelled});
    if (index != 0) return;
    m_import = std::make_unique<Import>();
    Import& im = *m_import;
    im.serial = ++g_selectChSerial;
    // The records are large: copies on the heap only.
    im.zelm = m_args.zelm ? std::make_unique<ZelmInfo>(*m_args.zelm) : std::make_unique<ZelmInfo>();
    im.vorn = m_args.vorn ? std::make_unique<VornInfo>(*m_args.vorn) : std::make_unique<VornInfo>();
    for (int n = 0; n < kMaxChannel; ++n) ResetImportChannel(*im.zelm, *im.vorn, n);
    for (const Row& row : m_rows) {
        if (!row.checked) continue;
        const int n = row.channel - 1;
        const auto c = static_cast<std::size_t>(n);
        im.imported = true;
        im.zelm->bChanged = -1;
        SelectChCopyChannel(*im.zelm, *m_work, c);
        if (IsPlain()) {
            im.queue.emplace_back(n, SelectChParamGroup::Image);
            im.queue.emplace_back(n, SelectChParamGroup::Ptz);
            if (m_work->iSub_CH_Brand[c] == kOnvifBrand) im.queue.emplace_back(n, SelectChParamGroup::Onvif);
        } else {
            SelectChCopyVornChannel(*im.vorn, *m_workVorn, c);
        }
    }
    if (im.queue.empty() || !m_seams.requests) return EndImport();
    SendImport();
    Notify();
}

void SelectCHLogic::SendImport() {
    Import& im = *m_import;
    const ModuleCGI::Target to{m_args.address, m_args.httpPort, m_args.user, m_args.password};
    while (im.out < kImportAtOnce && !im.queue.empty() && !im.stopped) {
        const auto [n, group] = im.queue.front();
        im.queue.pop_front();
        const auto channel = static_cast<int16_t>(n + 1);
        const DeviceRequest request =
            group == SelectChParamGroup::Image ? ModuleCGI::GetCHImageInfoRequest(channel)
            : group == SelectChParamGroup::Ptz ? ModuleCGI::GetCHPTZInfoRequest(channel)
                                               : ModuleCGI::GetCHOnvifInfoRequest(channel);
        ++im.out;
        const uint32_t serial = im.serial;
        m_seams.requests->Send(to, request,
                               [this, alive = m_alive, serial, n = n, group = group](const DeviceReply& r) {
                                   if (!*alive || !m_import || m_import->serial != serial) return;
                                   --m_import->out;
                                   TakeImport(n, static_cast<int>(group), r);
                               });
    }
}

void SelectCHLogic::TakeImport(int n, int group, const DeviceReply& r) {
    Import& im = *m_import;
    if (r.outcome == DeviceOutcome::Cancelled) im.stopped = true;
    // A failed request leaves the group's fields as copied (the parsers find
    // no keys in nothing).
    if (r.Ok()) {
        const auto c = static_cast<int16_t>(n);
        switch (static_cast<SelectChParamGroup>(group)) {
            case SelectChParamGroup::Image:
                Module_PublicFunction::CHImageInfoPaser(*im.zelm, r.text, c);
                break;
            case SelectChParamGroup::Ptz:
                Module_PublicFunction::CHPTZInfoPaser(*im.zelm, r.text, c);
                break;
            case SelectChParamGroup::Onvif:
                Module_PublicFunction::CHOnvifInfoPaser(*im.zelm, r.text, c);
                break;
        }
    }
    if (im.out == 0 && (im.queue.empty() || im.stopped)) return EndImport();
    SendImport();
    Notify();
}

void SelectCHLogic::EndImport() {
    std::unique_ptr<Import> im = std::move(m_import);
    if (IsPlain()) RebuildResolutionList(*im->zelm);
    if (m_args.zelm) *m_args.zelm = std::move(*im->zelm);
    if (m_args.vorn) *m_args.vorn = std::move(*im->vorn);
    Close({-1, im->imported ? kChannelsWritten : kNothingTaken});
}

void SelectCHLogic::Abandon() {
    m_fill.reset();
    m_import.reset();
    m_closed = true;
}

void SelectCHLogic::Close(const Result& result) {
    m_closed = true;
    Notify();
    if (m_seams.closed) m_seams.closed(result);
}

void SelectCHLogic::RebuildResolutionList(ZelmInfo& z) {
    for (std::size_t c = 0; c < static_cast<std::size_t>(kMaxChannel); ++c) {
        if (z.sSub_CH_IP[c].empty()) continue;
        const std::string& list = z.sCH_ResolutionList[c];
        const std::vector<std::string> parts = SelectChSplitSemicolons(list);
        if (parts.size() >= 3) continue;
        const std::string& formats = z.sCH_FMTList[c];
        const bool cut = list.find(';') != std::string::npos;
        std::string m, p, h;
        int k = -1;
        if (formats.find("256") != std::string::npos) {
            ++k;
            if (!list.empty()) {
                m = cut ? SelectChResolutionPart(parts, k) : list;
                m.erase(std::remove(m.begin(), m.end(), '\n'), m.end());
            }
        }
        // A list without ";" is MJPEG's alone.
        if (formats.find("768") != std::string::npos) {
            ++k;
            if (cut) p = SelectChResolutionPart(parts, k);
        }
        if (formats.find("1024") != std::string::npos) {
            ++k;
            if (cut) h = SelectChResolutionPart(parts, k);
        }
        z.sCH_ResolutionList[c] = m + ";" + p + ";" + h;
    }
}

void SelectCHLogic::ResetImportChannel(ZelmInfo& z, VornInfo& v, int n) {
    const auto c = static_cast<std::size_t>(n);
    z.iSub_Channel[c] = z.iSub_ChannelID[c] = static_cast<int16_t>(n + 1);
    for (auto* text : {&z.sSub_CH_Name,
                       &z.sSub_CH_IP,
                       &z.sSub_CH_UserName,
                       &z.sSub_CH_Password,
                       &z.sSub_CH_VideoFormat,
                       &z.sSub_CH_Resolution,
                       &z.sSub_CH_PTZCap,
                       &z.sSub_CH_MD_FishEyeModeList,
                       &z.sFishEyeMode,
                       &z.sCH_ResolutionList,
                       &z.sCH_FMTList,
                       &z.sCH_PTZ_Speed_Range,
                       &z.sCH_PTZ_PanTilt_Range,
                       &z.sCH_Onvif_Quality,
                       &z.sCH_Onvif_JPEG_FPS,
                       &z.sCH_Onvif_MPEG_FPS,
                       &z.sCH_Onvif_H264_FPS,
                       &z.sCH_Onvif_JPEG_Resolution,
                       &z.sCH_Onvif_MPEG_Resolution,
                       &z.sCH_Onvif_H264_Resolution})
        (*text)[c].clear();
    z.iSub_CH_HttpPort[c] = 80;
    z.iSub_CH_Brand[c] = z.iSub_CH_VideoID[c] = z.iSub_CH_Audio[c] = 0;
    z.bSub_CH_PTZ[c] = 0;
    for (auto* number :
         {&z.iSub_CH_VideoIDCount, &z.iCH_FPS, &z.iCH_Quality, &z.iCH_RateCtrl, &z.iCH_BitRate, &z.iCH_GOP,
          &z.iCH_PTZ_MoveContCap, &z.iCH_PTZ_ZoomContCap, &z.iCH_PTZ_FocusContCap, &z.iCH_PTZ_IrisContCap})
        (*number)[c] = -1;
    z.iPower[c] = 1;
    v.bCH_Vorn_ABS[c] = v.bCH_Vorn_SetPreset[c] = 0;
    v.iCH_Vorn_SyncPreset[c] = v.iCH_Vorn_AutoPanMode[c] = -1;
    v.Stream[c] = VornStreamInfo{};
    for (auto* text : {&v.sCH_Vorn_Mac, &v.sCH_Vorn_Model, &v.sCH_Vorn_AudioType, &v.sCH_Vorn_LensModeList,
                       &v.sCH_Vorn_LensMode, &v.sCH_Vorn_LeftDisplayModeList, &v.sCH_Vorn_LeftDisplayMode,
                       &v.sCH_Vorn_RightDisplayModeList, &v.sCH_Vorn_RightDisplayMode})
        (*text)[c].clear();
    v.lCH_Vorn_RTPSPort[c] = -1;
}
