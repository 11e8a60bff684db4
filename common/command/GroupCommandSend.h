// Group commands of the own recorders' template (brand 1) that are sent
// without waiting and whose answer nobody reads: PTZ moves and their stops.
//
// The handle of such a command stays reserved in the control until it is
// released after its completion (a release while the request runs is
// refused as busy and frees nothing). So the handle is kept in the group
// table of the pending commands under kNoReplyKind, and the table's
// completion step gives every completed one back to the group pool at once,
// ahead of the one routed entry of the tick (PendingCommands.h). A lost
// completion ends as overdue like any entry, so no handle is pinned.
//
//   GroupCommandSend::SendNoReply(ctrl, to, zelmNum, videoId, 6, {{8, "5"}, {9, "3"}});
//
// The control is any type with the members of tamblet::CTamblet2Ctrl used
// below, so the command layer does not link the component.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/command/PendingCommands.h"
#include "common/command/XmlCommandSend.h"

namespace GroupCommandSend {

inline constexpr int32_t kGroupPool = 0;
inline constexpr int32_t kControlSuccess = 1;  // the control's answer to a command it took

// One item of the group command: its number and value.
struct Item {
    int32_t id = 0;
    std::string value;
};

// Sends the set form of `group` for the channel videoId of recorder number
// zelmNum with `items` set, on a new handle of the group pool. → the handle,
// or a negative number when nothing went out: the group table is full, the
// pool has no free handle (the control's answer), or the control refused
// the command (its handle is given back).
template <class Control>
int32_t SendNoReply(Control& ctrl, const XmlCommandSend::Target& to, int32_t zelmNum, int32_t videoId,
                    int32_t group, const std::vector<Item>& items) {
    int32_t result = -1;
    PendingCommands::SendPending(kGroupPool, zelmNum, group, kNoReplyKind, [&]() -> int32_t {
        result = ctrl.GetNewHandleID(kGroupPool);
        if (result < 0) return result;
        for (const Item& item : items) ctrl.SetCgiItemValue(result, item.id, item.value);
        const int32_t sent = ctrl.SetGroupCgi(result, to.ip, to.httpPort, to.user, to.password,
                                              XmlCommandSend::kBrandOwnRecorder, videoId, group, 0);
        if (sent != kControlSuccess) {
            ctrl.ReleaseHandleID(kGroupPool, result);
            result = sent < 0 ? sent : -1;
        }
        return result;
    });
    return result;
}

}  // namespace GroupCommandSend
