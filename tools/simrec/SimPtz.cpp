/*
 * Answers the camera requests of both recorder families from one set of per-channel state. Xml
 * takes numbered commands and Plain takes request targets; each checks that the request is its
 * own, locks m_mutex, and answers nullopt for what it does not know. Helpers such as TourSet,
 * PlainTour, PresetXml and LogTour work under the lock their caller holds, while PlainMove takes
 * it itself. Besides changing the state and moving the simulated camera, requests leave text
 * entries that Moves, GoTos, Tours and TourWrites copy out. ParsePtzLine stands apart and builds
 * channel setups from configuration lines.
 */
#include "tools/simrec/SimPtz.h"

#include "tools/simrec/SimRecorder.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace simrec {

namespace {

constexpr const char* kParam = "/param.cgi?action=";
constexpr const char* kMove = "/ptz/ptz.cgi?";

// Turns "Front%20door+A" into "Front door A". An escape that is cut short or not hexadecimal stays
// as written, so "50%" is unchanged; testing both digits first also keeps std::stoi from throwing.
std::string Decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

}  // namespace

// One pass over the input, so the ampersand of an escape already written is not escaped again. It
// lies outside the unnamed namespace because Element in SimPresets.cpp uses it too.
std::string PresetXmlText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

namespace {

std::string Status(int state) {
    return "<Status>" + std::to_string(state) + "</Status>";
}

// The presets a patrol start (12295) names in its PresetList, in order;
// the channel's own when it names none.
std::vector<int> PatrolPresets(const std::string& text, const PtzChannelSetup& s) {
    std::vector<int> presets;
    const std::size_t list = text.find("<PresetList>");
    const std::size_t end = text.find("</PresetList>");
    constexpr std::string_view kOpen = "<Preset>";
    // Without a list, `at` starts as npos and the loop never runs. The pattern includes the
    // closing bracket, so the list's own tag does not match. Numbers of 0 or less are skipped.
    for (std::size_t at = list == std::string::npos ? list : text.find(kOpen, list);
         at != std::string::npos && at < end; at = text.find(kOpen, at + 1))
        if (const int p = std::atoi(text.c_str() + at + kOpen.size()); p > 0) presets.push_back(p);
    // Also reached when the list is there but holds no number above 0.
    if (presets.empty())
        for (const auto& [number, name] : s.presets) presets.push_back(number);
    return presets;
}

}  // namespace

// Xml asks this first, so a command added to its switch must also be in kCommandIds or it is never
// reached.
bool SimPtz::Handles(int id) {
    for (const int known : kCommandIds)
        if (known == id) return true;
    return false;
}

// Replaces the whole setup, with nothing merged from the old one. TourOfStates follows under the
// same lock, so no request sees the new setup before it has run.
void SimPtz::SetChannel(uint16_t channel, PtzChannelSetup setup) {
    std::lock_guard lk(m_mutex);
    m_channels[channel] = std::move(setup);
    TourOfStates(channel);
}

// Uses find, so asking about an unknown channel does not create it; the caller gets a default
// setup. The result is a copy and needs no lock afterwards.
PtzChannelSetup SimPtz::Channel(uint16_t channel) const {
    std::lock_guard lk(m_mutex);
    const auto it = m_channels.find(channel);
    return it == m_channels.end() ? PtzChannelSetup{} : it->second;
}

// While set, Xml answers code 1 and Plain "ERROR" to the requests they recognise, before anything
// is changed or logged.
void SimPtz::SetFailing(bool failing) {
    std::lock_guard lk(m_mutex);
    m_failing = failing;
}

// Kept apart from the channel's setup and returned as given by Plain's display query.
void SimPtz::SetLensMode(uint16_t channel, std::string mode) {
    std::lock_guard lk(m_mutex);
    m_lensModes[channel] = std::move(mode);
}

// Entries read "1,3,50" (channel, preset, speed) from a numbered command. A plain one has the
// channel and then the request's value as sent, such as "1,3".
std::vector<std::string> SimPtz::GoTos() const {
    std::lock_guard lk(m_mutex);
    return m_goTos;
}

