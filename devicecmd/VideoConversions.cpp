// The per-brand conversions of the Video group (2): lists reordered,
// filtered or built from size classes and bit masks after a read, and the
// camera's own values made from the items before a write.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "devicecmd/BrandConversions.h"
#include "devicecmd/ConversionText.h"

namespace tamblet {

namespace {

using namespace conv;

// The formats a text names, in the order jpeg, mpeg4, h264.
struct FormatWords {
    std::string_view word;
    std::array<std::string_view, 3> marks;
};
std::string FormatList(std::string_view text, const std::vector<FormatWords>& formats, char separator) {
    EntryList list;
    for (const FormatWords& f : formats)
        for (std::string_view m : f.marks)
            if (!m.empty() && Contains(text, m)) {
                list.Join(f.word, separator);
                break;
            }
    return list.Text();
}
const std::vector<FormatWords> kLowerWords = {{"jpeg", {"jpeg"}}, {"mpeg4", {"mpeg4"}}, {"h264", {"h264"}}};

void Brand4Read(GroupContext& c) {
    if (!Item(c, 1).empty()) {
        const std::vector<FormatWords> f = {
            {"jpeg", {"MJPG", "mjpg", "MJPEG"}}, {"mpeg4", {"MPEG4", "mpeg4"}}, {"h264", {"H264", "h264"}}};
        SetItem(c, 0, FormatList(Item(c, 0), f, ','));
        SetItem(c, 1, FormatList(Item(c, 1), f, ','));
    } else {
        const std::vector<FormatWords> f = {
            {"jpeg", {"MJPG", "MJPEG"}}, {"mpeg4", {"MPEG4"}}, {"h264", {"H264"}}};
        const std::string list = FormatList(Item(c, 0), f, '-');
        SetItem(c, 0, list);
        SetItem(c, 1, list);
    }
}

// Brand 6: the full resolution of a width, or nothing.
std::string_view SonyResolution(std::string_view value) {
    static const std::pair<int, std::string_view> kSizes[] = {
        {160, "160x120"}, {256, "256x192"}, {320, "320x240"}, {384, "384x288"},   {480, "480x360"},
        {640, "640x480"}, {768, "768x576"}, {960, "960x720"}, {1280, "1280x960"},
    };
    std::optional<int> w = LeadingNumber(value);
    if (w)
        for (auto& [width, text] : kSizes)
            if (width == *w) return text;
    return {};
}

void Brand6Read(GroupContext& c) {
    auto rate = [](std::string_view v) { return v == "9" ? std::string_view("3") : v; };
    SetItem(c, 1, Pv(c, 1));
    SetItem(c, 13, Pv(c, 2));
    SetItem(c, 12, Pv(c, 3));
    SetItem(c, 11, Pv(c, 4));
    SetItem(c, 24, rate(Pv(c, 5)));
    SetItem(c, 25, rate(Pv(c, 6)));
    const int from[4] = {8, 10, 12, 14}, to[4] = {9, 8, 7, 6};
    for (int i = 0; i < 4; ++i)
        if (std::string_view r = SonyResolution(Pv(c, from[i])); !r.empty()) SetItem(c, to[i], r);
    SetItem(c, 20, Pv(c, 15));
    SetItem(c, 21, Pv(c, 16));
    static const std::string_view kModels[] = {"CS10",  "CS11",  "DF40",  "DF70",  "P1",   "P5",   "RZ25",
                                               "RZ50",  "RX550", "CS50",  "DF50",  "DF80", "DF85", "RX530",
                                               "RX570", "DM110", "DM160", "CM120", "DS10", "DS60", "CS20"};
    int position = -1;
    for (int i = 0; i < 21 && position < 0; ++i)
        if (Contains(Pv(c, 0), kModels[i])) position = i;
    if (position < 0) return;
    if (position <= 6) {
        SetItem(c, 0, "jpeg,mpeg4");
        SetItem(c, 2, "640x480,480x360,384x288,320x240,256x192,160x120");
    } else if (position <= 13) {
        SetItem(c, 0, "jpeg,mpeg4,h264,jpeg-mpeg4,jpeg-h264");
        for (int n : {3, 4, 5}) SetItem(c, n, "640x480,384x288,320x240,160x120");
    } else {
        SetItem(c, 0, "jpeg,mpeg4");
        if (Item(c, 1) == "jpeg-mpeg4" || Item(c, 1) == "mpeg4-jpeg") SetItem(c, 1, "jpeg");
        if (position <= 16) {
            SetItem(c, 3, "1280x960,960x720,768x576,640x480,384x288,320x240");
            SetItem(c, 4, "640x480,384x288,320x240");
        } else {
            SetItem(c, 3, "640x480,384x288,320x240");
            SetItem(c, 4, "768x576,640x480,384x288");
        }
    }
}

void Brand7Read(GroupContext& c) {
    if (c.expected >= 2 && c.statuses[1] != 0) {
        SetItem(c, 0, "jpeg");
        SetItem(c, 1, "jpeg");
        c.statuses[1] = 0;  // the camera has no second stream: not a failure
    }
    std::optional<int> rate = LeadingNumber(Pv(c, 0));
    if (rate && *rate >= 6 && *rate <= 10)
        SetItem(c, 11, "1");
    else if (rate && *rate > 10)
        SetItem(c, 11, "2");
    else
        SetItem(c, 11, Pv(c, 0));
}

void Brand8Read(GroupContext& c) {
    SetItem(c, 0, FormatList(Item(c, 0), kLowerWords, ','));
    SetItem(c, 1, FormatList(Item(c, 1), kLowerWords, ','));
}

void Brand9Read(GroupContext& c) {
    if (!Contains(Pv(c, 8), ";") && Item(c, 2).empty()) SetItem(c, 2, Pv(c, 8));
    if (std::string item2(Item(c, 2)); item2.find(",N160x112") != std::string::npos)
        SetItem(c, 2, item2.substr(0, item2.find(",N160x112")));
    const std::string_view formats = Pv(c, 0);
    if (!Pv(c, 17).empty()) {
        std::optional<std::string_view> after = After(Pv(c, 17), ",");
        std::optional<int> n = after ? LeadingNumber(*after) : std::nullopt;
        if (n) {
            int cls = 0;
            if (*n >= 1 && *n <= 4)
                cls = 1;
            else if (*n >= 5 && *n <= 9)
                cls = 2;
            else if (*n >= 10 && *n <= 14)
                cls = 3;
            else if (*n == 15 && Contains(Pv(c, 1), "1280x960"))
                cls = 0;
            else if (*n >= 15 && *n <= 19)
                cls = 4;
            else if (*n >= 20 && *n <= 24)
                cls = 5;
            const std::string text = std::to_string(cls);
            if (Contains(formats, "MJPEG")) SetItem(c, 11, text);
            if (Contains(formats, "MPEG4")) SetItem(c, 12, text);
            if (Contains(formats, "H264")) SetItem(c, 13, text);
        }
    }
    static const std::pair<std::string_view, int> kRates[] = {
        {"28K", 1},  {"56K", 1}, {"128K", 2}, {"256K", 3}, {"384K", 3}, {"500K", 4},
        {"750K", 5}, {"1M", 6},  {"1.2M", 6}, {"1.5M", 7}, {"2M", 8},
    };
    int cls = 0;
    for (auto& [prefix, k] : kRates)
        if (StartsWith(Pv(c, 7), prefix)) {
            cls = k;
            break;
        }
    if (Contains(formats, "MPEG4")) SetItem(c, 24, std::to_string(cls));
    if (Contains(formats, "H264")) SetItem(c, 25, std::to_string(cls));
}

void Brand10Read(GroupContext& c) {
    EntryList formats;
    if (Contains(Pv(c, 0), "MJPEG")) formats.Join("jpeg");
    if (Contains(Pv(c, 0), "MPEG4") && !Contains(Pv(c, 1), "1280x1024")) formats.Join("mpeg4");
    if (Contains(Pv(c, 0), "H264")) formats.Join("h264");
    SetItem(c, 0, formats.Text());
    const std::string_view res = Pv(c, 2);
    for (std::string_view ntsc : {"176x120", "176x128", "352x240", "720x480"})
        if (StartsWith(res, ntsc)) return SetItem(c, 2, "720x480,352x240,176x128");
    for (std::string_view pal : {"176x144", "352x288", "720x576"})
        if (StartsWith(res, pal)) return SetItem(c, 2, "720x576,352x288,176x144");
}

// The entries of a list before position `at` (a comma-ended run), without
// that comma.
std::string_view EntriesBefore(std::string_view list, std::size_t at) {
    std::string_view before = list.substr(0, at);
    if (!before.empty() && before.back() == ',') before.remove_suffix(1);
    return before;
}
std::string WithoutTrailingComma(std::string text) {
    if (!text.empty() && text.back() == ',') text.pop_back();
    return text;
}

void Brand11Read(GroupContext& c) {
    if (Contains(Pv(c, 0), "H264")) return;
    const std::string_view list = Pv(c, 2);
    const std::size_t small = list.find("1024x768"), large = list.find("1280x1024");
    if (large == std::string_view::npos) {
        // Without "1280x1024" (whether or not "1024x768" is there) the list
        // is taken as it is.
        SetItem(c, 3, list);
        SetItem(c, 4, list);
    } else if (small != std::string_view::npos && small < large) {
        const std::string_view middle = list.substr(small, large - small);
        const std::string_view before = EntriesBefore(list, small);
        SetItem(c, 3,
                FitList(WithoutTrailingComma(std::string(list.substr(large)) + ',' + std::string(middle) +
                                             std::string(before))));
        SetItem(c, 4,
                FitList(WithoutTrailingComma(std::string(Item(c, 4)) + std::string(middle) +
                                             std::string(before))));
    } else {
        // "1280x1024" alone, or before "1024x768": the large size leads.
        const std::string_view before = EntriesBefore(list, large);
        SetItem(c, 3,
                FitList(WithoutTrailingComma(std::string(list.substr(large)) + ',' + std::string(before))));
        SetItem(c, 4, before);
    }
}

void CutAt(GroupContext& c, int item, std::string_view mark) {
    std::string text(Item(c, item));
    if (std::size_t at = text.find(mark); at != std::string::npos) SetItem(c, item, text.substr(0, at));
}

void Brand15Read(GroupContext& c) {
    if (Contains(Pv(c, 12), "IP7138")) SetItem(c, 4, RemoveEntry(Item(c, 4), "1280x1024"));
    if (Contains(Pv(c, 12), "IP7130")) {
        CutAt(c, 3, ",800x600");
        CutAt(c, 4, ",800x600");
    }
}

void Brand16Read(GroupContext& c) {
    std::string list(Pv(c, 2));
    if (list.empty()) return;
    if (std::size_t at = list.find("HD1"); at != std::string::npos) list.erase(at, 4);
    SetItem(c, 2, list);
}

void Brand18Read(GroupContext& c) {
    SetItem(c, 0, FormatList(Item(c, 0), kLowerWords, '-'));
    if (Contains(Item(c, 2), "sxga") && Contains(Item(c, 0), "mpeg4")) {
        const std::string list(Item(c, 2)), current(Item(c, 6));
        SetItem(c, 3, list);
        SetItem(c, 5, list);
        std::string four = list;
        if (std::size_t at = four.find("sxga,"); at != std::string::npos) four.erase(at, 5);
        SetItem(c, 4, four);
        SetItem(c, 2, "");
        for (int n : {7, 8, 9}) SetItem(c, n, current);
        SetItem(c, 6, "");
    }
    if (Contains(Item(c, 2), "1280x1024") && Contains(Item(c, 2), "1024x768") &&
        !Contains(Item(c, 0), "264")) {
        const std::string list(Item(c, 2)), current(Item(c, 6));
        SetItem(c, 3, WithoutTrailingComma(RemoveEntry(list, "1024x768")));
        SetItem(c, 4, WithoutTrailingComma(RemoveEntry(list, "1280x1024")));
        SetItem(c, 2, "");
        SetItem(c, 7, Contains(current, "1024x768") ? std::string() : current);
        SetItem(c, 8, Contains(current, "1280x1024") ? std::string() : current);
        SetItem(c, 6, "");
    }
}

// "name=value # a, b, c": the value and the words after the "#".
void Brand20Read(GroupContext& c) {
    const std::string_view v = Pv(c, 1);
    const std::size_t eq = v.find('=');
    if (eq == std::string_view::npos) return;
    SetItem(c, 6, UpTo(v.substr(eq + 1), " "));
    const std::size_t hash = v.find('#', eq);
    if (hash == std::string_view::npos) return;
    std::string_view rest = v.substr(std::min(hash + 2, v.size()));
    EntryList options;
    for (;;) {
        const std::size_t sep = rest.find(", ");
        const std::string_view word = rest.substr(0, sep);
        if (word != "customize" && !word.empty()) options.Join(word);
        if (sep == std::string_view::npos) break;
        rest.remove_prefix(sep + 2);
    }
    SetItem(c, 2, options.Text());
}

void Brand23Read(GroupContext& c) {
    std::optional<int> w = LeadingNumber(Pv(c, 0)), h = LeadingNumber(Pv(c, 1));
    if (Pv(c, 0).empty() || Pv(c, 1).empty() || !w || !h) return;
    char text[64];
    std::snprintf(text, sizeof text, "%dx%d,%dx%d", *w, *h, *w / 2, *h / 2);
    SetItem(c, 3, text);
}

void Brand25Read(GroupContext& c) {
    bool model = false;
    for (std::string_view m : {"B22", "B23", "B25", "G22", "V22", "M22"})
        model = model || Contains(Item(c, 27), m);
    if (!model) return;
    EntryList list;
    std::string_view rest = Pv(c, 6);
    for (std::size_t open; (open = rest.find('(')) != std::string_view::npos;) {
        const std::size_t close = rest.find(')', open);
        if (close == std::string_view::npos) break;
        std::string inner(rest.substr(open + 1, close - open - 1));
        if (inner.empty() || inner[0] < '0' || inner[0] > '9')
            for (char& ch : inner) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        list.Join(inner);
        rest.remove_prefix(close + 1);
    }
    SetItem(c, 2, list.Text());
}

bool HasEntry(std::string_view list, std::string_view entry) {
    bool found = false;
    ForEachPart(list, ',', [&](std::string_view part) { found = found || part == entry; });
    return found;
}

// Brand 26: the entry of the size list for a size class, kept as the list
// writes it ("640*480").
void SizeOfClass(GroupContext& c, int item, std::string_view cls) {
    const std::string_view list = Pv(c, 1);
    auto firstOf = [&](std::initializer_list<std::string_view> sizes) -> std::string_view {
        for (std::string_view s : sizes)
            if (HasEntry(list, s)) return s;
        return {};
    };
    std::string_view pick;
    if (cls == "1") {
        pick = firstOf({"160*120", "160*128", "176*144", "176*120"});
        if (pick.empty()) pick = "160*120";
    } else if (cls == "2") {
        pick = firstOf({"320*240", "352*240", "352*288"});
        if (pick.empty()) pick = "320*240";
    } else if (cls == "3") {
        pick = firstOf({"640*480", "704*480", "704*576"});
        if (pick.empty()) pick = "640*480";
    } else if (cls == "4") {
        pick = firstOf({"1280*960", "1280*720"});
    }
    if (!pick.empty()) SetItem(c, item, pick);
}

void Brand26Read(GroupContext& c) {
    SizeOfClass(c, 7, Pv(c, 2));
    SizeOfClass(c, 8, Pv(c, 3));
    if (Pv(c, 1).empty()) return;
    SizeOfClass(c, 8, Pv(c, 13));
    SizeOfClass(c, 9, Pv(c, 20));
}

void Brand29Read(GroupContext& c) {
    CutAt(c, 5, ",192x144");
}

// Provideo cameras of the "M" family also name their current sizes "VGA"
// and "SXGA" (values 9 and 10 of PV1 and PV5); how those values sit in the
// texts is not known until a recorded reply shows it, so items 7-9 are left
// as the actions made them.
void Brand32Read(GroupContext& c) {
    if (Contains(Pv(c, 25), "M"))
        for (int n : {3, 4, 5}) SetItem(c, n, "SXGA,VGA");
}

// NADATEL: resolutions of bit masks and the values of four-input encoders.
constexpr std::string_view kMaskSizes[] = {
    "720x480",  "720x240",   "352x480",   "352x240",   "720x576",   "720x288",   "352x576",
    "352x288",  "640x480",   "800x600",   "1024x768",  "1280x960",  "1280x1024", "1440x900",
    "1600x900", "1680x1050", "1280x720",  "1920x1080", "176x120",   "176x144",   "320x288",
    "360x288",  "320x240",   "2048x1536", "2560x1600", "2592x1936", "1920x1056", "640x360",
};

std::optional<uint32_t> HexMask(std::string_view t) {
    if (t.empty() || t.size() > 8) return std::nullopt;
    uint32_t v = 0;
    for (char ch : t) {
        int d = ch >= '0' && ch <= '9'   ? ch - '0'
                : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                         : -1;
        if (d < 0) return std::nullopt;
        v = v << 4 | static_cast<uint32_t>(d);
    }
    return v;
}

void MaskList(GroupContext& c, int item, std::string_view mask, bool small) {
    std::optional<uint32_t> bits = HexMask(mask);
    if (!bits) return;
    EntryList list;
    for (int b = small ? 0 : 4; b < 28; ++b)
        if (*bits >> b & 1u) list.Join(kMaskSizes[b]);
    SetItem(c, item, list.Text());
}

// The number of video input `video` (1-4) of a "a,b,c,d" text.
std::optional<int> InputValue(std::string_view text, int video) {
    if (video < 1 || video > 4) return std::nullopt;
    int k = 0;
    std::optional<int> out;
    ForEachPart(text, ',', [&](std::string_view part) {
        if (++k == video) out = LeadingNumber(part);
    });
    return out;
}

void FourInputValues(GroupContext& c) {
    const int video = c.request->videoId;
    auto put = [&](int item, int pv, auto&& rule) {
        std::optional<int> n = InputValue(Pv(c, pv), video);
        if (!n) return;
        std::optional<std::string> text = rule(*n);
        if (text) SetItem(c, item, *text);
    };
    auto resolution = [](int n) -> std::optional<std::string> {
        if (n < 0 || n > 18) return std::nullopt;
        return std::string(kMaskSizes[n]);
    };
    auto frameRate = [](int n) -> std::optional<std::string> {
        if (n < 0 || n > 11) return std::nullopt;
        static const int k[] = {0, 0, 5, 4, 3, 3, 3, 2, 2, 2, 2, 1};
        return std::to_string(k[n]);
    };
    auto quality = [](int n) -> std::optional<std::string> {
        if (n == 255) return "0";
        if (n < 0 || n > 7) return std::nullopt;
        return std::to_string(8 - n);
    };
    auto bitRate = [](int n) -> std::optional<std::string> {
        if (n <= 0) return std::nullopt;
        static const int kTop[] = {64, 128, 256, 512, 768, 1024, 1536, 1999};
        for (int i = 0; i < 8; ++i)
            if (n <= kTop[i]) return std::to_string(i + 1);
        return "0";
    };
    auto number = [](int n) -> std::optional<std::string> { return std::to_string(n); };
    put(9, 17, resolution);
    put(13, 18, frameRate);
    put(17, 19, quality);
    put(21, 20, number);
    put(25, 21, bitRate);
    put(26, 22, number);
    put(7, 23, resolution);
    put(11, 24, frameRate);
    put(15, 25, quality);
}

void Brand35Read(GroupContext& c) {
    const bool small = Contains(Pv(c, 12), "1");
    MaskList(c, 3, Pv(c, 14), small);
    MaskList(c, 5, Pv(c, 11), small);
    if (StartsWith(Pv(c, 26), "4")) FourInputValues(c);
}

void Brand45Read(GroupContext& c) {
    auto has = [&](int n) { return !Pv(c, n).empty(); };
    if (!(has(2) && has(4) && has(17) && has(23) && (has(3) || !has(55)) && (has(5) || has(8)) &&
          !Contains(Pv(c, 48), "d1")))
        return;
    const Pair aspect = [&] {
        std::string_view a = Pv(c, 0);
        std::size_t at = a.find('_');
        return at == std::string_view::npos ? Pair{} : Pair{a.substr(0, at), a.substr(at + 1), true};
    }();
    std::optional<int> a = LeadingNumber(aspect.first), b = LeadingNumber(aspect.second);
    if (!aspect.comma || !a || !b || *a == 0) return;  // no aspect: nothing to size by
    auto size = [&](int item, std::string_view widthText, std::string_view list) {
        std::optional<int> w = LeadingNumber(widthText);
        if (!w) return;
        const std::string exact =
            std::to_string(*w) + 'x' + std::to_string(static_cast<int64_t>(*w) / *a * *b);
        if (HasEntry(list, exact)) return SetItem(c, item, exact);
        const std::size_t at = list.find(std::to_string(*w));
        if (at != std::string_view::npos) SetItem(c, item, UpTo(list.substr(at), ","));
    };
    size(7, has(8) ? Pv(c, 8) : Pv(c, 5), Pv(c, 2));
    if (has(55)) size(8, Pv(c, 17), Pv(c, 3));
    size(9, Pv(c, 23), Pv(c, 4));
}

// QISDA: modes (PV10, ";"), each mode's streams (PV12, "@" between modes,
// ";" between streams), each stream's options (PV14, "@" between streams,
// ";" or "," between options). Every listed option carries "||" and the
// digits of its mode, stream and option number.
std::vector<std::string_view> SplitAtAny(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> out;
    for (;;) {
        std::size_t at = text.find_first_of(separators);
        out.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return out;
        text.remove_prefix(at + 1);
    }
}

void QisdaRead(GroupContext& c) {
    const std::vector<std::string_view> modes = SplitAtAny(Pv(c, 10), ";");
    const std::vector<std::string_view> modeStreams = SplitAtAny(Pv(c, 12), "@");
    const std::vector<std::string_view> streamOptions = SplitAtAny(Pv(c, 14), "@");
    struct Codec {
        std::vector<std::string_view> prefixes;
        std::string list;
        std::string_view word;
        std::vector<std::string_view> listed;
    } codecs[3] = {
        {{"JPG:", "JPEG:"}, {}, "jpeg", {}}, {{"MPEG4:"}, {}, "mpeg4", {}}, {{"H264:"}, {}, "h264", {}}};
    std::size_t streamIndex = 0;
    for (std::size_t m = 0; m < modes.size() && m < modeStreams.size(); ++m) {
        const std::vector<std::string_view> streams = SplitAtAny(modeStreams[m], ";");
        for (std::size_t s = 0; s < streams.size() && streamIndex < streamOptions.size();
             ++s, ++streamIndex) {
            const std::vector<std::string_view> options = SplitAtAny(streamOptions[streamIndex], ";,");
            int o = 0;
            for (std::size_t i = 0; i < options.size(); ++i) {
                if ((i + 1) % (m + 1) != 0) continue;  // mode m counts every (m+1)-th option
                const std::string_view option = options[i];
                for (int k = 0; k < 3; ++k) {
                    Codec& codec = codecs[k];
                    std::string_view bare;
                    for (std::string_view p : codec.prefixes)
                        if (StartsWith(option, p)) bare = option.substr(p.size());
                    if (bare.empty()) continue;
                    const std::string entry =
                        std::string(bare) + "||" + std::to_string(m) + std::to_string(s) + std::to_string(o);
                    if (std::find(codec.listed.begin(), codec.listed.end(), bare) != codec.listed.end())
                        continue;
                    codec.listed.push_back(bare);
                    codec.list += entry + ',';
                }
                ++o;
                if ((StartsWith(option, "MPEG4:") || StartsWith(option, "H264:")) &&
                    Contains(option, "720MAX60"))
                    break;
            }
        }
    }
    for (int k = 0; k < 3; ++k) SetItem(c, 3 + k, FitList(WithoutTrailingComma(codecs[k].list)));
    const std::string current =
        "||" + std::string(Pv(c, 9)) + std::string(Pv(c, 11)) + std::string(Pv(c, 13));
    std::string chosen[3];
    for (int k = 0; k < 3; ++k) {
        ForEachPart(Item(c, 3 + k), ',', [&](std::string_view entry) {
            if (entry.size() >= current.size() && entry.substr(entry.size() - current.size()) == current)
                chosen[k] = std::string(entry);
        });
        if (chosen[k].empty()) continue;
        SetItem(c, 1, codecs[k].word);
        SetItem(c, 7 + k, chosen[k]);
    }
    for (int k : {0, 2})
        if (Contains(chosen[k], "1080")) {
            if (StartsWith(Pv(c, 0), "4")) SetItem(c, 10, "3");
            if (StartsWith(Pv(c, 0), "5")) SetItem(c, 10, "4");
        }
    for (const std::string& entry : chosen)
        if (Contains(entry, "3MP") && StartsWith(Pv(c, 0), "5")) SetItem(c, 10, "3");
}

// --- writes ---

void Brand4Write(GroupContext& c) {
    const std::string_view f = Item(c, 1);
    if (Contains(f, "jpeg"))
        SetItem(c, 1, "MJPG");
    else if (Contains(f, "mpeg4"))
        SetItem(c, 1, "MPEG4");
    else if (Contains(f, "h264"))
        SetItem(c, 1, "H264");
    SetPv(c, 12, Item(c, 1));
}

void Brand6Write(GroupContext& c) {
    SetPv(c, 1, Item(c, 1));
    SetPv(c, 2, Item(c, 13));
    SetPv(c, 3, Item(c, 12));
    SetPv(c, 4, Item(c, 11));
    SetPv(c, 5, Item(c, 24));
    SetPv(c, 6, Item(c, 25));
    const int to[4] = {8, 10, 12, 14}, from[4] = {9, 8, 7, 6};
    for (int i = 0; i < 4; ++i)
        if (std::optional<int> w = LeadingNumber(Item(c, from[i])))
            SetPv(c, to[i], std::to_string(*w) + ",0");
    SetPv(c, 15, Item(c, 20));
    SetPv(c, 16, Item(c, 21));
    if (StartsWith(Item(c, 7), "1280x960")) {
        SetPv(c, 17, "0");
    } else if (!Item(c, 7).empty()) {
        SetPv(c, 17, "1");
        SetPv(c, 18, "auto");
    }
}

// The item of the current format (11/12/13 or 24/25), or -1.
int CurrentFormatItem(GroupContext& c, int jpeg, int mpeg4, int h264) {
    const std::string_view f = Item(c, 1);
    if (Contains(f, "jpeg") && jpeg >= 0) return jpeg;
    if (Contains(f, "mpeg4")) return mpeg4;
    if (Contains(f, "h264")) return h264;
    return -1;
}

void Brand9Write(GroupContext& c) {
    const int rateItem = CurrentFormatItem(c, 11, 12, 13);
    std::optional<int> cls = rateItem < 0 ? std::optional<int>(5) : LeadingNumber(Item(c, rateItem));
    const int maximum = Contains(Item(c, 6), "1280x960") ? 15 : 30;
    int rate = maximum;
    if (cls && *cls == 1)
        rate = 1;
    else if (cls && *cls >= 2 && *cls <= 5)
        rate = 5 * *cls - 5;
    int percent = 100 * rate / maximum;
    if (percent < 100) ++percent;
    SetPv(c, 17, std::to_string(percent));
    const int bitItem = CurrentFormatItem(c, -1, 24, 25);
    if (bitItem < 0) return;
    static const std::string_view kRates[] = {"UNLIMITED", "56K", "128K", "256K", "500K",
                                              "750K",      "1M",  "1.5M", "2M"};
    const std::string_view text = Item(c, bitItem);
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '8')
        SetPv(c, 7, kRates[text[0] - '0']);
    else
        SetPv(c, 7, text);
}

void Brand10Write(GroupContext& c) {
    if (Contains(Pv(c, 4), "h264") && StartsWith(Pv(c, 2), "176x120")) SetPv(c, 2, "176x128");
}

void Brand30Write(GroupContext& c) {
    for (int n : {1, 2, 3, 4, 5, 6, 7, 10}) c.params[n].delayMs = 60000;
}

// Provideo: the current size of a format named "SXGA" is value 10.
void Brand32Write(GroupContext& c) {
    const int pv[3] = {11, 15, 16};
    for (int i = 0; i < 3; ++i)
        if (Contains(Item(c, 7 + i), "SXGA")) SetPv(c, pv[i], "10");
}

void Brand33Write(GroupContext& c) {
    const int pv[6] = {3, 7, 8, 9, 16, 17};
    for (int i = 0; i < 6; ++i) c.params[pv[i]].delayMs = 80000 + 3000 * i;
}

void Brand41Write(GroupContext& c) {
    if (!Contains(Item(c, 1), "mpeg4") && !Contains(Item(c, 1), "h264")) return;
    static const int kRate[] = {4096, 64, 128, 256, 512, 768, 1024, 1536, 2048};
    const bool large = Contains(Item(c, 8), "1280x1024") || Contains(Item(c, 9), "1280x1024");
    // The frame rate a class stands for; unknown classes keep their number
    // (small sizes) or take 15 (the large size's "other").
    auto frames = [&](int cls) {
        if (large) return cls == 1 ? 1 : cls == 2 ? 5 : cls == 3 ? 10 : 15;
        static const int k[] = {30, 1, 5, 10, 15, 20};
        return cls >= 0 && cls <= 5 ? k[cls] : cls;
    };
    if (Item(c, 26).empty())
        if (std::optional<int> f = LeadingNumber(Pv(c, 13))) SetPv(c, 13, std::to_string(frames(*f)));
    std::optional<int> f = LeadingNumber(Pv(c, 13)), k = LeadingNumber(Pv(c, 12));
    std::optional<int> d = LeadingNumber(Pv(c, large ? 8 : 7));
    if (!f || !k || !d || *k < 0 || *k > 8) return;
    const int divisor = frames(*d);
    if (divisor == 0) return;  // a rate of 0 frames has no bit rate per frame
    const auto v = static_cast<uint16_t>(static_cast<int64_t>(*f) * kRate[*k] / divisor);
    SetPv(c, 12, std::to_string(v));
}

void Brand45Write(GroupContext& c) {
    for (int n : {7, 8, 9}) {
        int w = 0, h = 0;
        if (Item(c, n).empty() || std::sscanf(c.request->items[n], "%dx%d", &w, &h) != 2) continue;
        if (w / 4 == h / 3)
            SetPv(c, 30, "4_3");
        else if (w / 16 == h / 9)
            SetPv(c, 30, "16_9");
    }
    // Item 26 also sets PV40 and PV46 (MPEG-4, H.264) to a whole number made
    // from it and the frame rate; the rule is not known until a recorded
    // camera reply settles it, so they stay as the set list made them.
}

void QisdaWrite(GroupContext& c) {
    std::string_view chosen;
    for (int k = 0; k < 3; ++k) {
        static const std::string_view kWords[3] = {"jpeg", "mpeg4", "h264"};
        if (Contains(Item(c, 1), kWords[k])) chosen = Item(c, 7 + k);
    }
    std::optional<std::string_view> digits = After(chosen, "||");
    if (!digits || digits->size() < 3) return;
    SetPv(c, 9, digits->substr(0, 1));
    SetPv(c, 11, digits->substr(1, 1));
    SetPv(c, 13, digits->substr(2, 1));
}

}  // namespace

