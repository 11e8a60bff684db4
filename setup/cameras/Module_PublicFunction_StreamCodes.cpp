#include "setup/cameras/Module_PublicFunction_StreamCodes.h"

#include <exception>
#include <span>

#include "common/runtime/Module_Log.h"
#include "platform/db/Value.h"

namespace {

struct StreamCodeRow {
    int16_t code;
    const char* text;
};

struct StreamCodeTable {
    const char* source;  // the log lines' source
    std::span<const StreamCodeRow> rows;
    bool caseBlind;  // mode 1 ignores letter case
};

constexpr StreamCodeRow kFormatRows[] = {{256, "MJPEG"}, {768, "MPEG4"}, {1024, "H.264"}};
constexpr StreamCodeRow kFrameRateRows[] = {{0, "Full"}, {1, "1"},  {2, "5"},   {3, "10"},
                                            {4, "15"},   {5, "20"}, {-1, "N/A"}};
constexpr StreamCodeRow kBitRateRows[] = {{0, "Full"}, {1, "64K"},   {2, "128K"},  {3, "256K"},  {4, "512K"},
                                          {5, "768K"}, {6, "1024K"}, {7, "1536K"}, {8, "2048K"}, {-1, "N/A"}};
constexpr StreamCodeRow kRateControlRows[] = {{0, "VBR"}, {1, "CBR"}, {-1, "N/A"}};

const StreamCodeTable kFormatTable{"Module_PublicFunction - GetFMTNameFromCode", kFormatRows, false};
const StreamCodeTable kFrameRateTable{"Module_PublicFunction - GetFPSMapping", kFrameRateRows, true};
const StreamCodeTable kBitRateTable{"Module_PublicFunction - GetsBitrate", kBitRateRows, true};
const StreamCodeTable kRateControlTable{"Module_PublicFunction - GetsRateControl", kRateControlRows, true};

bool SameStreamText(const std::string& a, const char* b, bool caseBlind) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        char x = a[i], y = b[i];
        if (caseBlind) {
            if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
            if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        }
        if (x != y) return false;
    }
    return i == a.size() && b[i] == '\0';
}

std::string LookUpStreamCode(const StreamCodeTable& table, std::string& text, int16_t mode) {
    if (text.empty()) text = "N/A";
    if (mode == Module_PublicFunction::kCodeToText) {
        int16_t code = 0;
        try {
            code = db::TextToInt16(text);
        } catch (const std::exception& e) {
            Module_Log::LogError(table.source, e.what());
            return {};
        }
        for (const StreamCodeRow& row : table.rows)
            if (row.code == code) return row.text;
        return {};
    }
    if (mode == Module_PublicFunction::kTextToCode) {
        for (const StreamCodeRow& row : table.rows)
            if (SameStreamText(text, row.text, table.caseBlind)) return std::to_string(row.code);
        return {};
    }
    return {};
}

}  // namespace

namespace Module_PublicFunction {

std::string GetFMTNameFromCode(std::string& text, int16_t mode) {
    return LookUpStreamCode(kFormatTable, text, mode);
}

std::string GetFPSMapping(std::string& text, int16_t mode) {
    return LookUpStreamCode(kFrameRateTable, text, mode);
}

std::string GetsBitrate(std::string& text, int16_t mode) {
    return LookUpStreamCode(kBitRateTable, text, mode);
}

std::string GetsRateControl(std::string& text, int16_t mode) {
    return LookUpStreamCode(kRateControlTable, text, mode);
}

}  // namespace Module_PublicFunction
