// The offline player's state that its windows and its playback engine share.
//
// Every field that another thread reads without a lock is an atomic: the
// windows change transport, speed and seek requests on the UI thread while
// the reader, decode and render threads of the engine read them.
#pragma once

#include <atomic>
#include <cstdint>

enum class TransportState : int {
    Stopped = 0,
    Playing = 1,
    Paused = 2,
    FastForward = 3,
    FastBackward = 4,  // rewind
};

enum class SourceKind : int {
    AviFile = 1,
    MediaDatabase = 2,
    EventImage = 3,
};

struct PlayerState {
    std::atomic<SourceKind> sourceKind{SourceKind::AviFile};
    std::atomic<TransportState> transport{TransportState::Stopped};
    // 1 for normal play; 2, 4, 8, 16 or 32 while fast forward or backward.
    std::atomic<int> speed{1};
    // A file is open and its pictures may be composed.
    std::atomic<bool> loaded{false};
    // One frame step pending while paused.
    std::atomic<bool> stepRequest{false};
    // A seek of the file to the slider position (0 to 10000) is pending.
    std::atomic<bool> seekRequest{false};
    std::atomic<int> seekSlider{0};
    // A seek of the database to `databaseSeekTime` (UTC seconds) is pending.
    std::atomic<bool> databaseSeek{false};
    std::atomic<uint32_t> databaseSeekTime{0};
    // The main window's slider is being paged: pictures wait meanwhile.
    std::atomic<bool> sliderPageMove{false};
    // Index and UTC seconds of the last frame taken by the decode thread.
    std::atomic<int64_t> shownFrame{0};
    std::atomic<uint32_t> shownTime{0};
    // The file played to its end; the main window's refresh then stops.
    std::atomic<bool> endReached{false};
    // Database playback met a part of the store it cannot read; the main
    // window's refresh tells the user (the rest plays on).
    std::atomic<bool> readFailed{false};
    // 1 until the window was fitted to the first picture of a database.
    std::atomic<bool> firstPicture{true};
    // A new picture waits to be composed.
    std::atomic<bool> pictureReady{false};
    // 1 = resize the main window to the next picture.
    std::atomic<bool> fitWindow{true};
    // Size of the last decoded picture.
    std::atomic<int> width{0};
    std::atomic<int> height{0};
    // Zone and summer flag found in the open file's tag, and its digest flag.
    std::atomic<uint16_t> fileTimeZone{0};
    std::atomic<uint16_t> fileSummerTime{0};
    std::atomic<uint16_t> digestFlag{0};
    // The zone (1-based index into the 51 zone names; 0 none chosen, taken
    // as UTC) and summer flag of every displayed time.
    std::atomic<uint16_t> timeZone{0};
    std::atomic<uint16_t> summerTime{0};
    // On-screen text switched on.
    std::atomic<bool> osdOn{false};
    // Database playback: the current play time (UTC seconds).
    std::atomic<uint32_t> playTime{0};
    // New pictures handed to the window so far, and how many of them were
    // decoded from key frames (fast play must show key pictures only).
    std::atomic<uint64_t> picturesShown{0};
    std::atomic<uint64_t> keyPicturesShown{0};
};
