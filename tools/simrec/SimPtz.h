// The PTZ side of a simulated recorder: per channel its presets, the patrol
// of the Vorn family, the stored preset sequence and its run state, and the
// plain family's "presetseq" switch. It answers
//
//   XML  4101 preset list, 32858 stored sequence, 32859 stored sequence set
//        (kept; RET 0, or RET -1 while tour writes are refused), 12299 patrol state,
//        12307 sequence state, 12302 fisheye view mode; 12294 go-to,
//        12295/12296 patrol start/stop, 12305/12306 sequence start/stop,
//        12303 fisheye view mode set (the state changes, RET 0); 12289-12293
//        move, zoom, focus, iris, auto pan (kept in Moves(), RET 0)
//   CGI  /param.cgi?action=get&group=camera_c<n>.ptz         presetlist, fisheyemode and the
//                                                            camera's PTZ ranges and capabilities
//        /param.cgi?action=set&camera_c<n>.ptz.gotopreset=p,s,name
//        /param.cgi?action=get&group=camera_c<n>.ptz.presetseq[list]
//        /param.cgi?action=set&camera_c<n>.ptz.presetseq=0|1
//        /param.cgi?action=get&group=camera_c<n>.ptz.presetseqdwell
//        /param.cgi?action=set&camera_c<n>.ptz.presetseqlist=<p>,...|presetseqdwell=<d>
//                                                            ("ERROR" while tour writes are refused)
//        /param.cgi?action=set&camera_c<n>.ptz.fisheyemode=<mode>
//        /param.cgi?action=get&group=camera_c<n>.display           lensmode
//        /ptz/ptz.cgi?camera_c<n>.ptz&<name>=<value>[&...]         a move (kept in Moves())
//
// where a plain channel id n is the channel number. Fault: `failing` answers
// every one of them with RET 1 or "ERROR" and changes nothing.
//
// Any thread may call every member.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace simrec {

struct Command;
struct Reply;

struct PtzChannelSetup {
    std::vector<std::pair<int, std::string>> presets;  // number, name, in the reply's order
    int patrolState = 0;                               // 0 stopped, 1 running, others as set
    std::vector<int> sequence;                         // presets of the stored sequence 1
    int sequenceState = 0;
    bool presetSeq = false;  // the plain switch
    std::string fishEyeMode = "original";
    // What the plain family's PTZ group reports of the camera.
    std::string speedRange = "1,8";
    std::string moveRange = "-180,180,-90,90";
    int moveContCap = 1, zoomContCap = 1, focusContCap = 0, irisContCap = 0;
    // The stored sequence's dwell as the family writes it: seconds by XML,
    // the position 0-8 of the setup program's dwell choice by the plain
    // parameter.
    int sequenceDwell = 5;
};

// A configuration line "ptz <channel> presets=1:Gate,2:Car%20park
// [sequence=1,2] [patrol=0|1]" (names escaped as in a URL, at most 8
// presets numbered 1..255): true when `words` is one (with `why` set when
// it cannot be taken), false for another key.
bool ParsePtzLine(const std::vector<std::string>& words, std::map<uint16_t, PtzChannelSetup>& out,
                  std::string& why);

class SimPtz {
public:
    void SetChannel(uint16_t channel, PtzChannelSetup setup);
    PtzChannelSetup Channel(uint16_t channel) const;
    void SetFailing(bool failing);
    // What a two-lens camera shows ("both", "left", ...); empty by default.
    void SetLensMode(uint16_t channel, std::string mode);
    // Every go-to received: "channel,preset,speed[,name]".
    std::vector<std::string> GoTos() const;
    // A stored sequence written refused ("ERROR", RET -1), nothing kept.
    void SetRefuseTourWrites(bool refuse);
    // Every stored-sequence write taken, in order: "<channel> 32859 <presets>;<dwell>"
    // for the XML command, "<channel> presetseqlist=<presets>" or
    // "<channel> presetseqdwell=<dwell>" for a plain one.
    std::vector<std::string> TourWrites() const;
    // Every move received, in order: "<channel> <id> <Param's children>"
    // for an XML command (as "Direction=3,Speed=5,Cont=1[,Target=left]"),
    // "<channel> ptz <query after the group>" for a plain one.
    std::vector<std::string> Moves() const;

    // The answer of an XML command of the PTZ family; nullopt for other ids.
    std::optional<Reply> Xml(const Command& command);
    // The answer of a plain request target; nullopt for other targets.
    std::optional<std::string> Plain(const std::string& target);

    // The XML commands answered here.
    static constexpr int kCommandIds[] = {4101,  32858, 32859, 12289, 12290, 12291, 12292, 12293, 12294,
                                          12295, 12296, 12299, 12302, 12303, 12305, 12306, 12307};
    static bool Handles(int commandId);

private:
    std::optional<std::string> PlainMove(const std::string& query);
    Reply TourSet(const std::string& text);
    std::optional<std::string> PlainTour(uint16_t n, bool get, bool set, const std::string& what);

    mutable std::mutex m_mutex;
    std::map<uint16_t, PtzChannelSetup> m_channels;
    std::vector<std::string> m_goTos;
    std::vector<std::string> m_moves;
    std::vector<std::string> m_tourWrites;
    bool m_refuseTourWrites = false;
    std::map<uint16_t, std::string> m_lensModes;
    bool m_failing = false;
};

}  // namespace simrec
