// XML utilities of the session component: reading the recorders' replies and
// notifications, composing recorder commands and replies.
//
// A parser or a composer is a record that its caller owns; each document it
// holds lives in memory of its own, released in one step (XMLU_ReleaseDoc or
// the next start). The module is reference counted: XMLU_Init by every user
// (the session control's construction), XMLU_Release by each again; while
// nobody holds it, starting a parser or a composer fails.
//
// Texts. Parsing decodes every entity a document may hold (the five named
// ones and numeric references), once; composing writes text and attribute
// values with exactly three entities ("&lt;", "&amp;", "&quot;") and passes
// every other byte as it is, which is the form the recorders read. A text
// therefore reads back exactly as it was written.
//
// Results: 1 found or done, 0 not found or failed (XMLU_EnterParam: -1).
// Parsers and composers belong to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace pugi {
class xml_document;
struct xml_node_struct;
}  // namespace pugi

inline constexpr std::size_t kXmluEscapeSize = 8192;  // XMLU_Escape's destination
inline constexpr std::size_t kXmluPathSize = 128;     // a composer path, 127 characters
inline constexpr int kXmluStackDepth = 8;

using XmluNode = pugi::xml_node_struct*;

// A document and the memory it lives in.
struct XmluDoc {
    XmluDoc();
    ~XmluDoc();
    std::unique_ptr<pugi::xml_document> doc;
};

struct XmluParser {
    std::unique_ptr<XmluDoc> pool;  // the document
    XmluNode top = nullptr;
    XmluNode base = nullptr;    // the top element; the Param element after XMLU_EnterParam
    XmluNode param = nullptr;   // found once and kept
    XmluNode manual = nullptr;  // found once and kept
    XmluNode current = nullptr;
    XmluNode list = nullptr;
    int listCount = 0;
    char itemName[32] = {};
    char userData[32] = {};
};

// The request a command or reply is composed for: command id and user data.
struct XmluRequest {
    uint32_t commandId = 0;
    std::string userData;
};

struct XmluComposer {
    std::unique_ptr<XmluDoc> pool;
    XmluNode top = nullptr;
    XmluNode insert = nullptr;  // new children go here
    XmluNode attr = nullptr;    // the element that received the last child
    XmluNode stack[kXmluStackDepth] = {};
    int depth = -1;
};

// The module's user count → the count after the call.
int XMLU_Init();
int XMLU_Release();
int XMLU_UserCount();

// ---------------------------------------------------------------- parsing

int XMLU_StartParser(XmluParser* parser, std::size_t length, const char* text);
// Releases the document of a parser or a composer.
void XMLU_ReleaseDoc(std::unique_ptr<XmluDoc>* pool);
int XMLU_ParseCommand(XmluParser* parser, int* commandId);
int XMLU_GetParamText(XmluParser* parser, const char* name, char* buffer, std::size_t size,
                      const char* defaultText);
int XMLU_GetParamInt(XmluParser* parser, const char* name, int* value, int defaultValue);
int XMLU_EnterParam(XmluParser* parser);
int XMLU_GetPostAlarmLength(XmluParser* parser, int* value);
int XMLU_GetList(XmluNode parent, XmluParser* parser, const char* itemName);
int XMLU_GetListFromBase(const char* itemName, XmluParser* parser);
int XMLU_GetParamList(XmluParser* parser, const char* itemName);
XmluNode XMLU_GetListItem(XmluParser* parser, int index);
int XMLU_GetListItemInt(int index, XmluParser* parser, int* value);
int XMLU_GetVersion(XmluParser* parser, char* buffer16);
int XMLU_GetAttrInt(const char* name, XmluParser* parser, int* value, int defaultValue);
int XMLU_GetElementText(const char* name, XmluParser* parser, char* buffer, std::size_t size);
int XMLU_GetElementInt(const char* name, XmluParser* parser, int* value, int defaultValue);
int XMLU_FirstChannel(XmluParser* parser, int* channel);
int XMLU_NextChannel(XmluParser* parser, int* channel);
// The name and text of a node (for callers walking list items); "" for none.
const char* XMLU_NodeName(XmluNode node);
const char* XMLU_NodeText(XmluNode node);

// ---------------------------------------------------------------- composing

int XMLU_StartComposer(XmluComposer* composer);
int XMLU_StartCommand(XmluComposer* composer, const XmluRequest& request);
int XMLU_StartResponse(XmluComposer* composer, const XmluRequest& request, uint32_t result);
// A document of its own: the top element `topName`, entered (for the files
// the modules keep, rather than a recorder command or reply).
int XMLU_StartDocument(XmluComposer* composer, const char* topName);
int XMLU_EnterPath(const char* path, XmluComposer* composer);
int XMLU_EnterList(XmluComposer* composer, const char* name);
int XMLU_AddElement(const char* name, const char* text, XmluComposer* composer);
int XMLU_AddElementInt(const char* name, XmluComposer* composer, int value);
int XMLU_AddData(XmluComposer* composer, const void* bytes, std::size_t count);
int XMLU_AddAttr(const char* value, XmluComposer* composer, const char* name);
int XMLU_AddAttrInt(XmluComposer* composer, const char* name, int value);
int XMLU_Leave(const char* path, XmluComposer* composer);
// The composed document on one line, without a declaration: elements as
// <Name attr="value">children text</Name>, an element with neither as
// <Name></Name>. Empty when nothing was composed.
std::string XMLU_Print(const XmluComposer* composer);

// ---------------------------------------------------------------- texts

// Writes the escaped text into `destination` (kXmluEscapeSize bytes, cleared
// first, zero-terminated); an entity or character that would not fit ends
// the output. → the length written.
std::size_t XMLU_Escape(char* destination, const char* text);
// Decodes the five named entities and numeric references (a reference that
// is malformed or names no character stays as it is) into at most size - 1
// bytes and a terminating zero. → the length written.
std::size_t XMLU_Unescape(const char* text, std::size_t length, char* destination, std::size_t size);
// Reads a decimal integer as the recorders write it: leading blanks and a
// sign allowed, reading stops at the first other character; clamped to int.
int XMLU_ToInt(const char* text);
