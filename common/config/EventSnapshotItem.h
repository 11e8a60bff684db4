// The record of the service window's event-snapshot job: which event's
// picture is wanted next and where it goes. The job owns it; the event-log
// query that picks the next event without a picture fills it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct EventSnapshotItem {
    // State of a picture request to a Vorn-family recorder: 0 none, 6 a
    // request is to be sent.
    int16_t iStatus = 0;
    std::string sFolder;     // folder for the event picture
    std::string sFileName;   // picture file name without extension
    int16_t iZelm = -1;      // recorder index (number - 1); -1 while the job is idle
    int16_t iCH = 0;         // channel index (number - 1)
    int32_t lTimeStamp = 0;  // TimeStamp of the event whose picture is wanted
    // When the Vorn-family request was started: seconds since 1970 on the
    // local clock.
    int32_t lRequestTime = 0;
};

// One element; the job keeps its record at index 0.
extern std::array<EventSnapshotItem, 1> g_EventSnapshotItem;
