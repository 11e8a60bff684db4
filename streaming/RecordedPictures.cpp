/*
 * Carries each request through queue, login, command and decoding as a Fetch kept in a map by
 * serial number. Enqueue starts the deadline, Pump attaches queued fetches to logins while places
 * are free, Ask sends the command, and Decode runs once both the reply and the block are in.
 * Success and failure both end in Finish, which frees the place and pumps again. Callbacks hold a
 * weak Core and a serial instead of a Fetch pointer, so an answer that comes after its fetch has
 * ended finds nothing.
 */
#include "streaming/RecordedPictures.h"

#include "platform/rt/Clock.h"
#include "session/media/RecordedPicture.h"
#include "streaming/PictureDecoder.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <system_error>

namespace dravik {

namespace {

// Replies and blocks are taken in Asked alone, and every step but Queued occupies one of the
// running places.
enum class Step { Queued, LoggingIn, Asked, Decoding };

}  // namespace

// RecorderLinks holds a raw pointer to this as a login user, so Finish and Decode detach it before
// it is destroyed or its login is given up.
struct RecordedPictures::Fetch final : LoginUser {
    Fetch(Core& c, int s, Request r) : core(c), serial(s), request(std::move(r)) {}
    void OnLoginOpen() override;
    void OnLoginDown(bool lost) override;

    Core& core;
    int serial;
    Request request;
    Step step = Step::Queued;
    // 0 while not attached; the ids Attach gives begin at 1.
    int login = 0;
    uint16_t tag = 0;
    // The id of the timer, not a time; 0 once it has fired.
    uint64_t deadline = 0;
    // The reply and the block may arrive in either order; whichever comes second starts Decode.
    bool replied = false;
    bool haveBlock = false;
    std::vector<uint8_t> block;
};

// Lives on the poll thread (Add only posts to it).
struct RecordedPictures::Core : std::enable_shared_from_this<Core> {
    Core(RecorderLinks& l, PictureDecoder& d, RecorderLinks::Trace t, Report r, Limits lim)
        : links(l), decoder(d), trace(std::move(t)), report(std::move(r)), limits(lim) {}

    RecorderLinks& links;
    PictureDecoder& decoder;
    RecorderLinks::Trace trace;
    Report report;
    Limits limits;
    // Atomic because Stop sets it from the caller's thread while the poll thread reads it.
    std::atomic<bool> stopped{false};
    std::atomic<int> peak{0};
    std::map<int, std::unique_ptr<Fetch>> fetches;
    std::deque<int> queue;
    int running = 0;
    int nextSerial = 1;

    void Trace(const Fetch& f, const std::string& why) const {
        if (trace)
            trace("recorded picture of channel " + std::to_string(f.request.channel) + " on " +
                  f.request.login.host + ":" + std::to_string(f.request.login.port) + " at " +
                  std::to_string(f.request.time) + ": " + why);
    }

    Fetch* Find(int serial) {
        auto it = fetches.find(serial);
        return it == fetches.end() ? nullptr : it->second.get();
    }

    void Enqueue(Request r, std::chrono::microseconds waited) {
        const int serial = nextSerial++;
        Fetch& f =
            *fetches.emplace(serial, std::make_unique<Fetch>(*this, serial, std::move(r))).first->second;
        // The wait for the poll thread counts against the bound: a request that waited 2 s of 15 s
        // gets a 13 s timer, and one that waited longer than the bound gets 0.
        const auto left =
            std::max(std::chrono::microseconds(0), std::chrono::microseconds(limits.bound) - waited);
        std::weak_ptr<Core> w = weak_from_this();
        f.deadline = links.Schedule(left, [w, serial] {
            if (auto c = w.lock()) {
                // The timer has fired, so Finish must not cancel its id.
                if (Fetch* x = c->Find(serial)) x->deadline = 0;
                c->Finish(serial, false, "no answer within the bound");
            }
        });
        queue.push_back(serial);
        Pump();
    }

    // Ask can fail at once and re-enter Pump through Finish; the loop reads its conditions and the
    // queue anew on each turn, so that does no harm.
    void Pump() {
        while (!stopped && running < limits.running && !queue.empty()) {
            const int serial = queue.front();
            queue.pop_front();
            Fetch* f = Find(serial);
            if (!f) continue;
            // Counted before Ask, because Finish takes the place back for any fetch that has left
            // Queued.
            ++running;
            peak = std::max(peak.load(), running);
            f->step = Step::LoggingIn;
            f->login = links.Attach(f->request.login, f, false);
            // Attach does not call OnLoginOpen itself, and a login that is already open will not
            // announce itself again, so the command is sent from here.
            if (links.IsOpen(f->login)) Ask(*f);
        }
    }

    void Ask(Fetch& f) {
        if (f.step != Step::LoggingIn) return;
        f.step = Step::Asked;
        f.tag = links.NewTag(f.login);
        const int serial = f.serial;
        std::weak_ptr<Core> w = weak_from_this();
        // Registered before the command goes out: RecorderLinks refuses a block whose tag nobody
        // expects, and the block may be announced ahead of the reply.
        links.ExpectBlock(f.login, f.tag, RECORDED_PICTURE_MAX_BLOCK, [w, serial](std::vector<uint8_t>* b) {
            if (auto c = w.lock()) c->OnBlock(serial, b);
        });
        RecordedPictureCommand cmd;
        cmd.time = f.request.time;
        cmd.channel = f.request.channel;
        cmd.tag = f.tag;
        uint8_t data[RECORDED_PICTURE_COMMAND_LENGTH];
        RecordedPictureComposeCommand(cmd, data);
        const bool sent = links.Command(f.login, data, [w, serial](const uint8_t* reply, std::size_t n) {
            if (auto c = w.lock()) c->OnReply(serial, reply, n);
        });
        if (!sent) Finish(serial, false, "the login closed before the command went");
    }

