// Loading XML that comes from outside (recorder replies and notifications,
// device descriptions, camera replies). The parser itself keeps no stack per
// level, but a document nested tens of thousands of levels deep only serves
// to exhaust the stack of whatever walks it later, and no device sends more
// than a few levels: such a document is refused as a whole.
#pragma once

#include <pugixml.hpp>

#include <cstddef>

// Far above the few levels a recorder or camera sends.
inline constexpr std::size_t kXmlDepthLimit = 256;

// True when no node below `root` lies more than `limit` levels down (the
// root's children are level 1). Walks without recursion.
bool XmlDepthWithin(pugi::xml_node root, std::size_t limit = kXmlDepthLimit);

// load_buffer for an outside text: a document nested deeper than
// kXmlDepthLimit is refused with a trace line and leaves `doc` empty, with
// the status pugi::status_internal_error. → the parse result.
pugi::xml_parse_result XmlLoadOutside(pugi::xml_document& doc, const void* text, std::size_t length,
                                      unsigned options = pugi::parse_default,
                                      pugi::xml_encoding encoding = pugi::encoding_auto);
