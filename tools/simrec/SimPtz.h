// The PTZ side of a simulated recorder: per channel its presets, the patrol
// of the Vorn family, the stored preset sequence and its run state, and the
// plain family's "presetseq" switch. It answers
//
//   XML  4101 preset list, 32858 stored sequence, 32859 stored sequence set
//        (kept; RET 0, or RET -1 while tour writes are refused), 12299 patrol state,
//        12307 sequence state, 12302 fisheye view mode; 12294 go-to,
//        12295/12296 patrol start/stop (the presets of its PresetList, or
//        else the channel's, each held its Time), 12305/12306 stored
//        sequence start/stop, 12303 fisheye view mode set (the state
//        changes, RET 0); 12289-12293
//        move, zoom, focus, iris, auto pan (kept in Moves(), RET 0);
//        12297 the camera's position (Pan, Tilt, Zoom, Focus: where it
//        looks, or SetPosition's; none with its `empty`), 12301 a preset named (RET 0, or the RET of
//        SetPresetRefusal), 32814 the channel's preset list written: it
//        replaces the list, or is merged into it by number (SetListMerge),
//        and 4101 reports it
//   CGI  /param.cgi?action=get&group=camera_c<n>.ptz         presetlist, fisheyemode and the
//                                                            camera's PTZ ranges and capabilities
//        /param.cgi?action=set&camera_c<n>.ptz.gotopreset=p,s,name
//        /param.cgi?action=set&camera_c<n>.ptz.setpreset=p,name[&...lensmode=..&...]
//                                                            a preset stored into the list
//        /param.cgi?action=get&group=camera_c<n>.ptz.presetseq[list]
//        /param.cgi?action=set&camera_c<n>.ptz.presetseq=0|1       the stored sequence stopped or run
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
// It keeps where each camera looks (Position): a step moves it at once, a
// continuous move runs on the process clock until its stop, home looks
// straight ahead, a go-to turns to the preset's place and names the preset
// until the next move. A running patrol or stored sequence (a tour) turns
// the camera to its first preset at its start and on to the next one each
// dwell, on the process clock, round and round until its stop; the stored
// sequence's dwell is in seconds by XML and a position of the setup
// program's dwell choice (1, 2, 3, 5, 10, 20, 30, 45 or 60 s) by the plain
// parameter. A move or go-to ends a running tour, as on a real camera, and
// its state reads stopped. A channel set up with `picture=position` shows
// where it looks in its live picture (SimPtzPicture.h).
//
// Any thread may call every member.
#pragma once

#include <chrono>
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
    bool positionPicture = false;  // the live picture drawn from the position
    // The stored sequence's dwell as the family writes it: seconds by XML,
    // the position 0-8 of the setup program's dwell choice by the plain
    // parameter.
    int sequenceDwell = 5;
};

// Where a camera looks. Pan in degrees from -180 to 180 (it wraps), tilt
// from -90 to 90, zoom from 1 to 20 times.
struct PtzPosition {
    double pan = 0, tilt = 0, zoom = 1;
    std::string preset;  // "<number> <name>" of the preset reached, until a move
    bool operator==(const PtzPosition&) const = default;
};

// A configuration line "ptz <channel> presets=1:Gate,2:Car%20park
// [sequence=1,2] [patrol=0|1] [picture=position]" (names escaped as in a
// URL, at most 8 presets numbered 1..255): true when `words` is one (with
// `why` set when it cannot be taken), false for another key.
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
    // The position 12297 reports instead of where the camera looks;
    // `empty`: a reply without one.
    void SetPosition(std::string pan, std::string tilt, std::string zoom, std::string focus,
                     bool empty = false);
    // The RET a preset named by 12301 gets (0: taken).
    void SetPresetRefusal(int ret);
    // A written list (32814) merged into the channel's by number instead of replacing it.
    void SetListMerge(bool merge);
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
    // Every tour started or stopped, in order: "<channel> start <presets>
    // <dwell seconds>" (as "1 start 1,2,3 5") and "<channel> stop".
    std::vector<std::string> Tours() const;
    // True when the channel's live picture shows its position.
    bool PositionPicture(uint16_t channel) const;
    // Where the channel's camera looks now (on rt::GetClock()).
    PtzPosition Position(uint16_t channel) const;
    // The place preset `number` turns a camera to.
    static PtzPosition PresetPlace(int number);

    // The answer of an XML command of the PTZ family; nullopt for other ids.
    std::optional<Reply> Xml(const Command& command);
    // The answer of a plain request target; nullopt for other targets.
    std::optional<std::string> Plain(const std::string& target);

    // The XML commands answered here.
    static constexpr int kCommandIds[] = {4101,  32858, 32859, 12289, 12290, 12291, 12292,
                                          12293, 12294, 12295, 12296, 12299, 12302, 12303,
                                          12305, 12306, 12307, 12297, 12301, 32814};
    static bool Handles(int commandId);

