/*
 * Reads and builds small XML documents on top of pugixml, with all state kept in the caller's
 * parser or composer record apart from a locked user count. A parser is started on a text, and its
 * lookups then work from remembered nodes; several of them move the current node, so the order of
 * calls decides what the next one reads. A composer is started, given a top element, and then
 * filled at its insertion point, with a small stack to find the way back up. Texts stay unescaped
 * in the tree and are escaped once, when it is printed.
 */
#include "core/XMLU.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

#include <pugixml.hpp>

#include "core/TextFormat.h"
#include "core/XmlComposer.h"
#include "core/XmlDepth.h"
#include "platform/rt/Codec.h"

namespace {

// Guards the count, which any thread may change. The count is checked when a parser or composer
// starts, so records already started keep working after it drops to zero.
std::mutex g_usersLock;
int g_users = 0;

bool Started() {
    std::lock_guard lk(g_usersLock);
    return g_users > 0;
}

// A null pointer becomes an empty pugixml node, whose lookups give empty results again. That is
// why callers chain child and attribute calls without testing every step.
pugi::xml_node N(XmluNode n) {
    return pugi::xml_node(n);
}
XmluNode S(pugi::xml_node n) {
    return n.internal_object();
}

// Copies at most size - 1 bytes of `text` and a terminating zero.
void CopyCut(char* out, std::size_t size, std::string_view text) {
    // The cut counts bytes, and the result is zero-terminated whenever anything is written.
    if (!out || size == 0) return;
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// The first `limit` characters of a value read as an integer.
int IntOfPrefix(const char* text, std::size_t limit) {
    char buf[32];
    // One byte is added for the terminating zero, so a limit of 15 reads 15 characters; null reads
    // as 0.
    CopyCut(buf, std::min(limit + 1, sizeof buf), text ? text : "");
    return XMLU_ToInt(buf);
}

// The child's text when it has one.
bool ChildText(pugi::xml_node parent, const char* name, const char** text) {
    // A missing child and an empty one both give false. The text returned points into the document
    // and lives no longer than it does.
    if (!parent || !name) return false;
    pugi::xml_node c = parent.child(name);
    if (!c) return false;
    const char* t = c.child_value();
    if (!t || !*t) return false;
    *text = t;
    return true;
}

std::string ListName(const char* itemName) {
    // An item name "CH" gives "CHList". Reading and composing both build list names here, so the
    // two sides stay in step.
    std::string n = FormatText("%sList", itemName ? itemName : "");
    if (n.size() > kXmluPathSize - 1) n.resize(kXmluPathSize - 1);
    return n;
}

// Escaped length of one byte.
std::size_t EscapedLength(char c) {
    // These lengths must match what XmlEscapeSet::Minimal writes. XMLU_Escape relies on them to
    // stay inside its destination.
    switch (c) {
        case '<':
            return 4;
        case '&':
            return 5;
        case '"':
            return 6;
        default:
            return 1;
    }
}

void AppendEscaped(std::string& out, std::string_view text) {
    XmlAppendEscaped(out, text, XmlEscapeSet::Minimal);
}

// The longest prefix of `text` whose escaped form fits XMLU_Escape's
// destination with its terminating zero.
std::string_view FittingPrefix(std::string_view text) {
    std::size_t used = 0, i = 0;
    for (; i < text.size(); ++i) {
        const std::size_t n = EscapedLength(text[i]);
        // The limit is 8191 bytes: of a text made up of quotes, 1365 fit (8190 bytes) and the next
        // would need 8196.
        if (used + n > kXmluEscapeSize - 1) break;
        used += n;
    }
    return text.substr(0, i);
}

// Stores the text as it is, because PrintNode does the escaping; escaping here as well would
// double it. An empty text leaves the element without a child.
pugi::xml_node AppendElement(pugi::xml_node parent, const char* name, std::string_view text) {
    pugi::xml_node e = parent.append_child(name);
    if (e && !text.empty()) {
        const std::string t(FittingPrefix(text));
        e.append_child(pugi::node_pcdata).set_value(t.c_str());
    }
    return e;
}

void PrintNode(std::string& out, pugi::xml_node n) {
    // CDATA comes out as ordinary escaped text. Comments and other node kinds are dropped by the
    // test after this one.
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
        AppendEscaped(out, n.value());
        return;
    }
    if (n.type() != pugi::node_element) return;
    out += '<';
    out += n.name();
    for (pugi::xml_attribute a : n.attributes()) {
        out += ' ';
        out += a.name();
        out += "=\"";
        AppendEscaped(out, a.value());
        out += '"';
    }
    out += '>';
    for (pugi::xml_node c : n.children()) PrintNode(out, c);
    out += "</";
    out += n.name();
    out += '>';
}

bool PushAndEnter(XmluComposer* c, pugi::xml_node e) {
    // Depth starts at -1, so eight levels fit, at indexes 0 to 7. The callers have already
    // appended the element when this fails, and it stays in the document.
    if (c->depth + 1 >= kXmluStackDepth) return false;
    c->stack[++c->depth] = c->insert;
    c->insert = S(e);
    c->attr = S(e);
    return true;
}

// The character of the reference `ref` (between '&' and ';'), or false.
bool DecodeReference(std::string_view ref, std::string& out) {
    static const struct {
        const char* name;
        char c;
    } kNamed[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& e : kNamed)
        if (ref == e.name) {
            out += e.c;
            return true;
        }
    if (ref.size() < 2 || ref[0] != '#') return false;
    const bool hex = ref[1] == 'x' || ref[1] == 'X';
    std::string_view digits = ref.substr(hex ? 2 : 1);
    // Eight digits at most keep cp from wrapping: the largest values, FFFFFFFF in hex and 99999999
    // in decimal, both fit 32 bits.
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t cp = 0;
    for (char d : digits) {
        int v;
        if (d >= '0' && d <= '9')
            v = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
            v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
            v = d - 'A' + 10;
        else
            return false;
        cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v);
    }
    // Zero, surrogates and values past the end of Unicode name no character, so the caller keeps
    // the reference as plain text.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    rt::AppendUtf8(out, cp);
    return true;
}

}  // namespace

