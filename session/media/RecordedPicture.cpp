#include "session/media/RecordedPicture.h"

#include <cstring>

#include "core/MediaWords.h"
#include "session/media/LittleEndian.h"

void RecordedPictureComposeCommand(const RecordedPictureCommand& c,
                                   uint8_t out[RECORDED_PICTURE_COMMAND_LENGTH]) {
    le::Put32(out, RECORDED_PICTURE_COMMAND);
    le::Put32(out + 4, c.time);
    le::Put16(out + 8, c.channel);
    le::Put16(out + 10, c.tag);
    le::Put32(out + 12, 0);
}

bool RecordedPictureParseCommand(const uint8_t* data, std::size_t length, RecordedPictureCommand* out) {
    if (!data || length < RECORDED_PICTURE_COMMAND_LENGTH || le::Get32(data) != RECORDED_PICTURE_COMMAND)
        return false;
    out->time = le::Get32(data + 4);
    out->channel = le::Get16(data + 8);
    out->tag = le::Get16(data + 10);
    return true;
}

void RecordedPictureComposeReply(const RecordedPictureReply& r, uint8_t out[RECORDED_PICTURE_REPLY_LENGTH]) {
    le::Put32(out, r.result);
    le::Put32(out + 4, r.seconds);
    le::Put16(out + 8, r.milliseconds);
    le::Put16(out + 10, r.tag);
    le::Put32(out + 12, r.blockLength);
}

bool RecordedPictureParseReply(const uint8_t* data, std::size_t length, RecordedPictureReply* out) {
    if (!data || length < RECORDED_PICTURE_REPLY_LENGTH) return false;
    out->result = le::Get32(data);
    out->seconds = le::Get32(data + 4);
    out->milliseconds = le::Get16(data + 8);
    out->tag = le::Get16(data + 10);
    out->blockLength = le::Get32(data + 12);
    return true;
}

std::vector<uint8_t> RecordedPictureComposeBlock(const RecordedPictureBlock& b) {
    std::vector<uint8_t> out(RECORDED_PICTURE_HEADER_LENGTH + b.frameLength);
    uint8_t* p = out.data();
    le::Put32(p, RECORDED_PICTURE_MAGIC);
    le::Put16(p + 4, static_cast<uint16_t>(RECORDED_PICTURE_HEADER_LENGTH));
    le::Put16(p + 6, b.codec);
    le::Put32(p + 8, b.seconds);
    le::Put16(p + 12, b.milliseconds);
    le::Put16(p + 14, b.channel);
    le::Put16(p + 16, b.width);
    le::Put16(p + 18, b.height);
    le::Put32(p + 20, b.frameLength);
    if (b.frameLength) std::memcpy(p + RECORDED_PICTURE_HEADER_LENGTH, b.frame, b.frameLength);
    return out;
}

bool RecordedPictureParseBlock(const uint8_t* data, std::size_t length, RecordedPictureBlock* out) {
    if (!data || length < RECORDED_PICTURE_HEADER_LENGTH || length > RECORDED_PICTURE_MAX_BLOCK) return false;
    if (le::Get32(data) != RECORDED_PICTURE_MAGIC || le::Get16(data + 4) != RECORDED_PICTURE_HEADER_LENGTH)
        return false;
    const uint16_t codec = le::Get16(data + 6);
    if (codec != MEDIA_CODEC_JPEG && codec != MEDIA_CODEC_MPEG4 && codec != MEDIA_CODEC_H264) return false;
    const uint16_t ms = le::Get16(data + 12);
    const uint32_t frameLength = le::Get32(data + 20);
    if (ms >= 1000 || frameLength == 0 || frameLength != length - RECORDED_PICTURE_HEADER_LENGTH)
        return false;
    out->codec = codec;
    out->seconds = le::Get32(data + 8);
    out->milliseconds = ms;
    out->channel = le::Get16(data + 14);
    out->width = le::Get16(data + 16);
    out->height = le::Get16(data + 18);
    out->frame = data + RECORDED_PICTURE_HEADER_LENGTH;
    out->frameLength = frameLength;
    return true;
}
