// The media player: links display buffers to media streams.
//
// A caller links a display buffer to (server, channel, group) and gets a
// buffer cache from which its display threads read finished pictures. For
// a recorder elsewhere the link's local cache is filled by the video decode
// manager from the media receiver's stream; for a recorder registered as
// this machine (127.0.0.1) the link gets the shared tunnel cache of the
// channel, which another process fills. Links of the same (server, channel,
// group) share one cache.
//
// Threads: every function may be called from any thread (one lock guards
// the tables). MPR_Main_Thread answers the request messages 0x5A01,
// 0x5A02 and 0x5A23 sent to the player's module.
#pragma once

#include <cstdint>

struct BfcCache;

inline constexpr uint16_t MPR_Req_SetServer = 0x5A01;
inline constexpr uint16_t MPR_Req_RemoveServer = 0x5A02;
inline constexpr uint16_t MPR_Req_GetAudioFormat = 0x5A23;
inline constexpr uint16_t MPR_Rsp_SetServer = 0x5A06;
inline constexpr uint16_t MPR_Rsp_RemoveServer = 0x5A07;
inline constexpr uint16_t MPR_Rsp_GetAudioFormat = 0x5A28;
inline constexpr uint32_t MPR_CAMERA_SERVER_BASE = 0x4000;
inline constexpr uint16_t MPR_RECORDED_PICTURE_CHANNEL = 0xFFF8;

int MPR_Init(uint16_t tunnelChannels, uint16_t linkSlots, uint16_t replyModule);
int MPR_Shutdown();
// Server kinds: a recorder (one on this machine is served through the
// shared tunnel caches), a camera, or a recorder always reached over its
// session port, whatever its address.
inline constexpr int MPR_SERVER_RECORDER = 0;
inline constexpr int MPR_SERVER_CAMERA = 1;
inline constexpr int MPR_SERVER_RECORDER_NETWORK = 2;
int MPR_SetServer(int kind, const char* host, uint16_t port, const char* user, const char* password);
int MPR_RemoveServer(uint32_t server);
BfcCache* MPR_LinkBuffer(uint32_t server, uint16_t channel, uint16_t windowChannel, uint32_t group);
bool MPR_UnlinkBuffer(BfcCache* cache);
// The sound of a linked stream through the player's audio output: the
// first start of a link opens an output instance on its stream (false when
// there is no link, no stream of its own, or no sound device), each start
// counts, and the last stop (or the link's end) closes it.
bool MPR_StartAudioPlay(uint32_t group, uint32_t server, uint16_t channel);
bool MPR_StopAudioPlay(uint32_t server, uint16_t channel, uint32_t group);
// The format (AudioFrameFormat, AudioSample.h) of the link's newest audio:
// 1 read, -1 no audio came within 800 ms or the link has no stream of its
// own, 0 no such link.
int MPR_GetAudioFormat(uint32_t server, uint16_t channel, uint32_t group, void* format);
// The audio output instance playing the link's sound, -1 none.
int MPR_AudioInstanceOf(uint32_t server, uint16_t channel, uint32_t group);
uint16_t MPR_ModuleId();
bool MPR_Running();
// The media receiver's stream behind a link (-1 none, -2 tunnel), for tests.
int MPR_StreamOf(BfcCache* cache);
