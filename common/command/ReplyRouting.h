// Routing of completed pending entries (called by the completion step):
//   GetTransmitEvent  transmit table: a plain CGI reply goes to the service
//                     window by its user-data tag, an XML reply to the
//                     parser of its UserData key, a recording-index reply
//                     ("RecSync") into the recording index with the
//                     synchronisation's bookkeeping;
//   GetCGIEvent       group table: the group-12 recording-index lists of
//                     plain-family recorders, with the same bookkeeping,
//                     and a plain-family recorder's user id (group 11) and
//                     time zone (group 25) to the service window.
// The bookkeeping lives in the recorder's g_DeviceArray entry: reply time,
// back-off, reply delay, busy flag.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/command/PendingCallbacks.h"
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
    // The answer to "/getgid.cgi" (tag "getgid"); a request that failed
    // comes with an empty reply. Ignored unless overridden.
    virtual void CheckGetGIDReturn(int16_t /*rec*/, int16_t /*ch*/, const std::string& /*reply*/) {}
    // The time-zone group (25) of a plain-family recorder: a negative status
    // for a failed request (both texts empty), else item 4 (zone number)
    // and item 3 (summer-time flag) as the recorder reported them. Ignored
    // unless overridden.
    virtual void GetTimeZoneReturn(int16_t /*rec*/, int32_t /*status*/, const std::string& /*zone*/,
                                   const std::string& /*summer*/) {}
    // The user-id group (11) of a plain-family recorder: a negative status
    // for a failed request (the text empty), else item 0 as the recorder
    // reported it. Ignored unless overridden.
    virtual void GetUserIDReturn(int16_t /*rec*/, int32_t /*status*/, const std::string& /*uid*/) {}
    // Every completed transmit request that was sent with a kind other than
    // "RecSync" (PendingCommands::SendPending), after its reply went to its
    // handler or parser: the kind, the recorder index of the entry (-1 when
    // it names none), the completion status (negative: failed or timed out,
    // nothing was routed) and the reply text (empty on a failure). So a
    // sender that waits for an answer learns that none will come. Ignored
    // unless overridden.
    virtual void RequestCompleted(const std::string& /*kind*/, int16_t /*rec*/, int32_t /*status*/,
                                  const std::string& /*reply*/) {}
};

// The pending entry's kind of an identification request ("/getgid.cgi"),
// so that its failure reaches the service window too.
inline constexpr const char* kKindGetGid = "getgid";
inline constexpr int32_t kGroupTimeZone = 25;
inline constexpr int32_t kGroupUserId = 11;
inline constexpr int32_t kGroupSearchByTime = 12;

// The user data of an asynchronous plain CGI request: "tag,recorder-channel"
// ("camstatus_mv", 3, 0 give "camstatus_mv,3-0"). "-" marks a request whose
// reply nobody reads.
std::string TransmitUserData(std::string_view tag, int rec, int ch);

// User data "tag,recorder-channel" → the handler of the tag, the recorder
// index read up to a further "," and the channel up to a further "-"
// ("manualrecord,3-1,2" names recorder 3, channel 1). "-" and an unknown tag
// change nothing; user data without "," or "-", or whose numbers do not
// read as a recorder 0..15 and a channel 0..63, is not routed and leaves one
// system-log line ("Form_Service - GetTransmitReturn").
void GetTransmitReturn(PlainReplyTargets* targets, const std::string& sUserdate, const std::string& sReutrn);
// An XML reply to the parser of its routing key; "RecSync" is not handled here.
void RouteXmlReply(const std::string& reply);
// True when the reply's routing key is "RecSync".
bool RouteKeyIsRecSync(const std::string& reply);

// Bookkeeping of a recording-index reply. family 0 plain, 1 Vorn.
void SyncSucceeded(int16_t family, const RecSyncItem& e);
void SyncFailed(int16_t family, const RecSyncItem& e);
void SyncFinished(int16_t family, const RecSyncItem& e);

// The group-12 reply of entry `index` of the group table stored line by
// line. A reply holding "Error" stores nothing; a line for a channel the
// entry did not ask for is passed over, and a line that does not read is
// passed over with one system-log line.
void StoreGroupRecIndex(int16_t index, const std::string& reply);
// The "RecSync" reply of entry `index` of the transmit table stored segment
// by segment (the recording-index step); channels the entry did not ask for
// are passed over.
void GetXMLProcedure(int16_t index, int32_t status, const std::string& reply);

