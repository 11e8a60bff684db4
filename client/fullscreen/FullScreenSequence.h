// The sequences of one full-screen window without its panes: the login
// user's three records of the window (by channel, by recorder, by pattern),
// the running step and the dwell, and the builders that turn the records,
// the recorders (g_ZelmInfo), the patterns (g_PatternInfo) and the previous
// step into the next step's channels.
//
//   FullScreenSequence seq(log);
//   seq.Load("alice", 1);                  // the records of window 2
//   if (seq.Start(2, refusedText)) ...     // by recorder from its first entry
//   if (auto step = seq.Due(2, ready, isBusy)) ... // lay out step->split,
//                                          // give step->list to the panes
//
// The dwell counts on the process clock's monotonic counter, so a clock set
// back or a daylight-saving change neither freezes nor hurries a sequence;
// it counts from the last step of any kind and a start leaves it alone.
//
// Bad input: a list entry that is no number, a channel entry without "\",
// a recorder outside 1-16, a channel outside 1-64, or an entry listed
// before is skipped with one log line when the records load; a channel
// record's DisplayMode that is neither an index 0-7 into the split list nor
// one of its splits 9, 13, 16, 36, 64 refuses the start (one log line). A
// listed recorder without an address is passed over.
#pragma once

#include "common/config/Module_DB_Access_FullscreenSEQ.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fullscreen {

// A step entry: recorder number 1-16 and channel number 1-64; (-1, -1) empty.
using StepEntry = std::pair<int16_t, int16_t>;
using SeqStep = std::vector<StepEntry>;
inline constexpr StepEntry kEmptyEntry{int16_t{-1}, int16_t{-1}};

// The split modes open to the sequences (25 is not among them).
inline constexpr std::array<int16_t, 8> kSEQSplitList{1, 4, 6, 9, 13, 16, 36, 64};

// The sequence kinds (g_FullScreenSEQMode).
enum SeqKind : int16_t { kSeqNone = 0, kSeqByChannel = 1, kSeqByRecorder = 2, kSeqByPattern = 3 };

// The string-table texts of a refused start, by kind 1-3.
inline constexpr std::array<int32_t, 3> kTextSeqRefused{85, 86, 87};

// The smallest split of the list that holds every entry of the step; 64
// for more than 64.
int16_t GetSplitCount(const SeqStep& step);
// The split of a channel record's DisplayMode; 0 for none.
int16_t SplitOfDisplayMode(int16_t mode);

// A record with its list read.
struct SeqRecord {
    FullscreenSEQInfo info;
    // By channel: the channel entries; by recorder and pattern: the numbers
    // in `numbers` (recorder numbers, pattern ids).
    SeqStep channels;
    std::vector<int16_t> numbers;
    size_t Entries() const { return channels.size() + numbers.size(); }
    // At least two entries, or everything of the kind.
    bool Usable() const { return info.DisplayAll != 0 || Entries() >= 2; }
};

using SeqLogFn = std::function<void(const std::string& procedure, const std::string& description)>;

// The records' lists read; bad entries logged under "LoadFullscreenSEQ".
SeqRecord ReadChannelRecord(const FullscreenSEQInfo& info, const SeqLogFn& log);
SeqRecord ReadRecorderRecord(const FullscreenSEQInfo& info, const SeqLogFn& log);
SeqRecord ReadPatternRecord(const FullscreenSEQInfo& info, const SeqLogFn& log);

// ---- the step builders
// The next `panes` channels after the previous step's last one: of the
// list, or with DisplayAll of every configured channel in recorder and
// channel order; after the last one the list starts again.
SeqStep GetSplitCHArrayList(const SeqRecord& record, int16_t panes, const SeqStep& previous);
// The channels 1 to the highest configured one of the recorder after
// `previous` (the previous step's recorder, -1 none): the list's next entry
// with an address, or with DisplayAll the next recorder with an address.
// The empty step when there is none, or it has no configured channel.
SeqStep GetSplitNVRArrayList(const SeqRecord& record, int16_t previous);
// The pattern after the previous one: with DisplayAll the element of
// g_PatternInfo after `index` (-1 none), else the list's entry after
// position `listPos` (-1 none). Both are set to the chosen one; its cells'
// channels in cell order without the empty cells. Nothing when the list's
// pattern is gone (index -1, listPos on its entry) or there is none.
std::optional<SeqStep> GetSplitChannelListFromPatten(const SeqRecord& record, int16_t& index,
                                                     int16_t& listPos);

class FullScreenSequence {
public:
    explicit FullScreenSequence(SeqLogFn log = {});

    // LoadFullscreenSEQ: the three records of user and window, read anew.
    void Load(const std::string& user, int16_t window);
    // Whether kind 1-3 has content (Usable); false for any other kind.
    bool CheckSEQContent(int16_t kind) const;
    // Takes the records just loaded and begins the lists again; for kind
    // 1-3 only when its record has content (and a channel record names a
    // split), else nothing changes and `refusedText` gets the kind's text.
    // False for a refused start or a kind outside 0-3.
    bool Start(int16_t kind, int32_t& refusedText);

    // One tick of the step timer while kind 1-3 runs: the next step when it
    // is due (the record has content, the dwell has passed, the panes are
    // connected and the streaming control is idle, asked last), with its
    // split; nothing otherwise. A step whose pattern is gone or whose
    // channel record names no split is logged and skipped for a dwell.
    struct Step {
        int16_t split = 0;
        SeqStep list;
        // The panes' captions are written again after the assignment.
        bool texts = false;
    };
    std::optional<Step> Due(int16_t kind, bool connectReady, const std::function<bool()>& busy);

    const SeqRecord& Record(int16_t kind) const;
    const SeqStep& StepList() const { return m_step; }
    int16_t PatternIndex() const { return m_patternIndex; }

private:
    void Log(const std::string& procedure, const std::string& description) const;

    SeqLogFn m_log;
    // The records last loaded, and those the running sequence steps on.
    std::array<SeqRecord, 3> m_loaded;
    std::array<SeqRecord, 3> m_records;
    SeqStep m_step{kEmptyEntry};
    int16_t m_patternIndex = -1;
    int16_t m_patternListPos = -1;
    // The monotonic time of the last step; none before the first.
    std::optional<std::chrono::microseconds> m_lastStep;
};

}  // namespace fullscreen
