// Page 3's frame, the screen assignment: the title, the monitor tree at
// the left (treeScreenAssignList), the wall frame at the right
// (frameVideowallSetting: the notice, the two arrangements with their
// small grids, and per arrangement one picture per wall slot with its box
// and its number). The rules are ScreenLayoutLogic's; the frame draws what
// it builds and forwards the presses, drags and clicks.
//
// Dragging runs on the plain mouse events (no drag loop of its own): a
// press on a node, a move with the left button held starts the drag (the
// pointer then tells whether the node under it takes the drop), the
// release drops. A slot picture is dragged the same way onto another.
#pragma once

#include "setup/layout/ScreenLayoutLogic.h"

#include <QFrame>

#include <array>
#include <functional>

class Form_Initial;
class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTableWidget;
class QTreeWidget;

class Form_ScreenLayoutPage : public QFrame, private ScreenLayoutView {
    Q_OBJECT
public:
    // owner: the window whose messages these are.
    Form_ScreenLayoutPage(QWidget* owner, ScreenLayoutInfo& layout, DefaultStartInfo& start,
                          BasicDefaultInfo& defaults);
    ~Form_ScreenLayoutPage() override;

    // The page in slot 3 of window, opened by page code 3, over the
    // window's working copies.
    static Form_ScreenLayoutPage* Install(Form_Initial& window);

    ScreenLayoutLogic& logic() { return logic_; }
    QTreeWidget* treeScreenAssignList() const { return tree_; }
    QGroupBox* frameVideowallSetting() const { return wallFrame_; }
    QLabel* Lb_Notice() const { return notice_; }
    QRadioButton* optVideowallDisplayMode(int index) const { return modes_[static_cast<size_t>(index)]; }
    // Picture p (0 to 3 the two-by-two set, 4 to 7 the row) and its parts.
    QFrame* picVideoWall(int p) const { return pictures_[static_cast<size_t>(p)]; }
    QCheckBox* chkVideoWalEnable(int p) const { return boxes_[static_cast<size_t>(p)]; }
    QLabel* lbVideoWallID(int p) const { return labels_[static_cast<size_t>(p)]; }
    // The set of the chosen arrangement is the one in front.
    QFrame* frameVideowalPositionSet(int index) const { return sets_[static_cast<size_t>(index)]; }
    // True while a node is being dragged.
    bool Dragging() const { return dragging_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ScreenLayoutView
    void ShowTree(const TreeSpec& tree) override;
    void ShowWalls(const WallFrameState& walls) override;
    void ShowPage() override;
    void Inform(int32_t text) override;

    bool TreeMouse(QEvent* event);
    bool PictureMouse(int p, QEvent* event);
    int PictureAt(const QPoint& global) const;
    void PlaceWallFrame(bool notice);

    QWidget* owner_;
    ScreenLayoutLogic logic_;
    std::function<void()> showPage_;
    QTreeWidget* tree_ = nullptr;
    QGroupBox* wallFrame_ = nullptr;
    QLabel* notice_ = nullptr;
    std::array<QRadioButton*, 2> modes_{};
    std::array<QTableWidget*, 2> grids_{};
    QGroupBox* position_ = nullptr;
    std::array<QFrame*, 2> sets_{};
    std::array<QFrame*, 8> pictures_{};
    std::array<QCheckBox*, 8> boxes_{};
    std::array<QLabel*, 8> labels_{};
    bool pressed_ = false;
    bool dragging_ = false;
    int dragPicture_ = -1;
};