const GroupConversionRow kVideoConversionRows[] = {
    {4, 2, &Brand4Write, &Brand4Read},    {6, 2, &Brand6Write, &Brand6Read},
    {7, 2, nullptr, &Brand7Read},         {8, 2, nullptr, &Brand8Read},
    {9, 2, &Brand9Write, &Brand9Read},    {10, 2, &Brand10Write, &Brand10Read},
    {11, 2, nullptr, &Brand11Read},       {15, 2, nullptr, &Brand15Read},
    {16, 2, nullptr, &Brand16Read},       {18, 2, nullptr, &Brand18Read},
    {20, 2, nullptr, &Brand20Read},       {23, 2, nullptr, &Brand23Read},
    {25, 2, nullptr, &Brand25Read},       {26, 2, nullptr, &Brand26Read},
    {29, 2, nullptr, &Brand29Read},       {30, 2, &Brand30Write, nullptr},
    {32, 2, &Brand32Write, &Brand32Read}, {33, 2, &Brand33Write, nullptr},
    {35, 2, nullptr, &Brand35Read},       {41, 2, &Brand41Write, nullptr},
    {45, 2, &Brand45Write, &Brand45Read}, {51, 2, &QisdaWrite, &QisdaRead},
    {52, 2, &QisdaWrite, &QisdaRead},
};
const int kVideoConversionRowCount = sizeof kVideoConversionRows / sizeof kVideoConversionRows[0];

}  // namespace tamblet
