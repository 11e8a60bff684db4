// Decodes single coded pictures (a recorder's recorded key frames) on a
// worker thread of its own and writes each as a bitmap file.
//
// Each picture is decoded alone: the codec glue's single-picture mode sends
// the frame, drains the picture a decoder may hold back with an empty
// packet and resets the decoder, so one decoder per codec serves every
// picture in turn. Pictures are written at their source size as packed
// BGR24, through the system's bitmap writer.
//
// Threads: Add and Stop from any thread; `done` runs on the worker, once per
// job, in the order the jobs were added. After Stop no job runs and no
// `done` is called.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace rt {
class Thread;
}

namespace dravik {

class PictureDecoder {
public:
    struct Job {
        uint16_t codec = 0;          // MEDIA_CODEC_JPEG, _MPEG4 or _H264
        std::vector<uint8_t> bytes;  // holds the frame
        std::size_t offset = 0;      // where the frame starts in `bytes`
        std::size_t length = 0;
        std::filesystem::path path;
        std::function<void(bool written)> done;
    };

    PictureDecoder();
    ~PictureDecoder();  // Stop()
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    void Add(Job job);
    // Ends the worker after the job it is on; queued jobs are dropped unrun.
    void Stop();

    // Pictures decoded and written since the start (for tests).
    uint64_t Written() const;

private:
    void Run();
    bool DecodeAndWrite(const Job& job);

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stop = false;
    uint64_t m_written = 0;
    // Worker only: one decoder slot per codec, and the picture buffer.
    int16_t m_slots[3] = {-1, -1, -1};
    std::vector<uint8_t> m_picture;
    std::unique_ptr<rt::Thread> m_thread;
};

}  // namespace dravik