// Defined here, like the destructor, because the header only forward-declares xml_document and
// unique_ptr needs the full type to delete it.
XmluDoc::XmluDoc() : doc(std::make_unique<pugi::xml_document>()) {}
XmluDoc::~XmluDoc() = default;

int XMLU_Init() {
    std::lock_guard lk(g_usersLock);
    return ++g_users;
}

int XMLU_Release() {
    std::lock_guard lk(g_usersLock);
    // A surplus release stays at zero, so the next XMLU_Init still counts as the first user.
    if (g_users > 0) --g_users;
    return g_users;
}

int XMLU_UserCount() {
    std::lock_guard lk(g_usersLock);
    return g_users;
}

// ---------------------------------------------------------------- parsing

int XMLU_StartParser(XmluParser* parser, std::size_t length, const char* text) {
    // The record is cleared before the other checks, so a failed start leaves no old nodes behind.
    // Clearing also frees the previous document, which ends the life of nodes and texts taken from
    // it.
    if (!parser) return 0;
    *parser = XmluParser{};
    if (!Started() || !text || length == 0) return 0;
    auto pool = std::make_unique<XmluDoc>();
    const pugi::xml_parse_result r =
        XmlLoadOutside(*pool->doc, text, length, pugi::parse_default, pugi::encoding_utf8);
    if (!r) return 0;
    pugi::xml_node top = pool->doc->document_element();
    if (!top) return 0;
    // Moving the pointer leaves the document where it is in memory, so the node found above stays
    // valid.
    parser->pool = std::move(pool);
    parser->top = parser->base = parser->current = S(top);
    return 1;
}

// Only the document goes; the record's node pointers are not cleared. Start the record again
// before using it in another call.
void XMLU_ReleaseDoc(std::unique_ptr<XmluDoc>* pool) {
    if (pool) pool->reset();
}