// Affects just the storing of a sequence: TourSet then answers -1 and PlainTour "ERROR", both
// before the stored sequence is touched. Tours can still be started and stopped.
void SimPtz::SetRefuseTourWrites(bool refuse) {
    std::lock_guard lk(m_mutex);
    m_refuseTourWrites = refuse;
}

// Entries look like "1 32859 3,5;10" from TourSet and "1 presetseqdwell=10" from PlainTour.
std::vector<std::string> SimPtz::TourWrites() const {
    std::lock_guard lk(m_mutex);
    return m_tourWrites;
}

std::vector<std::string> SimPtz::Moves() const {
    std::lock_guard lk(m_mutex);
    return m_moves;
}

std::vector<std::string> SimPtz::Tours() const {
    std::lock_guard lk(m_mutex);
    return m_tours;
}

// Reads the tour that StartTour or StopTour left behind, so it must be called after them. Presets
// 3 and 5 at 10 seconds on channel 2 give "2 start 3,5 10"; a tour without presets is logged as "2
// stop".
void SimPtz::LogTour(uint16_t channel) {
    const Tour& tour = m_motion[channel].tour;
    if (tour.presets.empty()) {
        m_tours.push_back(std::to_string(channel) + " stop");
        return;
    }
    std::string presets;
    for (const int p : tour.presets) presets += (presets.empty() ? "" : ",") + std::to_string(p);
    m_tours.push_back(std::to_string(channel) + " start " + presets + " " +
                      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(tour.dwell).count()));
}

std::optional<Reply> SimPtz::Xml(const Command& c) {
    // Tested before the lock and the failing switch, so a command of another part gets nullopt
    // even while failing.
    if (!Handles(c.id)) return std::nullopt;
    std::lock_guard lk(m_mutex);
    if (m_failing) return Reply{1, {}, false};
    // The status and sequence queries name their channel inside a CHList.
    if (c.id == 32859) return TourSet(c.text);
    // The plain parameter comes first and the text search is the fallback when it is missing or 0.
    // With neither, the number stays 0 and channel 0 is used like another.
    auto n = static_cast<uint16_t>(c.Param("CH", 0));
    if (n == 0) {
        const std::string& t = c.text;
        const auto at = t.find("<CH>");
        if (at != std::string::npos) n = static_cast<uint16_t>(std::atoi(t.c_str() + at + 4));
    }
    // An unconfigured channel is created here with the default setup, so queries about it are
    // answered rather than refused.
    PtzChannelSetup& s = m_channels[n];
    const std::string chTag = "<CHList><CH ID=\"" + std::to_string(n) + "\">";
    switch (c.id) {
        case 4101: {
            std::string list;
            // The position fields were escaped and wrapped when PresetXml stored them, so they go
            // in as they are; the name is kept raw and is escaped here.
            for (const auto& [number, name] : s.presets) {
                const auto at = s.presetPositions.find(number);
                list += "<Preset ID=\"" + std::to_string(number) + "\"><Name>" + PresetXmlText(name) +
                        "</Name>" + (at == s.presetPositions.end() ? std::string() : at->second) +
                        "</Preset>";
            }
            return Reply{0, "<PresetList>" + list + "</PresetList>", false};
        }
        case 32858: {
            std::string list;
            // The setup holds one dwell for the whole sequence, so each preset repeats it.
            for (int p : s.sequence)
                list += "<Preset ID=\"" + std::to_string(p) + "\" Dwell=\"" +
                        std::to_string(s.sequenceDwell) + "\"/>";
            return Reply{0,
                         chTag + "<SeqList><Seq ID=\"1\"><PresetList>" + list +
                             "</PresetList></Seq></SeqList></CH></CHList>",
                         false};
        }
        case 12299:
            return Reply{0, Status(s.patrolState), false};
        case 12307:
            return Reply{0, chTag + Status(s.sequenceState) + "</CH></CHList>", false};
        case 12302:
            return Reply{0, "<Mode4FishEye>" + s.fishEyeMode + "</Mode4FishEye>", false};
        case 12303:
            s.fishEyeMode = c.ParamText("Mode4FishEye");
            return Reply{0, {}, false};
        case 12289:
        case 12290:
        case 12291:
        case 12292:
        case 12293: {
            // All five commands are logged, with their parameters as sent, though just 12289 and
            // 12290 move the camera. Target is added only if the request has one.
            std::string what = std::to_string(n) + " " + std::to_string(c.id) +
                               " Direction=" + c.ParamText("Direction") + ",Speed=" + c.ParamText("Speed") +
                               ",Cont=" + c.ParamText("Cont");
            if (c.text.find("<Target>") != std::string::npos) what += ",Target=" + c.ParamText("Target");
            m_moves.push_back(what);
            const int direction = c.Param("Direction", 0), speed = c.Param("Speed", 1),
                      cont = c.Param("Cont", 0);
            if (c.id == 12289 || c.id == 12290) {
                // 12289 turns and 12290 zooms. Cont 2 stops that motion and leaves the other
                // running, 1 keeps it going, and other values make a single move.
                const bool turn = c.id == 12289;
                if (cont == 2)
                    StopMotion(n, turn, !turn);
                else if (turn)
                    Turn(n, direction, speed, cont == 1);
                else
                    Zoom(n, direction, speed, cont == 1);
            }
            return Reply{0, {}, false};
        }
        case 12297:
        case 12301:
        case 32814:
            return PresetXml(c, n, s);
        case 12294:
            m_goTos.push_back(std::to_string(n) + "," + c.ParamText("Preset") + "," + c.ParamText("Speed"));
            ReachPreset(n, c.Param("Preset", 0));
            return Reply{0, {}, false};
        case 12295:
        case 12305:
        case 12296:
        case 12306: {
            // For example 12296 gives patrol true and start false: patrolState becomes 0 and the
            // tour stops, while sequenceState keeps its value.
            const bool patrol = c.id == 12295 || c.id == 12296;
            const bool start = c.id == 12295 || c.id == 12305;
            (patrol ? s.patrolState : s.sequenceState) = start ? 1 : 0;
            if (!start)
                StopTour(n);
            else if (patrol)
                StartTour(n, PatrolPresets(c.text, s), int(c.Param("Time", kPatrolDwellSeconds)));
            else
                StartTour(n, s.sequence, s.sequenceDwell);
            // Comes after the start or stop, because it logs the tour as it now stands.
            LogTour(n);
            return Reply{0, {}, false};
        }
        default:
            return std::nullopt;
    }
}

