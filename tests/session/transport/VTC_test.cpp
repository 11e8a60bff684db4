// The transport as a module: media channels requested by message, the
// caches' messages carried to the memory channels by the transport's own
// threads.
#include "session/transport/VTC.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "core/LOG.h"
#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "session/transport/VTCD.h"
#include "session/transport/VTCMEM.h"
#include "session/transport/VtcMessages.h"
#include "tests/session/transport/MediaUnits.h"
#include "tests/session/transport/TestModule.h"
#include "tests/session/transport/VtcTestPeers.h"
#include "tests/support/TempAppPath.h"

using namespace vtc;
using namespace std::chrono_literals;

namespace {

using vtctest::As;
using vtctest::Module;

// Waits for `want` and reads its payload as a T.
template <class T>
bool Await(Module& m, uint16_t want, T* out) {
    // False means no such message came; *out then keeps the value the caller gave it, which is why
    // callers zero-initialise it and assert on the result.
    std::vector<uint8_t> b;
    if (!m.Wait(want, &b)) return false;
    *out = As<T>(b);
    return true;
}

// No loop is polled here: the transport's threads do the work and the test only posts requests and
// waits for events. The order is fixed by the ids passed along: the connect response gives the
// HostID, the added channel gives the MemoryID, and the link needs both and gives the handle that
// the transfer and the destroy take.
TEST(VTC, VideoWrittenAtTheListeningSideArrivesThroughTheModules) {
    MP_SetTableSizes(MP_DEFAULT_CACHES, MP_DEFAULT_SESSIONS);
    MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
    ASSERT_EQ(MPM_InitMemPoolMedia(64, 512, 128), 0);
    VTC_SetListenAddress(vtctest::kHost);
    VTC_SetAccountCheck([](const std::string&, const std::string&, const std::string&) { return true; });
    ASSERT_TRUE(VTCD_Init(1, 1, 0));
    {
        // The modules live in an inner block, so they are destroyed after VTCD_Shutdown but before
        // the media pool is released.
        Module opener, consumer;
        // The consumer is the module that hears the listening side's events, so
        // VTC_EVT_SERVER_CHANNEL_ADDED is awaited on it and not on the opener.
        const uint16_t transport = VTCD_AddModule(3, consumer.id);
        // Two separate caches: a frame written to src can be read from dst only if it crossed the
        // session.
        const int src = MPM_Create_Media_Cache(16, 16);
        const int dst = MPM_Create_Media_Cache(16, 16);
        const int writer = MPM_RegisterSession(src, 1, MP_WRITER, 0, 0);
        const int reader = MPM_RegisterSession(dst, 1, MP_READER, 0, 0);

        RequestConnect connect{};
        CopyField(connect.host, sizeof connect.host, vtctest::kHost);
        CopyField(connect.user, sizeof connect.user, "operator");
        // The port is asked for at run time, so it can be read only after VTCD_Init has succeeded.
        connect.port = VTC_ListeningPort();
        connect.dataAck = 1;
        opener.Post(transport, VTC_MSG_REQUEST_CONNECT, connect);
        ConnectResponse c{};
        ASSERT_TRUE(Await(opener, VTC_EVT_CONNECT_RESPONSE, &c));
        ASSERT_EQ(c.status, VTC_OK);

        consumer.Post(transport, VTC_MSG_SERVER_ADD_CHANNEL,
                      ServerAddChannelRequest{uint16_t(src), VTCMEM_CHANNEL_MEDIA, 1, 5, 3});
        ServerChannelAdded added{};
        ASSERT_TRUE(Await(consumer, VTC_EVT_SERVER_CHANNEL_ADDED, &added));
        opener.Post(transport, VTC_MSG_LINK_MEMORY,
                    LinkMemoryRequest{c.hostId, added.memoryId, uint16_t(dst), VTCMEM_CHANNEL_MEDIA, 1, 8});
        LinkMemoryResponse linked{};
        ASSERT_TRUE(Await(opener, VTC_EVT_LINK_MEMORY_RESPONSE, &linked));
        ASSERT_EQ(linked.status, VTC_OK);
        // The payload is the bare 32-bit handle from the link response, not a struct.
        opener.Post(transport, VTC_MSG_TRANSFER_MEMORY, linked.handle);
        StatusPair started{};
        ASSERT_TRUE(Await(opener, VTC_EVT_TRANSFER_MEMORY_RESPONSE, &started));
        EXPECT_EQ(started.status, VTC_OK);

        // The sending channel waits for data: the cache's message wakes it.
        std::this_thread::sleep_for(20ms);
        // The frame is written as a key frame, because frames before the first key frame are not
        // sent. The same pair, 9 and 6000, rebuilds the expected bytes below.
        mediatest::WriteFrame(writer, 9, 6000, true);
        mediatest::Frame f;
        bool got = false;
        // Nothing announces the frame to this thread, so the reader is tried up to 3000 times with
        // 1 ms sleeps, at least three seconds in all before the test fails.
        for (int i = 0; i < 3000 && !got; ++i) {
            got = mediatest::ReadFrame(reader, f);
            if (!got) std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(f.bytes, mediatest::FrameBytes(9, 6000));

        // Teardown runs from the inside out: memory channel, session, transport, and only then the
        // cache sessions and caches that the channel was using.
        opener.Post(transport, VTC_MSG_DESTROY_MEMORY, linked.handle);
        StatusPair destroyed{};
        ASSERT_TRUE(Await(opener, VTC_EVT_DESTROY_MEMORY_RESPONSE, &destroyed));
        EXPECT_EQ(destroyed.status, VTC_OK);
        opener.Post(transport, VTC_MSG_REQUEST_DISCONNECT, uint32_t(c.hostId));
        StatusPair closed{};
        ASSERT_TRUE(Await(opener, VTC_EVT_DISCONNECT_RESPONSE, &closed));
        VTCD_RemoveModule(consumer.id);
        EXPECT_EQ(VTCD_Shutdown(), 0);
        MPM_UnregisterSession(writer);
        MPM_UnregisterSession(reader);
        mpm_DestroyCache(src);
        mpm_DestroyCache(dst);
    }
    MPM_ReleaseMemPoolMedia();
    VTC_SetAccountCheck({});
    VTC_SetListenAddress("");
}

// A message longer than the transport's or the dispatcher's receive buffer
// is dropped with a trace line; the requests and events after it are served.
TEST(VTC, MessagesTooLongForTheReceiveBuffersAreDroppedWithALogLine) {
    testsupport::TempDir dir;
    LogSettings log;
    log.enabled = 1;
    log.pathA = (dir.path() / "trace_a.log").string();
    log.pathB = (dir.path() / "trace_b.log").string();
    LOG_Setup(&log);
    ASSERT_EQ(LOG_Open(nullptr, "ab+"), 0);
    ASSERT_TRUE(VTCD_Init(0, 1, 0));
    {
        Module opener;
        const uint16_t transport = VTCD_AddModule(4, opener.id);
        const std::vector<uint8_t> big(3000, 0x41);
        // MCT_OK shows that the queue takes all 3000 bytes; the length is too much only for the
        // receiver, so the drop happens on the transport's side.
        ASSERT_EQ(MCT_SendMessage(opener.id, VTC_MSG_SEND_CMD, 0, transport, 0, 0, big.data(), 3000), MCT_OK);
        // This one is addressed to the dispatcher's own module, not to the transport, so that the
        // second receive buffer is tried as well.
        ASSERT_EQ(
            MCT_SendMessage(opener.id, VTC_EVT_SESSION_ERROR, 0, VTCD_ModuleId(), 0, 0, big.data(), 3000),
            MCT_OK);
        // No session was opened, so 77 names no host. The answer VTC_ERR_UNKNOWN_HOST proves that
        // the transport still reads its queue after the drop.
        opener.Post(transport, VTC_MSG_REQUEST_DISCONNECT, uint32_t(77));
        StatusPair answer{};
        ASSERT_TRUE(Await(opener, VTC_EVT_DISCONNECT_RESPONSE, &answer));
        EXPECT_EQ(answer.status, VTC_ERR_UNKNOWN_HOST);
        // The 5 is a marker: the dispatcher must pass the event on to the opener with the value
        // intact.
        const StatusPair error{VTC_SE_LOST, 5};
        ASSERT_EQ(
            MCT_SendMessage(opener.id, VTC_EVT_SESSION_ERROR, 0, VTCD_ModuleId(), 0, 0, &error, sizeof error),
            MCT_OK);
        StatusPair forwarded{};
        ASSERT_TRUE(Await(opener, VTC_EVT_SESSION_ERROR, &forwarded));
        EXPECT_EQ(forwarded.value, 5u);
        VTCD_RemoveModule(opener.id);
    }
    EXPECT_EQ(VTCD_Shutdown(), 0);
    // The log is closed before it is read back, so that the lines looked for are in the file.
    LOG_Close(nullptr);
    LOG_Setup(nullptr);
    std::ifstream in(log.pathA);
    std::stringstream text;
    text << in.rdbuf();
    // 0x1903 is the id of the VTC_MSG_SEND_CMD sent above and 0x1918 that of
    // VTC_EVT_SESSION_ERROR; each line also gives the full length, not the part that would have
    // fitted.
    EXPECT_NE(text.str().find("[VTC] message 0x1903 of 3000 bytes"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("[VTCD] event 0x1918 of 3000 bytes"), std::string::npos) << text.str();
}

}  // namespace