int XMLU_ParseCommand(XmluParser* parser, int* commandId) {
    if (!parser || !parser->top) return 0;
    pugi::xml_node top = N(parser->top);
    pugi::xml_attribute id = top.attribute("ID");
    // Only the first three letters of the name are compared, so "CMD2" passes too, while a
    // RESPONSE document gives 0.
    if (std::strncmp(top.name(), "CMD", 3) != 0 || !id) return 0;
    if (commandId) *commandId = IntOfPrefix(id.value(), 15);
    // User data is cut to 31 characters and is empty when the element is missing.
    CopyCut(parser->userData, sizeof parser->userData, top.child("UserData").child_value());
    return 1;
}

// Looks under base until a Param is found, then keeps it. XMLU_EnterParam can therefore move base
// to the Param itself without breaking later lookups. The parser must not be null.
static pugi::xml_node FindParam(XmluParser* parser) {
    if (!parser->param && parser->base) parser->param = S(N(parser->base).child("Param"));
    return N(parser->param);
}

int XMLU_GetParamText(XmluParser* parser, const char* name, char* buffer, std::size_t size,
                      const char* defaultText) {
    if (!parser || !buffer || size == 0) return 0;
    pugi::xml_node c = name ? FindParam(parser).child(name) : pugi::xml_node();
    // The default stands in for a missing element only; an empty element gives an empty text and
    // 1, unlike XMLU_GetParamInt, which treats it as missing.
    if (!c) {
        CopyCut(buffer, size, defaultText ? defaultText : "");
        return 0;
    }
    // The parameter becomes the current node, so attribute, element and channel calls that follow
    // read from it.
    parser->current = S(c);
    CopyCut(buffer, size, c.child_value());
    return 1;
}

int XMLU_GetParamInt(XmluParser* parser, const char* name, int* value, int defaultValue) {
    if (!parser) return 0;
    const char* t = nullptr;
    if (!ChildText(FindParam(parser), name, &t)) {
        if (value) *value = defaultValue;
        return 0;
    }
    parser->current = S(FindParam(parser).child(name));
    if (value) *value = XMLU_ToInt(t);
    return 1;
}

// Affects what XMLU_GetListFromBase searches. The current node stays where it was.
int XMLU_EnterParam(XmluParser* parser) {
    if (!parser) return -1;
    pugi::xml_node p = FindParam(parser);
    if (!p) return -1;
    parser->base = S(p);
    return 1;
}

int XMLU_GetPostAlarmLength(XmluParser* parser, int* value) {
    if (value) *value = 0;
    if (!parser) return 0;
    // The first successful search fixes the Manual element for the life of the parser, so the
    // current node must be its parent at that call; moving it later changes nothing here.
    if (!parser->manual && parser->current) parser->manual = S(N(parser->current).child("Manual"));
    const char* t = nullptr;
    if (!ChildText(N(parser->manual), "PostAlarmLength", &t)) return 0;
    if (value) *value = XMLU_ToInt(t);
    return 1;
}

int XMLU_GetList(XmluNode parent, XmluParser* parser, const char* itemName) {
    if (!parser || !itemName) return 0;
    // Cleared first, so after a failed search the item calls find nothing instead of the previous
    // list.
    parser->list = nullptr;
    parser->listCount = 0;
    CopyCut(parser->itemName, sizeof parser->itemName, itemName);
    pugi::xml_node list = N(parent).child(ListName(itemName).c_str());
    if (!list) return 0;
    int count = 0;
    for (pugi::xml_node i = list.child(parser->itemName); i; i = i.next_sibling(parser->itemName)) ++count;
    // The list becomes current even when it holds no items and the result is 0. After a list of
    // "CH", XMLU_FirstChannel can start at once.
    parser->list = parser->current = S(list);
    parser->listCount = count;
    return count;
}

int XMLU_GetListFromBase(const char* itemName, XmluParser* parser) {
    if (!parser || !parser->base) return 0;
    return XMLU_GetList(parser->base, parser, itemName);
}

int XMLU_GetParamList(XmluParser* parser, const char* itemName) {
    if (!parser) return 0;
    pugi::xml_node p = FindParam(parser);
    if (!p) return 0;
    return XMLU_GetList(S(p), parser, itemName);
}

