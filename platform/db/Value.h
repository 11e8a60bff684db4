// One field value as the database gives it, and the conversions the
// configuration code applies to it. The conversions keep the rules of the
// original Jet database once, here, instead of at every caller:
//   - a yes/no value is a 16-bit flag, -1 for yes and 0 for no;
//   - converting NULL to a number or a flag fails ("Invalid use of Null");
//   - a number is converted by rounding, halves to even (2.5 -> 2, 3.5 -> 4);
//   - a value outside the target's range fails ("Overflow");
//   - a text that is not a number fails ("Type mismatch");
//   - NULL read as text is the empty text.
// Every failure throws db::ConversionError with one of those descriptions.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace db {

// A conversion of a value to a field's type failed; what() is the short
// description that the loaders write into the system log.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Value {
public:
    Value() = default;        // NULL
    Value(std::nullptr_t) {}  // NULL
    Value(int64_t v) : v_(v) {}
    Value(int32_t v) : v_(static_cast<int64_t>(v)) {}
    Value(int16_t v) : v_(static_cast<int64_t>(v)) {}
    Value(double v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(std::string_view v) : v_(std::string(v)) {}
    // A yes/no value: stored as -1 (yes) or 0 (no).
    static Value Flag(bool yes) { return Value(static_cast<int64_t>(yes ? -1 : 0)); }

    bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool IsInteger() const { return std::holds_alternative<int64_t>(v_); }
    bool IsReal() const { return std::holds_alternative<double>(v_); }
    bool IsText() const { return std::holds_alternative<std::string>(v_); }

    // Raw access; only valid for the matching kind.
    int64_t Integer() const { return std::get<int64_t>(v_); }
    double Real() const { return std::get<double>(v_); }
    const std::string& Text() const { return std::get<std::string>(v_); }

    // Jet conversions (see above).
    int16_t ToInt16() const;
    int32_t ToInt32() const;
    int16_t ToFlag() const;
    // NULL gives the empty text; numbers give their shortest decimal form.
    std::string ToText() const;
    // Like ToText, but NULL fails ("Invalid use of Null").
    std::string ToTextNotNull() const;

    // Sets the value to a copy of `text`, in the storage of a text it holds
    // already (a buffer reused row after row allocates nothing once grown).
    void AssignText(std::string_view text) {
        if (auto* held = std::get_if<std::string>(&v_))
            held->assign(text);
        else
            v_.emplace<std::string>(text);
    }

    bool operator==(const Value& other) const { return v_ == other.v_; }

private:
    std::variant<std::monostate, int64_t, double, std::string> v_;
};

// The same conversions for a text, as the loaders apply them to the parts of
// a packed column ("30;15;5"): leading and trailing blanks are allowed, an
// empty or blank text is a type mismatch.
int16_t TextToInt16(std::string_view text);
int32_t TextToInt32(std::string_view text);
// True and False in any letter case, or a number (non-zero is yes).
int16_t TextToFlag(std::string_view text);

// Rounds halves to even and checks the range; the shared core of the integer
// conversions.
int64_t RoundToRange(double value, int64_t lowest, int64_t highest);

}  // namespace db
