// PSS and Panasonic_iPro: the camera's alarm switches and the mode bit set
// ("Mmode") of its image transfer, which posts to the HTTP address: 64 for
// an input's trigger mode 1, 32 for 2, 96 for both, 128 for motion. The
// replies carry no mark: every reply moves the sequence on. No SetupId
// (value 0).
#include <array>
#include <cctype>
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace pss {

const char* const kInfo = "/cgi-bin/getinfo?FILE=1";
// The camera's field for the address it calls.
constexpr std::size_t kAddressMax = 255;

// Models that report no digital input although they answer as the others.
constexpr std::array<const char*, 12> kNoInputModels = {"DG-SP304V", "DG-SF334", "WV-SP105", "WV-SP102",
                                                        "DG-SP102",  "WV-SW155", "WV-SW152", "DG-SW155",
                                                        "DG-SW152",  "WV-SF135", "WV-SF132", "DG-SF135"};

// The word after "NAME=" (blanks before it skipped); empty when none reads.
std::string ModelName(std::string_view reply) {
    const std::size_t at = reply.find("NAME=");
    if (at == std::string_view::npos) return {};
    std::size_t i = at + 5;
    while (i < reply.size() && std::isspace(static_cast<unsigned char>(reply[i]))) ++i;
    std::size_t end = i;
    while (end < reply.size() && !std::isspace(static_cast<unsigned char>(reply[end]))) ++end;
    return std::string(reply.substr(i, end - i));
}

int InputMode(int trigger) {
    return trigger == 1 ? 64 : trigger == 2 ? 32 : trigger == 4 ? 96 : 0;
}

std::string Alarms(int input, int motion) {
    return FormatText("/cgi-bin/jpeg_alarm?trm_alarm=%d&vmd_alarm=%d&cmd_alarm=0", input, motion);
}

std::string Address(std::string_view server, std::string_view path, std::string_view message) {
    return FormatText("http://%s/%s?Message=%s", std::string(server).c_str(), std::string(path).c_str(),
                      std::string(message).c_str());
}

std::string Transfer(int mode, const std::string& address) {
    return FormatText("/cgi-bin/set?Func=ImageTransfer&Mmode=%d&MhttpUrl=%s", mode, address.c_str());
}

}  // namespace pss
}  // namespace

int IoPss_Init(IoJobToken token, IOSettingHandle& h, int kind, int query, const IoSetupParams& params,
               IoStepNextFn next, IoStepDoneFn done) {
    if (kind < kIoSetInput || kind > kIoSetMotion) return 1;
    IoInit_Common(token, h, kind, query, params, next, done);
    if (kind == kIoSetInput || kind == kIoSetMotion) h.InputStep = 1;
    return 0;
}

int IoPss_BuildQuery(IOSettingHandle&, std::string& request) {
    request = pss::kInfo;
    return 0;
}

void IoPss_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    const std::string model = pss::ModelName(reply);
    IoQueryResult r;
    if (h.QueryKind == kIoQueryInputs) {
        h.InputCount = model.empty() ? 0 : 1;
        for (const char* name : pss::kNoInputModels)
            if (IoHas(model, name)) h.InputCount = 0;
        if (h.InputCount == 1) {
            r.Supported = 1;
            r.InputCount = h.InputCount;
            r.TriggerModes = 7;
            r.Extra = 1;
        }
    } else {
        r.Supported = model.empty() ? 0 : 1;
        r.Extra = 1;
    }
    IoResult(h, r);
}

int IoPss_BuildSetup(IOSettingHandle& h, std::string& request) {
    const IoInputParams& in = h.Params.input;
    const IoMotionParams& mo = h.Params.motion;
    const bool motion = h.SetupKind == kIoSetMotion;
    switch (h.SetupKind) {
        case kIoSetInput:
        case kIoSetMotion: {
            const std::string address =
                motion ? pss::Address(IoText(mo.Server), IoText(mo.Path), IoText(mo.Message))
                       : pss::Address(IoText(in.Server), IoText(in.Path), IoText(in.Message));
            if (h.InputStep == 1) {
                // An address longer than the camera's field is refused before anything is written.
                if (address.size() > pss::kAddressMax) {
                    IoFinish(h, kIoNoMark, 0);
                    return 0;
                }
                request = motion ? pss::Alarms(0, 1) : pss::Alarms(1, 0);
            } else if (h.InputStep == 2) {
                request = pss::kInfo;
            } else if (h.InputStep == 3) {
                request = "/cgi-bin/setdata";
            } else {
                request = pss::Transfer(motion ? 128 : pss::InputMode(in.TriggerMode), address);
            }
            return 0;
        }
        case kIoRemoveInput:
            request = "/cgi-bin/jpeg_alarm?trm_alarm=0";
            return 0;
        default:
            return 1;
    }
}

void IoPss_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    switch (h.SetupKind) {
        case kIoSetInput:
            if (h.InputStep == 1) return IoNext(h, h.InputStep, 4);
            return IoFinish(h, kIoDone, 0);
        case kIoSetMotion:
            if (h.InputStep == 3 && IoHas(reply, "VMDSTATUS1,\"disable\""))
                return IoFinish(h, kIoMotionOff, 0);
            if (h.InputStep < 4) return IoNext(h, h.InputStep, h.InputStep + 1);
            return IoFinish(h, kIoDone, 0);
        default:
            return IoFinish(h, kIoDone, 0);
    }
}
