// Page 4 of the setup window, the preset page: its tab strip, the recorder
// and camera choice, the live tile, the PTZ pad with its hover pictures and
// speed bar, the lens and view choices and the preset list's pictures
// (PresetPageLogic), and the tour tab (Form_PresetTourTab). Install puts the frame
// and its opener (code 4) into the setup window:
//
//   Form_PresetPage::Install(window);            // the program's parts
//   Form_PresetPage::Install(window, options);   // a test's stand-ins
//
// The page's requests (the reachability check, the fisheye mode, a
// two-lens camera's lens read) run through its own request scope: the page
// takes no input while one is out, with its indicator inside the window.
// Pad commands go through the one PTZ command path (PtzCommands).
#pragma once

#include <QObject>
#include <QPixmap>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

#include "setup/ptz/PresetPageLogic.h"

class Form_Initial;
class Form_PresetTourTab;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabBar;
class QWidget;
class RequestScope;
class DeviceRequestRunner;
class HostPtzCommandControl;
class RunnerPtzRequests;
namespace dravik {
class DravikControl;
}
namespace pellion {
class CPellionCtrl;
}

struct PresetPageOptions {
    // The streaming control of the tile; empty: the component host's.
    std::function<dravik::DravikControl*()> dravik;
    // The requests' runner; nullptr: the component host's.
    DeviceRequestRunner* runner = nullptr;
    // The PTZ commands' control; nullptr: the component host's.
    PtzCommandControl* ptzControl = nullptr;
};

class Form_PresetPage : public QObject {
    Q_OBJECT

public:
    using Options = PresetPageOptions;
    static constexpr int kPage = 4;

    static Form_PresetPage* Install(Form_Initial& window, Options options = {});
    ~Form_PresetPage() override;

    void OpenPresetConfigViewFrame();

    PresetPageLogic& Logic() { return *m_logic; }
    QFrame* Page() const { return m_page; }
    QTabBar* Tab_PTZ() const { return m_tab; }
    QComboBox* CmbZelmSel_fm4() const { return m_recorders; }
    QComboBox* cmbCamSel() const { return m_channels; }
    pellion::CPellionCtrl* VideoPreset() const { return m_video; }
    QLabel* ImgPTZ(int index) const;
    QProgressBar* prgSpeed() const { return m_speed; }
    QComboBox* Cmb_LensMode() const { return m_lens; }
    QComboBox* cmbVideoID() const { return m_viewId; }
    QListWidget* lstPreset() const { return m_presets; }
    // The second tab, the camera's preset tour.
    Form_PresetTourTab* Tour() const { return m_tour; }
    // The picture a pad button shows now: its normal or its highlighted one.
    bool Highlighted(int index) const;
    RequestScope& Scope();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Form_PresetPage(Form_Initial& window, Options options);
    void Build();
    void BuildPad(QWidget* frame);
    void Refresh();
    void ChangeLanguage();
    void Hover(int index);
    dravik::DravikControl* Dravik() const;

    Form_Initial& m_window;
    Options m_options;
    QFrame* m_page = nullptr;
    QTabBar* m_tab = nullptr;
    QWidget* m_ptzTab = nullptr;
    QWidget* m_seqTab = nullptr;
    QComboBox* m_recorders = nullptr;
    QComboBox* m_channels = nullptr;
    QGroupBox* m_videoFrame = nullptr;
    pellion::CPellionCtrl* m_video = nullptr;
    QLabel* m_padBackground = nullptr;
    std::array<QLabel*, PresetPageLogic::kButtons> m_pad{};
    std::array<QPixmap, 2 * PresetPageLogic::kButtons> m_padPictures;
    std::array<bool, PresetPageLogic::kButtons> m_highlighted{};
    QLabel* m_speedLabel = nullptr;
    QProgressBar* m_speed = nullptr;
    QLabel* m_lensLabel = nullptr;
    QComboBox* m_lens = nullptr;
    QGroupBox* m_viewIdFrame = nullptr;
    QComboBox* m_viewId = nullptr;
    QListWidget* m_presets = nullptr;
    QGroupBox* m_editFrame = nullptr;
    std::array<QPushButton*, 2> m_presetButtons{};
    QLineEdit* m_presetName = nullptr;
    QLabel* m_presetNo = nullptr;
    Form_PresetTourTab* m_tour = nullptr;
    class PageRequests;
    std::unique_ptr<RequestScope> m_scope;
    std::unique_ptr<PageRequests> m_requests;
    std::unique_ptr<HostPtzCommandControl> m_hostControl;
    std::unique_ptr<RunnerPtzRequests> m_ptzRequests;
    std::unique_ptr<PtzCommands> m_ptz;
    std::unique_ptr<PresetPageLogic> m_logic;
    QTimer m_ptzTimer;
    bool m_drawing = false;
    int m_picturesShown = -1;
};
