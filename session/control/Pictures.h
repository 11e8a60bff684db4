// Pictures the session control moves between a host and its recorders:
// snapshot requests answered by a decoded frame of a service's playback
// tunnel, and e-map pictures fetched from and uploaded to a recorder.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class DrawCOM;

inline constexpr int kSnapshotRequests = 128;
inline constexpr int kSnapshotEarlySec = 5, kSnapshotLateSec = 10, kSnapshotWaitSec = 10;

// The snapshot requests of one control. A request's display object is
// drawn into outside the table's lock; freeing a request (answer, time-out,
// cancel, shutdown) waits until such a draw has finished, so an object is
// never used after its request was freed and the host may destroy it as
// soon as CancelSnapshotRequest returns.
class SnapshotTable {
public:
    // → the entry's index, or -2 when all are in use.
    int Add(int service, DrawCOM* sink, int channel, int time, long id, int64_t now);
    void Free(int index);
    // lID 0 withdraws every request (→ 1); another id the first with it
    // (→ 1), or -1 when none has it.
    long Cancel(long id);
    // A decoded frame of a service's channel: drawn into the first request
    // that waits for a picture of about that time. → 1 drawn, 0 none wanted it.
    int pcc_MatchSnapshotFrame(int service, int channel, int64_t frameTime, const unsigned char* rgb,
                               int width, int height);
    // The drain's pass: answered requests end with status 1, those older
    // than 10 s with -3; → (request id, status) in table order.
    std::vector<std::pair<long, int>> Collect(int64_t now);

private:
    struct SnapshotRequest {
        int service = -1, channel = 0;
        bool answered = false, drawing = false;
        int time = 0;
        long id = 0;
        DrawCOM* sink = nullptr;
        int64_t requested = 0;
    };
    void FreeLocked(std::unique_lock<std::mutex>& lock, SnapshotRequest& e);

    std::mutex m_lock;
    std::condition_variable m_drawn;
    std::array<SnapshotRequest, kSnapshotRequests> m_entries{};
};

// Map-picture records: 0 for the blocking request, 1..15 for the others.
inline constexpr int kMapPicRecords = 16;
inline constexpr std::size_t kMapPicRecordSize = 268;
inline constexpr std::size_t kMapPicPartSize = 10112;

class MapPictures {
public:
    // → the record index (0 for the blocking one), -2 when 1..15 are all in use.
    int Begin(bool blocking, int service, int group, const std::string& path);
    void Drop(int index);
    // Waits (on the injected clock) up to `seconds` for record 0's reply.
    bool WaitBlocking(int seconds);
    // The reply of a map-picture request: writes the picture and gives the
    // 268-byte record for the drain. → false when no record asked for it.
    bool ReceiveMapPic(int service, const char* body, std::size_t length, std::vector<uint8_t>& record);

private:
    struct MapPicRequest {
        int service = 0, group = 0;
        std::string path;  // empty: free
    };
    std::mutex m_lock;
    std::condition_variable_any m_answered;
    std::array<MapPicRequest, kMapPicRecords> m_records{};
    bool m_blocking = false;
};

// The extension a recorder names for a map picture, reduced to a plain
// file-name part: only letters, digits, '.', '_' and '-', no "..", at most
// 6 characters.
std::string SafePictureExtension(const std::string& text);

// The commands of one map-picture upload: per part the text, a zero byte
// and the part's bytes.
std::vector<std::string> MapPictureParts(int group, const std::string& bytes);

// A camera's snapshot answer file: header lines ("Content-Type: ",
// "Content-Length: ", "TimeStamp: ") within its first 127 bytes, an empty
// line, then the picture.
struct SnapshotAnswer {
    int codec = 0;  // MediaCodecId: 256 MJPEG, 768 MPEG-4, 1024 H.264
    int64_t time = 0;
    std::string data;
};
// → 0 with the answer; -1 when the file cannot be read, its header is
// incomplete, its kind unknown or its data shorter than its length.
int pcc_ReadSnapshotAnswerFile(const std::string& path, SnapshotAnswer* answer);
