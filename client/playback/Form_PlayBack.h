// The playback window: a borderless window over one whole monitor on a skin
// of eleven pictures: four panes of one recorder's recordings (or one
// enlarged), the right-hand panel with the recorder and channel pick, the
// playback information, the calendar with the 24 hour bars and the
// transport buttons, the bottom bar with the time display and the time bar,
// and the event-picture strip.
//
// One window per opening; the fields live in the run's PlaybackState:
//
//   auto* w = new Form_PlayBack(state, dravik, seams);
//   w->Form_Load();  // places, lays out, lists the recorders
//   w->show();
//   ... the return button (or Form_Unload and close()) unloads it, and the
//   window deletes itself once it closed.
//
// Each control carries the name of its control array as its object name
// and its element as the dynamic property "Index"; texts come from the
// dynamic property "tag" (ChangeLanguage).
#pragma once

#include "client/playback/Form_PlayBack_SearchLogic.h"
#include "client/playback/Form_PlayBack_StripLogic.h"
#include "client/playback/PlayBackLogic.h"
#include "client/viewer/ViewerPictures.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QTableWidget;

namespace pellion {
class CPellionCtrl;
}
namespace eventmonitor {
class MonitorRequests;
}

class Form_PlayBack final : public QWidget,
                            private playback::PlayBackView,
                            private playback::SearchCells,
                            private playback::StripSlots {
    Q_OBJECT

public:
    // `search` is the playback search's panel; the window's own when null.
    Form_PlayBack(playback::PlaybackState& state, dravik::DravikControl& dravik,
                  playback::PlayBackLogic::Seams seams = {}, playback::PlaybackSearch* search = nullptr,
                  QWidget* parent = nullptr);
    ~Form_PlayBack() override;

    void Form_Load();
    // Detaches the tiles and clears the open flag; the window then closes
    // and deletes itself.
    void Form_Unload();
    bool Loaded() const { return m_logic.Loaded(); }

    // ---- public members
    void ChangeLanguage() { m_logic.ChangeLanguage(); }
    void v(bool bKeepSearch) {
        m_logic.v(bKeepSearch);
        if (m_strip) m_strip->EmptySlots();
    }
    void ChangeSplitMode(int16_t mode, int16_t pane) { m_logic.ChangeSplitMode(mode, pane); }
    void AudioIconChange() { m_logic.AudioIconChange(); }
    void Cmd_PBSearch_Click() { m_logic.Cmd_PBSearch_Click(); }
    void StopVideo() { m_logic.StopVideo(); }
    void imgRetBtn_Click(int16_t Index) { m_logic.imgRetBtn_Click(Index); }
    void Video_DblClick(int16_t Index, int16_t sButton, int32_t x, int32_t y) {
        m_logic.Video_DblClick(Index, sButton, x, y);
    }
    // The recorder list's text (other windows read the recorder number
    // before its first ":").
    std::string RecorderText() override;

    // ---- the controls
    playback::PlayBackLogic& Logic() { return m_logic; }
    QWidget* Control(playback::Ctl control, int index) const;
    QLabel* ImageSkin(int n) const { return m_ImageSkin[size_t(n)]; }
    QLabel* imgRetBtn(int k) const { return m_imgRetBtn[size_t(k)]; }
    QFrame* FrameVideo(int pane) const { return m_panes[size_t(pane)].frame; }
    QLabel* lbVideoTitle(int pane) const { return m_panes[size_t(pane)].title; }
    pellion::CPellionCtrl* Video(int pane) const { return m_panes[size_t(pane)].tile; }
    QLabel* PaneIcon(int pane, playback::PaneIcon icon) const;
    QFrame* shapeICON_State(int pane) const { return m_panes[size_t(pane)].state; }
    QFrame* Frame_Panel() const { return m_Frame_Panel; }
    QComboBox* Combo_Zelm() const { return m_Combo_Zelm; }
    QFrame* Frame_DateShow() const { return m_Frame_DateShow; }
    QLabel* Img_Hour(int h) const { return m_Img_Hour[size_t(h)]; }
    QLabel* lbH(int i) const { return m_lbH[size_t(i)]; }
    QLabel* Img_PlayControl(int k) const { return m_Img_PlayControl[size_t(k)]; }
    QLabel* Img_PlayControlBG() const { return m_Img_PlayControlBG; }
    QLabel* imfg_Indi_Time() const { return m_imfg_Indi_Time; }
    QLabel* lb_PlayTime_Zelm() const { return m_lb_PlayTime_Zelm; }
    QLabel* Img_PaintBar() const { return m_Img_PaintBar; }
    QLabel* Img_Indicator() const { return m_Img_Indicator; }
    QFrame* Frame_EventPICshow() const { return m_Frame_EventPICshow; }
    QTableWidget* Grid(playback::Grid grid) const { return m_grids[size_t(grid)]; }
    QTimer& Timer(playback::Timer timer) { return m_timers[size_t(timer)]; }
    QLabel* Label_DayBar() const { return m_Label_DayBar; }
    // The window's own search panel; null when the caller gave one.
    playback::Form_PlayBack_SearchLogic* Search() const { return m_searchLogic; }
    // What a click on an enabled hour bar does (the hour playback).
    void SetHourClick(std::function<void(int16_t hour)> click) { m_hourClick = std::move(click); }
    // The event-picture strip under the panes.
    playback::Form_PlayBack_StripLogic& Strip() { return *m_strip; }
    // Turns the strip to the page holding UTC time lTime (after a seek).
    void ChangePage(int32_t lTime) { m_strip->ChangePage(lTime); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- PlayBackView
    void PlaceWindow(int left, int top, int width, int height) override;
    void TakeProgramIcon() override;
    std::vector<std::string> Skin_Load() override;
    playback::LayoutInput SkinInput() override;
    void ApplyLayout(const playback::Layout& layout) override;
    void DrawGrid(playback::Grid grid, const playback::GridPlan& plan) override;
    void SetTag(playback::Ctl control, int index, const std::string& tag) override;
    void ApplyTagCaptions() override;
    void SetCharsets() override;
    void SetCaption(const std::string& text) override;
    void SetText(playback::Ctl control, int index, const std::string& text) override;
    std::string Text(playback::Ctl control, int index) override;
    void SetPicture(playback::Ctl control, int index, playback::Pictures list, int n) override;
    void SetVisible(playback::Ctl control, int index, bool visible) override;
    void SetEnabled(playback::Ctl control, int index, bool enabled) override;
    void SetSearchCaptionBlack() override;
    void SetSearchCaptionRed() override;
    void SetBusy(bool busy) override;
    void PlaceIndicatorAtStart() override;
    void PlaceIndicator(int left) override;
    void SetStateSquare(int pane, playback::StateColour colour) override;
    void ShowInformation(const std::string& text, const std::string& caption) override;
    void SetTimer(playback::Timer timer, bool on) override;
    void SetDefaultPointer() override;
    void FillRecorderList(const std::vector<std::string>& items) override;
    void SelectRecorder(int item) override;
    void ClearHourBar(int h) override;
    void ClearTimeBar() override;
    void PaintTimeBar(const std::array<playback::BarSlot, playback::kBarSlots>& bar) override;
    void OutlineHourBar(int h) override;
    void PlaceFrame(int pane, const playback::Rect& frame) override;
    void PlacePaneContents(int pane, const playback::PaneContents& contents) override;
    pellion::CPellionCtrl* Tile(int pane) override;
    void UnloadWindow() override;

    // ---- SearchCells
    void SetChannelCell(int index, playback::ChannelCell state) override;
    void SetDayCell(int week, int weekDay, const playback::DayCell& cell) override;
    void SetWeekTitle(int weekDay, const std::string& text) override;
    void SetDayBar(const std::string& text) override;
    void DrawHourBar(int hour, const playback::HourBar& bar) override;
    void RemoveHourBorders() override;

    // ---- StripSlots
    void PaintSlot(int slot, const playback::StripSlot& shown) override;
    bool LoadSlotPicture(int slot, const std::string& file) override;

    void BuildSkin();
    void BuildPanes();
    void BuildPanel();
    void BuildBottomBar();
    void BuildStrip();
    // Registers a control under its array name and element.
    // Control `control`(index) of the logic's control arrays.
    void Register(playback::Ctl control, int index, QWidget* w);
    template <class W>
    W* Add(QWidget* parent, playback::Ctl control, const char* name, int index);
    void AddSlot(int i);
    // The strip's logic over the slots, the logic's controls and timers.
    void BuildStripLogic(playback::PlaybackState& state, dravik::DravikControl& dravik);

    struct Pane {
        QFrame* frame = nullptr;
        QLabel* title = nullptr;
        pellion::CPellionCtrl* tile = nullptr;
        std::array<QLabel*, playback::kPaneIcons> icons{};  // kIconState stays null
        QFrame* state = nullptr;
    };

    mainviewer::ImageList m_ImageList1;
    std::unique_ptr<playback::Form_PlayBack_SearchLogic> m_ownSearch;
    playback::Form_PlayBack_SearchLogic* m_searchLogic = nullptr;
    std::function<void(int16_t)> m_hourClick;
    // The recorder requests when the caller gives none: through the host.
    std::unique_ptr<eventmonitor::MonitorRequests> m_hostRequests;
    // The requests the logic uses (also the strip's one-shot timer).
    eventmonitor::MonitorRequests* m_requests = nullptr;
    playback::PlayBackLogic m_logic;
    std::vector<std::vector<QWidget*>> m_controls;
    std::array<playback::Size, playback::kSkinPieces> m_skinSizes{};

    std::array<QLabel*, playback::kSkinPieces> m_ImageSkin{};
    std::array<QLabel*, 2> m_imgRetBtn{};
    std::array<Pane, playback::kPanes> m_panes{};
    QFrame* m_Frame_Panel = nullptr;
    QComboBox* m_Combo_Zelm = nullptr;
    QLabel* m_cmd_PBSearch = nullptr;
    QFrame* m_Frame_DateShow = nullptr;
    std::array<QTableWidget*, 3> m_grids{};
    std::array<QLabel*, 24> m_Img_Hour{};
    QFrame* m_Shape_BG = nullptr;
    QLabel* m_Label_DayBar = nullptr;
    std::array<QLabel*, 12> m_lbH{};
    QLabel* m_Img_PlayControlBG = nullptr;
    std::array<QLabel*, 6> m_Img_PlayControl{};
    QLabel* m_img_EventTab = nullptr;
    QLabel* m_lbEventLIst = nullptr;
    QLabel* m_imfg_Indi_Time = nullptr;
    QLabel* m_lb_PlayTime_Zelm = nullptr;
    QLabel* m_Img_PaintBar = nullptr;
    QPixmap m_Picture_BarTmp;
    QLabel* m_Img_Indicator = nullptr;
    QFrame* m_Frame_EventPICshow = nullptr;
    QTableWidget* m_Grid_EventPic = nullptr;
    std::array<QTimer, 3> m_timers;
    mainviewer::ImageList m_ImageList_Event;
    std::unique_ptr<playback::Form_PlayBack_StripLogic> m_strip;
};
