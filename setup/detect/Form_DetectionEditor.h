// The detection editor's controls on page 5 (its rules are
// DetectionEditorLogic's): the mode, enable and sensitivity choices, the
// motion picture with its grid (refreshed once a second from the tile's
// stream), the live tile with its rectangle and line editors, "Clear All",
// "Select All" and "Submit". A double click on a row of the motion enable
// list chooses its channel. The custom-event switch goes through the page's
// requests; the streaming control is the component host's unless given.
#pragma once

#include "setup/detect/DetectionEditorLogic.h"

#include <QImage>
#include <QObject>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

class Form_DetectionPage;
class QCheckBox;
class QComboBox;
class QPushButton;
class QWidget;
namespace dravik {
class DravikControl;
}
namespace pellion {
class CPellionCtrl;
}

class Form_DetectionEditor : public QObject {
    Q_OBJECT
public:
    static constexpr int kPictureWidth = 353;  // pixels of the motion picture
    static constexpr int kPictureHeight = 253;
    static constexpr int kTickMs = 100;
    static constexpr int kRefreshMs = 1000;

    // dravik: the streaming control of the tile; empty, the host's.
    Form_DetectionEditor(Form_DetectionPage& page, std::function<dravik::DravikControl*()> dravik = {});
    ~Form_DetectionEditor() override;

    DetectionEditorLogic& logic() { return *logic_; }
    // Another streaming control for the tile (a test's stand-in).
    void UseDravik(std::function<dravik::DravikControl*()> dravik) { dravik_ = std::move(dravik); }
    QComboBox* Cmb_IntelligentMode() const { return mode_; }
    QCheckBox* Chk_IntelligentEnable() const { return enable_; }
    QComboBox* Cmb_Sen() const { return sensitivity_; }
    QPushButton* Cmd_SetEvent() const { return submit_; }
    QPushButton* cmdROI(int index) const { return buttons_[static_cast<size_t>(index)]; }
    QWidget* PictureImgEvent() const;
    pellion::CPellionCtrl* Video_Intelligent() const { return tile_; }
    // The motion picture as shown now (picture, marks and band).
    QImage Grab() const;

    // The page opened: the lists in the current language, the editor reset.
    void Open();
    // A double click on row `row` of the motion enable list.
    void RowDoubleClicked(int row);

private:
    class Picture;
    void Build();
    void FillLists();
    void Apply();
    void Refresh();
    void Highlight();
    dravik::DravikControl* Dravik() const;

    Form_DetectionPage& page_;
    std::function<dravik::DravikControl*()> dravik_;
    QComboBox* mode_ = nullptr;
    QCheckBox* enable_ = nullptr;
    QComboBox* sensitivity_ = nullptr;
    QPushButton* submit_ = nullptr;
    std::array<QPushButton*, 2> buttons_{};
    Picture* picture_ = nullptr;
    pellion::CPellionCtrl* tile_ = nullptr;
    int tileType_ = 0;
    QImage frame_;
    QTimer tick_;
    QTimer refresh_;
    std::unique_ptr<DetectionEditorLogic> logic_;
};
