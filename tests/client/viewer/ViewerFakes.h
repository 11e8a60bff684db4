// Fakes of the main viewer's window and service shell that record their
// calls as short texts in one shared list, so a test sees the order of
// window steps and shell calls together; and the recorder fixture helpers.
#pragma once

#include "client/viewer/MainViewerModel.h"
#include "client/viewer/MainViewerView.h"
#include "client/viewer/StatusRequests.h"
#include "common/config/Module_DB_Access_Zelm.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace viewertest {

// Stands in for the viewer's window, its service shell and its status transport, so that the
// viewer's code runs without a screen or a recorder. FakeView and FakeShell are built on the same
// Record, and nearly every override turns its call and arguments into one text for Note. Expected
// texts in tests must therefore match these strings letter by letter. The Record is held by
// reference and has to outlive both fakes. AddRecorder stands apart: it fills the global recorder
// table that the code under test reads.
struct Record {
    std::vector<std::string> calls;
    // Names a call that throws when it is made.
    std::string failOn;
    // The whole text is compared, arguments included, so failOn "ptz speed 5" refuses that value
    // and lets other speeds through. The throw comes before the push, so a refused call leaves no
    // entry in the list.
    void Note(const std::string& call) {
        if (!failOn.empty() && call == failOn) throw std::runtime_error("refused " + call);
        calls.push_back(call);
    }
    // The calls that begin with `prefix`, in order.
    std::vector<std::string> Starting(const std::string& prefix) const {
        std::vector<std::string> out;
        // rfind with position 0 can match only at the very start of the text. An empty prefix
        // returns every call.
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    // The position of the first call `call`, or -1.
    long At(const std::string& call) const {
        // Compares the full text, not a prefix. Rule out -1 before comparing two positions for
        // order, because a call that was never made sorts before all the others.
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == call) return long(i);
        return -1;
    }
};

// The system-log lines a model writes: (source, description).
struct LogLines {
    std::vector<std::pair<std::string, std::string>> lines;
    // The returned function keeps a pointer to this object, so the LogLines must stay in place for
    // as long as a model may still log through it.
    mainviewer::MainViewerModel::LogFn Fn() {
        return [this](const std::string& s, const std::string& d) { lines.emplace_back(s, d); };
    }
    std::vector<std::string> Of(const std::string& source) const {
        std::vector<std::string> out;
        for (const auto& [s, d] : lines)
            if (s == source) out.push_back(d);
        return out;
    }
};

struct FakeView : mainviewer::MainViewerView {
    explicit FakeView(Record& r) : rec(r) {}
    Record& rec;
    // These members keep the last argument handed over, since the recorded text alone does not
    // show the contents of the lists or the grid plan.
    mainviewer::PtzLists ptz;
    mainviewer::ZelmGridPlan zelmGrid;
    std::string groupLabel;
    // Starts as zeros, so TileChannel answers 0 for each tile until a test sets other channels.
    std::array<int32_t, 64> channels{};
    std::vector<std::pair<std::string, std::string>> messages;
    int pointerX = 0;
    int pointerY = 0;
    // Runs inside CheckDefaultStart, which lets a test act or look at state at that point of the
    // sequence. Left empty, it does nothing.
    std::function<void()> onCheckDefaultStart;

    FakeView& WithChannels(std::array<int32_t, 64> c) {
        channels = c;
        return *this;
    }

