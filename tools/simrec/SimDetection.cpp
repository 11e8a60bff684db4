/*
 * Answers plain HTTP targets and XML commands out of one setup, and logs what it was sent.
 * Requests also change that setup: a camera item in a set shows up in the next get, and a stored
 * action list comes back when the list is asked for. The event settings answer depends on an
 * earlier command, whose channels are remembered for it. One mutex guards the setup and the logs,
 * and each public method holds it from start to end. Targets and command ids not handled here
 * yield nullopt, which leaves them to the caller.
 */
#include "tools/simrec/SimDetection.h"

#include "tools/simrec/SimRecorder.h"

#include <pugixml.hpp>

#include <cctype>
#include <cstdlib>

namespace simrec {

namespace {

// The get must match the whole target, while the set is matched as a prefix with its items behind
// it.
constexpr const char* kGet = "/event/basicevent.cgi?action=get";
constexpr const char* kSet = "/event/basicevent.cgi?action=set";
constexpr const char* kLimit = "/param.cgi?action=get&group=camera_c";
// Closes a limit query after the channel number, and is used again to build the item name in the
// answer.
constexpr const char* kLimitTail = ".event.eventlimit";

bool StartsWith(const std::string& s, const char* prefix) {
    // Searching backwards from position 0 can match only at the start, so the rest of the string
    // is not scanned.
    return s.rfind(prefix, 0) == 0;
}

// Writes the same attribute names that ParseActions reads, so a list that was set comes back
// unchanged. A new attribute has to be added in both places. The values are integers and need no
// escaping.
std::string ActionElement(const SimEventAction& a) {
    const auto at = [](const char* name, int v) {
        return std::string(" ") + name + "=\"" + std::to_string(v) + "\"";
    };
    return "<Action" + at("CH", a.ch) + at("Event", a.event) + at("ActionGroup", a.actionGroup) +
           at("TriggerID", a.triggerId) + at("Enable", a.enable) + at("DigitalOut", a.digitalOut) +
           at("Preset", a.preset) + at("DigitalOutID", a.digitalOutId) +
           at("DigitalOutState", a.digitalOutState) + at("DODuration", a.doDuration) +
           at("PresetDest", a.presetDest) + "/>";
}

std::vector<SimEventAction> ParseActions(const std::string& text, bool& ok) {
    std::vector<SimEventAction> out;
    pugi::xml_document doc;
    ok = doc.load_string(text.c_str());
    if (!ok) return out;
    // A missing node yields an empty one in pugixml, so well-formed text without this path gives
    // an empty list with `ok` true, and storing that clears the actions.
    for (pugi::xml_node n : doc.child("CMD").child("Param").child("ActionList").children("Action")) {
        SimEventAction a;
        // An absent attribute reads as 0, not as the default in SimEventAction: an action without
        // "Event" gets 0 rather than 2001.
        a.ch = n.attribute("CH").as_int();
        a.event = n.attribute("Event").as_int();
        a.actionGroup = n.attribute("ActionGroup").as_int();
        a.triggerId = n.attribute("TriggerID").as_int();
        a.enable = n.attribute("Enable").as_int();
        a.digitalOut = n.attribute("DigitalOut").as_int();
        a.preset = n.attribute("Preset").as_int();
        a.digitalOutId = n.attribute("DigitalOutID").as_int();
        a.digitalOutState = n.attribute("DigitalOutState").as_int();
        a.doDuration = n.attribute("DODuration").as_int();
        a.presetDest = n.attribute("PresetDest").as_int();
        out.push_back(a);
    }
    return out;
}

std::string PercentDecoded(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Both digits must be there and be hexadecimal, which also keeps std::stoi from throwing;
        // any other "%" is copied as it stands. "1%2C2" becomes "1,2".
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::vector<uint16_t> MotionChannels(const std::string& text) {
    std::vector<uint16_t> out;
    pugi::xml_document doc;
    // Text that does not parse gives no channels, so the next 4113 answers with an empty list.
    if (!doc.load_string(text.c_str())) return out;
    for (pugi::xml_node n :
         doc.child("CMD").child("Param").child("MotionDetectList").children("MotionDetect"))
        out.push_back(static_cast<uint16_t>(n.attribute("CH").as_int()));
    return out;
}

}  // namespace

std::vector<std::string> SimDetection::MotionSets() const {
    std::lock_guard lk(m_mutex);
    // The copy is made before the lock is released, so the caller's list does not change with
    // later requests.
    return m_motionSets;
}

void SimDetection::Set(DetectionSetup setup) {
    std::lock_guard lk(m_mutex);
    // Replaces the whole setup, including cameras and actions that requests have changed. The
    // logs, the custom-event switches and the remembered motion channels stay.
    m_setup = std::move(setup);
}

DetectionSetup SimDetection::Setup() const {
    std::lock_guard lk(m_mutex);
    // Includes what requests have changed since the last Set().
    return m_setup;
}

std::vector<std::string> SimDetection::Sets() const {
    std::lock_guard lk(m_mutex);
    return m_sets;
}

std::map<uint16_t, std::string> SimDetection::CustomEvents() const {
    std::lock_guard lk(m_mutex);
    return m_custom;
}

std::vector<std::string> SimDetection::ActionSets() const {
    std::lock_guard lk(m_mutex);
    return m_actionSets;
}

std::vector<long long> SimDetection::Reloads() const {
    std::lock_guard lk(m_mutex);
    return m_reloads;
}

std::optional<DetectionHttpAnswer> SimDetection::Plain(const std::string& target) {
    std::lock_guard lk(m_mutex);
    if (target == kGet) {
        std::string body = "OK\nzelm=" + m_setup.target;
        for (const auto& [ch, value] : m_setup.cameras)
            body += ";camera_c" + std::to_string(ch) + "=" + value;
        return DetectionHttpAnswer{200, body + "\n", false};
    }
    if (StartsWith(target, kSet)) {
        // The rest normally begins with "&", so the first item is empty and skipped below. For
        // "&camera_c3=1%2C2" the second pass takes the item and stores "1,2" for channel 3.
        std::string query = target.substr(std::string(kSet).size());
        std::string firstKey;
        for (size_t from = 0; from < query.size();) {
            size_t next = query.find('&', from);
            if (next == std::string::npos) next = query.size();
            const std::string item = query.substr(from, next - from);
            from = next + 1;
            if (item.empty()) continue;
            // Logged as sent, before decoding, with one entry per item: a request with two items
            // leaves two entries.
            m_sets.push_back(item);
            const size_t eq = item.find('=');
            const std::string key = item.substr(0, eq);
            if (firstKey.empty()) firstKey = key;
            // The 13 here and the 8 below are the lengths of the prefixes, so std::atoi starts at
            // the channel number. A custom-event value is kept undecoded, a camera value is
            // decoded.
            if (eq != std::string::npos && StartsWith(key, "customevent_c"))
                m_custom[static_cast<uint16_t>(std::atoi(key.c_str() + 13))] = item.substr(eq + 1);
            if (eq != std::string::npos && StartsWith(key, "camera_c"))
                m_setup.cameras[static_cast<uint16_t>(std::atoi(key.c_str() + 8))] =
                    PercentDecoded(item.substr(eq + 1));
        }
        // The items are already stored by now, so `setAnswer` decides only what the sender is
        // told.
        switch (m_setup.setAnswer) {
            case SetAnswer::Accept:
                return DetectionHttpAnswer{200, "OK\n" + firstKey + "=\n", false};
            case SetAnswer::Value:
                return DetectionHttpAnswer{200, "OK\n" + firstKey + "=4\n", false};
            case SetAnswer::Code5341:
                return DetectionHttpAnswer{200, "-5341\n", false};
            case SetAnswer::Error:
                return DetectionHttpAnswer{200, "ERROR", false};
            case SetAnswer::ErrorPage:
                return DetectionHttpAnswer{500, "Internal Server Error", false};
            case SetAnswer::NoAnswer:
                return DetectionHttpAnswer{200, {}, true};
        }
    }
    if (StartsWith(target, kLimit) && target.size() > std::string(kLimitTail).size() &&
        target.compare(target.size() - std::string(kLimitTail).size(), std::string::npos, kLimitTail) == 0) {
        // What stands between prefix and tail, "3" for camera_c3.event.eventlimit. The answer
        // repeats this text as sent; only the lookup uses it as a number.
        const std::string number =
            target.substr(std::string(kLimit).size(),
                          target.size() - std::string(kLimit).size() - std::string(kLimitTail).size());
        const auto ch = static_cast<uint16_t>(std::atoi(number.c_str()));
        const auto it = m_setup.eventLimits.find(ch);
        const std::string limit = it == m_setup.eventLimits.end() ? "1" : it->second;
        return DetectionHttpAnswer{200, "OK\ncamera_c" + number + kLimitTail + "=" + limit + "\n", false};
    }
    return std::nullopt;
}

std::optional<Reply> SimDetection::Xml(const Command& command) {
    std::lock_guard lk(m_mutex);
    switch (command.id) {
        case 32777: {
            switch (m_setup.listAnswer) {
                case ListAnswer::NegativeRet:
                    return Reply{-5, {}, false};
                case ListAnswer::NoList:
                    return Reply{0, {}, false};
                case ListAnswer::EmptyList:
                    return Reply{0, "<ActionList></ActionList>", false};
                case ListAnswer::List:
                    break;
            }
            // Only ListAnswer::List gets this far; the other kinds have returned above.
            std::string list;
            for (const SimEventAction& a : m_setup.actions) list += ActionElement(a);
            return Reply{0, "<ActionList>" + list + "</ActionList>", false};
        }
        case 32775: {
            // Logged before any refusal, so ActionSets() also shows the lists that were turned
            // down.
            m_actionSets.push_back(command.text);
            if (m_setup.refuseActionSet) return Reply{-1, {}, false};
            bool ok = false;
            std::vector<SimEventAction> actions = ParseActions(command.text, ok);
            // The stored actions are replaced only after a successful parse, so a refused list
            // leaves the old one in force.
            if (!ok) return Reply{-1, {}, false};
            m_setup.actions = std::move(actions);
            return Reply{0, {}, false};
        }
        case 40963:
            m_reloads.push_back(command.Param("Type", -1));
            return Reply{0, {}, false};
        case 32788:
            m_motionSets.push_back(command.text);
            // Replaces the channels of the command before it rather than adding to them.
            m_motionChannels = MotionChannels(command.text);
            return Reply{0, {}, false};
        case 4113: {
            std::string list;
            // Keeps the order and any repeats of the motion settings. With channels 1 and 2 and
            // `failingChannels` holding 2, channel 1 gets MDRet 0 and channel 2 gets 1. Before the
            // first 32788 the list is empty.
            for (uint16_t ch : m_motionChannels)
                list += "<CH ID=\"" + std::to_string(ch) + "\" MDRet=\"" +
                        (m_setup.failingChannels.count(ch) ? "1" : "0") + "\"/>";
            return Reply{0, "<CHList>" + list + "</CHList>", false};
        }
        default:
            return std::nullopt;
    }
}

}  // namespace simrec
