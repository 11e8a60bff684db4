// The recorder replies and notifications the session control walks after
// XMLU: the information poll's replies (channel status, names, time zone,
// detection enables, region lists, post-alarm lengths, current events, the
// type list), the detection notifications with their face items, a camera's
// backup answer (13108) and a backup reply, a map picture's reply and a
// camera's snapshot answer file. One service's record lives through the
// whole input, so that a list answered earlier shapes what a later event
// reads, as on a live link.
//
// Input: messages, each a kind byte and its text up to the next zero byte;
// the map picture and the answer file take the rest of the input (their
// bytes follow the text). Every text sits in a buffer of exactly its size.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/XMLU.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzInput.h"
#include "session/control/BackupJobs.h"
#include "session/control/ControlSeams.h"
#include "session/control/Incoming.h"
#include "session/control/MemberPort.h"
#include "session/control/Pictures.h"

namespace fs = std::filesystem;

namespace {

constexpr int kService = 3;

struct Port : IncomingPort, MemberPort {
    void Post(uint16_t, const void*, uint32_t) override {}
    int Send(int, const std::string&, uint32_t) override { return 1; }
    bool Service(int, ServiceFacts* facts) override {
        facts->state = 9;
        facts->type = 0;
        return true;
    }
    int CameraBackupRange(int, const std::string&, bool) override { return 1; }
};

// Every list the seams are handed stays within its table.
struct Seams : ControlSeams {
    void SetFaceList(int, int channel, int, const FaceItem*, int count) override {
        FUZZ_CHECK(count >= 0 && count <= kFaceItems);
        FUZZ_CHECK(channel >= 1 && channel <= kInfoChannels);
    }
    void ShowEventItem(int, int channel, int, int simulation, const DetectionRecord& r) override {
        FUZZ_CHECK(channel >= 0 && channel <= kInfoChannels);
        FUZZ_CHECK(simulation >= 0 && simulation <= kSimulations);
        FUZZ_CHECK(r.polygonPoints >= 0 && r.polygonPoints <= kPolygonPoints);
        FUZZ_CHECK(r.regionEventCount >= 0 && r.regionEventCount <= kRegionEvents);
    }
};

fs::path g_folder;

std::unique_ptr<char[]> Exact(std::string_view text) {
    auto copy = std::make_unique<char[]>(text.empty() ? 1 : text.size());
    std::memcpy(copy.get(), text.data(), text.size());
    return copy;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    XMLU_Init();
    // Map pictures and answer files are written and read in a folder of this
    // run's own.
    g_folder = fuzz::RunFolder("replies");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    Port port;
    Seams seams;
    ControlSeams* seamsRef = &seams;
    InfoHandler handler(port, seamsRef);
    auto info = std::make_unique<ServiceInfo>();
    BackupJobs backups(port, [] { return static_cast<BackupEngine*>(nullptr); });
    int64_t now = 1000;
    while (in.Left() > 0) {
        const uint8_t kind = in.Byte();
        now += kind;
        if (kind % 16 == 13) {
            // A map picture: the reply text, a zero byte, the picture.
            MapPictures pictures;
            const int group = in.Byte() % 4;
            const std::string_view body = in.Rest();
            const auto text = Exact(body);
            if (pictures.Begin(false, kService, group, (g_folder / "map").string()) < 0) return 0;
            std::vector<uint8_t> record;
            if (pictures.ReceiveMapPic(kService, text.get(), body.size(), record))
                FUZZ_CHECK(record.size() == kMapPicRecordSize);
            for (const auto& e : fs::directory_iterator(g_folder))
                FUZZ_CHECK(e.path().filename().string().rfind("map", 0) == 0);
            fs::remove_all(g_folder);
            fs::create_directories(g_folder);
            return 0;
        }
        if (kind % 16 == 14) {
            const std::string_view file = in.Rest();
            const fs::path path = g_folder / "answer";
            std::ofstream(path, std::ios::binary)
                .write(file.data(), static_cast<std::streamsize>(file.size()));
            SnapshotAnswer answer;
            if (pcc_ReadSnapshotAnswerFile(path.string(), &answer) == 0)
                FUZZ_CHECK(answer.data.size() <= file.size());
            fs::remove(path);
            return 0;
        }
        const std::string_view message = in.Field();
        const auto text = Exact(message);
        switch (kind % 16) {
            case 9:
                handler.OnReply(kService, *info, false, kTagTypeListReply, text.get(), message.size(), now);
                break;
            case 10:
            case 11:
                handler.OnDetection(kService, *info, kind % 16 == 11, text.get(), message.size(), now);
                break;
            case 12: {
                CameraBackupAnswer answer;
                if (ParseCameraBackupAnswer(text.get(), message.size(), &answer))
                    FUZZ_CHECK(answer.endTimes.size() <= static_cast<std::size_t>(kInfoChannels));
                backups.OnReply(kService, kind & 0x80 ? kTagBackupAvi : kTagBackupDatabase, text.get(),
                                message.size());
                break;
            }
            case 15:
                handler.ExpireDetectionItems(kService, *info, now + 10000);
                break;
            default:  // the poll's nine replies
                handler.OnReply(kService, *info, kind & 0x80, kTagPollFirst + kind % 16, text.get(),
                                message.size(), now);
                break;
        }
    }
    return 0;
}
