// The state of one running group command: the caller's request, the camera's
// parameter values, and the HTTP sub-requests (one per CGI form) that carry
// them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "devicecmd/CgiTypes.h"

namespace tamblet {

inline constexpr int kParamValueCount = 60;
inline constexpr int kMaxSubRequests = 20;
inline constexpr int kMaxSubRequestParams = 30;
inline constexpr int kReplyTextSize = 2048;

// One parameter of the group as the camera knows it.
struct ParamValue {
    int32_t paramIndex = 0;
    int32_t channel = 0;
    int32_t word = 0;
    int32_t delayMs = 0;
    bool secret = false;  // a credential: masked in every diagnostic line
    char value[kItemValueSize] = {};
};

// A text area of a sub-request's reply that is kept whole (<f>, <xml>).
struct ReplyTextArea {
    char text[kReplyTextSize] = {};
    int32_t capacity = kReplyTextSize;
    int32_t length = 0;
};

// One HTTP request of a group command.
struct SubRequest {
    int32_t setFlag = 0;  // 0 read, 1 write
    int32_t groupNumber = 0;
    int32_t form = 0;  // the cgi form all its parameters share
    int32_t paramCount = 0;
    int32_t delayMs = 0;  // the largest delay among its parameters (plus any pacing)
    ParamValue* params[kMaxSubRequestParams] = {};
    ReplyTextArea* replyText = nullptr;
    char* replyBuffer = nullptr;      // the request's, for <r> forms
    int32_t* replySize = nullptr;     // capacity in, bytes kept out
    char item0[kItemValueSize] = {};  // group 3: the file a <w> form writes
};

struct AnyBrandContext;
struct BrandCgiProfile;

struct GroupContext {
    GroupRequest* request = nullptr;
    const BrandCgiProfile* profile = nullptr;
    AnyBrandContext* search = nullptr;  // the search this context probes for, or none
    int32_t pacedBrand = 0;             // counted among the commands waiting on its pacing
    SubRequest subRequests[kMaxSubRequests];
    int32_t statuses[kMaxSubRequests] = {};
    int32_t expected = 0;
    std::atomic<int32_t> finished{0};
    uint16_t replyModule = 0xFFFF;
    ParamValue params[kParamValueCount];
    ReplyTextArea replyText[2];
};

// A run of fixed-size texts in memory: the request's items or the values of
// the parameter records. Out-of-range indexes have no text.
class TextArray {
public:
    TextArray() = default;
    TextArray(char* base, std::size_t stride, int count) : m_base(base), m_stride(stride), m_count(count) {}
    static TextArray Items(GroupRequest& r) { return {r.items[0], kItemValueSize, kGroupItemCount}; }
    static TextArray Params(ParamValue* p) { return {p[0].value, sizeof(ParamValue), kParamValueCount}; }
    char* At(int n) const {
        return n >= 0 && n < m_count ? m_base + static_cast<std::size_t>(n) * m_stride : nullptr;
    }
    int Count() const { return m_count; }

private:
    char* m_base = nullptr;
    std::size_t m_stride = 0;
    int m_count = 0;
};

}  // namespace tamblet