private:
    std::optional<std::string> PlainMove(const std::string& query);
    // The preset commands (12297, 12301, 32814) under the lock.
    Reply PresetXml(const Command& command, uint16_t channel, PtzChannelSetup& s);
    std::string PlainStore(const std::string& query, PtzChannelSetup& s);

    // A tour running: its presets in order, each held `dwell`, from `since`.
    struct Tour {
        std::vector<int> presets;
        std::chrono::microseconds dwell{0};
        std::chrono::microseconds since{0};
    };
    // A camera's place and the continuous movements running, in degrees
    // (zoom: times) a second, since `since`, or the tour that turns it.
    struct Motion {
        PtzPosition at;
        double panRate = 0, tiltRate = 0, zoomRate = 0;
        std::chrono::microseconds since{0};
        Tour tour;
    };
    // Where `m` brings the camera of `channel` by `now`; mutex held.
    PtzPosition PlaceAt(uint16_t channel, const Motion& m, std::chrono::microseconds now) const;
    // Brings the place up to now; mutex held.
    Motion& MotionNow(uint16_t channel);
    // A move of direction `direction` (0 home, 1 left, 2 right, 3 up, 4
    // down, 5-8 up-left, up-right, down-left, down-right) or a zoom (0 in,
    // 1 out): a step, a continuous start or the stop; mutex held.
    void Turn(uint16_t channel, int direction, int speed, bool continuous);
    void Zoom(uint16_t channel, int direction, int speed, bool continuous);
    void StopMotion(uint16_t channel, bool panTilt, bool zoom);
    void ReachPreset(uint16_t channel, int number);
    // A patrol's dwell when its start names none, and the seconds of a
    // plain dwell position.
    static constexpr int kPatrolDwellSeconds = 5;
    static int PlainDwellSeconds(int position);
    // The tour's start ("<channel> start ...") or stop into Tours(). Mutex held.
    void LogTour(uint16_t channel);
    // The place of preset `number`, named as the channel names it.
    PtzPosition NamedPresetPlace(uint16_t channel, int number) const;
    // A tour over `presets` each held `dwellSeconds` (at least 1) from now,
    // or none when `presets` is empty; the camera stays where the tour
    // brought it when it stops. Mutex held.
    void StartTour(uint16_t channel, std::vector<int> presets, int dwellSeconds);
    void StopTour(uint16_t channel);
    // A move or go-to: a running tour ends, its state stopped. Mutex held.
    void EndTourByHand(uint16_t channel);
    // The tour the channel's states ask for (patrol, stored sequence, plain
    // switch), started afresh, or none. Mutex held.
    void TourOfStates(uint16_t channel);
    std::map<uint16_t, Motion> m_motion;
    Reply TourSet(const std::string& text);
    std::optional<std::string> PlainTour(uint16_t n, bool get, bool set, const std::string& what);

    mutable std::mutex m_mutex;
    std::map<uint16_t, PtzChannelSetup> m_channels;
    std::vector<std::string> m_goTos;
    std::vector<std::string> m_moves;
    std::vector<std::string> m_tourWrites;
    std::vector<std::string> m_tours;
    bool m_refuseTourWrites = false;
    std::map<uint16_t, std::string> m_lensModes;
    bool m_failing = false;
    std::string m_pan = "0", m_tilt = "0", m_zoom = "0", m_focus = "0";
    bool m_emptyPosition = false;
    bool m_positionSet = false;  // SetPosition called: 12297 reports its values
    int m_presetRefusal = 0;
    bool m_listMerge = false;
};

}  // namespace simrec
