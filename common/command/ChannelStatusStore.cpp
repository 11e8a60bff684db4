#include "common/command/ChannelStatusStore.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "platform/rt/Clock.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

namespace ChannelStatusStore {

namespace {

ZelmInfo* RecorderOf(int16_t rec) {
    if (rec < 0 || rec >= Module_DB_Access::kMaxZelm) return nullptr;
    return &g_ZelmInfo[size_t(rec)];
}

int ChannelCount(const ZelmInfo& z) {
    return std::clamp<int>(z.iZelm_Maxchannel, 0, Module_DB_Access::kMaxChannel);
}

bool Fresh(const ZelmInfo& z, int16_t ch, int64_t now) {
    const int64_t age = now - z.lStatusTime[size_t(ch)];
    return age >= 0 && age <= kHoldSeconds;
}

std::optional<int32_t> Number(std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

void Tell(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

}  // namespace

int64_t Now() {
    return rt::GetClock().Now().sec;
}

bool EventFresh(int16_t rec, int16_t ch, int64_t now) {
    const ZelmInfo* z = RecorderOf(rec);
    return z && ch >= 0 && ch < Module_DB_Access::kMaxChannel && Fresh(*z, ch, now);
}

bool Held(int16_t rec, int16_t ch, int64_t now) {
    return EventFresh(rec, ch, now) && g_ZelmInfo[size_t(rec)].lChannelStatus[size_t(ch)] <= kHoldMaxCode;
}

bool Store(Writer writer, int16_t rec, int16_t ch, int32_t code, int16_t selectedZelmNo) {
    ZelmInfo* z = RecorderOf(rec);
    if (!z || ch < 0 || ch >= Module_DB_Access::kMaxChannel) return false;
    const int64_t now = Now();
    const size_t c = size_t(ch);
    switch (writer) {
        case Writer::OverviewAnswer:
        case Writer::SessionNotify:
            break;
        case Writer::ViewerAnswer:
            if (selectedZelmNo <= 0) return false;
            if (code <= kHoldMaxCode && Fresh(*z, ch, now)) return false;
            break;
        case Writer::StatusReply:
            if (Fresh(*z, ch, now)) return false;
            break;
        case Writer::EventIntake:
            if (selectedZelmNo != rec + 1) return false;
            z->lStatusTime[c] = int32_t(now);
            break;
    }
    z->lChannelStatus[c] = code;
    return true;
}

AnswerResult StoreCamStatusAnswer(Writer writer, int16_t rec, const std::string& answer,
                                  int16_t selectedZelmNo, std::string* why) {
    if (writer == Writer::ViewerAnswer && selectedZelmNo <= 0) {
        Tell(why, "no recorder is chosen");
        return AnswerResult::NotChosen;
    }
    const ZelmInfo* z = RecorderOf(rec);
    if (!z) {
        Tell(why, "recorder index " + std::to_string(rec) + " is outside the recorder table");
        return AnswerResult::NoRecorder;
    }
    if (answer.find("OK") == std::string::npos) {
        Tell(why, "the answer holds no \"OK\"");
        return AnswerResult::NoOk;
    }
    const std::vector<std::string> lines = Module_DB_Access::SplitText(answer, '\n');
    std::vector<std::string> items;
    if (lines.size() > 1) items = Module_DB_Access::SplitText(lines[1], ',');
    // A recorder may end its list with a comma.
    if (!items.empty() && (items.back().empty() || items.back() == "\r")) items.pop_back();
    const size_t used = std::min<size_t>(items.size(), size_t(ChannelCount(*z)));
    std::vector<int32_t> codes;
    codes.reserve(used);
    for (size_t n = 0; n < used; ++n) {
        const std::optional<int32_t> code = Number(items[n]);
        if (!code) {
            Tell(why, "item " + std::to_string(n + 1) + " (\"" + items[n] + "\") is no number");
            return AnswerResult::Malformed;
        }
        codes.push_back(*code);
    }
    for (size_t n = 0; n < codes.size(); ++n) Store(writer, rec, int16_t(n), codes[n], selectedZelmNo);
    return AnswerResult::Stored;
}

}  // namespace ChannelStatusStore
