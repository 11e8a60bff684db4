// Replies of cameras to the event receiver's set-up and probe requests, as
// the bytes of one connection arrive: the head, the status, the
// Content-Length and the start of the body, over reads cut where the input
// says. The first byte picks the exchange (set-up or probe, strict or not),
// the second the size of the reads; the rest is the reply, at most the
// exchange's 16 KiB buffer. However the reply is cut, the exchange must come
// to the verdict it comes to with the whole reply.
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "session/camera/EventHttp.h"

namespace {

using What = EventHttpReply::What;

// Feeds the reply in reads of `chunk` bytes; the camera closes after it.
EventHttpReply::Verdict Run(EventHttpReply::Kind kind, bool strict, std::string_view reply,
                            std::size_t chunk) {
    EventHttpReply r(kind, strict);
    for (std::size_t at = 0; at < reply.size(); at += chunk) {
        const std::size_t n = std::min(chunk, reply.size() - at);
        const EventHttpReply::Verdict v = r.OnData(reply.substr(0, at + n), n);
        if (v.what != What::More) return v;
    }
    return r.OnClose(reply);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const uint8_t pick = in.Byte();
    const std::size_t chunk = 1 + in.Byte();
    const std::string_view reply = in.Take(kEventHttpReplySize);
    const auto kind = pick & 1 ? EventHttpReply::Kind::Probe : EventHttpReply::Kind::Setup;
    const bool strict = (pick & 2) != 0;

    const EventHttpReply::Verdict whole = Run(kind, strict, reply, reply.size() ? reply.size() : 1);
    const EventHttpReply::Verdict split = Run(kind, strict, reply, chunk);
    FUZZ_CHECK(whole == split);
    FUZZ_CHECK(whole.what != What::More);
    if (whole.what == What::Handle) FUZZ_CHECK(whole.status == 0);
    if (whole.what == What::Fail) FUZZ_CHECK(whole.status == -1 || whole.status == -4 || whole.status == -6);
    return 0;
}