    void OnReply(int serial, const uint8_t* data, std::size_t n) {
        Fetch* f = Find(serial);
        if (!f || f->step != Step::Asked) return;
        RecordedPictureReply r;
        if (!data) return Finish(serial, false, "the command got no reply");
        if (!RecordedPictureParseReply(data, n, &r)) return Finish(serial, false, "unreadable reply");
        if (r.result == RECORDED_PICTURE_NONE) return Finish(serial, false, "no recording at that time");
        if (r.result == RECORDED_PICTURE_UNKNOWN_CHANNEL)
            return Finish(serial, false, "the recorder has no such channel");
        if (r.result != RECORDED_PICTURE_FOUND)
            return Finish(serial, false, "refused (" + std::to_string(r.result) + ")");
        // The tag ties the reply to the block expected under it; another tag would pair this
        // request with some other picture.
        if (r.tag != f->tag) return Finish(serial, false, "the reply names another transfer");
        f->replied = true;
        if (f->haveBlock) Decode(*f);
    }

    void OnBlock(int serial, std::vector<uint8_t>* block) {
        Fetch* f = Find(serial);
        if (!f || f->step != Step::Asked) return;
        if (!block) return Finish(serial, false, "the picture block was refused or did not arrive");
        f->block = std::move(*block);
        f->haveBlock = true;
        if (f->replied) Decode(*f);
    }

    void Decode(Fetch& f) {
        RecordedPictureBlock b;
        if (!RecordedPictureParseBlock(f.block.data(), f.block.size(), &b))
            return Finish(f.serial, false, "the picture block does not parse");
        // Set before Detach, so that a late reply, block or failure callback is ignored by the
        // Asked checks.
        f.step = Step::Decoding;
        // The login is not needed any more: others may take its place.
        links.ForgetBlock(f.login, f.tag);
        links.Detach(f.login, &f);
        // Tells Finish that there is nothing to detach; the fetch still holds its running place
        // until the bitmap is written.
        f.login = 0;
        PictureDecoder::Job job;
        job.codec = b.codec;
        // The frame points into the block, so its offset is taken before the buffer moves into the
        // job.
        job.offset = static_cast<std::size_t>(b.frame - f.block.data());
        job.length = b.frameLength;
        job.bytes = std::move(f.block);
        job.path = f.request.path;
        std::weak_ptr<Core> w = weak_from_this();
        RecorderLinks* links_ = &links;
        // Runs on the decoder's worker, so the result is posted back to the poll thread. The raw
        // pointer requires the links to outlive the decoder's jobs.
        job.done = [w, links_, serial = f.serial, path = f.request.path](bool written) {
            links_->Post([w, serial, written, path] {
                auto c = w.lock();
                if (c && c->Find(serial)) {
                    c->Finish(serial, written,
                              written ? "" : "the key frame did not decode or was not written");
                } else if (written) {
                    // Reported as failed already: no file is left for it.
                    std::error_code ec;
                    std::filesystem::remove(path, ec);
                }
            });
        };
        decoder.Add(std::move(job));
    }

    // Reports the fetch (once) and lets the next one run.
    void Finish(int serial, bool written, const std::string& why) {
        auto it = fetches.find(serial);
        if (it == fetches.end()) return;
        // Out of the map before anything else is called: a callback set off by Detach then finds
        // no fetch and cannot report twice, while the object stays alive for the Detach below.
        std::unique_ptr<Fetch> f = std::move(it->second);
        fetches.erase(it);
        links.Cancel(f->deadline);
        if (f->step == Step::Queued) {
            std::erase(queue, serial);
        } else {
            --running;
            if (f->login) {
                links.ForgetBlock(f->login, f->tag);
                links.Detach(f->login, f.get());
            }
        }
        if (!why.empty()) Trace(*f, why);
        if (!stopped && report) report(f->request.id, written);
        Pump();
    }
};

void RecordedPictures::Fetch::OnLoginOpen() {
    core.Ask(*this);
}

void RecordedPictures::Fetch::OnLoginDown(bool lost) {
    // Finish destroys this Fetch, so nothing may touch a member after the call.
    core.Finish(serial, false, lost ? "the session was lost" : "the login failed");
}

RecordedPictures::RecordedPictures(RecorderLinks& links, PictureDecoder& decoder, RecorderLinks::Trace trace,
                                   Report report, Limits limits)
    : m(std::make_shared<Core>(links, decoder, std::move(trace), std::move(report), limits)) {}

RecordedPictures::~RecordedPictures() {
    Stop();
}

void RecordedPictures::Add(Request request) {
    // Read before posting, so that the bound runs from the request and not from its turn on the
    // poll thread.
    const auto asked = rt::GetClock().Monotonic();
    std::weak_ptr<Core> w = m;
    m->links.Post([w, request = std::move(request), asked]() mutable {
        if (auto c = w.lock(); c && !c->stopped)
            c->Enqueue(std::move(request), rt::GetClock().Monotonic() - asked);
    });
}

void RecordedPictures::Stop() {
    // Sets the flag alone: Pump then starts nothing more and Finish skips the report.
    m->stopped = true;
}

int RecordedPictures::PeakRunning() const {
    return m->peak;
}

}  // namespace dravik
