/*
 * Turns an MdbInfoRecord into a short XML text and back. Writing composes the whole text first and
 * copies it out if it fits; reading takes the file's bytes through MDB_ReadUserDataFile and parses
 * them into a record whose channel array belongs to the caller. Each conversion holds the XML
 * helpers through InfoXmlUse for its own length, so no state stays behind between calls.
 */
#include "player/engine/MDBINFO.h"

#include <cstring>
#include <string>

#include "core/XMLU.h"
#include "player/engine/MDB.h"

namespace {

constexpr char kInfoVersion[] = "1.0.0.00000";

// Holds the XML helpers for the length of one call.
struct InfoXmlUse {
    InfoXmlUse() { XMLU_Init(); }
    ~InfoXmlUse() { XMLU_Release(); }
};

// Copies at most 255 bytes, never ending inside a UTF-8 character.
void InfoCopyName(char* to, const char* from) {
    std::size_t n = std::strlen(from);
    // The byte at the cut is tested, not the one before it. With a two-byte character at bytes 254
    // and 255, from[255] is a continuation byte, so n goes back to 254, the lead byte, and bytes 0
    // to 253 are copied.
    if (n >= MDBINFO_NAME_SIZE) {
        n = MDBINFO_NAME_SIZE - 1;
        while (n > 0 && (static_cast<unsigned char>(from[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(to, from, n);
    to[n] = 0;
}

// The text of a child element of the parser's current element, whole.
bool InfoElement(XmluParser* p, const char* name, char* to) {
    // Returns false with `to` untouched when the element is missing, which lets a caller's earlier
    // name stand.
    char text[MDBINFO_TEXT_MAX + 1];
    if (!XMLU_GetElementText(name, p, text, sizeof text)) return false;
    InfoCopyName(to, text);
    return true;
}

}  // namespace

int MDB_WriteUserData(char* buffer, uint32_t* length, const MdbInfoRecord* record) {
    if (!buffer || !length || !record || (record->count > 0 && !record->channels)) return -1;
    InfoXmlUse use;
    XmluComposer c;
    if (!XMLU_StartComposer(&c) || !XMLU_StartDocument(&c, "MDBINFO")) return -1;
    XMLU_AddAttr(kInfoVersion, &c, "VERSION");
    XMLU_AddElement("SERVER", record->server, &c);
    XMLU_EnterList(&c, "CH");
    for (int32_t i = 0; i < record->count; ++i) {
        XMLU_EnterPath("CH", &c);
        XMLU_AddAttrInt(&c, "ID", record->channels[i].id);
        XMLU_AddElement("NAME", record->channels[i].name, &c);
        XMLU_Leave("..", &c);
    }
    const std::string text = XMLU_Print(&c);
    // An exact fit is accepted: 1,280 bytes into a 1,280-byte buffer leave no room for the zero
    // byte, so callers must go by *length.
    if (text.size() > *length || text.size() > MDBINFO_TEXT_MAX) {
        *length = 0;
        return 0;
    }
    std::memcpy(buffer, text.data(), text.size());
    if (text.size() < *length) buffer[text.size()] = 0;
    *length = static_cast<uint32_t>(text.size());
    return 0;
}

int MDB_ParseUserData(const char* buffer, uint32_t length, MdbInfoRecord* record) {
    if (!buffer || !record) return -1;
    InfoXmlUse use;
    XmluParser p;
    if (!XMLU_StartParser(&p, length, buffer)) return 0;
    char version[16];
    XMLU_GetVersion(&p, version);  // read, not checked
    // Read before the list, because the loop below moves p.current to the CH items and InfoElement
    // searches from there.
    InfoElement(&p, "SERVER", record->server);
    const int listed = XMLU_GetList(p.top, &p, "CH");
    int32_t stored = 0;
    // With 5 items listed and a capacity of 3, the first 3 are read and count becomes 3; without a
    // channel array count becomes 0.
    for (int i = 0; i < listed && stored < record->count && record->channels; ++i) {
        p.current = XMLU_GetListItem(&p, i);
        MdbInfoChannel& ch = record->channels[stored++];
        int id = -1;
        XMLU_GetAttrInt("ID", &p, &id, -1);
        ch.id = id;
        InfoElement(&p, "NAME", ch.name);
    }
    record->count = stored;
    return 0;
}

uint8_t MDB_ReadInfo(const char* path, MdbInfoRecord* record) {
    if (!path || !record) return MDB_RET_FAIL;
    char text[MDBINFO_TEXT_MAX];
    uint32_t length = sizeof text;
    const uint8_t r = MDB_ReadUserDataFile(path, reinterpret_cast<uint8_t*>(text), &length);
    if (r == MDB_RET_OK) MDB_ParseUserData(text, length, record);
    return r;
}
