// The video wall console over ConsoleLogic: a frameless window covering
// the console's monitor, wearing the nine skin pieces and a close button,
// with the wall area (a frame per wall: header strip, title, pattern
// label, the cells as a QTableWidget and the merged cell as a label over
// it, the shadow strips), the utility bar (keep ratio, channel status,
// dwell time, the split selector) and the sequence frame, and the device
// tree. Channels reach the walls by drag and drop: a tree node, a cell or
// the merged cell onto a cell, a cell back onto the tree; a double click
// shows a cell alone. The PTZ panel (ConsolePtzPanel) steers the camera of
// the cell last pressed or dropped on. The live event list and the reset
// list stand at the bottom right (a double click on a waiting event resets
// it, a row dragged onto a cell shows its channel there); the e-map spot
// shows the selected channel's recorder map. The sequence frame lists the
// current wall's patterns (a click puts one on a free wall; its button
// edits the list), the utility bar's Start/Stop runs the wall sequence, and
// each wall's icon holds or resumes it.
//
// Deletes itself when it closes; closing unloads it.
#pragma once

#include "client/viewer/ViewerPictures.h"
#include "client/wall/ConsoleLogic.h"
#include "client/wall/ConsolePtz.h"
#include "common/runtime/clsEventCtrl.h"

#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QDropEvent;
namespace wall {
class ConsolePtzPanel;
}
class QMouseEvent;

class Form_Console final : public QWidget, public IEventReceiver {
public:
    // `ptz`: the PTZ panel's seams (the program's PTZ command path and
    // joystick, the wall windows' picture sizes).
    explicit Form_Console(wall::ConsoleLogic::Seams seams, wall::ConsolePtz::Seams ptz = {});
    ~Form_Console() override;

    wall::ConsoleLogic& Logic() { return m_logic; }
    void Form_Load();
    void Form_Unload();
    bool Loaded() const { return m_logic.Loaded(); }
    void ChangeLanguage();
    // A wall's split change from outside (a wall showing a pattern).
    void ChangeSplitMode(int16_t wall, int16_t split);
    // The console's event queue: one trigger string at the top of the live
    // list. The service window's list of waiting events changed.
    void EventReceive(const std::string& triggerstr) override;
    void RefreshResetList();
    // The e-map spot of a GlobalChannel, -1 clears it.
    void EmapPrecess(int32_t channel);
    // The wall sequence showed `name` on `wall`.
    void SequenceStepped(int16_t wall, const std::string& name);
    // The wall sequence was started without the console (the start-up, the
    // tray): its controls follow, the walls are left to the sequence.
    void SequenceStarted();

