/*
 * Turns a window's stored sequence records into steps, lists of recorder and channel pairs with a
 * split to show them in. Load reads the three records of a user and window into m_loaded and drops
 * unusable entries; Start copies them to m_records and resets the position; Due decides whether a
 * step is to be shown now and has one of three builders make it from the step before. Because Due
 * works on the copy, a later Load reaches a running sequence only through the next Start.
 * Recorders and channels count from 1 here, while g_ZelmInfo is indexed from 0.
 */
#include "client/fullscreen/FullScreenSequence.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/ListEntry.h"
#include "common/runtime/PatternInfo.h"
#include "platform/rt/Clock.h"

#include <algorithm>
#include <stdexcept>

namespace fullscreen {

namespace {

using Module_DB_Access::kMaxChannel;
using Module_DB_Access::kMaxZelm;

// The parts of a stored list; none for an empty text.
std::vector<std::string> SeqCut(const std::string& text, char sep) {
    if (text.empty()) return {};
    return Module_DB_Access::SplitText(text, sep);
}

// A list entry as a number that fits the step's 16 bits.
std::optional<int> SeqNumber(const std::string& text) {
    // The range is tested before the narrowing, so 70000 becomes no number at all instead of
    // wrapping to 4464 in 16 bits.
    const std::optional<int64_t> n = ListEntryNumber(text);
    if (!n || *n < INT16_MIN || *n > INT16_MAX) return std::nullopt;
    return int(*n);
}

// Takes a recorder number from 1. The range test comes first and guards the array access, so 0 or
// 17 simply has no address.
bool SeqHasAddress(int recorder) {
    return recorder >= 1 && recorder <= kMaxZelm && !g_ZelmInfo[size_t(recorder - 1)].sZelm_IP.empty();
}

// The configured channel numbers of a recorder, ascending.
std::vector<int16_t> SeqConfiguredChannels(int recorder) {
    std::vector<int16_t> out;
    if (recorder < 1 || recorder > kMaxZelm) return out;
    const ZelmInfo& z = g_ZelmInfo[size_t(recorder - 1)];
    const int count = std::clamp<int>(z.iZelm_Maxchannel, 0, kMaxChannel);
    for (int c = 0; c < count; ++c)
        if (!z.sSub_CH_IP[size_t(c)].empty()) out.push_back(int16_t(c + 1));
    return out;
}

// Every configured channel in recorder and channel order.
SeqStep SeqAllConfigured() {
    SeqStep out;
    for (int r = 1; r <= kMaxZelm; ++r)
        for (int16_t c : SeqConfiguredChannels(r)) out.emplace_back(int16_t(r), c);
    return out;
}

// The `count` entries of `from` after the previous step's last entry; after
// the list's last entry the list begins again.
SeqStep SeqNextEntries(const SeqStep& from, int16_t count, const SeqStep& previous) {
    SeqStep out;
    size_t at = 0;
    if (!previous.empty() && previous.back().first >= 0) {
        const auto it = std::find(from.begin(), from.end(), previous.back());
        if (it != from.end()) at = size_t(it - from.begin()) + 1;
        if (at >= from.size()) at = 0;
    }
    for (int k = 0; k < count && at < from.size(); ++k, ++at) out.push_back(from[at]);
    // A step is never left empty, so callers may use back() on it.
    if (out.empty()) out.push_back(kEmptyEntry);
    return out;
}

// The channels run without gaps from 1 to the highest configured one: with 1 and 3 configured the
// step holds 1, 2 and 3, so each channel's place in the list matches its number.
SeqStep SeqRecorderChannels(int recorder) {
    const std::vector<int16_t> configured = SeqConfiguredChannels(recorder);
    if (configured.empty()) return {kEmptyEntry};
    SeqStep out;
    for (int16_t c = 1; c <= configured.back(); ++c) out.emplace_back(int16_t(recorder), c);
    return out;
}

// A record whose list holds numbers from 1 to `high`, each taken once.
SeqRecord SeqNumberRecord(const FullscreenSEQInfo& info, const std::string& text, const char* what, int high,
                          const char* outside, const SeqLogFn& log) {
    SeqRecord r;
    r.info = info;
    for (const std::string& item : SeqCut(text, ',')) {
        const std::optional<int> n = SeqNumber(item);
        std::string fault;
        if (!n)
            fault = "is no number";
        else if (*n < 1 || *n > high)
            fault = outside;
        else if (std::find(r.numbers.begin(), r.numbers.end(), int16_t(*n)) != r.numbers.end())
            fault = "is listed before";
        if (fault.empty())
            r.numbers.push_back(int16_t(*n));
        else if (log)
            log("LoadFullscreenSEQ", std::string(what) + " entry \"" + item + "\" " + fault + ": skipped");
    }
    return r;
}

}  // namespace

// The first split that holds the whole step wins, which relies on kSEQSplitList being in ascending
// order. A step larger than the last split still gets that one.
int16_t GetSplitCount(const SeqStep& step) {
    const size_t n = step.size();
    for (int16_t split : kSEQSplitList)
        if (n <= size_t(split)) return split;
    return kSEQSplitList.back();
}

// A small number is read as a position in kSEQSplitList before it is compared with the splits, so
// mode 1 means the list's second entry and not one pane. 0 means no split; Start refuses a channel
// sequence that has it.
int16_t SplitOfDisplayMode(int16_t mode) {
    if (mode >= 0 && size_t(mode) < kSEQSplitList.size()) return kSEQSplitList[size_t(mode)];
    // A split itself, as a record written without the dialog holds it (the
    // defaults' 16).
    for (int16_t split : {9, 13, 16, 36, 64})
        if (mode == split) return split;
    return 0;
}

// Each entry has the form recorder\channel, so "2\5" becomes the pair 2, 5. The tests build on
// each other: the two numbers are read only from exactly two parts and compared only once both are
// known to exist.
SeqRecord ReadChannelRecord(const FullscreenSEQInfo& info, const SeqLogFn& log) {
    SeqRecord r;
    r.info = info;
    for (const std::string& item : SeqCut(info.ChannelList, ',')) {
        const std::vector<std::string> parts = SeqCut(item, '\\');
        std::string fault;
        std::optional<int> recorder;
        std::optional<int> channel;
        if (parts.size() != 2) {
            fault = "has no recorder\\channel form";
        } else {
            recorder = SeqNumber(parts[0]);
            channel = SeqNumber(parts[1]);
            if (!recorder || !channel)
                fault = "is no number";
            else if (*recorder < 1 || *recorder > kMaxZelm)
                fault = "names a recorder outside 1-16";
            else if (*channel < 1 || *channel > kMaxChannel)
                fault = "names a channel outside 1-64";
            else if (std::find(r.channels.begin(), r.channels.end(),
                               StepEntry{int16_t(*recorder), int16_t(*channel)}) != r.channels.end())
                fault = "is listed before";
        }
        if (fault.empty())
            r.channels.emplace_back(int16_t(*recorder), int16_t(*channel));
        else if (log)
            log("LoadFullscreenSEQ", "channel entry \"" + item + "\" " + fault + ": skipped");
    }
    return r;
}

// A recorder without an address stays in the list here; GetSplitNVRArrayList passes over it when a
// step is built.
SeqRecord ReadRecorderRecord(const FullscreenSEQInfo& info, const SeqLogFn& log) {
    return SeqNumberRecord(info, info.NVRList, "recorder", kMaxZelm, "lies outside 1-16", log);
}

// SeqNumber already stops at INT16_MAX, so the range text can only appear for numbers below 1.
SeqRecord ReadPatternRecord(const FullscreenSEQInfo& info, const SeqLogFn& log) {
    return SeqNumberRecord(info, info.PatternList, "pattern", INT16_MAX, "is no pattern number", log);
}

// ---------------------------------------------------------------- the builders

SeqStep GetSplitCHArrayList(const SeqRecord& record, int16_t panes, const SeqStep& previous) {
    return SeqNextEntries(record.info.DisplayAll ? SeqAllConfigured() : record.channels, panes, previous);
}

SeqStep GetSplitNVRArrayList(const SeqRecord& record, int16_t previous) {
    if (record.info.DisplayAll) {
        // The recorder after the previous one that has an address, past the
        // last one the first.
        for (int k = 1; k <= kMaxZelm; ++k) {
            // Counts round the 16 recorders, starting after the previous one: after 3 comes 4, and
            // after 16 comes 16 % 16 + 1 = 1. The last try is the previous recorder itself, so a
            // sole recorder is shown again. A negative previous counts as 0 and starts at 1.
            const int r = (std::max<int>(previous, 0) + k - 1) % kMaxZelm + 1;
            if (SeqHasAddress(r)) return SeqRecorderChannels(r);
        }
        return {kEmptyEntry};
    }
    const std::vector<int16_t>& list = record.numbers;
    const auto it = std::find(list.begin(), list.end(), previous);
    const size_t after = it == list.end() ? 0 : size_t(it - list.begin()) + 1;
    for (size_t k = 0; k < list.size(); ++k) {
        // With the list 2, 5, 9 and previous 5, the tries are 9, 2 and 5. A previous recorder that
        // is not listed starts at the front.
        const int16_t r = list[(after + k) % list.size()];
        if (SeqHasAddress(r)) return SeqRecorderChannels(r);
    }
    return {kEmptyEntry};
}

// index and listPos are the caller's cursors and are moved on here. With DisplayAll, index walks
// g_PatternInfo itself; otherwise listPos walks the record's numbers and index is looked up from
// the pattern's iID. -1 in either means not started, and both return to 0 after the last element.
std::optional<SeqStep> GetSplitChannelListFromPatten(const SeqRecord& record, int16_t& index,
                                                     int16_t& listPos) {
    if (record.info.DisplayAll) {
        if (g_PatternInfo.empty()) return std::nullopt;
        index = index < 0 || size_t(index) + 1 >= g_PatternInfo.size() ? int16_t(0) : int16_t(index + 1);
    } else {
        if (record.numbers.empty()) return std::nullopt;
        listPos =
            listPos < 0 || size_t(listPos) + 1 >= record.numbers.size() ? int16_t(0) : int16_t(listPos + 1);
        const int16_t id = record.numbers[size_t(listPos)];
        const auto it = std::find_if(g_PatternInfo.begin(), g_PatternInfo.end(),
                                     [id](const PatternInfo& p) { return p.iID == id && !p.sName.empty(); });
        if (it == g_PatternInfo.end()) {
            // listPos has already moved on, so the next call tries the following number instead of
            // meeting the missing pattern again.
            index = -1;
            return std::nullopt;
        }
        index = int16_t(it - g_PatternInfo.begin());
    }
    SeqStep out;
    for (const std::string& cell : SeqCut(g_PatternInfo[size_t(index)].sCHSequence, ',')) {
        const std::optional<int> g = SeqNumber(cell);
        // A cell outside 0-1023 is left out rather than kept as a gap. A valid one is split into
        // numbers from 1: 68 gives recorder 68 / 64 + 1 = 2 and channel 68 % 64 + 1 = 5.
        if (!g || *g < 0 || *g >= kMaxZelm * kMaxChannel) continue;
        out.emplace_back(int16_t(*g / kMaxChannel + 1), int16_t(*g % kMaxChannel + 1));
    }
    if (out.empty()) out.push_back(kEmptyEntry);
    return out;
}

// ---------------------------------------------------------------- the engine

FullScreenSequence::FullScreenSequence(SeqLogFn log) : m_log(std::move(log)) {}

void FullScreenSequence::Log(const std::string& procedure, const std::string& description) const {
    if (m_log) m_log(procedure, description);
}

void FullScreenSequence::Load(const std::string& user, int16_t window) {
    // A record whose table does not open keeps the defaults; one whose row
    // fails to read carries ID -1 and has no content.
    const auto load = [&](auto get, SeqRecord (*read)(const FullscreenSEQInfo&, const SeqLogFn&)) {
        // The defaults go in first and get overwrites them, so they remain when it writes nothing.
        // With a negative ID, DisplayAll and the lists are cleared to leave no content behind.
        FullscreenSEQInfo info = Module_DB_Access::DefaultFullscreenSEQ(user, window);
        get(user, window, info);
        if (info.ID < 0) {
            Log("LoadFullscreenSEQ", "a sequence row of window " + std::to_string(window + 1) +
                                         " did not read: it does not start");
            info.DisplayAll = 0;
            info.ChannelList.clear();
            info.NVRList.clear();
            info.PatternList.clear();
        }
        return read(info, m_log);
    };
    // The slot is the kind number minus 1, so these three lines must keep the order channel,
    // recorder, pattern.
    m_loaded[0] = load(Module_DB_Access::GetMyFullscreenSEQByCH, ReadChannelRecord);
    m_loaded[1] = load(Module_DB_Access::GetMyFullscreenSEQByNVR, ReadRecorderRecord);
    m_loaded[2] = load(Module_DB_Access::GetMyFullscreenSEQByPattern, ReadPatternRecord);
}

// Gives the copy taken by Start, not what Load read last.
const SeqRecord& FullScreenSequence::Record(int16_t kind) const {
    if (kind < kSeqByChannel || kind > kSeqByPattern)
        throw std::out_of_range("sequence kind " + std::to_string(kind) + " lies outside 1-3");
    return m_records[size_t(kind - 1)];
}

// Looks at the loaded records, so it tells whether a kind could start now. Kind 0 gives false
// rather than an exception.
bool FullScreenSequence::CheckSEQContent(int16_t kind) const {
    if (kind < kSeqByChannel || kind > kSeqByPattern) return false;
    return m_loaded[size_t(kind - 1)].Usable();
}

// Kind 0 passes as well and only resets the state. refusedText is written just when a valid kind
// cannot run; a kind out of range is logged and leaves it untouched.
bool FullScreenSequence::Start(int16_t kind, int32_t& refusedText) {
    if (kind < kSeqNone || kind > kSeqByPattern) {
        Log("StartSEQ", "sequence kind " + std::to_string(kind) + " lies outside 0-3");
        return false;
    }
    if (kind != kSeqNone) {
        const SeqRecord& r = m_loaded[size_t(kind - 1)];
        bool refused = !r.Usable();
        if (!refused && kind == kSeqByChannel && SplitOfDisplayMode(r.info.DisplayMode) == 0) {
            Log("StartSEQ", "the channel sequence's display mode " + std::to_string(r.info.DisplayMode) +
                                " names no split");
            refused = true;
        }
        if (refused) {
            refusedText = kTextSeqRefused[size_t(kind - 1)];
            return false;
        }
    }
    // From here on the running sequence has its own copy. m_step gets one empty entry instead of
    // none because Due calls back() on it, and -1 puts both pattern cursors before the first
    // element.
    m_records = m_loaded;
    m_step.assign(1, kEmptyEntry);
    m_patternIndex = -1;
    m_patternListPos = -1;
    return true;
}

std::optional<FullScreenSequence::Step> FullScreenSequence::Due(int16_t kind, bool connectReady,
                                                                const std::function<bool()>& busy) {
    if (kind < kSeqByChannel || kind > kSeqByPattern) return std::nullopt;
    const SeqRecord& r = Record(kind);
    if (!r.Usable()) return std::nullopt;
    const std::chrono::microseconds now = rt::GetClock().Monotonic();
    // Without a last step the first one is due at once. With a DurationTime of 10 and a step at
    // second 100, second 109 yields nothing and second 110 goes on.
    if (m_lastStep && now - *m_lastStep < std::chrono::seconds(r.info.DurationTime)) return std::nullopt;
    if (!connectReady) return std::nullopt;
    if (busy && busy()) return std::nullopt;
    // Set only after every wait has passed, so a step held up by connectReady or busy comes as
    // soon as they allow it. It is set before the build, so a step that fails also waits a full
    // DurationTime before the next try.
    m_lastStep = now;
    Step step;
    switch (kind) {
        case kSeqByChannel:
            step.split = SplitOfDisplayMode(r.info.DisplayMode);
            if (step.split == 0) {
                Log("Timer1000_Timer", "the channel sequence's display mode " +
                                           std::to_string(r.info.DisplayMode) + " names no split");
                return std::nullopt;
            }
            // m_step is both the previous step and the target; the builder returns a new list, so
            // the old one is read before it is replaced.
            m_step = GetSplitCHArrayList(r, step.split, m_step);
            break;
        case kSeqByRecorder:
            m_step = GetSplitNVRArrayList(r, m_step.back().first);
            step.split = GetSplitCount(m_step);
            step.texts = true;
            break;
        default: {
            std::optional<SeqStep> list = GetSplitChannelListFromPatten(r, m_patternIndex, m_patternListPos);
            if (!list) {
                Log("Timer1000_Timer",
                    "the sequence's pattern " +
                        (r.numbers.empty() || m_patternListPos < 0
                             ? std::string("list is empty")
                             : std::to_string(r.numbers[size_t(m_patternListPos)]) + " is gone"));
                // m_step still holds the last step that was built.
                return std::nullopt;
            }
            m_step = std::move(*list);
            // A returned list means that the builder left m_patternIndex on an existing pattern,
            // so the access needs no further test.
            step.split = g_PatternInfo[size_t(m_patternIndex)].iSplit;
            step.texts = true;
            break;
        }
    }
    step.list = m_step;
    return step;
}

}  // namespace fullscreen
