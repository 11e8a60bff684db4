// Drives one brand row of the event set-up engine without a socket: Init,
// then each request its builder writes and the reply the test gives for it,
// until the parser ends the job.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "session/camera/IoBrands.h"

namespace iorows {

struct Outcome {
    int initRc = 0;
    std::vector<std::string> requests;  // "<none>" where the builder had no request
    bool done = false;
    int status = 0;
    int value = 0;
    bool hasResult = false;
    IoQueryResult result{};
    IOSettingHandle handle;  // as the job left it
};

struct Verdict {
    int next = 0;
    int done = 0;
    int status = 0;
    int value = 0;
    bool hasResult = false;
    IoQueryResult result{};
};
inline Verdict& Current() {
    static Verdict v;
    return v;
}
inline void OnNext(IoJobToken token) {
    EXPECT_EQ(token, 7u);
    ++Current().next;
}
inline void OnDone(IoJobToken token, int status, int value, const IoQueryResult* result) {
    EXPECT_EQ(token, 7u);
    Verdict& v = Current();
    ++v.done;
    v.status = status;
    v.value = value;
    v.hasResult = result != nullptr;
    if (result) v.result = *result;
}

// An HTTP reply with that body ("200 OK" unless another status line is given).
inline std::string Reply(const std::string& body, const std::string& status = "HTTP/1.1 200 OK") {
    return status + "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// Runs the job; once the replies run out the last one answers every request.
inline Outcome Drive(uint32_t brand, int requestType, int queryKind, const IoSetupParams& params,
                     const std::vector<std::string>& replies) {
    Outcome out;
    const IoBrandOps* row = IoBrand_Find(brand);
    if (!row) {
        ADD_FAILURE() << "no row for brand " << brand;
        return out;
    }
    const bool query = requestType == kIoQuery;
    out.initRc =
        row->Init(7, out.handle, query ? kIoSetInput : requestType, queryKind, params, OnNext, OnDone);
    if (out.initRc != 0) return out;
    for (std::size_t i = 0; i < 64; ++i) {
        std::string request;
        Current() = {};
        const int rc = (query ? row->BuildQueryCgi : row->BuildSetupCgi)(out.handle, request);
        // A builder may end the job before it writes (a job its brand cannot express).
        if (Current().done) {
            out.done = true;
            out.status = Current().status;
            out.value = Current().value;
            out.requests.push_back("<none>");
            return out;
        }
        if (rc != 0 || request.empty()) {
            out.requests.push_back("<none>");
            return out;
        }
        out.requests.push_back(request);
        Current() = {};
        const std::string& reply = i < replies.size() ? replies[i] : replies.back();
        (query ? row->ParseQueryReply : row->ParseSetupReply)(out.handle, reply);
        const Verdict v = Current();
        EXPECT_EQ(v.next + v.done, 1) << "after request " << request;
        if (v.done) {
            out.done = true;
            out.status = v.status;
            out.value = v.value;
            out.hasResult = v.hasResult;
            out.result = v.result;
            return out;
        }
        if (v.next == 0) return out;
    }
    ADD_FAILURE() << "the job did not end within 64 requests";
    return out;
}

inline void Put(char* field, std::size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(size, text.size()));
}
inline IoSetupParams Input(int index, int mode, const std::string& server = "127.0.0.9:8080",
                           const std::string& path = "alarm", const std::string& message = "cam3") {
    IoSetupParams p{};
    p.input.InputIndex = index;
    p.input.TriggerMode = mode;
    Put(p.input.Server, sizeof p.input.Server, server);
    Put(p.input.Path, sizeof p.input.Path, path);
    Put(p.input.Message, sizeof p.input.Message, message);
    return p;
}
inline IoSetupParams Motion(const std::string& server = "127.0.0.9:8080", const std::string& path = "alarm",
                            const std::string& message = "cam3") {
    IoSetupParams p{};
    Put(p.motion.Server, sizeof p.motion.Server, server);
    Put(p.motion.Path, sizeof p.motion.Path, path);
    Put(p.motion.Message, sizeof p.motion.Message, message);
    return p;
}
inline IoSetupParams Removal(uint32_t setupId) {
    IoSetupParams p{};
    p.remove.SetupId = setupId;
    return p;
}
inline IoSetupParams Output(int index, int value) {
    IoSetupParams p{};
    p.output.OutputIndex = index;
    p.output.OutputValue = value;
    return p;
}
inline IoSetupParams None() {
    return IoSetupParams{};
}

// The kinds a row's Init accepts, of 0 to 17.
inline std::vector<int> AcceptedKinds(uint32_t brand) {
    std::vector<int> out;
    const IoBrandOps* row = IoBrand_Find(brand);
    for (int kind = 0; kind <= 17 && row; ++kind) {
        IOSettingHandle h;
        if (row->Init(7, h, kind, 0, IoSetupParams{}, OnNext, OnDone) == 0) out.push_back(kind);
    }
    return out;
}

// Tables of jobs: each case's requests byte-exact, its end and its value.
using Strings = std::vector<std::string>;

struct SetupCase {
    const char* name;
    uint32_t brand;
    int type;
    IoSetupParams params;
    Strings replies;
    Strings requests;
    int status;
    int value;
};

inline void RunSetups(const std::vector<SetupCase>& cases) {
    for (const SetupCase& c : cases) {
        const Outcome o = Drive(c.brand, c.type, 0, c.params, c.replies);
        EXPECT_EQ(o.initRc, 0) << c.name;
        EXPECT_EQ(o.requests, c.requests) << c.name;
        EXPECT_TRUE(o.done) << c.name;
        EXPECT_EQ(o.status, c.status) << c.name;
        EXPECT_EQ(o.value, c.value) << c.name;
    }
}

struct QueryCase {
    const char* name;
    uint32_t brand;
    int kind;
    Strings replies;
    Strings requests;
    IoQueryResult result;  // QueryKind filled in by the test
};

inline void RunQueries(const std::vector<QueryCase>& cases) {
    for (const QueryCase& c : cases) {
        const Outcome o = Drive(c.brand, kIoQuery, c.kind, None(), c.replies);
        EXPECT_EQ(o.requests, c.requests) << c.name;
        ASSERT_TRUE(o.hasResult) << c.name;
        EXPECT_EQ(o.status, 0) << c.name;
        EXPECT_EQ(o.result.QueryKind, c.kind) << c.name;
        EXPECT_EQ(o.result.Supported, c.result.Supported) << c.name;
        EXPECT_EQ(o.result.InputCount, c.result.InputCount) << c.name;
        EXPECT_EQ(o.result.TriggerModes, c.result.TriggerModes) << c.name;
        EXPECT_EQ(o.result.Extra, c.result.Extra) << c.name;
    }
}

inline IoQueryResult Found(uint16_t supported, uint16_t inputs = 0, int modes = 0, int extra = 0) {
    IoQueryResult r;
    r.Supported = supported;
    r.InputCount = inputs;
    r.TriggerModes = modes;
    r.Extra = extra;
    return r;
}

}  // namespace iorows
