// The camera settings window: one recorder slot over the setup window, with
// the recorder frame, the channel grid and the camera frame. Its rules are
// CameraSettingLogic's; this class only makes the widgets, copies the
// logic's view into them and hands the operator's input back.
//
// The recorder page's Modify, after it stopped its LAN search timer and set
// its modify flag:
//
//   auto* w = Form_CameraSetting::OpenModify(setupWindow, slot);
//   if (w) connect(w, &Form_CameraSetting::Unloaded, page, ...);  // flag back, tree again
//
// The window opens with open(): modal to the setup window, which takes no
// input while it is up, and nothing waits. It deletes itself once closed.
// Its alive check of the slot's recorder runs on its own sockets and
// answers by event.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>

#include "common/command/AliveCheck.h"
#include "common/ui/AliveSockets.h"
#include "setup/cameras/CameraSettingLogic.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class RequestScope;
class DeviceRequestRunner;

// What a caller of the camera settings window may hand in instead of the
// program's own.
struct CameraSettingOptions {
    // The stream lists' engine; nullptr: the window's own (StreamChoices).
    CameraSetting::StreamEngine* streams = nullptr;
    // The runner of the window's requests; nullptr: the component host's.
    DeviceRequestRunner* runner = nullptr;
    // Detect's host-name check; empty: the system's resolver.
    AddZelmLogic::Resolver resolve;
    // Save's removal of a slot left without a camera (0..15), and the
    // follow-ups of a stored slot; empty: none here (the removal question
    // then keeps the slot, logged).
    std::function<void(int16_t slot)> removeZelm;
    std::function<void()> afterSave;
};

class Form_CameraSetting : public QDialog {
    Q_OBJECT

public:
    using Options = CameraSettingOptions;

    // The load step: bModify, opened to modify a slot (ModifyZelm follows).
    Form_CameraSetting(QWidget* owner, bool bModify, Options options = {});
    ~Form_CameraSetting() override;

    // The window for slot 1..16, loaded and opened over setupWindow; nullptr
    // (logged, nothing opened) for any other slot.
    static Form_CameraSetting* OpenModify(QWidget* setupWindow, int16_t slot, Options options = {});

    bool ModifyZelm(int16_t iIndex);
    int16_t GetZelmID() const { return logic_->GetZelmID(); }
    // The captions again, in the current language.
    void ChangeLanguage();
    // The widgets from the logic's view.
    void ShowView();

    CameraSettingLogic& Logic() { return *logic_; }
    QLineEdit* TextZelm(int i) const { return textZelm_.at(static_cast<std::size_t>(i)); }
    QLineEdit* txtCam(int i) const { return txtCam_.at(static_cast<std::size_t>(i)); }
    QLineEdit* CamBrandID() const { return camBrandID_; }
    QLabel* lbCamNo() const { return lbCamNo_; }
    QLabel* lbCam(int i) const { return lbCam_.at(static_cast<std::size_t>(i)); }
    QLabel* Label1(int i) const { return label1_.at(static_cast<std::size_t>(i)); }
    QComboBox* Cmd_ZelmID() const { return cmdZelmID_; }
    QComboBox* CmbPower() const { return cmbPower_; }
    QComboBox* Cmb_VideoID() const { return cmbVideoID_; }
    QComboBox* cmbFormat() const { return cmbFormat_; }
    QComboBox* cmbResolution() const { return cmbResolution_; }
    QComboBox* cmbCameraDetail(int i) const { return cmbCameraDetail_.at(static_cast<std::size_t>(i)); }
    QTableWidget* Grid_Zelm_SubCh() const { return grid_; }
    QGroupBox* Frame1(int i) const { return frame1_.at(static_cast<std::size_t>(i)); }
    QGroupBox* frmCamera() const { return frmCamera_; }
    QGroupBox* Frame3() const { return frame3_; }
    QPushButton* Cmd_Detect() const { return cmdDetect_; }
    QPushButton* Cmd_SearchCam() const { return cmdSearchCam_; }
    QPushButton* cmdDetectCam() const { return cmdDetectCam_; }
    QPushButton* cmbeditCam(int i) const { return cmbeditCam_.at(static_cast<std::size_t>(i)); }
    QPushButton* Cmd_Save(int i) const { return cmdSave_.at(static_cast<std::size_t>(i)); }
    RequestScope* Requests() const { return scope_.get(); }
    // The recorder's alive check has not answered yet.
    bool AliveCheckPending() const { return alive_.Pending(); }
    // The camera search window opened from this one: it is unloaded when
    // this window goes.
    void AdoptSearchWindow(QWidget* search) { searchWindow_ = search; }
    // The search button: the search window kept from an earlier search
    // opened again, or a new one, which asks the recorder of the recorder
    // boxes as they stand.
    void Cmd_SearchCam_Click();
    // A camera picked in the search window: its address, HTTP port and
    // brand code into the camera boxes; the others keep what they hold.
    void TakeFoundCamera(const std::string& ip, const std::string& httpPort, const std::string& brand);

    // Every way of closing ends here (the unload step).
    void done(int result) override;

signals:
    // The window is going: the recorder page's modify flag goes back.
    void Unloaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildWidgets();
    void WireWidgets();
    // The grid's highlighted row chosen as a click chooses it, unless it is
    // the chosen one already.
    void FollowCurrentRow();
    void Form_Unload();

    QFrame* frame2_ = nullptr;
    std::array<QGroupBox*, 2> frame1_{};
    QGroupBox* frmCamera_ = nullptr;
    QGroupBox* frame3_ = nullptr;
    std::array<QLabel*, 9> label1_{};  // 2..6 and 8 are used
    std::array<QLineEdit*, 5> textZelm_{};
    QComboBox* cmdZelmID_ = nullptr;
    QPushButton* cmdDetect_ = nullptr;
    QTableWidget* grid_ = nullptr;
    std::array<QLabel*, 15> lbCam_{};  // 0..6 and 8..14 are used
    QLabel* lbCamNo_ = nullptr;
    std::array<QLineEdit*, 5> txtCam_{};
    QLineEdit* camBrandID_ = nullptr;
    QComboBox* cmbPower_ = nullptr;
    QComboBox* cmbVideoID_ = nullptr;
    QComboBox* cmbFormat_ = nullptr;
    QComboBox* cmbResolution_ = nullptr;
    std::array<QComboBox*, 4> cmbCameraDetail_{};
    QPushButton* cmdSearchCam_ = nullptr;
    QPushButton* cmdDetectCam_ = nullptr;
    std::array<QPushButton*, 2> cmbeditCam_{};
    std::array<QPushButton*, 2> cmdSave_{};

    // The recorder's alive check: its sockets, and the bound on silence
    // while a check is pending.
    AliveSockets aliveSockets_;
    AliveCheck alive_;
    QTimer aliveTimer_;
    // Apply's pause before the read-back, looked at on each tick.
    QTimer applyTimer_;
    std::unique_ptr<RequestScope> scope_;
    DeviceRequestRunner* runner_ = nullptr;
    std::unique_ptr<CameraSettingLogic> logic_;
    QPointer<QWidget> searchWindow_;
    int shownGridRevision_ = -1;
    bool showing_ = false;
    bool pressing_ = false;  // a mouse button went down on the grid
    bool unloaded_ = false;
};
