// A camera's parameter replies (the image, PTZ and ONVIF groups), the
// stream-setting code tables on any text, the device type a recorder
// reports, and the quality and bit-rate refills on limits a camera
// reported. The first byte picks the reader, the second the channel (as a
// signed byte, so slots outside the record come too) or the table; the
// rest is the input. The replies' channel stays in one record across runs,
// as an import fills it reply after reply.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzInput.h"
#include "setup/cameras/CameraSettingRefills.h"
#include "setup/cameras/Module_PublicFunction_CameraParams.h"
#include "setup/cameras/Module_PublicFunction_DeviceType.h"
#include "setup/cameras/Module_PublicFunction_StreamCodes.h"

namespace fs = std::filesystem;

namespace {

fs::path g_folder;
std::unique_ptr<ZelmInfo> g_zelm;
std::unique_ptr<VornInfo> g_vorn;

void CheckChoices(const CameraSetting::ComboChoices& list) {
    FUZZ_CHECK(list.selected >= -1 && list.selected < static_cast<int>(list.items.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The readers log what they refuse: into a folder of this run's own,
    // emptied as it goes.
    g_folder = fuzz::RunFolder("camera-params");
    g_AppPath = g_folder.string();
    g_zelm = std::make_unique<ZelmInfo>();
    g_vorn = std::make_unique<VornInfo>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::SweepLogs(g_folder);
    fuzz::Input in(data, size);
    const uint8_t pick = in.Byte();
    const uint8_t second = in.Byte();
    const auto channel = static_cast<int16_t>(static_cast<int8_t>(second));
    switch (pick % 5) {
        case 0:
            Module_PublicFunction::CHImageInfoPaser(*g_zelm, std::string(in.Rest()), channel);
            break;
        case 1:
            Module_PublicFunction::CHPTZInfoPaser(*g_zelm, std::string(in.Rest()), channel);
            break;
        case 2:
            Module_PublicFunction::CHOnvifInfoPaser(*g_zelm, std::string(in.Rest()), channel);
            break;
        case 3: {
            using Table = std::string (*)(std::string&, int16_t);
            constexpr Table kTables[] = {
                Module_PublicFunction::GetFMTNameFromCode, Module_PublicFunction::GetFPSMapping,
                Module_PublicFunction::GetsBitrate, Module_PublicFunction::GetsRateControl};
            const auto mode = static_cast<int16_t>(in.Byte() % 3);
            std::string text(in.Rest());
            const std::string code = kTables[second % 4](text, mode);
            FUZZ_CHECK(!text.empty());
            FUZZ_CHECK(code.size() <= 5);
            Module_PublicFunction::GetsDeviceType(text, static_cast<int16_t>(second));
            break;
        }
        default: {
            // Fields: the channel label, the format, the resolution, the
            // resolution list; then pairs of bit-rate bounds and the limits.
            const std::string caption(in.Field()), format(in.Field()), resolution(in.Field()),
                list(in.Field());
            const int c = std::clamp(second % 64, 0, 63);
            const int f = CameraSetting::FormatSlot(format);
            VornStreamInfo& stream = g_vorn->Stream[c];
            stream.sResolutionList[f] = list;
            stream.iQualityLower[f] = static_cast<int8_t>(in.Byte());
            stream.iQualityUpper[f] = static_cast<int8_t>(in.Byte());
            g_zelm->iSub_CH_Brand[c] = static_cast<int16_t>(in.Byte() % 4);
            g_zelm->iCH_Quality[c] = static_cast<int8_t>(in.Byte());
            g_zelm->iCH_BitRate[c] = static_cast<int16_t>(in.Byte() % 12);
            stream.BPS[f] = {};
            while (in.Left() >= 2) {
                stream.BPS[f].Lower.push_back(static_cast<int8_t>(in.Byte()) % 12);
                stream.BPS[f].Upper.push_back(static_cast<int8_t>(in.Byte()) % 12);
            }
            CameraSetting::ComboChoices quality{{"old"}, 0}, bitrate{{"old"}, 0};
            CameraSetting::UpdateQualityCombo(caption, format, *g_zelm, *g_vorn, quality);
            CameraSetting::UpdateRateCtrlCombo(caption, format, resolution, *g_zelm, *g_vorn, bitrate);
            CheckChoices(quality);
            CheckChoices(bitrate);
            break;
        }
    }
    return 0;
}
