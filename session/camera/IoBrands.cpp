#include "session/camera/IoBrands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

// The rows in the order the engine walks them; a brand is added by adding
// its row where its turn comes.
namespace {
namespace iobrands {

constexpr std::array kTable = {
    IoBrandOps{2, IoAxis_Init, IoAxis_ParseQuery, IoAxis_BuildQuery, IoAxis_ParseSetup, IoAxis_BuildSetup},
    IoBrandOps{3, IoPcc_Init, IoPcc_ParseQuery, IoPcc_BuildQuery, IoPcc_ParseSetup, IoPcc_BuildSetup},
    IoBrandOps{7, IoPss_Init, IoPss_ParseQuery, IoPss_BuildQuery, IoPss_ParseSetup, IoPss_BuildSetup},
    IoBrandOps{8, IoHunt_Init, IoHunt_ParseQuery, IoHunt_BuildQuery, IoHunt_ParseSetup, IoHunt_BuildSetup},
    IoBrandOps{13, IoCanon_Init, IoCanon_ParseQuery, IoCanon_BuildQuery, IoCanon_ParseSetup,
               IoCanon_BuildSetup},
    IoBrandOps{15, IoVivotek_Init, IoVivotek_ParseQuery, IoVivotek_BuildQuery, IoVivotek_ParseSetup,
               IoVivotek_BuildSetup},
    IoBrandOps{18, IoAmtk_Init, IoAmtk_ParseQuery, IoAmtk_BuildQuery, IoAmtk_ParseSetup, IoAmtk_BuildSetup},
    IoBrandOps{33, IoAmtk_Init, IoAmtk_ParseQuery, IoAmtkConfig_BuildQuery, IoAmtk_ParseSetup,
               IoAmtkConfig_BuildSetup},
    IoBrandOps{12, IoNtic_Init, IoNtic_ParseQuery, IoNtic_BuildQuery, IoNtic_ParseSetup, IoNtic_BuildSetup},
    IoBrandOps{19, IoAmtk_Init, IoZavio_ParseQuery, IoZavio_BuildQuery, IoZavio_ParseSetup,
               IoZavio_BuildSetup},
    IoBrandOps{16, IoSyacipm_Init, IoSyacipm_ParseQuery, IoSyacipm_BuildQuery, IoSyacipm_ParseSetup,
               IoSyacipm_BuildSetup},
    IoBrandOps{24, IoAlinking_Init, IoAlinking_ParseQuery, IoAlinking_BuildQuery, IoAlinking_ParseSetup,
               IoAlinking_BuildSetup},
    IoBrandOps{17, IoSyaciph_Init, IoSyaciph_ParseQuery, IoSyaciph_BuildQuery, IoSyaciph_ParseSetup,
               IoSyaciph_BuildSetup},
    IoBrandOps{26, IoSercomm_Init, IoSercomm_ParseQuery, IoSercomm_BuildQuery, IoSercomm_ParseSetup,
               IoSercomm_BuildSetup},
    IoBrandOps{29, IoPcc_Init, IoPcc_ParseQuery, IoPcc_BuildQuery, IoPcc_ParseSetup, IoPcc_BuildSetup},
    IoBrandOps{14, IoGemtek_Init, IoGemtek_ParseQuery, IoGemtek_BuildQuery, IoGemtek_ParseSetup,
               IoGemtek_BuildSetup},
    IoBrandOps{31, IoAmtk_Init, IoZavio_ParseQuery, IoZavio_BuildQuery, IoZavio264_ParseSetup,
               IoZavio264_BuildSetup},
    IoBrandOps{9, IoCanon_Init, IoActi_ParseQuery, IoActi_BuildQuery, IoActi_ParseSetup, IoActi_BuildSetup},
    IoBrandOps{37, IoFoscam_Init, IoFoscam_ParseQuery, IoFoscam_BuildQuery, IoFoscam_ParseSetup,
               IoFoscam_BuildSetup},
    IoBrandOps{40, IoGemtek_Init, IoCompro_ParseQuery, IoCompro_BuildQuery, IoCompro_ParseSetup,
               IoCompro_BuildSetup},
    IoBrandOps{41, IoAmtk_Init, IoSolvitek_ParseQuery, IoSolvitek_BuildQuery, IoSolvitek_ParseSetup,
               IoSolvitek_BuildSetup},
    IoBrandOps{42, IoAlinking_Init, IoThreeS_ParseQuery, IoAlinking_BuildQuery, IoThreeS_ParseSetup,
               IoAlinking_BuildSetup},
    IoBrandOps{39, IoFlexwatch_Init, IoDynacolor_ParseQuery, IoDynacolor_BuildQuery, IoDynacolor_ParseSetup,
               IoDynacolor_BuildSetup},
    IoBrandOps{28, IoPixord_Init, IoPixord_ParseQuery, IoPixord_BuildQuery, IoPixord_ParseSetup,
               IoPixord_BuildSetup},
    IoBrandOps{44, IoFlexwatch_Init, IoFlexwatch_ParseQuery, IoFlexwatch_BuildQuery, IoFlexwatch_ParseSetup,
               IoFlexwatch_BuildSetup},
    IoBrandOps{45, IoPss_Init, IoPss_ParseQuery, IoPss_BuildQuery, IoPss_ParseSetup, IoPss_BuildSetup},
    IoBrandOps{36, IoTrendnet_Init, IoTrendnet_ParseQuery, IoTrendnet_BuildQuery, IoTrendnet_ParseSetup,
               IoTrendnet_BuildSetup},
    IoBrandOps{43, IoRaylios_Init, IoAxis_ParseQuery, IoRaylios_BuildQuery, IoRaylios_ParseSetup,
               IoRaylios_BuildSetup},
    IoBrandOps{50, IoGemtek_Init, IoGemtek_ParseQuery, IoGemtek_BuildQuery, IoGemtek_ParseSetup,
               IoGemtekSingle_BuildSetup},
    IoBrandOps{4, IoAvtech_Init, IoAvtech_ParseQuery, IoAvtech_BuildQuery, IoAvtech_ParseSetup,
               IoAvtech_BuildSetup},
    IoBrandOps{54, IoAmtk_Init, IoZavio2m_ParseQuery, IoZavio2m_BuildQuery, IoZavio2m_ParseSetup,
               IoZavio2m_BuildSetup},
    IoBrandOps{57, IoTrendnet_Init, IoFitivision_ParseQuery, IoFitivision_BuildQuery, IoFitivision_ParseSetup,
               IoFitivision_BuildSetup},
    IoBrandOps{51, IoTrendnet_Init, IoQisda_ParseQuery, IoQisda_BuildQuery, IoQisda_ParseSetup,
               IoQisda_BuildSetup},
};

}  // namespace iobrands
}  // namespace

