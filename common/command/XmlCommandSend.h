// The one sending routine of recorder XML commands, for the three ways the
// main client hands a TransmitBody to the device command control (posted to
// "/xmlcmd.cgi?" of the recorder, brand 1):
//
//   Blocking       waits for the reply: the reply text is read by handle and
//                  the handle released at once. A negative result leaves the
//                  reply empty, which every parser takes as no document.
//                  The wait ends with the control's request time-out
//                  (CGITimeout) at the latest; the control adds a safety
//                  margin for a lost engine reply and never waits beyond it.
//   Asynchronous   returns the handle at once and stores it in the caller's
//                  pending entry; the control's TransmitCommandReceive event
//                  completes it later. A refused send frees the entry again.
//   FireAndForget  nothing comes back; the control frees the handle itself.
//
// The control is any type with the members of tamblet::CTamblet2Ctrl that
// are used below, so the command layer does not link the component.
#pragma once

#include <cstdint>
#include <string>

#include "common/runtime/RecSyncArray.h"

namespace XmlCommandSend {

enum class SendMode { Blocking, Asynchronous, FireAndForget };

// Where a command goes: a recorder's address, HTTP port and account.
struct Target {
    std::string ip;
    int32_t httpPort = 80;
    std::string user;
    std::string password;
};

struct Result {
    int32_t lResult = -1;  // the control's result: a handle (0 or more) or a negative status
    std::string sReply;    // blocking mode: the reply text (empty when the send failed)
};

inline constexpr int32_t kBrandOwnRecorder = 1;
inline constexpr int32_t kTransmitPool = 1;

template <class Control>
Result Send(Control& ctrl, const Target& to, const std::string& body, SendMode mode,
            RecSyncItem* entry = nullptr) {
    Result r;
    switch (mode) {
        case SendMode::Blocking:
            r.lResult = ctrl.GetCGITransmitCommand(to.ip, to.httpPort, to.user, to.password,
                                                   kBrandOwnRecorder, body, 1, 1);
            if (r.lResult >= 0) {
                r.sReply = ctrl.GetTransmitItemValue(r.lResult);
                ctrl.ReleaseHandleID(kTransmitPool, r.lResult);
            }
            break;
        case SendMode::Asynchronous:
            if (!entry) return r;
            r.lResult = ctrl.GetCGITransmitCommand(to.ip, to.httpPort, to.user, to.password,
                                                   kBrandOwnRecorder, body, 0, 1);
            if (r.lResult >= 0) {
                entry->lHandleID = r.lResult;
            } else {
                // Nothing will complete this entry: give it back.
                entry->lHandleID = -1;
                entry->bInUse = 0;
            }
            break;
        case SendMode::FireAndForget:
            r.lResult = ctrl.GetCGITransmitCommand(to.ip, to.httpPort, to.user, to.password,
                                                   kBrandOwnRecorder, body, 0, 0);
            break;
    }
    return r;
}

}  // namespace XmlCommandSend