// Counts from the first item at every call, so fetching items 0 to 99 in turn takes 4950 sibling
// steps. Gives null past the end and does not move the current node.
XmluNode XMLU_GetListItem(XmluParser* parser, int index) {
    if (!parser || !parser->list || index < 0) return nullptr;
    pugi::xml_node i = N(parser->list).child(parser->itemName);
    for (int k = 0; k < index && i; ++k) i = i.next_sibling(parser->itemName);
    return S(i);
}

int XMLU_GetListItemInt(int index, XmluParser* parser, int* value) {
    if (!parser || index < 0 || index >= parser->listCount) return 0;
    pugi::xml_node i = N(XMLU_GetListItem(parser, index));
    if (!i || !*i.child_value()) return 0;
    // Makes the item current, so its attributes and child elements can be read next. An empty item
    // returns 0 before this and leaves value untouched.
    parser->current = S(i);
    if (value) *value = XMLU_ToInt(i.child_value());
    return 1;
}

int XMLU_GetVersion(XmluParser* parser, char* buffer16) {
    if (!parser || !buffer16) return 0;
    // Reads the current node, which is the top element right after a start; call it before a
    // lookup moves on. The buffer must hold 16 bytes.
    pugi::xml_attribute a = N(parser->current).attribute("VERSION");
    if (!a) return 0;
    CopyCut(buffer16, 16, a.value());
    return 1;
}

int XMLU_GetAttrInt(const char* name, XmluParser* parser, int* value, int defaultValue) {
    pugi::xml_attribute a = parser && name ? N(parser->current).attribute(name) : pugi::xml_attribute();
    // An attribute that is present but empty is not missing: it reads as 0 with result 1. The
    // default is written even when the parser is null.
    if (!a) {
        if (value) *value = defaultValue;
        return 0;
    }
    if (value) *value = IntOfPrefix(a.value(), 15);
    return 1;
}

// Leaves the current node in place, so several children of one element can be read in any order.
// When nothing is found the buffer keeps its old content.
int XMLU_GetElementText(const char* name, XmluParser* parser, char* buffer, std::size_t size) {
    if (!parser || !buffer || size == 0) return 0;
    const char* t = nullptr;
    if (!ChildText(N(parser->current), name, &t)) return 0;
    CopyCut(buffer, size, t);
    return 1;
}

int XMLU_GetElementInt(const char* name, XmluParser* parser, int* value, int defaultValue) {
    const char* t = nullptr;
    if (!parser || !ChildText(N(parser->current), name, &t)) {
        if (value) *value = defaultValue;
        return 0;
    }
    if (value) *value = XMLU_ToInt(t);
    return 1;
}

// Passes over CH elements without an ID. The one it takes becomes current, which is the walk's
// only bookmark; at the end the last channel stays current.
static int TakeChannel(XmluParser* parser, pugi::xml_node ch, int* channel) {
    for (; ch; ch = ch.next_sibling("CH")) {
        if (pugi::xml_attribute id = ch.attribute("ID")) {
            parser->current = S(ch);
            if (channel) *channel = IntOfPrefix(id.value(), 15);
            return 1;
        }
    }
    return 0;
}

int XMLU_FirstChannel(XmluParser* parser, int* channel) {
    if (!parser) return 0;
    return TakeChannel(parser, N(parser->current).child("CH"), channel);
}

int XMLU_NextChannel(XmluParser* parser, int* channel) {
    if (!parser) return 0;
    pugi::xml_node cur = N(parser->current);
    // The walk goes on only while a CH is current. XMLU_GetAttrInt and the element getters may be
    // called between channels, but a parameter or list lookup that succeeds moves the bookmark.
    if (std::strcmp(cur.name(), "CH") != 0) return 0;
    return TakeChannel(parser, cur.next_sibling("CH"), channel);
}

const char* XMLU_NodeName(XmluNode node) {
    return N(node).name();
}

// The pointer belongs to the document, so copy the text if it must outlive it.
const char* XMLU_NodeText(XmluNode node) {
    return N(node).child_value();
}

// ---------------------------------------------------------------- composing

int XMLU_StartComposer(XmluComposer* composer) {
    // Gives an empty document only. Elements cannot be added until a command, response or document
    // has been started on it.
    if (!composer) return 0;
    *composer = XmluComposer{};
    if (!Started()) return 0;
    composer->pool = std::make_unique<XmluDoc>();
    return 1;
}

