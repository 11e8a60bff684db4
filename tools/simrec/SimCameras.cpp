/*
 * Turns a table of cameras, at most one row per channel by intent, into answers for two protocols:
 * plain key=value lines and XML elements. CameraSetAnswer and ChannelConfigReply write to the
 * table and add a row when a channel has none; the other request functions read it, so a later
 * read returns what was set. An empty address means no camera, which is why removal clears that
 * field alone and the readers test it. Functions for plain targets return nullopt for a target
 * they do not handle. DetectableCameras builds the longer list, network cameras included, that
 * CameraDetectReply can search.
 */
#include "tools/simrec/SimCameras.h"

#include <pugixml.hpp>

#include <cstdlib>

#include "tools/simrec/SimCameraSearch.h"
#include "tools/simrec/SimRecorder.h"

namespace simrec {

namespace {

// The channel number follows this text directly, as in "camera_c7.channel", so CameraAnswer reads
// the digits from the prefix's end up to the dot.
constexpr const char* kCameraGroup = "/param.cgi?action=get&group=camera_c";

// Empty parts keep their separators: "", "" and "a" joined with ";" give ";;a". DetectCamAnswer
// relies on this to hold a place for a format that is not streamed.
std::string Join(const std::vector<std::string>& parts, const char* between) {
    std::string out;
    for (std::size_t k = 0; k < parts.size(); ++k) out += (k ? between : "") + parts[k];
    return out;
}

std::string JoinNumbers(const std::vector<int>& numbers, const char* between) {
    std::vector<std::string> parts;
    for (int n : numbers) parts.push_back(std::to_string(n));
    return Join(parts, between);
}

std::string Range(int lower, int upper) {
    return std::to_string(lower) + "," + std::to_string(upper);
}

// A range the row gives as text, else the pair.
std::string RangeText(const std::string& text, int lower, int upper) {
    return text.empty() ? Range(lower, upper) : text;
}

bool Streams(const CameraSetup& c, int format) {
    for (int f : c.formats)
        if (f == format) return true;
    return false;
}

// The three formats in the recorders' order, with their names in both
// families' words.
struct CameraFormat {
    int code;
    const char* xml;    // the Vorn family's FMT
    const char* onvif;  // the ONVIF group's prefix
};
// Loops over this table fix the order of size lists and ONVIF lines, whatever order the row's own
// format list has. Reordering it changes what position means in the ";" separated answers.
constexpr CameraFormat kCameraFormats[] = {
    {256, "jpeg", "jpeg"}, {768, "mpeg4", "mpeg"}, {1024, "h264", "h264"}};

// A code outside the table gives an empty word, not an error.
const char* XmlFormat(int code) {
    for (const CameraFormat& f : kCameraFormats)
        if (f.code == code) return f.xml;
    return "";
}

// The spelling is applied to the whole "group.key" name, not to the key alone. Lines keep the
// order of the pairs, and values go out without escaping.
std::string Lines(const std::string& group, const std::vector<std::pair<std::string, std::string>>& values,
                  Spelling spelling = Spelling::Named) {
    std::string out;
    for (const auto& [key, value] : values)
        out += SpelledKey(spelling, group + "." + key) + "=" + value + "\n";
    return out;
}

// A value stored by the channel group's set wins over the configured list. With nothing set and
// the default formats the answer is "256"; with no formats at all it is empty.
std::string LiveFormat(const CameraSetup& c) {
    if (!c.liveFormat.empty()) return c.liveFormat;
    return c.formats.empty() ? "" : std::to_string(c.formats.front());
}

std::string LiveResolution(const CameraSetup& c) {
    if (!c.liveResolution.empty()) return c.liveResolution;
    return c.resolutions.empty() ? "" : c.resolutions.front();
}

std::string ChannelLines(const CameraSetup* c, const std::string& group, uint16_t n, Spelling spelling) {
    // A missing row and a row with an empty address give the same single "ip=" line, so a client
    // cannot tell a removed camera from one that was not there.
    if (!c || c->ip.empty()) return Lines(group, {{"ip", ""}}, spelling);
    // The live format and size, fps, quality, rate control and bit rate come from what was last
    // set, so a set reads back here. The exception is fps, where a non-empty garbledFps replaces
    // the stored value.
    return Lines(group,
                 {
                     {"ip", c->ip},
                     {"httpport", c->httpPort},
                     {"username", c->user},
                     {"password", c->password},
                     {"liveformat", LiveFormat(*c)},
                     {"resolution", LiveResolution(*c)},
                     {"name", c->name},
                     {"brand", c->brand},
                     {"audiocap", std::to_string(c->audio)},
                     {"directioncap", c->ptz ? "1,1,1,0" : "0,0,0,0"},
                     {"videoid", std::to_string(n)},
                     {"fisheyemodelist", c->fishEyeModes},
                     {"fps", c->garbledFps.empty() ? c->fps : c->garbledFps},
                     {"quality", c->quality},
                     {"ratectrl", c->rateCtrl},
                     {"bitrate", c->bitRate},
                 },
                 spelling);
}

// The formats' size lists in the recorders' order, one part per format the
// camera streams.
std::string ResolutionList(const CameraSetup& c) {
    std::vector<std::string> parts;
    // Formats that are not streamed leave no empty part: 256 and 1024 with two sizes give
    // "640x480,320x240;640x480,320x240", two parts and not three.
    for (const CameraFormat& f : kCameraFormats)
        if (Streams(c, f.code)) parts.push_back(Join(c.resolutions, ","));
    return Join(parts, ";");
}

std::string ImageLines(const CameraSetup& c, const std::string& group) {
    // These values come from the configured lists and limits, not from what a workstation set: the
    // upper limits serve as the current values. With a default row fps is "30", fpsrange "1,30"
    // and bitrate "4096".
    return Lines(group, {
                            {"resolution", c.resolutions.empty() ? "" : c.resolutions.front()},
                            {"multistream", std::to_string(c.formats.size())},
                            {"liveformat", c.formats.empty() ? "" : std::to_string(c.formats.front())},
                            {"fps", std::to_string(c.fpsUpper)},
                            {"quality", std::to_string(c.qualityUpper)},
                            {"rotation", "0"},
                            {"ratectrlmode", "0"},
                            {"bitrate", std::to_string(c.bitRateUpper)},
                            {"resolutionlist", ResolutionList(c)},
                            {"formatlist", JoinNumbers(c.formats, ",")},
                            {"goplength", "30"},
                            {"fpsrange", RangeText(c.fpsRange, c.fpsLower, c.fpsUpper)},
                            {"qualityrange", RangeText(c.qualityRange, c.qualityLower, c.qualityUpper)},
                            {"ratectrlrange", RangeText(c.rateCtrlRange, 0, 1)},
                            {"bitraterange", RangeText(c.bitRateRange, c.bitRateLower, c.bitRateUpper)},
                        });
}

std::string OnvifLines(const CameraSetup& c, const std::string& group) {
    std::string out = Lines(group, {{"qualityrange", Range(c.qualityLower, c.qualityUpper)}});
    // Every format in the table gets both of its lines, with empty values when the camera does not
    // stream it. The keys are built from the prefix, for example "mpegfpsrange" for code 768.
    for (const CameraFormat& f : kCameraFormats) {
        const bool on = Streams(c, f.code);
        const std::string sizes = c.onvifResolution.empty() ? Join(c.resolutions, ",") : c.onvifResolution;
        out += Lines(group, {{std::string(f.onvif) + "fpsrange",
                              on ? RangeText(c.onvifFps, c.fpsLower, c.fpsUpper) : ""},
                             {std::string(f.onvif) + "resolution", on ? sizes : ""}});
    }
    return out;
}

// Works on one character at a time, so text that is already escaped is escaped again: "&amp;"
// becomes "&amp;amp;". Percent escapes such as "%20" pass unchanged.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (ch == '&')
            out += "&amp;";
        else if (ch == '<')
            out += "&lt;";
        else if (ch == '"')
            out += "&quot;";
        else
            out += ch;
    }
    return out;
}

