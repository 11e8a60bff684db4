// The e-map window: a borderless window over one whole monitor, on a
// nine-piece skin, showing one map at a time with the icons of the items
// placed on it and an information box beside each icon.
//
// The window mirrors EMapMonitorLogic: after each of its procedures every
// control takes the logic's rectangle (twips / 15, rounded here), visibility,
// picture, text and stacking order. An icon group's widgets are made when
// the logic first shows one of them, and its tile when first shown or
// asked for; so a map of many items holds an icon widget per shown icon.
//
// One window per opening, as the event monitor:
//
//   auto* w = new Form_EMapMonitor(dravik, shell);
//   w->Form_Load();  // logs, places, dresses, draws the main map, registers
//   w->show();
//   ... the close button (or Form_Unload and close()) unloads it, and the
//   window deletes itself once it closed.
//
// Each control carries the name of its control array as its object name
// and its element as the dynamic property "Index".
#pragma once

#include "client/emap/EMapMonitorLogic.h"
#include "client/viewer/ViewerPictures.h"
#include "common/runtime/clsEventCtrl.h"
#include "common/ui/MapPicture.h"

#include <QFont>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QTreeWidget;

namespace pellion {
class CPellionCtrl;
}

class Form_EMapMonitor final : public QWidget, public IEventReceiver, private emap::EMapMonitorView {
    Q_OBJECT

public:
    Form_EMapMonitor(dravik::DravikControl& dravik, eventmonitor::EventMonitorShell& shell,
                     emap::EMapMonitorLogic::Seams seams = {}, QWidget* parent = nullptr);
    ~Form_EMapMonitor() override;

    void Form_Load();
    // Disconnects every tile, clears the open flag and unregisters; the
    // window then closes and deletes itself.
    void Form_Unload();
    bool Loaded() const { return m_logic.Loaded(); }

    // ---- public members
    void EventReceive(const std::string& triggerstr) override { m_logic.EventReceive(triggerstr); }
    void ChangeLanguage() { m_logic.ChangeLanguage(); }
    void DrawComponentInMap(int16_t iMapMode, const std::string& sMapName, int16_t iMapID, int16_t iMapZelm) {
        m_logic.DrawComponentInMap(iMapMode, sMapName, iMapID, iMapZelm);
    }
    void SetInformation(const int16_t& iInfoSet, int16_t iShowMode, int16_t iIndex, const int16_t& bAlarm) {
        m_logic.SetInformation(iInfoSet, iShowMode, iIndex, bAlarm);
    }

    // ---- events
    void ImgBack_Click(int16_t Index);
    void ImgBack_MouseMove(int16_t Index) { m_logic.ImgBack_MouseMove(Index); }
    void ImgSkin_MouseMove(int16_t Index) { m_logic.ImgSkin_MouseMove(Index); }