std::span<const IoBrandOps> IoBrandTable() {
    return iobrands::kTable;
}

const IoBrandOps* IoBrand_Find(uint32_t brand) {
    for (const IoBrandOps& row : iobrands::kTable)
        if (row.BrandId == brand) return &row;
    return nullptr;
}

void IoInit_Common(IoJobToken token, IOSettingHandle& h, int setupKind, int queryKind,
                   const IoSetupParams& params, IoStepNextFn next, IoStepDoneFn done) {
    h.JobToken = token;
    h.SetupKind = setupKind;
    h.QueryKind = queryKind;
    h.IoStepNext = next;
    h.IoStepDone = done;
    std::memcpy(&h.Params, &params, sizeof h.Params);
}

std::string_view IoBody(std::string_view reply) {
    if (const std::size_t at = reply.find("\r\n\r\n"); at != std::string_view::npos)
        return reply.substr(at + 4);
    if (const std::size_t at = reply.find("\n\n"); at != std::string_view::npos) return reply.substr(at + 2);
    return {};
}

bool IoHas(std::string_view text, std::string_view what) {
    return text.find(what) != std::string_view::npos;
}

std::string IoSplitServer(char (&server)[kIoServerSize]) {
    const std::string_view text = IoText(server);
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return "80";
    std::string port(text.substr(colon + 1, kIoPortTextMax));
    std::memset(server + colon, 0, kIoServerSize - colon);
    return port;
}

bool IoReadNumber(std::string_view text, std::string_view prefix, int& value) {
    if (text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    // As "%d" reads: blanks, a sign, then at least one digit.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    long long n = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        n = std::min<long long>(n * 10 + (text[i] - '0'), 0x7FFFFFFF);
    value = static_cast<int>(negative ? -n : n);
    return true;
}

std::string IoValueAfter(std::string_view reply, std::string_view key, std::size_t max) {
    const std::size_t at = reply.find(key);
    if (at == std::string_view::npos) return {};
    std::string_view rest = reply.substr(at + key.size());
    const std::size_t eq = rest.find('=');
    if (eq == std::string_view::npos) return {};
    rest.remove_prefix(eq + 1);
    std::size_t n = 0;
    while (n < rest.size() && n < max && !std::isspace(static_cast<unsigned char>(rest[n]))) ++n;
    return std::string(rest.substr(0, n));
}

void IoResult(IOSettingHandle& h, IoQueryResult r) {
    r.Reserved = 0;
    r.QueryKind = h.QueryKind;
    h.IoStepDone(h.JobToken, kIoDone, 0, &r);
}

void IoInputsResult(IOSettingHandle& h, std::string_view reply, int count, int modes, std::string_view form) {
    IoQueryResult r;
    if (const std::size_t at = reply.find("Input.NbrOfInputs"); at != std::string_view::npos)
        IoReadNumber(reply.substr(at), form, count);
    h.InputCount = static_cast<uint16_t>(count);
    if (h.InputCount != 0) {
        r.Supported = 1;
        r.InputCount = h.InputCount;
        r.TriggerModes = modes;
    }
    IoResult(h, r);
}

// ---------------------------------------------------------------- helpers of the fixed-entry rows

IoHostPort IoHostAndPort(const char (&server)[kIoServerSize]) {
    const std::string_view text = IoText(server);
    const std::size_t colon = text.find(':');
    IoHostPort out;
    out.host = std::string(text.substr(0, colon));
    if (colon != std::string_view::npos) IoReadNumber(text.substr(colon + 1), "", out.port);
    return out;
}

int IoSplitServerPort(char (&server)[kIoServerSize]) {
    const IoHostPort hp = IoHostAndPort(server);
    if (hp.host.size() < IoText(server).size())
        std::memset(server + hp.host.size(), 0, kIoServerSize - hp.host.size());
    return hp.port;
}

bool IoReadNumberWhere(std::string_view reply, std::string_view key, std::string_view prefix, int& value) {
    const std::size_t at = reply.find(key);
    return at != std::string_view::npos && IoReadNumber(reply.substr(at), prefix, value);
}
