// The workstation's side in the simulated recorder's tests: the system's
// session transport client, driven through its messages, and a local media
// cache that a linked stream fills.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/MPM.h"
#include "core/MediaWords.h"
#include "session/transport/VTC.h"
#include "session/transport/VtcMessages.h"
#include "tests/session/transport/TestModule.h"
#include "tools/simrec/SimRecorder.h"

namespace simtest {

using namespace std::chrono_literals;
using vtctest::As;

struct StreamReply {
    uint32_t result = 0, group = 0, userData = 0;
    uint16_t memoryId = 0, channel = 0;
};

struct ReceivedFrame {
    bool key = false;
    uint8_t type = 0;
    uint32_t seconds = 0, millis = 0, channel = 0, codec = 0;
    std::vector<uint8_t> bytes;
    int64_t TimeMs() const { return int64_t(seconds) * 1000 + millis; }
};

class SimClient {
public:
    // The client holds the media pools it reads from for as long as its
    // transport runs: a recorder of the same process stopped first would
    // otherwise take them down while the transport's thread still closes
    // the client's channels in them.
    SimClient() {
        EXPECT_EQ(MPM_InitMemPoolMedia(2048, 10240, 8192), 0);
        EXPECT_EQ(vtc::VTC_Init(0, 16, 0, 0, nullptr), rt::kSuccess);
    }
    ~SimClient() {
        if (reader > 0) MPM_UnregisterSession(reader);
        vtc::VTC_Shutdown();
        if (cache > 0) mpm_DestroyCache(cache);
        MPM_ReleaseMemPoolMedia();
    }

    uint16_t Transport() const { return vtc::VTC_ModuleId(); }

    // Logs in; the ConnectResponse's status (hostId set on success).
    uint32_t Login(const simrec::SimRecorder& rec, const std::string& user, const std::string& password) {
        vtc::RequestConnect r{};
        vtc::CopyField(r.host, sizeof r.host, rec.Address());
        vtc::CopyField(r.user, sizeof r.user, user);
        vtc::CopyField(r.password, sizeof r.password, password);
        r.port = rec.VtcPort();
        r.ctrlAck = 1;
        r.dataAck = 0;
        r.RHostUD = 0x1234;
        module.Post(Transport(), vtc::VTC_MSG_REQUEST_CONNECT, r);
        std::vector<uint8_t> p;
        if (!module.Wait(vtc::VTC_EVT_CONNECT_RESPONSE, &p)) return 0xFFFFFFFFu;
        const auto e = As<vtc::ConnectResponse>(p);
        if (e.status == 0) hostId = e.hostId;
        return e.status;
    }

    void Send(const void* data, uint16_t length, uint32_t context = 77) {
        vtc::SendCmdRequest c{};
        c.contextA = context;
        c.hostId = hostId;
        c.length = length;
        std::memcpy(c.data, data, length);
        module.Post(Transport(), vtc::VTC_MSG_SEND_CMD, c);
    }
    // The reply's text, or nullopt when none came within `limit`.
    std::optional<std::string> Command(const std::string& xml, std::chrono::milliseconds limit = 3000ms) {
        Send(xml.data(), static_cast<uint16_t>(xml.size()));
        return WaitReply(limit);
    }
    std::optional<std::string> WaitReply(std::chrono::milliseconds limit) {
        std::vector<uint8_t> p;
        if (!module.Wait(vtc::VTC_EVT_SEND_CMD_RESPONSE, &p, limit)) return std::nullopt;
        const auto r = As<vtc::SendCmdResponse>(p);
        return std::string(reinterpret_cast<const char*>(r.data), r.length);
    }

    // The stream command block 0xA001 and its reply.
    std::optional<StreamReply> Stream(uint16_t channel, uint32_t group) {
        uint8_t block[20] = {};
        const uint32_t words[4] = {0xA001, group ? 1u : 2u, group, 0x00420010};
        std::memcpy(block, words, 16);
        std::memcpy(block + 16, &channel, 2);
        Send(block, sizeof block);
        std::vector<uint8_t> p;
        if (!module.Wait(vtc::VTC_EVT_SEND_CMD_RESPONSE, &p)) return std::nullopt;
        // The answer's own layout: data length at 12, the reply's fields at
        // 16 (result), 20 (group), 24 (user data), 28 (memory id), 30 (channel).
        if (p.size() != 528 || p[12] + (p[13] << 8) != 16) return std::nullopt;
        StreamReply out;
        std::memcpy(&out.result, p.data() + 16, 4);
        std::memcpy(&out.group, p.data() + 20, 4);
        std::memcpy(&out.userData, p.data() + 24, 4);
        std::memcpy(&out.memoryId, p.data() + 28, 2);
        std::memcpy(&out.channel, p.data() + 30, 2);
        return out;
    }

    // Links the recorder's stream into a fresh local media cache and starts
    // the transfer; true when both were accepted.
    bool LinkAndStart(uint16_t memoryId) {
        cache = MPM_Create_Media_Cache(2, 64);
        if (cache <= 0) return false;
        reader = MPM_RegisterSession(cache, 1, 1, 0, 0);
        vtc::LinkMemoryRequest l{};
        l.hostId = hostId;
        l.memoryId = memoryId;
        l.CacheID = static_cast<uint16_t>(cache);
        l.kind = 1;
        l.parameter = 2;
        l.userData = 5;
        module.Post(Transport(), vtc::VTC_MSG_LINK_MEMORY, l);
        std::vector<uint8_t> p;
        if (!module.Wait(vtc::VTC_EVT_LINK_MEMORY_RESPONSE, &p)) return false;
        const auto lr = As<vtc::LinkMemoryResponse>(p);
        if (lr.status != 0) return false;
        module.Post(Transport(), vtc::VTC_MSG_TRANSFER_MEMORY, vtc::ChannelRequest{lr.handle});
        if (!module.Wait(vtc::VTC_EVT_TRANSFER_MEMORY_RESPONSE, &p)) return false;
        return As<vtc::StatusPair>(p).status == 0;
    }

    // Every frame the local cache holds now.
    std::vector<ReceivedFrame> TakeFrames() {
        std::vector<ReceivedFrame> out;
        VideoFrameRecord* f = nullptr;
        while (MPM_GetVideoFrame(reader, &f) == 0 && f) {
            ReceivedFrame r;
            r.key = f->frameType == MPM_KEY_FRAME;
            r.type = f->frameType;
            r.seconds = f->mediaWord[MPM_FRAME_WORD_SECONDS];
            r.millis = f->mediaWord[MPM_FRAME_WORD_MILLIS];
            r.channel = f->mediaWord[MPM_FRAME_WORD_CHANNEL];
            r.codec = f->firstBlock ? f->firstBlock->mediaWord[MPM_BLOCK_WORD_CODEC] : 0;
            for (VideoBlock* b = f->firstBlock; b; b = b->next)
                r.bytes.insert(r.bytes.end(), b->dataStart, b->dataStart + b->used);
            MPM_RetVideoFrame(reader, f);
            out.push_back(std::move(r));
            f = nullptr;
        }
        return out;
    }

    vtctest::Module module;
    uint16_t hostId = 0;
    int cache = -1;
    int reader = -1;
};

}  // namespace simtest
