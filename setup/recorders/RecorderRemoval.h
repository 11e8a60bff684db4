// Taking one recorder out of the setup program's configuration: its slot
// and everything that refers to it leave the working copies at once; what
// the device must be told waits for the save.
//
//   RecorderRemoval::RemoveZelm(index, copies, seams);   // index 0..15
//
// At once, in the working copies:
//   - the slot: free (empty address, name, account and type; ports 80 and
//     554; no channels, zone or summer time; no event support), marked
//     changed so the save rewrites the recorder's rows (a free slot has none)
//     and drops its recording index and event rows; its id stays;
//   - each of its 64 channels: empty texts, channel number c + 1, stream id
//     -1, HTTP port 80, power 1, no PTZ, detection or event set-up, presets
//     1 to 8 without names; its e-map icon back on no map (marked); its
//     detection settings back to their defaults (marked); its detection
//     regions dropped (DetectRegionLists::RedimROI, only when it had any);
//   - the recorder's e-map group and the sub-maps under it (by number: the
//     group of recorder 12 stays when recorder 1 goes) dropped
//     (EMapGroupList::ReDimEMapGroup);
//   - Seams::layoutsChanged: the login user's layouts lose the recorder.
// After the save's commit (WorkingCopies::DeferUntilSaved), with the
// account the slot held: a recorder with custom events gets
// "&customevent_c<n>=0" for each of its channels n; a "Zelm740" has every
// session entry naming it closed and freed, its session-needed flag
// cleared. Leaving without saving tells the device nothing and keeps the
// database as it was.
//
// On the user-interface thread; nothing here waits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/command/DeviceRequestRunner.h"
#include "common/config/Module_DB_Access_Zelm.h"

class WorkingCopies;

namespace RecorderRemoval {

inline constexpr const char* kSource = "Form_Initial - RemoveZelm";

struct Seams {
    // Where the events switch-off goes once saved; nullptr: the component
    // host's requests.
    std::function<DeviceRequests*()> requests;
    // Closes session `serviceId` on the session control; empty: the host's.
    std::function<void(long serviceId)> disconnectService;
    // The login user's layouts lose the recorder's channels
    // (LayoutRecords::AfterRecorderRemoved); empty: none are held.
    std::function<void()> layoutsChanged;
};

// The items of the events switch-off of a recorder of `channels` channels.
std::string CustomEventsOff(int channels);

void RemoveZelm(int16_t iZelmIndex, WorkingCopies& copies, const Seams& seams = {});

}  // namespace RecorderRemoval