int XMLU_StartCommand(XmluComposer* composer, const XmluRequest& request) {
    if (!composer || !composer->pool) return 0;
    pugi::xml_document& doc = *composer->pool->doc;
    // Discards the previous tree, so one composer can serve many messages; print the old one
    // first.
    doc.reset();
    pugi::xml_node top = doc.append_child("CMD");
    // The id is written as a signed number, so 4294967295 becomes -1. XMLU_StartResponse writes
    // the same id unsigned.
    top.append_attribute("ID").set_value(std::to_string(static_cast<int32_t>(request.commandId)).c_str());
    if (!request.userData.empty()) AppendElement(top, "UserData", request.userData);
    pugi::xml_node param = top.append_child("Param");
    composer->top = S(top);
    // New elements go into Param, whereas a response or a document of its own takes them directly
    // under the top element.
    composer->insert = composer->attr = S(param);
    composer->depth = -1;
    return 1;
}

int XMLU_StartResponse(XmluComposer* composer, const XmluRequest& request, uint32_t result) {
    if (!composer || !composer->pool) return 0;
    pugi::xml_document& doc = *composer->pool->doc;
    doc.reset();
    pugi::xml_node top = doc.append_child("RESPONSE");
    top.append_attribute("TYPE").set_value("CMD");
    top.append_attribute("ID").set_value(std::to_string(request.commandId).c_str());
    top.append_attribute("RET").set_value(std::to_string(result).c_str());
    // The user data is escaped like every other text: a recorder's echo of
    // "<" or "&" must not change the reply's structure.
    if (!request.userData.empty()) AppendElement(top, "UserData", request.userData);
    composer->top = composer->insert = composer->attr = S(top);
    composer->depth = -1;
    return 1;
}

int XMLU_StartDocument(XmluComposer* composer, const char* topName) {
    if (!composer || !composer->pool || !topName || !*topName) return 0;
    pugi::xml_document& doc = *composer->pool->doc;
    doc.reset();
    pugi::xml_node top = doc.append_child(topName);
    if (!top) return 0;
    composer->top = composer->insert = composer->attr = S(top);
    composer->depth = -1;
    return 1;
}

int XMLU_EnterPath(const char* path, XmluComposer* composer) {
    if (!composer || !composer->top || !path) return 0;
    char buf[kXmluPathSize];
    CopyCut(buf, sizeof buf, path);
    std::string_view p(buf);
    if (!p.empty() && p.front() == '/') {
        // For a command the top is CMD, not Param. The path "/" alone just returns there, dropping
        // the saved levels.
        composer->insert = composer->top;
        composer->depth = -1;
    }
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t slash = p.find('/', start);
        if (slash == std::string_view::npos) slash = p.size();
        const std::string part(p.substr(start, slash - start));
        start = slash + 1;
        // Skips empty parts, so a leading, doubled or trailing slash adds no element.
        if (part.empty()) continue;
        // Appends a new element even if one of that name exists: entering "A" twice from the same
        // place makes two. If a later part fails, the parts before it stay entered.
        pugi::xml_node e = N(composer->insert).append_child(part.c_str());
        if (!e) return 0;
        if (!PushAndEnter(composer, e)) return 0;
    }
    return 1;
}

// Takes up one stack level, so a single ".." in XMLU_Leave closes the list.
int XMLU_EnterList(XmluComposer* composer, const char* name) {
    if (!composer || !composer->insert || !name) return 0;
    pugi::xml_node e = N(composer->insert).append_child(ListName(name).c_str());
    if (!e) return 0;
    return PushAndEnter(composer, e) ? 1 : 0;
}

int XMLU_AddElement(const char* name, const char* text, XmluComposer* composer) {
    if (!composer || !composer->insert || !name || !*name) return 0;
    pugi::xml_node e = AppendElement(N(composer->insert), name, text ? text : "");
    if (!e) return 0;
    // Attributes added next go to this element, while new elements still go beside it.
    composer->attr = S(e);
    return 1;
}

int XMLU_AddElementInt(const char* name, XmluComposer* composer, int value) {
    return XMLU_AddElement(name, std::to_string(value).c_str(), composer);
}

