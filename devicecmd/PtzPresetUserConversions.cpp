// The per-brand conversions of the PTZ (6), Preset (8) and Admin (9)
// groups: speeds and directions, preset command frames and user records
// before a write; preset and user lists in the system's formats after a
// read. Passwords only pass through parameter values: none is printed.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/TextFormat.h"
#include "devicecmd/BrandConversions.h"
#include "devicecmd/BrandHelpers.h"
#include "devicecmd/ConversionText.h"
#include "platform/rt/Codec.h"

namespace tamblet {

namespace {

using namespace conv;

std::optional<int> ItemNumber(const GroupContext& c, int n) {
    return LeadingNumber(Item(c, n));
}
bool Has(const GroupContext& c, int n) {
    return !Item(c, n).empty();
}
bool In(int v, std::initializer_list<int> set) {
    for (int s : set)
        if (s == v) return true;
    return false;
}

// --- PTZ writes ---

void Brand2Ptz(GroupContext& c) {
    if (std::optional<int> n = ItemNumber(c, 16))
        SetPv(c, 13, std::to_string(-static_cast<int64_t>(*n)) + ",0");
    if (std::optional<int> n = ItemNumber(c, 17)) SetPv(c, 13, std::to_string(*n) + ",0");
    if (StartsWith(Item(c, 18), "OK")) SetPv(c, 13, "0,0");
}

void Brand7Ptz(GroupContext& c) {
    std::optional<int> d = ItemNumber(c, 9);
    if (d && *d >= 1 && *d <= 8) {
        static const int kStep[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        const int v = ItemNumber(c, 8).value_or(5);
        const int64_t pan = (5LL * v + 5) / 10 * kStep[*d - 1][0],
                      tilt = (4LL * v + 8) / 10 * kStep[*d - 1][1];
        SetPv(c, 8, std::to_string(pan));
        SetPv(c, 9, std::to_string(tilt));
    }
    if (StartsWith(Item(c, 7), "1")) SetPv(c, 7, "on");
    if (StartsWith(Item(c, 14), "1")) SetPv(c, 14, "0");
}

// Speed 1-10 of item 8, or nothing.
std::optional<int> Speed(const GroupContext& c) {
    std::optional<int> v = ItemNumber(c, 8);
    return v && *v >= 1 && *v <= 10 ? v : std::nullopt;
}

void Brand11Ptz(GroupContext& c) {
    if (Has(c, 8) && Has(c, 9)) {
        std::optional<int> v = Speed(c), d = ItemNumber(c, 9);
        if (!v || !d || *d < 1 || *d > 8) return;
        if (In(*d, {1, 5, 7})) SetPv(c, 3, std::to_string(-3 * *v));
        if (In(*d, {2, 6, 8})) SetPv(c, 3, std::to_string(3 * *v));
        if (In(*d, {3, 5, 6})) SetPv(c, 4, std::to_string(3 * *v));
        if (In(*d, {4, 7, 8})) SetPv(c, 4, std::to_string(-3 * *v));
    } else if (Has(c, 8) && Has(c, 10)) {
        std::optional<int> v = Speed(c), z = ItemNumber(c, 10);
        if (!v || !z || (*z != 0 && *z != 1)) return;
        SetPv(c, 5, std::to_string(*z == 0 ? 3 * *v : -3 * *v));
    }
}

void Brand13Ptz(GroupContext& c) {
    if (Has(c, 8) && Has(c, 9)) {
        std::optional<int> v = Speed(c), d = ItemNumber(c, 9);
        if (!v || !d || *d < 0 || *d > 8) return;
        if (In(*d, {1, 5, 7})) SetPv(c, 6, "d-" + std::to_string(500 * *v));
        if (In(*d, {0, 2, 6, 8})) SetPv(c, 6, "d+" + std::to_string(500 * *v));
        if (In(*d, {3, 5, 6})) SetPv(c, 7, "d+" + std::to_string(200 * *v));
        if (In(*d, {4, 7, 8})) SetPv(c, 7, "d-" + std::to_string(200 * *v));
    } else if (Has(c, 8) && Has(c, 10)) {
        std::optional<int> v = Speed(c), z = ItemNumber(c, 10);
        if (!v || !z || (*z != 0 && *z != 1)) return;
        SetPv(c, 8, (*z == 1 ? "d+" : "d-") + std::to_string(100 * *v));
    }
}

// Brands 16 and 17: a move, a zoom or a focus as a signed value, then a
// stop value sent after a pause.
struct MoveParams {
    int panTilt, panTiltStop, panTiltDelay;
    int zoom, zoomStop, zoomDelay;
    int focus, focusStop, focusDelay;
};

void SignedMove(GroupContext& c, const MoveParams& p) {
    std::optional<int> v = ItemNumber(c, 8);
    if (!v) return;
    const std::string up = std::to_string(10LL * *v), down = "-" + up;
    auto stop = [&](int n, int delay) {
        SetPv(c, n, "0");
        c.params[n].delayMs = delay;
    };
    if (Has(c, 8) && Has(c, 9)) {
        std::optional<int> d = ItemNumber(c, 9);
        if (!d || *d < 1 || *d > 8) return;
        const std::string pan = In(*d, {1, 5, 7}) ? down : In(*d, {2, 6, 8}) ? up : "0";
        const std::string tilt = In(*d, {3, 5, 6}) ? up : In(*d, {4, 7, 8}) ? down : "0";
        SetPv(c, p.panTilt, pan + "," + tilt);
        stop(p.panTiltStop, p.panTiltDelay);
    } else if (Has(c, 8) && Has(c, 10)) {
        SetPv(c, p.zoom, ItemNumber(c, 10) == 1 ? down : up);
        stop(p.zoomStop, p.zoomDelay);
    } else if (Has(c, 8) && Has(c, 11)) {
        SetPv(c, p.focus, ItemNumber(c, 11) == 1 ? down : up);
        stop(p.focusStop, p.focusDelay);
    }
}

void Brand16Ptz(GroupContext& c) {
    SignedMove(c, {1, 2, 2000, 3, 4, 1000, 5, 6, 2000});
}
void Brand17Ptz(GroupContext& c) {
    SignedMove(c, {3, 4, 1000, 5, 6, 1000, 7, 8, 1000});
}

// --- preset writes ---

// "number,rest" of a preset item.
struct PresetItem {
    int number = 0;
    std::string_view rest;
};
std::optional<PresetItem> Preset(const GroupContext& c, int n) {
    if (!Has(c, n)) return std::nullopt;
    const Pair p = SplitComma(Item(c, n));
    std::optional<int> number = LeadingNumber(p.first);
    if (!number) return std::nullopt;
    return PresetItem{*number, p.second};
}

void Brand1PresetWrite(GroupContext& c) {
    SetPv(c, 25, std::to_string(c.request->videoId));
}

// The ten-byte command frame of brand 4 for preset n (1-8), "%20" before
// every byte.
std::string Brand4Frame(int n, bool store) {
    const uint8_t command = store ? 0x50 : 0x51, preset = static_cast<uint8_t>(n - 1);
    const uint8_t check = static_cast<uint8_t>(0xD0 + 0x01 + 0x55 + command + preset + 0x00);
    const uint8_t bytes[10] = {0x07, 0xD0, 0x01, 0x55, command, preset, 0x00, check, 0x01, 0x23};
    std::string out;
    char hex[8];
    for (uint8_t b : bytes) {
        std::snprintf(hex, sizeof hex, "%%20%02X", b);
        out += hex;
    }
    return out;
}

void Brand4PresetWrite(GroupContext& c) {
    if (std::optional<PresetItem> p = Preset(c, 0); p && p->number >= 1 && p->number <= 8)
        SetPv(c, 1, Brand4Frame(p->number, false));
    if (std::optional<PresetItem> p = Preset(c, 3); p && p->number >= 1 && p->number <= 8)
        SetPv(c, 1, Brand4Frame(p->number, true));
}

void Brand6PresetWrite(GroupContext& c) {
    if (std::optional<PresetItem> p = Preset(c, 0))
        SetPv(c, 1, FormatText("%d,%s", p->number, std::string(p->rest).c_str()));
    if (std::optional<PresetItem> p = Preset(c, 3)) {
        // A speed that does not read leaves the value as the set list made it.
        if (std::optional<int> speed = LeadingNumber(SplitComma(p->rest).first))
            SetPv(c, 0, std::to_string(p->number) + "," + std::to_string(*speed));
    }
    if (std::optional<PresetItem> p = Preset(c, 4)) SetPv(c, 2, std::to_string(p->number));
}

void Brand8PresetWrite(GroupContext& c) {
    if (std::optional<PresetItem> p = Preset(c, 0)) {
        SetPv(c, 34, FormatText("%d:%s", p->number, std::string(p->rest).c_str()));
        SetPv(c, 36, "Preset" + std::to_string(p->number));
    }
    if (std::optional<PresetItem> p = Preset(c, 3)) SetPv(c, 33, "Point" + std::to_string(p->number));
    if (std::optional<PresetItem> p = Preset(c, 4)) SetPv(c, 35, std::to_string(p->number));
}

// Brand 9: Pelco-D go to, set and clear of a preset.
void Brand9PresetWrite(GroupContext& c) {
    const int kType[3] = {9, 8, 10}, kItem[3] = {0, 3, 4};
    for (int i = 0; i < 3; ++i)
        if (std::optional<PresetItem> p = Preset(c, kItem[i]))
            SetPv(c, 1 + i, CGI_PelcoD(1, kType[i], p->number));
}

void Brand24PresetWrite(GroupContext& c) {
    auto zeroBased = [](int n) { return std::to_string(n > 1 ? n - 1 : 0); };
    if (Has(c, 0)) {
        if (std::optional<PresetItem> p = Preset(c, 0)) {
            SetPv(c, 2, zeroBased(p->number));
            SetPv(c, 4, zeroBased(p->number));
        }
    } else if (std::optional<PresetItem> p = Preset(c, 4)) {
        SetPv(c, 5, zeroBased(p->number));
    }
}

void Brand26PresetWrite(GroupContext& c) {
    c.params[2].delayMs = 1000;
    c.params[3].delayMs = 1000;
}

// --- preset reads: item 2 := "k:name," ... ---

// Every odd comma of a "a,b,c,d" text becomes ":".
std::string PairUp(std::string_view text) {
    std::string out(text);
    bool odd = true;
    for (char& ch : out)
        if (ch == ',') {
            if (odd) ch = ':';
            odd = !odd;
        }
    return out;
}

void Brand6PresetRead(GroupContext& c) {
    SetItem(c, 2, FitList(PairUp(Pv(c, 3))));
}

void Brand11PresetRead(GroupContext& c) {
    std::optional<std::string_view> names = After(Pv(c, 0), "=");
    if (!names) return;
    EntryList list;
    int k = 0;
    ForEachPart(*names, ',', [&](std::string_view name) { list.AddNumbered(++k, name); });
    SetItem(c, 2, list.Text());
}

// Each value between `open` and `close` after every `key` of the reply.
template <typename F>
void ForEachKeyed(std::string_view text, std::string_view key, std::string_view open, char close, F&& f) {
    for (std::size_t at; (at = text.find(key)) != std::string_view::npos;) {
        text.remove_prefix(at + key.size());
        if (!open.empty()) {
            const std::size_t start = text.find(open);
            if (start == std::string_view::npos) return;
            text.remove_prefix(start + open.size());
        }
        const std::size_t end = text.find(close);
        f(text.substr(0, end));
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

void NumberedValues(GroupContext& c, std::string_view key, std::string_view open, char close) {
    EntryList list;
    int k = 0;
    ForEachKeyed(RawReply(c), key, open, close, [&](std::string_view v) {
        if (!v.empty()) list.AddNumbered(++k, v);
    });
    SetItem(c, 2, list.Text());
}

void Brand15PresetRead(GroupContext& c) {
    NumberedValues(c, "name=", "'", '\'');
}
void Brand21PresetRead(GroupContext& c) {
    NumberedValues(c, "name_", "=\"", '"');
}

void Brand18PresetRead(GroupContext& c) {
    EntryList list;
    for (int k = 1; k <= 20; ++k) list.AddNumbered(k, UpTo(Pv(c, 4 + k), "~"));
    SetItem(c, 2, list.Text());
}

// Entries "<key><n><tail>value<stop>" of the reply, n in [first, first+count).
void TableOfNumbered(GroupContext& c, std::string_view key, std::string_view tail, std::size_t skip,
                     std::string_view stops, int first, int count) {
    std::vector<std::string> entries(static_cast<std::size_t>(count));
    std::string_view text = RawReply(c);
    for (std::size_t at; (at = text.find(key)) != std::string_view::npos;) {
        text.remove_prefix(at + key.size());
        std::optional<int> n = LeadingNumber(text);
        std::size_t digits = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
        if (!n || digits == 0 || !StartsWith(text.substr(digits), tail)) continue;
        std::string_view value = text.substr(std::min(text.size(), digits + tail.size() + skip));
        if (*n >= first && *n < first + count)
            entries[static_cast<std::size_t>(*n - first)] = UpTo(value, stops);
    }
    EntryList list;
    for (int i = 0; i < count; ++i) list.AddNumbered(i + 1, entries[static_cast<std::size_t>(i)]);
    SetItem(c, 2, list.Text());
}

void Brand24PresetRead(GroupContext& c) {
    TableOfNumbered(c, "PresetPos.P", ".Pos=", 1, ":", 0, 8);
}
void Brand26PresetRead(GroupContext& c) {
    TableOfNumbered(c, "Preset", "Name=", 0, "\r\n", 1, 10);
}

// --- user writes: names and passwords only go into parameter values ---

void Brand1UserWrite(GroupContext& c) {
    const Pair admin = SplitComma(Item(c, 3));
    if (StartsWith(admin.first, kAdministratorName))
        SetPvSecret(c, 6, admin.second.substr(0, kPasswordSize - 1));
}

void Brand6UserWrite(GroupContext& c) {
    if (Has(c, 3)) {
        const Pair admin = SplitComma(Item(c, 3));
        std::string plain = std::string(admin.first) + ':' + std::string(admin.second);
        SetPvSecret(c, 0, rt::Base64Encode(plain));
        std::fill(plain.begin(), plain.end(), '\0');
    }
    SetPv(c, 2, Item(c, 2));
}

void NameAndPassword(GroupContext& c, int item, int namePv, int passwordPv) {
    const Pair p = SplitComma(Item(c, item));
    SetPv(c, namePv, p.first);
    SetPvSecret(c, passwordPv, p.second);
}

void Brand8UserWrite(GroupContext& c) {
    const int item = Has(c, 0) ? 0 : Has(c, 3) ? 3 : -1;
    if (item < 0) return;
    NameAndPassword(c, item, 3, 4);
    SetPv(c, 5, item == 0 ? "USER-PTZ" : "ADMIN");
}

void Brand10UserWrite(GroupContext& c) {
    const int item = Has(c, 0) ? 0 : Has(c, 3) ? 3 : -1;
    if (item < 0) return;
    const Pair p = SplitComma(Item(c, item));
    if (!p.comma || p.second.empty()) return;
    NameAndPassword(c, item, 1, 2);
    SetPv(c, 3, item == 0 ? "video,ptz,outputs" : "video,config,ptz,outputs");
}

void Brand11UserWrite(GroupContext& c) {
    if (Has(c, 0))
        NameAndPassword(c, 0, 4, 5);
    else if (Has(c, 3))
        NameAndPassword(c, 3, 0, 1);
}

void Brand35UserWrite(GroupContext& c) {
    if (!Has(c, 0)) return;
    const Pair p = SplitComma(Item(c, 0));
    if (StartsWith(p.first, kAdministratorName)) return;  // the recorder's own account is not the camera's
    std::string record = FormatText("%s:%s:2", std::string(p.first).c_str(), std::string(p.second).c_str());
    SetPvSecret(c, 0, record);
    std::fill(record.begin(), record.end(), '\0');
}

void Brand48UserWrite(GroupContext& c) {
    for (int item : {0, 3}) {
        if (!Has(c, item)) continue;
        const std::string encoded = rt::Base64Encode(SplitComma(Item(c, item)).second);
        if (SetPvSecret(c, 1, encoded)) SetPvSecret(c, 4, encoded);
    }
}

// --- user reads: item 4 := "name:level," ... ---

void Brand1UserRead(GroupContext& c) {
    SetItem(c, 5, kAdministratorName);
    EntryList list;
    std::string_view text = RawReply(c);
    for (std::size_t at; (at = text.find("username=")) != std::string_view::npos;) {
        text.remove_prefix(at + 9);
        const std::string_view name = UpTo(text, ";");
        std::optional<std::string_view> group = After(text, "group=");
        if (!group) break;
        list.AddLevel(name, LeadingNumber(*group) == 7 ? 1 : 0);
        text = *group;
    }
    SetItem(c, 4, list.Text());
}

// The names of the quoted comma list on the line of `key` (ending at `eol`).
std::optional<std::vector<std::string_view>> QuotedLine(std::string_view reply, std::string_view key,
                                                        std::string_view eol) {
    std::optional<std::string_view> rest = After(reply, key);
    if (!rest) return std::nullopt;
    std::string_view line = rest->substr(0, rest->find(eol));
    if (!line.empty() && line.front() == '"') line.remove_prefix(1);
    line = UpTo(line, "\"");
    std::vector<std::string_view> names;
    if (!line.empty()) ForEachPart(line, ',', [&](std::string_view n) { names.push_back(n); });
    return names;
}

void QuotedLists(GroupContext& c, std::string_view eol) {
    const std::string_view reply = RawReply(c);
    std::optional<std::vector<std::string_view>> admins = QuotedLine(reply, "admin=", eol);
    std::optional<std::vector<std::string_view>> viewers = QuotedLine(reply, "viewer=", eol);
    if (!viewers) viewers = QuotedLine(reply, "axview=", eol);
    if (!admins || !viewers) return;
    EntryList list;
    for (std::string_view a : *admins) list.AddLevel(a, 1);
    for (std::string_view v : *viewers)
        if (std::find(admins->begin(), admins->end(), v) == admins->end()) list.AddLevel(v, 0);
    SetItem(c, 4, list.Text());
}

void Brand2UserRead(GroupContext& c) {
    QuotedLists(c, "\r\n");
}
void Brand18UserRead(GroupContext& c) {
    QuotedLists(c, "\n");
}

void Brand4UserRead(GroupContext& c) {
    EntryList list;
    std::string_view text = RawReply(c);
    while (!text.empty()) {
        const std::size_t end = text.find_first_of(" \t\r\n");
        const std::string_view word = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::size_t dot = word.find('.'), eq = word.find('=');
        if (dot == std::string_view::npos || eq == std::string_view::npos || eq < dot) continue;
        if (!StartsWith(word.substr(dot + 1), "Level")) continue;
        list.AddLevel(word.substr(0, dot), StartsWith(word.substr(eq + 1), "SUPERVISOR") ? 1 : 0);
    }
    SetItem(c, 4, list.Text());
}

// Brands 6 and 30 keep their accounts as Base64 of "name:password"; only
// the name is kept, the decoded text is wiped at once.
void Brand6UserRead(GroupContext& c) {
    SetItem(c, 2, Pv(c, 2));
    EntryList list;
    ForEachPart(RawReply(c), '&', [&](std::string_view field) {
        int level = -1;
        std::size_t eq = field.find('=');
        if (eq == std::string_view::npos) return;
        const std::string_view key = field.substr(0, eq);
        if (key == "Administrator")
            level = 1;
        else if (StartsWith(key, "User") && LeadingNumber(key.substr(4)) && key.size() > 4)
            level = 0;
        if (level < 0) return;
        std::string encoded(field.substr(eq + 1));
        for (std::size_t at; (at = encoded.find("%3D")) != std::string::npos;) encoded.replace(at, 3, "=");
        std::optional<std::string> plain = rt::Base64Decode(encoded);
        if (!plain) return;
        const std::size_t colon = plain->find(':');
        list.AddLevel(std::string_view(*plain).substr(0, colon), level);
        std::fill(plain->begin(), plain->end(), '\0');
    });
    SetItem(c, 4, list.Text());
}

void Brand7UserRead(GroupContext& c) {
    std::string text;
    for (char ch : Pv(c, 0))
        if (ch != '"') text += ch;
    SetItem(c, 4, PairUp(text));
}

void Brand8UserRead(GroupContext& c) {
    EntryList list;
    std::string_view text = RawReply(c);
    for (;;) {
        const std::size_t br = text.find("<br>");
        const std::string_view record = text.substr(0, br);
        const std::size_t eq = record.find('='),
                          colon = eq == std::string_view::npos ? eq : record.find(':', eq);
        if (colon != std::string_view::npos) {
            std::string_view key = record.substr(0, eq);
            while (!key.empty() && (key.front() == '\r' || key.front() == '\n' || key.front() == ' '))
                key.remove_prefix(1);
            if (key != "Check" && key != "http_admin" && !key.empty())
                list.AddLevel(key, StartsWith(record.substr(colon + 1), "ADMIN") ? 1 : 0);
        }
        if (br == std::string_view::npos) break;
        text.remove_prefix(br + 4);
    }
    SetItem(c, 4, list.Text());
}

// The lines of a text, without their carriage returns.
template <typename F>
void ForEachLine(std::string_view text, F&& f) {
    ForEachPart(text, '\n', [&](std::string_view line) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        f(line);
    });
}

void Brand10UserRead(GroupContext& c) {
    const std::string_view reply = RawReply(c);
    const std::size_t at = reply.find(kLevelOneName);
    if (at == std::string_view::npos) return;
    EntryList list;
    list.AddLevel(kLevelOneName, 1);
    const std::size_t eol = reply.find('\n', at);
    if (eol != std::string_view::npos)
        ForEachLine(reply.substr(eol + 1), [&](std::string_view line) {
            if (std::size_t eq = line.find('='); eq != std::string_view::npos && eq > 0)
                list.AddLevel(line.substr(0, eq), 0);
        });
    SetItem(c, 4, list.Text());
}

void Brand11UserRead(GroupContext& c) {
    const std::string_view reply = RawReply(c);
    const std::size_t admin = reply.find("=Administrator");
    if (admin == std::string_view::npos) return;
    const std::size_t lineStart = reply.rfind('\n', admin);
    EntryList list;
    list.AddLevel(reply.substr(lineStart == std::string_view::npos ? 0 : lineStart + 1,
                               admin - (lineStart == std::string_view::npos ? 0 : lineStart + 1)),
                  1);
    ForEachLine(reply.substr(admin), [&](std::string_view line) {
        if (std::size_t at = line.find("=Users"); at != std::string_view::npos)
            list.AddLevel(line.substr(0, at), 0);
    });
    list.DropTrailingComma();
    SetItem(c, 4, list.Text());
}

void Brand13UserRead(GroupContext& c) {
    EntryList list;
    list.AddLevel(kLevelOneName, 1);
    std::string_view names = Pv(c, 0).substr(std::min<std::size_t>(5, Pv(c, 0).size()));
    while (!names.empty()) {
        const std::size_t pct = names.find('%');
        if (pct > 0) list.AddLevel(names.substr(0, pct), 0);
        if (pct == std::string_view::npos) break;
        names.remove_prefix(std::min(names.size(), pct + 3));
    }
    SetItem(c, 4, list.Text());
}

void Brand14UserRead(GroupContext& c) {
    std::optional<std::string_view> sized = After(RawReply(c), "size=");
    if (!sized) return;
    std::optional<int> n = LeadingNumber(*sized);
    if (!n) return;
    EntryList list;
    std::string_view text = *sized;
    for (int i = 0; i < *n; ++i) {
        std::optional<std::string_view> user = After(text, "username=");
        if (!user) break;
        std::optional<std::string_view> privilege = After(*user, "privilege=");
        if (!privilege) break;
        std::optional<int> level = LeadingNumber(*privilege);
        list.AddLevel(UpTo(*user, "\r\n"), level.value_or(0));
        text = *privilege;
    }
    SetItem(c, 4, list.Text());
}

void Brand15UserRead(GroupContext& c) {
    EntryList list;
    list.AddLevel(kLevelOneName, 1);
    std::string_view reply = RawReply(c);
    std::optional<std::string_view> first = After(reply, "name=");
    if (first) {
        const std::size_t second = first->find("name=");
        if (second != std::string_view::npos) {
            std::string_view text = first->substr(second);
            for (std::optional<std::string_view> at; (at = After(text, "name='"));) {
                const std::string_view name = UpTo(*at, "'");
                text = *at;
                std::optional<std::string_view> privilege = After(text, "privilege=");
                std::string_view value = privilege ? *privilege : std::string_view();
                if (!value.empty() && value.front() == '\'') value.remove_prefix(1);
                list.AddLevel(name, StartsWith(value, "a") ? 1 : 0);
            }
        }
    }
    SetItem(c, 4, list.Text());
}

void Brand16UserRead(GroupContext& c) {
    EntryList list;
    list.AddLevel(kLevelOneName, 1);
    const std::string_view reply = RawReply(c);
    ForEachLine(reply.substr(std::min<std::size_t>(5, reply.size())), [&](std::string_view line) {
        if (!line.empty()) list.AddLevel(line, 0);
    });
    SetItem(c, 4, list.Text());
}

void AddCommaNames(EntryList& list, std::string_view text, std::size_t from, int level) {
    text = text.substr(std::min(from, text.size()));
    if (text.empty()) return;
    ForEachPart(text, ',', [&](std::string_view name) {
        if (!name.empty()) list.AddLevel(name, level);
    });
}

void Brand17UserRead(GroupContext& c) {
    EntryList list;
    list.AddLevel(kLevelOneName, 1);
    AddCommaNames(list, Pv(c, 0), 5, 1);
    AddCommaNames(list, Pv(c, 1), 5, 0);
    AddCommaNames(list, Pv(c, 2), 5, 0);
    SetItem(c, 4, list.Text());
}

// "a:0:b:2:" → "a:1,b:0,": the camera's levels count the other way.
void Brand35UserRead(GroupContext& c) {
    std::string text(Item(c, 4));
    int colon = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ':') continue;
        if (++colon % 2 == 1) {
            if (i + 1 < text.size()) text[i + 1] = text[i + 1] == '0' ? '1' : '0';
        } else {
            text[i] = ',';
        }
    }
    SetItem(c, 4, text);
}

void Brand36UserRead(GroupContext& c) {
    EntryList list;
    std::string_view admin = Pv(c, 6);
    if (!admin.empty() && admin.front() == '"') admin.remove_prefix(1);
    if (!admin.empty() && admin.back() == '"') admin.remove_suffix(1);
    if (!admin.empty()) list.AddLevel(admin, 1);
    AddCommaNames(list, Pv(c, 7), 0, 0);
    AddCommaNames(list, Pv(c, 8), 0, 0);
    list.DropTrailingComma();
    SetItem(c, 4, list.Text());
}

}  // namespace

const GroupConversionRow kPtzPresetUserConversionRows[] = {
    // PTZ writes (brands 4, 9 and 21 are the Pelco-D and byte-string rows)
    {2, 6, &Brand2Ptz, nullptr},
    {7, 6, &Brand7Ptz, nullptr},
    {11, 6, &Brand11Ptz, nullptr},
    {13, 6, &Brand13Ptz, nullptr},
    {16, 6, &Brand16Ptz, nullptr},
    {17, 6, &Brand17Ptz, nullptr},
    // presets
    {1, 8, &Brand1PresetWrite, nullptr},
    {4, 8, &Brand4PresetWrite, nullptr},
    {6, 8, &Brand6PresetWrite, &Brand6PresetRead},
    {30, 8, &Brand6PresetWrite, &Brand6PresetRead},
    {8, 8, &Brand8PresetWrite, nullptr},
    {9, 8, &Brand9PresetWrite, nullptr},
    {11, 8, nullptr, &Brand11PresetRead},
    {15, 8, nullptr, &Brand15PresetRead},
    {18, 8, nullptr, &Brand18PresetRead},
    {33, 8, nullptr, &Brand18PresetRead},
    {21, 8, nullptr, &Brand21PresetRead},
    {24, 8, &Brand24PresetWrite, &Brand24PresetRead},
    {42, 8, &Brand24PresetWrite, &Brand24PresetRead},
    {26, 8, &Brand26PresetWrite, &Brand26PresetRead},
    // users
    {1, 9, &Brand1UserWrite, &Brand1UserRead},
    {2, 9, nullptr, &Brand2UserRead},
    {4, 9, nullptr, &Brand4UserRead},
    {6, 9, &Brand6UserWrite, &Brand6UserRead},
    {30, 9, &Brand6UserWrite, &Brand6UserRead},
    {7, 9, nullptr, &Brand7UserRead},
    {8, 9, &Brand8UserWrite, &Brand8UserRead},
    {10, 9, &Brand10UserWrite, &Brand10UserRead},
    {11, 9, &Brand11UserWrite, &Brand11UserRead},
    {13, 9, nullptr, &Brand13UserRead},
    {14, 9, nullptr, &Brand14UserRead},
    {15, 9, nullptr, &Brand15UserRead},
    {16, 9, nullptr, &Brand16UserRead},
    {17, 9, nullptr, &Brand17UserRead},
    {18, 9, nullptr, &Brand18UserRead},
    {33, 9, nullptr, &Brand18UserRead},
    {35, 9, &Brand35UserWrite, &Brand35UserRead},
    {36, 9, nullptr, &Brand36UserRead},
    {48, 9, &Brand48UserWrite, nullptr},
};
const int kPtzPresetUserConversionRowCount =
    sizeof kPtzPresetUserConversionRows / sizeof kPtzPresetUserConversionRows[0];

}  // namespace tamblet
