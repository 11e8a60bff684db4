// Taking values out of camera replies with a brand's parse plans: labelled
// records, an expected text, whole replies into a text area or buffer, and
// element paths of an XML reply; the reply arrives in chunks.
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "devicecmd/BrandTemplates.h"
#include "devicecmd/CgiEngine.h"
#include "devicecmd/TemplateText.h"
#include "fuzz/FuzzInput.h"

using namespace tamblet;

namespace {

// The test brand that has every parse kind and map kind.
const BrandCgiProfile& Synthetic() {
    static const BrandCgiProfile profile = [] {
        std::vector<BrandCgiProfile> all;
        CGI_LoadBrandProfiles(
            (std::filesystem::path(CADDOW_SOURCE_DIR) / "tests" / "devicecmd" / "brands").string(), {19},
            all);
        if (all.empty()) __builtin_trap();
        return all[0];
    }();
    return profile;
}

struct PlanChoice {
    int32_t set, group;
    std::vector<SubRequestParam> params;
};
const PlanChoice kPlans[] = {
    {0, 2, {{0, 0, ""}, {1, 0, ""}, {2, 0, ""}, {3, 0, ""}}},  // labelled, with value maps
    {0, 5, {{4, 0, ""}}},                                      // labelled anywhere
    {0, 5, {{0, 0, ""}}},                                      // whole reply into the text area
    {0, 5, {{1, 0, ""}}},                                      // into the reply buffer
    {0, 5, {{3, 0, ""}}},                                      // expected text
    {1, 2, {{0, 0, ""}}},                                      // expected text "OK"
    {0, 2, {{4, 0, ""}}},                                      // XML element paths
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CGI_SetDiagnostics(false);
    Synthetic();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const PlanChoice& choice = kPlans[in.Byte() % std::size(kPlans)];
    const std::size_t chunk = 1 + in.Byte() * 4u;

    ReplyParseState state;
    state.profile = &Synthetic();
    if (CGI_BuildReplyParsePlan(Synthetic(), choice.set, choice.group, choice.params, state.plan) != 0)
        __builtin_trap();
    std::vector<std::array<char, kItemValueSize>> values(state.plan.labels.size());
    for (auto& v : values) {
        v.fill('Z');
        v[0] = '\0';
        state.values.push_back(v.data());
    }
    ReplyTextArea area;
    char buffer[300];
    int32_t used = 0;
    state.replyText = &area;
    state.replyBuffer = buffer;
    state.replyCapacity = sizeof buffer;
    state.replyUsed = &used;

    const std::string_view reply = in.Rest();
    std::size_t at = 0;
    do {
        const std::string_view piece = reply.substr(at, chunk);
        at += piece.size();
        const int r = CGI_ExtractReplyValues(state, piece, at >= reply.size());
        if (r != kExtractMore && r != kExtractMoreKept) break;
    } while (at < reply.size());
    if (state.plan.kind == kReplyXml) CGI_ExtractXmlValues(state);

    for (auto& v : values) FUZZ_CHECK(strnlen(v.data(), v.size()) < v.size());
    FUZZ_CHECK(area.length >= 0 && area.length <= area.capacity);
    FUZZ_CHECK(used >= 0 && used <= static_cast<int32_t>(sizeof buffer));
    FUZZ_CHECK(state.leftover.size() <= kLeftoverSize * 2);
    return 0;
}
