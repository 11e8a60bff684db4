// A camera as the event set-up engine meets it, on loopback: the brand's
// answers to the queries and set-up requests that program it to call an
// HTTP address on its alarms, with the numbers a SYACIPM camera assigns to
// the servers and events it adds. A FlexWATCH, ACTi, Vivotek, TRENDnet,
// FitivsionV4, DynaColor, FOSCAM, QISDA or PSS camera answers its reads
// with the inputs it has and whether motion detection is on, and every
// change with a plain "OK" (FOSCAM: "ok."); FitivsionV4 numbers what it
// adds as SYACIPM does and deletes one event entry per removal request
// until it answers "NG scheduledel".
//
// The parameter-table families (AXIS and Raylios) number the servers,
// events and actions they add from firstServer, firstEvent and firstAction;
// NTIC keeps three notification servers that registrations fill and
// removals free.
//
//   fakehttp::EventSetupPersona cam(EventSetupPersona::Family::Syacipm);
//   cam.Start("127.0.0.16");
//   ... a job for 127.0.0.16:cam.Port() ...
//   cam.Log();   // "GET /enc-cgi/...", "POST /path body": every request
//
// Fault modes, for the request numbered k (0 = the first it receives) or for
// every request: a reply without the brand's success mark (NoMark), a body
// of "Error" (ErrorBody), no answer at all (Silence), and a close in the
// middle of the reply (CloseMidReply, after half the body its head
// announced).
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tools/fakehttp/FakeHttpDevice.h"

namespace fakehttp {

class EventSetupPersona {
public:
    enum class Family {
        Syacipm,
        Avtech,
        Pcc,
        Canon,
        Alinking,
        ThreeS,
        // AMTK (both prefixes), Zavio_2M, Gemtek (and GEMTEK_SINGLE), Compro,
        // ZAVIO (and Zavio264), Solvitek: EventSetupPersonaGroupA.cpp
        Amtk,
        Zavio2m,
        Gemtek,
        Compro,
        Zavio,
        Solvitek,
        // Cameras with parameter tables, fixed entries and numbered servers
        // (EventSetupPersonaTables.cpp).
        Axis,
        Raylios,
        Hunt,
        Syaciph,
        Sercomm,
        Ntic,
        Pixord,
        // Fixed-entry and service-restart brands (EventSetupPersonaFixed.cpp).
        Flexwatch,
        Acti,
        Vivotek,
        Trendnet,
        Fitivision,
        Dynacolor,
        Foscam,
        Qisda,
        Pss,
    };
    enum class Fault {
        None,
        NoMark,
        ErrorBody,
        Silence,
        CloseMidReply,
        TableFull,   // an "Error" body that says the camera's table is full ("err=-8")
        Unnumbered,  // an add taken with "OK" alone, without the number of the new entry
    };

    struct Options {
        std::string user = "admin";
        std::string password = "secret";
        int inputs = 2;        // digital inputs it reports
        bool motionOn = true;  // motion detection switched on (a mask area marked)
        int firstServer = 3;   // SYACIPM: the numbers it gives the first server and event it adds
        int firstEvent = 5;
        // AMTK, Zavio_2M, Gemtek, Compro, ZAVIO, Solvitek. A full table: AMTK
        // refuses event adds with "err=-8", Zavio_2M answers its server and
        // event adds "#Error: Exceed Max cnt". Gemtek: the event settings it
        // holds, by name ("MD", "DI"); removals take them away unless it
        // keeps them (and still says it removed them).
        bool tableFull = false;
        std::vector<std::string> settings;
        bool keepsSettings = false;
        // Parameter tables: the first action number it gives and the model
        // it reports ("207" has no "both" input condition).
        int firstAction = 1;
        std::string model = "221";
        // NTIC: the addresses its three notification servers call ("" for
        // a free one); a registration takes the first free one.
        std::vector<std::string> servers = {"", "", ""};
        int storedEvents = 0;  // FitivsionV4: event entries it holds before the first removal
    };

    explicit EventSetupPersona(Family family);
    EventSetupPersona(Family family, Options options);
    ~EventSetupPersona();
    EventSetupPersona(const EventSetupPersona&) = delete;
    EventSetupPersona& operator=(const EventSetupPersona&) = delete;

    bool Start(const std::string& address = "127.0.0.1");
    void Stop();
    uint16_t Port() const { return m_http.Port(); }

    std::vector<RecordedRequest> Requests() const { return m_http.Requests(); }
    // Every request as "METHOD target", and " body" after it when it had one.
    std::vector<std::string> Log() const;
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
        return m_http.WaitForRequests(count, limit);
    }
    void FailRequest(std::size_t index, Fault fault);
    void FailAll(Fault fault);

private:
    void Answer(const RecordedRequest& request, Route& route);
    std::string Body(const std::string& target);
    // AMTK, Zavio_2M, Gemtek, Compro, ZAVIO, Solvitek (under m_m); their
    // own status lines and heads.
    bool GroupA() const;
    std::string GroupABody(const RecordedRequest& request);
    void GroupAHead(Route& route) const;
    std::string TableBody(const std::string& target);
    // The answers of the fixed-entry families (under m_m).
    std::string FixedEntryBody(const std::string& target);
    int m_fixedEvents = -1;  // FitivsionV4's event entries; -1 until the first request

    Family m_family;
    Options m_options;
    FakeHttpDevice m_http;
    mutable std::mutex m_m;
    std::size_t m_seen = 0;
    std::map<std::size_t, Fault> m_faults;
    Fault m_all = Fault::None;
    int m_nextServer = 0;
    int m_nextEvent = 0;
    std::vector<std::string> m_settings;  // Gemtek's event settings now
    int m_nextAction = 0;
};

}  // namespace fakehttp
