// Page 5's frame, the detection page: the device tree, the motion enable
// list and the camera motion-detection list, filled by drag and drop (its
// rules are DetectionPageLogic's). A drag carries the source's name and tag
// (DragData); the lists and the tree take drops of each other's. The camera
// list and its Submit are Form_CameraMotionList's; the detection editor
// (Form_DetectionEditor) takes a double-clicked row of the motion enable
// list. Install puts it into slot 5 with its opener and language hook.
#pragma once

#include "setup/detect/DetectionPageLogic.h"
#include "setup/detect/Form_CameraMotionList.h"

#include <QFrame>
#include <QTimer>

#include <memory>

class Form_DetectionEditor;
class Form_Initial;
class QLabel;
class QMimeData;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class RequestScope;

class Form_DetectionPage : public QFrame, private DetectionPageView {
    Q_OBJECT
public:
    static constexpr const char* kMime = "application/x-caddow-drag-source";

    // sessions: the host's session table unless given.
    explicit Form_DetectionPage(Form_Initial& window, DetectionSessions* sessions = nullptr);
    ~Form_DetectionPage() override;

    static Form_DetectionPage* Install(Form_Initial& window);
    static Form_DetectionPage* Of(Form_Initial& window);

    DetectionPageLogic& logic() { return *logic_; }
    Form_CameraMotionList& CameraMotion() { return *cameraMotion_; }
    Form_DetectionEditor& editor() { return *editor_; }
    QTreeWidget* TreeZelmList_fm5() const { return tree_; }
    QTableWidget* Grid_MDList() const { return motionList_; }
    QTableWidget* Grid_Cam_MD_List() const { return cameraList_; }
    // The page's share of the host's requests, made at its first use (the
    // host may not exist while the window is built).
    RequestScope& Scope();

    // What a drag from control (its current node or row) carries: the
    // source's object name and its tag; null when the control has nothing
    // to drag.
    static QMimeData* DragData(QWidget* control);
    // A drop of data onto target (the tree or the motion enable list).
    void Dropped(QWidget* target, const QMimeData* data);

private:
    friend class Form_DetectionEditor;

    // DetectionPageView
    void ShowLists() override;
    void ShowCameraList() override;
    void Inform(const std::string& text) override;
    void SetWaiting(bool waiting) override;
    void ShowPage() override;

    void PrintTitles();

    // Hands the logic's requests to Scope().
    class PageRequests final : public DeviceRequests {
    public:
        explicit PageRequests(Form_DetectionPage& page) : page_(page) {}
        Id Send(const ModuleCGI::Target& to, const DeviceRequest& request, Then then) override;
        bool Cancel(Id id) override;

    private:
        Form_DetectionPage& page_;
    };

    Form_Initial& window_;
    QLabel* title_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QTableWidget* motionList_ = nullptr;
    QTableWidget* cameraList_ = nullptr;
    QPushButton* cameraSubmit_ = nullptr;
    QTimer tick_;
    std::unique_ptr<DetectionSessions> ownSessions_;
    std::unique_ptr<RequestScope> scope_;
    PageRequests requests_{*this};
    std::unique_ptr<DetectionPageLogic> logic_;
    std::unique_ptr<Form_CameraMotionList> cameraMotion_;
    Form_DetectionEditor* editor_ = nullptr;
};
