// The console's PTZ panel as widgets inside Frame_PTZ, over ConsolePtz: the
// direction pad's background ImgPtzBG, the nineteen images ImgPTZ0 to
// ImgPTZ18 (each with its number as the dynamic property "Index"), the speed
// bar ProgressBar_PTZ between the two moving-rate images and the lens list
// Cmb_LensMode, at their places of the console's design. The widgets mirror
// the logic after each change; the frame's mouse reaches the logic.
#pragma once

#include "client/viewer/ViewerPictures.h"
#include "client/wall/ConsolePtz.h"

#include <QObject>

#include <array>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
namespace mainviewer {
class HostFishEyeRecorder;
}

namespace wall {

class ConsolePtzPanel final : public QObject {
public:
    // Seams left empty take the console's own: its information boxes, the
    // string table, the component host's fisheye mode reads.
    ConsolePtzPanel(QGroupBox* frame, const ConsoleLogic& console, ConsolePtz::Seams seams);
    ~ConsolePtzPanel() override;

    ConsolePtz& Logic() { return *m_logic; }
    QGroupBox* Frame_PTZ() const { return m_frame; }
    QLabel* ImgPTZ(int i) const { return m_img.at(size_t(i)); }
    QLabel* ImgPtzBG() const { return m_bg; }
    QProgressBar* ProgressBar_PTZ() const { return m_bar; }
    QComboBox* Cmb_LensMode() const { return m_lens; }
    void ChangeLanguage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Mirror();

    QGroupBox* m_frame;
    QLabel* m_bg = nullptr;
    std::array<QLabel*, ConsolePtz::kButtons> m_img{};
    QProgressBar* m_bar = nullptr;
    QComboBox* m_lens = nullptr;
    mainviewer::ImageList m_pictures;
    int m_shownHover = -2;
    std::unique_ptr<mainviewer::HostFishEyeRecorder> m_ownFishEye;
    std::unique_ptr<ConsolePtz> m_logic;
};

}  // namespace wall
