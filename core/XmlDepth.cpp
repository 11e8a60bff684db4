#include "core/XmlDepth.h"

#include "core/LOG.h"

bool XmlDepthWithin(pugi::xml_node root, std::size_t limit) {
    pugi::xml_node n = root.first_child();
    std::size_t depth = 1;
    while (n) {
        if (depth > limit) return false;
        if (pugi::xml_node child = n.first_child()) {
            n = child;
            ++depth;
            continue;
        }
        while (n != root && !n.next_sibling()) {
            n = n.parent();
            --depth;
        }
        if (n == root) break;
        n = n.next_sibling();
    }
    return true;
}

pugi::xml_parse_result XmlLoadOutside(pugi::xml_document& doc, const void* text, std::size_t length,
                                      unsigned options, pugi::xml_encoding encoding) {
    pugi::xml_parse_result r = doc.load_buffer(text, length, options, encoding);
    if (r && !XmlDepthWithin(doc)) {
        doc.reset();
        LOG_Print("XML of %zu bytes refused: nested deeper than %zu levels\n", length, kXmlDepthLimit);
        r.status = pugi::status_internal_error;
        r.offset = 0;
    }
    return r;
}
