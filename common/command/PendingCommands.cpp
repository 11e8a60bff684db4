#include "common/command/PendingCommands.h"

#include "platform/rt/Clock.h"

namespace {

int32_t NowUtc() {
    return static_cast<int32_t>(rt::GetClock().Now().sec);
}

int16_t FirstFree(const std::vector<RecSyncItem>& table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].lHandleID < 0 && !table[i].bInUse) return static_cast<int16_t>(i);
    }
    return -1;
}

int16_t FirstHolding(const std::vector<RecSyncItem>& table, int32_t handle) {
    if (handle < 0) return -1;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].lHandleID == handle) return static_cast<int16_t>(i);
    }
    return -1;
}

int16_t TakeDone(std::vector<RecSyncItem>& table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].lHandleID >= 0 && table[i].bDone) {
            table[i].bDone = 0;
            return static_cast<int16_t>(i);
        }
    }
    return -1;
}

// reusedZelmNum: the recorder number a reused entry starts with (the group
// table's reset leaves 0, the transmit table's -1); a new entry has -1.
int16_t Claim(std::vector<RecSyncItem>& table, int32_t reusedZelmNum) {
    int16_t i = FirstFree(table);
    if (i >= 0) {
        RecSyncItem& e = table[static_cast<std::size_t>(i)];
        e = RecSyncItem{};
        e.lZelmNum = reusedZelmNum;
        e.bInUse = -1;
        return i;
    }
    if (table.size() >= kMaxPendingEntries) return -1;
    table.emplace_back();
    table.back().lZelmNum = -1;
    table.back().bInUse = -1;
    return static_cast<int16_t>(table.size() - 1);
}

void Complete(std::vector<RecSyncItem>& table, int32_t handle, const int32_t* group, int32_t status) {
    int16_t i = FirstHolding(table, handle);
    if (i < 0) return;
    RecSyncItem& e = table[static_cast<std::size_t>(i)];
    e.lReturnTime = NowUtc();
    if (group) e.lGroupID = *group;
    e.lReturnStatus = status;
    e.bDone = -1;
}

void Free(std::vector<RecSyncItem>& table, int16_t index, int32_t zelmNum) {
    if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return;
    RecSyncItem& e = table[static_cast<std::size_t>(index)];
    e = RecSyncItem{};
    e.lZelmNum = zelmNum;
    e.bInUse = 0;
}

}  // namespace

namespace Module_PublicFunction {

int16_t GetEmptyRecSyncArray(int16_t mode) {
    // A reused transmit entry is claimed as well (the group table's rule):
    // two senders in a row must never be handed the same entry.
    if (mode == 0) return Claim(g_ZelmRecSyncArray, 0);
    if (mode == 1) return Claim(g_VornRecSyncArray, -1);
    return -1;
}

int16_t CheckZelmRecSyncArray() {
    return FirstFree(g_ZelmRecSyncArray);
}
int16_t CheckVornRecSyncArray() {
    return FirstFree(g_VornRecSyncArray);
}
int16_t GetCanUsageZelmGroupReturn(int32_t h) {
    return FirstHolding(g_ZelmRecSyncArray, h);
}
int16_t GetValidZelmGroupReturnArrayIndex() {
    return TakeDone(g_ZelmRecSyncArray);
}
int16_t GetValidVornXMLReturnArrayIndex() {
    return TakeDone(g_VornRecSyncArray);
}

bool CheckZelmRecSyncing(int32_t zelmNum) {
    for (const RecSyncItem& e : g_ZelmRecSyncArray) {
        if (e.lHandleID >= 0 && e.lZelmNum == zelmNum) return true;
    }
    return false;
}

}  // namespace Module_PublicFunction

namespace PendingCommands {

int16_t SendPending(int16_t mode, int32_t zelmNum, int32_t groupId, const std::string& kind,
                    const std::function<int32_t()>& send) {
    const int16_t i = Module_PublicFunction::GetEmptyRecSyncArray(mode);
    if (i < 0) return -1;
    std::vector<RecSyncItem>& table = mode == 0 ? g_ZelmRecSyncArray : g_VornRecSyncArray;
    int32_t handle = -1;
    try {
        handle = send();
    } catch (...) {
        handle = -1;
    }
    if (handle < 0) {
        if (mode == 0)
            ControlZelm::FreeZelmRecSyncEntry(i);
        else
            ControlVorn::FreeVornRecSyncEntry(i);
        return -1;
    }
    // The control fires completions from its tick only, so the handle is
    // in place before its event can come.
    RecSyncItem& e = table[static_cast<std::size_t>(i)];
    e.lHandleID = handle;
    e.lZelmNum = zelmNum;
    e.lGroupID = groupId;
    e.sKind = kind;
    e.lRequestTime = NowUtc();
    return i;
}

void ExpireOverdue(std::vector<RecSyncItem>& table, int32_t timeoutSec) {
    const int32_t now = NowUtc();
    for (RecSyncItem& e : table) {
        if (e.lHandleID < 0 || e.bDone || e.bReleaseHeld) continue;
        if (e.lReturnTime != 0 || e.lReturnStatus != 0) continue;  // completed and taken already
        if (e.lPendingSince == 0) {
            e.lPendingSince = now;
        } else if (now - e.lPendingSince > timeoutSec + kOverdueMarginSec) {
            e.lReturnTime = now;
            e.lReturnStatus = kOverdueStatus;
            e.bDone = -1;
        }
    }
}

}  // namespace PendingCommands

namespace ControlZelm {

void CGIGroupResponse(int32_t h, int32_t group, int32_t status) {
    Complete(g_ZelmRecSyncArray, h, &group, status);
}
void FreeZelmRecSyncEntry(int16_t index) {
    Free(g_ZelmRecSyncArray, index, 0);
}

}  // namespace ControlZelm

namespace ControlVorn {

int16_t GetCanUsageVornXMLReturn(int32_t h) {
    return FirstHolding(g_VornRecSyncArray, h);
}
void CGITransmitResponse(int32_t h, int32_t status) {
    Complete(g_VornRecSyncArray, h, nullptr, status);
}
void FreeVornRecSyncEntry(int16_t index) {
    Free(g_VornRecSyncArray, index, -1);
}

}  // namespace ControlVorn
