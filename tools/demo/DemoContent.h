// What the demo gives a newcomer to try beyond live video, in the database
// and in the simulated recorders' configuration alike:
//   - PTZ: Vorn channels 1 and 2 are PTZ cameras with three presets each
//     and a preset sequence, which the simulated recorder answers and logs;
//   - sound: Vorn channel 3 has a microphone, channel 4 a microphone and a
//     speaker (talk-back);
//   - live events: a motion event on Vorn channel 5 every 30 seconds, an
//     input alarm on plain channel 1 every 2 minutes; both channels have
//     the workstation's motion detection on over a region (on the
//     detection page's motion-enable list), and every channel of both
//     recorders the camera motion link that brings the recorders' events,
//     so that an event raised by hand on any channel arrives too;
//   - logged events across the recorded day on both recorders (their
//     pictures are the recordings' key frames);
//   - an e-map: the main map, a building group on it, each recorder's map
//     with its cameras' icons, and a sub-map of the Vorn recorder's map
//     (the server room); the pictures are drawn here and stored as JPEG in
//     MAP/;
//   - each recorder's event control port on its loopback address, for
//     raising events by hand.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace demo {

inline constexpr std::array<int, 2> kPtzChannels{1, 2};  // Vorn recorder
inline constexpr int kMicrophoneChannel = 3;             // Vorn recorder
inline constexpr int kSpeakerChannel = 4;                // Vorn recorder: microphone and speaker
inline constexpr int kMotionChannel = 5;                 // Vorn recorder
inline constexpr int kMotionEverySeconds = 30;
inline constexpr int kInputChannel = 1;  // plain recorder
inline constexpr int kInputEverySeconds = 120;
// The event control port on each recorder's address beside a session
// port: two above it (19879 beside the default 19877), or 0 where that
// would meet the HTTP port or lie past 65535 (a free one, which the
// recorder prints, as it does when the port is taken).
uint16_t ControlPortBeside(uint16_t vtcPort, uint16_t httpPort);
// The logged events: one every this many seconds across the recorded day.
inline constexpr int kLoggedEventEverySeconds = 2 * 3600;

// The configuration lines of recorder 1 (Vorn) or 2 (plain) that give it
// the content above; `controlPort` is its event control port (0: a free
// one).
std::string SimContentLines(int recorder, uint16_t controlPort);

// Fills the demo's channel settings of recorder slot 0 (Vorn) or 1 (plain)
// in g_ZelmInfo: PTZ and presets, sound, motion detection.
void FillChannelContent(int slot);

// Writes the motion regions and the e-map through the stores and the map
// pictures into `work`/MAP; the e-map items name their pictures where they
// will lie, under `folder`. Throws when a store fails or a picture cannot
// be written.
void WriteContent(const std::filesystem::path& work, const std::filesystem::path& folder);

// The e-map's item names, for tests and the README.
inline constexpr const char* kGroupMap = "Building";
inline constexpr const char* kSubMap = "Server room";

}  // namespace demo
