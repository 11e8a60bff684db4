// The media-link commands the session control sends to a service on the
// local machine (tag 768): open or release a media tunnel of a channel or
// playback group, start or stop its audio, ask its talk-back format.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kCmdLocalTunnelOpen = 22541;
inline constexpr int kCmdLocalTunnelRelease = 22542;
inline constexpr int kCmdLocalAudioStart = 22543;
inline constexpr int kCmdLocalAudioStop = 22544;
inline constexpr int kCmdTalkbackFormat = 22545;
inline constexpr uint32_t kTagMediaLink = 768;
inline constexpr int kPlaybackGroupChannel = 0xFFF8;  // 65528: a service's playback tunnel

// "<CMD ID="id"><UserData>service</UserData><Param>[<LocalService>1</LocalService>]
// <GroupID>group</GroupID><CH>channel</CH></Param></CMD>"; the open command
// carries LocalService.
std::string LocalServiceCommand(int command, int service, int group, int channel);
