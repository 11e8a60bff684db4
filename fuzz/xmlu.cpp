// The session component's reading of recorder replies and notifications:
// the command record, parameters, lists, channels and entity decoding.
#include <string>

#include "core/XMLU.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    XMLU_Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const uint8_t mode = in.Byte();
    const std::string text(in.Rest());

    // The text helpers on their own.
    char decoded[64];
    FUZZ_CHECK(XMLU_Unescape(text.data(), text.size(), decoded, 1 + mode % sizeof decoded) <=
               mode % sizeof decoded);
    XMLU_ToInt(text.c_str());

    XmluParser p;
    if (XMLU_StartParser(&p, text.size(), text.data()) != 1) return 0;
    int id = 0, value = 0;
    XMLU_ParseCommand(&p, &id);
    char buffer[256];
    char version[16];
    XMLU_GetVersion(&p, version);
    XMLU_GetParamText(&p, "Name", buffer, 1 + mode % sizeof buffer, "");
    XMLU_GetParamInt(&p, "Channel", &value, 0);
    XMLU_GetPostAlarmLength(&p, &value);
    static const char* const kLists[] = {"Event", "CH", "Item", "Channel"};
    const char* listName = kLists[mode & 3];
    if (XMLU_GetParamList(&p, listName) == 1 || XMLU_GetListFromBase(listName, &p) == 1) {
        for (int i = 0; i < p.listCount && i < 64; ++i) {
            XmluNode item = XMLU_GetListItem(&p, i);
            XMLU_NodeName(item);
            XMLU_NodeText(item);
            XMLU_GetListItemInt(i, &p, &value);
        }
    }
    if (XMLU_EnterParam(&p) == 1) {
        XMLU_GetAttrInt("ID", &p, &value, 0);
        XMLU_GetElementText("Text", &p, buffer, sizeof buffer);
        XMLU_GetElementInt("Value", &p, &value, 0);
    }
    int channel = 0;
    for (int r = XMLU_FirstChannel(&p, &channel), n = 0; r == 1 && n < 256;
         r = XMLU_NextChannel(&p, &channel), ++n) {
    }
    XMLU_ReleaseDoc(&p.pool);
    return 0;
}
