#include "streaming/AnalysisTap.h"

#include "session/media/BFC.h"
#include "streaming/AnalyticsWorker.h"

#include <deque>
#include <mutex>
#include <vector>

namespace dravik {

struct AnalysisTap {
    BfcPictureTap tap{};
    std::mutex lock;
    std::shared_ptr<AnalysisChannel> channel;  // none while detached
};

namespace {

struct TapPool {
    std::mutex lock;
    std::deque<std::unique_ptr<AnalysisTap>> all;
    std::vector<AnalysisTap*> free;
};

TapPool& Taps() {
    static TapPool* p = new TapPool;  // never destroyed: decoders may call late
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
    picture.timeMs = int64_t(p.seconds) * 1000 + p.milliseconds;
    if (p.toBgr) picture.toBgr = [&p](uint8_t* out) { return p.toBgr(p.context, out); };
    tap->channel->OnDecoded(picture);
}

}  // namespace

AnalysisTap* AttachAnalysis(BfcCache* cache, std::shared_ptr<AnalysisChannel> channel) {
    TapPool& pool = Taps();
    AnalysisTap* tap = nullptr;
    {
        std::lock_guard g(pool.lock);
        if (pool.free.empty()) {
            pool.all.push_back(std::make_unique<AnalysisTap>());
            tap = pool.all.back().get();
        } else {
            tap = pool.free.back();
            pool.free.pop_back();
        }
    }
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
    TapPool& pool = Taps();
    std::lock_guard g(pool.lock);
    pool.free.push_back(tap);
}

}  // namespace dravik
