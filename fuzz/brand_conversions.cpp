// The per-brand conversions of the video, PTZ, preset and user groups: a
// camera's parameter values and the whole reply text after a read, the
// caller's items before a write. The first byte picks the row (modulo the
// two tables) and the direction; then the video id, the number of expected
// sub-requests, and texts up to zero bytes: the reply, then items and
// parameter values alternately, as far as the input goes.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "devicecmd/BrandConversions.h"
#include "fuzz/FuzzInput.h"

using namespace tamblet;

namespace {

template <std::size_t N>
bool Ended(const char (&field)[N]) {
    return std::memchr(field, '\0', N) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const uint8_t pick = in.Byte();
    const int rows = kVideoConversionRowCount + kPtzPresetUserConversionRowCount;
    const int at = (pick >> 1) % rows;
    const GroupConversionRow& row = at < kVideoConversionRowCount
                                        ? kVideoConversionRows[at]
                                        : kPtzPresetUserConversionRows[at - kVideoConversionRowCount];
    const bool write = pick & 1;
    void (*convert)(GroupContext&) = write ? row.write : row.read;
    if (!convert) return 0;

    GroupRequest request{};
    request.brand = row.brandId;
    request.groupId = row.groupCode;
    request.setFlag = write ? 1 : 0;
    request.videoId = in.Byte() % 8;
    auto context = std::make_unique<GroupContext>();
    context->request = &request;
    context->expected = in.Byte() % 4;
    const std::string_view reply = in.Field();
    const std::size_t n = std::min(reply.size(), sizeof context->replyText[0].text - 1);
    std::memcpy(context->replyText[0].text, reply.data(), n);
    context->replyText[0].length = static_cast<int32_t>(n);
    for (int k = 0; in.Left() > 0; ++k) {
        const std::string text(in.Field());
        if (k % 2 == 0)
            CopyField(request.items[(k / 2) % kGroupItemCount], text.c_str());
        else
            CopyField(context->params[(k / 2) % kParamValueCount].value, text.c_str());
    }
    convert(*context);
    for (const auto& item : request.items) FUZZ_CHECK(Ended(item));
    for (const ParamValue& p : context->params) FUZZ_CHECK(Ended(p.value));
    return 0;
}
