#include "devicecmd/BrandHelpers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tamblet {

namespace {

const char* RequestItem(GroupContext& c, int n) {
    return c.request->items[n];
}
bool HasRequestItem(GroupContext& c, int n) {
    return c.request->items[n][0] != '\0';
}
int RequestNumber(GroupContext& c, int n) {
    return std::atoi(c.request->items[n]);
}
void SetParamText(GroupContext& c, int n, std::string_view v) {
    CopyField(c.params[n].value, kItemValueSize, std::string(v).c_str());
}
void SetRequestItem(GroupContext& c, int n, std::string_view v) {
    CopyField(c.request->items[n], kItemValueSize, std::string(v.substr(0, kItemValueSize - 1)).c_str());
}

// Brands 9 and 21: Pelco-D with address 1 into `into`, stops into `stop`.
void PelcoConversion(GroupContext& c, int into, int stop, bool commas, bool delays) {
    auto put = [&](int p, int type, int data, int direction = 0) {
        SetParamText(c, p, CGI_PelcoD(1, type, data, direction, commas));
    };
    if (HasRequestItem(c, 7)) put(into, 5, RequestNumber(c, 7));
    if (HasRequestItem(c, 8) && HasRequestItem(c, 9)) {
        put(into, 1, RequestNumber(c, 8), RequestNumber(c, 9));
        put(stop, 7, 0);
        if (delays) c.params[17].delayMs = 700;
    }
    if (HasRequestItem(c, 8) && HasRequestItem(c, 10)) {
        put(into, 2, RequestNumber(c, 10));
        put(stop, 7, 0);
        if (delays) c.params[19].delayMs = 700;
    }
    if (HasRequestItem(c, 11)) put(into, 3, RequestNumber(c, 11));
    if (HasRequestItem(c, 12)) put(into, 4, RequestNumber(c, 12));
    if (HasRequestItem(c, 14)) put(into, 6, RequestNumber(c, 14));
    if (HasRequestItem(c, 16)) put(into, 1, RequestNumber(c, 16), 1);
    if (HasRequestItem(c, 17)) put(into, 1, RequestNumber(c, 17), 2);
    if (HasRequestItem(c, 18)) put(stop, 7, 0);
}

void Brand9Ptz(GroupContext& c) {
    PelcoConversion(c, 16, 17, false, true);
}
void Brand21Ptz(GroupContext& c) {
    PelcoConversion(c, 7, 8, true, false);
}

void Brand4Ptz(GroupContext& c) {
    static const char* kMoves[8] = {
        "07%%20D0%%2001%%2055%%204B%%20BF%%20FF%%202F%%200%X%%2023",
        "07%%20D0%%2001%%2055%%204B%%207F%%20FF%%20EF%%200%X%%2023",
        "07%%20D0%%2001%%2055%%204B%%20EF%%20FF%%205F%%200%X%%2023",
        "07%%20D0%%2001%%2055%%204B%%20DF%%20FF%%204F%%200%X%%2023",
        "07%%20D0%%2001%%2055%%204B%%20AF%%20FF%%201F%%200%X%%2023",
        "07%%20D0%%2001%%2055%%204B%%206F%%20FF%%20DF%%200%X%%2023",
        "07%%20D0%%2001%%2055%%204B%%209F%%20FF%%200F%%200%X%%2023",
        "07%%20D0%%2001%%2055%%204B%%205F%%20FF%%20CF%%200%X%%2023",
    };
    if (HasRequestItem(c, 9) && HasRequestItem(c, 8)) {
        int d = RequestNumber(c, 9);
        if (d >= 1 && d <= 8) {
            char text[128];
            std::snprintf(text, sizeof text, kMoves[d - 1],
                          static_cast<unsigned>(RequestNumber(c, 8)) & 0xFFFFu);
            SetParamText(c, 2, text);
        }
    }
    if (HasRequestItem(c, 10))
        SetParamText(c, 2,
                     RequestNumber(c, 10) ? "07%20D0%2001%2055%204B%20FD%20FF%206D%2001%2023"
                                          : "07%20D0%2001%2055%204B%20FE%20FF%206E%2001%2023");
    if (HasRequestItem(c, 11))
        SetParamText(c, 2,
                     RequestNumber(c, 11) ? "07%20D0%2001%2055%204B%20FB%20FF%206B%2001%2023"
                                          : "07%20D0%2001%2055%204B%20F7%20FF%2067%2001%2023");
    if (HasRequestItem(c, 19)) SetParamText(c, 2, "07%20D0%2001%2055%204B%20FF%20EF%205F%2001%2023");
    if (HasRequestItem(c, 18)) SetParamText(c, 2, "07%20D0%2001%2055%204B%200F%20FF%207F%2001%2023");
}

// Words after the "#" of a "name=... # a, b, c" text, joined by ",".
std::string WordList(std::string_view list) {
    std::string out;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = list.find(',', start);
        std::string_view word =
            list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (!out.empty()) out += ',';
        out += word;
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
        while (start < list.size() && list[start] == ' ') ++start;
    }
}

