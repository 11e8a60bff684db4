// The demo installation: what a new user sees on the first start without
// recorders. An installation folder whose configuration database holds two
// simulated recorders, written through the configuration stores as the
// setup program writes them:
//   - recorder 1, "Demo Vorn" of the Vorn family, on 127.0.0.2 with 16
//     channels;
//   - recorder 2, "Demo Plain" of the plain family, on 127.0.0.3 with 4;
//   - no operator account, so the main client logs in as the built-in user;
//   - that user's start-up: the main viewer on the first monitor, a fixed
//     16-split of the first channels;
//   - what there is to try beyond live video (DemoContent.h): PTZ cameras,
//     sound and talk-back, live and logged events, motion detection, an
//     e-map;
// beside it the pictures of the programs' folder (Images), the e-map's
// pictures (MAP), the simulated recorders' configuration (kSimConfigFile:
// the same addresses, ports and account, each channel's clip, recorded from
// 24 hours before the recorders' start on) and the marker file
// (kMarkerFile) that tells the folder is a demo's, which the start script's
// --reset-demo asks for before it removes anything. All of it is the
// user's alone, as the programs keep their own files: folders 0700, files
// 0600.
//
// Nothing lost: a folder that holds a database (whatever its state, even
// one that cannot be read) is refused and left exactly as it is, and so is
// a folder that is not empty. The demo is made in a new folder beside the
// target and renamed into place at the end, so a failure leaves no half
// installation behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace demo {

inline constexpr const char* kMarkerFile = "caddow-demo";
inline constexpr const char* kSimConfigFile = "simrec.conf";
inline constexpr const char* kVornAddress = "127.0.0.2";
inline constexpr const char* kPlainAddress = "127.0.0.3";
inline constexpr int kVornChannels = 16;
inline constexpr int kPlainChannels = 4;
// The recorders' account; a test value, like the simulated recorder's own.
inline constexpr const char* kUser = "admin";
inline constexpr const char* kPassword = "demo-admin";
// Seconds of recording every channel has at the simulated recorder's start;
// it goes on recording while the recorder runs, so that the events it
// raises have their pictures too.
inline constexpr int64_t kRecordedSeconds = 24 * 3600;

// Which clips the simulated recorders stream.
enum class Clips : uint8_t {
    // The camera-size clips the build makes on demand (target demo_clips):
    // D1 (704x480) for channels 1 to 12 of the Vorn recorder, 1080p for 13
    // to 16, and the D1 ones of channels 1 to 4 for the plain recorder; 25
    // pictures a second, the channel number and time burned in.
    Camera,
    // The committed small clips of one colour each (a test tells every
    // channel by its colour): solid-<n> for Vorn channel n + 1, and for
    // plain channel n + 1.
    Test,
};

// A window that opens at the start beside the main viewer.
enum class StartWindow : uint8_t { None, EventMonitor, EMap, PlayBack };

struct Options {
    std::filesystem::path folder;        // the installation folder (CADDOW_HOME)
    std::filesystem::path templateFile;  // the database template beside the programs
    // The pictures beside the programs (skin, loading picture), copied into
    // the installation as its Images folder; none when empty or missing.
    std::filesystem::path imagesFolder;
    uint16_t vtcPort = 19877;      // the recorders' session port (both addresses)
    uint16_t httpPort = 18080;     // their HTTP port
    uint16_t controlPort = 19879;  // their event control port (0: a free one)
    Clips clips = Clips::Camera;
    StartWindow startWindow = StartWindow::None;
};

enum class Outcome : uint8_t {
    kMade,
    kDatabaseExists,  // the folder holds a database: left as it is
    kFolderNotEmpty,  // the folder holds something else: left as it is
    kFailed,          // nothing was left behind
};

struct Result {
    Outcome outcome = Outcome::kFailed;
    std::string message;  // for the user: what was made, or why not
};

// The demo clip of a channel (1-based) of recorder 1 or 2.
std::string ClipOf(Clips clips, int recorder, int channel);

// The simulated recorders' configuration for `options`.
std::string SimConfigText(const Options& options);

// Makes the demo installation in options.folder. Uses the programs' global
// tables (the installation folder, the recorder table, the start-up
// settings) on the calling thread, so it runs in a program of its own.
Result MakeDemoInstallation(const Options& options);

// The default installation folder: $XDG_DATA_HOME/caddow, else
// $HOME/.local/share/caddow; empty when neither is set.
std::filesystem::path DefaultFolder();

}  // namespace demo
