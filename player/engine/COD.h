// Codec glue: a fixed table of codec slots over libavcodec and libswscale.
//
// A slot holds one video or audio decoder or a JPEG encoder; callers
// address it by its small index. Decoded video always comes out as packed
// 24-bit BGR (rows top-down, no padding), width × height × 3 bytes, at the
// source size or at a size the caller asks for (one conversion either way).
// Decoded audio comes out as interleaved 16-bit PCM at the stream's own
// rate and channel count (no resampling).
//
// Threads: opening, closing and shutdown are serialised by the module lock;
// decoding and flushing run without it, and a slot belongs to one caller at
// a time.
#pragma once

#include <cstdint>
#include <memory>

// Decoder types of COD_OpenVideoDecoder.
inline constexpr uint16_t COD_VIDEO_JPEG = 0x100;
inline constexpr uint16_t COD_VIDEO_MPEG4 = 0x300;
inline constexpr uint16_t COD_VIDEO_H264 = 0x400;

// Results of COD_DecodeVideo.
inline constexpr int COD_DECODE_FAILED = 0;  // no picture (an error, or none came out yet)
inline constexpr int COD_DECODED = 1;
inline constexpr int COD_OUTPUT_TOO_SMALL = 2;  // *outSize holds the size needed

// Reference-counted start; the first call's count of slots holds (144 when 0).
int COD_Init(int count);
// Counts down; the last call closes every open slot.
int COD_Shutdown();

// → slot, or -1 (unknown type, no free slot, codec missing). A live stream
// opens its decoder for low delay: pictures come out as soon as decoded.
// The library's decoder is made at the slot's first decode (a decoder that
// cannot be made then fails that decode).
int16_t COD_OpenVideoDecoder(uint16_t type, bool lowDelay = false);
int COD_CloseVideoDecoder(int16_t slot);
// Drops the decoder's buffered pictures; an H.264 or JPEG slot's library
// decoder goes with them (its picture buffers given back) and is made
// again at the next decode, which must start at a key frame carrying its
// parameter sets. 1 for a slot in use, else 0.
int COD_FlushDecoder(int16_t slot);

// Decodes one coded frame into `out` (capacity `*outSize`). `single` marks
// a stand-alone picture: a picture the decoder holds back is drained out,
// and the decoder is reset for the next one. With COD_OUTPUT_TOO_SMALL the
// decoded picture is kept: call again (with any data) and a larger buffer.
int COD_DecodeVideo(int16_t slot, const uint8_t* data, int length, uint8_t* out, int* outSize, int* width,
                    int* height, int single);
// As COD_DecodeVideo, but converts to `wantWidth` × `wantHeight` when both
// are above 0 (*width, *height are then that size); the source size is
// returned in *sourceWidth, *sourceHeight. A JPEG or MPEG-4 picture wanted
// at most half as large as its source is decoded reduced (at a half, a
// quarter or an eighth of its size, no smaller than wanted) from a frame
// decoding may begin at; while the slot is reduced, a picture asked for at
// the source size (wanted size 0) comes at its reduced size until the
// next such frame.
int COD_DecodeVideoScaled(int16_t slot, const uint8_t* data, int length, uint8_t* out, int* outSize,
                          int* width, int* height, int single, int wantWidth, int wantHeight,
                          int* sourceWidth, int* sourceHeight);

// Decodes one coded frame and keeps the picture in the slot, converting
// nothing: for a stream whose pictures are only analysed.
int COD_DecodeVideoOnly(int16_t slot, const uint8_t* data, int length, int single, int* width, int* height);
// The slot's last decoded picture as the decoder holds it, valid until the
// slot's next decode or flush: its 8-bit luma plane (false when the
// picture's format has none).
bool COD_PictureLuma(int16_t slot, const uint8_t** plane, int* stride, int* width, int* height);
// The slot's last decoded picture kept past the slot's next decode, its
// decoder's buffers shared rather than copied (none when the slot holds no
// picture), and converted later, on any thread, to packed BGR24 at its own
// size into `out` (width × height × 3 bytes): the same bytes whenever it is
// converted.
struct CodHeldPicture;
std::shared_ptr<const CodHeldPicture> COD_HoldPicture(int16_t slot);
bool COD_HeldPictureToBgr(const CodHeldPicture& picture, uint8_t* out);
// Lets go of the slot's last decoded picture once nothing reads it any
// more (a picture kept for a larger output stays): the decoder then decodes
// the next one into the same memory, still in the processor's caches,
// instead of into another picture's.
void COD_ReleasePicture(int16_t slot);
// Whether the slot may decode reduced (it may unless told otherwise): not
// while its pictures are analysed or kept at their own size. A reduced
// slot turns back at the next frame decoding may begin at.
void COD_SetReducedDecoding(int16_t slot, bool allowed);
// The pixels COD_DecodeVideoScaled and COD_DecodeVideo give: 3 bytes (blue,
// green, red; the default) or 4 (blue, green, red, 255: what a 32-bit
// window surface holds, so a picture is shown without widening each
// pixel). Other sizes are ignored.
void COD_SetPixelSize(int16_t slot, int pixelSize);

