// The first and last recorded time of every recorder channel, asked while
// the service window's flag bStartTimeQuery is -1 (from its load on, and
// again every 1500 s): plain-family recorders ("Zelm") channel by channel
// with "/system/searchpb.cgi", at most one request outstanding per recorder
// and one channel a tick; every other recorder with one GetChannelInfo
// command for all its channels, whose reply the command layer's parser
// stores. The times go into lFirstRecTime and lLastRecTime of the channel
// (its lCH_FirstTime and lCH_LastTime: the calendar reading of the
// recorder's own date and time).
//
// A plain request whose reply does not come within kAskAgainSec (lost,
// failed, or answering another channel) is asked again until it is
// answered, the last channel's too, so one lost reply does not hold the
// recorder until the next restart. When every reachable recorder is done
// (every channel asked, no plain reply awaited) the query ends
// (bStartTimeQuery 0) and onComplete runs: the retention pass starts there.
//
// Everything runs on the UI thread: Timer_GetStartTime on the window's 1 s
// timer, GetRecStartTime from the reply routing ("searchpb").
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class RecorderRequests;

// Per recorder index: a reply awaited, and the next channel index to ask.
struct StartTimeQueryItem {
    int16_t bWaiting = 0;  // -1 while a reply is awaited (or after a refused send)
    int16_t iNextCH = 0;   // the recorder is done when it equals iZelm_Maxchannel
};
extern std::array<StartTimeQueryItem, 16> g_StartTimeQuery;
// The service window's name for the same table.
inline std::array<StartTimeQueryItem, 16>& g_StartTimeFetch = g_StartTimeQuery;

class StartTimeQuery {
public:
    static constexpr int32_t kAskAgainSec = 30;
    static constexpr int32_t kRequestTimeoutSec = 10;
    using LogFn = std::function<void(const std::string& source, const std::string& message)>;

    // bStartTimeQuery: the window's flag (-1 while the query runs).
    StartTimeQuery(RecorderRequests& requests, int16_t& bStartTimeQuery, LogFn log = {},
                   std::function<void()> onComplete = {});

    // One tick; false once the program closes (the timer then stops).
    bool Timer_GetStartTime();
    // One plain request for channel index ch of recorder index rec.
    void RequestSearchPB(int16_t rec, int16_t ch);
    // A "searchpb" reply for channel index ch of recorder index rec.
    void GetRecStartTime(int16_t rec, int16_t ch, const std::string& reply);

    int16_t& bStartTimeQuery;

private:
    void Log(const std::string& source, const std::string& message) const;

    RecorderRequests& requests_;
    LogFn log_;
    std::function<void()> onComplete_;
    // Per recorder: UTC seconds of the last plain request and its channel
    // index (-1: none to ask again).
    std::array<int64_t, 16> sentAt_{};
    std::array<int16_t, 16> askedCH_{};
};
