// Recorder XML commands of the main client: the builders of the XmlCommand
// texts that Vorn-family recorders take, and the parsers of their RESPONSE
// replies.
//
// A command is one line: <CMD ID="id"> (some with a blank before ">"), an
// optional <UserData>, an optional <Param> with the command's elements,
// </CMD>. It travels as the HTTP body TransmitBody(): "type=action&xml="
// followed by the command, not URL-encoded (XmlCommandSend.h sends it).
// A reply is a RESPONSE element with the attributes TYPE, ID and RET in this
// order; the result code is read by position. The routing key of a reply is
// its UserData up to the first comma.
//
// Replies are outside input. A parser that takes its recorder from UserData
// changes nothing unless UserData is the reply's first child and names a
// recorder index 0..15 (with a session entry where it writes to one); a
// channel number is used only within 1..the recorder's channel count; lists
// are bounded (1,000 events, 64 channels, 8 presets, 64 segment records); a
// number outside its field fails like a text that is no number. Free texts
// put into commands (targets, mode names, user data) are XML-escaped; the
// channel-list and type-list fragments the callers build are inserted as
// they stand.
//
// Every procedure runs on the user-interface thread, writes no log line and
// returns its neutral value on any failure (stated per procedure).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/runtime/RecSyncArray.h"

struct ChannelPresetInfo;

