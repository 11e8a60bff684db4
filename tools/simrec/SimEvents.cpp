#include "tools/simrec/SimEvents.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <set>
#include <sstream>

namespace simrec {

namespace {

constexpr int kEventQueryOpen = 16385;
constexpr int kEventQueryClose = 16386;
constexpr int kEventQuerySearch = 16387;
constexpr int kEventQueryNext = 16388;
constexpr int kEventQueryNoId = 16394;
constexpr int kGetChannelInfo = 28680;
constexpr std::size_t kMaxPage = 1000;
constexpr int32_t kMotion = 2001, kCustom = 3002, kManual = 4001;
constexpr int32_t kPlainMotion = 8193, kPlainCustom = 12290;

std::tm Utc(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm f{};
    gmtime_r(&t, &f);
    return f;
}

// "yyyy:mm:dd:hh:mm:ss" (any field widths) → seconds, 0 for another text.
int64_t FromTimeText(const std::string& text) {
    std::tm f{};
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d:%d:%d:%d:%d:%d%c", &f.tm_year, &f.tm_mon, &f.tm_mday, &f.tm_hour,
                    &f.tm_min, &f.tm_sec, &tail) != 6)
        return 0;
    f.tm_year -= 1900;
    f.tm_mon -= 1;
    return static_cast<int64_t>(timegm(&f));
}

// year:month:day:hour:minute:second without leading zeros.
std::string Fields(int64_t seconds) {
    const std::tm f = Utc(seconds);
    return std::to_string(f.tm_year + 1900) + ":" + std::to_string(f.tm_mon + 1) + ":" +
           std::to_string(f.tm_mday) + ":" + std::to_string(f.tm_hour) + ":" + std::to_string(f.tm_min) +
           ":" + std::to_string(f.tm_sec);
}

// The code a plain-family recorder reports for an event type.
int32_t PlainCode(int32_t type) {
    return type == kMotion ? kPlainMotion : type == kCustom ? kPlainCustom : type;
}

// The name the plain family spells in its lists.
std::string PlainName(int32_t type) {
    if (type >= 1 && type <= 3) return "DI";
    if (type == kMotion || type == kPlainMotion) return "MD";
    if (type == kManual) return "MANUAL_RECORD";
    return std::to_string(type);
}

std::vector<LoggedEvent> Sorted(std::vector<LoggedEvent> events) {
    std::stable_sort(events.begin(), events.end(), [](const LoggedEvent& a, const LoggedEvent& b) {
        return a.time != b.time ? a.time < b.time : a.channel < b.channel;
    });
    return events;
}

std::string QueryValue(const fakehttp::RecordedRequest& r, const char* name) {
    return r.QueryValue(name).value_or("");
}

std::string EventSearch(const fakehttp::RecordedRequest& r, const std::vector<LoggedEvent>& events) {
    const int64_t from = Number(QueryValue(r, "time"), 0);
    std::string list;
    int64_t newest = from;
    for (const LoggedEvent& e : Sorted(events)) {
        if (e.time < from) continue;
        newest = std::max(newest, e.time);
        list += std::to_string(e.channel) + ":" + std::to_string(PlainCode(e.type)) + ":" +
                std::to_string(e.index) + ":" + std::to_string(e.time) + ":0,";
    }
    return "OK\r\ncontinue=0\r\ntime=" + std::to_string(newest) + "\r\n" + list + "\r\n";
}

std::string SearchEventPb(const fakehttp::RecordedRequest& r, const std::vector<LoggedEvent>& events) {
    std::set<int64_t> cameras;
    std::stringstream list(QueryValue(r, "camera"));
    for (std::string c; std::getline(list, c, ',');) cameras.insert(Number(c, -1));
    const int64_t from = FromTimeText(QueryValue(r, "searchtime"));
    const std::size_t count = static_cast<std::size_t>(
        std::clamp<int64_t>(Number(QueryValue(r, "numberofresults"), 30), 0, kMaxPage));
    const std::optional<std::string> type = r.QueryValue("eventtype");
    std::string items;
    std::size_t n = 0;
    for (const LoggedEvent& e : Sorted(events)) {
        if (n == count) break;
        if (!cameras.count(e.channel) || e.time < from) continue;
        if (type && Number(*type, -1) != PlainCode(e.type)) continue;
        items += std::to_string(e.channel) + ":" + PlainName(e.type) + ":" + Fields(e.time) + ",";
        ++n;
    }
    return "OK\r\n" + items + "\r\n";
}