// nullopt means the target is no camera request known here; "ERROR" means it was recognised and
// refused.
std::optional<std::string> SimPtz::Plain(const std::string& target) {
    // Called before this method locks, since PlainMove takes the mutex itself.
    if (target.rfind(kMove, 0) == 0) return PlainMove(Decode(target.substr(std::string(kMove).size())));
    if (target.rfind(kParam, 0) != 0) return std::nullopt;
    const std::string rest = Decode(target.substr(std::string(kParam).size()));
    const bool get = rest.rfind("get&group=camera_c", 0) == 0;
    const bool set = rest.rfind("set&camera_c", 0) == 0;
    if (!get && !set) return std::nullopt;
    // Cannot fail, as one of the two prefixes above matched; 8 is the length of "camera_c".
    const std::size_t from = rest.find("camera_c") + 8;
    const std::size_t display = rest.find(".display", from);
    // Only a query that ends in ".display" is taken: "get&group=camera_c2.display" reads channel
    // 2.
    if (get && display != std::string::npos && display + 8 == rest.size()) {
        const auto n = static_cast<uint16_t>(std::atoi(rest.substr(from, display - from).c_str()));
        std::lock_guard lk(m_mutex);
        if (m_failing) return std::string("ERROR");
        return "camera_c" + std::to_string(n) + ".display.lensmode=" + m_lensModes[n] + "\n";
    }
    const std::size_t dot = rest.find(".ptz", from);
    if (dot == std::string::npos) return std::nullopt;
    const auto n = static_cast<uint16_t>(std::atoi(rest.substr(from, dot - from).c_str()));
    const std::string group = "camera_c" + std::to_string(n) + ".ptz";
    // Keeps the leading dot: empty for the whole group, ".presetseq=1" for a setting. The
    // comparisons and the substr offsets below count on that dot.
    const std::string what = rest.substr(dot + 4);
    std::lock_guard lk(m_mutex);
    if (m_failing) return std::string("ERROR");
    PtzChannelSetup& s = m_channels[n];
    if (get && what.empty()) {
        std::string list;
        // A comma follows each entry, the last included: "1:Gate,2:Yard,".
        for (const auto& [number, name] : s.presets) list += std::to_string(number) + ":" + name + ",";
        return group + ".presetlist=" + list + "\n" + group + ".fisheyemode=" + s.fishEyeMode + "\n" + group +
               ".speedrange=" + s.speedRange + "\n" + group + ".moverange=" + s.moveRange + "\n" + group +
               ".movecontcap=" + std::to_string(s.moveContCap) + "\n" + group +
               ".zoomcontcap=" + std::to_string(s.zoomContCap) + "\n" + group +
               ".focuscontcap=" + std::to_string(s.focusContCap) + "\n" + group +
               ".iriscontcap=" + std::to_string(s.irisContCap) + "\n";
    }
    // Asked under the lock already held; nullopt means the parameter is not one of its own and the
    // tests below go on.
    if (std::optional<std::string> tour = PlainTour(n, get, set, what)) return tour;
    if (get && what == ".presetseq") return group + ".presetseq=" + (s.presetSeq ? "1" : "0") + "\n";
    if (get && what == ".presetseqlist") {
        std::string list;
        for (std::size_t k = 0; k < s.sequence.size(); ++k)
            list += (k ? "," : "") + std::to_string(s.sequence[k]);
        return group + ".presetseqlist=" + list + "\n";
    }
    if (set && what.rfind(".presetseq=", 0) == 0) {
        // Whatever is not exactly "0" counts as on, an empty value too.
        s.presetSeq = what.substr(11) != "0";
        // The stored dwell goes through PlainDwellSeconds here, while the numbered start 12305
        // hands it to StartTour unchanged.
        if (s.presetSeq)
            StartTour(n, s.sequence, PlainDwellSeconds(s.sequenceDwell));
        else
            StopTour(n);
        LogTour(n);
        return std::string("OK\n");
    }
    if (set && what.rfind(".fisheyemode=", 0) == 0) {
        s.fishEyeMode = what.substr(13);
        return std::string("OK\n");
    }
    if (set && what.rfind(".setpreset=", 0) == 0) return PlainStore(what.substr(11), s);
    if (set && what.rfind(".gotopreset=", 0) == 0) {
        // The log keeps the whole value, while atoi on the next line stops at the first character
        // that is no digit.
        m_goTos.push_back(std::to_string(n) + "," + what.substr(12));
        ReachPreset(n, std::atoi(what.c_str() + 12));
        return std::string("OK\n");
    }
    return std::nullopt;
}

}  // namespace simrec

