// Reading recorder replies (RESPONSE documents) the way every parser of the
// command layer does: a text that is not one well-formed element has no
// document element; the reply element is the first RESPONSE in document
// order; children are picked by exact name; numbers are whole decimal texts
// that must fit their field.
//
// Replies are outside input: nothing here trusts a count, an index or a
// length that a reply carries.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace XmlReply {

class Document {
public:
    // Parses the text; false (and no document element) when it is empty, not
    // well-formed, has text outside its element or more than one element at
    // the top, or nests deeper than kXmlDepthLimit (core/XmlDepth.h).
    bool Load(std::string_view text);
    // The first element named RESPONSE in document order; empty when none.
    pugi::xml_node Response() const;

private:
    pugi::xml_document m_doc;
    bool m_loaded = false;
};

// The attribute at position `index` (0-based); empty when there are fewer.
pugi::xml_attribute NthAttribute(pugi::xml_node node, int index);

// The element's text: every text below it, in document order.
std::string Text(pugi::xml_node node);

// Whole-text conversions: blanks around the number are allowed, an optional
// sign, decimal digits only; false for anything else or a value outside the
// field.
bool ToInt16(std::string_view text, int16_t& out);
bool ToInt32(std::string_view text, int32_t& out);
std::optional<int16_t> Int16Of(std::string_view text);
std::optional<int32_t> Int32Of(std::string_view text);

// The parts of a text split at every comma (an empty text gives one empty part).
std::vector<std::string> SplitCommas(std::string_view text);

// The result code: the third attribute of RESPONSE by position; nullopt when
// there is none or it is not a number.
std::optional<int32_t> ResultCode(pugi::xml_node response);
inline bool Accepted(pugi::xml_node response) {
    return ResultCode(response) == 0;
}

// The recorder a reply belongs to: its first child is UserData whose comma
// field `field` is a recorder index 0..15; nullopt otherwise.
std::optional<int16_t> LeadingRecorder(pugi::xml_node response, std::size_t field);

// Number of element children.
std::size_t ElementCount(pugi::xml_node node);

}  // namespace XmlReply
