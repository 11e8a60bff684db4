// Reading a recorder's reply or notification: the parsed document and the
// lookups the incoming handlers share. A missing attribute or element
// gives the caller's default; numbers are read as the recorders write them
// (XMLU_ToInt). Lists are the element named after their item with "List"
// appended; a walk takes at most the items its table can hold.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <cstring>
#include <string>

#include "core/XMLU.h"

class ParsedXml {
public:
    // Parses the text up to its first zero byte (a map picture's bytes follow one).
    ParsedXml(const char* text, std::size_t length) {
        m_ok = text && XMLU_StartParser(&m_parser, strnlen(text, length), text) == 1;
    }
    ~ParsedXml() { XMLU_ReleaseDoc(&m_parser.pool); }
    ParsedXml(const ParsedXml&) = delete;
    ParsedXml& operator=(const ParsedXml&) = delete;

    bool ok() const { return m_ok; }
    pugi::xml_node root() const { return pugi::xml_node(m_parser.top); }
    XmluParser& parser() { return m_parser; }

private:
    XmluParser m_parser;
    bool m_ok = false;
};

inline int AttrInt(pugi::xml_node n, const char* name, int fallback) {
    const pugi::xml_attribute a = n.attribute(name);
    return a ? XMLU_ToInt(a.value()) : fallback;
}
inline bool HasAttr(pugi::xml_node n, const char* name) {
    return static_cast<bool>(n.attribute(name));
}
inline int ElemInt(pugi::xml_node n, const char* name, int fallback) {
    const pugi::xml_node c = n.child(name);
    return c ? XMLU_ToInt(c.child_value()) : fallback;
}
// The element's text, cut to `limit` bytes.
inline std::string ElemText(pugi::xml_node n, const char* name, std::size_t limit) {
    std::string t = n.child(name).child_value();
    if (t.size() > limit) t.resize(limit);
    return t;
}
// Calls f(item) for the first `limit` items of the list below `parent`;
// → how many were visited.
template <class F>
int ForListItems(pugi::xml_node parent, const char* item, int limit, F f) {
    const std::string list = std::string(item) + "List";
    int n = 0;
    for (pugi::xml_node i = parent.child(list.c_str()).child(item); i && n < limit;
         i = i.next_sibling(item), ++n)
        f(i);
    return n;
}
