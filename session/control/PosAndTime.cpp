#include "session/control/PosAndTime.h"

#include <pugixml.hpp>

#include <cstdio>
#include <ctime>
#include <sstream>

#include "platform/rt/Codec.h"
#include "session/media/POS.h"

namespace {

constexpr std::size_t kMaxText = 384000;

// One filtered piece, Base64-encoded, as a "Data" child of the document element.
void FilterPOSData_OutputCallBack(void* context, const uint8_t* piece, std::size_t length) {
    auto* parent = static_cast<pugi::xml_node*>(context);
    const std::string encoded =
        rt::Base64Encode(std::string_view(reinterpret_cast<const char*>(piece), length));
    parent->append_child("Data").text().set(encoded.c_str());
}

}  // namespace

std::string LocalTimeFields(long utcSeconds) {
    if (utcSeconds < 1) return "-1";
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    tzset();
    if (!localtime_r(&t, &local)) return "-1";
    char text[96];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d,%d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_isdst > 0 ? 1 : local.tm_isdst);
    return text;
}

std::string FilterPosText(const std::string& base64Data, const std::string& rules) {
    if (rules.size() + 1 > kMaxText) return "-2";
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("FilteredData");
    PosFilter* filter = POS_CreateFilter(rules.data(), rules.size(), FilterPOSData_OutputCallBack, &root);
    if (!filter) return "-2";
    // Data that is not Base64 up to its end is taken up to its last whole group.
    const std::string bytes = rt::Base64DecodePrefix(base64Data.substr(0, kMaxText), kMaxText);
    POS_FilterData(filter, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    POS_DestroyFilter(filter);
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration | pugi::format_no_empty_element_tags);
    std::string text = out.str();
    if (text.empty() || text.size() + 2 > kMaxText) return "-1";
    return text + "\n";
}
