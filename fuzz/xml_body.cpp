// The XML bodies and replies of devices configured with XML: a template's
// query text composed into a body (which must then be well-formed XML, so a
// value can never turn into markup) and element paths looked up in a reply.
#include <pugixml.hpp>

#include <cstring>
#include <string>
#include <vector>

#include "core/XmlComposer.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    if (in.Byte() & 1) {
        const std::string query(in.Rest());
        char body[kXmlBodyCapacity + 1];
        int length = 0;
        XmlBodyFromQuery(query.data(), static_cast<int>(query.size()), body, &length);
        FUZZ_CHECK(length >= 0 && length <= kXmlBodyCapacity);
        if (length > 0) {
            pugi::xml_document doc;
            FUZZ_CHECK(doc.load_buffer(body, static_cast<std::size_t>(length)));
        }
        return 0;
    }
    // Paths ("Video.Input.Width", split at "&") up to a zero byte, then the reply.
    const std::string paths(in.Field());
    std::vector<XmlPathItem> items;
    for (std::size_t at = 0; at <= paths.size() && items.size() < 8;) {
        std::size_t amp = paths.find('&', at);
        if (amp == std::string::npos) amp = paths.size();
        items.emplace_back();
        XmlPathItemParse(paths.data() + at, static_cast<int>(amp - at), &items.back());
        FUZZ_CHECK(items.back().count >= 0 && items.back().count <= kXmlPathMaxNames);
        at = amp + 1;
    }
    const std::string reply(in.Rest());
    XMLParser(reply, static_cast<int>(items.size()), items.data());
    for (const XmlPathItem& item : items)
        FUZZ_CHECK(strnlen(item.value, sizeof item.value) < sizeof item.value);
    return 0;
}
