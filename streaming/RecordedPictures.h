// Recorded pictures of recorders' channels, fetched over the control's
// logins (RecorderLinks) on the recorder's video port and written as
// bitmap files: the picture of an event at the event's time.
//
// A request logs in (or shares the open login of the same recorder and
// user), sends the recorded-picture command for (channel, time), takes the
// block the recorder announces (a block above RECORDED_PICTURE_MAX_BLOCK
// is refused), hands its key frame to the picture decoder and reports once
// the bitmap is written. Every request is reported exactly once: written,
// or failed for any reason (no recording, a refused login, a lost session,
// a block that does not parse or decode) or for want of an answer within
// the bound (15 s on the injected clock from the request). At most four
// requests run at once; the others wait in the order they came, their
// bound running meanwhile.
//
// Threads: Request from any thread; the work runs on the transport's poll
// thread and the decoder's worker; `report` runs on the poll thread. Stop
// (the owner's, before the links stop) drops what is under way unreported.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "streaming/RecorderLinks.h"

namespace dravik {

class PictureDecoder;

struct RecordedPictureLimits {
    int running = 4;
    std::chrono::milliseconds bound{15000};
};

class RecordedPictures {
public:
    struct Request {
        int id = 0;  // the caller's, echoed in the report
        LoginKey login;
        uint16_t channel = 0;
        uint32_t time = 0;
        std::filesystem::path path;
    };
    // `written` false: the path is not to be used (no file was left there).
    using Report = std::function<void(int id, bool written)>;
    using Limits = RecordedPictureLimits;

    RecordedPictures(RecorderLinks& links, PictureDecoder& decoder, RecorderLinks::Trace trace, Report report,
                     Limits limits = {});
    ~RecordedPictures();
    RecordedPictures(const RecordedPictures&) = delete;
    RecordedPictures& operator=(const RecordedPictures&) = delete;

    void Add(Request request);
    void Stop();

    // The most requests that ran at once so far (for tests and benchmarks).
    int PeakRunning() const;

private:
    struct Fetch;
    struct Core;
    std::shared_ptr<Core> m;
};

}  // namespace dravik
