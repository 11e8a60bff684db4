// The two pending-command tables and their completion: a sender claims an
// entry, sends asynchronously and stores the handle; the control's
// completion event marks the entry done; the host's 100 ms tick takes one
// done entry of each table (lowest index first), routes it, releases the
// handle and frees the entry.
//
//   int16_t i = Module_PublicFunction::GetEmptyRecSyncArray(1);
//   if (i >= 0) g_VornRecSyncArray[i].lHandleID = ctrl.GeneralCGI(...);
//   ... event:  ControlVorn::CGITransmitResponse(h, status);
//   ... tick:   ControlZelm::GetZelmGroupReturn(ctrl, routeGroup);
//               ControlVorn::GetVornXMLReturn(ctrl, routeTransmit);
//
// Bounds of our own: a table holds at most kMaxPendingEntries; an entry left
// pending past the control's request time-out plus kOverdueMarginSec
// completes as failed (kOverdueStatus), so a lost event never pins an entry;
// a release the control answers "busy" (-3) is tried again on later ticks.
//
// The control is any type with the members of tamblet::CTamblet2Ctrl used
// below, so the command layer does not link the component.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/runtime/RecSyncArray.h"

inline constexpr std::size_t kMaxPendingEntries = 512;
inline constexpr int32_t kOverdueMarginSec = 10;
inline constexpr int32_t kOverdueStatus = -163;  // the control's time-out status
inline constexpr int32_t kReleaseBusy = -3;
// The kind of group commands whose answer nobody reads (GroupCommandSend.h):
// each tick gives every completed one back to the pool, none is routed.
inline constexpr const char* kNoReplyKind = "NoReply";

namespace Module_PublicFunction {

// Entry for a new request: mode 0 group table, 1 transmit table. The entry
// comes back claimed (bInUse true). -1 for another mode or a full table.
int16_t GetEmptyRecSyncArray(int16_t mode);
// Lowest free entry (handle below 0, not in use) or -1.
int16_t CheckZelmRecSyncArray();
int16_t CheckVornRecSyncArray();
// Lowest entry holding the handle or -1.
int16_t GetCanUsageZelmGroupReturn(int32_t lHandleID);
// Lowest done entry holding a handle, its done flag cleared; -1 when none.
int16_t GetValidZelmGroupReturnArrayIndex();
int16_t GetValidVornXMLReturnArrayIndex();
// True when the group table holds a request of recorder number zelmNum.
bool CheckZelmRecSyncing(int32_t zelmNum);

}  // namespace Module_PublicFunction

// Routes one taken entry (the table's entry, its index). Set by the host. A
// route that may grow the table must not keep the reference past that.
using PendingRoute = std::function<void(RecSyncItem&, int16_t)>;

namespace PendingCommands {

// Claims an entry of table `mode` (0 group, 1 transmit) for a request of
// recorder number zelmNum, sends the request with `send` (→ the control's
// handle) and keeps the handle, group and kind in the entry. → the entry,
// or -1 when the table is full or the control refused (the entry is freed
// again). The completion comes through the table's tick as for any entry.
int16_t SendPending(int16_t mode, int32_t zelmNum, int32_t groupId, const std::string& kind,
                    const std::function<int32_t()>& send);

// Entries whose handle has been pending longer than timeoutSec plus the
// margin are marked done with kOverdueStatus. Pending time counts from the
// first tick that sees the handle.
void ExpireOverdue(std::vector<RecSyncItem>& table, int32_t timeoutSec);

}  // namespace PendingCommands

namespace ControlZelm {

// Completion event of a group command.
void CGIGroupResponse(int32_t lHandleID, int32_t lGroupID, int32_t lReturnStatus);
// Clears the entry: numbers 0 (recorder number too), texts empty, handle -1.
void FreeZelmRecSyncEntry(int16_t index);

// One tick of the group table: every done entry of kNoReplyKind has its
// handle released (mode 0) and is freed; then the next done entry is routed
// whatever its status, its handle released and the entry freed.
template <class Control>
void GetZelmGroupReturn(Control& ctrl, const PendingRoute& route) {
    PendingCommands::ExpireOverdue(g_ZelmRecSyncArray, ctrl.CGITimeout());
    for (std::size_t k = 0; k < g_ZelmRecSyncArray.size(); ++k) {
        const RecSyncItem& e = g_ZelmRecSyncArray[k];
        if (!e.bDone || e.lHandleID < 0 || e.sKind != kNoReplyKind) continue;
        ctrl.ReleaseHandleID(0, e.lHandleID);
        FreeZelmRecSyncEntry(static_cast<int16_t>(k));
    }
    int16_t i = Module_PublicFunction::GetValidZelmGroupReturnArrayIndex();
    if (i < 0) return;
    const int32_t handle = g_ZelmRecSyncArray[static_cast<std::size_t>(i)].lHandleID;
    try {
        if (route) route(g_ZelmRecSyncArray[static_cast<std::size_t>(i)], i);
    } catch (...) {
    }
    ctrl.ReleaseHandleID(0, handle);
    FreeZelmRecSyncEntry(i);
}

}  // namespace ControlZelm

namespace ControlVorn {

int16_t GetCanUsageVornXMLReturn(int32_t lHandleID);
// Completion event of a transmit request.
void CGITransmitResponse(int32_t lHandleID, int32_t lReturnStatus);
// Clears the entry: numbers 0, texts empty, handle -1, recorder number -1.
void FreeVornRecSyncEntry(int16_t index);

// One tick of the transmit table: releases held back earlier are tried
// again; the next done entry is routed whatever its status (the routing
// keeps the books of a failed synchronisation); a successful one has its
// handle released (mode 1) and is freed unless the control answers busy,
// a failed one is freed without a release (the control freed the handle).
template <class Control>
void GetVornXMLReturn(Control& ctrl, const PendingRoute& route) {
    for (std::size_t k = 0; k < g_VornRecSyncArray.size(); ++k) {
        RecSyncItem& e = g_VornRecSyncArray[k];
        if (e.bReleaseHeld && e.lHandleID >= 0 && ctrl.ReleaseHandleID(1, e.lHandleID) != kReleaseBusy) {
            FreeVornRecSyncEntry(static_cast<int16_t>(k));
        }
    }
    PendingCommands::ExpireOverdue(g_VornRecSyncArray, ctrl.CGITimeout());
    int16_t i = Module_PublicFunction::GetValidVornXMLReturnArrayIndex();
    if (i < 0) return;
    const int32_t handle = g_VornRecSyncArray[static_cast<std::size_t>(i)].lHandleID;
    const int32_t status = g_VornRecSyncArray[static_cast<std::size_t>(i)].lReturnStatus;
    try {
        if (route) route(g_VornRecSyncArray[static_cast<std::size_t>(i)], i);
    } catch (...) {
    }
    if (status != 1) {
        FreeVornRecSyncEntry(i);
        return;
    }
    if (ctrl.ReleaseHandleID(1, handle) == kReleaseBusy) {
        g_VornRecSyncArray[static_cast<std::size_t>(i)].bReleaseHeld = -1;
        return;
    }
    FreeVornRecSyncEntry(i);
}

}  // namespace ControlVorn