namespace simrec {

// Expects a query that Plain has already decoded. Once the channel part is recognised the answer
// is "OK", even if no item leads to a movement.
std::optional<std::string> SimPtz::PlainMove(const std::string& query) {
    // camera_c<n>.ptz&<name>=<value>[&...]
    if (query.rfind("camera_c", 0) != 0) return std::nullopt;
    const std::size_t dot = query.find(".ptz&");
    if (dot == std::string::npos) return std::nullopt;
    const auto n = static_cast<uint16_t>(std::atoi(query.substr(8, dot - 8).c_str()));
    std::lock_guard lk(m_mutex);
    if (m_failing) return std::string("ERROR");
    // Logged as sent: "camera_c2.ptz&move=3&speed=5" gives "2 ptz move=3&speed=5". The 5 skips
    // ".ptz&".
    m_moves.push_back(std::to_string(n) + " ptz " + query.substr(dot + 5));
    // Its items: speed, move (a direction), zoom (0 in, 1 out) and the
    // continuous switches, "movecont=0" and "zoomcont=0" alone being stops.
    std::map<std::string, std::string> items;
    // A missing ampersand counts as the end of the query, so the last item is read and `from` then
    // passes the size, which ends the loop. Items without "=" are ignored, and a repeated name
    // keeps its last value.
    for (std::size_t from = dot + 5; from <= query.size();) {
        const std::size_t amp = std::min(query.find('&', from), query.size());
        const std::string item = query.substr(from, amp - from);
        if (const std::size_t eq = item.find('='); eq != std::string::npos)
            items[item.substr(0, eq)] = item.substr(eq + 1);
        from = amp + 1;
    }
    // Gives -1 for a missing or empty item, because 0 is a real value: zoom 0 is in, and movecont
    // 0 can be a stop.
    const auto value = [&](const char* key) {
        const auto it = items.find(key);
        return it == items.end() || it->second.empty() ? -1 : std::atoi(it->second.c_str());
    };
    // Lifts a missing speed, and also 0, to 1.
    const int speed = std::max(1, value("speed"));
    // A direction outranks the switch: "move=3&movecont=0" is a single move, and "movecont=0"
    // without a direction is a stop. Zoom is judged separately below, so one request can both turn
    // and zoom.
    if (value("move") >= 0)
        Turn(n, value("move"), speed, value("movecont") == 1);
    else if (value("movecont") == 0)
        StopMotion(n, true, false);
    if (value("zoom") >= 0)
        Zoom(n, value("zoom"), speed, value("zoomcont") == 1);
    else if (value("zoomcont") == 0)
        StopMotion(n, false, true);
    return std::string("OK\n");
}

}  // namespace simrec