int XMLU_AddData(XmluComposer* composer, const void* bytes, std::size_t count) {
    if (!composer || !composer->insert || (!bytes && count)) return 0;
    const std::string text =
        rt::Base64Encode(std::string_view(static_cast<const char*>(bytes ? bytes : ""), count));
    pugi::xml_node e = N(composer->insert).append_child("Data");
    if (!e) return 0;
    // Bypasses the length limit of other texts, so data of any size is kept whole; no bytes give
    // an empty Data element.
    if (!text.empty()) e.append_child(pugi::node_pcdata).set_value(text.c_str());
    composer->attr = S(e);
    return 1;
}

int XMLU_AddAttr(const char* value, XmluComposer* composer, const char* name) {
    if (!composer || !composer->attr || !name || !*name) return 0;
    const std::string v(FittingPrefix(value ? value : ""));
    // Appends without looking for an existing attribute, so add each name once per element.
    // Attributes print in the order they were added.
    pugi::xml_attribute a = N(composer->attr).append_attribute(name);
    if (!a) return 0;
    a.set_value(v.c_str());
    return 1;
}

int XMLU_AddAttrInt(XmluComposer* composer, const char* name, int value) {
    return XMLU_AddAttr(std::to_string(value).c_str(), composer, name);
}

// Accepts only ".." parts, one for each level entered: after the path "A/B" it takes "../.." to
// get back. Levels left before a bad part stay left. The attribute target does not move, so
// XMLU_AddAttr still reaches the last element added.
int XMLU_Leave(const char* path, XmluComposer* composer) {
    if (!composer || !path) return 0;
    std::string_view p(path);
    std::size_t start = 0;
    while (start < p.size()) {
        std::size_t slash = p.find('/', start);
        if (slash == std::string_view::npos) slash = p.size();
        const std::string_view part = p.substr(start, slash - start);
        start = slash + 1;
        if (part != ".." || composer->depth < 0) return 0;
        composer->insert = composer->stack[composer->depth--];
    }
    return 1;
}

std::string XMLU_Print(const XmluComposer* composer) {
    std::string out;
    // Only reads the tree, so composing can go on afterwards and the result can be printed again.
    if (composer && composer->top) PrintNode(out, N(composer->top));
    return out;
}

// ---------------------------------------------------------------- texts

std::size_t XMLU_Escape(char* destination, const char* text) {
    if (!destination) return 0;
    // Clears the full 8192 bytes, so the destination must be that large. At most 8191 are written
    // over, which leaves the terminating zero.
    std::memset(destination, 0, kXmluEscapeSize);
    if (!text) return 0;
    const std::string_view fit = FittingPrefix(text);
    std::string out;
    AppendEscaped(out, fit);
    std::memcpy(destination, out.data(), out.size());
    return out.size();
}

std::size_t XMLU_Unescape(const char* text, std::size_t length, char* destination, std::size_t size) {
    if (!destination || size == 0) return 0;
    std::string out;
    // Reads exactly length bytes, so the text needs no terminating zero.
    std::string_view in(text ? text : "", text ? length : 0);
    for (std::size_t i = 0; i < in.size() && out.size() < size - 1;) {
        if (in[i] == '&') {
            const std::size_t semi = in.find(';', i + 1);
            // The longest reference the decoder accepts, "&#x" and eight digits, has its semicolon
            // 11 bytes after the ampersand, so a farther one cannot belong to it.
            if (semi != std::string_view::npos && semi - i <= 12 &&
                DecodeReference(in.substr(i + 1, semi - i - 1), out)) {
                // Goes on after the semicolon without reading the decoded character again, so
                // "&amp;lt;" gives "&lt;" and not "<".
                i = semi + 1;
                continue;
            }
        }
        out += in[i++];
    }
    // A decoded character of several bytes may have passed the limit.
    if (out.size() > size - 1) out.resize(size - 1);
    std::memcpy(destination, out.data(), out.size());
    destination[out.size()] = '\0';
    return out.size();
}

int XMLU_ToInt(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // Holding the value at 2147483648 stops long digit runs from overflowing, yet lets
        // -2147483648 through exactly; the positive side is clamped to 2147483647 at the end.
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}
