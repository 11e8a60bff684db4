// Page 8's frame, the e-map editor: the tab "SSTab_Emap" with the map tree
// and the group panel on its first tab, and on its second the map selector
// with the place of the map canvas (Frame_EmapRange, drawn by the canvas's
// own code through PaintMap). The rules are EMapEditorLogic's; this class
// only shows them and hands the widgets' events on. A drag out of the tree
// carries the dragged control's object name (kMime); the tree takes drops
// of its own nodes. Install puts it into slot 8 with its opener and
// language hook.
#pragma once

#include "setup/emap/EMapEditorLogic.h"

#include <QFrame>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

class Form_EMapCanvas;
class Form_Initial;
class QComboBox;
class QLineEdit;
class QMimeData;
class QPushButton;
class QTabWidget;
class QTreeWidget;

class Form_EMapPage : public QFrame, private EMapEditorView {
    Q_OBJECT
public:
    static constexpr const char* kMime = "application/x-caddow-drag-source";

    explicit Form_EMapPage(Form_Initial& window);
    ~Form_EMapPage() override;

    static Form_EMapPage* Install(Form_Initial& window);
    static Form_EMapPage* Of(Form_Initial& window);

    EMapEditorLogic& logic() { return *logic_; }
    QTabWidget* SSTab_Emap() const { return tabs_; }
    QTreeWidget* TreeView_Emap() const { return tree_; }
    QTreeWidget* ListView_EmapGroup() const { return members_; }
    QLineEdit* Text_EmapName() const { return mapName_; }
    QLineEdit* Text_EmapGroupName() const { return groupName_; }
    QPushButton* Cmd_EmapGroup(int index) const { return buttons_[static_cast<size_t>(index)]; }
    QComboBox* Cmb_EmapGroupSel() const { return selector_; }
    QFrame* Frame_EmapRange() const { return canvas_; }
    Form_EMapCanvas* ImgMapBG() const { return mapCanvas_; }
    QTimer& Timer_EmapGroupSel() { return selectorTimer_; }

    // What a drag out of `control` carries: its object name.
    static QMimeData* DragData(const QWidget* control);
    // The member list's columns in the language in force.
    void ListView_Emap_Draw();
    // The canvas's drawing of the current map (kind 0 to 3), once it is
    // built; until then the canvas stays empty.
    void SetMapPainter(std::function<void(int16_t kind, const emap::TreeNode& node)> painter) {
        painter_ = std::move(painter);
    }

private:
    // EMapEditorView
    void ShowTree(const emap::EMapTree& tree) override;
    void MarkNode(const std::string& key, bool select) override;
    void ShowPanel(const EMapGroupPanel& panel, bool focusName) override;
    void ShowSelector(const std::vector<EMapSelectorItem>& items, int selected) override;
    void StartSelectorTimer() override { selectorTimer_.start(); }
    void ShowTab(int tab) override;
    void ExpandAll() override;
    void Refuse(int32_t text) override;
    void Ask(int32_t text, std::function<void(bool yes)> then) override;
    void ShowPage() override;
    void PaintMap(int16_t kind, const emap::TreeNode& node) override {
        if (painter_) painter_(kind, node);
    }

    bool eventFilter(QObject* watched, QEvent* event) override;

    Form_Initial& window_;
    std::unique_ptr<EMapEditorLogic> logic_;
    QTabWidget* tabs_ = nullptr;
    int shownTab_ = 0;
    QTreeWidget* tree_ = nullptr;
    QTreeWidget* members_ = nullptr;
    QLineEdit* mapName_ = nullptr;
    QLineEdit* groupName_ = nullptr;
    std::array<QPushButton*, 3> buttons_{};
    QComboBox* selector_ = nullptr;
    QLineEdit* fileName_ = nullptr;
    QFrame* canvas_ = nullptr;
    Form_EMapCanvas* mapCanvas_ = nullptr;
    QTimer selectorTimer_;
    std::function<void(int16_t, const emap::TreeNode&)> painter_;
};