namespace simrec {

// True means the line is a "ptz" line, good or bad. `why` holds the usage text from early on and
// is cleared at the very end, so each early return reports a refusal, and `out` is written just
// for a line that passed in full.
bool ParsePtzLine(const std::vector<std::string>& w, std::map<uint16_t, PtzChannelSetup>& out,
                  std::string& why) {
    if (w.empty() || w[0] != "ptz") return false;
    // Three digits at most, so atoi cannot overflow, and signs are refused.
    const auto number = [](const std::string& text, int lo, int hi, int& n) {
        if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
            return false;
        n = std::atoi(text.c_str());
        return n >= lo && n <= hi;
    };
    // Keeps empty items: "1,,2" gives "1", "" and "2", and the empty one is then refused by
    // `number`. There is at least one item, even for an empty text.
    const auto list = [](const std::string& text) {
        std::vector<std::string> items;
        std::size_t from = 0;
        for (std::size_t comma; (comma = text.find(',', from)) != std::string::npos; from = comma + 1)
            items.push_back(text.substr(from, comma - from));
        items.push_back(text.substr(from));
        return items;
    };
    int channel = 0;
    why =
        "cannot take \"ptz\": ptz <channel> presets=<n>:<name>,... [sequence=<n>,...] [patrol=0|1] "
        "[picture=position]";
    if (w.size() < 3 || !number(w[1], 1, 64, channel)) return true;
    PtzChannelSetup setup;
    for (std::size_t i = 2; i < w.size(); ++i) {
        // Splits at the first "=", so the value may contain more of them.
        const std::size_t eq = w[i].find('=');
        if (eq == std::string::npos) return true;
        const std::string key = w[i].substr(0, eq), value = w[i].substr(eq + 1);
        int n = 0;
        if (key == "presets") {
            for (const std::string& item : list(value)) {
                const std::size_t colon = item.find(':');
                // The size is tested before adding, so a ninth preset refuses the line. An empty
                // name does too.
                if (colon == std::string::npos || colon + 1 == item.size() ||
                    !number(item.substr(0, colon), 1, 255, n) || setup.presets.size() == 8)
                    return true;
                // Decoded after the split at commas, so "%2C" puts a comma into a name and "%20" a
                // blank.
                setup.presets.emplace_back(n, Decode(item.substr(colon + 1)));
            }
        } else if (key == "sequence") {
            for (const std::string& item : list(value)) {
                if (!number(item, 1, 255, n)) return true;
                setup.sequence.push_back(n);
            }
        } else if (key == "patrol" && number(value, 0, 1, n)) {
            setup.patrolState = n;
        } else if (key == "picture" && value == "position") {
            setup.positionPicture = true;
        } else {
            // Reached by unknown keys and also by a known key with a bad value, such as
            // "patrol=2", since those tests sit in the conditions above.
            return true;
        }
    }
    // Presets are required, but may stand after the other keys. Sequence numbers are not compared
    // with them.
    if (setup.presets.empty()) return true;
    why.clear();
    out[static_cast<uint16_t>(channel)] = std::move(setup);
    return true;
}

}  // namespace simrec

