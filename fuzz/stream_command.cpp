// The media stream command block (0xA001) as a recorder reads it from a
// client's session command: at least 18 bytes, the fields at their fixed
// offsets, anything shorter or of another command refused. What is read
// goes into the reply block, which carries the fields back.
#include <cstring>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "session/media/MediaStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // A copy of exactly the command's size, so that a read past it shows.
    const std::vector<uint8_t> block(data, data + size);
    MediaStreamCommand command{};
    if (!MediaStreamParseCommand(block.data(), static_cast<uint32_t>(block.size()), &command)) {
        FUZZ_CHECK(block.size() < 18 || std::memcmp(block.data(), &MEDIA_STREAM_COMMAND, 4) != 0);
        return 0;
    }
    FUZZ_CHECK(command.command == MEDIA_STREAM_COMMAND);
    MediaStreamReply reply;
    reply.group = command.group;
    reply.userData = command.userData;
    reply.channel = command.channel;
    uint8_t out[MEDIA_STREAM_REPLY_LENGTH];
    MediaStreamComposeReply(reply, out);
    FUZZ_CHECK(std::memcmp(out + 4, &command.group, 4) == 0);
    FUZZ_CHECK(std::memcmp(out + 8, &command.userData, 4) == 0);
    FUZZ_CHECK(std::memcmp(out + 14, &command.channel, 2) == 0);
    return 0;
}
