// Host name resolution for the session transport: asynchronous IPv4 (A)
// look-ups through the workstation's name servers.
//
// The module is process-wide and reference counted (DNS_Init / DNS_Shutdown).
// It reads up to 10 name servers from /etc/resolv.conf at start and again
// every 60 seconds (a failed refresh keeps the servers it had and tries
// again 60 seconds later). A query goes to every server at once; an
// unanswered one is sent once more after 3 s and fails with rt::kTimedOut
// 3 s after that. Answers are kept for at most 10 s and a repeated query
// within that time is answered at once, from inside DNS_Query.
//
// The handler runs on the module's own thread ("dns"), or inside DNS_Query
// for an answer from the cache, with the module's lock held: it must only
// hand the result on (post it), never wait. After DNS_CancelQuery or
// DNS_Shutdown returns, the cancelled queries' handlers never run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "session/dns/DnsMessage.h"

namespace dns {

struct DnsQueryRecord;

// (user data, status, addresses): status 0 with the result, else a nonzero
// status (rt::kTimedOut, the DNS_STATUS_* values) and no result.
using DnsResolvedHandler = std::function<void(void* userData, int status, const DnsAddressResult* result)>;

// Where the name servers come from; tests point it at their own file and a
// fake server's port. Takes effect at the next first DNS_Init.
struct DnsSettings {
    std::string resolvConf = "/etc/resolv.conf";
    uint16_t port = 53;
};
void DNS_SetSettings(const DnsSettings& settings);

inline constexpr std::size_t DNS_MAX_SERVERS = 10;
inline constexpr int DNS_QUERY_RECORDS = 127;

// 0 started (or counted); -1 the name servers could not be read (nothing
// stays started).
int DNS_Init();
// 0 stopped; 1 still in use (count lowered); -3 not started.
int DNS_Shutdown();
// 0 (`*record` set while the query runs, null when it was answered at
// once); -3 not started; -2 stopping; -1 no free record, or the name cannot
// be asked for (empty, 128 characters or more, a bad label).
int DNS_Query(const std::string& name, DnsQueryRecord** record, void* userData, DnsResolvedHandler handler);
// 0; 1 when no query at all is active; -3 not started; -2 stopping. A
// record whose answer already came changes nothing.
int DNS_CancelQuery(DnsQueryRecord* record);
// As DNS_CancelQuery, but only while the record still serves the query that
// was started with `userData`: a caller that may hold a record after its
// answer came (when the record can already serve someone else) cancels with
// this form.
int DNS_CancelQuery(DnsQueryRecord* record, void* userData);

// Re-reads the name servers now: 0, or -1 when none could be read (the
// previous ones stay in use).
int DNS_UpdateNameServers();
std::vector<std::string> DNS_NameServers();
std::size_t DNS_ActiveQueries();
// How many timed refreshes of the name servers have run since the start.
int DNS_RefreshCount();

// The IPv4 name servers of a resolv.conf text, at most 10, in file order.
std::vector<std::string> DnsParseResolvConf(const std::string& text);

}  // namespace dns
