// The camera search's rules on a scripted recorder: which request each
// device type sends to the recorder of the boxes, which replies replace the
// list (and which leave it, with their log line), the cameras left out,
// the limit of the list, and what a pick hands back.
#include "setup/recorders/SearchLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/data/SetupRecords.h"
#include "tests/setup/recorders/ScriptedRequests.h"
#include "tests/support/TempAppPath.h"

namespace {

// Feeds made-up recorder replies to SearchLogic and checks the camera list, the log lines and the
// picks that result. The helpers build the reply texts, plain lines for most device types and XML
// for Zelm740, and the fixture plays the recorder through ScriptedRequests. A click on search
// sends one request and leaves the logic busy until the test answers it; the answer then replaces
// the list or leaves it with a log line. The list carries over from one search to the next within
// a test, and several tests rely on that to prove that a bad reply changed nothing.
DeviceReply SearchText(std::string text) {
    return {DeviceOutcome::Reply, std::move(text)};
}

// A camera line of the plain reply: maker, model, hardware address,
// address, port, four unused fields, brand code.
std::string SearchLine(const std::string& ip, const std::string& port = "80", const std::string& brand = "1",
                       const std::string& model = "M1") {
    return "Maker," + model + ",00:aa," + ip + "," + port + ",255.255.255.0,1,name,0," + brand;
}

// The ID is the same 8194 that the search command carries. RET "0" is the accepted answer; another
// value, such as the "1001" used below, makes it a refusal.
std::string SearchXml(const std::string& children, const std::string& ret = "0") {
    return "<RESPONSE TYPE=\"CMD\" ID=\"8194\" RET=\"" + ret + "\">" + children + "</RESPONSE>";
}

// Has no element for a brand code, which is why cameras found this way have an empty brand cell.
std::string SearchDevice(const std::string& ip, const std::string& port) {
    return "<Device><IP>" + ip + "</IP><NetMask>255.0.0.0</NetMask><HTTPPort>" + port +
           "</HTTPPort><Manufacturer>Mk</Manufacturer><Model>Md</Model><DeviceType>2</DeviceType>"
           "<DeviceName>n</DeviceName><MACAddress>00:bb</MACAddress></Device>";
}

// Wires a SearchLogic to scripted requests and collects what it picks. `logic` holds a pointer to
// `requests`, so `requests` is declared first and outlives it. The setup records are reset before
// and after each test because they are shared by the whole process.
class SearchLogicTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        SetupRecords::Reset();
        recorder = {"10.1.2.3", "8080", "admin", "rec-pw", "Zelm"};
        // The recorder is read through a callback, so a test can change `recorder` between two
        // searches and the next one uses the new values.
        logic = std::make_unique<SearchLogic>(SearchLogic::Seams{
            &requests, [this] { return recorder; },
            [this](const SearchLogic::Camera& c) { picked.push_back(c); }, [this] { ++changes; }});
    }
    void TearDown() override { SetupRecords::Reset(); }

    // One search answered with `reply` → the log lines it wrote.
    std::string Search(const DeviceReply& reply) {
        // The log only grows, so its length before the search marks where this search's own lines
        // begin.
        const std::size_t before = appPath_.LogText().size();
        logic->CmdResearch_Click();
        // Nothing is answered while the request is being sent; the reply arrives here, after the
        // click has returned. A search that sent nothing simply finds no open request.
        requests.AnswerAll([&reply](const DeviceRequest&) { return reply; });
        EXPECT_FALSE(logic->Busy());
        return appPath_.LogText().substr(before);
    }
    std::vector<std::string> ListedIps() const {
        std::vector<std::string> ips;
        for (const auto& c : logic->Cameras()) ips.push_back(c.ip);
        return ips;
    }

    recorderstest::ScriptedRequests requests;
    SearchLogic::Recorder recorder;
    std::unique_ptr<SearchLogic> logic;
    std::vector<SearchLogic::Camera> picked;
    int changes = 0;
};

