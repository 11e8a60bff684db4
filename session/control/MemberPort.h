// What the control's smaller members (backup jobs, device search,
// detection simulations, previews) need of the control itself: the facts
// of a service, sending a command to it, and posting a record for the
// host's drain.
//
// Lock order: the service-table lock before any lock of these members;
// a member's own lock is never held while it calls the port.
#pragma once

#include <cstdint>
#include <string>

struct ServiceFacts {
    int state = 0;
    int type = -1;  // -1 undetermined, 0 recorder, 1 camera
    std::string address;
    uint16_t port = 0;  // the media port
    // The login of the service's own record (a camera service's backup
    // asks the device itself for its playback user id).
    uint16_t httpPort = 0;
    std::string user, password;
};

class MemberPort {
public:
    virtual ~MemberPort() = default;
    // → false when the id is outside 0..127 or has no record.
    virtual bool Service(int id, ServiceFacts* facts) = 0;
    // pcc_SendServiceXml with the text and its terminating zero: 1 sent, 0
    // not sent, -1 the service is not ready.
    virtual int Send(int service, const std::string& text, uint32_t tag) = 0;
    // A record for the host's drain (dropped when the channel is full).
    virtual void Post(uint16_t type, const void* data, uint32_t length) = 0;
    // Hands a backup command to a camera service's translator: 1 taken.
    virtual int CameraBackupRange(int service, const std::string& text, bool avi) = 0;
};
