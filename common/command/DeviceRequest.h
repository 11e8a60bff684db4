// One request to a device as the windows ask it, and how it ended: the
// values DeviceRequestRunner carries (common/command/DeviceRequestRunner.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What a request asks: a plain CGI path (query included), an XML command or
// a group command of the brand's template, its time-out and whether it only
// reads.
struct DeviceRequest {
    enum class Carrier : uint8_t { Cgi, Xml, Group };
    // A read may be given up by the operator (it changes nothing on the
    // device); a write, once sent, is waited for to its end.
    enum class Access : uint8_t { Read, Write };

    static constexpr int32_t kXmlTimeoutSec = 60;

    Carrier carrier = Carrier::Cgi;
    std::string text;  // the CGI path, or the XmlCommand
    int32_t timeoutSec = 60;
    Access access = Access::Read;
    // A group command: the template's group, the video id it addresses and
    // how many of its items (0 .. itemCount - 1) the reply brings back.
    int32_t group = 0;
    int32_t videoId = 0;
    int32_t itemCount = 0;
    // A group command that sets: its items (number, value) in the order set.
    std::vector<std::pair<int32_t, std::string>> setItems{};

    // A plain CGI request (its reply rules: ModuleCGI::CleanReply).
    static DeviceRequest Cgi(std::string path, int32_t timeoutSec, Access access);
    // An XML command posted as its TransmitBody, with the XML time-out.
    static DeviceRequest Xml(std::string xmlCommand, Access access);
    // A group command that reads.
    static DeviceRequest Group(int32_t group, int32_t videoId, int32_t itemCount, int32_t timeoutSec);
    // A group command that sets `items`: a write.
    static DeviceRequest GroupSet(int32_t group, int32_t videoId,
                                  std::vector<std::pair<int32_t, std::string>> items, int32_t timeoutSec);
};

// How a request ended.
enum class DeviceOutcome : uint8_t {
    Reply,         // the device answered: DeviceReply::text
    Refused,       // the control did not take the request (no handle, no control, bad address)
    Failed,        // the control ended it without a reply, or the reply was too long
    Unauthorised,  // the control ended it as refused by the device's account check
    TimedOut,      // no answer within the request's time-out
    Cancelled,     // a read the operator gave up: taken as no reply
};

struct DeviceReply {
    DeviceOutcome outcome = DeviceOutcome::Failed;
    std::string text;                  // the reply; empty for every other outcome (and for a group command)
    std::vector<std::string> items{};  // a group command's items, by number (Reply only)
    // The control's status when it refused the request or ended it without
    // a reply (negative; the time-out's own when the runner ended it), else 0.
    int32_t code = 0;

    bool Ok() const { return outcome == DeviceOutcome::Reply; }
};