void Brand20Read(GroupContext& c) {
    std::string_view v0 = c.params[0].value;
    std::size_t eq = v0.find('='), sp = eq == std::string_view::npos ? eq : v0.find(' ', eq);
    std::size_t hash = sp == std::string_view::npos ? sp : v0.find('#', sp);
    if (v0.empty() || hash == std::string_view::npos || v0.find(',', hash) == std::string_view::npos) {
        SetRequestItem(c, 0, "left");
        SetRequestItem(c, 1, "left");
    } else {
        SetRequestItem(c, 1, v0.substr(eq + 1, sp - eq - 1));
        SetRequestItem(c, 0, WordList(v0.substr(std::min(hash + 2, v0.size()))));
    }
    std::string_view v1 = c.params[1].value;
    std::size_t eq1 = v1.find('='), hash1 = eq1 == std::string_view::npos ? eq1 : v1.find('#', eq1);
    if (hash1 == std::string_view::npos) return;
    std::string_view text = v1.substr(eq1 + 1, hash1 - eq1 - 1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    SetRequestItem(c, 3, text);
    SetRequestItem(c, 2, WordList(v1.substr(std::min(hash1 + 2, v1.size()))));
    std::string item3 = RequestItem(c, 3);
    if (std::size_t space = item3.find(' '); space != std::string::npos) {
        SetRequestItem(c, 4, RequestItem(c, 2));
        SetRequestItem(c, 5, item3.substr(0, space));
        SetRequestItem(c, 3, item3.substr(space + 1));
    }
}

void Brand35Read(GroupContext& c) {
    std::string_view v0 = c.params[0].value;
    std::size_t space = v0.find(' ');
    SetRequestItem(c, 0, v0.substr(0, space));
    std::string rest(space == std::string_view::npos ? std::string_view() : v0.substr(space + 1));
    if (!c.params[4].value[0]) rest += '.';
    SetRequestItem(c, 1, rest);
}

}  // namespace

const GroupConversionRow kBrandHelperRows[] = {
    {9, 6, &Brand9Ptz, nullptr},     {21, 6, &Brand21Ptz, nullptr},  {4, 6, &Brand4Ptz, nullptr},
    {20, 10, nullptr, &Brand20Read}, {35, 5, nullptr, &Brand35Read},
};
const int kBrandHelperRowCount = sizeof kBrandHelperRows / sizeof kBrandHelperRows[0];

int CGI_TargetPoint(std::string_view mode, std::string_view target, std::string_view resolution,
                    int32_t direction, int32_t speed, int32_t& x, int32_t& y) {
    int w = 0, h = 0;
    if (std::sscanf(std::string(resolution).c_str(), "%dx%d", &w, &h) != 2) return -1;
    static const int kSteps[9][2] = {{0, 0},   {-1, 0}, {1, 0},  {0, -1}, {0, 1},
                                     {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    if (direction < 0 || direction > 8) return -2;
    x = kSteps[direction][0] * (w / 60) * speed + w / 2;
    if (mode.rfind("both", 0) == 0 && target.rfind("right", 0) == 0) x += w;
    y = kSteps[direction][1] * (h / 60) * speed + h / 2;
    return 0;
}

std::string CGI_PelcoD(int address, int type, int data, int direction, bool commaSeparated) {
    uint8_t b[7] = {0xFF, static_cast<uint8_t>(address), 0, 0, 0, 0, 0};
    switch (type) {
        case 1: {
            static const uint8_t kDirections[9] = {0, 0x04, 0x02, 0x08, 0x10, 0x0C, 0x0A, 0x14, 0x12};
            if (direction == 0) {
                b[3] = 0x07;
                b[5] = 34;
                break;
            }
            if (data >= 1 && data <= 10) b[4] = b[5] = static_cast<uint8_t>(18 + 5 * (data - 1));
            if (direction >= 1 && direction <= 8) b[3] = kDirections[direction];
            break;
        }
        case 2:
            if (data == 0 || data == 1) b[3] = data ? 0x40 : 0x20;
            break;
        case 3:
            if (data == 0) b[2] = 0x01;
            if (data == 1) b[3] = 0x80;
            break;
        case 4:
            if (data == 0 || data == 1) b[2] = data ? 0x04 : 0x02;
            break;
        case 5:
        case 6:
            b[3] = type == 5 ? 0x2B : 0x2D;
            if (data == 0 || data == 1) b[5] = data ? 0 : 2;
            break;
        case 7:
            break;
        case 8:
        case 9:
        case 10:
            b[3] = type == 8 ? 0x03 : type == 9 ? 0x07 : 0x05;
            b[5] = static_cast<uint8_t>(data);
            break;
        default:
            return {};
    }
    b[6] = static_cast<uint8_t>(b[1] + b[2] + b[3] + b[4] + b[5]);
    char plain[15];
    std::snprintf(plain, sizeof plain, "%02X%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2], b[3], b[4], b[5],
                  b[6]);
    if (!commaSeparated) return plain;
    const char* h = plain;
    char pairs[21];
    std::snprintf(pairs, sizeof pairs, "%c%c,%c%c,%c%c,%c%c,%c%c,%c%c,%c%c", h[0], h[1], h[2], h[3], h[4],
                  h[5], h[6], h[7], h[8], h[9], h[10], h[11], h[12], h[13]);
    return pairs;
}

}  // namespace tamblet
