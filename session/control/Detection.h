// Detection settings, regions and events of a recorder's channels: the
// parsers of the poll replies that carry them and the two detection
// notifications (4099 begins, 4100 ends).
//
// Every number read from the recorder is checked against the table it
// indexes: channels outside 1..64, items beyond a list's capacity and region
// ids of 0 or less are skipped, so a hostile message cannot write outside
// the service's record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "session/control/ControlSeams.h"
#include "session/control/ServiceInfo.h"

struct XmluParser;

// One row of the detection event table.
struct DetectionRow {
    int type;
    uint32_t bit;  // ORed into the channel's status word
    int kind;      // display kind, -1 none
    int timer;     // expiry slot, -1 none
    int delayMs;
};
// The row of a detection type; nullptr for a type the table does not list.
const DetectionRow* FindDetectionRow(int type);

// Where a handler works: the service, its record and its display side.
struct DetectionContext {
    int service;
    ServiceInfo& info;
    ControlSeams& seams;
    int64_t nowMs;  // monotonic clock, for the expiry times
};

// A channel status word to report (channel 0: nothing to report).
struct StatusReport {
    int channel = 0;
    uint32_t status = 0;
};

// The list kinds of pcc_ParseROIList.
inline constexpr int kRoiObjects = 260, kRoiDirections = 261, kRoiLine = 262;
inline constexpr int kSimObjects = 8, kSimDirections = 16, kSimLine = 32;

void pcc_ParseDetectEnables(ServiceInfo& info, XmluParser& parser);
// Simulation 0 with kinds 260..262 (the channels' lists), simulation 1..4
// with kinds 8, 16, 32 (the lists below "Param"); anything else stores
// nothing.
void pcc_ParseROIList(ServiceInfo& info, XmluParser& parser, int kind, int simulation);
void pcc_ParseCurrentEvents(DetectionContext& context, XmluParser& parser);

// Notification 4099: → the status word to post, if any.
StatusReport pcc_OnDetectionEvent(DetectionContext& context, const char* text, std::size_t length);
// Notification 4100: → the status word to post when it changed.
StatusReport pcc_OnDetectionEventEnd(DetectionContext& context, const char* text, std::size_t length);
