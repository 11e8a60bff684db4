#include "core/XmlComposer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>
#include <vector>

#include <pugixml.hpp>

#include "core/XmlDepth.h"

namespace {

std::mutex g_xmlUsersLock;
int g_xmlUsers = 0;

void CopyText(char* field, std::size_t size, std::string_view text) {
    std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// Appends a chain of names[from..count) below `node`; the value becomes the
// content of the last element.
void AppendChain(pugi::xml_node node, const XmlPathItem& item, int from) {
    if (from >= item.count) return;
    for (int i = from; i < item.count; ++i) node = node.append_child(item.names[i]);
    if (item.value[0]) node.append_child(pugi::node_pcdata).set_value(item.value);
}

// A name a device's parser takes as one element name: letters, "_" or ":"
// first, then also digits, "-" and "."; bytes above 127 pass (UTF-8 names).
bool IsXmlName(const char* name) {
    auto c0 = static_cast<unsigned char>(name[0]);
    if (!(std::isalpha(c0) || c0 == '_' || c0 == ':' || c0 >= 0x80)) return false;
    for (const char* p = name + 1; *p; ++p) {
        auto c = static_cast<unsigned char>(*p);
        if (!(std::isalnum(c) || c == '_' || c == ':' || c == '-' || c == '.' || c >= 0x80)) return false;
    }
    return true;
}

bool NamesValid(const XmlPathItem& item) {
    for (int i = 0; i < item.count; ++i)
        if (!IsXmlName(item.names[i])) return false;
    return true;
}

}  // namespace

void XmlAppendEscaped(std::string& out, std::string_view text, XmlEscapeSet set) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '>':
                if (set == XmlEscapeSet::Minimal)
                    out += c;
                else
                    out += "&gt;";
                break;
            case '\'':
                if (set == XmlEscapeSet::All)
                    out += "&apos;";
                else
                    out += c;
                break;
            default:
                out += c;
        }
    }
}

std::string XmlEscape(std::string_view text, XmlEscapeSet set) {
    std::string out;
    out.reserve(text.size());
    XmlAppendEscaped(out, text, set);
    return out;
}

std::string XmlEscapeText(std::string_view text) {
    return XmlEscape(text, XmlEscapeSet::All);
}

void XmlPathItemParse(const char* text, int length, XmlPathItem* item) {
    if (!item) return;
    *item = XmlPathItem{};
    if (!text || length <= 0) return;
    std::string_view all(text, strnlen(text, static_cast<std::size_t>(length)));
    std::size_t eq = all.find('=');
    std::string_view path = all.substr(0, eq);
    if (eq != std::string_view::npos) CopyText(item->value, sizeof item->value, all.substr(eq + 1));
    std::size_t start = 0;
    while (start <= path.size() && item->count < kXmlPathMaxNames) {
        std::size_t dot = path.find('.', start);
        std::string_view name =
            path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!name.empty()) CopyText(item->names[item->count++], kXmlNameSize, name);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
}

int XMLComposer(char* out, int* capacity, int count, const XmlPathItem* items, const XmlPathItem* top) {
    if (!out || !capacity || !top || top->count <= 0 || count < 0 || (count > 0 && !items)) return -1;
    if (!NamesValid(*top)) return -3;
    for (int k = 0; k < count; ++k)
        if (!NamesValid(items[k])) return -3;
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(top->names[0]);
    pugi::xml_node last = root;
    for (int i = 1; i < top->count; ++i) last = last.append_child(top->names[i]);
    if (top->value[0]) last.append_child(pugi::node_pcdata).set_value(top->value);

    for (int k = 0; k < count; ++k) {
        const XmlPathItem& item = items[k];
        pugi::xml_node cur = last;
        int i = 0;
        for (; i < item.count; ++i) {
            pugi::xml_node child = cur.child(item.names[i]);
            if (!child) break;
            cur = child;
        }
        AppendChain(cur, item, i);
    }

    std::ostringstream text;
    root.print(text, "", pugi::format_raw | pugi::format_no_declaration);
    std::string printed = text.str();
    if (printed.size() > static_cast<std::size_t>(*capacity)) return -2;
    std::memcpy(out, printed.data(), printed.size());
    if (printed.size() < static_cast<std::size_t>(*capacity)) out[printed.size()] = '\0';
    *capacity = static_cast<int>(printed.size());
    return 0;
}