std::string El(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + Escaped(text) + "</" + name + ">";
}

// A Video element: what the last CONFIG_AP set, else `fallback`.
std::string VideoValue(const CameraSetup& c, const char* name, const std::string& fallback) {
    // A stored value counts even when it is empty, so the fallback applies just to a name that is
    // absent from the list. The first entry of a name wins, which is why ChannelConfigReply clears
    // the list before refilling it.
    for (const auto& [key, value] : c.vornVideo)
        if (key == name) return El(name, value);
    return El(name, fallback);
}

// One SizeList per format the camera streams, every size with the row's
// limits.
std::string SizeLists(const CameraSetup& c) {
    std::string sizes;
    for (const CameraFormat& f : kCameraFormats) {
        // A format without streams gets no SizeList, so a reader must go by the FMT attribute and
        // not by position.
        if (!Streams(c, f.code)) continue;
        sizes += std::string("<SizeList FMT=\"") + f.xml + "\" QualityLower=\"" +
                 std::to_string(c.qualityLower) + "\" QualityUpper=\"" + std::to_string(c.qualityUpper) +
                 "\" RateControl=\"1\">";
        for (const std::string& r : c.resolutions)
            sizes += "<S FPSLower=\"" + std::to_string(c.fpsLower) + "\" FPSUpper=\"" +
                     std::to_string(c.fpsUpper) + "\" BPSLower=\"" + std::to_string(c.bitRateLower) +
                     "\" BPSUpper=\"" + std::to_string(c.bitRateUpper) + "\">" + Escaped(r) + "</S>";
        sizes += "</SizeList>";
    }
    return sizes;
}

