// Readers of a plain-family camera's parameter replies (the image, PTZ and
// ONVIF groups of "/param.cgi?action=get&group=camera_c<n>.<group>") into
// channel c of a recorder record, when its channels are imported.
//
// A reply is outside input. It is taken apart at every "camera" (each part
// an entry; the text before the first is one too, a reply without the word
// is one entry, an empty reply none); in each entry every key of the group
// that occurs in it, case-sensitively, is handled, in table order. A key's
// value is the entry's text between its first and second "=" (or to the
// end), with every line feed removed; blanks and carriage returns stay in
// texts, and numbers may have blanks around them and a carriage return
// after (a fraction rounds half to even, beyond 16 bits fails). The channel
// number a line names plays no part: everything goes to channel c. When a
// key occurs in several entries the last one wins; fields whose key is
// missing keep their values. Texts that match no key are ignored.
//
// Failures write one line to the system log under
// "Module_PublicFunction - <parser>":
//   - image group: a value that is no number for a number field keeps that
//     field as it was, and the reading goes on (a channel outside 0 to 63
//     logs each key found and stores nothing);
//   - PTZ and ONVIF groups: the first failure ends the reading and nothing
//     of the reply is stored, so the channel never mixes old and new values;
//   - a reply over kCameraReplyLimit bytes is refused whole.
//
// Image keys: ".resolution=" sSub_CH_Resolution, "multistream="
// iCH_MultiStream, "liveformat=" sSub_CH_VideoFormat (the format name of the
// code through GetFMTNameFromCode, "" for an unlisted one), ".fps=" iCH_FPS,
// "quality=" iCH_Quality, "rotation=" iCH_Rotation, "ratectrlmode="
// iCH_RateCtrl, "bitrate=" iCH_BitRate, "resolutionlist="
// sCH_ResolutionList, ".formatlist=" sCH_FMTList, "goplength=" iCH_GOP,
// "fpsrange=" sCH_FPS_Range, "qualityrange=" sCH_Quality_Range,
// "ratectrlrange=" sCH_RateCtrl_Range, "bitraterange=" sCH_BitRate_Range,
// "customfpslist=" sCH_FPS_List_Customer, "customfps=" sCH_FPS_Customer.
// PTZ keys: "speedrange=" sCH_PTZ_Speed_Range, "moverange="
// sCH_PTZ_PanTilt_Range, "movecontcap=", "zoomcontcap=", "focuscontcap=",
// "iriscontcap=" the four iCH_PTZ_*ContCap numbers.
// ONVIF keys (texts): ".qualityrange=", ".jpegfpsrange=", ".mpegfpsrange=",
// ".h264fpsrange=", ".jpegresolution=", ".mpegresolution=",
// ".h264resolution=" into the sCH_Onvif_* fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct ZelmInfo;

namespace Module_PublicFunction {

inline constexpr std::size_t kCameraReplyLimit = 64 * 1024;

void CHImageInfoPaser(ZelmInfo& zelm, const std::string& reply, int16_t c);
void CHPTZInfoPaser(ZelmInfo& zelm, const std::string& reply, int16_t c);
void CHOnvifInfoPaser(ZelmInfo& zelm, const std::string& reply, int16_t c);

}  // namespace Module_PublicFunction
