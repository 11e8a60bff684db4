// A camera of one brand family as the camera event receiver meets it, on
// loopback: the family's probe and set-up answers on its HTTP port, and its
// alarm stream on a second listener whose port the set-up answers report
// (for the families that read the stream port from the camera; the others
// stream on the HTTP port).
//
//   fakehttp::CameraPersona cam(CameraPersona::Family::Syaciph);
//   cam.Start("127.0.0.17");
//   ... a watch of 127.0.0.17:cam.HttpPort() ...
//   cam.Requests();           // the set-up and probe requests, in order
//   cam.StreamConnections();  // the receiver's stream connections
//
// Fault modes: one request (by its number) or every request answered 401,
// 404 or 204, closed without a reply, or never answered; the stream's open
// connections reset, its connects refused; a HikVision camera restarts after
// its reboot request (stream connects refused until FinishRestart()).
//
// The alarm stream: the family's stream request (exact path, authorised) is
// answered with the family's head and kept open; SYACIPH's stream reads
// nothing and Provideo's reads the Base64 credentials first. The test then
// writes the family's messages into it:
//
//   cam.PushMotion();              // motion starts, as the family writes it
//   cam.PushInput(0, true);        // input 0 becomes active
//   cam.Push(cam.MotionEvent(false).substr(0, 5));  // a message in pieces
//
// SONY and Ingrasys open the stream with a part that states every input;
// the inputs and motion keep their state across reconnects. Stream fault
// modes: a stall (the next push sends only its first bytes until Resume()),
// garbage, a reset (ResetStream()) and an orderly close (CloseStream()).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/fakehttp/FakeHttpDevice.h"

namespace fakehttp {

class CameraPersona {
public:
    enum class Family {
        Sony,
        Etrovision,
        Syaciph,
        IQinVision,
        Ingrasys,
        Provideo,
        HikVision,
        Cnb,
        Etrovision2M,
        Fuho
    };
    enum class Fault { None, Unauthorized, NotFound, NoContent, CloseWithoutReply, Silence };

    struct Options {
        std::string user = "admin";
        std::string password = "secret";
        int inputs = 2;                    // digital inputs the camera reports
        bool motionOn = true;              // its motion detection is switched on
        std::string sonyAlarmData = "on";  // SONY's system inquiry: "on", "off", or "" for none
        std::string cnbPlatform = "IPM-6200";
        uint16_t streamPort = 0;  // the stream listener's port (0: a free one; HikVision streams on 80)
        bool stream = true;       // opens the stream listener (a probe needs none)
    };

    explicit CameraPersona(Family family);
    CameraPersona(Family family, Options options);
    ~CameraPersona();
    CameraPersona(const CameraPersona&) = delete;
    CameraPersona& operator=(const CameraPersona&) = delete;

    // Listens on `address` (dotted loopback IPv4). False when the HTTP port
    // cannot be opened; the stream listener's failure shows in StreamListening().
    bool Start(const std::string& address = "127.0.0.1");
    void Stop();

    Family GetFamily() const noexcept { return m_family; }
    const Options& GetOptions() const noexcept { return m_options; }
    uint16_t HttpPort() const { return m_http.Port(); }
    // Where its alarm stream is: the HTTP port, or the second listener's.
    uint16_t StreamPort() const;
    bool StreamListening() const;

    // The set-up and probe requests so far (the stream's connections send none).
    std::vector<RecordedRequest> Requests() const;
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds limit) const;
    // The request numbered `index` (0 = the first it receives) gets the fault.
    void FailRequest(std::size_t index, Fault fault);
    // Every request from now on gets the fault (None: answered again), the
    // stream's included.
    void FailAll(Fault fault);

    // The receiver's stream connections, in order: the client's port and
    // whether it is open.
    std::vector<FakeHttpDevice::ConnectionRecord> StreamConnections() const;
    bool WaitForStreamConnections(std::size_t count, std::chrono::milliseconds limit) const;
    // Resets every open stream connection.
    void ResetStream();
    // Stops the stream listener (connects are refused; the port stays the
    // camera's) or opens it again on the same port.
    bool RefuseStream(bool refuse);
    // HikVision: true from its reboot request until FinishRestart().
    bool Restarting() const;
    bool FinishRestart();

    // ---- the alarm stream
    // The path of the family's stream request ("" for the two that send none).
    std::string StreamPath() const;
    // What each stream connection sent: its request as received, or the
    // greeting of a stream without one.
    std::vector<std::string> StreamRequests() const;
    // Waits (real time, bounded) until `count` streams have opened so far,
    // each ready for pushes.
    bool WaitForStream(std::size_t count, std::chrono::milliseconds limit) const;
    std::size_t OpenStreams() const;
    // The bytes the family sends for a change (its state changes with it);
    // empty where the family sends nothing for it.
    std::string MotionEvent(bool on);
    std::string InputEvent(int input, bool on);
    // Bytes no family's stream knows, as one line of 32 bytes.
    static std::string Garbage();
    // Writes into the open streams; false when none took the bytes.
    bool Push(const std::string& bytes);
    bool PushMotion(bool on = true) { return Push(MotionEvent(on)); }
    bool PushInput(int input, bool on = true) { return Push(InputEvent(input, on)); }
    bool PushGarbage() { return Push(Garbage()); }
    // The next push sends its first `bytes` and holds the rest until Resume().
    void StallAfter(std::size_t bytes);
    bool Resume();
    // Ends the open streams with an orderly close.
    void CloseStream();

private:
    void Answer(const RecordedRequest& request, Route& route);
    // Applies a fault to the answer; false for none.
    static bool Faulty(Fault fault, Route& route);
    std::string Body(const RecordedRequest& request, int& status) const;
    bool StreamOnHttpPort() const;
    bool OpenStream();
    FakeHttpDevice* StreamDevice() const;
    // The stream's answer: head and the first bytes.
    void StreamAnswer(const RecordedRequest& request, Route& route);
    std::string SonyPart(const std::string& lines) const;
    std::string IngrasysPart() const;
    // The family's message of a change of motion (input -1) or of an input,
    // in the state after it (`before`: the inputs before it).
    std::string Message(int input, bool on, uint32_t before) const;

    Family m_family;
    Options m_options;
    std::string m_address;
    FakeHttpDevice m_http;
    std::unique_ptr<FakeHttpDevice> m_stream;  // its log lasts while it refuses
    bool m_streamOpen = false;
    uint16_t m_streamPort = 0;
    mutable std::mutex m_m;
    std::size_t m_seen = 0;
    std::map<std::size_t, Fault> m_faults;
    Fault m_all = Fault::None;
    std::atomic<bool> m_restarting{false};
    // The stream's state (under m_m).
    bool m_motion = false;
    uint32_t m_inputs = 0;  // bit n: input n active
    std::size_t m_stallAfter = 0;
    std::string m_held;
};

}  // namespace fakehttp
