// Talk-back slots: opening, refusals, the table's limit and closing.
#include "session/control/APC.h"

#include <gtest/gtest.h>

#include "core/MCT.h"
#include "core/MPM.h"
#include "session/media/AudioIn.h"
#include "session/media/AudioPost.h"
#include "session/media/VPM.h"
#include "tests/session/media/FakeMicrophone.h"

namespace {

TEST(APC, SlotsOpenCloseAndRefuse) {
    MCT_Create();
    MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
    ASSERT_EQ(MPM_InitMemPoolMedia(64 * 48, 64, 64), 0);
    mediatest::FakeMicrophone mic;
    AudioIn_SetCaptureFactory(mic.Factory());
    ASSERT_EQ(APC_Init(nullptr), 0);
    EXPECT_GT(APC_GetSlot(0).mediaCache, 0);
    const ServiceRecord rec{"127.0.0.2", 9000, "admin", "pw"};
    const ServiceRecord empty{};
    AudioFormat fmt{};
    fmt.codec = kAudioCodecPcmu;

    EXPECT_EQ(APC_OpenSlot(&rec, fmt, 9000, 0, 1, false), -1);  // channel 0
    EXPECT_EQ(APC_OpenSlot(&empty, fmt, 9000, 1, 1, false), -1);
    EXPECT_EQ(APC_OpenSlot(nullptr, fmt, 9000, 1, 1, false), -1);
    // With 48 talk-back post slots, the 49th open fails and leaves no stream.
    // (Packets of another size each: every slot encodes for itself.)
    for (int i = 0; i < 48; ++i) {
        fmt.blockSize = uint32_t(160 + 2 * i);
        ASSERT_EQ(APC_OpenSlot(&rec, fmt, 9000, 2, 1, i % 2), i);
    }
    EXPECT_EQ(mic.Recording(), 48u);
    EXPECT_EQ(APC_OpenSlot(&rec, fmt, 9000, 2, 1, false), -1);
    EXPECT_FALSE(APC_GetSlot(48).active);
    EXPECT_EQ(APC_GetSlot(48).stream, -1);
    vcc_AudioSlotCallBack(7, 3);  // connects an active slot's stream

    EXPECT_EQ(APC_CloseSlot(3), 0);
    EXPECT_FALSE(APC_GetSlot(3).active);
    EXPECT_EQ(APC_CloseSlot(3), 0);  // inactive: nothing changes
    EXPECT_EQ(APC_CloseSlot(64), -1);
    EXPECT_EQ(APC_CloseSlot(-1), -1);
    EXPECT_EQ(APC_OpenSlot(&rec, fmt, 9000, 2, 1, false), 3);  // the freed slot again

    EXPECT_EQ(APC_Init(nullptr), 0);  // counts only
    EXPECT_EQ(APC_Shutdown(), 0);
    EXPECT_EQ(VPM_UserCount(), 1);
    EXPECT_EQ(APC_Shutdown(), 0);
    EXPECT_EQ(VPM_UserCount(), 0);
    EXPECT_EQ(APC_UserCount(), 0);
    EXPECT_EQ(APC_Shutdown(), 0);
    EXPECT_EQ(mic.Recording(), 0u);  // every microphone closed with its slot
    AudioIn_SetCaptureFactory({});
    MPM_ReleaseMemPoolMedia();
    MCT_Destroy();
}

}  // namespace
