#include "platform/db/Value.h"

#include <strings.h>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace db {

namespace {

constexpr const char* kNull = "Invalid use of Null";
constexpr const char* kOverflow = "Overflow";
constexpr const char* kMismatch = "Type mismatch";

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

double ParseNumber(std::string_view text) {
    // Most stored numbers are plain whole decimals ("30", "-1"), read here
    // without the general parser; anything else goes through strtod.
    const std::string_view plain = Trim(text);
    if (!plain.empty() && plain.size() <= 15) {
        const bool negative = plain.front() == '-';
        const std::string_view digits = plain.substr(negative || plain.front() == '+' ? 1 : 0);
        int64_t n = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (!digits.empty() && digits.front() >= '0' && digits.front() <= '9' && error == std::errc() &&
            end == digits.data() + digits.size())
            return static_cast<double>(negative ? -n : n);
    }
    const std::string trimmed(plain);
    if (trimmed.empty()) throw ConversionError(kMismatch);
    char* end = nullptr;
    const double v = std::strtod(trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(v)) throw ConversionError(kMismatch);
    return v;
}

int64_t IntegerInRange(const Value& value, int64_t lowest, int64_t highest) {
    if (value.IsNull()) throw ConversionError(kNull);
    if (value.IsInteger()) {
        const int64_t v = value.Integer();
        if (v < lowest || v > highest) throw ConversionError(kOverflow);
        return v;
    }
    if (value.IsReal()) return RoundToRange(value.Real(), lowest, highest);
    return RoundToRange(ParseNumber(value.Text()), lowest, highest);
}

}  // namespace

int64_t RoundToRange(double value, int64_t lowest, int64_t highest) {
    const double rounded = std::nearbyint(value);  // default rounding mode: halves to even
    if (!std::isfinite(rounded) || rounded < static_cast<double>(lowest) ||
        rounded > static_cast<double>(highest)) {
        throw ConversionError(kOverflow);
    }
    return static_cast<int64_t>(rounded);
}

int16_t Value::ToInt16() const {
    return static_cast<int16_t>(
        IntegerInRange(*this, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

int32_t Value::ToInt32() const {
    return static_cast<int32_t>(
        IntegerInRange(*this, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int16_t Value::ToFlag() const {
    if (IsNull()) throw ConversionError(kNull);
    if (IsInteger()) return Integer() != 0 ? -1 : 0;
    if (IsReal()) return Real() != 0.0 ? -1 : 0;
    return TextToFlag(Text());
}

std::string Value::ToText() const {
    if (IsNull()) return {};
    if (IsText()) return Text();
    if (IsInteger()) return std::to_string(Integer());
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, Real());
    return std::string(buffer, result.ptr);
}

std::string Value::ToTextNotNull() const {
    if (IsNull()) throw ConversionError(kNull);
    return ToText();
}

int16_t TextToInt16(std::string_view text) {
    return static_cast<int16_t>(RoundToRange(ParseNumber(text), std::numeric_limits<int16_t>::min(),
                                             std::numeric_limits<int16_t>::max()));
}

int32_t TextToInt32(std::string_view text) {
    return static_cast<int32_t>(RoundToRange(ParseNumber(text), std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max()));
}

int16_t TextToFlag(std::string_view text) {
    const std::string trimmed(Trim(text));
    if (strcasecmp(trimmed.c_str(), "true") == 0) return -1;
    if (strcasecmp(trimmed.c_str(), "false") == 0) return 0;
    return ParseNumber(trimmed) != 0.0 ? -1 : 0;
}

}  // namespace db
