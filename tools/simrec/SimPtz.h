// The PTZ side of a simulated recorder: per channel its presets, the patrol
// of the Vorn family, the stored preset sequence and its run state, and the
// plain family's "presetseq" switch. It answers
//
//   XML  4101 preset list, 32858 stored sequence, 12299 patrol state,
//        12307 sequence state, 12302 fisheye view mode; 12294 go-to,
//        12295/12296 patrol start/stop, 12305/12306 sequence start/stop,
//        12303 fisheye view mode set (the state changes, RET 0); 12289-12293
//        move, zoom, focus, iris, auto pan (kept in Moves(), RET 0);
//        12297 the camera's position (Pan, Tilt, Zoom, Focus; none with
//        SetPosition's `empty`), 12301 a preset named (RET 0, or the RET of
//        SetPresetRefusal), 32814 the channel's preset list written: it
//        replaces the list, or is merged into it by number (SetListMerge),
//        and 4101 reports it
//   CGI  /param.cgi?action=get&group=camera_c<n>.ptz         presetlist, fisheyemode and the
//                                                            camera's PTZ ranges and capabilities
//        /param.cgi?action=set&camera_c<n>.ptz.gotopreset=p,s,name
//        /param.cgi?action=set&camera_c<n>.ptz.setpreset=p,name[&...lensmode=..&...]
//                                                            a preset stored into the list
//        /param.cgi?action=get&group=camera_c<n>.ptz.presetseq[list]
//        /param.cgi?action=set&camera_c<n>.ptz.presetseq=0|1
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
    // What a preset list written brought beside the names: number → the
    // PTZABS, Pan, Tilt, Zoom and Focus elements of its 4101 entry.
    std::map<int, std::string> presetPositions;
};

// A configuration line "ptz <channel> presets=1:Gate,2:Car%20park
// [sequence=1,2] [patrol=0|1]" (names escaped as in a URL, at most 8
// presets numbered 1..255): true when `words` is one (with `why` set when
// it cannot be taken), false for another key.
bool ParsePtzLine(const std::vector<std::string>& words, std::map<uint16_t, PtzChannelSetup>& out,
                  std::string& why);

// A name as XML text: &, <, > and the double quote as references.
std::string PresetXmlText(const std::string& text);

class SimPtz {
public:
    void SetChannel(uint16_t channel, PtzChannelSetup setup);
    PtzChannelSetup Channel(uint16_t channel) const;
    void SetFailing(bool failing);
    // What a two-lens camera shows ("both", "left", ...); empty by default.
    void SetLensMode(uint16_t channel, std::string mode);
    // The position 12297 reports; `empty`: a reply without one.
    void SetPosition(std::string pan, std::string tilt, std::string zoom, std::string focus,
                     bool empty = false);
    // The RET a preset named by 12301 gets (0: taken).
    void SetPresetRefusal(int ret);
    // A written list (32814) merged into the channel's by number instead of replacing it.
    void SetListMerge(bool merge);
    // Every go-to received: "channel,preset,speed[,name]".
    std::vector<std::string> GoTos() const;
    // Every move received, in order: "<channel> <id> <Param's children>"
    // for an XML command (as "Direction=3,Speed=5,Cont=1[,Target=left]"),
    // "<channel> ptz <query after the group>" for a plain one.
    std::vector<std::string> Moves() const;

    // The answer of an XML command of the PTZ family; nullopt for other ids.
    std::optional<Reply> Xml(const Command& command);
    // The answer of a plain request target; nullopt for other targets.
    std::optional<std::string> Plain(const std::string& target);

    // The XML commands answered here.
    static constexpr int kCommandIds[] = {4101,  32858, 12289, 12290, 12291, 12292, 12293,
                                          12294, 12295, 12296, 12299, 12302, 12303, 12305,
                                          12306, 12307, 12297, 12301, 32814};
    static bool Handles(int commandId);

private:
    std::optional<std::string> PlainMove(const std::string& query);
    // The preset commands (12297, 12301, 32814) under the lock.
    Reply PresetXml(const Command& command, uint16_t channel, PtzChannelSetup& s);
    std::string PlainStore(const std::string& query, PtzChannelSetup& s);

    mutable std::mutex m_mutex;
    std::map<uint16_t, PtzChannelSetup> m_channels;
    std::vector<std::string> m_goTos;
    std::vector<std::string> m_moves;
    std::map<uint16_t, std::string> m_lensModes;
    bool m_failing = false;
    std::string m_pan = "0", m_tilt = "0", m_zoom = "0", m_focus = "0";
    bool m_emptyPosition = false;
    int m_presetRefusal = 0;
    bool m_listMerge = false;
};

}  // namespace simrec