    void SetConnectInterval(int ms) override { rec.Note("connect interval " + std::to_string(ms)); }
    void CreateTileElements() override { rec.Note("create tiles"); }
    void TakeLogoIcon() override { rec.Note("icon"); }
    void SetPresetRecorderCaption(const std::string& text) override { rec.Note("LbPreset(0) " + text); }
    void PlaceWindow(int l, int t, int w, int h) override {
        rec.Note("place " + std::to_string(l) + "," + std::to_string(t) + " " + std::to_string(w) + "x" +
                 std::to_string(h));
    }
    void Skin_Load() override { rec.Note("Skin_Load"); }
    // The flag comes by reference but is only read here, so the caller's value stands after the
    // call.
    void Skin_Scale(bool& skip) override { rec.Note(skip ? "Skin_Scale skip" : "Skin_Scale"); }
    void ChangeLanguage() override { rec.Note("ChangeLanguage"); }
    void DrawZelmGrid(const mainviewer::ZelmGridPlan& plan) override {
        // Stored before the note, so the plan is kept even when failOn makes Note throw. The other
        // overrides that keep an argument use the same order.
        zelmGrid = plan;
        rec.Note("zelm grid");
    }
    void SystemLogRec(const std::string& text) override { rec.Note("SystemLogRec " + text); }
    void ShowFirstPages() override { rec.Note("first pages"); }
    void Grid_EventInfo_Set() override { rec.Note("Grid_EventInfo_Set"); }
    // The third argument is left out of the text, so a test cannot check it through the record.
    void InitTileOsd(int tile, const std::string& text, int32_t) override {
        rec.Note("osd " + std::to_string(tile) + " " + text);
    }
    void SetPTZChannel(int32_t g) override { rec.Note("PTZChannel " + std::to_string(g)); }
    void HideLensMode() override { rec.Note("hide lens"); }
    void TreeDeviceList_Draw() override { rec.Note("TreeDeviceList_Draw"); }
    void Grid_Pattern_Set() override { rec.Note("Grid_Pattern_Set"); }
    void EnableVideoStatusTimer() override { rec.Note("video status timer"); }
    void FillPtzLists(const mainviewer::PtzLists& lists) override {
        ptz = lists;
        rec.Note("ptz lists");
    }
    void SetPatternPictures() override { rec.Note("pattern pictures"); }
    void SetPtzSpeed(int v) override { rec.Note("ptz speed " + std::to_string(v)); }
    void PreparePatternRename() override { rec.Note("pattern rename"); }
    void SetGroupLabel(const std::string& text) override {
        groupLabel = text;
        rec.Note("group " + text);
    }
    void ChangeMenuPosition(int16_t i) override { rec.Note("ChangeMenuPosition " + std::to_string(i)); }
    void ListviewforSEQ() override { rec.Note("ListviewforSEQ"); }
    void SetTileToolTipTags() override { rec.Note("tooltip tags"); }
    void ShowSplitPage(int page) override { rec.Note("split page " + std::to_string(page)); }
    void SetSplitPageSelectors() override { rec.Note("split selectors"); }
    void DrawFullscreenGrid() override { rec.Note("DrawFullscreenGrid"); }
    void ResetBlinkTimers(int ms) override { rec.Note("blink timers " + std::to_string(ms)); }
    void CheckDefaultStart() override {
        rec.Note("CheckDefaultStart");
        if (onCheckDefaultStart) onCheckDefaultStart();
    }
    // Not recorded, so queries do not disturb the order of window steps. The index is unchecked:
    // tile must lie between 0 and 63.
    int32_t TileChannel(int tile) override { return channels[size_t(tile)]; }
    void SaveDefaultStart() override { rec.Note("SaveDefaultStart"); }
    void DisconnectVideo(int tile) override { rec.Note("DisconnectVideo " + std::to_string(tile)); }
    void ShowMessage(const std::string& text, const std::string& caption) override {
        messages.emplace_back(text, caption);
        rec.Note("message " + text);
    }
    void PointerPosition(int& x, int& y) override {
        x = pointerX;
        y = pointerY;
    }
};

struct FakeShell : mainviewer::MainViewerShell {
    explicit FakeShell(Record& r) : rec(r) {}
    Record& rec;
    void Reg_Form(const std::string& name) override { rec.Note("Reg_Form " + name); }
    void UnReg_Form(const std::string& name) override { rec.Note("UnReg_Form " + name); }
    void SetCloseSystem() override { rec.Note("SetCloseSystem"); }
    void SetHideInSystem() override { rec.Note("SetHideInSystem"); }
    void SetLockItems(bool lock, bool unlock) override {
        // Two digits, lock first and then unlock: SetLockItems(true, false) gives "lock items 10".
        rec.Note(std::string("lock items ") + (lock ? "1" : "0") + (unlock ? "1" : "0"));
    }
    void WindowsLock(bool lock) override { rec.Note(std::string("WindowsLock ") + (lock ? "1" : "0")); }
    void PopupLanguageMenu(int x, int y) override {
        rec.Note("language menu " + std::to_string(x) + "," + std::to_string(y));
    }
    void OpenWindow(mainviewer::MenuWindow which) override {
        // Indexed by the enumerator's number, so the order here must follow MenuWindow, and a new
        // window needs its name added before it can be opened.
        static const char* const names[] = {"event monitor", "playback", "e-map", "console", "overview"};
        rec.Note(std::string("open ") + names[int(which)]);
    }
    void TimerManualRec(bool run) override {
        rec.Note(run ? "manual-record timer 1" : "manual-record timer 0");
    }
};

// Recorder slot r with an address, `channels` channel slots, and cameras
// in the slots listed (PTZ cameras where `ptz` says so).
// A status transport that reaches no recorder: every request fails at once.
struct SilentTransport : mainviewer::StatusTransport {
    std::string SendGeneralCGI(const ModuleCGI::Target&, const std::string&, const std::string&, int32_t&,
                               const std::string&, int32_t, int32_t, bool) override {
        // The int32_t reference stays as the caller set it; the empty text is all that comes back.
        return {};
    }
    int32_t GetCGITransmitCommand(const ModuleCGI::Target&, int32_t, const std::string&, int32_t,
                                  int32_t) override {
        return -1;
    }
};

struct Camera {
    int c;
    bool ptz = false;
    std::string name = "Cam";
};
inline void AddRecorder(int r, int16_t channels, const std::vector<Camera>& cameras,
                        const std::string& name = "Rec") {
    ZelmInfo& z = g_ZelmInfo[size_t(r)];
    z.iZelm_Num = int16_t(r + 1);
    z.sZelm_Name = name;
    z.sZelm_IP = "127.0.0." + std::to_string(r + 2);
    z.iZelm_Maxchannel = channels;
    for (const Camera& cam : cameras) {
        z.sSub_CH_IP[size_t(cam.c)] = "10.0." + std::to_string(r) + "." + std::to_string(cam.c + 1);
        z.iSub_Channel[size_t(cam.c)] = int16_t(cam.c + 1);
        z.sSub_CH_Name[size_t(cam.c)] = cam.name;
        // True is stored as -1, not 1, so code and tests that read the flag should compare with 0
        // or -1.
        z.bSub_CH_PTZ[size_t(cam.c)] = cam.ptz ? -1 : 0;
        z.iPower[size_t(cam.c)] = 9;
    }
}

}  // namespace viewertest
