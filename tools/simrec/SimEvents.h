// The simulated recorder's own event list and what it answers about it and
// about its recordings:
//   - plain-family CGI requests: the event search ("/event/searchevent.cgi"),
//     the event list by channels and type ("/system/searcheventpb.cgi"), the
//     first and last recording of a channel ("/system/searchpb.cgi" with
//     "numbofseg=1&ret=ok"), the recording map of channels over a window
//     ("/system/searchpb.cgi" with "starttime", "endtime", "numbofseg" and
//     "showmsec": one line a channel, the times with milliseconds when
//     "showmsec=1"), the user id ("/system/getuid.cgi") and the channel
//     states ("/camstatus.cgi"); times in these texts are the calendar
//     reading of UTC seconds;
//   - XML commands of the event queries: EVENTQUERY_OPEN (16385), _SEARCH
//     (16387), _NEXT (16388), _CLOSE (16386), the query without id
//     EVENTQUERY_NOID (16394), and GetChannelInfo (28680) with each channel's
//     first and last recorded time.
// Lists are in ascending time (then channel); a page holds at most the
// count asked (at most 1000).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/fakehttp/FakeHttpDevice.h"
#include "tools/simrec/SimRecorder.h"

namespace simrec {

// The whole of `text` as a decimal integer, or `fallback`.
int64_t Number(const std::string& text, int64_t fallback);

// The recording map of [begin, end] in `count` equal segments, one
// character each: '1' where a recording covers part of the segment, '0'
// elsewhere. The end counts as the window's last second when that divides
// the window evenly (month windows), else as one second after it (hours
// and days). Empty for a window or count that makes no map.
std::string RecordingMap(const std::vector<Recording>& recordings, int64_t begin, int64_t end, int64_t count);

// The answer of a plain-family request, or nothing when the target is not
// one of them.
std::optional<std::string> PlainAnswer(const fakehttp::RecordedRequest& request,
                                       const std::vector<LoggedEvent>& events,
                                       const std::vector<ChannelSetup>& channels);

// The open event queries of one recorder and the XML commands about events
// and recorded times. Not thread-safe: the recorder runs its handlers one at
// a time.
class EventQueries {
public:
    // The reply of command `c` (ids above), or nothing for another id.
    std::optional<Reply> Handle(const Command& c, const std::vector<LoggedEvent>& events,
                                const std::vector<ChannelSetup>& channels);
    std::size_t OpenQueries() const { return queries_.size(); }

private:
    struct Query {
        std::vector<LoggedEvent> found;
        std::size_t next = 0;
    };
    std::map<int, Query> queries_;
    int nextId_ = 1;
};

}  // namespace simrec