    // ---- the controls
    emap::EMapMonitorLogic& Logic() { return m_logic; }
    QLabel* ImgSkin(int k) const { return m_ImgSkin[size_t(k)]; }
    QLabel* ImgBack(int k) const { return m_ImgBack[size_t(k)]; }
    QLabel* Lb_EmapInfo(int k) const { return m_Lb_EmapInfo[size_t(k)]; }
    QCheckBox* Chk_AutoSwitch() const { return m_Chk_AutoSwitch; }
    QWidget* Pic_MainMap() const { return m_Pic_MainMap; }
    QFrame* frame_imgSmallMap() const { return m_frame_imgSmallMap; }
    QLabel* imgSmallMap() const { return m_imgSmallMap; }
    QLabel* Img_Group() const { return m_Img_Group; }
    QLabel* Lb_SmallMap() const { return m_Lb_SmallMap; }
    // A control of icon group k of set 0 or 1; null while it was never made.
    QWidget* GroupWidget(int set, int k, emap::GroupControl c) const;
    // Every made tile of both sets.
    std::vector<pellion::CPellionCtrl*> MadeTiles() const;
    const QImage& MapImage() const { return m_map.Image(); }
    QTimer& Timer_Flash() { return m_Timer_Flash; }
    QTimer& DurationTime() { return m_DurationTime; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Presses, moves and releases that drag a box or the overview map.
    bool DragFilter(QObject* watched, QEvent* event);
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- EMapMonitorView
    void PlaceWindow(const emap::TwRect& rect) override;
    void TakeLogoIcon() override;
    std::optional<emap::TwSize> LoadSkinPicture(int piece, const std::string& file) override;
    void ApplySkin(const emap::SkinLayout& layout) override;
    void BringMapToFront() override;
    void SetSmallMapDragIcon() override;
    void ApplyTagCaptions() override;
    bool LoadMapPicture(const std::string& path, emap::TwSize area, std::string& why) override;
    void ClearMapPicture() override;
    bool LoadSmallMapPicture(const std::string& path, emap::TwSize size, std::string& why) override;
    void ClearSmallMapPicture() override;
    double EventRowWidth(const std::string& text) override;
    pellion::CPellionCtrl* Tile(int set, int k, bool make) override;
    void Changed() override;

    struct GroupWidgets {
        std::array<QWidget*, emap::kGroupControls> w{};
        // What each widget was last given; none until it was first mirrored.
        std::array<std::optional<emap::EMapControl>, emap::kGroupControls> shown{};
    };
    // What the controls outside the icon groups were last given.
    struct ShownState {
        std::string caption;
        bool backHover = false;
        bool smallMapVisible = false;
        emap::TwRect frame, smallMap, group;
        std::string smallMapTip, groupTip, smallMapCaption;
        int16_t groupPicture = 0;
        uint32_t smallMapColour = 0;
        bool operator==(const ShownState&) const = default;
    };
    QWidget* MakeControl(int set, int k, emap::GroupControl c);
    void SyncGroup(int set, int k);
    // Raises the shown group widgets in the logic's order; unless forced
    // (widgets made or dropped), only when that order changed.
    void Restack(bool force);
    void BuildSkin();
    void BuildMapArea();
    // Mirrors the controls outside the icon groups that changed.
    void SyncFrame();
    void SyncDragCursor();

    mainviewer::ImageList m_ImageList_EMap;
    mainviewer::ImageList m_ImageList_Info;
    mainviewer::ImageList m_ImageList_Flash;
    mainviewer::ImageList m_ImageList_Event;
    emap::MapPicture m_map;
    emap::MapPicture m_smallMap;
    QFont m_rowFont;
    emap::EMapMonitorLogic m_logic;

    std::array<QLabel*, emap::kSkinPieces> m_ImgSkin{};
    std::array<QLabel*, 2> m_ImgBack{};
    std::array<QLabel*, 2> m_Lb_EmapInfo{};
    QCheckBox* m_Chk_AutoSwitch = nullptr;
    QWidget* m_Pic_MainMap = nullptr;
    QLabel* m_Pic_MainMap_Tmp = nullptr;
    QFrame* m_frame_imgSmallMap = nullptr;
    QLabel* m_Lb_SmallMap = nullptr;
    QLabel* m_imgSmallMap = nullptr;
    QLabel* m_Img_Group = nullptr;
    QTreeWidget* m_TreeView_Emap = nullptr;
    std::array<std::vector<GroupWidgets>, 2> m_groups;
    // The texts last put into the captions, so a fitted caption stays.
    std::array<std::string, 2> m_shownInfo;
    std::string m_shownAutoSwitch;
    std::optional<ShownState> m_shown;
    bool m_dragCursor = false;
    uint64_t m_stackedZ = 0;
    // The shown group widgets from the bottom up, as last stacked.
    std::vector<QWidget*> m_stack;
    bool m_restack = false;
    bool m_releaseEndsDblClick = false;

    std::unique_ptr<ScopedEventReceiver> m_receiver;
    QTimer m_Timer_Flash;
    QTimer m_DurationTime;
};