// Whether a picture of `width` x `height` is one the decoders can give at
// all: a size read from a damaged or hostile header may not be.
bool COD_PictureSizeAllowed(int width, int height);

// Audio decoder types of COD_OpenAudioDecoder (the audio codec ids).
inline constexpr uint16_t COD_AUDIO_AAC = 138;
inline constexpr uint16_t COD_AUDIO_MPA = 146;
inline constexpr uint16_t COD_AUDIO_MPA_B = 156;
inline constexpr uint16_t COD_AUDIO_GSM = 150;
// Encoder type of COD_OpenJpegEncoder.
inline constexpr uint16_t COD_ENCODE_JPEG = 256;

// → slot, or -1 (unknown type, no free slot, the decoder cannot be opened).
// `config` (AAC's audio specific configuration) is handed to the decoder
// when given with a positive length. Closed with COD_CloseVideoDecoder.
int16_t COD_OpenAudioDecoder(uint16_t type, const uint8_t* config, int configLength);
// Decodes every frame in the data into `out` (capacity `*outBytes` on
// entry, PCM bytes produced on return). false when the data cannot be
// decoded (the slot stays usable) or a frame does not fit the room left
// (*outBytes then holds what did fit); true with the stream's rate and
// channel count otherwise.
bool COD_DecodeAudio(int16_t slot, const uint8_t* data, int length, uint8_t* out, int* outBytes,
                     int* sampleRate, int* channels);

// A JPEG encoder for pictures of width × height (fixed quality): → slot or -1.
int16_t COD_OpenJpegEncoder(uint16_t type, int width, int height);
// Encodes a packed BGR picture (rows top-down; `length` at least
// width × height × 3, the size the encoder was opened for) into `out`,
// whose capacity is *outLength; on success *outLength is the JPEG's size,
// on failure 0.
bool COD_EncodeJpeg(int16_t slot, const uint8_t* bgr, int length, int width, int height, uint8_t* out,
                    int* outLength);
int COD_CloseJpegEncoder(int16_t slot);
// A GSM 06.10 encoder (13.2 kbit/s) for talk-back: → slot or -1 (no free
// slot, or the library refuses the rate or channel count).
int16_t COD_OpenAudioEncoder(int sampleRate, int channels);
// The PCM bytes one encoded frame takes (320 at 8 kHz mono); 0 for a slot
// that is no audio encoder.
int COD_AudioEncoderFrameBytes(int16_t slot);
// Encodes one frame of interleaved 16-bit PCM (`pcmBytes` at least the
// frame's bytes) into `out`, whose capacity is *outBytes: true with
// *outBytes the packet's size, false with 0 (short input, no room, or the
// encoder failed).
bool COD_EncodeAudio(const uint8_t* pcm, int pcmBytes, int16_t slot, uint8_t* out, int* outBytes);
// 0, or -1 for a negative slot or one not in use.
int COD_CloseAudioEncoder(int16_t slot);
// Frees a slot of any kind. 0, or -1 for a slot not in use.
int COD_ReleaseSlot(int16_t slot);

// Slots in use, and starts not yet matched by a shutdown (for tests).
int COD_OpenSlots();
int COD_UserCount();
// Input buffers the slot has allocated for coded frames (for tests: one is
// reused from frame to frame).
uint64_t COD_InputAllocations(int16_t slot);
// Converters the slot has set up (for tests: one serves while the sizes and
// formats stay).
uint64_t COD_ConverterSetUps(int16_t slot);
