// The add's probe and the camera settings window's detection on the real
// device command control, against a plain simulated recorder on loopback
// whose answers spell their item names as the items are named
// ("MaxChannelSupport=2"), all in lower case, or with mixed letters: every
// spelling is added and detected alike, with the recorder's channel count,
// device type, streaming port, zone, summer time and cameras, the channel
// dialog reading and importing its channels on the same control.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "common/command/DeviceRequestRunner.h"
#include "devicecmd/CTamblet2Ctrl.h"
#include "devicecmd/CgiEngine.h"
#include "setup/cameras/RecorderDetector.h"
#include "setup/recorders/AddZelmProbe.h"
#include "setup/recorders/SelectCHLogic.h"
#include "tests/setup/recorders/AddZelmTestCopies.h"
#include "tests/support/TempAppPath.h"
#include "tools/simrec/SimRecorder.h"

namespace {

using namespace std::chrono_literals;

// The simulated account, the add and the detection share this one password, so the login succeeds
// in both flows.
constexpr const char* kSpellingPassword = "spelling-Secret";

// Builds the recorder's setup, in which only the spelling varies. Zone 33, summer time 1 and the
// two cameras reappear in the test's expected text, so a change here needs the same change there.
simrec::RecorderSetup SpellingRecorder(simrec::Spelling spelling) {
    simrec::RecorderSetup s;
    s.name = "spelling";
    s.address = "127.0.0.2";
    s.accounts = {{"admin", kSpellingPassword}};
    s.identity.family = simrec::Family::Plain;
    s.identity.spelling = spelling;
    s.timeZone = "33";
    s.summerTime = "1";
    for (uint16_t n = 1; n <= 2; ++n) {
        simrec::CameraSetup c;
        c.channel = n;
        c.ip = "192.168.70." + std::to_string(10 + n);
        // The name is given percent-encoded and is expected decoded in the slot: "Cam%201" is read
        // back as "Cam 1".
        c.name = "Cam%20" + std::to_string(n);
        s.cameras.push_back(c);
    }
    return s;
}

class AddZelmProbeSpellingTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        tamblet::CGI_SetDiagnostics(false);
        // A fatal failure in SetUp keeps the test body from running, so no request is made on a
        // control that did not start.
        ASSERT_EQ(ctrl.InitCGI(), tamblet::kTbSuccess);
    }
    void TearDown() override {
        // The dialog logic holds a pointer to the runner, which works on the control, so it is
        // dropped before the control is shut down.
        select.reset();
        ctrl.DestroyCGI();
    }
    // The channel dialog without its window: it reads the recorder's
    // channels, keeps the ticks it starts with and submits them.
    SelectCHLogic::Opener Dialog() {
        // The opener captures the fixture, and there is one `select` for both flows: opening a
        // dialog replaces the previous one. The runner it gets is the one the probe and the
        // detector use.
        return [this](const SelectCHLogic::Request& request,
                      std::function<void(const SelectCHLogic::Result&)> closed) {
            // The callback is only stored here. Run calls it once the dialog has also left a
            // result.
            dialogClosed = std::move(closed);
            submitted = false;
            SelectCHLogic::Seams seams;
            seams.requests = &runner;
            seams.inform = [this](const std::string& text) { told.push_back(text); };
            seams.changed = [] {};
            // The result is parked rather than passed on, so the caller's continuation does not
            // run inside the dialog's own call; Run delivers it after Submit has returned.
            seams.closed = [this](const SelectCHLogic::Result& r) { dialogResult = r; };
            select = std::make_unique<SelectCHLogic>(std::move(seams));
            select->FillChanneltoList(request);
        };
    }
    // The host's tick until `done`: the control's and the runner's, the
    // dialog's Submit once its rows are read, its close after that.
    bool Run(const std::function<bool()>& done) {
        // Limits the wait to 20 seconds of steady time. A flow that never finishes makes Run
        // return false, which fails the test instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            ctrl.Tick();
            runner.Step();
            // Submit waits until the reading has ended with at least one row. The flag is set
            // before the call, so a dialog is submitted once however many passes follow.
            if (select && !submitted && !select->Busy() && !select->Rows().empty()) {
                submitted = true;
                select->Cmd_Submit_Click(0);
            }
            if (dialogResult && dialogClosed) {
                // Result and callback are both taken out before the call. The callback may open
                // another dialog and store a new callback, which clearing afterwards would wipe
                // out.
                const SelectCHLogic::Result r = *dialogResult;
                dialogResult.reset();
                std::exchange(dialogClosed, {})(r);
            }
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    // What the recorder reported, as a slot holds it.
    static std::string SlotText(const ZelmInfo& z) {
        // Puts the compared fields into one text, so a mismatch shows the whole slot at once. Only
        // the first two channels are included, matching the two simulated cameras.
        return z.sZelm_DeviceType + "|" + std::to_string(z.iZelm_Maxchannel) + "|" +
               std::to_string(z.iZelm_VideoPort) + "|" + std::to_string(z.iZelm_TimeZoneNum) + "|" +
               std::to_string(z.iZelm_SummerTime) + "|" + std::to_string(z.bZelm_CEventSupport) + "|" +
               z.sSub_CH_IP[0] + "," + z.sSub_CH_Name[0] + "|" + z.sSub_CH_IP[1] + "," + z.sSub_CH_Name[1];
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // dialog goes before the runner, and the runner before the control it reaches through
    // `control`.
    tamblet::CTamblet2Ctrl ctrl;
    DeviceRequestRunner::ControlOf<tamblet::CTamblet2Ctrl> control{ctrl};
    DeviceRequestRunner runner{[this]() -> DeviceRequestRunner::Control* { return &control; }};
    std::unique_ptr<SelectCHLogic> select;
    std::function<void(const SelectCHLogic::Result&)> dialogClosed;
    std::optional<SelectCHLogic::Result> dialogResult;
    bool submitted = false;
    std::vector<std::string> told;
};

TEST_F(AddZelmProbeSpellingTest, EverySpellingOfTheItemNamesIsAddedAndDetectedAlike) {
    const std::pair<simrec::Spelling, const char*> spellings[] = {
        {simrec::Spelling::Lower, "maxchannelsupport=2"},
        {simrec::Spelling::Named, "MaxChannelSupport=2"},
        {simrec::Spelling::Mixed, "MaXcHaNnElSuPpOrT=2"},
    };
    for (const auto& [spelling, example] : spellings) {
        SCOPED_TRACE(example);
        simrec::SimRecorder recorder(SpellingRecorder(spelling));
        std::string why;
        ASSERT_EQ(recorder.Start(&why), rt::kSuccess) << why;
        // The fields follow SlotText: type, channel count, streaming port, zone, summer time,
        // custom events (-1 for yes), then address and name of each camera. The port is taken from
        // the started recorder.
        const std::string expected = "Zelm|2|" + std::to_string(recorder.VtcPort()) +
                                     "|33|1|-1|192.168.70.11,Cam 1|192.168.70.12,Cam 2";
        told.clear();

        AddZelmTestCopies copies;
        AddZelmProbe::Seams probeSeams;
        probeSeams.requests = &runner;
        probeSeams.inform = [this](const std::string& text) { told.push_back(text); };
        probeSeams.selectChannels = Dialog();
        AddZelmProbe probe(std::move(probeSeams), copies.Copies());
        std::optional<AddZelmProbe::Outcome> added;
        // The leading 0 is the slot index, which is why slot 0 is compared below.
        probe.Start({0, "Hall", recorder.Address(), recorder.HttpPort(), "admin", kSpellingPassword},
                    [&](AddZelmProbe::Outcome o) { added = o; });
        ASSERT_TRUE(Run([&] { return added.has_value(); }));
        EXPECT_EQ(added, AddZelmProbe::Outcome::Added);
        EXPECT_EQ(told, std::vector<std::string>{});
        EXPECT_EQ(SlotText((*copies.zelm)[0]), expected);

        told.clear();
        auto zelm = std::make_unique<ZelmInfo>();
        auto vorn = std::make_unique<VornInfo>();
        auto edited = std::make_unique<ZelmInfoArray>();
        RecorderDetector::Seams detectSeams;
        detectSeams.requests = &runner;
        detectSeams.notify = [this](const std::string& text, const std::string&) { told.push_back(text); };
        // Answers true at once, so the detection goes on within the same call.
        detectSeams.resolve = [](const std::string&, std::function<void(bool)> then) { then(true); };
        detectSeams.selectChannels = Dialog();
        RecorderDetector detector(std::move(detectSeams), {zelm.get(), vorn.get(), edited.get()});
        std::optional<RecorderDetector::Result> detected;
        detector.Start(
            1, {"Hall", recorder.Address(), std::to_string(recorder.HttpPort()), "admin", kSpellingPassword},
            [&](const RecorderDetector::Result& r) { detected = r; });
        ASSERT_TRUE(Run([&] { return detected.has_value(); }));
        EXPECT_EQ(detected->outcome, RecorderDetector::Outcome::Detected);
        EXPECT_EQ(told, std::vector<std::string>{});
        // The detection is held to the same text as the add, so the two flows must also agree with
        // each other.
        EXPECT_EQ(SlotText(*zelm), expected);
        // The fixture's dialog would outlive this pass, while the detector and its copies end with
        // it, so the dialog goes first.
        select.reset();
    }
}

}  // namespace
