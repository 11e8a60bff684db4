/*
 * Passes decoded pictures to an analysis channel through a pooled record that the decoder calls
 * back with. AttachAnalysis fills the record under its lock before registering it, OnPicture
 * converts and forwards under the same lock, and DetachAnalysis unregisters first, then drops the
 * channel and returns the record.
 */
#include "streaming/AnalysisTap.h"

#include "session/media/BFC.h"
#include "streaming/AnalyticsWorker.h"

#include <mutex>

namespace dravik {

struct AnalysisTap {
    BfcPictureTap tap{};
    std::mutex lock;
    std::shared_ptr<AnalysisChannel> channel;  // none while detached
};

namespace {

BfcRecordPool<AnalysisTap>& Taps() {
    static auto* p = new BfcRecordPool<AnalysisTap>;  // never destroyed: decoders may call late
    return *p;
}

void OnPicture(void* argument, const BfcDecodedPicture& p) {
    auto* tap = static_cast<AnalysisTap*>(argument);
    std::lock_guard g(tap->lock);
    if (!tap->channel) return;
    DecodedPicture picture;
    picture.luma = p.luma;
    picture.lumaStride = p.lumaStride;
    picture.width = p.width;
    picture.height = p.height;
    // Widened before multiplying: 3,000,000 seconds already make more milliseconds than a signed
    // 32-bit number holds.
    picture.timeMs = int64_t(p.seconds) * 1000 + p.milliseconds;
    // The lambda refers to p itself, so keep has to be called before OnPicture returns.
    if (p.keep) picture.keep = [&p] { return p.keep(p.context); };
    tap->channel->OnDecoded(picture);
}

}  // namespace

AnalysisTap* AttachAnalysis(BfcCache* cache, std::shared_ptr<AnalysisChannel> channel) {
    AnalysisTap* tap = Taps().Take();
    {
        std::lock_guard g(tap->lock);
        tap->tap = BfcPictureTap{OnPicture, tap};
        tap->channel = std::move(channel);
    }
    BFC_SetPictureTap(cache, &tap->tap);
    return tap;
}

void DetachAnalysis(AnalysisTap* tap, BfcCache* cache) {
    if (!tap) return;
    if (cache) BFC_SetPictureTap(cache, nullptr);
    {
        std::lock_guard g(tap->lock);
        tap->channel.reset();
    }
    Taps().GiveBack(tap);
}

}  // namespace dravik