// The begin of the first and the end of the last recording; 0 and 0 without.
std::pair<int64_t, int64_t> RecordedSpan(const ChannelSetup& c) {
    int64_t first = 0, last = 0;
    for (const Recording& r : c.recordings) {
        first = first ? std::min(first, r.begin) : r.begin;
        last = std::max(last, r.end);
    }
    return {first, last};
}

// The recording map of the channels of "camera" over the window, one line a
// channel the recorder has: channel, begin, [ms,] end, [ms,] map.
std::string SearchByTime(const fakehttp::RecordedRequest& r, const std::vector<ChannelSetup>& channels) {
    const int64_t begin = FromTimeText(QueryValue(r, "starttime"));
    const int64_t end = FromTimeText(QueryValue(r, "endtime"));
    const int64_t count = Number(QueryValue(r, "numbofseg"), 0);
    const bool msec = QueryValue(r, "showmsec") == "1";
    std::string out = "OK\r\n";
    std::stringstream list(QueryValue(r, "camera"));
    for (std::string c; std::getline(list, c, ',');) {
        const int64_t camera = Number(c, -1);
        for (const ChannelSetup& ch : channels) {
            if (ch.number != camera) continue;
            const std::string map = RecordingMap(ch.recordings, begin, end, count);
            if (map.empty()) return "ERROR\r\n";
            out += std::to_string(camera) + ":" + Fields(begin) + (msec ? ":0:" : ":") + Fields(end) +
                   (msec ? ":0:" : ":") + map + "\r\n";
        }
    }
    return out;
}

std::string SearchPb(const fakehttp::RecordedRequest& r, const std::vector<ChannelSetup>& channels) {
    if (r.QueryValue("starttime")) return SearchByTime(r, channels);
    const int64_t camera = Number(QueryValue(r, "camera"), -1);
    for (const ChannelSetup& c : channels) {
        if (c.number != camera) continue;
        const auto [first, last] = RecordedSpan(c);
        return "OK\r\n" + std::to_string(camera) + ":" + Fields(first) + ":" + Fields(last) + ":" +
               (c.recordings.empty() ? "0" : "1") + "\r\n";
    }
    return "ERROR\r\n";
}

// ---------------------------------------------------------------- XML

pugi::xml_node Param(const pugi::xml_document& doc) {
    return doc.child("CMD").child("Param");
}

// Events of [BeginTime, EndTime] of the channels of CHList (CH 0: all) and
// the types of TypeList (none listed: all).
std::vector<LoggedEvent> Matching(const pugi::xml_node& param, const std::vector<LoggedEvent>& events) {
    const int64_t begin = param.child("BeginTime").text().as_llong(0);
    const int64_t end = param.child("EndTime").text().as_llong(0);
    std::set<int64_t> chs, types;
    for (pugi::xml_node n : param.child("CHList").children("CH")) chs.insert(n.text().as_llong(-1));
    for (pugi::xml_node n : param.child("TypeList").children("Type")) types.insert(n.text().as_llong(-1));
    std::vector<LoggedEvent> out;
    for (const LoggedEvent& e : Sorted(events)) {
        if (e.time < begin || e.time > end) continue;
        if (!chs.empty() && !chs.count(0) && !chs.count(e.channel)) continue;
        if (!types.empty() && !types.count(e.type)) continue;
        out.push_back(e);
    }
    return out;
}

std::string EventList(const std::vector<LoggedEvent>& events, std::size_t from, std::size_t count) {
    std::string out = "<EventList>";
    for (std::size_t i = from; i < std::min(events.size(), from + count); ++i) {
        const LoggedEvent& e = events[i];
        out += "<Event CH=\"" + std::to_string(e.channel) + "\" Time=\"" + std::to_string(e.time) +
               "\" Type=\"" + std::to_string(e.type) + "\" Index=\"" + std::to_string(e.index) + "\"/>";
    }
    return out + "</EventList>";
}

std::size_t PageCount(const pugi::xml_node& param) {
    return static_cast<std::size_t>(
        std::clamp<long long>(param.child("Count").text().as_llong(30), 0, kMaxPage));
}

}  // namespace