// Only a reply listing cameras replaces the list; every other leaves it as
// it was, with its one log line.
TEST_F(SearchLogicTest, OnlyARepliesCamerasReplaceTheList) {
    const std::string a = SearchLine("10.0.0.1"), b = SearchLine("10.0.0.2");
    struct Case {
        const char* what;
        DeviceReply reply;
        std::vector<std::string> listed;  // empty: the earlier list is kept
        const char* logged;               // nullptr: no log line
    };
    // The first line must be exactly "OK": "OK\r" counts as no OK, although the camera lines after
    // it may end in a carriage return. Blank lines, with or without one, are skipped.
    const Case cases[] = {
        {"no reply", SearchText(""), {}, "Search result : Empty"},
        {"timed out", {DeviceOutcome::TimedOut, {}}, {}, "Search result : Empty"},
        {"failed", {DeviceOutcome::Failed, {}}, {}, "Search result : Empty"},
        {"OK alone", SearchText("OK"), {}, "Search result : Only OK"},
        {"OK and blank lines", SearchText("OK\n\n\r\n\n"), {}, "Search result : Only OK"},
        {"OK with a carriage return", SearchText("OK\r\n" + a + "\r\n"), {}, "Search result : No OK"},
        {"not OK", SearchText("ERROR\n" + a), {}, "Search result : No OK"},
        {"trailing blank lines",
         SearchText("OK\n" + a + "\n" + b + "\n\n\r\n"),
         {"10.0.0.1", "10.0.0.2"},
         nullptr},
        {"a blank line between", SearchText("OK\n" + a + "\n\n" + b), {"10.0.0.1", "10.0.0.2"}, nullptr},
        {"lines ended by carriage returns",
         SearchText("OK\n" + a + "\r\n" + b + "\r\n"),
         {"10.0.0.1", "10.0.0.2"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Search(SearchText("OK\n" + SearchLine("10.9.9.9"))), "");
        const int revision = logic->Revision();
        const std::string log = Search(c.reply);
        const std::vector<std::string> expected =
            c.listed.empty() ? std::vector<std::string>{"10.9.9.9"} : c.listed;
        EXPECT_EQ(ListedIps(), expected);
        // The revision may move only when the list was replaced, so whoever watches it does not
        // redraw for a failed search.
        EXPECT_EQ(logic->Revision() != revision, !c.listed.empty());
        if (c.logged == nullptr) {
            EXPECT_EQ(log, "");
        } else {
            EXPECT_NE(log.find(SearchLogic::kSource), std::string::npos) << log;
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
            // One failed search, one line: the reason must not be logged twice.
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        }
    }
    // A carriage return ends a line, it is not part of the brand code.
    EXPECT_EQ(logic->Cameras()[1].brand, "1");
}

// Checks the grid's columns and the order of the cells, which differs from the order in the reply:
// the address comes fourth in a line but second in a row, after the number.
TEST_F(SearchLogicTest, TheListHoldsTheCellsOfEachCameraUnderItsHeader) {
    // Nine fields, so it stops just before the brand code. The camera is still listed.
    const std::string nine = "Short,M9,00:cc,10.0.0.9,81,m,t,n,0";
    Search(SearchText("OK\n" + SearchLine("10.0.0.1", "8080", "55", "Dome") + "\n" + nine + "\n"));
    const GridSpec& g = logic->CameraList();
    ASSERT_EQ(g.columns.size(), 7u);
    using Module_PublicFunction::GetLangText;
    // Text 381 heads two columns, the maker and the brand code.
    const std::vector<std::string> headers = {"",
                                              GetLangText(379),
                                              GetLangText(381),
                                              GetLangText(382),
                                              GetLangText(551),
                                              GetLangText(383),
                                              GetLangText(381)};
    // The last two columns, hardware address and brand code, have width 0: they take no room but
    // their cells are still filled.
    const std::vector<int32_t> widths = {400, 2000, 2000, 2000, 1000, 0, 0};
    for (std::size_t c = 0; c < 7; ++c) {
        EXPECT_EQ(g.columns[c].header, headers[c]) << c;
        EXPECT_EQ(g.columns[c].twips, widths[c]) << c;
    }
    EXPECT_EQ(g.columns[0].align, GridSpec::Align::Centre);
    EXPECT_TRUE(g.look.rowSelection);
    EXPECT_TRUE(g.look.resizableColumns);
    ASSERT_EQ(g.rows.size(), 2u);
    const auto cells = [&g](std::size_t r) {
        std::vector<std::string> out;
        for (const auto& cell : g.rows[r].cells) out.push_back(cell.text);
        return out;
    };
    EXPECT_EQ(cells(0), (std::vector<std::string>{"1", "10.0.0.1", "Maker", "Dome", "8080", "00:aa", "55"}));
    EXPECT_EQ(cells(1), (std::vector<std::string>{"2", "10.0.0.9", "Short", "M9", "81", "00:cc", ""}))
        << "a line of nine fields has no brand code";
}

// Eight cameras, of which the 1st, 6th and 8th are kept. Unusable are an empty address, the ports
// "x", "70000" and "0", and the brand code "b".
TEST_F(SearchLogicTest, CamerasThatWouldFillTheBoxesWithGarbageAreLeftOutAndLogged) {
    const std::string reply = "OK\n" + SearchLine("10.0.0.1") + "\n" + SearchLine("") + "\n" +
                              SearchLine("10.0.0.3", "x") + "\n" + SearchLine("10.0.0.4", "70000") + "\n" +
                              SearchLine("10.0.0.5", "80", "b") + "\n" + "Maker,M,00:aa,10.0.0.6" + "\n" +
                              SearchLine("10.0.0.7", "0") + "\n" + SearchLine("10.0.0.8") + "\n";
    const std::string log = Search(SearchText(reply));
    // The 6th line ends after the address. A port that is missing is accepted and one that is
    // wrong is not.
    EXPECT_EQ(ListedIps(), (std::vector<std::string>{"10.0.0.1", "10.0.0.6", "10.0.0.8"}));
    EXPECT_EQ(logic->Cameras()[1].httpPort, "") << "a missing port leaves its cell empty";
    EXPECT_EQ(logic->CameraList().rows[2].cells[0].text, "3") << "numbered as listed";
    // One line for each camera left out, five in all.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5) << log;
    for (const char* line : {"camera 2 left out, no address", "camera 3 left out, its HTTP port",
                             "camera 4 left out, its HTTP port", "camera 5 left out, its brand code",
                             "camera 7 left out, its HTTP port"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

    // Nothing usable: the list stays.
    Search(SearchText("OK\n" + SearchLine("") + "\n"));
    EXPECT_EQ(logic->Cameras().size(), 3u);
}

// Sends 300 cameras, 44 over the limit. The first 256 are kept in the order of the reply.
TEST_F(SearchLogicTest, AtMost256CamerasAreListed) {
    std::string reply = "OK\n";
    // Splitting at 250 keeps each part of the address in range and every address different.
    for (int k = 0; k < 300; ++k)
        reply += SearchLine("10.0." + std::to_string(k / 250) + "." + std::to_string(k % 250)) + "\n";
    const std::string log = Search(SearchText(reply));
    ASSERT_EQ(logic->Cameras().size(), 256u);
    EXPECT_EQ(logic->CameraList().rows.size(), 256u);
    // The last one kept has k = 255: 255 / 250 = 1 and 255 % 250 = 5.
    EXPECT_EQ(logic->Cameras().back().ip, "10.0.1.5");
    EXPECT_NE(log.find("more than 256 cameras"), std::string::npos) << log;
    // The surplus is reported once, not once per camera.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
}

// Covers the choice between the plain and the XML request, the target taken from the boxes, and
// the cases in which a click sends nothing.
TEST_F(SearchLogicTest, TheRecorderOfTheBoxesIsAskedByItsDeviceType) {
    struct Case {
        const char* type;
        bool xml;
    };
    // The type is compared with its case: "zelm740" gets the plain request, as an empty or another
    // type does, and only "Zelm740" gets XML.
    for (const Case c : {Case{"Zelm", false}, Case{"CaddowVorn", false}, Case{"", false},
                         Case{"zelm740", false}, Case{"Zelm740", true}}) {
        SCOPED_TRACE(c.type);
        recorder.deviceType = c.type;
        requests.sent.clear();
        logic->CmdResearch_Click();
        ASSERT_EQ(requests.sent.size(), 1u);
        const auto& s = requests.sent[0];
        EXPECT_EQ(s.to.ip, "10.1.2.3");
        EXPECT_EQ(s.to.httpPort, 8080);
        EXPECT_EQ(s.to.user, "admin");
        EXPECT_EQ(s.to.password, "rec-pw");
        EXPECT_EQ(s.to.brand, 1);
        // ScriptedRequests::Cancel ends only requests with Read access, so a different access here
        // would make the search impossible to cancel.
        EXPECT_EQ(s.request.access, DeviceRequest::Access::Read) << "the operator may cancel it";
        EXPECT_EQ(s.request.timeoutSec, 60);
        if (c.xml) {
            EXPECT_EQ(s.request.carrier, DeviceRequest::Carrier::Xml);
            EXPECT_EQ(s.request.text, "<CMD ID=\"8194\"></CMD>");
        } else {
            EXPECT_EQ(s.request.carrier, DeviceRequest::Carrier::Cgi);
            EXPECT_EQ(s.request.text, "/system/searchcam.cgi");
        }
        EXPECT_TRUE(logic->Busy());
        // The first request is still open, so this click must not send a second.
        logic->CmdResearch_Click();
        EXPECT_EQ(requests.sent.size(), 1u) << "one search at a time";
        // Ends the open request; without it the logic would stay busy and the next case's click
        // would send nothing.
        requests.AnswerAll([](const DeviceRequest&) { return DeviceReply{DeviceOutcome::Cancelled, {}}; });
    }

    // A port box that holds no port asks nothing.
    for (const char* port : {"", "80x", "0", "65536"}) {
        recorder.httpPort = port;
        requests.sent.clear();
        const std::size_t before = appPath_.LogText().size();
        logic->CmdResearch_Click();
        EXPECT_TRUE(requests.sent.empty()) << port;
        EXPECT_NE(appPath_.LogText().substr(before).find("Search result : Empty"), std::string::npos) << port;
    }
}

// The accepted reply fills the list first, and the refused or empty ones that follow must leave
// these two cameras in place.
TEST_F(SearchLogicTest, AZelm740RecordersCamerasComeFromItsXmlReplyWithoutBrandCodes) {
    recorder.deviceType = "Zelm740";
    const std::string two = SearchDevice("10.0.5.1", "80") + SearchDevice("10.0.5.2", "8080");
    EXPECT_EQ(Search(SearchText(SearchXml(two))), "");
    EXPECT_EQ(ListedIps(), (std::vector<std::string>{"10.0.5.1", "10.0.5.2"}));
    for (const GridSpec::Row& row : logic->CameraList().rows) {
        EXPECT_EQ(row.cells[SearchLogic::kColBrand].text, "");
        EXPECT_EQ(row.cells[SearchLogic::kColMaker].text, "Mk");
        EXPECT_EQ(row.cells[SearchLogic::kColMac].text, "00:bb");
    }
    EXPECT_EQ(logic->Cameras()[1].httpPort, "8080");

    struct Case {
        const char* what;
        DeviceReply reply;
        const char* logged;
    };
    // The refused reply lists the same two devices as the good one, so only its return code sets
    // it apart. A plain "OK" is no answer to an XML request, and a reply with no device counts as
    // only OK.
    const Case kept[] = {
        {"no reply", {DeviceOutcome::Failed, {}}, "Search result : Empty"},
        {"no XML", SearchText("OK\n"), "Search result : No OK"},
        {"refused", SearchText(SearchXml(two, "1001")), "Search result : No OK"},
        {"no device", SearchText(SearchXml("")), "Search result : Only OK"},
        {"a device without address", SearchText(SearchXml(SearchDevice("", "80"))), "no address"},
    };
    for (const Case& c : kept) {
        SCOPED_TRACE(c.what);
        const std::string log = Search(c.reply);
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(ListedIps(), (std::vector<std::string>{"10.0.5.1", "10.0.5.2"}));
    }
}

// Follows a window from load to pick to closing. Rows count from 1 because row 0 is the header.
TEST_F(SearchLogicTest, TheLoadSearchesAnEmptyListOnlyAndAPickHandsBackItsCamera) {
    logic->Form_Load();
    ASSERT_EQ(requests.sent.size(), 1u);
    const DeviceReply two =
        SearchText("OK\n" + SearchLine("10.0.0.1", "81", "3") + "\n" + SearchLine("10.0.0.2"));
    requests.AnswerAll([&two](const DeviceRequest&) { return two; });
    logic->Form_Load();
    // Answered requests stay in `sent`, so a size of still 1 means the second load sent nothing.
    EXPECT_EQ(requests.sent.size(), 1u) << "a list that has rows is shown as it is";

    EXPECT_FALSE(logic->CameraList_DblClick(0)) << "the header";
    // One past the last of the two rows; it is refused like the header and picks nothing.
    EXPECT_FALSE(logic->CameraList_DblClick(3));
    EXPECT_TRUE(picked.empty());
    // Row 1 hands back the first camera with its own port and brand, not the defaults of the
    // second.
    EXPECT_TRUE(logic->CameraList_DblClick(1));
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].ip, "10.0.0.1");
    EXPECT_EQ(picked[0].httpPort, "81");
    EXPECT_EQ(picked[0].brand, "3");
    EXPECT_EQ(logic->Cameras().size(), 2u) << "the list stays";

    // A search still out when the window goes ends without touching it.
    logic->CmdResearch_Click();
    // Destroys the logic while its request is open. The scripted requests keep their own copy of
    // the callback, so if the request is not ended by now, the answer below runs it after the
    // object is gone.
    logic.reset();
    requests.AnswerAll([](const DeviceRequest&) { return SearchText("OK\n" + SearchLine("10.0.0.3")); });
}

}  // namespace
