// The picture size of a coded video frame, read from its headers without
// decoding: JPEG start-of-frame, MPEG-4 video object layer, H.264 sequence
// parameter set.
#pragma once

#include <cstdint>

// 0 for the three video codecs (257, 259, 260) whether or not a size was
// found (the outputs are then left alone, or 0 × 0 for MPEG-4); 1 for any
// other codec.
int Video_GetPictureSize(const uint8_t* data, uint32_t length, uint16_t codec, int* width, int* height);
// 0 when a baseline or progressive start-of-frame was found, else 1.
int Jpeg_GetPictureSize(uint32_t length, const uint8_t* data, int* width, int* height);
// Always writes both: the last video object layer's size, or 0 × 0.
void Mpeg4_GetPictureSize(const uint8_t* data, uint32_t length, int* width, int* height);
// 0 when a sequence parameter set was read (both written), else 1.
int H264_GetPictureSize(uint32_t length, const uint8_t* data, int* width, int* height);