int64_t Number(const std::string& text, int64_t fallback) {
    try {
        std::size_t used = 0;
        const long long v = std::stoll(text, &used);
        return used == text.size() ? v : fallback;
    } catch (...) {
        return fallback;
    }
}

std::string RecordingMap(const std::vector<Recording>& recordings, int64_t begin, int64_t end,
                         int64_t count) {
    if (count <= 0 || count > 100000 || end < begin || begin <= 0) return {};
    int64_t span = end - begin;
    if (span % count != 0 && (span + 1) % count == 0) ++span;
    std::string map(static_cast<std::size_t>(count), '0');
    for (int64_t i = 0; i < count; ++i) {
        const int64_t from = begin + span * i / count, to = begin + span * (i + 1) / count;
        for (const Recording& rec : recordings)
            if (rec.begin < to && rec.end > from) map[static_cast<std::size_t>(i)] = '1';
    }
    return map;
}

std::optional<std::string> PlainAnswer(const fakehttp::RecordedRequest& request,
                                       const std::vector<LoggedEvent>& events,
                                       const std::vector<ChannelSetup>& channels) {
    const std::string path = request.target.substr(0, request.target.find('?'));
    if (path == "/event/searchevent.cgi") return EventSearch(request, events);
    if (path == "/system/searcheventpb.cgi") return SearchEventPb(request, events);
    if (path == "/system/searchpb.cgi") return SearchPb(request, channels);
    return std::nullopt;
}

std::optional<Reply> EventQueries::Handle(const Command& c, const std::vector<LoggedEvent>& events,
                                          const std::vector<ChannelSetup>& channels) {
    pugi::xml_document doc;
    doc.load_string(c.text.c_str());
    const pugi::xml_node param = Param(doc);
    switch (c.id) {
        case kEventQueryOpen: {
            const int id = nextId_++;
            queries_[id] = {};
            return Reply{0, "<QueryID>" + std::to_string(id) + "</QueryID>", false};
        }
        case kEventQueryClose:
            return Reply{queries_.erase(static_cast<int>(c.Param("QueryID", -1))) ? 0 : 1, {}, false};
        case kEventQuerySearch:
        case kEventQueryNext: {
            auto it = queries_.find(static_cast<int>(c.Param("QueryID", -1)));
            if (it == queries_.end()) return Reply{1, {}, false};
            Query& q = it->second;
            if (c.id == kEventQuerySearch) q = {Matching(param, events), 0};
            const std::size_t count = PageCount(param);
            const std::size_t at = q.next;
            q.next = std::min(q.found.size(), at + count);
            return Reply{0, "<Index>" + std::to_string(at) + "</Index>" + EventList(q.found, at, count),
                         false};
        }
        case kEventQueryNoId: {
            std::vector<LoggedEvent> found = Matching(param, events);
            // Condition 2 goes on after the event the client names.
            const int64_t t = param.child("CurrentTime").text().as_llong(0);
            if (param.child("Condition").text().as_int(0) == 2 && t > 0) {
                const int64_t ch = param.child("CurrentCH").text().as_llong(0);
                const auto after = std::find_if(found.begin(), found.end(), [&](const LoggedEvent& e) {
                    return e.time > t || (e.time == t && e.channel > ch);
                });
                found.erase(found.begin(), after);
            }
            return Reply{0,
                         "<TotalCount>" + std::to_string(found.size()) + "</TotalCount>" +
                             EventList(found, 0, PageCount(param)),
                         false};
        }
        case kGetChannelInfo: {
            std::string list;
            for (pugi::xml_node n : param.child("CHList").children("CH")) {
                const long long number = n.text().as_llong(-1);
                for (const ChannelSetup& ch : channels) {
                    if (ch.number != number) continue;
                    const auto [first, last] = RecordedSpan(ch);
                    list += "<CH No=\"" + std::to_string(number) + "\"><FirstTime>" + std::to_string(first) +
                            "</FirstTime><LastTime>" + std::to_string(last) + "</LastTime></CH>";
                }
            }
            return Reply{0, "<CHList>" + list + "</CHList>", false};
        }
        default:
            return std::nullopt;
    }
}

}  // namespace simrec
