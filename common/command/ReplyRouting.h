// Routing of completed pending entries (called by the completion step):
//   GetTransmitEvent  transmit table: a plain CGI reply goes to the service
//                     window by its user-data tag, an XML reply to the
//                     parser of its UserData key, a recording-index reply
//                     ("RecSync") into the recording index with the
//                     synchronisation's bookkeeping;
//   GetCGIEvent       group table: the group-12 recording-index lists of
//                     plain-family recorders, with the same bookkeeping.
// The bookkeeping lives in the recorder's g_DeviceArray entry: reply time,
// back-off, reply delay, busy flag.
#pragma once

#include <cstdint>
#include <string>

#include "common/runtime/RecSyncArray.h"

namespace Module_Parameter_Main {

// Where plain CGI replies go, one member per reply kind; each is called
// with the recorder index, the channel index and the reply text.
class PlainReplyTargets {
public:
    virtual ~PlainReplyTargets() = default;
    virtual void GetRecStartTime(int16_t rec, int16_t ch, const std::string& reply) = 0;   // "searchpb"
    virtual void GetEvents(int16_t rec, int16_t ch, const std::string& reply) = 0;         // "getevent"
    virtual void GetTriggerReturn(int16_t rec, int16_t ch, const std::string& reply) = 0;  // "cmstrigger"
    virtual void GetChannelStatusReturn(int16_t rec, int16_t ch,
                                        const std::string& reply) = 0;                 // "camstatus_mv"
    virtual void GetNVRStatus(int16_t rec, int16_t ch, const std::string& reply) = 0;  // "camstatus_overview"
};

// User data "tag,recorder-channel" → the handler of the tag; "-", an unknown
// tag or numbers that do not read change nothing.
void GetTransmitReturn(PlainReplyTargets* targets, const std::string& userData, const std::string& reply);
// An XML reply to the parser of its routing key; "RecSync" is not handled here.
void RouteXmlReply(const std::string& reply);
// True when the reply's routing key is "RecSync".
bool RouteKeyIsRecSync(const std::string& reply);

// Bookkeeping of a recording-index reply. family 0 plain, 1 Vorn.
void SyncSucceeded(int16_t family, const RecSyncItem& e);
void SyncFailed(int16_t family, const RecSyncItem& e);
void SyncFinished(int16_t family, const RecSyncItem& e);

// The group-12 reply of entry `index` of the group table stored line by line.
void StoreGroupRecIndex(int16_t index, const std::string& reply);
// The "RecSync" reply of entry `index` of the transmit table stored segment
// by segment (the recording-index step).
void GetXMLProcedure(int16_t index, int32_t status, const std::string& reply);

template <class Control>
void GetTransmitEvent(Control& ctrl, RecSyncItem& e, int16_t index, PlainReplyTargets* targets) {
    if (e.lReturnStatus < 0) {
        if (e.sKind == "RecSync") {
            SyncFailed(1, e);
            SyncFinished(1, e);
        }
        return;
    }
    const std::string ud = ctrl.GetGeneralCGIUserData(e.lHandleID);
    if (!ud.empty()) {
        const std::string reply = ctrl.GetGeneralCGIReturn(e.lHandleID);
        if (ud != "-") GetTransmitReturn(targets, ud, reply);
        return;
    }
    const std::string reply = ctrl.GetTransmitItemValue(e.lHandleID);
    if (!RouteKeyIsRecSync(reply)) {
        RouteXmlReply(reply);
        return;
    }
    // The entry may move if a handler grows the table: keep its index.
    const int32_t status = e.lReturnStatus;
    SyncSucceeded(1, e);
    GetXMLProcedure(index, status, reply);
    SyncFinished(1, g_VornRecSyncArray[static_cast<std::size_t>(index)]);
}

template <class Control>
void GetCGIEvent(Control& ctrl, RecSyncItem& e, int16_t index) {
    if (e.lGroupID != 12) return;
    if (e.lReturnStatus < 0) {
        SyncFailed(0, e);
    } else {
        SyncSucceeded(0, e);
        StoreGroupRecIndex(index, ctrl.GetGroupCGIReturn(e.lHandleID));
    }
    SyncFinished(0, g_ZelmRecSyncArray[static_cast<std::size_t>(index)]);
}

}  // namespace Module_Parameter_Main