    // The widgets, for the window's tests.
    QTableWidget* Grid_VideoWall(int wall) const { return m_walls.at(size_t(wall)).grid; }
    QLabel* Pic_Merge(int wall) const { return m_walls.at(size_t(wall)).merge; }
    QLabel* Lb_Title(int wall) const { return m_walls.at(size_t(wall)).title; }
    QWidget* Frame_VideoWall(int wall) const { return m_walls.at(size_t(wall)).frame; }
    QLabel* Img_Videowall(int wall) const { return m_walls.at(size_t(wall)).header; }
    QLabel* Image_ShadowV(int wall) const { return m_walls.at(size_t(wall)).shadowV; }
    QWidget* Frame_ChAssign() const { return m_frameChAssign; }
    QCheckBox* Chk_KeepRatio() const { return m_chkKeepRatio; }
    QGroupBox* Frame_SEQ() const { return m_frameSeq; }
    QPushButton* Cmd_EditSEQList() const { return m_cmdEditSeq; }
    QPushButton* Cmd_SEQ() const { return m_cmdSeq; }
    QTableWidget* Grid_PatternList4SEQ() const { return m_patternList; }
    QLabel* Img_SEQctl(int wall) const { return m_walls.at(size_t(wall)).seqIcon; }
    QLabel* Lb_Pattern(int wall) const { return m_walls.at(size_t(wall)).pattern; }
    QComboBox* Cmb_DwellTime() const { return m_cmbDwell; }
    QLabel* imgRetBtn(int k) const { return m_close.at(size_t(k)); }
    QTreeWidget* TreeDeviceList() const { return m_tree; }
    QWidget* GridSplit() const { return m_gridSplit; }
    QTableWidget* Grid_Event(int k) const { return m_eventGrid.at(size_t(k)); }
    QLabel* imgMap() const { return m_map; }
    QLabel* imgDevice() const { return m_mapIcon; }
    wall::ConsolePtzPanel& PtzPanel() const { return *m_ptzPanel; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct WallWidgets {
        QWidget* frame = nullptr;
        QLabel* header = nullptr;  // Shape_Videowall with Img_Videowall's clicks
        QLabel* title = nullptr;
        QLabel* pattern = nullptr;
        QLabel* seq = nullptr;
        QLabel* seqIcon = nullptr;  // Img_SEQctl
        QTableWidget* grid = nullptr;
        QWidget* gridViewport = nullptr;  // kept: the filter never asks a grid for it
        QWidget* leftBorder = nullptr;
        QLabel* merge = nullptr;
        QLabel* shadowV = nullptr;
        QLabel* shadowH = nullptr;
    };

    void Log(const std::string& procedure, const std::string& description) const;
    // The console's selection and release of a cell's channel reach its PTZ panel.
    wall::ConsoleLogic::Seams WithPtzPanel(wall::ConsoleLogic::Seams seams);
    // Gives the controls under `under` their text numbers as tags.
    void Tag(QWidget* under);
    void Skin_Load();
    wall::ConsoleLayout Skin_Scale();
    void Place(const wall::ConsoleLayout& layout);
    void BuildWall(size_t i);
    // Draws the walls, captions and the utility bar from the logic.
    void Refresh();
    void RefreshWall(size_t i);
    void Pick(int16_t wall);
    void TreeDeviceList_Draw();
    bool TreeEvent(QEvent* e);
    bool CellEvent(size_t wall, bool merged, QEvent* e);
    bool SplitEvent(QEvent* e);
    void PaintSplitButtons();
    // The event grids and the e-map box (Form_Console_Events.cpp).
    void BuildEventPanels();
    void DrawEventGrid(size_t k);
    void DrawMapSpot();
    bool EventGridEvent(size_t k, bool header, QEvent* e);
    // The pattern list and the sequencing controls from the logic.
    void RefreshSequence();
    // Starts a drag of ours; returns when it ends.
    void StartDrag(QWidget* from, const char* format, const std::string& bytes, int16_t picture);

    wall::ConsoleLogic m_logic;
    wall::ConsoleLogic::LogFn m_log;
    std::array<QLabel*, 9> m_skin{};
    wall::ConsoleSkinSizes m_pictureSizes;
    std::array<QLabel*, 2> m_close{};
    QWidget* m_shapeBG = nullptr;
    QWidget* m_frameChAssign = nullptr;
    QWidget* m_frameUtility = nullptr;
    QGroupBox* m_frameSeq = nullptr;
    QGroupBox* m_framePtz = nullptr;
    QTableWidget* m_patternList = nullptr;
    QPushButton* m_cmdEditSeq = nullptr;
    QLabel* m_map = nullptr;
    QLabel* m_mapIcon = nullptr;
    qint64 m_mapShown = 0;
    QWidget* m_treeShape = nullptr;
    QTreeWidget* m_tree = nullptr;
    // The viewports the event filter watches, kept as they were made: a grid
    // or tree being destroyed still passes its children's events through
    // the filter, and can no longer be asked for them.
    QWidget* m_treeViewport = nullptr;
    std::array<QWidget*, 2> m_eventViewport{};
    std::array<QWidget*, 2> m_eventHeaderViewport{};
    QWidget* m_gridSplit = nullptr;
    mainviewer::ImageList m_deviceImgList;
    std::array<QTableWidget*, 2> m_eventGrid{};
    mainviewer::ImageList m_imageListEvent;
    std::unique_ptr<ScopedEventReceiver> m_receiver;
    QCheckBox* m_chkKeepRatio = nullptr;
    QPushButton* m_cmdStatus = nullptr;
    QComboBox* m_cmbDwell = nullptr;
    std::array<QLabel*, 2> m_lbUtility{};
    QPushButton* m_cmdSeq = nullptr;
    std::vector<WallWidgets> m_walls;
    bool m_unloading = false;
    std::unique_ptr<wall::ConsolePtzPanel> m_ptzPanel;
};
