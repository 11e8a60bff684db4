// The motion-event side of a simulated recorder: what its cameras report of
// their own motion, its custom-event switches and its channel event-action
// list. It answers
//
//   CGI  /event/basicevent.cgi?action=get      "OK\nzelm=<target>;camera_c1=<v>;..."
//        /event/basicevent.cgi?action=set&<key>=<value>[&...]
//                                              kept in Sets() and in the
//                                              switches; answered by `setAnswer`
//        /param.cgi?action=get&group=camera_c<n>.event.eventlimit
//                                              "OK\ncamera_c<n>.event.eventlimit=<limit>"
//   XML  32777 the action list (`listAnswer`), 32775 replaces it (RET -1 with
//        `refuseActionSet`), 40963 a reload (kept in Reloads()), 32788 the
//        cameras' motion settings (kept in MotionSets()), 4113 the event
//        settings: "<CHList><CH ID=.. MDRet=../></CHList>" for the channels
//        of the last 32788, MDRet 1 for those in `failingChannels`
// A set of "camera_c<n>" items changes what the get reports for camera n.
//
// Any thread may call every member.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace simrec {

struct Command;
struct Reply;

// One action of the event-action list, the attributes of its element.
struct SimEventAction {
    int ch = 1;
    int event = 2001;
    int actionGroup = 1, triggerId = 0, enable = 1, digitalOut = 0, preset = 0, digitalOutId = 0,
        digitalOutState = 0, doDuration = 10, presetDest = 0;
};

// How a custom-event set is answered.
enum class SetAnswer {
    Accept,     // "OK\n<first key>=" : taken
    Value,      // "OK\n<first key>=4": a value on the second line
    Code5341,   // "-5341"
    Error,      // "ERROR"
    ErrorPage,  // 500 and a page
    NoAnswer,   // nothing ever comes
};

// How the action list (32777) is answered.
enum class ListAnswer {
    List,         // the table
    EmptyList,    // an ActionList without actions
    NoList,       // no ActionList at all
    NegativeRet,  // RET -5
};

struct DetectionSetup {
    std::string target = "1";  // the recorder item's value
    // Each camera's motion value by channel ("0", "1", "2", "1,2"), reported
    // in channel order.
    std::map<uint16_t, std::string> cameras;
    std::map<uint16_t, std::string> eventLimits;  // by channel; "1" when not named
    std::vector<SimEventAction> actions;
    SetAnswer setAnswer = SetAnswer::Accept;
    ListAnswer listAnswer = ListAnswer::List;
    bool refuseActionSet = false;
    std::set<uint16_t> failingChannels;  // their motion setting fails (4113)
};

// A plain answer: its status, its body, or none at all.
struct DetectionHttpAnswer {
    int status = 200;
    std::string body;
    bool silent = false;
};

class SimDetection {
public:
    void Set(DetectionSetup setup);
    DetectionSetup Setup() const;
    // Every set query received ("customevent_c3=1"), in order.
    std::vector<std::string> Sets() const;
    // The custom-event switch of each channel as last set ("1" / "0").
    std::map<uint16_t, std::string> CustomEvents() const;
    // Every 32775 received, whole, and the reload types of 40963.
    std::vector<std::string> ActionSets() const;
    std::vector<long long> Reloads() const;
    // Every 32788 received, whole.
    std::vector<std::string> MotionSets() const;

    std::optional<DetectionHttpAnswer> Plain(const std::string& target);
    std::optional<Reply> Xml(const Command& command);

private:
    mutable std::mutex m_mutex;
    DetectionSetup m_setup;
    std::vector<std::string> m_sets;
    std::map<uint16_t, std::string> m_custom;
    std::vector<std::string> m_actionSets;
    std::vector<long long> m_reloads;
    std::vector<std::string> m_motionSets;
    std::vector<uint16_t> m_motionChannels;  // of the last 32788
};

}  // namespace simrec
