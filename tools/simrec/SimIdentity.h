// What a simulated recorder says of itself when a workstation adds it, in
// both families' words:
//
//   CGI  /login.cgi                 "securitylevel=<n>": the level of the account
//                                   asking (7 an administrator)
//        /getfwver.cgi              "OK" and "name=<firmware version>"
//        /getdevicecapability.cgi   "<name>=<value>" lines: brand and model names,
//                                   channel count, model code, ports, camera brands,
//                                   display and management support, the family's
//                                   device type, custom events
//        /param.cgi?action=get&group=zelm.network   its streaming port (the session port)
//        /param.cgi?action=get&group=zelm.time      its time-zone number and summer-time flag
//   XML  4100  SYSTEM_GETSERVICEINFO   Name, HTTPPort, Port, DSTEnable, TimeZone
//        40965 SYSTEM_GETDEVICEINFO    Brand, Model, URL, CMDVersion, InternalModel,
//                                      InternalVersion, DeviceType, MaxChSupport, ports
//        35844 CONFIG_GETTIMESETTING   TimeZone, SummerTime
//
// Texts go out as the set-up holds them, so it can carry faults: a channel
// count that is no number, "401" inside a model name, CRLF line ends. The
// item names of the capability, streaming-port, time and channel answers
// go out in the identity's spelling; the login and firmware answers, read
// as texts, always in lower case.
// Answers of the plain requests are only for a known account (the caller
// checks); a login's level is that account's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace simrec {

struct Command;
struct Reply;

enum class Family : uint8_t {
    Plain,  // device type "Zelm"
    Vorn,   // device type "CaddowVorn"
};

// How the plain answers spell their item names (their values go out as they
// are): as the items are named ("MaxChannelSupport", "zelm.time.SummerTime",
// "camera_c1.channel.ip"), all in lower case, or with the letters' case
// alternating ("MaXcHaNnElSuPpOrT"). Recorders differ in this.
enum class Spelling : uint8_t { Named, Lower, Mixed };

// `name` (as the item is named) in `spelling`.
std::string SpelledKey(Spelling spelling, const std::string& name);

struct IdentitySetup {
    Family family = Family::Vorn;
    std::string brandName = "Caddow";
    std::string modelName = "SIM-NVR";
    // MaxChannelSupport; empty: the highest channel (or camera) number the
    // recorder has, at least 1.
    std::string channelCount;
    std::string modelCode = "1";  // MaxHDSupport (5 makes a Vorn recorder a "Zelm740")
    bool cms = true;
    bool customEvent = true;
    std::string firmware = "1.0.0.30026804";
    std::string cmdVersion = "1.4";
    bool crlf = false;  // plain answers end their lines with CR LF
    Spelling spelling = Spelling::Named;
};

// What the answers take from the rest of the recorder.
struct IdentityContext {
    const IdentitySetup* identity = nullptr;
    std::string name;
    uint16_t httpPort = 0;
    uint16_t vtcPort = 0;
    std::string timeZone;  // the set-up's zone and summer-time texts
    std::string summerTime;
    int channels = 0;       // the highest channel or camera number
    int securityLevel = 7;  // of the account asking
};

// The answer of a plain request target, nullopt for other targets.
std::optional<std::string> IdentityAnswer(const IdentityContext& context, const std::string& target);

// The three XML commands; nullopt for another id.
std::optional<Reply> IdentityReply(const IdentityContext& context, const Command& command);
inline constexpr int kIdentityCommandIds[] = {4100, 40965, 35844};

// A configuration line of the identity ("family plain", "model_code 5",
// "spelling lower", ...): true when `words` is one (with `why` set when its value cannot be
// taken), false for another key.
bool ParseIdentityLine(const std::vector<std::string>& words, IdentitySetup& out, std::string& why);

}  // namespace simrec
