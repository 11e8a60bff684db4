#include "session/camera/EventStreams.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/rt/Clock.h"
#include "platform/rt/Codec.h"
#include "session/camera/EventBrands.h"
#include "session/camera/EventHttp.h"

// ------------------------------------------------------------------ the stream record

void EventStream::KeepTail(std::size_t consumed) {
    if (!data) return;
    if (consumed >= length) {
        std::memset(data, 0, length);
        length = 0;
        return;
    }
    const std::size_t tail = length - consumed;
    std::memmove(data, data + consumed, tail);
    std::memset(data + tail, 0, length - tail);
    length = tail;
}

void EventStream::Clear() {
    if (data) std::memset(data, 0, kEventStreamBufferSize);
    length = 0;
    boundary.clear();
    firstPart = motionOn = false;
    for (uint32_t& w : words) w = 0;
}

void EventStream::Report(int kind, int triggerType, int inputIndex, uint32_t extra) {
    if (kind == kEventKindInput && inputIndex < 0) return;
    if (!onEvent) return;
    const rt::TimeOfDay now = rt::GetClock().Now();
    const std::tm local = rt::LocalTime(now.sec);
    EventStreamEvent e;
    e.kind = kind;
    e.triggerType = kind == kEventKindInput ? triggerType : 0;
    e.inputIndex = kind == kEventKindInput ? inputIndex : 0;
    e.seconds = static_cast<uint32_t>(now.sec + local.tm_gmtoff);
    e.milliseconds = static_cast<uint32_t>(now.msec);
    e.extra = extra;
    onEvent(e);
}

// ------------------------------------------------------------------ reading

