// The main viewer: the operator's live monitor, a borderless window over
// the first monitor with the live grid in the middle, the side panel (menu,
// device tree, patterns, status, sequence and system pages) on the right,
// the PTZ panel under it, and the event box, the split box and the
// information panel along the bottom, all framed by eleven skin pieces.
//
// The window is built anew at each load and destroyed after each unload;
// its state lives on in the MainViewerModel, whose life cycle it runs:
//
//   auto* w = new Form_MainViewer(model, dravik, shell);
//   w->Form_Load();   // places, dresses and sets the window up, registers it
//   w->show();
//   ...
//   w->Form_Unload(); // stops the tiles, keeps the exit layout, unregisters
//   delete w;
//
// The live grid widget (FrameVideoMain) is made with the window and runs
// the tiles: its 10 ms connect timer is the window's Timer_ChkConnect,
// started by the load and stopped by the unload. While loaded, the tiles'
// steps outside the grid (the PTZ page, the lens modes, the service
// window's manual-record timer) reach this window and its shell.
//
// A close request (the window manager's) asks the shell for the orderly
// exit, as the menu's Exit does. Each control carries the name of its
// control array as its object name and its element as the dynamic property
// "Index"; texts come from the dynamic property "tag" (ChangeLanguage).
#pragma once

#include "client/viewer/MainMenu.h"
#include "client/viewer/MainViewerModel.h"
#include "client/viewer/PtzPanel.h"
#include "client/viewer/SkinLayout.h"
#include "client/viewer/SkinPaint.h"
#include "client/viewer/ViewerPictures.h"
#include "common/runtime/clsEventCtrl.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FrameVideoMain;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;

namespace dravik {
class DravikControl;
}
namespace livegrid {
class FullscreenGrid;
class IFullScreenWindows;
}  // namespace livegrid
class HostPtzCommandControl;
namespace mainviewer {
class HostFishEyeRecorder;
class HostPtzRequests;
class PatternList;
class SeqController;
class PtzController;
}  // namespace mainviewer