int XMLParser(std::string_view reply, int count, XmlPathItem* items) {
    if (!items || count <= 0) return 0;
    pugi::xml_document doc;
    if (!XmlLoadOutside(doc, reply.data(), reply.size())) return 0;
    pugi::xml_node top = doc.document_element();
    if (!top) return 0;
    for (int k = 0; k < count; ++k) {
        XmlPathItem& item = items[k];
        pugi::xml_node cur = top;
        bool found = item.count > 0;
        for (int i = 0; i < item.count; ++i) {
            cur = cur.child(item.names[i]);
            if (!cur) {
                std::printf("%s Not Found\n", item.names[i]);
                found = false;
                break;
            }
        }
        if (found) CopyText(item.value, sizeof item.value, cur.text().get());
    }
    return 0;
}

int XmlBodyFromQuery(const char* text, int length, char* body, int* bodyLength) {
    if (bodyLength) *bodyLength = 0;
    if (!text || length < 0 || !body || !bodyLength) return -1;
    body[0] = '\0';
    XmlPoolsAddRef();
    std::string_view query(text, strnlen(text, static_cast<std::size_t>(length)));
    std::string_view topPath = "StreamingChannel";
    std::string_view rest = query;
    bool oneEmptyItem = false;
    std::size_t g = query.find("group=");
    if (g != std::string_view::npos) {
        std::string_view after = query.substr(g + 6);
        std::size_t amp = after.find('&');
        topPath = after.substr(0, std::min<std::size_t>(amp, kXmlQueryItemMax));
        if (amp == std::string_view::npos) {
            oneEmptyItem = true;
            rest = {};
        } else {
            rest = after.substr(amp + 1);
        }
    }
    XmlPathItem top;
    XmlPathItemParse(topPath.data(), static_cast<int>(topPath.size()), &top);

    std::vector<XmlPathItem> items;
    if (oneEmptyItem) {
        items.emplace_back();
    } else {
        std::size_t start = 0;
        while (static_cast<int>(items.size()) < kXmlQueryMaxItems) {
            std::size_t amp = rest.find('&', start);
            std::string_view one =
                rest.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
            one = one.substr(0, kXmlQueryItemMax);
            items.emplace_back();
            XmlPathItemParse(one.data(), static_cast<int>(one.size()), &items.back());
            if (amp == std::string_view::npos) break;
            start = amp + 1;
        }
    }
    int capacity = kXmlBodyCapacity;
    int rc = XMLComposer(body, &capacity, static_cast<int>(items.size()), items.data(), &top);
    if (rc == 0) {
        *bodyLength = capacity;
        body[capacity] = '\0';
    } else {
        body[0] = '\0';
    }
    XmlPoolsRelease();
    return rc;
}

std::string XmlBodyFromQuery(std::string_view query) {
    std::vector<char> body(kXmlBodyCapacity + 1);
    int length = 0;
    std::string text(query);
    XmlBodyFromQuery(text.c_str(), static_cast<int>(text.size()), body.data(), &length);
    return std::string(body.data(), static_cast<std::size_t>(length));
}

int XmlPoolsAddRef() {
    std::lock_guard lk(g_xmlUsersLock);
    if (g_xmlUsers < 0xFFFF) ++g_xmlUsers;
    return g_xmlUsers;
}

int XmlPoolsRelease() {
    std::lock_guard lk(g_xmlUsersLock);
    if (g_xmlUsers > 0) --g_xmlUsers;
    return g_xmlUsers;
}
