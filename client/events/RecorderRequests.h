// How the synchronisation steps of the service window reach the recorders.
// Every request is asynchronous: it is kept in the transmit table under a
// kind and the recorder's number, and its completion comes back on the UI
// thread through the reply routing (a plain reply to its handler by user
// data, an XML reply to its parser by UserData, then RequestCompleted with
// the kind). Nothing here waits for a recorder.
//
//   HostRecorderRequests requests;   requests.SetHost(&host);
//   requests.GeneralCGI(rec, "/system/searchpb.cgi?...", "searchpb,3-8", "searchpb", 10);
//   requests.TransmitCommand(rec, Module_XML::TransmitBody(xml), "EVENTQUERY_OPEN");
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/command/ModuleCGI.h"

namespace FormCom {
class Host;
}

class RecorderRequests {
public:
    virtual ~RecorderRequests() = default;
    // A plain CGI request to recorder index rec with its own time-out.
    // → the transmit-table entry, -1 when the request was refused.
    virtual int16_t GeneralCGI(int16_t rec, const std::string& path, const std::string& userData,
                               const std::string& kind, int32_t timeoutSec) = 0;
    // An XML command, body "type=action&xml=..." (Module_XML::TransmitBody).
    // → the transmit-table entry, -1 when the request was refused.
    virtual int16_t TransmitCommand(int16_t rec, const std::string& body, const std::string& kind) = 0;
    // The same to the recorder's address as configured, a host name left to
    // the device command control (the triggers' and manual recording's XML
    // commands).
    virtual int16_t TransmitAsConfigured(int16_t rec, const std::string& body, const std::string& kind) {
        return TransmitCommand(rec, body, kind);
    }

    // The bare requests, for a caller that keeps its own pending entry:
    // each returns the control's handle (kept in the entry, whose completion
    // the table's tick routes), negative when refused.
    // A group command of the own recorders' brand that writes `items`.
    virtual int32_t SetGroupCgi(int16_t /*rec*/, int32_t /*group*/,
                                const std::vector<std::string>& /*items*/) {
        return -1;
    }
    // A group command of the own recorders' brand that reads, bounded by
    // its own time-out.
    virtual int32_t GetCGIGroupCommand(int16_t /*rec*/, int32_t /*group*/, int32_t /*timeoutSec*/) {
        return -1;
    }
    // An XML command body as above.
    virtual int32_t GetCGITransmitCommand(int16_t /*rec*/, const std::string& /*body*/) { return -1; }
};

// The dotted address of a recorder's address text. A dotted text is its own
// answer; a host name is looked up on a worker thread, so the UI thread
// never waits on the resolver: until the look-up has an answer (and for a
// minute after one failed) the name has no address and requests to it are
// refused. Workers are joined when the object goes.
class HostNames {
public:
    static constexpr int64_t kRetryFailedSec = 60;

    HostNames() = default;
    ~HostNames();
    HostNames(const HostNames&) = delete;
    HostNames& operator=(const HostNames&) = delete;

    // The dotted address, or "" while none is known.
    std::string Address(const std::string& host);
    // True while the look-up of a host name runs (a dotted text never does).
    bool Busy(const std::string& host);

private:
    struct Entry {
        std::string address;
        bool busy = false;
        int64_t failedAt = 0;  // monotonic seconds of the last failed look-up; 0 none
    };
    std::mutex mutex_;
    std::map<std::string, Entry> names_;
    std::vector<std::thread> workers_;
};

// The requests through the component host's device command control.
class HostRecorderRequests final : public RecorderRequests {
public:
    explicit HostRecorderRequests(FormCom::Host* host = nullptr) : host_(host) {}
    void SetHost(FormCom::Host* host) { host_ = host; }

    int16_t GeneralCGI(int16_t rec, const std::string& path, const std::string& userData,
                       const std::string& kind, int32_t timeoutSec) override;
    int16_t TransmitCommand(int16_t rec, const std::string& body, const std::string& kind) override;
    int16_t TransmitAsConfigured(int16_t rec, const std::string& body, const std::string& kind) override;
    int32_t SetGroupCgi(int16_t rec, int32_t group, const std::vector<std::string>& items) override;
    int32_t GetCGIGroupCommand(int16_t rec, int32_t group, int32_t timeoutSec) override;
    int32_t GetCGITransmitCommand(int16_t rec, const std::string& body) override;
    // The group commands above for one channel (videoId: the channel's id
    // on the recorder).
    int32_t SetChannelGroup(int16_t rec, int32_t group, int32_t videoId,
                            const std::vector<std::string>& items);
    int32_t GetChannelGroup(int16_t rec, int32_t group, int32_t videoId, int32_t timeoutSec);

    // The resolver the requests use; the discovery notice reads it too.
    HostNames& Names() { return names_; }

private:
    // The recorder's address (resolved), port and account; false when the
    // request cannot go out now.
    bool Reachable(int16_t rec, ModuleCGI::Target& to);

    FormCom::Host* host_;
    HostNames names_;
};