class Form_MainViewer final : public QWidget,
                              public IEventReceiver,
                              private mainviewer::MainViewerView,
                              private mainviewer::StatusPanelView,
                              private mainviewer::SidePanelView,
                              private mainviewer::EventListsView,
                              private mainviewer::TreeTiles {
    Q_OBJECT

public:
    // `transport`: how the status panel reaches the recorders (the component
    // host's device command control when null).
    Form_MainViewer(mainviewer::MainViewerModel& model, dravik::DravikControl& dravik,
                    mainviewer::MainViewerShell& shell, QWidget* parent = nullptr,
                    mainviewer::StatusTransport* transport = nullptr);
    ~Form_MainViewer() override;

    void Form_Load();
    void Form_Unload();
    // The activate event: the default mouse pointer again.
    void Form_Activate();
    // Releases PTZ control and redraws the tiles' PTZ icons (the tab strip
    // entering the live sequence, the PTZ panel closing its control).
    void ReleasePtz() { m_model.ReleasePtz(*this); }
    // Stops what runs on the preset page's channel and releases the PTZ
    // panel (a tile drag calls it before the drag starts).
    void ClosePTZ();
    // The pointer over the PTZ panel itself: every PTZ button's normal picture.
    void TabPTZ_MouseMove();
    // The preset page's logic, which its widgets mirror.
    mainviewer::PtzPanel& PtzPanel() { return *m_ptzPanel; }
    // The steering of the PTZ channel: the pad, the tiles' mouse, the joystick.
    mainviewer::PtzController& Ptz() { return *m_ptz; }
    // Completes the preset page's requests (every 100 ms while loaded).
    QTimer& Timer_Ptz() { return m_Timer_Ptz; }
    bool Loaded() const { return m_model.Loaded(); }

    // Public procedures of the window.
    void ChangeLanguage() override;
    // One live event from the window's event queue, while it is loaded; the
    // live event list takes it (it is built with the side panel's lists).
    void EventReceive(const std::string& triggerstr) override;
    // The skin pictures, and the layout for the window's size (nothing
    // with bSkip set).
    void Skin_Load() override;
    void Skin_Scale(bool& bSkip) override;
    // Rebuilds the list of events awaiting reset from the model's source.
    void RefreshResetList();
    // Records one line of the system log: stored, and shown in the list.
    void SystemLogRec(const std::string& sEvent) override;
    void lbTabSelect_Click(int16_t Index) { m_model.Tabs().lbTabSelect_Click(Index); }
    // The pointer over tab caption Index, over a caption strip, over the
    // pattern page off its images.
    void lbTabSelect_MouseMove(int16_t Index);
    void Frame_TabSelect_MouseMove(int16_t Index);
    void TabControl_MouseMove() { SetPatternPictures(); }
    int16_t GetItem() { return m_model.Tabs().GetItem(); }

    // ---- menu and skin events
    void lbManu_Click(int16_t Index) { m_menu.lbManu_Click(Index); }
    void lbManu_MouseMove(int16_t Index);
    void lbManu_MouseDown(int16_t Index);
    void ImageSkin_MouseMove(int16_t Index);
    void ImageSkin_Click(int16_t) {}

    // ---- the controls
    mainviewer::MainViewerModel& Model() { return m_model; }
    FrameVideoMain* VideoMain() const { return m_video; }
    QWidget* Control(mainviewer::Skin control) const { return m_skin[size_t(control)]; }
    QLabel* ImageSkin(int k) const;
    // Piece k has read its picture (a stretched piece does when it first paints).
    bool SkinPieceRead(int k) const { return m_skinRead[size_t(k)]; }
    QLabel* lbManu(int i) const { return m_lbManu[size_t(i)]; }
    QLabel* imgManuIcon(int i) const { return m_imgManuIcon[size_t(i)]; }
    QLabel* Image1(int i) const { return m_Image1[size_t(i)]; }
    QLabel* ImageTargetFrame(int i) const { return m_ImageTargetFrame[size_t(i)]; }
    QLabel* ImageSplit(int i) const { return m_ImageSplit[size_t(i)]; }
    QLabel* ImgPTZ(int i) const { return m_ImgPTZ[size_t(i)]; }
    QLabel* Img_Pattern(int i) const { return m_Img_Pattern[size_t(i)]; }
    QLabel* lbTabSelect(int i) const { return m_lbTabSelect[size_t(i)]; }
    QLabel* lbInfo_Res(int i) const { return m_lbInfo_Res[size_t(i)]; }
    QLabel* Label1() const { return m_Label1; }
    QLabel* Label2() const { return m_Label2; }
    QPushButton* cmdSEQ() const { return m_cmdSEQ; }
    QRadioButton* optSEQMode(int i) const { return m_optSEQMode[size_t(i)]; }
    QComboBox* CmbPtz_Zelm() const { return m_CmbPtz_Zelm; }
    QComboBox* CmbPtz_CH() const { return m_CmbPtz_CH; }
    QComboBox* Cmb_LensMode() const { return m_Cmb_LensMode; }
    QComboBox* cmbPreset() const { return m_cmbPreset; }
    QPushButton* Cmd_Patrol() const { return m_Cmd_Patrol; }
    QTableWidget* Grid_ZelmStatus() const { return m_Grid_ZelmStatus; }
    QTableWidget* Grid_CHStatus() const { return m_Grid_CHStatus; }
    QTreeWidget* TreeDeviceList() const { return m_TreeDeviceList; }
    QStackedWidget* TabPTZ() const { return m_TabPTZ; }
    QStackedWidget* TabInfo() const { return m_TabInfo; }
    QLineEdit* txtSEQ() const { return m_txtSEQ; }
    QRadioButton* optSEQViewCH(int i) const { return m_optSEQViewCH[size_t(i)]; }
    QGroupBox* frameSEQ(int i) const { return m_frameSEQ[size_t(i)]; }
    QTreeWidget* ListZelmSEQ() const { return m_ListZelmSEQ; }
    QTreeWidget* ListPatternSEQ() const { return m_ListPatternSEQ; }
    QLineEdit* TxtPatternName() const { return m_TxtPatternName; }
    // The SEQ page's and the PATTERN page's logic, which their widgets mirror.
    mainviewer::SeqController& Seq() { return *m_seq; }
    mainviewer::PatternList& Patterns() { return *m_patterns; }
    QTimer& Timer_CH_Status() { return m_Timer_CH_Status; }
    QTimer& Timer_Zelm_Status() { return m_Timer_Zelm_Status; }
    QTableWidget* Grid_EventInfo(int i) const { return m_Grid_EventInfo[size_t(i)]; }
    QTableWidget* Grid_Pattern() const { return m_Grid_Pattern; }
    QStackedWidget* TabControl() const { return m_TabControl; }
    QStackedWidget* Tab_Split() const { return m_Tab_Split; }
    QLabel* Image4() const { return m_Image4; }
    QTableWidget* GridFullscreen() const { return m_GridFullscreen; }
    QLabel* Img_Split(int i) const { return m_Img_Split[size_t(i)]; }
    // The split panel's monitor buttons, and the full-screen windows they
    // open (until set, a stand-in that opens none).
    livegrid::FullscreenGrid& MonitorButtons() { return *m_monitorButtons; }
    void SetFullScreenWindows(livegrid::IFullScreenWindows& windows);
    // A click on the split panel's tab button `Index`.
    void Img_Split_Click(int16_t Index);
    QTimer& timeSEQ() { return m_timeSEQ; }
    // The tiles' connect timer (the grid widget's).
    QTimer& Timer_ChkConnect();
    QTimer& Timer_VideoStatus() { return m_Timer_VideoStatus; }
    QTimer* Timer_Tri(int i) const { return m_Timer_Tri[size_t(i)]; }
    // The own-size pictures and the layout the last Skin_Scale applied.
    const mainviewer::SkinLayout& AppliedLayout() const { return m_layout; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- MainViewerView
    void SetConnectInterval(int ms) override;
    void CreateTileElements() override;
    void TakeLogoIcon() override;
    void SetPresetRecorderCaption(const std::string& text) override;
    void PlaceWindow(int left, int top, int width, int height) override;
    void DrawZelmGrid(const mainviewer::ZelmGridPlan& plan) override;
    void ShowFirstPages() override;
    void Grid_EventInfo_Set() override;
    void InitTileOsd(int tile, const std::string& text, int32_t size) override;
    void SetPTZChannel(int32_t globalChannel) override;
    void HideLensMode() override;
    void TreeDeviceList_Draw() override;
    void Grid_Pattern_Set() override;
    void EnableVideoStatusTimer() override;
    void FillPtzLists(const mainviewer::PtzLists& lists) override;
    void SetPatternPictures() override;
    void SetPtzSpeed(int value) override;
    void PreparePatternRename() override;
    void SetGroupLabel(const std::string& text) override;
    void ChangeMenuPosition(int16_t index) override;
    void ListviewforSEQ() override;
    void SetTileToolTipTags() override;
    void ShowSplitPage(int page) override;
    void SetSplitPageSelectors() override;
    void DrawFullscreenGrid() override;
    void ResetBlinkTimers(int intervalMs) override;
    void CheckDefaultStart() override;
    int32_t TileChannel(int tile) override;
    void SaveDefaultStart() override;
    void DisconnectVideo(int tile) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    void PointerPosition(int& x, int& y) override;

    // ---- StatusPanelView
    bool StatusPageShown() override;
    void LayOutChannelGrid(const mainviewer::ChannelGridPlan& plan) override;
    void ShowChannelGrid(bool shown, const std::string& caption) override;
    void SetChannelRedraw(bool on) override;
    void PaintChannelCell(int k, livegrid::Rgb colour) override;
    void SetZelmRedraw(bool on) override;
    void PaintZelmCell(int k, livegrid::Rgb colour) override;
    // ---- SidePanelView
    bool SeqRunning() override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    void ShowSidePage(int page) override;
    void HideChannelStatus() override;
    void EnableSeqDwell(bool on) override;
    std::string SeqDwell() override;
    void SetSeqDwell(const std::string& text) override;
    void FillSeqLists() override;
    int SeqZelmRows() override;
    int SeqPatternRows() override;
    void EnableSeqMode(int option, bool on) override;
    void JudgeSEQopt() override;
    void ChooseSeqAll() override;
    void StopSeq() override;
    void PTZIConChange() override;
    std::vector<std::string> PresetRecorders() override;
    int SelectedPresetRecorder() override;
    void SelectPresetRecorder(int index) override;
    std::vector<std::string> PresetChannels() override;
    void SelectPresetChannel(int index) override;
    void ShowPtzPage(int page) override;
    void ShowInfoPage(int page) override;
    void SetClock(const std::string& text) override;
    void SetProcessorLoad(const std::string& text, int value) override;
    // ---- EventListsView
    void ShowEventRows(int list, const std::vector<mainviewer::EventRow>& rows) override;
    void SetResetHeader(livegrid::Rgb colour) override;
    void AppendLogRow(const std::string& number, const std::string& time, const std::string& text) override;
    void RemoveOldestLogRows(int count) override;
    // ---- TreeTiles
    livegrid::ITilePane* Pane(int tile) override;
    void HideTileIcons(int tile) override;
    void SetTilePtzMode(int tile, bool on) override;
    void ClearTileTitle(int tile) override;

    // ---- the side panel's widgets
    void WireSidePanel();
    // The SEQ and PATTERN pages: their logic made and their widgets wired.
    void WireSeqPanel();
    void MirrorSeq();
    void WirePatternPage();
    void MirrorPatterns();
    bool SeqPatternEvent(QObject* watched, QEvent* event);
    bool SidePanelEvent(QObject* watched, QEvent* event);
    bool TreeEvent(QEvent* event);
    std::string TreeKeyAt(const QPoint& at) const;

    // ---- the window's definition
    void BuildSkin();
    // Piece k wears its source: the file (empty: its built-in picture). A
    // piece shown at its own size holds `picture` at once; a stretched one
    // holds nothing until it first paints.
    void SetSkinPicture(int k, const QImage& picture, const QString& file);
    // Paints the part `dirty` of piece k from its picture as read (read
    // first if it is not yet), stretched over the piece unless it is shown
    // at its own size: the pixels a label holding the stretched pixmap
    // painted, with no pixmap held.
    void PaintSkin(int k, const QRect& dirty);
    void BuildSidePanel();
    void BuildMenuPage(int page, int first, int count);
    void BuildStrips();
    void BuildPtzPanel();
    void BuildEventBox();
    void BuildSplitBox();
    void BuildInfoPanel();
    QWidget* ParentOf(const mainviewer::SkinRow& row) const;
    void ApplyLayout(const mainviewer::SkinLayout& layout);
    void SetPicture(QLabel* label, const mainviewer::ImageList& list, int n, const char* source);
    void LogError(const char* procedure, const std::string& description) const;
    // Resets the hover pictures and colours (the skin and the side panel's
    // background run it).
    void ResetHover();
    // The tiles' steps that reach this window and its shell, set while the
    // window is loaded.
    void WireTiles();
    void UnwireTiles();
    // The PTZ panel's first page, its marker under the PTZ tab.
    void ShowPtzPage();
    // Cmb_LensMode filled with `items` and shown with the first selected;
    // hidden when there are none.
    void SetLensModes(const std::vector<std::string>& items);
    // Lays the monitor button grid out and draws a button per monitor.
    void DrawMonitorButtons(int monitors);
    void Tab_Split_MouseMove(QObject* page, const QPoint& at);
    // The preset page: its logic made and its widgets wired to it.
    void WirePtzPanel();
    void MirrorPtzPanel();
    // A mouse move on a PTZ page, not over a control placed on it.
    void PtzPageEvent(QObject* watched, QEvent* event);
    // The pad: its steering made and its buttons' mouse events forwarded;
    // its widgets mirror the steering's values.
    void WirePtzPad();
    bool PtzPadEvent(QObject* watched, QEvent* event);
    void MirrorPtzPad();
    void WireTilesMouse(bool on);
    // A tile's tool icons tagged with their tool tips' texts.
    void TagTileIcons(int tile);
    // A tile whose widgets were just made: tagged and in the language, as
    // the load and the last language change left the tiles made before it.
    void DressTile(int tile);

    mainviewer::MainViewerModel& m_model;
    dravik::DravikControl& m_dravik;
    mainviewer::MainViewerShell& m_shell;
    mainviewer::MainMenu m_menu;
    mainviewer::ImageList m_ImageList1;
    mainviewer::ImageList m_ImageList_PTZ;
    mainviewer::ImageList m_ImageList2;
    mainviewer::ImageList m_DeviceImgList;
    mainviewer::ImageList m_ImageList_Event;
    std::unique_ptr<mainviewer::StatusTransport> m_ownTransport;
    mainviewer::StatusTransport* m_transport = nullptr;
    int m_chGridCols = 4;

    std::array<QWidget*, mainviewer::kSkinControls> m_skin{};
    std::array<std::optional<mainviewer::SkinSize>, mainviewer::kSkinPieces> m_pictureSizes{};
    std::array<QString, mainviewer::kSkinPieces> m_skinFiles;  // each piece's source; empty: built in
    std::array<mainviewer::SkinSource, mainviewer::kSkinPieces>
        m_skinSources;                                       // each piece's picture as read
    std::array<bool, mainviewer::kSkinPieces> m_skinRead{};  // its source is read
    mainviewer::SkinLayout m_layout;
    FrameVideoMain* m_video = nullptr;
    // What a tile made later is given: its icons' tags once the load set
    // every made tile's, and the language once it was applied.
    bool m_tileTagsSet = false;
    bool m_languageApplied = false;
    std::array<QTimer*, livegrid::kTiles> m_Timer_Tri{};

    QStackedWidget* m_TabControl = nullptr;
    QStackedWidget* m_TabPTZ = nullptr;
    QStackedWidget* m_TabInfo = nullptr;
    QStackedWidget* m_Tab_Split = nullptr;
    std::array<QFrame*, 3> m_Frame_TabSelect{};
    std::array<QLabel*, 10> m_lbTabSelect{};
    std::array<QFrame*, 10> m_Shape_Menu{};
    QLabel* m_Image2 = nullptr;
    QLabel* m_Image4 = nullptr;
    QLabel* m_Image5 = nullptr;
    QProgressBar* m_Progress_CPU = nullptr;
    std::array<QLabel*, mainviewer::kMenuEntryCount> m_imgManuIcon{};
    std::array<QLabel*, mainviewer::kMenuEntryCount> m_Image1{};
    std::array<QLabel*, mainviewer::kMenuEntryCount> m_lbManu{};
    std::array<QLabel*, 2> m_ImageTargetFrame{};
    QTreeWidget* m_TreeDeviceList = nullptr;
    QLabel* m_lbPattern = nullptr;
    QTableWidget* m_Grid_Pattern = nullptr;
    QLineEdit* m_TxtPatternName = nullptr;
    std::array<QLabel*, 2> m_Img_Pattern{};
    QLabel* m_Label1 = nullptr;
    QLabel* m_Label2 = nullptr;
    QTableWidget* m_Grid_ZelmStatus = nullptr;
    QTableWidget* m_Grid_CHStatus = nullptr;
    std::array<QLabel*, 12> m_lbStatusDecrip{};
    std::array<QGroupBox*, 2> m_frameSEQ{};
    std::array<QRadioButton*, 3> m_optSEQMode{};
    std::array<QRadioButton*, 6> m_optSEQViewCH{};
    QTreeWidget* m_ListPatternSEQ = nullptr;
    QTreeWidget* m_ListZelmSEQ = nullptr;
    QLineEdit* m_txtSEQ = nullptr;
    QLabel* m_lbSecond = nullptr;
    QPushButton* m_cmdSEQ = nullptr;
    std::array<QLabel*, 22> m_ImgPTZ{};
    QProgressBar* m_ProgressBar_PTZ = nullptr;
    QComboBox* m_Cmb_LensMode = nullptr;
    std::array<QLabel*, 5> m_LbPreset{};
    QComboBox* m_CmbPtz_Zelm = nullptr;
    QComboBox* m_CmbPtz_CH = nullptr;
    QComboBox* m_cmbPreset = nullptr;
    QPushButton* m_Cmd_Patrol = nullptr;
    std::array<QTableWidget*, 3> m_Grid_EventInfo{};
    QTableWidget* m_GridFullscreen = nullptr;
    std::array<QLabel*, 9> m_ImageSplit{};
    std::array<QLabel*, 2> m_Img_Split{};
    std::unique_ptr<livegrid::IFullScreenWindows> m_standInFullScreen;
    std::unique_ptr<livegrid::FullscreenGrid> m_monitorButtons;
    std::array<QLabel*, 3> m_lbInfo{};
    std::array<QLabel*, 3> m_lbInfo_Res{};

    // In the program's list of windows that take events while loaded.
    std::unique_ptr<ScopedEventReceiver> m_receiver;

    QTimer m_Timer_VideoStatus;
    QTimer m_Timer_Zelm_Status;
    QTimer m_Timer_CH_Status;
    QTimer m_timeSEQ;
    QTimer m_Timer_Ptz;
    // The preset page's requests outlive its logic, whose continuations
    // they hold.
    std::unique_ptr<mainviewer::HostPtzRequests> m_ptzRequests;
    std::unique_ptr<mainviewer::PtzPanel> m_ptzPanel;
    std::unique_ptr<mainviewer::SeqController> m_seq;
    std::unique_ptr<mainviewer::PatternList> m_patterns;
    int m_seqGeneration = -1;
    int m_patternGeneration = -1;
    std::unique_ptr<HostPtzCommandControl> m_ptzControl;
    std::unique_ptr<mainviewer::PtzController> m_ptz;
    // The grid's fisheye modes reach the recorders through it while the
    // window lives.
    std::unique_ptr<mainviewer::HostFishEyeRecorder> m_fishEyeRecorder;
};