// The recorder index of an entry's recorder number, or -1 outside 0..15.
int16_t RecorderOf(const RecSyncItem& e);

// Tells the sender of a request with a kind that it completed (see
// PlainReplyTargets::RequestCompleted).
void ReportCompleted(PlainReplyTargets* targets, const std::string& kind, int16_t rec, int32_t status,
                     const std::string& reply);

template <class Control>
void GetTransmitEvent(Control& ctrl, RecSyncItem& e, int16_t index, PlainReplyTargets* targets) {
    // A handler may send and so grow the table: what the report needs is
    // taken before anything is routed.
    const std::string kind = e.sKind;
    const int16_t rec = RecorderOf(e);
    const int32_t status = e.lReturnStatus;
    if (PendingCallbacks::Has(kind)) {
        std::string reply;
        if (status >= 0) {
            // A plain CGI request carries user data; an XML command none.
            reply = ctrl.GetGeneralCGIUserData(e.lHandleID).empty() ? ctrl.GetTransmitItemValue(e.lHandleID)
                                                                    : ctrl.GetGeneralCGIReturn(e.lHandleID);
        }
        PendingCallbacks::Complete(kind, status, reply);
        return;
    }
    if (status < 0) {
        if (kind == "RecSync") {
            SyncFailed(1, e);
            SyncFinished(1, e);
        } else if (kind == kKindGetGid && targets && rec >= 0) {
            targets->CheckGetGIDReturn(rec, 0, "");
        }
        ReportCompleted(targets, kind, rec, status, "");
        return;
    }
    const std::string ud = ctrl.GetGeneralCGIUserData(e.lHandleID);
    if (!ud.empty()) {
        const std::string reply = ctrl.GetGeneralCGIReturn(e.lHandleID);
        if (ud != "-") GetTransmitReturn(targets, ud, reply);
        ReportCompleted(targets, kind, rec, status, reply);
        return;
    }
    const std::string reply = ctrl.GetTransmitItemValue(e.lHandleID);
    if (!RouteKeyIsRecSync(reply)) {
        RouteXmlReply(reply);
        ReportCompleted(targets, kind, rec, status, reply);
        return;
    }
    // The entry may move if a handler grows the table: keep its index.
    SyncSucceeded(1, e);
    GetXMLProcedure(index, status, reply);
    SyncFinished(1, g_VornRecSyncArray[static_cast<std::size_t>(index)]);
}

template <class Control>
void GetCGIEvent(Control& ctrl, RecSyncItem& e, int16_t index, PlainReplyTargets* targets = nullptr) {
    if (PendingCallbacks::Has(e.sKind)) {
        const std::string kind = e.sKind;
        const int32_t status = e.lReturnStatus;
        const int32_t item = PendingCallbacks::GroupItem(kind);
        std::string reply;
        if (status >= 0)
            reply = item == PendingCallbacks::kWholeReply ? ctrl.GetGroupCGIReturn(e.lHandleID)
                                                          : ctrl.GetGroupItemValue(e.lHandleID, item);
        PendingCallbacks::Complete(kind, status, reply);
        return;
    }
    if (e.lGroupID == kGroupTimeZone) {
        const int16_t rec = RecorderOf(e);
        if (!targets || rec < 0) return;
        const bool ok = e.lReturnStatus >= 0;
        targets->GetTimeZoneReturn(rec, e.lReturnStatus, ok ? ctrl.GetGroupItemValue(e.lHandleID, 4) : "",
                                   ok ? ctrl.GetGroupItemValue(e.lHandleID, 3) : "");
        return;
    }
    if (e.lGroupID == kGroupUserId) {
        const int16_t rec = RecorderOf(e);
        if (!targets || rec < 0) return;
        targets->GetUserIDReturn(rec, e.lReturnStatus,
                                 e.lReturnStatus >= 0 ? ctrl.GetGroupItemValue(e.lHandleID, 0) : "");
        return;
    }
    if (e.lGroupID != kGroupSearchByTime) return;
    if (e.lReturnStatus < 0) {
        SyncFailed(0, e);
    } else {
        SyncSucceeded(0, e);
        StoreGroupRecIndex(index, ctrl.GetGroupCGIReturn(e.lHandleID));
    }
    SyncFinished(0, g_ZelmRecSyncArray[static_cast<std::size_t>(index)]);
}

}  // namespace Module_Parameter_Main