namespace Module_XML {

// ---------------------------------------------------------------- framing

inline constexpr const char* kTransmitPrefix = "type=action&xml=";
// The user data of the blocking queries and of the go-to-preset command.
inline constexpr const char* kAppUserData = "Caddow Feltmark";
inline constexpr const char* kVornDeviceType = "CaddowVorn";
inline constexpr const char* kZelm740DeviceType = "Zelm740";

// A recorder command text, one line as above: what the builders return.
using XmlCommand = std::string;

// "type=action&xml=" followed by the command.
std::string TransmitBody(std::string_view xmlCommand);

// `text` with &, <, > and the double quote written as character references.
std::string EscapeXml(std::string_view text);

// The value of the RET attribute of the first RESPONSE (the last one when
// repeated); -1 when there is none, it is no number or the text is no XML.
int32_t CheckCMDReturn(const std::string& reply);

// 1 for RET 0, the code of a refused command, -1 for a reply without a
// result code; 0 for a code outside 16 bits.
int16_t CheckSendRequestRet(const std::string& reply);

// <CH> elements for a comma-separated channel list, inside <CHList> unless
// the device type is exactly "CaddowVorn". Empty parts are skipped, the
// others go in unchanged.
std::string TranslateToXMLFormat(const std::string& list, const std::string& deviceType);

// Replaces "&lt;", then "&amp;", then "&quot;" over the whole text (so a
// value the parser has decoded once is decoded a second time) and returns
// the result; `text` is changed too. Every caller passes flag 0.
std::string XMLFilter(std::string& text, int16_t flag);

// The routing key: the UserData text of the last UserData child of RESPONSE
// up to its first comma; empty when none or the text is no XML.
std::string GetUserData(const std::string& reply);

// ---------------------------------------------------------------- event queries and triggers

XmlCommand Compose_OpenEventQueryID_XML(int16_t rec);
XmlCommand Compose_CloseEventQueryID_XML(int16_t rec, int16_t queryId);
XmlCommand Compose_GetSearchEventList_XML(int16_t rec, int16_t queryId, int32_t begin, int32_t end,
                                          const std::string& chList, const std::string& typeList,
                                          int16_t count);
XmlCommand Compose_GetNextEventList_XML(int16_t rec, int16_t queryId, int16_t count);
// The search without query id; condition 1 or 2 continues from the first or
// last event of the recorder's session (empty text when it has none).
XmlCommand Get_Init_Search_XML(int16_t rec, int32_t begin, int32_t end, const std::string& chList,
                               const std::string& typeList, int16_t count, int16_t condition);
// EVENT_CUSTOM_SET for one queued trigger: ch the channel index, chId the
// channel's id, f1..f3 the trigger's second to fourth fields.
XmlCommand Compose_EventCustomSet_XML(int16_t rec, int16_t ch, int16_t chId, const std::string& f1,
                                      const std::string& f2, const std::string& f3);

// The open reply: query id into the recorder's session, query open, page 0,
// list end cleared. → the recorder index; 0 when refused or unusable.
int16_t Parser_GetOpenEventQueryID_XML(const std::string& reply);
// A search or next page: Index and EventList into the session.
// → the recorder index; 0 when refused or unusable.
int16_t Parser_GetSearchEvent_XML(const std::string& reply);
// A page of the search without query id: the event list, the list-received
// flag, the latest event time and the query-complete flag. False when
// nothing was written.
bool Parser_GETSearch_Without_ID(const std::string& reply);
// The recorder's time of a custom event into its event-log row. False when
// nothing was updated.
bool Parser_GetCUSTOMEVENTTIME_XML(const std::string& reply);

// ---------------------------------------------------------------- playback

XmlCommand Compose_PlaybackOpen_XML();
// One channel (device type "CaddowVorn").
XmlCommand Compose_PlaybackSetChannel_XML(int16_t groupId, int16_t ch);
// All channels in one command (device type "Zelm740").
XmlCommand Compose_PlaybackSetChannelList_XML(int16_t groupId, const std::vector<int16_t>& channels);
XmlCommand Compose_PlaybackClose_XML(int16_t groupId);
XmlCommand Compose_PlaybackControl_XML(int32_t groupId, int16_t action, int16_t direction, int16_t speed,
                                       int32_t time);

// The values of PLAYBACK_CONTROL for a control number of the playback window.
struct PlaybackControlValues {
    int16_t action = 0, direction = 0, speed = 0;
    int32_t time = 0;
};
PlaybackControlValues PlaybackControlFor(int16_t control, int16_t speed, int32_t time);

// f not 0: the channel elements stand bare; 0: inside <CHList>.
XmlCommand Compose_GetChannelDataOfMediaDatabase_PB_XML(int16_t f, const std::string& chText, int32_t begin,
                                                        int32_t end, int16_t segCount);
// The last GroupID; 0 without one or for no XML; -1 when it is no number.
int16_t Load_PlaybackGroupID_XML(const std::string& reply);
// The SegData texts joined by commas (a top-level SegData replaces them).
std::string Parser_GetChannelDataOfMediaDatabase_PB_XML(const std::string& reply);

// ---------------------------------------------------------------- PTZ, presets, patrols, fisheye

// The command ids of this family.
inline constexpr int16_t PTZ_MOVE = 12289, PTZ_ZOOM = 12290, PTZ_FOCUS = 12291, PTZ_IRIS = 12292,
                         PTZ_AUTOPAN = 12293, PTZ_GOTOPRESET = 12294, PTZ_STARTPATROL = 12295,
                         PTZ_STOPPATROL = 12296, PTZ_GETPATROLSTATUS = 12299, PTZ_GETFISHEYEMODE = 12302,
                         PTZ_SETFISHEYEMODE = 12303, PTZ_STARTSEQ = 12305, PTZ_STOPSEQ = 12306,
                         PTZ_GETSEQSTATUS = 12307, SYSTEM_GETPRESETLIST = 4101;
inline constexpr int32_t CONFIG_GETPRESETSEQ = 32858;

// A command of the move family; the target element only when target is not empty.
XmlCommand Get_PTZ_XML_String(int16_t id, int16_t ch, int16_t direction, int16_t speed, int16_t cont,
                              const std::string& target);
XmlCommand Compose_GotoPreset_XML(int16_t ch, int16_t preset, int16_t speed);
XmlCommand Compose_GetPresetList_XML(int16_t ch);
XmlCommand Compose_GetPresetSeq_XML(int16_t ch);
// listForm not 0: PTZ_GETSEQSTATUS with a CHList, else PTZ_GETPATROLSTATUS.
XmlCommand Compose_GetPresetSeqStatus_XML(int16_t listForm, int16_t ch);
// entries: the panel's preset list, "number:name"; those with a name go in.
XmlCommand Compose_StartPatrol_XML(int16_t ch, const std::vector<std::string>& entries);
XmlCommand Compose_StopPatrol_XML(int16_t ch);
XmlCommand Compose_StartSeq_XML(int16_t ch);
XmlCommand Compose_StopSeq_XML(int16_t ch);
XmlCommand Compose_GetFishEyeMode_XML(int16_t ch);
XmlCommand Compose_SetFishEyeMode_XML(int16_t ch, const std::string& mode);

// The patrol or sequence state (1 running); 0 when none or on error.
int32_t Load_PresetSeqStatus_XML(int16_t listForm, const std::string& reply);
// Presets 0..7 into `presets`. 1 parsed, 0 no XML, -1 error (entries read so
// far kept).
int16_t Load_Preset_XML(const std::string& reply, ChannelPresetInfo& presets);
// "ids;dwell" of the channel's sequence, e.g. "1,2,5;15"; empty for no XML,
// "-1" on error.
std::string Load_PresetSEQ_XML(const std::string& reply);
// The last Mode4FishEye text; empty when none.
std::string Load_GetFishEyeMode(const std::string& reply);

// ---------------------------------------------------------------- recording data and channel status

// GetChannelInfo for every named channel 0..channelCount-1 of recorder rec.
XmlCommand Compose_GetChannelInfoOfMediaDatabase_XML(int16_t rec, int16_t channelCount);
// RECORD_MANUALSTART (start) or RECORD_MANUALSTOP for the items of list.
XmlCommand Compose_ManualRecord_XML(int16_t rec, const std::string& list, bool start);
// The whole TransmitBody of a recording-index request from its pending entry.
std::string Compose_GetRecSync_XML(int16_t rec, const RecSyncItem& entry, const std::string& deviceType,
                                   const std::string& userData);
// GetCHSt: the state of every channel.
XmlCommand Compose_GetChannelStatus_XML(int16_t rec);

// Recorded times of a GetChannelInfo reply into the recorder, channels with
// recordings into the session's synchronisation list (once each).
// → the recorder index; 0 when refused or unusable.
int16_t GetServiceStatus(const std::string& reply);
// Segment texts of a channel-data reply into the session's list; RET not 0
// marks the synchronisation failed (2), the last part done (3).
// → the recorder index; 0 when refused or unusable.
int16_t Parser_GetChannelDataOfMediaDatabase_XML(const std::string& reply);
// The channel states of a GetCHSt reply into the recorder's channels, except
// those an event set within the last 10 seconds.
void GetChannelStatus(const std::string& reply);
// The segment records of a recording-index reply (channel number text,
// begin, end, segment count, data); empty for no XML or on error.
std::vector<RecSyncItem> Parser_GetRecSyncData_XML(const std::string& reply);

inline constexpr std::size_t kMaxSegmentRecords = 64;
inline constexpr int kMaxPresets = 8;

}  // namespace Module_XML
