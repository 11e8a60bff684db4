// Joins a stream's decoder to a channel's analysis: the decoder's own
// pictures reach the channel on the decode worker, as they are decoded.
//
// Taps are pooled and never freed, so a decoder that calls one while it is
// being detached touches valid memory; a call runs under the tap's lock, so
// once DetachAnalysis returns no picture reaches the channel.
#pragma once

#include <memory>

struct BfcCache;

namespace dravik {

class AnalysisChannel;
struct AnalysisTap;

AnalysisTap* AttachAnalysis(BfcCache* cache, std::shared_ptr<AnalysisChannel> channel);
void DetachAnalysis(AnalysisTap* tap, BfcCache* cache);

}  // namespace dravik
