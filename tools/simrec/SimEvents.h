// The simulated recorder's own event list and what it answers about it and
// about its recordings:
//   - plain-family CGI requests: the event search ("/event/searchevent.cgi"),
//     the event list by channels and type ("/system/searcheventpb.cgi"), the
//     first and last recording of a channel ("/system/searchpb.cgi") and the
//     channel states ("/camstatus.cgi"); times in these texts are the
//     calendar reading of UTC seconds;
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
