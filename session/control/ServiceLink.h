// Service links: how one service of the session control reaches its
// recorder.
//
// A context holds two sessions of the session transport to the recorder,
// each carrying one media channel into a media cache: the receive half
// brings the recorder's replies and notifications in, the send half takes
// the control's commands out. The context opens both in a fixed handshake,
// watches them from a thread of its own, reopens them when they fail, and
// tells its owner module when the service became connected and when it was
// lost. The receive half's cache tells the owner module too when data comes
// after a read found none (MP_MSG_DATA_AVAILABLE), so its reader may sleep.
//
// Handshake of a half: RequestConnect → ConnectResponse 0 (session open) →
// setup command 17 (open the half's channel; the receive half's reply gives
// the send half its connection number and opens the send half) → command 18
// (receive half) or 19 (send half) for the MemoryID → LinkMemory →
// TransferMemory → streaming. Setup commands are 16 bytes of eight u16
// words: 0xA002 as a u32, the command, its argument, P, Q, the half, 0; the
// recorder's reply has the same layout with the answer in the argument word.
//
// Threads: the context's thread ("vcc_ServiceThread") handles every event
// of the transport and runs the supervision; the control's threads call the
// vcc_ functions below. The context's mutex guards the nodes' halves, the
// media caches and sessions, the read cursor and the send and read paths.
//
// Supervision (on the runtime clock): a node whose two halves are not both
// streaming 5 s after the receive half's open is torn down and reopened
// from the receive half 6 s after that open; a refused connect is retried
// the same way. The context's thread looks every 50 ms while any of that
// is to be timed, and sleeps until the transport's next event, an open or
// the end while every node streams both ways.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rt/Thread.h"

enum class HalfState : uint8_t {
    Closed = 0,
    Connecting = 1,
    SessionOpen = 2,
    ChannelRequested = 3,
    Streaming = 4,
};

inline constexpr int kServiceLinkLists = 6;
inline constexpr int kHalfReceive = 0;
inline constexpr int kHalfSend = 1;
inline constexpr uint16_t kServiceSetupMagic = 0xA002;
inline constexpr uint16_t kSetupOpenChannel = 17;
inline constexpr uint16_t kSetupReceiveMemory = 18;
inline constexpr uint16_t kSetupSendMemory = 19;
inline constexpr std::size_t kServiceHeaderSize = 12;

struct ServiceLinkHalf {
    uint16_t hostId = 0;
    uint16_t connection = 0;  // send half: assigned by the receive half's reply to 17
    uint32_t channelHandle = 0;
    int mediaCache = -1;
    int mediaSession = -1;
    uint16_t memoryId = 0;
    HalfState state = HalfState::Closed;
    bool retry = false;  // receive half: both halves must be reopened
    std::chrono::microseconds openTime{0};
};

struct ServiceLinkNode {
    std::string address;   // 255 characters
    std::string user;      // 127
    std::string password;  // 127
    uint16_t nodeId = 0;
    ServiceLinkHalf half[2];
};

struct ServiceLinkContext {
    std::string address;
    std::string localAddress;
    uint16_t port = 0;
    bool connectedReported = false;
    uint16_t module = 0;     // own module
    uint16_t transport = 0;  // the transport's module
    uint16_t owner = 0;      // the control's module
    uint16_t paramP = 0, paramQ = 0;
    std::atomic<bool> running{false};
    std::atomic<bool> stopping{false};
    std::unique_ptr<rt::Thread> thread;
    rt::Semaphore wake{0, 16};  // signalled by every message to the module
    std::recursive_mutex mutex;
    std::array<std::list<std::unique_ptr<ServiceLinkNode>>, kServiceLinkLists> lists;
    int cursorList = 0;
    std::size_t cursorNode = 0;
    uint16_t connectedId = 0, lostId = 0;
    uint32_t noticeValue = 0;
    std::vector<int> closingCaches;  // media caches to destroy once their channel let go
    bool mediaPools = false;         // this context holds a media pool reference
    bool dispatcher = false;         // this context holds a transport dispatcher reference
};

// The user data a half's transport events carry.
uint32_t ServiceLinkUserData(int half, int list, uint16_t nodeId);

// → 0, or -1 when the module or the transport's dispatcher cannot be had,
// or the host's own address cannot be learnt within a second (everything
// obtained is released).
int vcc_CreateServiceLinks(ServiceLinkContext** context, const std::string& address, uint16_t port,
                           const std::string& user, const std::string& password, uint16_t owner);
// → 0 when RequestConnect was posted, -1 otherwise.
int vcc_OpenServiceLink(ServiceLinkNode* node, ServiceLinkContext* context, int half);
// → 0 sent; -1 no context, or the send half's cache refused; -2 the send
// half is not streaming; -4 the send half's cache has no room now.
int vcc_SendServiceData(ServiceLinkContext* context, const uint8_t header[kServiceHeaderSize],
                        const void* data, uint32_t length);
// → 0 with a block (header filled, length set); -1 nothing waiting (length
// 0); -3 the buffer is too small (length set to the size needed; the block
// stays for the next call).
int vcc_ReadServiceData(uint8_t header[kServiceHeaderSize], ServiceLinkContext* context, void* buffer,
                        uint32_t* length);
// Closes both halves of every node; returns within about ten seconds even
// when the transport never answers (the media is then released unanswered).
int vcc_StopServiceLinks(ServiceLinkContext* context);
int vcc_DestroyServiceLinks(ServiceLinkContext** context);

// The first node of list 0 (the node of a recorder service).
ServiceLinkNode* vcc_FirstNode(ServiceLinkContext* context);
// How long vcc_StopServiceLinks waits for the halves to close: tries of 30 ms.
void vcc_SetStopPatience(int tries);
