#include "common/command/XmlReply.h"

#include <charconv>
#include <limits>

#include "core/XmlDepth.h"

namespace XmlReply {

bool Document::Load(std::string_view text) {
    m_loaded = false;
    m_doc.reset();
    if (text.empty()) return false;
    // A fragment parse keeps text at the top, so "[ERROR]<RESPONSE .../>"
    // and other texts that are no document are told apart from one.
    const unsigned flags = pugi::parse_default | pugi::parse_fragment;
    if (!XmlLoadOutside(m_doc, text.data(), text.size(), flags, pugi::encoding_utf8)) return false;
    int elements = 0;
    for (pugi::xml_node n : m_doc.children()) {
        if (n.type() == pugi::node_element) {
            ++elements;
        } else if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
            std::string_view v = n.value();
            if (v.find_first_not_of(" \t\r\n") != std::string_view::npos) return false;
        }
    }
    m_loaded = elements == 1;
    return m_loaded;
}

pugi::xml_node Document::Response() const {
    if (!m_loaded) return {};
    pugi::xml_node root = m_doc.document_element();
    if (std::string_view(root.name()) == "RESPONSE") return root;
    return root.find_node([](pugi::xml_node n) {
        return n.type() == pugi::node_element && std::string_view(n.name()) == "RESPONSE";
    });
}

pugi::xml_attribute NthAttribute(pugi::xml_node node, int index) {
    for (pugi::xml_attribute a : node.attributes())
        if (index-- == 0) return a;
    return {};
}

namespace {

// Walks the subtree in document order without recursion: the stack stays
// flat however deep a reply nests.
void AppendText(pugi::xml_node node, std::string& out) {
    pugi::xml_node n = node.first_child();
    while (n) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
        if (n.type() == pugi::node_element && n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != node && !n.next_sibling()) n = n.parent();
        if (n == node) break;
        n = n.next_sibling();
    }
}

template <class T>
bool ToInt(std::string_view text, T& out) {
    std::size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return false;
    std::size_t e = text.find_last_not_of(" \t\r\n");
    text = text.substr(b, e - b + 1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return false;
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
    out = static_cast<T>(v);
    return true;
}

}  // namespace

std::string Text(pugi::xml_node node) {
    std::string out;
    AppendText(node, out);
    return out;
}

bool ToInt16(std::string_view text, int16_t& out) {
    return ToInt(text, out);
}

bool ToInt32(std::string_view text, int32_t& out) {
    return ToInt(text, out);
}

std::optional<int16_t> Int16Of(std::string_view text) {
    int16_t v;
    if (!ToInt16(text, v)) return std::nullopt;
    return v;
}

std::optional<int32_t> Int32Of(std::string_view text) {
    int32_t v;
    if (!ToInt32(text, v)) return std::nullopt;
    return v;
}

std::vector<std::string> SplitCommas(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

std::optional<int32_t> ResultCode(pugi::xml_node response) {
    pugi::xml_attribute a = NthAttribute(response, 2);
    if (!a) return std::nullopt;
    return Int32Of(a.value());
}

std::optional<int16_t> LeadingRecorder(pugi::xml_node response, std::size_t field) {
    pugi::xml_node first = response.first_child();
    while (first && first.type() != pugi::node_element) first = first.next_sibling();
    if (!first || std::string_view(first.name()) != "UserData") return std::nullopt;
    std::vector<std::string> fields = SplitCommas(Text(first));
    if (field >= fields.size()) return std::nullopt;
    std::optional<int16_t> rec = Int16Of(fields[field]);
    if (!rec || *rec < 0 || *rec > 15) return std::nullopt;
    return rec;
}

std::size_t ElementCount(pugi::xml_node node) {
    std::size_t n = 0;
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element) ++n;
    return n;
}

}  // namespace XmlReply
