// The recorded picture of an event as the workstation reads it from a
// recorder: the command's reply and the picture block (header, codec, time,
// the frame it points at); what parses composes back to the same bytes.
#include <cstring>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "session/media/RecordedPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const uint8_t mode = in.Byte();
    // An exact copy, so that a read past the end is a finding.
    const std::vector<uint8_t> bytes(in.Here(), in.Here() + in.Left());
    if (mode & 1) {
        RecordedPictureReply reply;
        if (RecordedPictureParseReply(bytes.data(), bytes.size(), &reply)) {
            uint8_t again[RECORDED_PICTURE_REPLY_LENGTH];
            RecordedPictureComposeReply(reply, again);
            FUZZ_CHECK(std::memcmp(again, bytes.data(), sizeof again) == 0);
        }
        return 0;
    }
    RecordedPictureBlock block;
    if (!RecordedPictureParseBlock(bytes.data(), bytes.size(), &block)) return 0;
    FUZZ_CHECK(block.frame >= bytes.data() && block.frameLength > 0);
    FUZZ_CHECK(block.frame + block.frameLength == bytes.data() + bytes.size());
    FUZZ_CHECK(RecordedPictureComposeBlock(block) == bytes);
    return 0;
}
