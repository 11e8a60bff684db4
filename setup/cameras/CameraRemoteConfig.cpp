/*
 * Builds the detection query from the window's boxes and reads its reply into the working records.
 * The two functions are the halves of one exchange: the caller sends the query and later hands
 * back the reply with the channel the query carried, so the answer lands where it was asked for.
 */
#include "setup/cameras/CameraRemoteConfig.h"

#include <exception>

#include "common/command/Module_XML.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "platform/db/Value.h"
#include "setup/cameras/CameraSettingView.h"
#include "setup/cameras/CameraStreamEngine.h"
#include "setup/devicecmd/Module_XML.h"

namespace CameraSetting {

std::optional<RemoteConfigQuery> RemoteConfigQueryOf(const CameraSettingView& view, const ZelmInfo& zelm) {
    RemoteConfigQuery q;
    q.channel = static_cast<int16_t>(ShownChannel(view));
    try {
        // The conversions throw on text that is no number, and the catch below turns that into
        // nullopt, so no half-filled query leaves here.
        const int16_t videoNumber = zelm.iSub_CH_VideoIDCount[static_cast<std::size_t>(q.channel)] < 2
                                        ? int16_t{0}
                                        : db::TextToInt16(view.Cmb_VideoID.Text());
        q.recorder = {view.TextZelm[1].text, db::TextToInt32(view.TextZelm[2].text), view.TextZelm[3].text,
                      view.TextZelm[4].text};
        const std::string command =
            Module_XML::DetecRemoteChannelXML(view.txtCam[1].text, db::TextToInt32(view.txtCam[2].text),
                                              view.txtCam[3].text, view.txtCam[4].text, videoNumber);
        q.request = DeviceRequest::Xml(command, DeviceRequest::Access::Read);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    q.request.timeoutSec = kRemoteConfigTimeoutSec;
    return q;
}

int32_t RemoteConfigResult(const DeviceReply& reply, ZelmInfo& zelm, VornInfo& vorn, int16_t channel) {
    // No answer counts as an empty one.
    const std::string& text = reply.Ok() ? reply.text : std::string();
    const int16_t accepted = Module_XML::CheckSendRequestRet(text);
    // Both codes are tested before the records are touched, so a failed detection leaves them as
    // they were. An accepted value of -4 returns -104.
    if (text.empty() || accepted < 0) return accepted - 100;
    const int32_t rc = Module_XML::Load_GetRetCode_XML(text);
    if (rc < 0) return rc;
    Module_XML::Load_ChannelDetectInfo_XML(text, zelm, vorn, channel);
    return rc;
}

}  // namespace CameraSetting