// Keeps the order of the row's own list, while SizeLists follows the table: formats 1024,256 give
// "h264 jpeg" here but the jpeg SizeList first there.
std::string FormatWords(const CameraSetup& c) {
    std::vector<std::string> words;
    for (int code : c.formats) words.push_back(XmlFormat(code));
    return Join(words, " ");
}

// The audio level unfolds into two flags: 1 gives input alone, 2 gives input and output, and 0
// gives neither and an empty FMT.
std::string AudioAndPtz(const CameraSetup& c) {
    return "<Audio>" + El("CapAudioIn", c.audio >= 1 ? "1" : "0") +
           El("CapAudioOut", c.audio == 2 ? "1" : "0") + El("FMT", c.audio ? "g711" : "") + "</Audio><PTZ>" +
           El("PTZEnable", c.ptz ? "1" : "0") + El("SpeedLower", "1") + El("SpeedUpper", "8") +
           El("SpeedStep", "1") + El("ModeList4FishEye", c.fishEyeModes) + "</PTZ>";
}

std::string DetailOf(const CameraSetup* c, uint16_t n) {
    const std::string no = std::to_string(n);
    // The CH element keeps its number with an empty IP, so a client that asked for this channel
    // still finds an entry for it.
    if (!c || c->ip.empty()) return "<CH No=\"" + no + "\"><IP></IP></CH>";
    // The Video values pass through VideoValue, so the last CONFIG_AP overrides them one by one.
    // GOP, the format list and the size lists stay tied to the row's configuration.
    return "<CH No=\"" + no + "\">" + El("Name", c->name) + El("IP", c->ip) + El("HTTPPort", c->httpPort) +
           "<System>" + El("UserName", c->user) + El("Password", c->password) + El("Model", c->model) +
           El("MACAddress", c->mac) + El("NumberVideo", "1") + El("VideoNumber", no) +
           El("RtspPort", std::to_string(c->rtspPort)) + El("BrandCode", c->brand) + "</System><Video>" +
           VideoValue(*c, "FMT", c->formats.empty() ? "" : XmlFormat(c->formats.front())) +
           VideoValue(*c, "Size", c->resolutions.empty() ? "" : c->resolutions.front()) +
           VideoValue(*c, "FPS", std::to_string(c->fpsUpper)) +
           VideoValue(*c, "Quality", std::to_string(c->qualityUpper)) + VideoValue(*c, "RateControl", "0") +
           VideoValue(*c, "Bitrate", std::to_string(c->bitRateUpper)) + El("GOP", "30") +
           El("FMTList", FormatWords(*c)) + SizeLists(*c) + "</Video>" + AudioAndPtz(*c) + "</CH>";
}

