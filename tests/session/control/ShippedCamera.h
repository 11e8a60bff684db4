// The fake HTTP device as a camera of the system's own brand meets the
// shipped brand texts, for the camera service tests of the session and of
// the running client: the brand and capability reads that type it, the
// streaming port of its media, two presets, every channel's status, its
// recorded ranges, one backup's playback user and the backup control.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/session/media/BackupTestSupport.h"
#include "tools/fakehttp/FakeHttpDevice.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestClip.h"

namespace cameratest {

// The status answer: a head line, the connection and recording states
// (channel 1 both, channel 2 connected), nine lines, bit and frame rates.
inline std::string CameraStatusText() {
    std::string text = "head\n2,1,0\n";
    for (int line = 3; line <= 11; ++line) text += "x\n";
    return text + "512,256\n25,15\n";
}

// Adds the answers to `device` (GET, behind its credentials): the media's
// streaming port, and `playbackUser` for the first backup only (a test
// that runs a second adds the next one's route).
inline void AnswerAsShippedCamera(fakehttp::FakeHttpDevice& device, uint16_t streamingPort,
                                  uint32_t playbackUser) {
    auto answer = [&](const std::string& path, const std::string& body, std::size_t uses = 0) {
        fakehttp::Route r;
        r.method = "GET";
        r.pathPrefix = path;
        r.body = body;
        r.uses = uses;
        device.AddRoute(r);
    };
    answer("/param.cgi?action=get&group=zelm.system", "zelm.system.brand=Zelm\n");
    answer("/getdevicecapability.cgi", "brandname=Zelm\nmodelname=Zelm740\nmaxchannelsupport=2\n");
    answer("/getfwver.cgi", "name=1.0\n");
    answer("/param.cgi?action=get&group=zelm.network",
           "zelm.network.streamingport=" + std::to_string(streamingPort) + "\n");
    answer("/param.cgi?action=get&group=camera_c1.ptz", "camera_c1.ptz.presetlist=1:Door,2:Gate\n");
    answer("/status.cgi", CameraStatusText());
    answer("/system/searchpb.cgi",
           "header\r\n1:2025:01:01:00:00:00:2030:01:01:00:00:00:FFF0\r\n"
           "2:2025:01:01:00:00:00:2030:01:01:00:00:00:FFF0\r\n");
    answer("/system/getuid.cgi", "uid=" + std::to_string(playbackUser) + "\n", 1);
    answer("/system/backupctrl.cgi", "OK");
}

// The camera's place on `address`: its media, a simulated recorder with two
// channels recorded around backuptest::kRecorded, and the backup group
// that the device names as the first backup's playback user.
struct ShippedCameraSite {
    static constexpr int64_t kBegin = backuptest::kRecorded - 30;  // the first backup's range
    static constexpr int64_t kEnd = kBegin + 20;

    explicit ShippedCameraSite(const std::string& address) : media(Media(address)) {}

    // Starts the media, asks it for the group of channels 1 and 2 over
    // [kBegin, kEnd], and starts `device` on the address as the camera
    // (account admin / secret).
    ::testing::AssertionResult Start(fakehttp::FakeHttpDevice& device) {
        std::string why;
        if (media.Start(&why) != rt::kSuccess) return ::testing::AssertionFailure() << why;
        group = backuptest::AskGroup(media, {1, 2}, kBegin, kEnd);
        if (group.id == 0) return ::testing::AssertionFailure() << "the media gave no backup group";
        device.SetCredentials("admin", "secret");
        AnswerAsShippedCamera(device, media.VtcPort(), group.id);
        if (!device.Start(0, media.Address()))
            return ::testing::AssertionFailure() << "the device does not start";
        return ::testing::AssertionSuccess();
    }

    simrec::SimRecorder media;
    backuptest::Group group;

private:
    static simrec::RecorderSetup Media(const std::string& address) {
        simrec::RecorderSetup s = backuptest::RecorderOf(2, testclips::kClipH264D1);
        s.address = address;
        return s;
    }
};

// The backup control the device is sent for a backup of `group` from
// `begin`: the end is the last recorded range's (2030-01-01), the bandwidth
// the whole range at once.
inline std::string BackupControlTarget(uint32_t group, int64_t begin) {
    return "/system/backupctrl.cgi?uid=" + std::to_string(group) + "&starttime=" + std::to_string(begin) +
           "&endtime=1893456000&bandwidth=1073741824";
}

}  // namespace cameratest