namespace simrec {

namespace {

// The value of attribute `name` in the element that starts at `from`.
std::string TourAttribute(const std::string& text, std::size_t from, const std::string& name) {
    // The end of the tag limits the search, so an attribute missing here is not taken from a later
    // element.
    const std::size_t end = text.find('>', from);
    const std::size_t at = text.find(" " + name + "=\"", from);
    if (at == std::string::npos || at > end) return {};
    // Skips the blank, the name, the equals sign and the opening quote: 5 characters for "ID".
    const std::size_t value = at + name.size() + 3;
    return text.substr(value, text.find('"', value) - value);
}

}  // namespace

// 32859: <CH ID="n"><SeqList><Seq ID="1"><PresetList><Preset ID="p" DwellTime="d"/>...
// (called with the lock held).
Reply SimPtz::TourSet(const std::string& text) {
    const std::size_t ch = text.find("<CH ID=\"");
    if (ch == std::string::npos) return Reply{1, {}, false};
    const auto n = static_cast<uint16_t>(std::atoi(TourAttribute(text, ch, "ID").c_str()));
    // Comes before the clear below, so a refused write keeps the old sequence.
    if (m_refuseTourWrites) return Reply{-1, {}, false};
    PtzChannelSetup& s = m_channels[n];
    s.sequence.clear();
    std::string presets;
    // The blank in the pattern keeps it from matching the list's own tag.
    for (std::size_t at = text.find("<Preset ", ch); at != std::string::npos;
         at = text.find("<Preset ", at + 1)) {
        s.sequence.push_back(std::atoi(TourAttribute(text, at, "ID").c_str()));
        // One dwell is stored for all, so the last one wins: 5 and then 10 leaves 10. With no
        // presets in the list, the sequence becomes empty and the old dwell stays.
        s.sequenceDwell = std::atoi(TourAttribute(text, at, "DwellTime").c_str());
        presets += (presets.empty() ? "" : ",") + std::to_string(s.sequence.back());
    }
    // Storing is all that happens; no tour is started or stopped here.
    m_tourWrites.push_back(std::to_string(n) + " 32859 " + presets + ";" + std::to_string(s.sequenceDwell));
    return Reply{0, {}, false};
}

// The plain stored sequence's parameters; nullopt for others (called with
// the lock held).
std::optional<std::string> SimPtz::PlainTour(uint16_t n, bool get, bool set, const std::string& what) {
    const std::string group = "camera_c" + std::to_string(n) + ".ptz";
    PtzChannelSetup& s = m_channels[n];
    if (get && what == ".presetseqdwell")
        return group + ".presetseqdwell=" + std::to_string(s.sequenceDwell) + "\n";
    const bool list = what.rfind(".presetseqlist=", 0) == 0;
    const bool dwell = what.rfind(".presetseqdwell=", 0) == 0;
    // Reading the list also leaves here with nullopt, and Plain answers it.
    if (!set || (!list && !dwell)) return std::nullopt;
    if (m_refuseTourWrites) return std::string("ERROR");
    const std::string value = what.substr(what.find('=') + 1);
    if (dwell) {
        s.sequenceDwell = std::atoi(value.c_str());
    } else {
        s.sequence.clear();
        // An empty value leaves the sequence empty, and a comma at the end adds nothing: "3,5,"
        // stores 3 and 5.
        for (std::size_t from = 0; from < value.size();) {
            const std::size_t comma = std::min(value.find(',', from), value.size());
            s.sequence.push_back(std::atoi(value.substr(from, comma - from).c_str()));
            from = comma + 1;
        }
    }
    // Drops the leading dot, giving "1 presetseqlist=3,5".
    m_tourWrites.push_back(std::to_string(n) + " " + what.substr(1));
    return std::string("OK\n");
}

}  // namespace simrec
