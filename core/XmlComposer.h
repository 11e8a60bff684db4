// The XML bodies and replies of devices that are configured with XML.
//
// Command templates write an XML body as a query string ("group=Top.Sub&
// a.b=1&a.c=2") and name the values of an XML reply by element paths
// ("Video.Width"). XMLComposer turns path items into a document, XMLParser
// looks paths up in a reply. Each call builds its tree in memory of its own
// that is released before it returns; XmlPoolsAddRef / XmlPoolsRelease count
// the users of the XML helpers (the discovery engine holds one reference
// while it runs).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr int kXmlPathMaxNames = 7;
inline constexpr std::size_t kXmlNameSize = 64;    // 63 characters
inline constexpr std::size_t kXmlValueSize = 512;  // 511 characters
inline constexpr int kXmlBodyCapacity = 1024;      // longest body XmlBodyFromQuery yields
inline constexpr int kXmlQueryMaxItems = 30;
inline constexpr std::size_t kXmlQueryItemMax = 255;

// One item: path, "=", value.
struct XmlPathItem {
    int count = 0;  // element names, 0..7
    char names[kXmlPathMaxNames][kXmlNameSize] = {};
    char value[kXmlValueSize] = {};  // for parsing: the value found
};

// Names are the parts of the text before the first "=", separated by ".";
// the value is the text after it. Without "=" the whole text is the path and
// the value is empty. Empty names are skipped.
void XmlPathItemParse(const char* text, int length, XmlPathItem* item);

// Builds the document of `top` (a chain of elements, its value the content of
// the last) and hangs every item under the last top element, reusing the
// elements an earlier item made. Prints it without an XML declaration.
// Values are escaped as element content. → 0 with the length in *capacity
// (and a terminating zero when there is room); -1 when an argument is
// missing; -2 when the document is longer than *capacity; -3 when a name is
// no element name (a device would read the text after it as markup).
int XMLComposer(char* out, int* capacity, int count, const XmlPathItem* items, const XmlPathItem* top);

// Fills each item's value with the content of the element its path names,
// below the document's top element. A path that is not found prints
// "<name> Not Found" on the standard output and leaves the item untouched; a
// reply that is no XML leaves every item untouched. → 0.
int XMLParser(std::string_view reply, int count, XmlPathItem* items);

// The text after "@" of a template request → the XML body: the path after
// "group=" (up to the next "&") is the top, else "StreamingChannel"; the
// rest is split at "&" into at most 30 items of at most 255 characters.
// → the body and its length in *bodyLength (0 when it could not be made);
// `body` holds kXmlBodyCapacity + 1 bytes.
int XmlBodyFromQuery(const char* text, int length, char* body, int* bodyLength);
std::string XmlBodyFromQuery(std::string_view query);

// Which characters become entities: "&", "<" and '"' always; the peers
// that read our texts expect exactly one of these sets, so each composer
// keeps its own.
enum class XmlEscapeSet {
    Minimal,       // & < "
    NoApostrophe,  // & < > "
    All,           // & < > " '
};
// Appends `text` to `out` with the set's characters written as entities.
void XmlAppendEscaped(std::string& out, std::string_view text, XmlEscapeSet set);
std::string XmlEscape(std::string_view text, XmlEscapeSet set);

// The text with "&", "<", ">", '"' and "'" written as entities.
std::string XmlEscapeText(std::string_view text);

// The user count of the XML helpers. → the count after the call.
int XmlPoolsAddRef();
int XmlPoolsRelease();