namespace {
namespace streamtext {

constexpr std::size_t npos = std::string_view::npos;

std::string_view Held(const EventStream& s) {
    return {s.data, s.length};
}

bool Has(std::string_view text, std::string_view what) {
    return text.find(what) != npos;
}

// The place from which a text is kept when it holds no message start: its
// last `marker` bytes may be the beginning of one split over two reads.
std::size_t KeepLast(std::size_t size, std::size_t from, std::size_t marker) {
    return std::max(from, size > marker ? size - marker : 0);
}

// A number as "%d" reads it: blanks, a sign, digits (held at a bound far
// above any index or mask a camera sends). False without a digit.
bool ScanInt(std::string_view t, int& out) {
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n')) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    int64_t value = 0;
    std::size_t digits = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++digits)
        value = std::min<int64_t>(value * 10 + (t[i] - '0'), 1'000'000'000);
    if (digits == 0) return false;
    out = static_cast<int>(negative ? -value : value);
    return true;
}

// The one digit after `key`, -1 without the key or a digit after it.
int DigitAfter(std::string_view text, std::string_view key) {
    const std::size_t at = text.find(key);
    if (at == npos || at + key.size() >= text.size()) return -1;
    const char c = text[at + key.size()];
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// The leading digits of a text as a number, -1 without any.
int LeadingNumber(std::string_view t) {
    int value = 0;
    return !t.empty() && t[0] >= '0' && t[0] <= '9' && ScanInt(t, value) ? value : -1;
}

int ByMode(const EventStream& s) {
    return s.triggerMode == kTriggerNormallyClosed ? kTriggerNormallyClosed : kTriggerNormallyOpen;
}

void Motion(EventStream& s, uint32_t extra) {
    s.Report(kEventKindMotion, 0, 0, extra);
}
void Input(EventStream& s, int index, int triggerType) {
    s.Report(kEventKindInput, triggerType, index, 0);
}

// ------------------------------------------------------------------ requests

// A stream request is a GET as a probe's: request line, Authorization, Host.
void Get(EventStream& s, std::string_view path) {
    s.request = EventHttp_ProbeRequest(path, EventHttp_Lines(s.host, s.user, s.password));
}

// ------------------------------------------------------------------ multipart streams

// How the boundary of a multipart stream's head is stored.
struct BoundaryForm {
    bool quoted = false;      // the text after "boundary=" loses its first and last character
    std::string_view suffix;  // stored after the boundary text
};

// Reads the boundary from the head while none is stored: the text after
// "boundary=" up to the head's blank line. → true with `pos` after that
// line; false when the head has not fully arrived (keep from `keep`). A head
// whose boundary is empty or longer than the bound is skipped.
bool ReadBoundary(EventStream& s, std::string_view d, std::size_t& pos, std::size_t& keep,
                  BoundaryForm form) {
    static constexpr std::string_view kKey = "boundary=";
    const std::size_t limit = kEventBoundaryMax + (form.quoted ? 2 : 0);
    while (s.boundary.empty()) {
        const std::size_t at = d.find(kKey, pos);
        if (at == npos) {
            keep = KeepLast(d.size(), pos, kKey.size() - 1);
            return false;
        }
        const std::size_t from = at + kKey.size();
        const std::size_t end = d.find("\r\n\r\n", from);
        if (end == npos) {
            // Past the bound with no end in sight: this head is skipped.
            if (d.size() - from >= limit + 4) {
                pos = from;
                continue;
            }
            keep = at;
            return false;
        }
        std::string_view text = d.substr(from, end - from);
        if (form.quoted) text = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view();
        pos = end + 4;
        if (text.empty() || text.size() > kEventBoundaryMax) continue;
        s.boundary.assign(text);
        s.boundary += form.suffix;
    }
    return true;
}

// What a brand makes of one part.
struct PartResult {
    enum What {
        Done,  // parsed; parsing goes on at `end` (within the part)
        Wait,  // not fully arrived
        Skip,  // not a message of the brand, or a field past its bound
        Stop,  // parsed; what follows `end` waits for the next read
        Fail,  // the connection ends
    } what = Wait;
    std::size_t end = 0;
};

// Walks the parts of a multipart stream from `pos`: each starts where the
// boundary occurs and reaches to its next occurrence (or, while that has not
// arrived, to the end of the data). A part that is still waiting when the
// next one has begun cannot complete any more and is skipped, as is one
// that holds no message of the brand.
template <class OnPart>
int WalkParts(EventStream& s, std::string_view d, std::size_t pos, OnPart onPart) {
    const std::string& b = s.boundary;
    for (;;) {
        const std::size_t at = d.find(b, pos);
        if (at == npos) {
            s.KeepTail(KeepLast(d.size(), pos, b.size() - 1));
            return 0;
        }
        const std::size_t next = d.find(b, at + b.size());
        const std::string_view part = d.substr(at, (next == npos ? d.size() : next) - at);
        const PartResult r = onPart(part);
        switch (r.what) {
            case PartResult::Done:
                pos = at + std::max(r.end, b.size());
                break;
            case PartResult::Stop:
                s.KeepTail(at + std::max(r.end, b.size()));
                return 0;
            case PartResult::Fail:
                return -1;
            case PartResult::Wait:
                if (next == npos) {
                    s.KeepTail(at);
                    return 0;
                }
                pos = next;
                break;
            case PartResult::Skip:
                pos = next == npos ? at + b.size() : next;
                break;
        }
    }
}

// The walk after the head: the boundary first, then the parts.
template <class OnPart>
int Multipart(EventStream& s, BoundaryForm form, OnPart onPart) {
    const std::string_view d = Held(s);
    std::size_t pos = 0, keep = 0;
    if (!ReadBoundary(s, d, pos, keep, form)) {
        s.KeepTail(keep);
        return 0;
    }
    return WalkParts(s, d, pos, onPart);
}

// ------------------------------------------------------------------ Etrovision, Etrovision_2M

constexpr std::size_t kEtroInputLineMax = 32;

// "input<N>=" at `at` of a part: N and its line (to CR LF).
bool EtroInputAt(std::string_view part, std::size_t at, int& number, std::string_view& line) {
    const std::size_t from = at + 5;
    std::size_t digits = 0;
    while (from + digits < part.size() && part[from + digits] >= '0' && part[from + digits] <= '9') ++digits;
    if (digits == 0 || from + digits >= part.size() || part[from + digits] != '=') return false;
    number = LeadingNumber(part.substr(from, digits));
    const std::size_t eol = part.find("\r\n", at);
    line = part.substr(at, (eol == npos ? part.size() : eol) - at);
    return true;
}

// The texts of one part: motion, then every input whose line says "on". A
// part with an input line past its bound is skipped whole.
PartResult EtrovisionPart(EventStream& s, std::string_view part, std::size_t end) {
    int number = 0;
    std::string_view line;
    for (std::size_t at = part.find("input"); at != npos; at = part.find("input", at + 5))
        if (EtroInputAt(part, at, number, line) && line.size() > kEtroInputLineMax)
            return {PartResult::Skip, 0};
    if (Has(part, "md1=on")) {
        s.motionOn = true;
        Motion(s, 0);
    } else if (Has(part, "md1=off")) {
        s.motionOn = false;
    } else if (Has(part, "keep_alive") && s.motionOn) {
        Motion(s, 0);
    }
    for (std::size_t at = part.find("input"); at != npos; at = part.find("input", at + 5))
        if (EtroInputAt(part, at, number, line) && Has(line, "on")) Input(s, number - 1, ByMode(s));
    return {PartResult::Done, end};
}

constexpr BoundaryForm kEtroBoundary{true, {}};

// ------------------------------------------------------------------ HikVision

constexpr std::size_t kHikAlertMax = 1024;

PartResult HikVisionPart(EventStream& s, std::string_view part) {
    static constexpr std::string_view kOpen = "<EventNotificationAlert";
    static constexpr std::string_view kClose = "</EventNotificationAlert>\n";
    const std::size_t a = part.find(kOpen);
    if (a == npos) return {PartResult::Wait, 0};
    const std::size_t c = part.find(kClose, a);
    if (c == npos) return {part.size() - a > kHikAlertMax ? PartResult::Skip : PartResult::Wait, 0};
    const std::size_t end = c + kClose.size();
    if (end - a > kHikAlertMax) return {PartResult::Skip, 0};
    const std::string_view alert = part.substr(a, end - a);
    const bool active = Has(alert, "<eventState>active</eventState>");
    if (active && Has(alert, "<eventType>IO</eventType>")) Input(s, 0, ByMode(s));
    if (active && Has(alert, "<eventType>VMD</eventType>")) Motion(s, 1);
    return {PartResult::Done, end};
}

// ------------------------------------------------------------------ IQinVision

constexpr std::size_t kIqTriggerMax = 16;

PartResult IQinVisionPart(EventStream& s, std::string_view part) {
    static constexpr std::string_view kKey = "Pragma: trigger=";
    static constexpr std::string_view kEnd = "\r\n\r\n\r\n\r\n";
    const std::size_t k = part.find(kKey);
    if (k == npos) return {PartResult::Wait, 0};
    const std::size_t from = k + kKey.size();
    const std::size_t e = part.find(kEnd, from);
    if (e == npos)
        return {part.size() - from >= kIqTriggerMax + kEnd.size() ? PartResult::Skip : PartResult::Wait, 0};
    const std::string_view value = part.substr(from, e - from);
    const std::size_t end = e + kEnd.size();
    if (value.size() > kIqTriggerMax) return {PartResult::Skip, 0};
    // "none" holds what follows until the camera sends more.
    if (value == "none") return {PartResult::Stop, end};
    if (value.starts_with("motion"))
        Motion(s, 1);
    else if (value.starts_with("input"))
        Input(s, 0, kTriggerEither);
    return {PartResult::Done, end};
}

// ------------------------------------------------------------------ Ingrasys

constexpr std::size_t kIngLengthDigits = 4;
constexpr int kIngAlarms = 5;

struct IngAlarm {
    int number = 0;
    std::string_view value;
};

// "%*[^0-9]%d=%s" at an "alarm" of the body: false when it reads less than
// the number and its value.
bool ReadIngAlarm(std::string_view body, std::size_t at, IngAlarm& out) {
    std::size_t i = at;
    while (i < body.size() && (body[i] < '0' || body[i] > '9')) ++i;
    std::size_t digits = 0;
    while (i + digits < body.size() && body[i + digits] >= '0' && body[i + digits] <= '9') ++digits;
    if (digits == 0) return false;
    out.number = digits > 2 ? kIngAlarms : LeadingNumber(body.substr(i, digits));
    i += digits;
    if (i >= body.size() || body[i] != '=') return false;
    ++i;
    std::size_t n = 0;
    while (i + n < body.size() && body[i + n] != ' ' && body[i + n] != '\t' && body[i + n] != '\r' &&
           body[i + n] != '\n')
        ++n;
    if (n == 0) return false;
    out.value = body.substr(i, n);
    return true;
}

// The value after the body's motion key: "motion1=", else the channel's
// own "motion<channel - 1>_1"; false when neither is there.
bool IngMotionValue(const EventStream& s, std::string_view body, std::string_view& value) {
    std::size_t at = body.find("motion1=");
    std::size_t from = at == npos ? npos : at + 8;
    if (at == npos) {
        const std::string key = "motion" + std::to_string(s.channel > 0 ? s.channel - 1 : 0) + "_1";
        at = body.find(key);
        if (at == npos) return false;
        from = at + key.size();
        if (from < body.size() && body[from] == '=') ++from;
    }
    value = body.substr(std::min(from, body.size()));
    return true;
}

PartResult IngrasysPart(EventStream& s, std::string_view part) {
    static constexpr std::string_view kKey = "Content-Length:";
    const std::size_t k = part.find(kKey);
    if (k == npos) return {PartResult::Wait, 0};
    const std::size_t blank = part.find("\r\n\r\n", k + kKey.size());
    if (blank == npos) return {PartResult::Wait, 0};
    std::string_view number = part.substr(k + kKey.size(), blank - k - kKey.size());
    while (!number.empty() && (number.front() == ' ' || number.front() == '\t')) number.remove_prefix(1);
    while (!number.empty() && (number.back() == ' ' || number.back() == '\t')) number.remove_suffix(1);
    if (number.empty() || number.size() > kIngLengthDigits ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {PartResult::Skip, 0};
    const std::size_t length = static_cast<std::size_t>(LeadingNumber(number));
    const std::size_t start = blank + 4;
    if (length == 0) return {PartResult::Stop, start};
    // Complete when the byte after the body (a line end) has arrived.
    if (start + length >= part.size() || (part[start + length] != '\r' && part[start + length] != '\n'))
        return {PartResult::Wait, 0};
    const std::string_view body = part.substr(start, length);

    IngAlarm alarm;
    for (std::size_t at = body.find("alarm"); at != npos; at = body.find("alarm", at + 5))
        if (ReadIngAlarm(body, at, alarm) && (alarm.number < 0 || alarm.number >= kIngAlarms))
            return {PartResult::Skip, 0};
    std::string_view motion;
    if (!IngMotionValue(s, body, motion)) return {PartResult::Fail, 0};
    if (motion.starts_with("active")) Motion(s, static_cast<uint32_t>(s.channel));
    bool alarms = false;
    for (std::size_t at = body.find("alarm"); at != npos; at = body.find("alarm", at + 5)) {
        if (!ReadIngAlarm(body, at, alarm)) continue;
        alarms = true;
        uint32_t& state = s.words[alarm.number];  // 1 closed, 0 open
        const int now = alarm.value == "close" ? 1 : alarm.value == "open" ? 0 : -1;
        if (now < 0 || state == static_cast<uint32_t>(now)) continue;
        if (!s.firstPart) Input(s, alarm.number - 1, kTriggerEither);
        state = static_cast<uint32_t>(now);
    }
    // The first body with alarms tells the states the camera starts with.
    if (alarms) s.firstPart = false;
    return {PartResult::Done, start + length};
}

}  // namespace streamtext
}  // namespace

// ------------------------------------------------------------------ the brands

namespace eventstream {

using namespace streamtext;

// SONY, SONY5G: a multipart stream read line by line through a state kept in
// word 0: status line, head, the first boundary line, part headers, part lines.
void SonyRequest(EventStream& s) {
    s.request = "GET /command/alarmdata.cgi?interval=0 HTTP/1.1\r\n" +
                EventHttp_Lines(s.host, s.user, s.password).authorization + "\r\n";
    s.firstPart = true;
}

int SonyParse(EventStream& s) {
    enum : uint32_t { kStatus, kHead, kFirstBoundary, kPartHead, kPartLines };
    const std::string_view d = Held(s);
    std::size_t pos = 0;
    for (std::size_t lf = d.find('\n'); lf != npos; lf = d.find('\n', pos)) {
        const std::string_view line = d.substr(pos, lf - pos);
        pos = lf + 1;
        const bool empty = line.size() <= 1;
        uint32_t& state = s.words[0];
        switch (state) {
            case kStatus:
                if (line.size() >= 10 && line.starts_with("HTTP/1.")) {
                    int code = 0;
                    const std::size_t blank = line.find(' ');
                    if (blank == npos || !ScanInt(line.substr(blank), code) || code != 200) return -1;
                    state = kHead;
                }
                break;
            case kHead:
                if (const std::size_t at = line.find("boundary="); at != npos) {
                    std::string_view b = line.substr(at + 9);
                    b = b.substr(0, b.find('\r'));
                    if (!b.empty() && b.size() <= kEventBoundaryMax) s.boundary.assign(b);
                } else if (empty) {
                    state = kFirstBoundary;
                }
                break;
            case kFirstBoundary:
                state = kPartHead;
                break;
            case kPartHead:
                if (empty) state = kPartLines;
                break;
            case kPartLines: {
                if (!s.boundary.empty() && line.starts_with(s.boundary)) {
                    state = kPartHead;
                    s.firstPart = false;
                    break;
                }
                static constexpr std::string_view kNames[] = {"Sensor1", "Sensor2", "OdWin1", "MdWin1",
                                                              "VMF"};
                int name = 0;
                while (name < 5 && !line.starts_with(kNames[name])) ++name;
                int value = 0;
                if (name == 5 || !ScanInt(line.substr(std::min(line.size(), kNames[name].size() + 1)), value))
                    break;
                if (name < 2) {
                    uint32_t& stored = s.words[1 + name];
                    if (static_cast<int>(stored) != value && !s.firstPart)
                        Input(s, name, value != 0 ? kTriggerNormallyOpen : kTriggerNormallyClosed);
                    stored = static_cast<uint32_t>(value);
                } else if (value != 0) {
                    s.Report(name == 4 ? kEventKindVmf : kEventKindMotion, 0, 0, 0);
                }
                break;
            }
        }
    }
    s.KeepTail(pos);
    return 0;
}

// Etrovision: parts end at a blank line after the body.
void EtrovisionRequest(EventStream& s) {
    Get(s, "/config/notify_stream.cgi?waittime=2");
}

int EtrovisionParse(EventStream& s) {
    return Multipart(s, kEtroBoundary, [&s](std::string_view part) -> PartResult {
        const std::size_t end = part.find("\r\n\r\n\r\n", s.boundary.size());
        if (end == npos) return {PartResult::Wait, 0};
        return EtrovisionPart(s, part.substr(0, end), end + 6);
    });
}

// Etrovision_2M: a part ends where the next "--" begins.
void Etrovision2MRequest(EventStream& s) {
    Get(s, "/config/notify_stream.cgi");
}

int Etrovision2MParse(EventStream& s) {
    return Multipart(s, kEtroBoundary, [&s](std::string_view part) -> PartResult {
        const std::size_t end = part.find("--", s.boundary.size());
        if (end == npos) return {PartResult::Wait, 0};
        return EtrovisionPart(s, part.substr(0, end), end);
    });
}

// SYACIPH: no request; records "DOOFTEN" with a 16-byte head, then fields,
// ending at the line end after "info=".
void SyaciphRequest(EventStream& s) {
    s.request.clear();
}

int SyaciphParse(EventStream& s) {
    static constexpr std::string_view kStart = "DOOFTEN";
    constexpr std::size_t kHead = 16;
    const std::string_view d = Held(s);
    std::size_t pos = 0;
    for (;;) {
        const std::size_t r = d.find(kStart, pos);
        if (r == npos) {
            s.KeepTail(KeepLast(d.size(), pos, kStart.size() - 1));
            return 0;
        }
        const std::size_t next = d.find(kStart, r + kStart.size());
        const std::string_view rec = d.substr(r, (next == npos ? d.size() : next) - r);
        const std::size_t info = rec.size() < kHead ? npos : rec.find("info=", kHead);
        const std::size_t lf = info == npos ? npos : rec.find('\n', info + 5);
        if (lf == npos) {
            // Not complete: it waits, unless the next record has begun.
            if (next == npos) {
                s.KeepTail(r);
                return 0;
            }
            pos = next;
            continue;
        }
        pos = r + lf + 1;
        const std::string_view fields = rec.substr(kHead, lf + 1 - kHead);
        const std::size_t type = fields.find("type=");
        if (type == npos) continue;
        const std::string_view kind = fields.substr(type + 5, 2);
        if (kind == "md") {
            const int ch = DigitAfter(fields, "ch=");
            if (ch < 0) return -1;
            Motion(s, static_cast<uint32_t>(ch + 1));
        } else if (kind == "di") {
            const int before = DigitAfter(fields, "prevmask=");
            const int now = DigitAfter(fields, "currmask=");
            if (before < 0 || now < 0) return -1;
            for (int bit = 0; bit < 2; ++bit) {
                const bool was = (before >> bit) & 1, is = (now >> bit) & 1;
                if (was == is) continue;
                if (s.triggerMode == kTriggerEither)
                    Input(s, bit, kTriggerEither);
                else if (!was)
                    Input(s, bit, s.triggerMode);
            }
        }
    }
}

// IQinVision: the trigger value of each part.
void IQinVisionRequest(EventStream& s) {
    Get(s, "/now.jpg?snap=spush&pragma=trigger&noimage");
}

int IQinVisionParse(EventStream& s) {
    return Multipart(s, {false, "\r\n"}, [&s](std::string_view part) { return IQinVisionPart(s, part); });
}

// Ingrasys: each part a body of Content-Length bytes with the motion state
// and the alarms' states.
void IngrasysRequest(EventStream& s) {
    Get(s, "/operator/get_event.cgi");
    s.firstPart = true;
}

int IngrasysParse(EventStream& s) {
    return Multipart(s, {false, "\r\nContent-Type:"},
                     [&s](std::string_view part) { return IngrasysPart(s, part); });
}

// Provideo: the credentials alone, then records of 16 bytes.
void ProvideoRequest(EventStream& s) {
    s.request = rt::Base64Encode(s.user + ":" + s.password);
}

int ProvideoParse(EventStream& s) {
    constexpr std::size_t kRecord = 16;
    const std::string_view d = Held(s);
    const std::size_t whole = d.size() / kRecord * kRecord;
    for (std::size_t at = 0; at < whole; at += kRecord) {
        const std::string_view rec = d.substr(at, kRecord);
        if (!Has(rec, "ALARM")) continue;
        if (const std::size_t io = rec.find("IO"); io != npos) {
            const std::size_t alarm = rec.find("ALARM", io + 2);
            const int number = alarm == npos ? -1 : LeadingNumber(rec.substr(io + 2, alarm - io - 2));
            Input(s, number < 0 ? 0 : number - 1, ByMode(s));
        } else if (Has(rec, "MDALARM")) {
            Motion(s, 0);
        }
    }
    // A record split over two reads is kept for the next.
    s.KeepTail(whole);
    return 0;
}

// HikVision: each part's alert.
void HikVisionRequest(EventStream& s) {
    Get(s, "/Event/notification/alertStream");
}

int HikVisionParse(EventStream& s) {
    return Multipart(s, {}, [&s](std::string_view part) { return HikVisionPart(s, part); });
}

// CNB_T, CNB: one "action=event" line per event.
void CnbRequest(EventStream& s) {
    Get(s, "/cnb-cgi/event.cgi");
}

int CnbParse(EventStream& s) {
    static constexpr std::string_view kStart = "action=event";
    constexpr std::size_t kLineMax = 128;
    const std::string_view d = Held(s);
    std::size_t pos = 0;
    for (;;) {
        const std::size_t a = d.find(kStart, pos);
        if (a == npos) {
            s.KeepTail(KeepLast(d.size(), pos, kStart.size() - 1));
            return 0;
        }
        const std::size_t e = d.find("\r\n", a);
        if (e == npos) {
            if (d.size() - a < kLineMax + 2) {
                s.KeepTail(a);
                return 0;
            }
            pos = a + kStart.size();  // past its bound: skipped
            continue;
        }
        pos = e + 2;
        const std::string_view line = d.substr(a, e - a);
        if (line.size() > kLineMax) continue;
        if (Has(line, "motion")) {
            const int area = DigitAfter(line, "area=");
            if (area >= 0) Motion(s, static_cast<uint32_t>(area));
        } else if (Has(line, "sensor")) {
            const int sensor = DigitAfter(line, "sensor=");
            if (sensor < 0) continue;
            if (s.triggerMode == kTriggerEither)
                Input(s, sensor, kTriggerEither);
            else if (Has(line, "on=1"))
                Input(s, sensor, s.triggerMode);
        }
    }
}

// Fuho: each line a number, bit 0 motion, bits 1 to 7 inputs 0 to 6.
void FuhoRequest(EventStream& s) {
    Get(s, "/armio.htm");
}

int FuhoParse(EventStream& s) {
    const std::string_view d = Held(s);
    std::size_t pos = 0;
    for (std::size_t e = d.find("\r\n"); e != npos; e = d.find("\r\n", pos)) {
        const std::string_view record = d.substr(pos, e - pos);
        pos = e + 2;
        int bits = 0;
        if (!ScanInt(record, bits) || bits < 0) continue;
        if (bits & 1) Motion(s, 0);
        for (int bit = 1; bit < 8; ++bit)
            if (bits & (1 << bit)) Input(s, bit - 1, ByMode(s));
    }
    s.KeepTail(pos);
    return 0;
}

}  // namespace eventstream