bool SplitNumbers(const std::string& text, std::vector<int>& out) {
    out.clear();
    std::size_t from = 0;
    // The "<=" gives an empty text and a trailing comma one more pass with an empty part, which is
    // then refused: "1," fails when from reaches 2, the text's size.
    while (from <= text.size()) {
        const std::size_t comma = text.find(',', from);
        const std::string part =
            text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        // Six digits at most keep atoi within int. A sign or a space fails the digit test, so
        // accepted numbers are zero or more.
        if (part.empty() || part.size() > 6 || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out.push_back(std::atoi(part.c_str()));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return !out.empty();
}

// The limits are assigned after both checks, so a refused text leaves them as they were.
bool Pair(const std::string& text, int& lower, int& upper) {
    std::vector<int> v;
    if (!SplitNumbers(text, v) || v.size() != 2) return false;
    lower = v[0];
    upper = v[1];
    return true;
}

}  // namespace

// The pointer refers into the vector, so it must not be kept across a call that may add a row.
// With several rows for one channel the first one is returned.
const CameraSetup* FindCamera(const std::vector<CameraSetup>& cameras, uint16_t channel) {
    for (const CameraSetup& c : cameras)
        if (c.channel == channel) return &c;
    return nullptr;
}

std::optional<std::string> CameraAnswer(const std::vector<CameraSetup>& cameras, const std::string& target,
                                        Spelling spelling) {
    const std::string prefix = kCameraGroup;
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test.
    if (target.rfind(prefix, 0) != 0) return std::nullopt;
    const std::size_t dot = target.find('.', prefix.size());
    if (dot == std::string::npos || dot == prefix.size()) return std::nullopt;
    const std::string digits = target.substr(prefix.size(), dot - prefix.size());
    // Two digits at most, so the conversion below cannot overflow. A number without a row is still
    // answered further down.
    if (digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const auto n = static_cast<uint16_t>(std::atoi(digits.c_str()));
    const std::string what = target.substr(dot + 1);
    // The group repeats the digits as they were asked, not the parsed number: "camera_c07.channel"
    // reads channel 7 but answers with "camera_c07.channel." keys.
    const std::string group = "camera_c" + digits + "." + what;
    const CameraSetup* c = FindCamera(cameras, n);
    // Answered ahead of the camera test because an empty channel has a valid answer here, the
    // "ip=" line. The image and onvif groups answer "ERROR" for it instead.
    if (what == "channel") return ChannelLines(c, group, n, spelling);
    // An unknown group gives nullopt and not "ERROR", and this comes before the row is tested, so
    // the result does not depend on whether the channel has a camera.
    if (what != "image" && what != "onvif") return std::nullopt;
    if (!c || c->ip.empty()) return std::string("ERROR");
    return what == "image" ? ImageLines(*c, group) : OnvifLines(*c, group);
}

std::optional<std::string> CameraSetAnswer(std::vector<CameraSetup>& cameras, const std::string& target) {
    const std::string prefix = "/param.cgi?action=set&camera_c";
    if (target.rfind(prefix, 0) != 0) return std::nullopt;
    // Starts before "camera_c", unlike the prefix tested above, so the first pair has the same
    // form as the later ones.
    std::size_t at = std::string("/param.cgi?action=set&").size();
    CameraSetup* row = nullptr;
    while (at < target.size()) {
        const std::size_t amp = target.find('&', at);
        const std::string pair = target.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
        at = amp == std::string::npos ? target.size() : amp + 1;
        // camera_c<n>.channel.<p>=<v>
        const std::size_t dot = pair.find('.'), eq = pair.find('=');
        if (pair.rfind("camera_c", 0) != 0 || dot == std::string::npos || eq == std::string::npos)
            return std::nullopt;
        // 8 is the length of "camera_c"; the digits end at the first dot.
        const std::string digits = pair.substr(8, dot - 8);
        const std::string rest = pair.substr(dot + 1, eq - dot - 1);
        if (digits.empty() || digits.size() > 2 ||
            digits.find_first_not_of("0123456789") != std::string::npos || rest.rfind("channel.", 0) != 0)
            return std::nullopt;
        const auto n = static_cast<uint16_t>(std::atoi(digits.c_str()));
        if (n < 1 || n > 64) return std::nullopt;
        // The row is looked up or made at the first pair and then kept. At most one row is added
        // per call, so the pointer stays valid through the loop.
        if (!row) {
            for (CameraSetup& c : cameras)
                if (c.channel == n) row = &c;
            if (!row) {
                cameras.push_back(CameraSetup{});
                // Taken after push_back because growing the vector may move the rows and leave
                // earlier pointers dangling.
                row = &cameras.back();
                row->channel = n;
            }
        }
        // Here 8 is the length of "channel.". The value is stored without percent decoding, so
        // "Front%20door" reads back as it came. A key outside the chain below is ignored and the
        // request still answers "OK".
        const std::string key = rest.substr(8), value = pair.substr(eq + 1);
        if (key == "ip")
            row->ip = value;
        else if (key == "httpport")
            row->httpPort = value;
        else if (key == "username")
            row->user = value;
        else if (key == "password")
            row->password = value;
        else if (key == "liveformat")
            row->liveFormat = value;
        else if (key == "resolution")
            row->liveResolution = value;
        else if (key == "name")
            row->name = value;
        else if (key == "brand")
            row->brand = value;
        else if (key == "fps")
            row->fps = value;
        else if (key == "quality")
            row->quality = value;
        else if (key == "ratectrl")
            row->rateCtrl = value;
        else if (key == "bitrate")
            row->bitRate = value;
        else if (key == "remove" && value == "1")
            row->ip.clear();
    }
    return row ? std::optional<std::string>("OK\n") : std::nullopt;
}

std::optional<std::string> DetectCamAnswer(const std::vector<CameraSetup>& cameras, const std::string& path,
                                           const std::optional<std::string>& ipaddr,
                                           const std::optional<std::string>& camera) {
    if (path.rfind("/system/detectcam.cgi", 0) != 0) return std::nullopt;
    const CameraSetup* c = nullptr;
    // A channel number takes precedence: when it is given, the address is not looked at, even if
    // the number finds no row.
    if (camera) {
        c = FindCamera(cameras, static_cast<uint16_t>(std::atoi(camera->c_str())));
    } else if (ipaddr) {
        // Rows with an empty address are skipped, so an empty ipaddr cannot match a removed
        // camera.
        for (const CameraSetup& row : cameras)
            if (!row.ip.empty() && row.ip == *ipaddr) c = &row;
    }
    if (!c || c->ip.empty()) return std::string("ERROR");
    std::vector<std::string> formats, sizes;
    for (const CameraFormat& f : kCameraFormats) {
        const bool on = Streams(*c, f.code);
        if (on) formats.push_back(std::to_string(f.code));
        // Unlike the format list, the sizes get a part for every format, so position names the
        // format. Formats 256 and 1024 give "640x480,320x240;;640x480,320x240", and an unusable
        // detection gives ";;".
        sizes.push_back(on && !c->unusableDetect ? Join(c->resolutions, ",") : "");
    }
    const std::string v = "v1.";
    // Each state is repeated three times, one place per entry of kCameraFormats, because the row
    // stores a single live value for all formats. A fourth format would need a fourth repeat here.
    return "OK\nmaxvideochan=1\n" + v + "brand=" + c->brand + "\n" + v +
           "videoformatlist=" + Join(formats, ";") + "\n" + v + "videoformatstate=" + LiveFormat(*c) + "\n" +
           v + "resolutionlist=" + Join(sizes, ";") + "\n" + v + "resolutionstate=" + LiveResolution(*c) +
           ";" + LiveResolution(*c) + ";" + LiveResolution(*c) + "\n" + v +
           "fpsrange=" + RangeText(c->fpsRange, c->fpsLower, c->fpsUpper) + "\n" + v + "fpsstate=" + c->fps +
           ";" + c->fps + ";" + c->fps + "\n" + v +
           "qualityrange=" + RangeText(c->qualityRange, c->qualityLower, c->qualityUpper) + "\n" + v +
           "qualitystate=" + c->quality + ";" + c->quality + ";" + c->quality + "\n" + v +
           "ratectrlrange=" + RangeText(c->rateCtrlRange, 0, 1) + "\n" + v + "ratectrlstate=" + c->rateCtrl +
           ";" + c->rateCtrl + ";" + c->rateCtrl + "\n" + v +
           "bitraterange=" + RangeText(c->bitRateRange, c->bitRateLower, c->bitRateUpper) + "\n" + v +
           "bitratestate=" + c->bitRate + ";" + c->bitRate + ";" + c->bitRate + "\n";
}

Reply ChannelConfigReply(std::vector<CameraSetup>& cameras, const Command& command) {
    const long long n = command.Param("CH", 0);
    // Checked before the number is narrowed to uint16_t, where 65537 would turn into channel 1. A
    // command without CH falls back to 0 and is refused here too.
    if (n < 1 || n > 64) return Reply{-1, {}, false};
    CameraSetup* row = nullptr;
    for (CameraSetup& c : cameras)
        if (c.channel == n) row = &c;
    pugi::xml_document doc;
    doc.load_string(command.text.c_str());
    // pugixml returns an empty node for a missing child, so this chain needs no checks between its
    // steps.
    const pugi::xml_node param = doc.child("CMD").child("Param");
    // The absence of the IP element marks the removal form. A channel without a row then succeeds
    // without getting one, and an existing row keeps its other values.
    if (!param.child("IP")) {
        if (row) row->ip.clear();
        return Reply{0, {}, false};
    }
    if (!row) {
        cameras.push_back(CameraSetup{});
        row = &cameras.back();
        row->channel = static_cast<uint16_t>(n);
    }
    // child_value gives an empty string for a missing element, so every field below is
    // overwritten: a command without HTTPPort leaves the port empty, not at "80".
    row->ip = param.child_value("IP");
    row->httpPort = param.child_value("HTTPPort");
    row->user = param.child_value("UserName");
    row->password = param.child_value("Password");
    row->brand = param.child_value("BrandCode");
    row->name = param.child_value("Name");
    // Without this the older entries would stay in front and VideoValue, taking the first match,
    // would keep answering them.
    row->vornVideo.clear();
    // All six names are stored even when the command lacks them. A missing one becomes an empty
    // value, which the channel detail answers in place of its fallback.
    for (const char* name : {"FMT", "Size", "FPS", "Quality", "RateControl", "Bitrate"})
        row->vornVideo.emplace_back(name, param.child("Video").child_value(name));
    return Reply{0, {}, false};
}

Reply ChannelDetailReply(const std::vector<CameraSetup>& cameras, const Command& command) {
    pugi::xml_document doc;
    doc.load_string(command.text.c_str());
    std::vector<uint16_t> asked;
    for (pugi::xml_node ch : doc.child("CMD").child("Param").child("CHList").children("CH")) {
        // as_uint gives 0 for text that is not a number, so the range test below drops it.
        const unsigned n = ch.text().as_uint();
        if (n >= 1 && n <= 64) asked.push_back(static_cast<uint16_t>(n));
    }
    // This also applies when numbers were sent but none was in range: a list holding just channel
    // 70 is answered with all rows.
    if (asked.empty())
        for (const CameraSetup& c : cameras) asked.push_back(c.channel);
    std::string list;
    // The reply follows the order of the request and repeats a channel named twice; a channel
    // without a row gets an empty entry.
    for (uint16_t n : asked) list += DetailOf(FindCamera(cameras, n), n);
    return Reply{0, "<CHList>" + list + "</CHList>", false};
}

std::vector<CameraSetup> DetectableCameras(const std::vector<CameraSetup>& channels,
                                           const CameraSearchSetup& search) {
    // The channels' rows come first, so a search that stops at the first matching address prefers
    // them.
    std::vector<CameraSetup> out = channels;
    for (const SeenCamera& seen : search.cameras) {
        bool behindChannel = false;
        for (const CameraSetup& c : channels)
            behindChannel = behindChannel || (!c.ip.empty() && c.ip == seen.ip);
        // A camera already behind a channel is left out, so the channel's row, with its account
        // and faults, answers for that address.
        if (behindChannel || seen.ip.empty()) continue;
        CameraSetup c;
        // 0 lies outside the channels 1 to 64, so this entry cannot be mistaken for a channel's
        // row. The password keeps its empty default, so CameraDetectReply accepts any account for
        // it.
        c.channel = 0;
        c.ip = seen.ip;
        c.httpPort = seen.httpPort;
        c.brand = seen.brand;
        c.name = seen.name;
        c.model = seen.model;
        c.mac = seen.mac;
        c.formats = {256, 1024};
        c.resolutions = {"1280x720", "640x480"};
        // In the codes of the frame-rate and bit-rate tables.
        c.fpsLower = 0;
        c.fpsUpper = 5;
        c.bitRateLower = 1;
        c.bitRateUpper = 8;
        // One group per format in the table's order. The middle one is empty because MPEG4 is not
        // among the formats above; the two ranges below fill the H.264 place alone.
        c.fpsRange = "0,5,1;;0,5,1";
        c.rateCtrlRange = ";;0,1,1";
        c.bitRateRange = ";;1,8,1";
        out.push_back(std::move(c));
    }
    return out;
}

Reply CameraDetectReply(const std::vector<CameraSetup>& reachable, const Command& command) {
    const std::string ip = command.ParamText("IP");
    const CameraSetup* c = nullptr;
    // The "!c" test keeps the first match, which puts a channel's row ahead of the network cameras
    // that DetectableCameras appends.
    for (const CameraSetup& row : reachable)
        if (!c && !row.ip.empty() && row.ip == ip) c = &row;
    if (!c) return Reply{kDetectTimedOut, {}, false};
    // Tested before the account, so a camera without a usable stream gives this refusal even when
    // the password is wrong.
    if (c->unusableDetect) return Reply{kDetectNotSupported, {}, false};
    const std::string user = command.ParamText("UserName"), password = command.ParamText("Password");
    // An empty password in the row turns the account check off. A mismatch is reported in an Error
    // element with result 1, unlike the two refusals above, which use the result itself.
    if (!c->password.empty() && (user != c->user || password != c->password))
        return Reply{1, El("Error", std::to_string(kDetectAccountRefused)), false};
    std::string current;
    // Code 256 is called "mjpeg" in the current settings but "jpeg" in FMTList and the size lists,
    // so a reader has to treat the two words as one format. All settings share the row's one live
    // size and its stream values.
    for (int code : c->formats)
        current += "<Setting>" + El("FMT", code == 256 ? "mjpeg" : XmlFormat(code)) +
                   El("Size", LiveResolution(*c)) + El("FPS", c->fps) + El("Quality", c->quality) +
                   El("RateControl", c->rateCtrl) + El("Bitrate", c->bitRate) + El("GOP", "30") +
                   "</Setting>";
    // The account is echoed from the command, not taken from the row, so a camera without a
    // password returns whatever was sent.
    return Reply{0,
                 "<System>" + El("UserName", user) + El("Password", password) + El("Manufacturer", "SimCam") +
                     El("Model", c->model) + El("MACAddress", c->mac) + El("NumberVideo", "1") +
                     El("VideoNumber", "1") + El("RtspPort", std::to_string(c->rtspPort)) +
                     El("BrandCode", c->brand) + "</System><Video><CurrentSettingsList>" + current +
                     "</CurrentSettingsList>" + El("FMTList", FormatWords(*c)) + SizeLists(*c) + "</Video>" +
                     AudioAndPtz(*c),
                 false};
}

bool ParseCameraLine(const std::vector<std::string>& w, CameraSetup& out, std::string& why) {
    why = "cannot take camera line";
    if (w.size() < 6 || w[0] != "camera") return false;
    std::vector<int> channel;
    // SplitNumbers serves as a strict number parser here; the size test ensures there is exactly
    // one number before it is compared.
    if (!SplitNumbers(w[1], channel) || channel.size() != 1 || channel[0] < 1 || channel[0] > 64)
        return false;
    CameraSetup c;
    c.channel = static_cast<uint16_t>(channel[0]);
    c.ip = w[2];
    c.httpPort = w[3];
    c.brand = w[4];
    c.name = w[5];
    for (std::size_t i = 6; i < w.size(); ++i) {
        const std::size_t eq = w[i].find('=');
        // Returns with the general reason set at the top; the words refused further down are
        // quoted in the message instead.
        if (eq == std::string::npos) return false;
        const std::string key = w[i].substr(0, eq), value = w[i].substr(eq + 1);
        std::vector<int> numbers;
        bool ok = true;
        if (key == "user") {
            c.user = value;
        } else if (key == "password") {
            c.password = value;
        } else if (key == "formats") {
            // SplitNumbers clears its output first, so the given codes replace the default three
            // and are not added to them.
            ok = SplitNumbers(value, c.formats);
        } else if (key == "resolutions") {
            // The defaults are dropped before the split. Unlike SplitNumbers this loop takes empty
            // parts, so "resolutions=" leaves one empty size and not an empty list.
            c.resolutions.clear();
            std::size_t from = 0;
            while (true) {
                const std::size_t comma = value.find(',', from);
                c.resolutions.push_back(
                    value.substr(from, comma == std::string::npos ? comma : comma - from));
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
        } else if (key == "fps") {
            ok = Pair(value, c.fpsLower, c.fpsUpper);
        } else if (key == "quality") {
            ok = Pair(value, c.qualityLower, c.qualityUpper);
        } else if (key == "bitrate") {
            ok = Pair(value, c.bitRateLower, c.bitRateUpper);
        } else if (key == "fpsrange") {
            c.fpsRange = value;
        } else if (key == "qualityrange") {
            c.qualityRange = value;
        } else if (key == "ratectrlrange") {
            c.rateCtrlRange = value;
        } else if (key == "bitraterange") {
            c.bitRateRange = value;
        } else if (key == "onvifresolution") {
            c.onvifResolution = value;
        } else if (key == "onviffps") {
            c.onvifFps = value;
        } else if (key == "audio") {
            // The size test must come before numbers[0] is read. No lower bound is needed because
            // SplitNumbers refuses a minus sign.
            ok = SplitNumbers(value, numbers) && numbers.size() == 1 && numbers[0] <= 2;
            if (ok) c.audio = numbers[0];
        } else if (key == "ptz") {
            ok = value == "0" || value == "1";
            c.ptz = value == "1";
        } else if (key == "fisheye") {
            c.fishEyeModes = value;
        } else if (key == "model") {
            c.model = value;
        } else if (key == "garbledfps") {
            c.garbledFps = value;
        } else if (key == "unusabledetect") {
            // Anything but "1" switches the fault off without an error, whereas ptz refuses values
            // other than 0 and 1.
            c.unusableDetect = value == "1";
        } else if (key == "mac") {
            c.mac = value;
        } else if (key == "rtsp") {
            // Six digits can exceed a port, so 70000 gets through SplitNumbers and is stopped
            // here, which keeps the cast to uint16_t exact.
            ok =
                SplitNumbers(value, numbers) && numbers.size() == 1 && numbers[0] >= 1 && numbers[0] <= 65535;
            if (ok) c.rtspPort = static_cast<uint16_t>(numbers[0]);
        } else {
            ok = false;
        }
        if (!ok) {
            why = "cannot take \"" + w[i] + "\"";
            return false;
        }
    }
    // The row is built in a local and handed over at the end, so a line refused halfway changes
    // nothing in the caller's row.
    out = std::move(c);
    return true;
}

}  // namespace simrec
