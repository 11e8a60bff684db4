// NTIC's row: the server number the camera gives a registration is the
// SetupId its removal sends back, and the refresh finds the server that
// already calls the address and keeps it alive, or registers the address.
#include <gtest/gtest.h>

#include "tests/session/camera/IoRowsSupport.h"

namespace ntictest {

using namespace iorows;
using Strings = std::vector<std::string>;

constexpr uint32_t kNtic = 12;
const std::string kIn = "/cgi-bin/InputTriggerHttpNotify.cgi?";
const std::string kMd = "/cgi-bin/MotionDetectionHttpNotify.cgi?";
const std::string kOk = Reply("OK\r\n");

std::string Entry(const std::string& url) {
    return Reply("Http Server Enable: 1\r\nHttpUrl: " + url + "\r\nKeepAlive: 60\r\n");
}
Strings Scans(int count) {
    Strings out;
    for (int i = 1; i <= count; ++i) out.push_back(kIn + "HttpServer=" + std::to_string(i));
    return out;
}
Strings Then(Strings a, const std::string& b) {
    a.push_back(b);
    return a;
}

TEST(IoRowsNtic, InitAcceptsEveryKind) {
    std::vector<int> all;
    for (int kind = 0; kind <= 17; ++kind) all.push_back(kind);
    EXPECT_EQ(AcceptedKinds(kNtic), all);
    EXPECT_EQ(Drive(kNtic, kIoSetOutput, 0, Output(0, 1), {kOk}).requests, Strings{"<none>"});
}

TEST(IoRowsNtic, RegistrationsReportTheServerNumber) {
    const std::string registration = kIn + "HttpUrl=http://127.0.0.9:8080/alarm";
    RunSetups({
        {"input answered with server 3",
         kNtic,
         kIoSetInput,
         Input(0, 1),
         {Reply("Http Server ID: 3\r\n")},
         {registration},
         1,
         3},
        {"motion registers on the inputs' CGI",
         kNtic,
         kIoSetMotion,
         Motion("10.1.2.3"),
         {Reply("OK\r\nHttp Server ID: 1\r\n")},
         {kIn + "HttpUrl=http://10.1.2.3/alarm"},
         1,
         1},
        {"no server number",
         kNtic,
         kIoSetInput,
         Input(0, 1),
         {Reply("Http Server ID: none\r\n")},
         {registration},
         kIoNoMark,
         0},
        {"no server at all",
         kNtic,
         kIoSetInput,
         Input(0, 1),
         {Reply("Error: table full\r\n")},
         {registration},
         kIoNoMark,
         0},
        {"the input removal sends server 3 back",
         kNtic,
         kIoRemoveInput,
         Removal(3),
         {kOk},
         {kIn + "Remove=3"},
         0,
         0},
        {"the motion removal", kNtic, kIoRemoveMotion, Removal(2), {kOk}, {kMd + "Remove=2"}, 0, 0},
        {"the clean-up removes every server",
         kNtic,
         kIoRemoveAll,
         None(),
         {kOk},
         {kIn + "Remove=1", kIn + "Remove=2", kIn + "Remove=3", kMd + "Remove=1", kMd + "Remove=2",
          kMd + "Remove=3"},
         0,
         0},
    });
}

TEST(IoRowsNtic, RefreshKeepsTheMatchingServerAliveOrRegisters) {
    const std::string mine = "http://127.0.0.9:8080/alarm";
    RunSetups({
        {"server 2 already calls the address",
         kNtic,
         kIoRefreshServer,
         Motion(),
         {Entry("http://10.9.9.9/other"), Entry(mine), kOk},
         Then(Scans(2), kIn + "KeepAlive=2"),
         0,
         0},
        {"server 1 does",
         kNtic,
         kIoRefreshServer,
         Motion(),
         {Entry(mine), kOk},
         Then(Scans(1), kIn + "KeepAlive=1"),
         0,
         0},
        {"none does: the address is registered",
         kNtic,
         kIoRefreshServer,
         Motion(),
         {Entry("http://10.9.9.9/other"), Reply("Http Server Enable: 0\r\n"),
          Entry("http://127.0.0.9:8080/other")},
         Then(Scans(3), kIn + "HttpUrl=" + mine),
         0,
         0},
        {"the camera keeps the default port out of the address",
         kNtic,
         kIoRefreshServer,
         Motion("127.0.0.9:80"),
         {Reply(""), Reply(""), Entry("http://127.0.0.9/alarm"), kOk},
         Then(Scans(3), kIn + "KeepAlive=3"),
         0,
         0},
        // Only the default port is left out: another port that starts with
        // 80 must be in the stored address.
        {"a port 8080 is not the default",
         kNtic,
         kIoRefreshServer,
         Motion("127.0.0.9:8080"),
         {Entry("http://127.0.0.9/alarm")},
         Then(Scans(3), kIn + "HttpUrl=" + mine),
         0,
         0},
        {"an entry cut short before its address",
         kNtic,
         kIoRefreshServer,
         Motion(),
         {Reply("HttpUrl:")},
         Then(Scans(3), kIn + "HttpUrl=" + mine),
         0,
         0},
    });
}

TEST(IoRowsNtic, Queries) {
    RunQueries({
        {"inputs", kNtic, kIoQueryInputs, {kOk}, {kIn + "KeepAlive=1"}, Found(1, 2, 2)},
        {"no inputs",
         kNtic,
         kIoQueryInputs,
         {Reply("", "HTTP/1.1 404 Not Found")},
         {kIn + "KeepAlive=1"},
         Found(0)},
        {"motion", kNtic, kIoQueryMotion, {kOk}, {kMd + "KeepAlive=1"}, Found(1)},
    });
}

}  // namespace ntictest
