// The event actions the operator configured per event group: the group's
// warning sound, a system-log row for the setting-change groups, and one
// notification text that the notification queues turn into mail, FTP and
// alert lines for the sender window (Module_PublicFunction::SendQueueStr_Set).
//
//   group  row  event                                 system log row
//   "S1"    0   system start and stop                 none
//   "S2"    1   system settings changed               "Modify Setting of System"
//   "S3"    2   recorder settings changed             "Modify Setting of Zelm"
//   "S4"    3   intelligent-detection settings        "Modify Setting of Recording"
//   "S5"    4   general settings changed              "Modify Setting of General"
//   "S6"    5   event settings changed                "Modify Setting of Event"
//   "E1"    6   motion or analytics event on a channel  none
//   "E2"    7   digital input on a channel            none
//
// The row of g_EventTrigger picks the sound (`warning`: 0 none, 1..3 the
// profile of g_ListenServer whose sWarningPath plays) and, in the queues,
// the mail, FTP and alert profiles. Row 8 belongs to no group.
//
// Runs on the UI thread inside the caller's handler and never waits: the
// sound plays asynchronously (EventSound()), the lines are sent on later
// ticks of the sender. Every step is guarded: a failure is one line in the
// system log under "Module_PublicFunction - RunEventAction" and the next
// step goes on; nothing is shown and nothing is reported to the caller.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace EventActions {

struct GroupRow {
    const char* id;
    int16_t row;             // of g_EventTrigger
    const char* logText;     // the system log row; nullptr none
    const char* notifyText;  // the notification; nullptr: built from the channel
};

inline constexpr std::array<GroupRow, 8> kGroups{{
    {"S1", 0, nullptr, "System Start/Stop"},
    {"S2", 1, "Modify Setting of System", "Modify Setting of System"},
    {"S3", 2, "Modify Setting of Zelm", "Modify Setting of Zelm"},
    {"S4", 3, "Modify Setting of Recording", "Modify Setting of Intelligent detection"},
    {"S5", 4, "Modify Setting of General", "Modify Setting of General"},
    {"S6", 5, "Modify Setting of Event", "Modify Setting of Event"},
    {"E1", 6, nullptr, nullptr},
    {"E2", 7, nullptr, nullptr},
}};

}  // namespace EventActions

namespace Module_PublicFunction {

// Carries out the actions of one event group (an ID not in the table, case
// sensitive, does nothing). The system groups ignore the channel (callers
// pass -1) and the text. "E1" and "E2" act on the channel GlobalChannel
// (recorder index * 64 + channel index): a recorder outside 0..15 or a
// channel outside 0..63 is one error line and nothing else; a channel
// without a camera address or a name is not configured, and nothing at all
// happens for it. Their notification is "NVR -<recorder number> CH-<channel
// number> " followed by the caller's text ("E1") or "Sensor Detect" ("E2").
// The sound comes first, then the log row, then the notification lines.
void RunEventAction(const std::string& group, int32_t globalChannel, const std::string& text);

}  // namespace Module_PublicFunction
