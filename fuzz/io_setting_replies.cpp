// The event set-up engine's brand rows fed the replies the input holds. The
// first bytes pick the row (a BrandId of the table, else the row at that
// place, so that a seed keeps its brand as rows are added), the query or
// set-up kind, the input, trigger
// mode and output, and whether the parameter texts fill their fields to the
// last byte (without an end); the rest are the replies, one per request,
// separated by zero bytes. Every request a row writes must fit the engine's
// request buffer and start with "/" (or be the one output text without it),
// every job must go on or end after each reply, and a job must end with a
// status the engine knows.
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "session/camera/IOSetting.h"
#include "session/camera/IoBrands.h"

namespace {

struct Verdict {
    int next = 0;
    int done = 0;
    int status = 0;
};
Verdict g_verdict;

void OnNext(IoJobToken) {
    ++g_verdict.next;
}
void OnDone(IoJobToken, int status, int, const IoQueryResult* result) {
    ++g_verdict.done;
    g_verdict.status = status;
    if (result) FUZZ_CHECK(result->Supported <= 1);
}

void Fill(char* field, std::size_t size, uint8_t c, bool full) {
    std::memset(field, 0, size);
    std::memset(field, c, full ? size : size / 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    // The first byte names the brand, so that a seed keeps its row as the
    // table grows; a byte that names none picks a row by its place.
    const auto table = IoBrandTable();
    const uint8_t brand = in.Byte();
    const IoBrandOps* found = IoBrand_Find(brand);
    const IoBrandOps& row = found ? *found : table[brand % table.size()];
    const uint8_t what = in.Byte();
    const int8_t input = static_cast<int8_t>(in.Byte());
    const uint8_t mode = in.Byte();
    const uint8_t flags = in.Byte();
    const bool query = what % 9 >= 7;
    const int kind = query ? kIoSetInput : what % 7 == 0 ? kIoRefreshServer : what % 7;
    const int queryKind = query ? 1 + what % 2 : 0;

    IoSetupParams params{};
    const bool full = flags & 1;
    const uint8_t c = (flags & 2) ? '9' : 'a';
    if (kind == kIoSetInput) {
        params.input.InputIndex = input;
        params.input.TriggerMode = mode % 8;
        Fill(params.input.Server, sizeof params.input.Server, c, full);
        if (flags & 4) params.input.Server[3] = ':';
        Fill(params.input.Path, sizeof params.input.Path, c, full);
        Fill(params.input.Message, sizeof params.input.Message, c, full);
    } else if (kind == kIoSetMotion || kind == kIoRefreshServer) {
        Fill(params.motion.Server, sizeof params.motion.Server, c, full);
        if (flags & 4) params.motion.Server[1] = ':';
        Fill(params.motion.Path, sizeof params.motion.Path, c, full);
        Fill(params.motion.Message, sizeof params.motion.Message, c, full);
    } else if (kind == kIoSetOutput) {
        params.output.OutputIndex = input;
        params.output.OutputValue = mode % 3;
    } else {
        params.remove.SetupId = static_cast<uint32_t>(input) << 8 | mode;
    }

    IOSettingHandle h;
    if (row.Init(1, h, kind, queryKind, params, OnNext, OnDone) != 0) return 0;
    for (int i = 0; i < kIoMaxRequests; ++i) {
        std::string request;
        g_verdict = {};
        const int rc = (query ? row.BuildQueryCgi : row.BuildSetupCgi)(h, request);
        // A builder may end a job it cannot write, before its request.
        if (g_verdict.done) {
            FUZZ_CHECK(g_verdict.next == 0 && request.empty() && g_verdict.status == kIoNoMark);
            return 0;
        }
        FUZZ_CHECK(g_verdict.next == 0);
        if (rc != 0 || request.empty()) return 0;
        FUZZ_CHECK(request.size() < kIoRequestSize);
        FUZZ_CHECK(request[0] == '/' || request.rfind("Set?Func=Doutput", 0) == 0);
        g_verdict = {};
        const std::string_view reply = in.Field();
        (query ? row.ParseQueryReply : row.ParseSetupReply)(h, reply.substr(0, kIoReplySize));
        FUZZ_CHECK(g_verdict.next + g_verdict.done == 1);
        if (g_verdict.done) {
            const int s = g_verdict.status;
            FUZZ_CHECK(s == kIoDone || s == 1 || s == kIoNoMark || s == kIoNoEvents || s == kIoTableFull ||
                       s == kIoMotionOff);
            return 0;
        }
    }
    // Only the Gemtek clean-up (for as long as the camera's policy lists a
    // setting) and FitivsionV4's removals (until the camera says nothing is
    // left) repeat their request: the engine's request bound ends those.
    FUZZ_CHECK(row.BrandId == 14 || row.BrandId == 50 ||
               (row.BrandId == 57 && !query && kind != kIoSetInput && kind != kIoSetMotion));
    return 0;
}
