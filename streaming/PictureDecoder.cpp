/*
 * Runs a worker thread that takes queued jobs one at a time, decodes each frame to BGR24 and
 * writes it as a bitmap. Add and Stop talk to the worker through m_jobs and m_stop under m_lock,
 * while the decoder slots and the picture buffer belong to the worker and need no lock. Stop joins
 * the worker before it closes the slots and shuts the codec layer down.
 */
#include "streaming/PictureDecoder.h"

#include "core/BMP_WriteFile24.h"
#include "core/MediaWords.h"
#include "platform/rt/PrivateFiles.h"
#include "platform/rt/Thread.h"
#include "player/engine/COD.h"

#include <climits>
#include <system_error>

namespace dravik {

namespace {

// A decoded picture larger than this (bytes of BGR24) is not taken: no
// camera gives one, and a damaged frame must not make the worker allocate
// whatever its header claims.
constexpr int kMaxPictureBytes = 8192 * 8192 * 3;

// The decoder slot index of a codec, and its decoder type.
int CodecIndex(uint16_t codec) {
    switch (codec) {
        case MEDIA_CODEC_JPEG:
            return 0;
        case MEDIA_CODEC_MPEG4:
            return 1;
        case MEDIA_CODEC_H264:
            return 2;
        default:
            return -1;
    }
}
// Indexed by CodecIndex, so both must keep the same order.
constexpr uint16_t kDecoderTypes[3] = {COD_VIDEO_JPEG, COD_VIDEO_MPEG4, COD_VIDEO_H264};

}  // namespace

PictureDecoder::PictureDecoder() {
    COD_Init(0);
    m_thread = std::make_unique<rt::Thread>(
        "DravikPictureDecoder", [this] { Run(); }, rt::Thread::Start::Running, "DravikPictures");
}

PictureDecoder::~PictureDecoder() {
    Stop();
}

void PictureDecoder::Add(Job job) {
    {
        std::lock_guard g(m_lock);
        if (m_stop) return;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void PictureDecoder::Stop() {
    {
        std::lock_guard g(m_lock);
        // The destructor calls Stop again after an explicit one; COD_Shutdown must run once for
        // the one COD_Init.
        if (m_stop && !m_thread) return;
        m_stop = true;
        m_jobs.clear();
    }
    m_wake.notify_one();
    if (!m_thread) return;
    m_thread->Join();
    m_thread.reset();
    for (int16_t& slot : m_slots)
        if (slot >= 0) COD_CloseVideoDecoder(std::exchange(slot, int16_t(-1)));
    COD_Shutdown();
}

uint64_t PictureDecoder::Written() const {
    std::lock_guard g(m_lock);
    return m_written;
}

void PictureDecoder::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock g(m_lock);
            m_wake.wait(g, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Decoding runs outside the lock, so Add and Written do not wait for a picture.
        const bool written = DecodeAndWrite(job);
        {
            std::lock_guard g(m_lock);
            if (written) ++m_written;
        }
        // Called without the lock held, so the callback may itself call Add or Written.
        if (job.done) job.done(written);
    }
}

bool PictureDecoder::DecodeAndWrite(const Job& job) {
    const int index = CodecIndex(job.codec);
    // The decoder takes an int length, hence the INT_MAX limit before the cast below.
    if (index < 0 || job.length == 0 || job.length > INT_MAX || job.offset + job.length > job.bytes.size())
        return false;
    int16_t& slot = m_slots[index];
    // Opened by the first job of its codec and kept until Stop; a failed open leaves the slot
    // negative, so the next job tries again.
    if (slot < 0) slot = COD_OpenVideoDecoder(kDecoderTypes[index]);
    if (slot < 0) return false;
    const uint8_t* frame = job.bytes.data() + job.offset;
    // The buffer keeps its size between jobs, so a later picture that fits decodes in one call.
    int size = static_cast<int>(m_picture.size()), w = 0, h = 0;
    int r = COD_DecodeVideo(slot, frame, static_cast<int>(job.length), m_picture.data(), &size, &w, &h, 1);
    if (r == COD_OUTPUT_TOO_SMALL) {
        // The picture is kept by the decoder: a larger buffer takes it.
        if (size <= 0 || size > kMaxPictureBytes) {
            // Drops the picture the decoder still holds, which would otherwise come out with the
            // next job.
            COD_FlushDecoder(slot);
            return false;
        }
        m_picture.resize(static_cast<std::size_t>(size));
        r = COD_DecodeVideo(slot, nullptr, 0, m_picture.data(), &size, &w, &h, 1);
    }
    if (r != COD_DECODED || w <= 0 || h <= 0) return false;
    rt::MakeFolders(job.path.parent_path());
    return BMP_WriteFile24(w, h, job.path, m_picture.data()) == 0;
}

}  // namespace dravik
